// The tool manager: which tools take the mouse on which plot, opening and
// closing tools through the one manager, the zoom-box arithmetic and the
// rubber band's constraints and image bounds.

#include <zp2d/view/toolmgr.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>

#include <QDialog>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;

// A tool dialog that records what the manager calls on it.
class RecordingTool : public ToolBase, public QDialog {
public:
    // Serves the manager both as a dialog and as a ToolBase. The mouse handlers ignore their
    // arguments and note just a name; setView() keeps the last view handed over, null after a
    // detach, for the tests to compare.
    RecordingTool(QWidget* parent, int kind) : QDialog(parent), kind(kind) {}
    void mousePress(QMouseEvent*, CView*) override { calls << QStringLiteral("press"); }
    void mouseMove(QMouseEvent*) override { calls << QStringLiteral("move"); }
    void mouseRelease(QMouseEvent*) override { calls << QStringLiteral("release"); }
    void setView(CView* v) override
    {
        attached = v;
        calls << QStringLiteral("setView");
    }
    bool takesMouse() const override { return takes; }
    int kind;
    CView* attached = nullptr;
    QStringList calls;
    // Taking the mouse is the default, so that acceptsPlot() depends on the plot type alone until
    // a test turns this off.
    bool takes = true;
};

// Registers recording dialogs for the whole range of kinds while it lives. Declare it before the
// ToolMgr, whose constructor already asks for two dialogs. Its destructor installs empty makers
// rather than the former ones, so a later test without Makers gets the manager's own dialogs.
struct Makers {
    Makers()
    {
        for (int k = kFirstToolKind; k <= kLastToolKind; ++k)
            setToolDialogMaker(k, [k](QWidget* parent) { return new RecordingTool(parent, k); });
    }
    ~Makers()
    {
        for (int k = kFirstToolKind; k <= kLastToolKind; ++k)
            setToolDialogMaker(k, ToolDialogMaker());
    }
};

RecordingTool* recording(ToolMgr& manager, int kind)
{
    return dynamic_cast<RecordingTool*>(manager.dialog(kind));
}

TEST(ToolMgrTest, ConstructionMakesOnlyTheCutlineAndLabelsDialogs)
{
    Makers makers;
    QWidget parent;
    ToolMgr manager(&parent);
    // Asking for a dialog does not create it: the other kinds stay null here and get theirs when
    // opened.
    for (int k = kFirstToolKind; k <= kLastToolKind; ++k)
        EXPECT_EQ(manager.dialog(k) != nullptr, k == ToolCutline || k == ToolLabels) << k;
    EXPECT_EQ(manager.dialog(ToolCutline)->parentWidget(), &parent);
    EXPECT_EQ(manager.kind, 0);
    EXPECT_EQ(manager.tool, nullptr);
    EXPECT_FALSE(manager.isOpen);
    EXPECT_EQ(ToolMgr::instance(), &manager);
}

TEST(ToolMgrTest, AcceptsPlotMatrix)
{
    Makers makers;
    QWidget parent;
    ToolMgr manager(&parent);
    // Rows: kinds 1-9; columns: plot types 2-7.
    const bool expected[9][6] = {
        {true, true, true, true, true, true},         // labels
        {false, true, false, false, false, false},    // cutline
        {true, true, true, true, true, true},         // ruler
        {false, false, false, false, false, false},   // probe
        {false, false, false, false, false, false},   // movie
        {false, false, false, false, false, false},   // HP4145
        {true, false, true, false, false, false},     // integrate
        {false, true, false, false, false, false},    // tracers
        {true, false, false, false, false, false},    // Poisson
    };
    Plot plot;
    for (int kind = 1; kind <= 9; ++kind) {
        for (int type = 2; type <= 7; ++type) {
            plot.type = type;
            // The table starts at kind 1 and type 2, so kind 7 on type 4 reads expected[6][2],
            // which is true.
            EXPECT_EQ(manager.acceptsPlot(&plot, kind), expected[kind - 1][type - 2])
                << "kind " << kind << " type " << type;
        }
    }
    EXPECT_FALSE(manager.acceptsPlot(nullptr, ToolLabels));
    // The cutline's keyboard mode hands the mouse back.
    plot.type = PlotTypeMesh;
    // The plot type is not enough: when takesMouse() answers false, the manager refuses a plot
    // that the cutline would otherwise take.
    recording(manager, ToolCutline)->takes = false;
    EXPECT_FALSE(manager.acceptsPlot(&plot, ToolCutline));
}

TEST(ToolMgrTest, OpeningAToolClosesThePreviousOneAndClosingKeepsTheView)
{
    Makers makers;
    QWidget parent;
    ToolMgr manager(&parent);
    int updates = 0;
    // The shell is shared and outlives this test, while the callback refers to a local counter, so
    // the end of the test must clear it.
    toolShell().updateActions = [&updates] { ++updates; };
    Zp2dTest::FakeViewManager views;
    Zp2dTest::FakeView view(&views, 10, 10);

    manager.openTool(&view, ToolCutline);
    EXPECT_EQ(manager.kind, ToolCutline);
    EXPECT_TRUE(manager.isOpen);
    EXPECT_EQ(manager.view, &view);
    EXPECT_TRUE(manager.dialog(ToolCutline)->isVisible());
    EXPECT_EQ(recording(manager, ToolCutline)->attached, &view);
    EXPECT_EQ(updates, 1);

    manager.openTool(&view, ToolRuler);
    EXPECT_EQ(manager.kind, ToolRuler);
    EXPECT_FALSE(manager.dialog(ToolCutline)->isVisible());
    EXPECT_TRUE(manager.dialog(ToolRuler)->isVisible());
    // The dialog and its ToolBase part can have different addresses within one object, so the
    // comparison is made on the ToolBase side.
    EXPECT_EQ(manager.tool, static_cast<ToolBase*>(recording(manager, ToolRuler)));

    manager.closeTool(ToolRuler);
    EXPECT_EQ(manager.kind, 0);
    EXPECT_EQ(manager.tool, nullptr);
    EXPECT_FALSE(manager.isOpen);
    EXPECT_FALSE(manager.dialog(ToolRuler)->isVisible());
    EXPECT_EQ(manager.view, &view); // the attached view stays

    // Both values lie just outside kinds 1-9. closeTool() then still resets the manager's state
    // but hides no dialog, so closeAllTools() has to hide the probe although kind is 0 by that
    // time.
    for (int outside : {0, 10}) {
        manager.openTool(&view, ToolProbe);
        manager.closeTool(outside);
        EXPECT_EQ(manager.kind, 0);
        EXPECT_TRUE(manager.dialog(ToolProbe)->isVisible()) << outside; // nothing hidden
        manager.closeAllTools();
        EXPECT_FALSE(manager.dialog(ToolProbe)->isVisible());
    }
    // Detaching through the watch, as a close lets go: another view is left
    // alone, the attached one is cleared and its tool detached.
    manager.openTool(&view, ToolRuler);
    Zp2dTest::FakeView other(&views, 10, 10);
    Zp5d::CViewWatch::letGo(&other);
    EXPECT_EQ(manager.view, &view);
    Zp5d::CViewWatch::letGo(&view);
    EXPECT_EQ(manager.view, nullptr);
    EXPECT_EQ(recording(manager, ToolRuler)->attached, nullptr);
    // A tool can be open with no view attached, so code that uses the manager must check view even
    // when isOpen is true.
    EXPECT_TRUE(manager.isOpen);
    manager.closeAllTools();
    EXPECT_FALSE(manager.isOpen);
    EXPECT_FALSE(manager.dialog(ToolRuler)->isVisible());
    toolShell().updateActions = nullptr;
}

TEST(ToolMgrTest, StandInDialogsEndTheToolWhenHidden)
{
    QWidget parent;
    ToolMgr manager(&parent);
    Zp2dTest::FakeViewManager views;
    Zp2dTest::FakeView view(&views, 10, 10);
    manager.openTool(&view, ToolHp4145);
    ASSERT_NE(manager.tool, nullptr);
    // The dialog is hidden directly and not through closeTool(); the manager must still learn of
    // it and reset its state.
    manager.dialog(ToolHp4145)->hide();
    EXPECT_EQ(manager.kind, 0);
    EXPECT_FALSE(manager.isOpen);
}

TEST(DragBoxTest, ConstraintsAndAspect)
{
    struct Case {
        int shape;
        int constraint;
        int dx, dy;
        int ex, ey;
    };
    // Displacements from the start point go in as dx, dy and come out as ex, ey. Under Diagonal45
    // the longer side is kept and the shorter either matches it or drops to 0: 10, 8 becomes 10,
    // 10, while 10, -3 becomes 10, 0.
    const Case cases[] = {
        {DragBox::Box, DragBox::Diagonal45, 10, -3, 10, 0},
        {DragBox::Box, DragBox::Diagonal45, 10, 8, 10, 10},
        {DragBox::Box, DragBox::Diagonal45, -7, 10, -10, 10},
        {DragBox::Box, DragBox::Diagonal45, 0, 0, 0, 0},
        {DragBox::Box, DragBox::Diagonal45, 1, 30, 0, 30},
        {DragBox::Box, DragBox::Vertical, 12, 7, 0, 7},
        {DragBox::Box, DragBox::Horizontal, 12, 7, 12, 0},
        {DragBox::Box, DragBox::Free, 12, 7, 12, 7},
        // Area 400 x 200: ratio 0.5, the sign of dy follows dx's quadrant.
        {DragBox::AspectBox, DragBox::Free, 20, 5, 20, 10},
        {DragBox::AspectBox, DragBox::Free, -20, -5, -20, -10},
        {DragBox::AspectBox, DragBox::Free, 20, -5, 20, -10},
        {DragBox::AspectBox, DragBox::Free, -21, 5, -21, 10},
    };
    for (const Case& c : cases) {
        DragBox box;
        // A QRect made from two corners includes both, giving 400 by 200. For the aspect box the
        // size of dy comes from dx alone: 21 * 0.5 = 10.5 is cut to 10 and takes the sign of the
        // dragged dy, whose own length of 5 is dropped.
        box.plotArea = QRect(QPoint(0, 0), QPoint(399, 199));
        box.startPoint = QPoint(100, 100);
        box.shape = c.shape;
        box.constraint = c.constraint;
        int x = 100 + c.dx;
        int y = 100 + c.dy;
        box.constrain(x, y);
        EXPECT_EQ(x - 100, c.ex) << c.shape << "/" << c.constraint << " " << c.dx << "," << c.dy;
        EXPECT_EQ(y - 100, c.ey) << c.shape << "/" << c.constraint << " " << c.dx << "," << c.dy;
    }
}

TEST(DragBoxTest, MovesInsideTheImageCancelAtItsBorderAndCentreWithShift)
{
    Zp2dTest::resetPreferences();
    Plot plot;
    plot.type = PlotTypeXY;
    plot.width = 600;
    plot.height = 400;
    DragBox box;
    box.start(&plot, 200, 150, DragBox::Box, DragBox::Free);
    ASSERT_TRUE(box.active);
    // The drag is 20, 10 from the start at 200, 150. With the last argument true the start moves
    // back by the same amount, so that 200, 150 stays the centre of the box.
    box.moveTo(nullptr, QPoint(220, 160), true);
    EXPECT_EQ(box.current, QPoint(220, 160));
    EXPECT_EQ(box.startPoint, QPoint(180, 140)); // moved back by the drag
    // 599 is the last column of a 600-pixel image: touching the border already ends the drag, and
    // column 0 does the same below.
    box.moveTo(nullptr, QPoint(599, 160), false);
    EXPECT_FALSE(box.active);
    box.active = true;
    box.moveTo(nullptr, QPoint(0, 160), false);
    EXPECT_FALSE(box.active);
}

TEST(BoxZoomTest, FactorsAndOffsetsFromTheBox)
{
    // Plot area (100,50)-(499,349), the Y axis reversed, no zoom yet.
    BoxZoom z = boxZoom(QPoint(200, 100), QPoint(300, 175), 100, 50, 499, 349, false, true, 0, 0, 1, 1);
    ASSERT_TRUE(z.ok);
    // The area spans 400 by 300 pixels and the box 100 by 75, so both factors are 4. X starts at
    // (200 - 100) / 400; reversed Y is measured from the bottom edge, 349 - 174 = 175 of 300.
    EXPECT_DOUBLE_EQ(z.factorX, 4.0);
    EXPECT_DOUBLE_EQ(z.factorY, 4.0);
    EXPECT_DOUBLE_EQ(z.offsetX, 0.25);
    EXPECT_DOUBLE_EQ(z.offsetY, 175.0 / 300.0);
    // Dragged the other way round: the same box.
    BoxZoom back = boxZoom(QPoint(300, 175), QPoint(200, 100), 100, 50, 499, 349, false, true, 0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(back.offsetY, z.offsetY);
    // X reversed: from the right edge, 499 - 299 = 200.
    z = boxZoom(QPoint(200, 100), QPoint(300, 175), 100, 50, 499, 349, true, false, 0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(z.offsetX, 0.5);
    EXPECT_DOUBLE_EQ(z.offsetY, 50.0 / 300.0);
    // An existing zoom scales the offset step and multiplies the factor.
    z = boxZoom(QPoint(200, 100), QPoint(300, 175), 100, 50, 499, 349, false, false, 0.9, 0, 2, 1);
    EXPECT_DOUBLE_EQ(z.factorX, 8.0);
    // The offset may pass 1: it starts at 0.9 and the box adds its own step, so limiting the
    // result to 1 would fail here.
    EXPECT_GT(z.offsetX, 1.0);
    // No extent in one direction: no zoom rather than a division by zero.
    EXPECT_FALSE(boxZoom(QPoint(200, 100), QPoint(211, 100), 100, 50, 499, 349, false, false, 0, 0, 1, 1).ok);
    EXPECT_TRUE(boxZoom(QPoint(200, 100), QPoint(211, 101), 100, 50, 499, 349, false, false, 0, 0, 1, 1).ok);
}

} // namespace
