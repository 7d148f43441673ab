#pragma once
// What the cutline tool computes, apart from its dialog and mouse handling:
// the six cutline kinds, the drag threshold, the zig-zag point list, the
// cross-section plot of a cut through a mesh plot's levels, the cutlines a
// mesh plot stores, and the quantity count that decides whether a plot can
// be cut at all.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>

#include <QPointF>
#include <QString>

#include <vector>

namespace Zp2d {

enum CutlineKind : int {
    Vertical = 0,
    Horizontal = 1,
    AnyAngle = 2,
    ZigZag = 3,
    Interface = 4,
    KeyboardEntry = 5,
};

// A drag makes a cut only past this many device pixels in x or y.
constexpr int kCutDragThreshold = 10;
// The zig-zag path and the interface path hold at most this many points.
constexpr int kMaxCutPathPoints = 256;

// Every mask bit of a cross-section description (quantities, parent, row,
// start, end, interface flag, axis offset).
constexpr unsigned kCutDescriptionMask = 0x7f;
// The movie frames' description: quantities, parent, row, start and end.
constexpr unsigned kCutFrameMask = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
// A shift rewrites only the start and the end.
constexpr unsigned kCutEndsMask = 0x8 | 0x10;

// True when the release lies more than the threshold from the press in x or y.
bool dragMakesCut(QPoint press, QPoint release);
// The rubber line of a cutline drag lives while the pointer stays strictly
// inside the image: 0 < x < width and 0 < y < height.
bool insideCutImage(QPoint p, int width, int height);

// A typed one-segment cutline becomes vertical when the x values are equal,
// else horizontal when the y values are equal; other kinds stay.
int resolveCutKind(int kind, int segments, QPointF start, QPointF end);
// The abscissa offset of a cross-section: the start's y for a vertical cut,
// its x for a horizontal one, otherwise 0.
double cutAxisOffset(int kind, QPointF start);

// The current quantity of a mesh plot: the quantity of its first contour set.
int meshCurrentQuantity(const Plot& mesh);
// The number of quantities over all levels' data slots.
int plotQuantityCount(const Plot& plot);

// The zig-zag points of the cutline tool, in world coordinates.
class ZigZagPath {
public:
    // Appends a point; false (and nothing changes) when the path is full.
    bool add(QPointF world);
    // Drops the last point, if any.
    void pop();
    void clear() { m_points.clear(); }
    int count() const { return int(m_points.size()); }
    const std::vector<QPointF>& points() const { return m_points; }
    // Replaces the points (the interface search). An interface path is kept
    // whole, however long: a cut-short path would give a profile that looks
    // complete. Zig-zag presses still stop at the capacity.
    void assign(const std::vector<QPointF>& points);
    // The segments of the path: starts are points 0..n-2, ends points 1..n-1.
    // False with fewer than two points.
    bool segments(std::vector<QPointF>* starts, std::vector<QPointF>* ends) const;

private:
    std::vector<QPointF> m_points;
};

// The sorted, merged crossings of the slot's mesh with the n segments.
void cutSlot(int slot, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends,
             std::vector<CutlineCrossing>* crossings);
// A new cross-section slot of the crossings, named and typed after the source
// slot; -1 for an empty list (the path missed the mesh) or no free slot.
int cutSlotFromCrossings(int sourceSlot, const std::vector<CutlineCrossing>& crossings);
// Adds a level of the crossings to the plot; its index, or -1 as above.
int addCrossingLevel(Plot& plot, int sourceSlot, const std::vector<CutlineCrossing>& crossings);

// The polyline through n segments (start 0, then every end): the path a cut
// follows.
std::vector<QPointF> cutPolyline(const std::vector<QPointF>& starts, const std::vector<QPointF>& ends);

// Cuts every level of the mesh plot along the n segments into a new
// cross-section plot carrying the cutline description (applied with every
// mask bit); none when the path misses every mesh. The plot has no view.
Plot* makeCutPlot(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, int kind);

// Stores the cutline in the mesh plot's next record and returns true; with
// the records full an information box says so and nothing is stored.
bool storeCutline(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, Plot* child);

// The n start and end points of a stored cutline (records keep x, y pairs).
std::vector<QPointF> cutlineStarts(const Cutline& cut);
std::vector<QPointF> cutlineEnds(const Cutline& cut);
void setCutlinePoints(Cutline& cut, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends);
// The stored cutline count of a mesh plot (0 for other plots).
int storedCutlineCount(const Plot& plot);

// Reports "Plot contains no quantities!" as the tool's critical error.
void reportNoQuantities();

} // namespace Zp2d
