/*
 * Slides a cutline across a mesh, either as a run of throwaway movie frames or as a lasting move.
 * The movie path steps copies of the end points and builds one temporary cross-section per
 * position, so the stored record keeps its place. The move path takes a world offset, such as one
 * from shiftDelta, finds the child through cutlineChild, swaps freshly cut data slots into its
 * levels and then stores the moved points. Both cut the mesh levels with cutSlot and treat a level
 * that is not crossed as a normal case.
 */
#include <zp2d/view/tools/cutlinemotion.h>

#include <zp2d/view/tools/cutlinecore.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>

#include <cstdio>

namespace Zp2d {

namespace {

// User impurity functions show as quantity ids in this range; the function's
// index is -100 - id.
constexpr int kFirstUserImpurityId = -300;
constexpr int kLastUserImpurityId = -100;

// The translation context is fixed, so these texts are looked up with those of the CutlineDlg
// context.
QString tr(const char* text)
{
    return QCoreApplication::translate("CutlineDlg", text);
}

// Works on a copy, so a caller can try a cut at the new place while the original points stay
// valid.
std::vector<QPointF> moved(const std::vector<QPointF>& points, QPointF by)
{
    std::vector<QPointF> out(points);
    for (QPointF& p : out)
        p += by;
    return out;
}

} // namespace

QString cutlineMovieRefusal(double step, int steps, const Plot* plot, int row)
{
    if (step == 0.0 || steps <= 0)
        return tr("The step size or number of steps is invalid.\nPlease enter legal values and try again.\n"
                  "(stepsize must be non-zero, number of steps positive)");
    if (!plot)
        return tr("There is no 2D Mesh plot selected.\nPlease ensure there is a selected 2D Mesh\n"
                  "when creating cutline movies.");
    // The count is taken after the null test because it reads the plot, and it also bounds the row
    // below.
    const int count = storedCutlineCount(*plot);
    if (count == 0)
        return tr("There are no cutlines in the selected plot\nNo movie can be created --\n"
                  "please select another plot.");
    if (row < 0 || row >= count)
        return tr("The requested cutline does not exist in the selected plot.\nNo movie can be created --\n"
                  "please select another plot.");
    // The child pointer may be null; the interface test is then skipped and the cutline is
    // accepted.
    const Plot* child = plot->display.mesh.cutlines[size_t(row)].plot;
    if (child && child->display.xsection.interfaceCut)
        return tr("The requested cutline is an Interface cutline\nand hence no movie can be created --\n"
                  "please select another plot or cutline.");
    return QString();
}

// Frame 0 is the unmoved cutline, because the points advance at the end of the loop: step 0.5 with
// 3 steps cuts at offsets 0, 0.5 and 1.0. The return value counts frames that crossed something,
// so it can be smaller than steps.
int buildCutlineMovieFrames(Plot& mesh, const std::vector<QPointF>& starts, const std::vector<QPointF>& ends,
                            int steps, double step, bool horizontal, const std::function<void(Plot& frame)>& sink)
{
    std::vector<QPointF> s(starts);
    std::vector<QPointF> e(ends);
    // Starts and ends pair up by index; surplus points in the longer list form no segment. With no
    // pair the loop does not run, which keeps s[0] and e[n - 1] below valid.
    const int n = int(std::min(s.size(), e.size()));
    const QPointF advance = horizontal ? QPointF(step, 0.0) : QPointF(0.0, step);
    const int levels = std::min(mesh.levelCount, int(mesh.levels.size()));
    int frames = 0;
    for (int k = 0; k < steps && n > 0; ++k) {
        Plot* frame = new Plot();
        frame->setType(PlotTypeXSection);
        bool added = false;
        for (int i = 0; i < levels; ++i) {
            std::vector<CutlineCrossing> crossings;
            cutSlot(mesh.levels[size_t(i)].slot, s, e, &crossings);
            // The call stands left of the || on purpose: with added first, short-circuiting would
            // skip the remaining levels once one had been added.
            added = addCrossingLevel(*frame, mesh.levels[size_t(i)].slot, crossings) >= 0 || added;
        }
        if (added) {
            PlotDisplaySet set;
            XSectionDisplay& x = set.xsection;
            x.quantities = {meshCurrentQuantity(mesh)};
            x.quantityCount = 1;
            x.source = &mesh;
            // One past the last stored row, so a search for the child of a real row cannot match a
            // frame.
            x.sourceIndex = storedCutlineCount(mesh);
            x.segmentCount = n;
            x.cutStart = {s[0].x(), s[0].y()};
            x.cutEnd = {e[size_t(n - 1)].x(), e[size_t(n - 1)].y()};
            frame->setDisplay(set, kCutFrameMask);
            frame->flags[0] = kMovieFrameGeneralFlags;
            frame->flags[1] = kMovieFrameSpecialFlags;
            if (sink)
                sink(*frame);
            ++frames;
        }
        // A frame is no cutline of the mesh: removing it must not touch the
        // mesh's records or renumber the real cross-sections cut from it.
        frame->display.xsection.source = nullptr;
        // The source link has to be cleared before this call, and the sink must not keep the
        // reference, since the frame is deleted next.
        frame->removeAllLevels();
        delete frame;
        s = moved(s, advance);
        e = moved(e, advance);
    }
    if (frames == 0)
        std::fprintf(stderr, "Unable to create movie: cutline stepping failed\n");
    return frames;
}

// The sign is chosen by direction first and flipped afterwards: direction 0 with deltaY 0.2 gives
// dy = -0.2, or +0.2 on a reversed y axis. An unknown direction gives no move.
QPointF shiftDelta(int direction, double deltaX, double deltaY, bool xReversed, bool yReversed)
{
    double dx = 0.0;
    double dy = 0.0;
    switch (direction) {
    case 0: dy = -deltaY; break;
    case 1: dy = deltaY; break;
    case 2: dx = -deltaX; break;
    case 3: dx = deltaX; break;
    default: break;
    }
    if (yReversed)
        dy = -dy;
    if (xReversed)
        dx = -dx;
    return QPointF(dx, dy);
}

// The parent is matched by address, so a copy of the mesh does not count as the source. Null
// entries in the list are skipped.
Plot* cutlineChild(const std::vector<Plot*>& plots, const Plot& mesh, int row)
{
    for (Plot* p : plots) {
        if (p && p->type == PlotTypeXSection && p->display.xsection.source == &mesh &&
            p->display.xsection.sourceIndex == row)
            return p;
    }
    return nullptr;
}

bool moveCutline(const std::vector<Plot*>& plots, Plot& mesh, int row, double dx, double dy, FunctionsStore* functions)
{
    const int count = storedCutlineCount(mesh);
    if (mesh.type != PlotTypeMesh || count == 0 || row < 0 || row >= count)
        return false;
    Plot* child = cutlineChild(plots, mesh, row);
    if (!child) {
        std::fprintf(stderr, "Can't move cutline: child xsec not found\n");
        return false;
    }
    // Collected before the levels are re-cut, since each new slot needs these functions evaluated
    // again.
    std::vector<int> userFunctions;
    for (int id : child->display.xsection.quantities) {
        if (id >= kFirstUserImpurityId && id <= kLastUserImpurityId)
            userFunctions.push_back(id);
    }
    Cutline& record = mesh.display.mesh.cutlines[size_t(row)];
    const std::vector<QPointF> starts = moved(cutlineStarts(record), QPointF(dx, dy));
    const std::vector<QPointF> ends = moved(cutlineEnds(record), QPointF(dx, dy));
    const int n = int(std::min(starts.size(), ends.size()));
    // A record without a complete segment counts as handled: the result is true and nothing is
    // touched.
    if (n < 1)
        return true;

    // A child holds levels only for the mesh levels its first cut crossed,
    // in mesh order, each named after its mesh level's file: pair them by
    // that name in order, so that no child level is re-cut from another mesh.
    const int meshLevels = std::min(mesh.levelCount, int(mesh.levels.size()));
    const int childLevels = std::min(child->levelCount, int(child->levels.size()));
    bool changed = false;
    int next = 0;
    for (int j = 0; j < childLevels; ++j) {
        const QString name = ktf_filename(child->levels[size_t(j)].slot);
        int i = next;
        while (i < meshLevels && ktf_filename(mesh.levels[size_t(i)].slot) != name)
            ++i;
        if (i >= meshLevels)
            continue; // no mesh level of that data: left as it is
        // The search resumes after the matched level, so levels with the same file name pair up in
        // order: mesh files a, b, a and child files a, a give mesh levels 0 and 2.
        next = i + 1;
        const int source = mesh.levels[size_t(i)].slot;
        std::vector<CutlineCrossing> crossings;
        cutSlot(source, starts, ends, &crossings);
        if (crossings.empty())
            continue;
        const int cut = cutSlotFromCrossings(source, crossings);
        if (cut < 0)
            continue;
        changed = true;
        // The new slot is installed before the old one is freed, so the level does not refer to a
        // freed slot.
        const int old = child->levels[size_t(j)].slot;
        child->levels[size_t(j)].slot = cut;
        if (ktf_slot(old))
            ktf_freeslot(old);
        if (functions) {
            for (int f : userFunctions) {
                // Id -100 gives index 0 and id -300 gives index 200.
                const int index = -100 - f;
                functions->evalImpurityFunction(cut, index, functions->expandMacros(0, index));
            }
        }
    }
    child->transformLevels();
    if (changed) {
        // The record follows only after at least one level was re-cut; otherwise it would describe
        // a place where the child has no data.
        setCutlinePoints(record, starts, ends);
        PlotDisplaySet set;
        set.xsection.cutStart = {starts[0].x(), starts[0].y()};
        set.xsection.cutEnd = {ends[size_t(n - 1)].x(), ends[size_t(n - 1)].y()};
        // Segment count and kind are copied whatever the mask: keep them.
        set.xsection.segmentCount = child->display.xsection.segmentCount;
        set.xsection.cutKind = child->display.xsection.cutKind;
        child->setDisplay(set, kCutEndsMask);
        if (child->view)
            child->view->requestRedraw();
        if (mesh.view)
            mesh.view->requestRedraw();
    }
    return true;
}

} // namespace Zp2d
