#pragma once
// The banded drawing every 2D and 3D picture of a quantity shares: the class
// code of a triangle against one band, the cut of one triangle down to the
// polygon inside the band, and the band-by-band loop that hands each piece
// (and the level line inside each triangle) to its caller's callbacks.

#include <displayrecords.h>

#include <QColor>
#include <QtGlobal>

#include <vector>

class QPainter;
class QPoint;

namespace Zp2d {

class Plot;

// Corner classes against a band of width t, d being value - lower level.
enum BandCornerClass : int {
    BandBelow = 1,  // d < 0
    BandLower = 2,  // d = 0
    BandInside = 3, // 0 < d < t
    BandUpper = 4,  // d = t
    BandAbove = 5,  // d > t
};

// The most corners a band piece of a triangle can have.
constexpr int kBandPolygonSize = 5;

int bandCornerClass(double d, double t);
// 100 class0 + 10 class1 + class2.
int bandCornerCode(const double d[3], double t);
// At least one corner below the band and one inside, on or above its upper level.
bool isCrossingCode(int code);
// The point of edge P-Q where the interpolated difference is 0; P itself when
// the differences are equal (or not numbers), which has no crossing.
void bandEdgePoint(GRF3DCoord* out, const GRF3DCoord& p, const GRF3DCoord& q, double dp, double dq);
// Writes the piece of the triangle inside the band and returns its corner
// count (0, 3, 4 or 5). For every crossing code the first two points lie on
// the lower level. An unknown code is reported, returns 3 and leaves out.
int set_banded_area(GRF3DCoord out[kBandPolygonSize], const GRF3DCoord corners[3], int code, const double d[3],
                    double t);

using BandFillCallback = void (*)(QPainter* painter, const Plot* plot, const GRF3DCoord* polygon, int n,
                                  const QColor& colour);
using BandBoundaryCallback = void (*)(QPainter* painter, const Plot* plot, const GRF3DCoord* polygon,
                                      const QColor& colour, double level);
using BandMeshCallback = void (*)(QPainter* painter, const Plot* plot, const GRF3DCoord* corners,
                                  const QColor& colour);

// Mesh flag bits of grf_fillBands.
enum BandMeshFlag : unsigned char {
    BandMeshFloor = 0x1,   // outlines on the lowest z, before the bands
    BandMeshSurface = 0x2, // outlines at their own heights, after the bands
};

// The preference colours and the "/TwodDraw/MinContour" switch the fill
// uses, read once on the calling thread so that a fill may run on others.
struct BandPreferences {
    QColor grid;
    QColor mesh;
    QColor contour;
    bool minContour = false;
};
BandPreferences bandPreferences();

// Colours the triangles band by band: below levels[0] in colours[0], each
// band between neighbouring levels in the next colour (the last colour
// repeating), above the last level in the colour reached. Returns 1; with no
// level or no colour nothing is drawn.
int grf_fillBands(QPainter* painter, const Plot* plot, const GRF3DCoord* const* triangles,
                  const double* const* values, int triangleCount, const double* levels, int levelCount,
                  const QColor* colours, int colourCount, BandFillCallback fill, BandBoundaryCallback boundary,
                  BandMeshCallback mesh, unsigned char meshFlags);
// The same with the preferences given.
int grf_fillBandsWith(const BandPreferences& prefs, QPainter* painter, const Plot* plot,
                      const GRF3DCoord* const* triangles, const double* const* values, int triangleCount,
                      const double* levels, int levelCount, const QColor* colours, int colourCount,
                      BandFillCallback fill, BandBoundaryCallback boundary, BandMeshCallback mesh,
                      unsigned char meshFlags);

// A set of triangles cut into band pieces, kept between paints. The cut
// depends on the values and levels only, never on where the triangles are
// drawn: a piece is kept as its triangle and its cut-table cell, and its
// corners are worked out at each paint from the triangle's device corners
// by the very arithmetic of set_banded_area, so a pan or zoom redraws what a
// fresh cut draws. A cut is made of parts of consecutive triangles, each cut
// on a thread of its own; costs 37 bytes a triangle and 4 a piece.
struct BandCutPart {
    std::vector<qint32> corners; // three point numbers per triangle
    std::vector<double> values;  // three per triangle, as the bands compare them
    // Per band (0 below the first level, levelCount above the last), its
    // pieces in triangle order: triangle << kBandCellBits | cell.
    std::vector<std::vector<quint32>> bands;
    // Per triangle, the bits of the strips it reaches in the paint at hand
    // (0 when culled); only pieces of triangles with the strip's bit are drawn.
    std::vector<unsigned char> reach;

    size_t triangleCount() const { return values.size() / 3; }
    size_t bytes() const;
};

// Bits of a piece's cell (125 cells), and so the most triangles of a part.
constexpr int kBandCellBits = 7;
constexpr size_t kMaxBandCutPartTriangles = size_t(1) << (32 - kBandCellBits);

struct BandCut {
    std::vector<BandCutPart> parts;

    size_t bytes() const;
    // Gives the memory back.
    void clear() { std::vector<BandCutPart>().swap(parts); }
};

// Cuts a part's triangles (corners and values filled) against the levels,
// in the order grf_fillBandsWith visits them.
void grf_cutBandPart(BandCutPart& part, const double* levels, int levelCount);

// Draws a cut as grf_fillBandsWith draws the same triangles (no mesh): the
// same pieces, in the same order, through the same callbacks; `points` are
// the device points the corners number, and only the triangles whose reach
// has `bit` are drawn.
int grf_fillBandCut(const BandPreferences& prefs, QPainter* painter, const Plot* plot, const BandCut& cut,
                    const QPoint* points, unsigned char bit, const double* levels, int levelCount,
                    const QColor* colours, int colourCount, BandFillCallback fill, BandBoundaryCallback boundary);

} // namespace Zp2d
