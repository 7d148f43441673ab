// Mouse and wheel input: the zoom box over every selected view with its
// refusals and small-drag rules, the wheel zoom without an undo step,
// legend moves, projection turns, double clicks and the context menu.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/views/actionid.h>
#include <framework/views/viewrun.h>
#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <testsupport/hang_bound.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// Calls the view's handler directly, so the effect is complete on return and no event loop has to
// run. The button is passed twice: as the cause of the event and as part of the held state.
void press(View* v, QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, button, button, mods);
    v->mousePressEvent(&e);
}

// A move has no causing button, hence NoButton; the held ones go in as the state, which is how the
// view can tell a drag from plain hovering.
void move(View* v, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseMove, at, Qt::NoButton, buttons, mods);
    v->mouseMoveEvent(&e);
}

// The held state is empty, because Qt leaves the released button out of it.
void release(View* v, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
    v->mouseReleaseEvent(&e);
}

// Passes through the midpoint before the end point, so the view gets two moves as in a real drag:
// from 10,10 to 20,30 it goes by way of 15,20.
void drag(View* v, QPoint from, QPoint to)
{
    press(v, from);
    move(v, (QPointF(from) + QPointF(to)) / 2);
    move(v, to);
    release(v, to);
}

// The delta is the vertical angle in eighths of a degree, so 120 is one notch of a common wheel;
// the pixel delta stays empty.
void wheel(View* v, QPoint at, int delta)
{
    const QPointF pos(at);
    QWheelEvent e(pos, pos, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    v->wheelEvent(&e);
}

QString zoomText(View* v)
{
    return v->statusLabel(View::StatusZoom)->text();
}

// A drag box inside the plot area: a quarter of its width and height.
struct Box {
    QPoint from;
    QPoint to;
};
// The area's edges are inclusive, hence the added 1. With left 40 and right 239 the width is 200,
// and the box runs from x 90 to x 140.
Box quarterBox(const Plot& plot)
{
    const Plot::Area a = plot.plotArea();
    const int w = a.right - a.left + 1;
    const int h = a.bottom - a.top + 1;
    return {QPoint(a.left + w / 4, a.top + h / 4), QPoint(a.left + w / 2, a.top + h / 2)};
}

// Both views have the same size and the same data, so one expected zoom, worked out from the first
// view's plot area, holds for the two of them.
TEST(ViewInput, ZoomBoxZoomsEverySelectedViewAsItsOwnStep)
{
    ViewFixture f;
    View* a = f.open(f.ivFile("a.dat"));
    View* b = f.open(f.ivFile("b.dat"));
    ASSERT_TRUE(a && b);
    a->setSelected(true);
    b->setSelected(true);
    const Plot::Area area = a->plot()->plotArea();
    const Box box = quarterBox(*a->plot());
    // Computed with boxZoom from offset 0 and factor 1, since literal values would depend on the
    // pixel size of the plot area.
    const BoxZoom expected = boxZoom(box.from, box.to, area.left, area.top, area.right, area.bottom,
                                     a->plot()->isAxisReversed(0), a->plot()->isAxisReversed(1), 0, 0, 1, 1);
    ASSERT_TRUE(expected.ok);
    drag(a, box.from, box.to);
    for (View* v : {a, b}) {
        EXPECT_DOUBLE_EQ(v->plot()->zoomFactor.x, expected.factorX);
        EXPECT_DOUBLE_EQ(v->plot()->zoomFactor.y, expected.factorY);
        EXPECT_DOUBLE_EQ(v->plot()->zoomOffset.x, expected.offsetX);
        EXPECT_DOUBLE_EQ(v->plot()->zoomOffset.y, expected.offsetY);
        EXPECT_EQ(v->journal()->undoLabel(), "Change Zoom");
    }
    EXPECT_EQ(zoomText(a), QStringLiteral("Zoom X: %1 Y: %2").arg(expected.factorX, 0, 'f', 2).arg(expected.factorY, 0, 'f', 2));
    // Each view has its own journal: undoing in the first leaves the zoom of the second in place.
    a->journal()->undo();
    EXPECT_DOUBLE_EQ(a->plot()->zoomFactor.x, 1.0);
    EXPECT_DOUBLE_EQ(b->plot()->zoomFactor.x, expected.factorX);
    EXPECT_EQ(ToolMgr::instance()->zoomDrag, nullptr);
}

// The cases pin the threshold: 10 by 10 is too small, 11 by 1 is enough, and a box without any
// width or height is refused however long its other side is.
TEST(ViewInput, SmallAndFlatDragsDoNotZoom)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    const Plot::Area a = v->plot()->plotArea();
    const QPoint start(a.left + 50, a.top + 50);
    struct Case {
        QPoint delta;
        bool zooms;
    };
    const Case cases[] = {{QPoint(10, 10), false}, {QPoint(11, 0), false}, {QPoint(0, 30), false},
                          {QPoint(11, 1), true}};
    for (const Case& c : cases) {
        // Back to factor 1 before each case, so that a factor other than 1 afterwards can only
        // come from this drag.
        v->plot()->setZoom(XYPair{0, 0}, XYPair{1, 1});
        drag(v, start, start + c.delta);
        EXPECT_EQ(v->plot()->zoomFactor.x != 1.0, c.zooms) << c.delta.x() << "," << c.delta.y();
    }
}

TEST(ViewInput, AZoomOutsideTheDataIsRefused)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    // The offset of 0.9 shifts the view so far along x that a box near the right edge of the plot
    // area lies beyond the data.
    v->plot()->setZoom(XYPair{0.9, 0.0}, XYPair{1.0, 1.0});
    // Setting the zoom directly may or may not leave an undo step, so the test compares before and
    // after the drag instead of expecting a fixed state.
    const bool hadStep = v->journal()->canUndo();
    const Plot::Area a = v->plot()->plotArea();
    drag(v, QPoint(a.right - 60, a.top + 20), QPoint(a.right - 20, a.top + 60));
    EXPECT_DOUBLE_EQ(v->plot()->zoomOffset.x, 0.9);
    EXPECT_DOUBLE_EQ(v->plot()->zoomFactor.x, 1.0);
    EXPECT_EQ(v->journal()->canUndo(), hadStep);
    // Stops the test here if no message came, because last() must not be called on an empty list.
    ASSERT_FALSE(f.boxes.lines.isEmpty());
    EXPECT_TRUE(f.boxes.lines.last().contains("The specified area is outside the data limits."))
        << f.boxes.lines.last().toStdString();
}

TEST(ViewInput, TheWheelZoomsWithoutAnUndoStep)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    const QPoint middle(200, 150);
    // A positive delta at factor 1 changes nothing, while a negative one zooms in by a step.
    wheel(v, middle, 120);
    EXPECT_EQ(zoomText(v), "Zoom X: 1.00 Y: 1.00");
    wheel(v, middle, -120);
    EXPECT_EQ(zoomText(v), "Zoom X: 1.10 Y: 1.10");
    EXPECT_FALSE(v->journal()->canUndo());
    EXPECT_TRUE(v->journal()->isRecording());
    // With no step to take back, undo must leave the wheel's zoom alone.
    v->journal()->undo();
    EXPECT_EQ(zoomText(v), "Zoom X: 1.10 Y: 1.10");
    // This setting is shared by the whole process, so it is switched back right after the one
    // wheel turn that needs it off. The x factor then reads 1.20, not 1.21: a step adds 0.1 and
    // does not multiply by 1.1.
    Zp5d::Settings::CModelView::instance().scaleYEnabled().setValue(false);
    wheel(v, middle, -120);
    Zp5d::Settings::CModelView::instance().scaleYEnabled().setValue(true);
    EXPECT_EQ(zoomText(v), "Zoom X: 1.20 Y: 1.10");
}

TEST(ViewInput, LegendBoxesMoveWithTheMiddleButton)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    Plot* p = v->plot();
    const Plot::Area a = p->plotArea();
    LegendPlacement& box = p->legends[LegendMain];
    box.code = 1;
    // The rectangle is set by hand to give the grab a known target, 100 right of and 40 below the
    // corner of the plot area.
    box.left = a.left + 100;
    box.top = a.top + 40;
    box.right = box.left + 50;
    box.bottom = box.top + 30;
    // Outside every box: nothing.
    press(v, QPointF(a.left + 5, a.top + 5), Qt::MiddleButton);
    EXPECT_EQ(v->legendDragIndex, -1);
    release(v, QPointF(a.left + 5, a.top + 5), Qt::MiddleButton);
    EXPECT_EQ(box.code, 1);
    // Grab 10 px right of the box's left edge, drop so that the box's left
    // edge is the plot area's.
    press(v, QPointF(box.left + 10, box.top + 10), Qt::MiddleButton);
    EXPECT_EQ(v->legendDragIndex, LegendMain);
    // The pointer travels 100 left and 40 up from the grab point, which takes the box's corner
    // from 100,40 to 0,0 within the plot area. The expected user position follows from that.
    move(v, QPointF(a.left + 10, a.top + 10), Qt::MiddleButton);
    release(v, QPointF(a.left + 10, a.top + 10), Qt::MiddleButton);
    EXPECT_EQ(v->legendDragIndex, -1);
    EXPECT_EQ(box.code, 7);
    EXPECT_DOUBLE_EQ(box.userX, 0.0);
    EXPECT_DOUBLE_EQ(box.userY, 0.0);
    EXPECT_GT(box.left, box.right); // cleared until drawn again
    // A release outside the image leaves the box where it was.
    box.left = a.left + 100;
    box.top = a.top + 40;
    box.right = box.left + 50;
    box.bottom = box.top + 30;
    // A value other than the 0.0 of the last drop, so that a position stored by mistake would
    // show.
    box.userX = 0.5;
    press(v, QPointF(box.left + 10, box.top + 10), Qt::MiddleButton);
    release(v, QPointF(-20, 10), Qt::MiddleButton);
    EXPECT_DOUBLE_EQ(box.userX, 0.5);

    // Only a legend the plot shows is grabbed: a box switched off, or the
    // stale rectangle of a contour scale this plot type does not draw, lying
    // over the point.
    const QPointF grab(box.left + 10, box.top + 10);
    LegendPlacement& stale = p->legends[LegendContour1];
    // Same rectangle and a code that is switched on, yet the main legend must win: the code alone
    // does not make a legend grabbable.
    stale.code = 1;
    stale.left = box.left;
    stale.top = box.top;
    stale.right = box.right;
    stale.bottom = box.bottom;
    press(v, grab, Qt::MiddleButton);
    EXPECT_EQ(v->legendDragIndex, LegendMain);
    release(v, QPointF(-20, 10), Qt::MiddleButton);
    // Now only the stale legend is left under the pointer. Nothing may be grabbed, and the release
    // must not turn the code 0 into 7.
    box.code = 0;
    press(v, grab, Qt::MiddleButton);
    EXPECT_EQ(v->legendDragIndex, -1);
    release(v, grab, Qt::MiddleButton);
    EXPECT_EQ(box.code, 0);
}

TEST(ViewInput, ProjectionTurnsAndScales)
{
    ViewFixture f;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Plot* p = v->plot();
    p->flags[1] |= 0x1000;
    GRF3DTransform& t = p->display.mesh.threeD.transform;
    // Three different components, so a turn about the wrong axis or with swapped terms gives a
    // visibly different result.
    t.view = GRF3DCoord{1.0, 2.0, 3.0};
    // Cosine and sine of 5 degrees, the angle of one turn. Each move makes one such turn whatever
    // its length: 10 pixels down and 20 pixels right count the same.
    const double C = 0.996194698;
    const double S = 0.087155744;
    press(v, QPointF(100, 100));
    move(v, QPointF(100, 110)); // down
    // Turning about x leaves x at 1 and mixes the other two: y becomes about 1.731 and z about
    // 3.163.
    const double d2 = 2.0 * C - 3.0 * S;
    const double d3 = 3.0 * C + 2.0 * S;
    EXPECT_DOUBLE_EQ(t.view.x, 1.0);
    EXPECT_DOUBLE_EQ(t.view.y, d2);
    EXPECT_DOUBLE_EQ(t.view.z, d3);
    move(v, QPointF(120, 110)); // right
    // The second turn starts from the z of the first, not from the value at the press: x becomes
    // about 0.721 and z about 3.238.
    EXPECT_DOUBLE_EQ(t.view.x, 1.0 * C - d3 * S);
    EXPECT_DOUBLE_EQ(t.view.z, d3 * C + 1.0 * S);
    // Shift makes the same drag scale instead of turn. The steps multiply, so one up and one down
    // end at 0.99 of the start and not back at it.
    const double fx = t.factors.x;
    move(v, QPointF(120, 100), Qt::LeftButton, Qt::ShiftModifier); // up
    EXPECT_DOUBLE_EQ(t.factors.x, fx * 0.9);
    move(v, QPointF(120, 120), Qt::LeftButton, Qt::ShiftModifier); // down
    EXPECT_DOUBLE_EQ(t.factors.x, fx * 0.9 * 1.1);
    release(v, QPointF(120, 120));
    EXPECT_EQ(ToolMgr::instance()->zoomDrag, nullptr); // the tools got nothing
}

// The preview a drag draws over the press-time picture: the cube of the
// transform, in exclusive-or inside the plot area.
QImage withCube(QImage image, const Plot& plot, const GRF3DTransform& t)
{
    QPainter painter(&image);
    const Plot::Area a = plot.plotArea();
    // A QRect made from two corner points includes both, which matches the inclusive edges of the
    // plot area.
    const QRect area(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
    painter.setClipRect(area);
    grf3d_list list;
    grf3d_drawPreviewCube(&list, &painter, plot, area, t);
    return image;
}

TEST(ViewInput, ProjectionDragDrawsThePreviewCubeOverThePicture)
{
    ViewFixture f;
    View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_NE(v, nullptr);
    Plot* p = v->plot();
    p->flags[1] |= 0x1000;
    v->refresh();
    v->render();
    // The reference picture, taken before the press while there is no cube in it. The expected
    // images below are built from this copy.
    const QImage picture = *v->image();
    GRF3DTransform& t = p->display.mesh.threeD.transform;
    // A copy, because t refers to the live transform and follows the later turns.
    const GRF3DTransform atPress = t;
    press(v, QPointF(100, 100));
    ASSERT_NE(*v->image(), picture);
    EXPECT_EQ(*v->image(), withCube(picture, *p, atPress));
    const Plot::Area a = p->plotArea();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (x < a.left || x > a.right || y < a.top || y > a.bottom) {
                // Outside the plot area each pixel must be untouched, so the cube may not spill
                // over the axes and texts.
                ASSERT_EQ(v->image()->pixel(x, y), picture.pixel(x, y)) << x << "," << y;
            }
    // A move erases the old cube and draws the turned one; a render while
    // the button is held keeps it.
    move(v, QPointF(100, 110));
    move(v, QPointF(115, 110));
    v->render();
    // The expectation starts from the clean picture with just the current cube, so a trace left by
    // either earlier cube would fail it.
    EXPECT_EQ(*v->image(), withCube(picture, *p, t));
    // The release repaints the plot itself.
    release(v, QPointF(115, 110));
    EXPECT_TRUE(v->needsRerender());
    v->render();
    const QImage after = *v->image();
    // A forced full repaint has to give the same image as the one after the release, which shows
    // that no part of the preview remained.
    v->refresh();
    v->render();
    EXPECT_EQ(*v->image(), after);
}

// Notes the action ids in the order they arrive and still passes them on, so the real handling
// runs as well.
class RecordingView : public View {
public:
    using View::View;
    void triggerAction(int id, bool checked) override
    {
        triggered.push_back(id);
        View::triggerAction(id, checked);
    }
    std::vector<int> triggered;
};

TEST(ViewInput, DoubleClicksOpenAnnotationAndDisplay)
{
    ViewFixture f;
    // The fixture's open creates its views through the plug-in and could not supply this subclass,
    // so loading and adding are done here.
    auto* v = new RecordingView(&f.manager, 400, 300);
    ASSERT_TRUE(v->load(f.ivFile("a.dat"), nullptr, nullptr, nullptr));
    f.manager.addView(v);
    const Plot::Area a = v->plot()->plotArea();
    auto doubleClick = [&](QPoint at) {
        // Cleared first, so the returned list holds only what this double click triggered.
        v->triggered.clear();
        QMouseEvent e(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        v->mouseDoubleClickEvent(&e);
        return v->triggered;
    };
    // Text above the plot area triggers 55 and the axis band to its left 57; the middle of the
    // plot triggers nothing.
    EXPECT_EQ(doubleClick(QPoint(200, int(a.top / 9) + 12)), std::vector<int>{55});
    EXPECT_EQ(doubleClick(QPoint(a.left - 10, (a.top + a.bottom) / 2)), std::vector<int>{57});
    EXPECT_TRUE(doubleClick(QPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2)).empty());
    // A footer over the band below the plot area: both, annotation first.
    v->plot()->footers[0] = QStringLiteral("a long footer text over the band");
    EXPECT_TRUE(View::isOverAxisBand(*v->plot(), QPoint(a.left + 2, a.bottom + 25)));
    // How far the footer's text reaches depends on the font, so the double result is checked only
    // where the text really covers the point. The band itself is checked regardless.
    if (View::isOverPlotText(*v->plot(), QPoint(a.left + 2, a.bottom + 25))) {
        EXPECT_EQ(doubleClick(QPoint(a.left + 2, a.bottom + 25)), (std::vector<int>{55, 57}));
    }
}

TEST(ViewInput, ContextMenuEntries)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    std::map<int, std::unique_ptr<QAction>> actions;
    // Creates an action the first time its id is asked for and returns the same one afterwards.
    // Its text is the object name, which lets the menu be compared as plain names.
    viewShell().action = [&actions](int id) {
        auto& a = actions[id];
        if (!a)
            a = std::make_unique<QAction>(QString::fromLatin1(Zp5d::ActionIds::objectName(id)));
        return a.get();
    };
    QStringList shown;
    // The callback takes the place of showing the menu, so the test does not wait for a choice and
    // can read the entries while the menu exists.
    const Zp5d::MenuRunnerInPlace runner([&shown](QMenu* menu, const QPoint&) {
        shown.clear();
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    });
    release(v, QPointF(50, 50), Qt::RightButton);
    EXPECT_EQ(shown.join(','), "ViewDisplay,ViewAnnotation,ToolsLabels,ViewLevelNames,-,ViewZoomFull,"
                               "WindowDuplicate,WindowClose");
    v->maxPotentialEnabled = true;
    release(v, QPointF(50, 50), Qt::RightButton);
    // Separators count too: the first menu had eight entries, and enabling the maximum potential
    // adds two.
    EXPECT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.last(), "Maximum Potential...");
    // The lambda refers to the local map, so it has to be removed before that map goes out of
    // scope.
    viewShell().action = nullptr;
}

// A remote request closes the view while its context menu is up: the view
// is deleted only once the click's handler, which goes on after the menu,
// has returned.
TEST(ViewInput, TheContextMenuHoldsItsView)
{
    ViewFixture f;
    View* v = f.open(f.ivFile("a.dat"));
    ASSERT_NE(v, nullptr);
    // Turns null when the view is destroyed, so the test can watch the deletion without touching a
    // dangling pointer.
    QPointer<View> alive(v);
    int menus = 0;
    bool aliveDuringTheMenu = false;
    const Zp5d::MenuRunnerInPlace runner([&](QMenu*, const QPoint&) {
        ++menus;
        // Runs inside the release handler, which is still on the call stack; deleting the view at
        // once would leave that handler working on a dead object.
        Zp5d::destroyView(v);
        aliveDuringTheMenu = !alive.isNull();
    });
    release(v, QPointF(50, 50), Qt::RightButton);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(aliveDuringTheMenu);
    QElapsedTimer clock;
    clock.start();
    // The deletion comes later, through the event loop, so events are pumped until it happens. The
    // time limit turns a view that is never deleted into a failed check instead of a hang.
    while (alive && clock.elapsed() < kHangBoundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
