/*
 * Drives a whole menu from one table: the constructor, connectActions and updateActions each walk
 * kEntries, so a row added there is created, wired and refreshed without further code. Triggering
 * an entry passes its id to the current view, and that view's answers decide which entries are
 * enabled when the menu opens.
 */
#include <framework/menus/productionmenu.h>

#include <QAction>

namespace Zp5d {

namespace {

using namespace ActionIds;

// Action ids are never negative, so -1 can mark a separator row. Each loop tests for it before
// using the id, since action(-1) is null.
constexpr int kSeparator = -1;
const ActionSpec kEntries[] = {
    {ProductionInteractive, QT_TRANSLATE_NOOP("MainWin", "&Interactive...")},
    {ProductionFailureAnalysis, QT_TRANSLATE_NOOP("MainWin", "&Failure Analysis...")},
    {ProductionCalibration, QT_TRANSLATE_NOOP("MainWin", "&Calibration...")},
    {ProductionSynthesis, QT_TRANSLATE_NOOP("MainWin", "&Synthesis...")},
    {ProductionYieldAnalysis, QT_TRANSLATE_NOOP("MainWin", "&Yield Analysis...")},
    {kSeparator, nullptr},
    {ProductionInputParameterRanges, QT_TRANSLATE_NOOP("MainWin", "Input &Parameter Ranges...")},
    {ProductionInputDistributions, QT_TRANSLATE_NOOP("MainWin", "Input &Distributions...")},
    {ProductionSPCLimits, QT_TRANSLATE_NOOP("MainWin", "SPC &Limits...")},
    {ProductionExperimentalResults, QT_TRANSLATE_NOOP("MainWin", "&Experimental Results...")},
    {ProductionMeasuredData, QT_TRANSLATE_NOOP("MainWin", "&Measured Data...")},
    {ProductionOptimizerSetup, QT_TRANSLATE_NOOP("MainWin", "&Optimizer Setup...")},
    {ProductionASASetup, QT_TRANSLATE_NOOP("MainWin", "&ASA Setup...")},
};

} // namespace

CProductionMenu::CProductionMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&Production"), "Production", kFirstProduction, kFirstTools - 1,
                  menuBar)
{
    for (const ActionSpec& spec : kEntries) {
        if (spec.id == kSeparator)
            addSeparator();
        else
            addEntry(spec);
    }
}

CProductionMenu::~CProductionMenu() = default;

void CProductionMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CProductionMenu::updateActions);
    for (const ActionSpec& spec : kEntries) {
        if (spec.id == kSeparator)
            continue;
        // The lambda captures this copy of the id; the current view is looked up when the entry is
        // triggered, not when it is connected.
        const int id = spec.id;
        connect(action(id), &QAction::triggered, this, [this, id]() { triggerCurrentView(id, false); });
    }
}

void CProductionMenu::updateActions()
{
    // Fetched once, so all entries are judged by the same view.
    CView* view = currentView();
    for (const ActionSpec& spec : kEntries) {
        if (spec.id != kSeparator)
            setEnabledByView(view, spec.id);
    }
}

} // namespace Zp5d
