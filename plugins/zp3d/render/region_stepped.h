#pragma once
// The band cutting of the stepped contour builders: a node's band on the
// legend, a level crossing along an edge, a triangle walked into per-band
// outlines and the isolines between them. Pure geometry, so the cutting can
// be checked without GL; the render families that band their faces reuse it.

#include <zp3d/geometry/gdb_primitives.h>

#include <vector>

namespace Zp3d {

class CContourLegend;

namespace StepBands {

// A point of a band polygon or band piece: a corner of the triangle or end
// of the segment (isNode), or a level crossing on edge `edge` (0, 1 or 2).
struct BandPoint {
    Point3d position;
    int edge = 0;
    bool isNode = false;
};

// A node with its mapped value and band.
struct StepNode {
    Point3d position{0.0, 0.0, 0.0};
    double value = 0.0;
    int band = 0;
};

// The legend's bands: sign mode 1 signed net doping, 2 "Abs Net Doping", else 0.
class BandScale {
public:
    BandScale(const CContourLegend& legend, bool isSigned, int signMode);
    // The value mapped on the legend's scale and its band, within the palette.
    StepNode node(const Point3d& position, double value) const;
    // Where band j begins; a missing level counts as 0.
    double level(int j) const;
    // The crossing of level j from p towards q. Faces clamp |t| into [0, 1];
    // lines take t as it is.
    Point3d crossing(const StepNode& p, const StepNode& q, int j, bool clampToEdge) const;

private:
    const CContourLegend& mLegend;
    bool mSigned;
    int mSignMode;
};

// Walks edge f -> g (tagged `tag`) into the band lists: f into its band, the
// crossings between into the two bands they separate, then g.
void walkEdge(const BandScale& scale, const StepNode& f, const StepNode& g, int tag, bool clampToEdge,
              std::vector<std::vector<BandPoint>>& lists);
// Clears the lists (one per palette entry) and walks the triangle's three edges.
void splitTriangle(const BandScale& scale, const StepNode corners[3], std::vector<std::vector<BandPoint>>& lists);
// The isoline pieces of one band outline, as segment end pairs: consecutive
// points (the last with the first) on different edges and not both corners.
void isolinePieces(const std::vector<BandPoint>& list, std::vector<Point3d>& segments);

} // namespace StepBands
} // namespace Zp3d
