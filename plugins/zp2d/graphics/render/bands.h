#pragma once
// The banded drawing every 2D and 3D picture of a quantity shares: the class
// code of a triangle against one band, the cut of one triangle down to the
// polygon inside the band, and the band-by-band loop that hands each piece
// (and the level line inside each triangle) to its caller's callbacks.

#include <zp2d/qtzpktf/displayrecords.h>

#include <QColor>
#include <QtGlobal>

#include <cmath>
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
// One coordinate of bandEdgePoint's point, den = dp - dq finite and not 0:
// the plain quotient, or where its products pass the largest double (a
// value near it), P moved by the fraction of the edge, which stays on it.
inline double bandEdgeCoord(double p, double q, double dp, double dq, double den)
{
    const double plain = (dp * q - dq * p) / den;
    return std::isfinite(plain) ? plain : p + (q - p) * (dp / den);
}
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

// The pieces of one triangle, kept between paints: the bands its values
// reach and the cut-table cell of each, in the order grf_fillBandsWith visits
// them. They depend on the values and levels only, never on where the
// triangle is drawn: the corners of a piece are worked out at each paint from
// the triangle's device corners by the very arithmetic of set_banded_area, so
// a pan or zoom draws what a fresh fill draws. A piece is one word, band <<
// kBandCellBits | cell.
constexpr int kBandCellBits = 7;
constexpr quint32 kBandCellMask = (1u << kBandCellBits) - 1;
// The most bands a kept piece can name.
constexpr int kMaxBandPieceBands = 1 << (32 - kBandCellBits);

inline int bandOfPiece(quint32 piece) { return int(piece >> kBandCellBits); }

// Whether the levels rise strictly (the pieces of a triangle are then found
// by search rather than band by band).
bool bandLevelsRise(const double* levels, int levelCount);
// Appends the pieces of a triangle with values v (as the bands compare them)
// to out; returns how many. levelCount must be below kMaxBandPieceBands.
int grf_bandPieces(const double v[3], const double* levels, int levelCount, bool rising, std::vector<quint32>& out);
// The polygon of a kept piece of the triangle with the given device corners
// and values, x and y as set_banded_area gives them (z left 0); returns its
// corner count.
int grf_bandPiecePolygon(GRF3DCoord out[kBandPolygonSize], const GRF3DCoord corners[3], quint32 piece,
                         const double v[3], const double* levels, int levelCount);
// For a triangle whose device corners are integers at least 0 and below
// 2^20, within one pixel of each other on each axis: each corner of the
// piece's polygon, rounded to the nearest pixel as the fill rounds it, is one
// of the triangle's corners. The code says which (two bits a polygon point,
// corner 0 to 2, its count above kNearCountShift), or kNearUndecided where a
// point lies too near halfway along its edge to tell without the polygon's
// own arithmetic. It depends on the values and levels only.
constexpr int kNearCountShift = 2 * kBandPolygonSize;
constexpr quint16 kNearUndecided = 0xffff;
quint16 grf_bandPieceNearCorners(quint32 piece, const double v[3], const double* levels, int levelCount);
// Whether the fill draws the band's level line along the piece (its first two points).
bool grf_bandPieceCrosses(quint32 piece);
// Whether the piece is its whole triangle, corners 0, 1 and 2 in turn.
bool grf_bandPieceIsWhole(quint32 piece);

} // namespace Zp2d
