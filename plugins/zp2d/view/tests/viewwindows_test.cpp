// The windows a 2D view opens by command: the tool state machine of the one
// tool manager, the Object Browser dock, the modal dialogs (kept or built
// per command), the display dialog of each plot type and the production
// pages and setup windows. A wrong kind, a tool left open behind the new
// one, a dialog built twice where it is kept (or kept where it must be new)
// or a setup window that drags the production dialog up are what fail here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/main/objectbrowser.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <testsupport/test_paths.h>

#include <QDialog>
#include <QDockWidget>
#include <QMainWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;
namespace A = Zp5d::ActionIds;

// A dialog of one kind that logs its construction, preparation and end.
class RecordingDialog : public QDialog, public ViewDialog {
public:
    // Writes to a log owned by the test, which must outlive the dialog because the destructor
    // writes to it too. The order of the entries is what the tests compare, so each override adds
    // exactly one line.
    RecordingDialog(QWidget* parent, const QString& name, QStringList* log)
        : QDialog(parent), m_name(name), m_log(log)
    {
        *m_log << m_name + QStringLiteral(" made");
    }
    ~RecordingDialog() override { *m_log << m_name + QStringLiteral(" gone"); }
    // Tells a real plot from a null one, so a dialog prepared without a plot would produce a
    // different log entry and fail the comparison.
    void setPlot(Plot* plot) override { *m_log << m_name + (plot ? " setPlot" : " setPlot none"); }
    void refresh() override { *m_log << m_name + QStringLiteral(" refresh"); }
    void fillTables() override { *m_log << m_name + QStringLiteral(" fillTables"); }
    void showModePage(int mode) override { *m_log << m_name + QStringLiteral(" page %1").arg(mode); }
    void setSampleCountIndex(int index) override { *m_log << m_name + QStringLiteral(" samples %1").arg(index); }

private:
    QString m_name;
    QStringList* m_log;
};

// Indexed by dialog kind, so the order must follow the kind values. The last six entries also
// follow the order of the plot types, which lets a display dialog's name be found from a type.
const char* const kDialogNames[kViewDialogKinds] = {
    "FunctionsDlg",  "ShiftCoordDlg",  "Transform2DDlg",  "TransformXygDlg", "AnnotationDlg",  "LevelNamesDlg",
    "DisplayXSecDlg", "Display2DDlg", "DisplayXygDlg", "DisplayStatsDlg", "DisplayRsmDlg", "DisplayHrxDlg",
};

// Replaces the dialog makers and the modal runner with recorders, so commands can be triggered
// without anyone answering a window. Members are destroyed in reverse order, which makes the
// position of log before the view fixture essential.
struct WindowsTest : ::testing::Test {
    // The dialogs log into this until the views (and with them the kept
    // dialogs) are gone.
    QStringList log;
    ViewFixture f;
    // Holds the address of each dialog that was run. A dialog built for a single command is
    // already destroyed when the test looks here, so such an entry may be counted but not
    // dereferenced.
    std::vector<QDialog*> ran;
    // Points to the production dialog made last. A second view that makes its own dialog replaces
    // it, while productionMade keeps the total.
    Zp2dTest::FakeProdModeDlg* production = nullptr;
    int productionMade = 0;
    Zp5d::DialogRunnerInPlace runner;

    void SetUp() override
    {
        for (int kind = 0; kind < kViewDialogKinds; ++kind) {
            // The maker captures this and the kind by value. The captured fixture pointer is the
            // reason TearDown has to take every maker out again.
            setViewDialogMaker(kind, [this, kind](QWidget* parent, CView*) -> QDialog* {
                return new RecordingDialog(parent, QLatin1String(kDialogNames[kind]), &log);
            });
        }
        setProdModeDlgMaker([this](QWidget*, CView*) -> ProdModeDlg* {
            ++productionMade;
            production = new Zp2dTest::FakeProdModeDlg;
            return production;
        });
        // Stands in for the modal loop: it notes the dialog and returns its current result at
        // once, so triggerAction comes back without waiting for input. The "run" entry marks this
        // moment between preparation and destruction.
        runner.replace([this](QDialog* dialog) {
            ran.push_back(dialog);
            log << QStringLiteral("run");
            return dialog->result();
        });
    }
    void TearDown() override
    {
        // Runs before the members are destroyed. Without it the global makers would keep lambdas
        // that point to a fixture which no longer exists, and later tests could call them.
        for (int kind = 0; kind < kViewDialogKinds; ++kind)
            setViewDialogMaker(kind, nullptr);
        setProdModeDlgMaker(nullptr);
        viewShell() = ViewShell();
    }
    View* xyView() { return f.open(f.ivFile("a.dat")); }
    View* meshView() { return f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"))); }
};

// A tool whose dialog does not exist counts as not visible, so callers can ask about any kind
// without opening it first.
bool visible(int kind)
{
    QDialog* d = ToolMgr::instance()->dialog(kind);
    return d && d->isVisible();
}

// One manager serves all views, so each row opens a tool on the mesh view, runs one command and
// checks the single shared state: which kind is open, on which view, and which menu entries read
// checked.
TEST_F(WindowsTest, ToolCommandsFollowTheOneToolManager)
{
    View* mesh = meshView();
    View* xy = xyView();
    ASSERT_TRUE(mesh && xy);
    ToolMgr* tools = ToolMgr::instance();
    int actionUpdates = 0;
    // The callback refers to a local counter, so the shell is reset at the end of the test before
    // that counter goes out of scope.
    toolShell().updateActions = [&] { ++actionUpdates; };

    struct Row {
        int openBefore;  // tool kind opened on `mesh` first, 0 none
        View* on;        // the view the command runs in
        int id;
        bool checked;
        int kind;        // kind afterwards
        bool open;
        int hiddenKind;  // a dialog that must be hidden afterwards, 0 none
        int uncheckedId; // a Tools entry that must read unchecked, -1 none
    };
    // In the second row a cutline is open when the ruler command arrives: the ruler must become
    // the open tool, the cutline dialog must be hidden and its menu entry must read unchecked. In
    // the third, unchecking the open ruler must leave no tool at all.
    const Row rows[] = {
        {ToolNone, mesh, A::ToolsCutLine, true, ToolCutline, true, ToolNone, -1},
        {ToolCutline, mesh, A::ToolsRuler, true, ToolRuler, true, ToolCutline, A::ToolsCutLine},
        {ToolRuler, mesh, A::ToolsRuler, false, ToolNone, false, ToolRuler, A::ToolsRuler},
        {ToolNone, mesh, A::ToolsMovie, true, ToolMovie, true, ToolNone, -1},
        {ToolProbe, xy, A::ToolsHP4145, true, ToolHp4145, true, ToolProbe, A::ToolsProbe},
        {ToolNone, xy, A::ToolsPoissonSolver, true, ToolPoisson, true, ToolNone, -1},
        {ToolLabels, mesh, A::ToolsTracers, true, ToolTracers, true, ToolLabels, A::ToolsLabels},
        {ToolMovie, mesh, A::ToolsIntegrate, true, ToolIntegrate, true, ToolMovie, A::ToolsMovie},
        {ToolTracers, mesh, A::ToolsTracers, false, ToolNone, false, ToolTracers, A::ToolsTracers},
        {ToolNone, mesh, A::ToolsLabels, true, ToolLabels, true, ToolNone, -1},
        {ToolNone, mesh, A::ToolsProbe, true, ToolProbe, true, ToolNone, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "id " << r.id << " checked " << r.checked << " after " << r.openBefore);
        // Puts every row in the same starting state, so the result does not depend on which tool
        // the previous row left open.
        tools->closeAllTools();
        // The earlier tool is opened on the mesh view even in the HP4145 row, whose command runs
        // in the other view. That row therefore also checks that the manager moves to the view of
        // the command.
        if (r.openBefore != ToolNone)
            tools->openTool(mesh, r.openBefore);
        // Taken after the preparation, so updates caused by opening the earlier tool do not count
        // for the command.
        const int updatesBefore = actionUpdates;
        r.on->triggerAction(r.id, r.checked);
        EXPECT_EQ(tools->kind, r.kind);
        EXPECT_EQ(tools->isOpen, r.open);
        if (r.open) {
            EXPECT_EQ(tools->tool, tools->toolOf(r.kind));
            EXPECT_EQ(tools->view, r.on);
            EXPECT_TRUE(visible(r.kind));
            EXPECT_TRUE(r.on->isActionChecked(r.id));
            EXPECT_GE(actionUpdates, updatesBefore + 1);
        } else {
            EXPECT_EQ(tools->tool, nullptr);
            // Unchecking leaves the attached view in place.
            EXPECT_EQ(tools->view, mesh);
        }
        if (r.hiddenKind != ToolNone) {
            EXPECT_FALSE(visible(r.hiddenKind));
        }
        if (r.uncheckedId >= 0) {
            EXPECT_FALSE(r.on->isActionChecked(r.uncheckedId));
        }
    }
    // At most one tool dialog is visible at any time.
    int shown = 0;
    // The last row leaves the probe open, so the sum must be exactly one. Two would mean that a
    // dialog stayed up behind its successor, zero that the open tool is not shown.
    for (int kind = kFirstToolKind; kind <= kLastToolKind; ++kind)
        shown += visible(kind) ? 1 : 0;
    EXPECT_EQ(shown, 1);
    toolShell() = ToolShell();
}

TEST_F(WindowsTest, ObjectBrowserShowsTheDockAndSelectsThePlot)
{
    QMainWindow window;
    // The dock is a single shared instance, created here in a local window. It is destroyed
    // explicitly at the end, while that window still exists.
    Zp5d::CObjectBrowserDock::create(&window);
    window.addDockWidget(Qt::LeftDockWidgetArea, Zp5d::CObjectBrowserDock::instance()->dockWidget());
    window.show();
    View* view = xyView();
    ASSERT_TRUE(view);
    // The resolver is a global hook, so the previous one is kept for restoring. The replacement
    // reads the local variable current at each call, which lets the test switch the current view
    // later by an assignment.
    auto previous = CObjectBrowser::currentViewResolver();
    Zp5d::CView* current = view;
    CObjectBrowser::currentViewResolver() = [&](CView*) { return current; };
    QDockWidget* dock = Zp5d::CObjectBrowserDock::instance()->dockWidget();
    QTreeWidget* tree = Zp5d::CObjectBrowserDock::instance()->objectTree();

    // Sends the unchecked state first, while the dock has not been asked for yet, to show that
    // this does not bring it up.
    view->triggerAction(A::ToolsObjectBrowser, false);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(view->isActionChecked(A::ToolsObjectBrowser));
    EXPECT_FALSE(view->isActionEnabled(A::ToolsObjectBrowser)); // never enabled for 2D

    view->triggerAction(A::ToolsObjectBrowser, true);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(view->isActionChecked(A::ToolsObjectBrowser));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* item = tree->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("Scene"));
    // The tree item carries the object it stands for in its data. This link is how selecting an
    // item reaches the plot.
    EXPECT_EQ(item->data(0, kObjectRole).value<CObject*>(), static_cast<CObject*>(view->plot()));
    ASSERT_TRUE(view->windows() && view->windows()->objectBrowser());
    EXPECT_EQ(view->windows()->objectBrowser()->current(), nullptr); // listing selects nothing

    // Selecting the plot's item marks the plot selected, through the view's
    // own browser.
    view->plot()->setSelected(false);
    item->setSelected(true);
    EXPECT_TRUE(view->plot()->isSelected());
    EXPECT_EQ(view->windows()->objectBrowser()->current(), static_cast<CObject*>(view->plot()));
    // With a 3D view current nothing happens in the 2D browser.
    tree->clearSelection();
    EXPECT_EQ(view->windows()->objectBrowser()->current(), nullptr);
    // From here the resolver returns no 2D view. The plot's flag is cleared before the item is
    // selected, so a browser that still reacted would set it and fail the next check.
    current = nullptr;
    view->plot()->setSelected(false);
    item->setSelected(true);
    EXPECT_FALSE(view->plot()->isSelected());

    view->triggerAction(A::ToolsObjectBrowser, false);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(view->isActionChecked(A::ToolsObjectBrowser));

    // The view's browser goes with the view and leaves the shared tree.
    delete view;
    // Changes the selection in both directions after the view and its browser are deleted. A
    // connection left on the shared tree would call into the deleted browser at this point.
    item->setSelected(false);
    item->setSelected(true);
    CObjectBrowser::currentViewResolver() = previous;
    Zp5d::CObjectBrowserDock::destroy();
}

// Contrasts two lifetimes by their logs: three dialogs are destroyed after each run, three others
// are made once and reused until the view is deleted.
TEST_F(WindowsTest, ModalDialogsAreBuiltPerCommandOrKept)
{
    View* xy = xyView();
    ASSERT_TRUE(xy);
    // Built, prepared, run and destroyed for every command.
    struct Fresh {
        int id;
        const char* name;
        const char* preparation;
    };
    // For the functions dialog one command must log made, fillTables, run and gone, in that order,
    // and two commands must log this sequence twice. A kept dialog would lack the first gone and
    // the second made.
    for (const Fresh& c : {Fresh{A::EditFunctions, "FunctionsDlg", "fillTables"},
                           Fresh{A::ViewAnnotation, "AnnotationDlg", "setPlot"},
                           Fresh{A::ViewLevelNames, "LevelNamesDlg", "setPlot"}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        ran.clear();
        xy->triggerAction(c.id, false);
        xy->triggerAction(c.id, false);
        const QString n = QLatin1String(c.name);
        const QStringList once = {n + " made", n + " " + c.preparation, "run", n + " gone"};
        EXPECT_EQ(log, once + once);
        // Only the count is compared. The first dialog is destroyed before the second is built, so
        // both may have the same address and equality would say nothing.
        ASSERT_EQ(ran.size(), 2u);
    }
    // Made once, prepared and run at every command.
    struct Kept {
        int id;
        int kind;
        const char* preparation;
    };
    for (const Kept& c : {Kept{A::EditShiftCoords, ShiftCoordDialog, "setPlot"},
                          Kept{A::EditTransform2D, Transform2DDialog, "refresh"},
                          Kept{A::EditTransformXyg, TransformXygDialog, "refresh"}}) {
        const QString n = QLatin1String(kDialogNames[c.kind]);
        SCOPED_TRACE(n.toStdString());
        log.clear();
        ran.clear();
        xy->triggerAction(c.id, false);
        QDialog* first = xy->windows()->keptDialog(c.kind);
        xy->triggerAction(c.id, false);
        // One made entry for two commands shows the reuse, while the repeated preparation shows
        // that the dialog is brought up to date before each run.
        EXPECT_EQ(log, QStringList({n + " made", n + " " + c.preparation, "run", n + " " + c.preparation, "run"}));
        ASSERT_EQ(ran.size(), 2u);
        EXPECT_EQ(ran[0], first);
        EXPECT_EQ(ran[1], first);
    }
    // The kept dialogs go with the view.
    log.clear();
    // Each of the three kept dialogs must log its end during this delete, which shows that the
    // view takes them with it.
    delete xy;
    EXPECT_EQ(log.filter(QStringLiteral(" gone")).size(), 3);
}

// The type field of one plot is overwritten for each row, so the choice of dialog is tested
// without a file for every plot type. The original type is restored before the view is closed.
TEST_F(WindowsTest, DisplayDialogByPlotType)
{
    View* view = xyView();
    ASSERT_TRUE(view);
    Plot* p = view->plot();
    const int type = p->type;
    struct Row {
        int type;
        int rsmMode;
        int hrxMode;
        QStringList calls; // empty: nothing made or shown
    };
    // Two types need more than setPlot: the RSM row expects page 1 from its mode and sample index
    // 2 from the increment, the HRX row page 2 from its mode. Type none and the out-of-range 8
    // must log nothing.
    const Row rows[] = {
        {PlotTypeXSection, 0, 0, {"DisplayXSecDlg made", "DisplayXSecDlg setPlot"}},
        {PlotTypeMesh, 0, 0, {"Display2DDlg made", "Display2DDlg setPlot"}},
        {PlotTypeXY, 0, 0, {"DisplayXygDlg made", "DisplayXygDlg setPlot"}},
        {PlotTypeStats, 0, 0, {"DisplayStatsDlg made", "DisplayStatsDlg setPlot"}},
        {PlotTypeRsm, 1, 0, {"DisplayRsmDlg made", "DisplayRsmDlg setPlot", "DisplayRsmDlg page 1", "DisplayRsmDlg samples 2"}},
        {PlotTypeHrx, 0, 2, {"DisplayHrxDlg made", "DisplayHrxDlg setPlot", "DisplayHrxDlg page 2"}},
        {PlotTypeNone, 0, 0, {}},
        {8, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        log.clear();
        p->type = r.type;
        p->display.rsm.mode = r.rsmMode;
        p->display.rsm.increment = 2;
        p->display.hrx.mode = r.hrxMode;
        view->triggerAction(A::ViewDisplay, false);
        EXPECT_EQ(log, r.calls);
        if (r.type >= PlotTypeXSection && r.type <= PlotTypeHrx) {
            // The display kinds run parallel to the plot types, so the kind is the first display
            // kind plus the distance of the type from PlotTypeXSection. A new plot type has to be
            // added to both sequences in the same place.
            QDialog* d = view->windows()->keptDialog(DisplayXSecDialog + r.type - PlotTypeXSection);
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->isVisible());
            // Shown again: the same window, prepared again.
            log.clear();
            view->triggerAction(A::ViewDisplay, false);
            EXPECT_EQ(view->windows()->keptDialog(DisplayXSecDialog + r.type - PlotTypeXSection), d);
            EXPECT_FALSE(log.contains(QLatin1String(kDialogNames[DisplayXSecDialog + r.type - PlotTypeXSection]) +
                                      QStringLiteral(" made")));
        }
    }
    // Modes without a page get no page call.
    log.clear();
    p->type = PlotTypeRsm;
    p->display.rsm.mode = 3;
    view->triggerAction(A::ViewDisplay, false);
    // The RSM dialog is still kept from the loop above, so no made entry appears. Mode 3
    // suppresses only the page call; the sample index is sent all the same.
    EXPECT_EQ(log, QStringList({"DisplayRsmDlg setPlot", "DisplayRsmDlg samples 2"}));
    p->type = type;
}

TEST_F(WindowsTest, ProductionPagesAndSetupWindows)
{
    View* view = xyView();
    ASSERT_TRUE(view);
    // Gives the technology a recognisable title, which the interactive page must later pass to the
    // production dialog as "technology cmos90".
    CZP2DPlugin::instance()->technology()->title = QStringLiteral("cmos90");

    // A setup window comes up alone.
    view->triggerAction(A::ProductionASASetup, false);
    ASSERT_TRUE(production);
    EXPECT_EQ(view->prodModeDlg(), production);
    EXPECT_TRUE(production->setupWindow(ProdModeDlg::AsaSetup)->isVisible());
    // The production dialog object has to exist to own the setup window, but its main window must
    // stay hidden, and no page call may be logged.
    EXPECT_FALSE(production->window()->isVisible());
    for (int w = ProdModeDlg::ExperResults; w <= ProdModeDlg::SpcLimits; ++w)
        EXPECT_FALSE(production->setupWindow(w)->isVisible()) << w;
    EXPECT_TRUE(production->calls.isEmpty());

    struct Page {
        int id;
        QStringList calls;
    };
    const Page pages[] = {
        {A::ProductionCalibration, {"page 2", "setupControllers", "fillCalibrationList"}},
        {A::ProductionFailureAnalysis, {"page 1", "setupControllers", "fillFailureList"}},
        {A::ProductionInteractive, {"page 0", "setupControllers", "technology cmos90"}},
        {A::ProductionSynthesis, {"page 3", "setupControllers", "fillSynthesisList"}},
        {A::ProductionYieldAnalysis, {"page 4", "setupControllers", "fillYieldList"}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.id);
        production->calls.clear();
        // Cleared before each command, so the later check proves that this command set the plot
        // again and not an earlier one.
        production->plot = nullptr;
        view->triggerAction(page.id, false);
        EXPECT_EQ(production->calls, page.calls);
        // The expected number is read from the first expected call: "page 2" without its first
        // five characters leaves 2.
        EXPECT_EQ(production->currentAnalysis, page.calls.front().mid(5).toInt());
        EXPECT_EQ(production->plot, view->plot());
        EXPECT_TRUE(production->window()->isVisible());
    }
    const struct {
        int id;
        int window;
    } setups[] = {
        {A::ProductionExperimentalResults, ProdModeDlg::ExperResults},
        {A::ProductionInputDistributions, ProdModeDlg::InputDistrib},
        {A::ProductionInputParameterRanges, ProdModeDlg::InputRange},
        {A::ProductionOptimizerSetup, ProdModeDlg::OptimSetup},
        {A::ProductionSPCLimits, ProdModeDlg::SpcLimits},
    };
    // The production dialog is already up from the pages, so here the empty call log is the
    // evidence that a setup command neither changes the page nor fills a list again.
    for (const auto& s : setups) {
        production->calls.clear();
        view->triggerAction(s.id, false);
        EXPECT_TRUE(production->setupWindow(s.window)->isVisible()) << s.id;
        EXPECT_TRUE(production->calls.isEmpty()) << s.id;
    }
    // One dialog per view.
    EXPECT_EQ(productionMade, 1);
    View* other = xyView();
    other->triggerAction(A::ProductionCalibration, false);
    EXPECT_EQ(productionMade, 2);
    // Running a command in a second view must make a second dialog and leave the first view with
    // its own.
    EXPECT_NE(other->prodModeDlg(), view->prodModeDlg());
}

// A close of a view that a run holds (a question, an analysis) deletes it
// only once the run returns: the display dialogs and production windows it
// keeps are hidden at the close itself, or they would stay up meanwhile over
// a view that is gone. Every window the view keeps is shown first, found
// through its own list.
TEST_F(WindowsTest, TheViewsCloseHidesEveryWindowItKeeps)
{
    View* view = xyView();
    ASSERT_TRUE(view);
    Plot* p = view->plot();
    const int type = p->type;
    // Display dialogs do not replace one another, so going through all types leaves one window of
    // each kind visible on the same view.
    for (int t = PlotTypeXSection; t <= PlotTypeHrx; ++t) {
        p->type = t;
        view->triggerAction(A::ViewDisplay, false);
    }
    p->type = type;
    // Calibration brings up the production dialog itself, and the six commands after it bring up
    // one setup window each.
    for (int id : {A::ProductionCalibration, A::ProductionASASetup, A::ProductionExperimentalResults,
                   A::ProductionInputDistributions, A::ProductionInputParameterRanges, A::ProductionOptimizerSetup,
                   A::ProductionSPCLimits})
        view->triggerAction(id, false);
    ASSERT_TRUE(production);

    std::vector<std::pair<std::string, QWidget*>> kept;
    for (int kind = 0; kind < kViewDialogKinds; ++kind) {
        if (QDialog* dialog = view->windows()->keptDialog(kind); dialog && dialog->isVisible())
            kept.emplace_back(kDialogNames[kind], dialog);
    }
    kept.emplace_back("production", production->window());
    for (int which = ProdModeDlg::AsaSetup; which <= ProdModeDlg::SpcLimits; ++which)
        kept.emplace_back("setup window " + std::to_string(which), production->setupWindow(which));
    // Six display dialogs, the production dialog and six setup windows make thirteen. The check
    // keeps the test from passing on a list that misses a window.
    ASSERT_EQ(kept.size(), size_t(PlotTypeHrx - PlotTypeXSection + 1 + 1 + ProdModeDlg::SpcLimits + 1));
    for (const auto& [name, window] : kept)
        ASSERT_TRUE(window->isVisible()) << name;

    {
        // While this run is in scope destroyView only closes the view and postpones the deletion,
        // so the collected window pointers are still valid in the loop below.
        const Zp5d::CViewRun holding(view, [] {});
        Zp5d::destroyView(view);
        for (const auto& [name, window] : kept)
            EXPECT_FALSE(window->isVisible()) << name;
    }
    // The run has ended with the block above, so the postponed deletion can now take place within
    // the test.
    Zp5d::destroyWaitingViews();
}

// Uses the plain fixture, so no dialog maker is installed by this test. Each command must then
// return without a dialog and without leaving an entry among the kept ones.
TEST(ViewWindows, WithoutMakersTheCommandsOpenNothing)
{
    ViewFixture f;
    View* view = f.open(f.ivFile("a.dat"));
    ASSERT_TRUE(view);
    for (int id : {A::EditFunctions, A::EditShiftCoords, A::EditTransformXyg, A::ViewAnnotation, A::ViewDisplay,
                   A::ViewLevelNames, A::ProductionCalibration, A::ProductionASASetup, A::ToolsObjectBrowser})
        view->triggerAction(id, true);
    EXPECT_EQ(view->prodModeDlg(), nullptr);
    for (int kind = 0; kind < kViewDialogKinds; ++kind)
        EXPECT_EQ(view->windows()->keptDialog(kind), nullptr) << kind;
}

} // namespace
