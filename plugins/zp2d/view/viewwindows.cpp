// The window commands of the 2D view: tools, the Object Browser dock, the
// modal and display dialogs and the production windows.

#include <zp2d/view/viewwindows.h>

#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/main/objectbrowser.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <framework/propertyeditor/objectbrowserdock.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>

namespace Zp2d {

namespace {

namespace A = Zp5d::ActionIds;

// Display modes 0-2 of the response-surface and HRX plots have a page each.
constexpr int kLastModePage = 2;

// The kinds are consecutive, with kViewDialogKinds one past the last. The same range bounds the
// m_kept array, so a kind that passes here is also a valid index into it.
bool validKind(int kind)
{
    return kind >= 0 && kind < kViewDialogKinds;
}

// A kind whose maker is not registered gives null, and each caller treats that as a command with
// nothing to open.
QDialog* makeDialog(int kind, QWidget* parent, CView* view)
{
    const ViewDialogMaker* maker = Zp5d::registry().find<ViewDialogMakerKind>(kind);
    return maker ? (*maker)(parent, view) : nullptr;
}

// This is a cast across the two bases of a dialog: QDialog and ViewDialog are unrelated, so only a
// dynamic cast finds one from the other. A null dialog, or one that does not derive from
// ViewDialog, gives null.
ViewDialog* prepared(QDialog* dialog)
{
    return dynamic_cast<ViewDialog*>(dialog);
}

// QApplication::activeWindow needs a widgets application. Under a plain core application, or with
// none at all, the result is null and the dialog is made without a parent.
QWidget* activeWindow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

// The plug-in's main-window widget, the parent of the kept dialogs.
QWidget* mainWidget()
{
    // The shell's entry may be unset, so it is tested before it is called.
    return viewShell().mainWidget ? viewShell().mainWidget() : nullptr;
}

// Showing alone does not bring forward a window that is already open behind others, hence the
// raise. Null is accepted, so callers can pass on whatever a dialog returned.
void showAndRaise(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
}

// The production page of a production id, or -1.
int productionPage(int id)
{
    switch (id) {
    case A::ProductionInteractive:
        return ProdModeDlg::Interactive;
    case A::ProductionFailureAnalysis:
        return ProdModeDlg::FailureAnalysis;
    case A::ProductionCalibration:
        return ProdModeDlg::Calibration;
    case A::ProductionSynthesis:
        return ProdModeDlg::Synthesis;
    case A::ProductionYieldAnalysis:
        return ProdModeDlg::YieldAnalysis;
    default:
        return -1;
    }
}

// The setup window of a production id, or -1.
int setupWindowOf(int id)
{
    switch (id) {
    case A::ProductionASASetup:
        return ProdModeDlg::AsaSetup;
    case A::ProductionExperimentalResults:
        return ProdModeDlg::ExperResults;
    case A::ProductionInputDistributions:
        return ProdModeDlg::InputDistrib;
    case A::ProductionInputParameterRanges:
        return ProdModeDlg::InputRange;
    case A::ProductionOptimizerSetup:
        return ProdModeDlg::OptimSetup;
    case A::ProductionSPCLimits:
        return ProdModeDlg::SpcLimits;
    default:
        return -1;
    }
}

// The tool kind of a Tools id, or 0.
int toolKindOf(int id)
{
    switch (id) {
    case A::ToolsCutLine:
        return ToolCutline;
    case A::ToolsHP4145:
        return ToolHp4145;
    case A::ToolsIntegrate:
        return ToolIntegrate;
    case A::ToolsLabels:
        return ToolLabels;
    case A::ToolsMovie:
        return ToolMovie;
    case A::ToolsPoissonSolver:
        return ToolPoisson;
    case A::ToolsProbe:
        return ToolProbe;
    case A::ToolsRuler:
        return ToolRuler;
    case A::ToolsTracers:
        return ToolTracers;
    default:
        return ToolNone;
    }
}

} // namespace

// An invalid kind is refused before the registry is touched, and the empty maker returned then
// looks the same as having had no previous maker.
ViewDialogMaker setViewDialogMaker(int kind, ViewDialogMaker maker)
{
    if (!validKind(kind))
        return ViewDialogMaker();
    // The old maker must be read before provide replaces it. A caller can hand the returned value
    // back to this function to restore the earlier state.
    ViewDialogMaker old = Zp5d::registry().current<ViewDialogMakerKind>(kind);
    Zp5d::registry().provide<ViewDialogMakerKind>(std::move(maker), kind);
    return old;
}

ProdModeDlgMaker setProdModeDlgMaker(ProdModeDlgMaker maker)
{
    ProdModeDlgMaker old = Zp5d::registry().current<ProdModeDialogKind>();
    Zp5d::registry().provide<ProdModeDialogKind>(std::move(maker));
    return old;
}

// There is one slot for the production dialog and then one per dialog kind. With kinds 0 to 11
// that makes 13, and a kind added to the enum before kViewDialogKinds is picked up by the loop.
std::vector<Zp5d::RegistrySlot> viewDialogSlots()
{
    std::vector<Zp5d::RegistrySlot> slots{Zp5d::slotOf<ProdModeDialogKind>()};
    for (int kind = 0; kind < kViewDialogKinds; ++kind)
        slots.push_back(Zp5d::slotOf<ViewDialogMakerKind>(kind));
    return slots;
}

// m_closing is the last member, so it is built after the members that hideAll reads and destroyed
// before them. Moving it up in the class would break that order.
ViewWindows::ViewWindows(CView* view)
    : m_view(view), m_browser(std::make_unique<CObjectBrowser>(view)), m_closing([this] { hideAll(); })
{
    m_closing.watch(view);
}

// Hides without deleting anything, so the dialogs stay valid for a command that is still running;
// the destructor deletes them later.
void ViewWindows::hideAll()
{
    for (QPointer<QDialog>& dialog : m_kept) {
        if (dialog)
            dialog->hide();
    }
    // m_prodMode is a raw pointer. When the dialog is also a Qt object its parent may already have
    // deleted it, which only the guard shows; the pointer may be used if the dialog is no Qt
    // object or the guard is still set.
    if (m_prodMode && (!m_prodModeIsObject || m_prodModeGuard)) {
        if (QWidget* window = m_prodMode->window())
            window->hide();
        // The setup windows are separate from the production window, so hiding that one does not
        // cover them. The loop relies on AsaSetup to SpcLimits being consecutive values.
        for (int which = ProdModeDlg::AsaSetup; which <= ProdModeDlg::SpcLimits; ++which) {
            if (QWidget* setup = m_prodMode->setupWindow(which))
                setup->hide();
        }
    }
}

// A kept dialog that its Qt parent has already deleted reads as null through its QPointer, and
// deleting null does nothing.
ViewWindows::~ViewWindows()
{
    for (QPointer<QDialog>& dialog : m_kept)
        delete dialog.data();
    if (m_prodMode && (!m_prodModeIsObject || m_prodModeGuard))
        delete m_prodMode;
}

// The lookups run in turn and the first match handles the id; an id matched nowhere returns false.
// A true result says that the id was recognized, not that a window opened. The checked flag
// matters only to the tools and the Object Browser.
bool ViewWindows::trigger(int id, bool checked)
{
    if (const int kind = toolKindOf(id)) {
        toggleTool(kind, checked);
        return true;
    }
    // Pages start at 0, so -1 marks no match here, while for tools 0 itself means none.
    if (const int page = productionPage(id); page >= 0) {
        showProductionPage(page);
        return true;
    }
    if (const int which = setupWindowOf(id); which >= 0) {
        showSetupWindow(which);
        return true;
    }
    switch (id) {
    case A::ToolsObjectBrowser:
        toggleObjectBrowser(checked);
        return true;
    case A::EditFunctions:
        runModalDialog(FunctionsDialog);
        return true;
    case A::EditShiftCoords:
        runModalDialog(ShiftCoordDialog);
        return true;
    case A::EditTransform2D:
        runModalDialog(Transform2DDialog);
        return true;
    case A::EditTransformXyg:
        runModalDialog(TransformXygDialog);
        return true;
    case A::ViewAnnotation:
        runModalDialog(AnnotationDialog);
        return true;
    case A::ViewLevelNames:
        runModalDialog(LevelNamesDialog);
        return true;
    case A::ViewDisplay:
        showDisplayDialog();
        return true;
    default:
        return false;
    }
}

bool ViewWindows::isChecked(int id) const
{
    if (id != A::ToolsObjectBrowser)
        return false;
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    return dock && dock->dockWidget() && dock->dockWidget()->isVisible();
}

// Opening names the view the tool works on, but closing names only the kind, because the one
// manager holds the tools for the views.
void ViewWindows::toggleTool(int kind, bool checked)
{
    ToolMgr* manager = ToolMgr::instance();
    if (!manager)
        return;
    if (checked)
        manager->openTool(m_view, kind);
    else
        manager->closeTool(kind);
}

void ViewWindows::toggleObjectBrowser(bool checked)
{
    Zp5d::CObjectBrowserDock* dock = Zp5d::CObjectBrowserDock::instance();
    QDockWidget* widget = dock ? dock->dockWidget() : nullptr;
    if (!widget)
        return;
    if (checked) {
        // The objects are listed before the dock appears, so that it opens on this view's objects.
        m_browser->listObjects();
        widget->show();
        widget->raise();
    } else {
        widget->hide();
    }
}

QDialog* ViewWindows::keptDialog(int kind) const
{
    return validKind(kind) ? m_kept[size_t(kind)].data() : nullptr;
}

// The kind must be valid, since it is used as an index unchecked. The parent counts only when the
// dialog is made. If Qt has deleted the dialog meanwhile, or no maker was there before, the slot
// is empty and the next call tries again.
QDialog* ViewWindows::keep(int kind, QWidget* parent)
{
    QPointer<QDialog>& slot = m_kept[size_t(kind)];
    if (!slot)
        slot = makeDialog(kind, parent, m_view);
    return slot.data();
}

// The transform and functions dialogs run without a plot; the shift, annotation and level names
// dialogs return before anything is made when there is none.
void ViewWindows::runModalDialog(int kind)
{
    Plot* plot = m_view->plot();
    switch (kind) {
    case ShiftCoordDialog:
    case Transform2DDialog:
    case TransformXygDialog: {
        if (kind == ShiftCoordDialog && !plot)
            return;
        QDialog* dialog = keep(kind, mainWidget());
        ViewDialog* view = prepared(dialog);
        if (!dialog || !view)
            return;
        // A kept dialog still holds what it was given last time, so it is prepared again before
        // every run.
        if (kind == ShiftCoordDialog)
            view->setPlot(plot);
        else
            view->refresh();
        Zp5d::runDialogOverView(m_view, dialog);
        return;
    }
    case FunctionsDialog:
    case AnnotationDialog:
    case LevelNamesDialog: {
        if (kind != FunctionsDialog && !plot)
            return;
        // Built for this command only, and gone when it returns.
        std::unique_ptr<QDialog> dialog(makeDialog(kind, activeWindow(), m_view));
        ViewDialog* view = prepared(dialog.get());
        // The unique_ptr also deletes a dialog that cannot be prepared, so this early return leaks
        // nothing.
        if (!view)
            return;
        if (kind == FunctionsDialog)
            view->fillTables();
        else
            view->setPlot(plot);
        Zp5d::runDialogOverView(m_view, dialog.get());
        return;
    }
    default:
        return;
    }
}

void ViewWindows::showDisplayDialog()
{
    Plot* plot = m_view->plot();
    if (!plot || plot->type < PlotTypeXSection || plot->type > PlotTypeHrx)
        return;
    // Plot types and display dialogs run in the same order, so the offset carries over. A
    // response-surface plot is type 6: 6 - 2 = 4, and 6 + 4 = 10 is DisplayRsmDialog. Inserting a
    // value in only one of the enums would open the wrong dialog.
    const int kind = DisplayXSecDialog + (plot->type - PlotTypeXSection);
    QDialog* dialog = keep(kind, activeWindow());
    ViewDialog* view = prepared(dialog);
    if (!view)
        return;
    view->setPlot(plot);
    if (plot->type == PlotTypeRsm) {
        const int mode = plot->display.rsm.mode;
        // A mode outside 0 to 2 has no page, and the dialog keeps the one it has.
        if (mode >= 0 && mode <= kLastModePage)
            view->showModePage(mode);
        view->setSampleCountIndex(plot->display.rsm.increment);
    } else if (plot->type == PlotTypeHrx) {
        const int mode = plot->display.hrx.mode;
        if (mode >= 0 && mode <= kLastModePage)
            view->showModePage(mode);
    }
    showAndRaise(dialog);
}

// Made on first use. If no maker is registered, or it returns null, the next call tries again;
// once a dialog exists, a new maker has no effect on it.
ProdModeDlg* ViewWindows::production()
{
    const ProdModeDlgMaker* makeProdMode = Zp5d::registry().find<ProdModeDialogKind>();
    if (!m_prodMode && makeProdMode) {
        m_prodMode = (*makeProdMode)(mainWidget(), m_view);
        // The interface itself need not be a Qt object, so the cast finds out at run time. The
        // flag records the answer, because a null guard alone could mean either not a Qt object or
        // already deleted.
        if (auto* object = dynamic_cast<QObject*>(m_prodMode)) {
            m_prodModeIsObject = true;
            m_prodModeGuard = object;
        }
    }
    return m_prodMode;
}

// The page, the analysis number and the plot are set before the controllers and the page's list,
// so that those steps find the current values. The plot is passed on even when the view has none.
void ViewWindows::showProductionPage(int page)
{
    ProdModeDlg* dialog = production();
    if (!dialog)
        return;
    dialog->selectPage(page);
    dialog->currentAnalysis = page;
    dialog->plot = m_view->plot();
    dialog->setupControllers();
    switch (page) {
    case ProdModeDlg::Interactive: {
        CZP2DPlugin* plugin = CZP2DPlugin::instance();
        const KTFTechnology* technology = plugin ? plugin->technology() : nullptr;
        // Without a plug-in or a loaded technology the text is left as it was.
        if (technology)
            dialog->setTechnologyText(technology->title);
        break;
    }
    case ProdModeDlg::FailureAnalysis:
        dialog->fillFailureList();
        break;
    case ProdModeDlg::Calibration:
        dialog->fillCalibrationList();
        break;
    case ProdModeDlg::Synthesis:
        dialog->fillSynthesisList();
        break;
    case ProdModeDlg::YieldAnalysis:
        dialog->fillYieldList();
        break;
    default:
        break;
    }
    showAndRaise(dialog->window());
}

// The setup windows are reached through the production dialog, so this may create it, but it does
// not show it.
void ViewWindows::showSetupWindow(int which)
{
    if (ProdModeDlg* dialog = production())
        showAndRaise(dialog->setupWindow(which));
}

} // namespace Zp2d
