/*
 * Builds the Tools menu from one table and keeps its toggles in step with the current view. The
 * constructor makes the entries, connectActions then ties each click to the current view, and
 * updateActions reads the enabled and checked states back from it, also whenever the menu is about
 * to open. The actions must exist before they are connected.
 */
#include <framework/menus/toolsmenu.h>

#include <QAction>

namespace Zp5d {

namespace {

using namespace ActionIds;

// The order here is the order in the menu. The texts are merely marked for translation at this
// point.
const ActionSpec kEntries[] = {
    {ToolsCutLine, QT_TRANSLATE_NOOP("MainWin", "Cut &Line..."), ":/icons/images/scissors-24.png"},
    {ToolsCutPlane, QT_TRANSLATE_NOOP("MainWin", "Cut &Plane..."), ":/icons/images/zp3d_cutplane_24.png"},
    {ToolsObjectBrowser, QT_TRANSLATE_NOOP("MainWin", "Object &Browser..."), ":/icons/images/zp3d_obj_editor_24.png"},
    {ToolsMarkers, QT_TRANSLATE_NOOP("MainWin", "M&arkers..."), ":/icons/images/red_flag_24.png"},
    {ToolsProbe, QT_TRANSLATE_NOOP("MainWin", "P&robe..."), ":/icons/images/zp3d_probe_24.png"},
    {ToolsRuler, QT_TRANSLATE_NOOP("MainWin", "R&uler..."), ":/icons/images/zp3d_ruler_24.png"},
    {ToolsLabels, QT_TRANSLATE_NOOP("MainWin", "&Labels..."), ":/icons/images/label-24.png"},
    {ToolsMovie, QT_TRANSLATE_NOOP("MainWin", "&Movie..."), ":/icons/images/movie-24.png"},
    {ToolsHP4145, QT_TRANSLATE_NOOP("MainWin", "&HP-4145..."), ":/icons/images/hp4145-24.png"},
    {ToolsIntegrate, QT_TRANSLATE_NOOP("MainWin", "&Integrate..."), ":/icons/images/integ-24.png"},
    {ToolsPoissonSolver, QT_TRANSLATE_NOOP("MainWin", "Poisson &Solver..."), ":/icons/images/poisson-24.png"},
    {ToolsTracers, QT_TRANSLATE_NOOP("MainWin", "&Tracers..."), ":/icons/images/tracers-24.png"},
};

} // namespace

CToolsMenu::CToolsMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&Tools"), "Tools", kFirstTools, kFirstView - 1, menuBar)
{
    // The entry is copied because the table is const, and checkable is set here for the whole
    // table instead of in each row.
    for (ActionSpec spec : kEntries) {
        spec.checkable = true;
        addEntry(spec);
    }
}

CToolsMenu::~CToolsMenu() = default;

void CToolsMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CToolsMenu::updateActions);
    for (const ActionSpec& spec : kEntries) {
        const int id = spec.id;
        // The id is captured by value, as the lambda runs long after the loop has ended.
        connect(action(id), &QAction::triggered, this, [this, id](bool checked) { triggerCurrentView(id, checked); });
    }
}

void CToolsMenu::updateActions()
{
    CView* view = currentView();
    for (const ActionSpec& spec : kEntries)
        setEnabledByView(view, spec.id);
    for (const ActionSpec& spec : kEntries)
        setCheckedByView(view, spec.id);
}

} // namespace Zp5d
