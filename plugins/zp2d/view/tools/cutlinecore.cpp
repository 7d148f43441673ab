/*
 * Computes cuts through mesh plots and keeps the record of them on the mesh. A cut travels as two
 * parallel lists, the start and the end points of its segments. makeCutPlot crosses these with
 * each level's mesh, turns the crossings into new data slots and describes the result in a
 * cross-section plot. storeCutline has to follow it before another cutline is stored, because the
 * plot already carries the row that storeCutline fills next.
 */
#include <zp2d/view/tools/cutlinecore.h>

#include <framework/errors/errors.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace Zp2d {

// A drag from (100, 100) to (110, 110) makes no cut, one to (111, 100) does.
bool dragMakesCut(QPoint press, QPoint release)
{
    return std::abs(release.y() - press.y()) > kCutDragThreshold || std::abs(release.x() - press.x()) > kCutDragThreshold;
}

bool insideCutImage(QPoint p, int width, int height)
{
    return p.x() > 0 && p.x() < width && p.y() > 0 && p.y() < height;
}

// The comparison is exact. (1, 0) to (1, 5) becomes vertical, and so does a segment of no length,
// because x is tested first.
int resolveCutKind(int kind, int segments, QPointF start, QPointF end)
{
    if (kind != KeyboardEntry || segments != 1)
        return kind;
    if (start.x() == end.x())
        return Vertical;
    if (start.y() == end.y())
        return Horizontal;
    return kind;
}

double cutAxisOffset(int kind, QPointF start)
{
    if (kind == Vertical)
        return start.y();
    if (kind == Horizontal)
        return start.x();
    return 0.0;
}

int meshCurrentQuantity(const Plot& mesh)
{
    return mesh.display.mesh.contours[0].quantity;
}

int plotQuantityCount(const Plot& plot)
{
    int count = 0;
    for (const PlotLevel& level : plot.levels) {
        if (const KTFStructure* s = ktf_slot(level.slot))
            count += int(s->quantityIds.size());
    }
    return count;
}

// The test is >= because assign can leave more points than the capacity; such a path takes no
// further point.
bool ZigZagPath::add(QPointF world)
{
    if (m_points.size() >= size_t(kMaxCutPathPoints))
        return false;
    m_points.push_back(world);
    return true;
}

void ZigZagPath::pop()
{
    if (!m_points.empty())
        m_points.pop_back();
}

void ZigZagPath::assign(const std::vector<QPointF>& points)
{
    m_points = points;
}

// Points A, B, C give starts A, B and ends B, C. With fewer than two points the output lists are
// left untouched.
bool ZigZagPath::segments(std::vector<QPointF>* starts, std::vector<QPointF>* ends) const
{
    if (m_points.size() < 2)
        return false;
    starts->assign(m_points.begin(), m_points.end() - 1);
    ends->assign(m_points.begin() + 1, m_points.end());
    return true;
}

void cutSlot(int slot, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends,
             std::vector<CutlineCrossing>* crossings)
{
    // Extra entries in the longer list are ignored.
    const size_t n = std::min(starts.size(), ends.size());
    std::vector<KTFPoint> s(n), e(n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = KTFPoint{starts[i].x(), starts[i].y()};
        e[i] = KTFPoint{ends[i].x(), ends[i].y()};
    }
    ktf_cutlinepoints(slot, s.data(), e.data(), int(n), *crossings);
}

int cutSlotFromCrossings(int sourceSlot, const std::vector<CutlineCrossing>& crossings)
{
    if (crossings.empty())
        return -1;
    const int cut = ktf_cutline(sourceSlot, crossings);
    // The lookup also catches a failed ktf_cutline, since a slot without data gives no structure.
    KTFStructure* made = ktf_slot(cut);
    if (!made)
        return -1;
    // The new data set is named and typed after the mesh it was cut from.
    made->fileName = ktf_filename(sourceSlot);
    if (const KTFStructure* original = ktf_slot(sourceSlot))
        made->packageId = original->packageId;
    made->dataType = 0;
    ktf_getdatatype(made);
    return cut;
}

int addCrossingLevel(Plot& plot, int sourceSlot, const std::vector<CutlineCrossing>& crossings)
{
    const int cut = cutSlotFromCrossings(sourceSlot, crossings);
    if (cut < 0)
        return -1;
    return plot.addLevel(cut, QString());
}

// Assumes that each segment begins where the one before it ended: after the first, the starts are
// not read. Fewer ends than starts give an empty line.
std::vector<QPointF> cutPolyline(const std::vector<QPointF>& starts, const std::vector<QPointF>& ends)
{
    std::vector<QPointF> line;
    if (starts.empty() || ends.size() < starts.size())
        return line;
    line.reserve(starts.size() + 1);
    line.push_back(starts.front());
    for (size_t i = 0; i < starts.size(); ++i)
        line.push_back(ends[i]);
    return line;
}

// The caller owns the returned plot. The kind is resolved before the description is filled, so a
// typed vertical cut gets both the vertical kind and its axis offset.
Plot* makeCutPlot(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, int kind)
{
    const int n = int(std::min(starts.size(), ends.size()));
    if (n < 1)
        return nullptr;
    kind = resolveCutKind(kind, n, starts[0], ends[0]);
    Plot* plot = new Plot();
    plot->setType(PlotTypeXSection);
    bool added = false;
    const int levels = std::min(mesh.levelCount, int(mesh.levels.size()));
    for (int i = 0; i < levels; ++i) {
        std::vector<CutlineCrossing> crossings;
        cutSlot(mesh.levels[size_t(i)].slot, starts, ends, &crossings);
        // The call has to stay left of the ||: with added first, every level after the first
        // success would be skipped.
        added = addCrossingLevel(*plot, mesh.levels[size_t(i)].slot, crossings) >= 0 || added;
    }
    if (!added) {
        plot->removeAllLevels();
        delete plot;
        return nullptr;
    }
    PlotDisplaySet set;
    XSectionDisplay& x = set.xsection;
    x.quantities = {meshCurrentQuantity(mesh)};
    x.quantityCount = 1;
    x.source = &mesh;
    // The current count is the index of the next free record, so this names the row storeCutline
    // will use.
    x.sourceIndex = storedCutlineCount(mesh);
    x.segmentCount = n;
    x.cutKind = kind;
    x.cutStart = {starts[0].x(), starts[0].y()};
    x.cutEnd = {ends[0].x(), ends[0].y()};
    x.offset = cutAxisOffset(kind, starts[0]);
    x.interfaceCut = kind == Interface;
    plot->setDisplay(set, kCutDescriptionMask);
    return plot;
}

// The record is flat: {1, 2, 3, 4} gives (1, 2) and (3, 4). A trailing single value is dropped.
std::vector<QPointF> cutlineStarts(const Cutline& cut)
{
    std::vector<QPointF> out;
    for (size_t i = 0; i + 1 < cut.from.size(); i += 2)
        out.emplace_back(cut.from[i], cut.from[i + 1]);
    return out;
}

std::vector<QPointF> cutlineEnds(const Cutline& cut)
{
    std::vector<QPointF> out;
    for (size_t i = 0; i + 1 < cut.to.size(); i += 2)
        out.emplace_back(cut.to[i], cut.to[i + 1]);
    return out;
}

void setCutlinePoints(Cutline& cut, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends)
{
    cut.from.clear();
    cut.to.clear();
    for (QPointF p : starts) {
        cut.from.push_back(p.x());
        cut.from.push_back(p.y());
    }
    for (QPointF p : ends) {
        cut.to.push_back(p.x());
        cut.to.push_back(p.y());
    }
}

int storedCutlineCount(const Plot& plot)
{
    if (plot.type != PlotTypeMesh)
        return 0;
    // The clamp keeps the count usable as a bound for the cutline records whatever the display
    // holds.
    return std::clamp(plot.display.mesh.lines.cutlineCount, 0, kCutlineCount);
}

// The count is raised last, once the record is filled. A false return leaves the child plot
// untouched, and it stays the caller's.
bool storeCutline(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, Plot* child)
{
    if (mesh.type != PlotTypeMesh)
        return false;
    const int count = storedCutlineCount(mesh);
    if (count >= kCutlineCount) {
        messageBox(BoxInformation, QCoreApplication::translate("CutlineDlg", "Zephrane Information"),
                   QCoreApplication::translate("CutlineDlg", "Cutline information could not be stored:\n"
                                                             "The mesh contains the maximum number of cutlines."));
        return false;
    }
    Cutline& cut = mesh.display.mesh.cutlines[size_t(count)];
    cut.plot = child;
    setCutlinePoints(cut, starts, ends);
    cut.state = 1;
    mesh.display.mesh.lines.cutlineCount = count + 1;
    return true;
}

void reportNoQuantities()
{
    reportError(Zp5d::Errors::customError(QCoreApplication::translate("CutlineDlg", "Cutline Error"),
                                          QCoreApplication::translate("CutlineDlg", "Plot contains no quantities!")));
}

} // namespace Zp2d
