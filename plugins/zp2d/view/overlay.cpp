// Make Overlay and Split Overlay of the selected 2D views.

#include <zp2d/view/overlay.h>

#include <zp2d/view/view2d.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/views/viewmanager.h>

#include <QCoreApplication>

namespace Zp2d {

namespace {

// These free helpers have no class of their own, so the translation context is spelled out;
// changing it would lose the existing translations of the messages.
QString tr(const char* text)
{
    return QCoreApplication::translate("QtZpOverlay", text);
}

void inform(const QString& text)
{
    messageBox(BoxInformation, tr("Zephrane Information"), text);
}

// Keeps the manager's order and drops views that are not this plug-in's View. The order matters:
// the first view later supplies the type, the zoom and the display settings of an overlay.
std::vector<View*> selected2DViews(Zp5d::CAbstractViewManager* manager)
{
    std::vector<Zp5d::CView*> views;
    manager->selectedViews(views, Zp5d::ViewType2D);
    std::vector<View*> out;
    for (Zp5d::CView* v : views) {
        if (auto* view = dynamic_cast<View*>(v))
            out.push_back(view);
    }
    return out;
}

bool dupDisplay()
{
    return Zp5d::Settings::C1D2DPlot::instance().dupDisplay().value();
}

void transformByType(Plot& plot)
{
    if (plot.type == PlotTypeXSection || plot.type == PlotTypeMesh)
        plot.transformLevels();
    else if (plot.type == PlotTypeStats)
        plot.transformStats();
}

// A new view in the manager showing the plot, recording undo from now on.
View* showInNewView(Zp5d::CAbstractViewManager* manager, Plot* plot, QtZpApp* app)
{
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    // A missing plug-in and a view of a foreign class both end as null here, so one check covers
    // both.
    auto* view = dynamic_cast<View*>(plugin ? plugin->createView(manager, 0, 0) : nullptr);
    if (!view) {
        // The plot belongs to this function from the call on. It is freed when no view can be
        // made, so a caller must not touch it after a null return.
        delete plot;
        return nullptr;
    }
    view->setPlot(plot);
    plot->view = view;
    if (app)
        app->plots.push_back(plot);
    manager->addView(view);
    view->journal()->startRecording();
    return view;
}

// Deselects every view, then selects the given ones, the first current.
void reselect(Zp5d::CAbstractViewManager* manager, const std::vector<View*>& views)
{
    // The selection is copied into a list first, so that clearing the flags does not disturb what
    // the loop walks over.
    std::vector<Zp5d::CView*> now;
    manager->selectedViews(now, 0);
    for (Zp5d::CView* v : now)
        v->setSelected(false);
    for (View* v : views)
        v->setSelected(true);
    if (!views.empty()) {
        // Making a view current needs the concrete manager class; with another manager the views
        // are selected but none is made current.
        if (auto* concrete = dynamic_cast<Zp5d::CViewManager*>(manager))
            concrete->selectView(views.front());
    }
}

} // namespace

// Checks everything before it allocates, so a refusal leaves nothing to clean up. The selected
// views are appended to the caller's list before the checks, hence also when the overlay is then
// refused. The order of the checks decides which message appears when several would apply.
bool QtZpOverlay::overlaySelected(Zp5d::CAbstractViewManager* manager, std::vector<Zp5d::CView*>& selected)
{
    if (!manager)
        return false;
    const std::vector<View*> views = selected2DViews(manager);
    for (View* v : views)
        selected.push_back(v);
    if (views.empty()) {
        inform(tr("Unable to create an overlay:\nThere are currently no plots selected.\nSelect some plots and try "
                  "again."));
        return false;
    }
    int levels = 0;
    bool overlayable = true;
    bool mixed = false;
    bool modeOne = false;
    // The first view's type is the one the others must match. Views without a plot are skipped in
    // the loop and add neither levels nor a type.
    const int firstType = views.front()->plot() ? views.front()->plot()->type : PlotTypeNone;
    for (View* v : views) {
        const Plot* p = v->plot();
        if (!p)
            continue;
        levels += p->levelCount;
        // Only these two types have a mode here; others count as 0. A single plot in mode 2 blocks
        // the whole overlay, while one in mode 1 puts the whole overlay in mode 1.
        const int mode = p->type == PlotTypeRsm ? p->display.rsm.mode : p->type == PlotTypeHrx ? p->display.hrx.mode : 0;
        if ((p->type == PlotTypeRsm || p->type == PlotTypeHrx) && mode == 2)
            overlayable = false;
        if ((p->type == PlotTypeRsm || p->type == PlotTypeHrx) && mode == 1)
            modeOne = true;
        if (p->type != firstType)
            mixed = true;
    }
    if (!overlayable) {
        inform(tr("Unable to overlay selected plots:\nThe type(s) selected cannot be properly overlayed.\nSelect "
                  "other plots and try again."));
        return false;
    }
    if (views.size() < 2) {
        inform(tr("Unable to create an overlay:\nThere are not enough plots selected.\nSelect more plots and try "
                  "again."));
        return false;
    }
    // Within the type range 256 levels pass and 257 are refused. Types outside it get -1, which
    // even a sum of 0 levels exceeds, so they are always refused.
    const int limit = firstType >= PlotTypeXSection && firstType <= PlotTypeHrx ? kLevelLimit : -1;
    if (levels > limit) {
        inform(tr("Unable to create an overlay:\n%1\nToo many plot levels are selected. Up to %1 are allowed.Select "
                  "fewer plots and try again.")
                   .arg(limit));
        return false;
    }
    if (mixed) {
        inform(tr("Unable to create an overlay:\nThe selected plots are of different types.\nSelect other plots and "
                  "try again."));
        return false;
    }

    auto* made = new Plot();
    made->setType(firstType);
    for (View* v : views) {
        Plot* source = v->plot();
        if (!source)
            continue;
        if (modeOne && (source->type == PlotTypeRsm || source->type == PlotTypeHrx)) {
            // Both modes are set because the plot's type decides which of the two is read. The
            // change is made on a copy of the whole display set, which keeps its other values.
            PlotDisplaySet set = made->display;
            set.rsm.mode = 1;
            set.hrx.mode = 1;
            made->setDisplay(set, 1);
        }
        // Bounded by the count and by the vector's size, so a disagreement between the two cannot
        // lead to a read past the end.
        for (int i = 0; i < source->levelCount && size_t(i) < source->levels.size(); ++i) {
            const PlotLevel& level = source->levels[size_t(i)];
            const QString name = !level.name.isEmpty() ? level.name : source->subTitle;
            const int added = made->addLevel(level.slot, name);
            // Skips a level the new plot did not take, since the returned index is used to reach
            // the copy.
            if (added < 0 || size_t(added) >= made->levels.size())
                continue;
            PlotLevel& copy = made->levels[size_t(added)];
            copy.biasSet = level.biasSet;
            // A plot with one level shows its captions as title and subtitle, so these, or their
            // defaults, become the level's texts. A plot with several levels already keeps texts
            // per level. splitSelected turns the same two texts back into title and subtitle.
            if (source->levelCount == 1) {
                copy.text1 = source->title.isEmpty() ? source->defaultTitle() : source->title;
                copy.text2 = source->subTitle.isEmpty() ? source->defaultSubTitle() : source->subTitle;
            } else {
                copy.text1 = level.text1;
                copy.text2 = level.text2;
            }
        }
        // Shift entries are found by plot and quantity name, so the new plot needs entries of its
        // own to keep the shifts.
        if (source->type == PlotTypeXY && m_app && m_app->shiftTable) {
            for (int q = 0; q < source->quantityCount(); ++q) {
                const QString name = source->yName(q);
                if (const CoordShiftEntry* entry = m_app->shiftTable->find(source, name)) {
                    const CoordShiftEntry copy = *entry; // add() may move the entries
                    m_app->shiftTable->add(made, name, copy.xFormula, copy.yFormula);
                }
            }
        }
    }
    // The zoom is kept only if offsets and factors are exactly equal in all views: factors 2.0 and
    // 2.0 keep it, 2.0 and 1.5 do not. A view without a plot also prevents it.
    bool sameZoom = true;
    const Plot* first = views.front()->plot();
    for (View* v : views) {
        const Plot* p = v->plot();
        if (!p || !first || p->zoomOffset.x != first->zoomOffset.x || p->zoomOffset.y != first->zoomOffset.y
            || p->zoomFactor.x != first->zoomFactor.x || p->zoomFactor.y != first->zoomFactor.y)
            sameZoom = false;
    }
    if (sameZoom && first)
        made->setZoom(first->zoomOffset, first->zoomFactor);
    // Comes after the loop, when all the levels are in the plot.
    transformByType(*made);
    if (Plot* source = views.front()->plot())
        made->copyDisplayFrom(*source, dupDisplay());
    // On failure the new plot is already deleted, and the selection stays as it was.
    if (!showInNewView(manager, made, m_app))
        return false;
    // Ends with the source views selected rather than the new one, so a following command works on
    // the same plots.
    reselect(manager, views);
    return true;
}

// Selected plots with three levels and one level give four new views; the sources stay unchanged.
// The list of views is taken once at the start, so the views added on the way are not split in
// turn.
void QtZpOverlay::splitSelected(Zp5d::CAbstractViewManager* manager)
{
    if (!manager)
        return;
    const std::vector<View*> before = selected2DViews(manager);
    for (View* v : before) {
        Plot* source = v->plot();
        if (!source)
            continue;
        for (int i = 0; i < source->levelCount && size_t(i) < source->levels.size(); ++i) {
            const PlotLevel& level = source->levels[size_t(i)];
            auto* made = new Plot();
            made->setType(source->type);
            const int added = made->addLevel(level.slot, QString());
            if (added >= 0 && size_t(added) < made->levels.size())
                made->levels[size_t(added)].biasSet = level.biasSet;
            // The defaults come first, so that the source's settings are laid over them and not
            // the other way round.
            made->setDefaultDisplay();
            made->copyDisplayFrom(*source, dupDisplay());
            // For this type the shift entry is found by the level's name, where an XY overlay
            // looks it up by the name of the Y quantity.
            if (source->type == PlotTypeMesh && m_app && m_app->shiftTable) {
                const QString name = source->levelName(i);
                if (const CoordShiftEntry* entry = m_app->shiftTable->find(source, name)) {
                    const CoordShiftEntry copy = *entry; // add() may move the entries
                    m_app->shiftTable->add(made, name, copy.xFormula, copy.yFormula);
                }
            }
            made->setTitle(level.text1);
            made->setSubTitle(level.text2);
            transformByType(*made);
            // The result is not needed: if one view cannot be made, its plot is freed and the loop
            // goes on with the next level.
            showInNewView(manager, made, m_app);
        }
    }
    reselect(manager, before);
}

} // namespace Zp2d
