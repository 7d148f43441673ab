// A view closed while one of its commands waits in a modal box (a remote
// destroy served in the box's event loop; the box the error reporter's, a
// question or any dialog the command shows itself): the command must never
// go on in a deleted view. Whatever route brought the command to the view (a
// menu's action over the current or the selected views, a key, a mouse
// event), the close ends the box, and the view is deleted only once the
// command has returned.
#include <framework/menus/tests/menutest.h>

#include <framework/testsupport/widget_test_start.h>
#include <framework/views/actionid.h>
#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>
#include <testsupport/hang_bound.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace Zp5d {
namespace {

using namespace ActionIds;
using ZpTest::FakeView2D;
using ZpTest::MenuFixture;

class CommandCloseTest : public ::testing::Test, public MenuFixture {
public:
    // What one command saw: run, the box left up by the close, its view
    // alive when the box returned.
    struct Seen {
        bool ran = false;
        bool boxLeftUp = false;
        bool viewAliveAfterBox = false;
    };

    // The command of the view: a box, in whose event loop the view is
    // closed as a remote request closes it; then the command goes on with
    // its view, as commands do after a box.
    void commandWithBox(FakeView2D* view, Seen& seen)
    {
        seen.ran = true;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Zephrane Warning"), QStringLiteral("The command's box"),
                        QMessageBox::Ok, window());
        QTimer::singleShot(0, [view] { destroyView(view); });
        // Only where the close left the box up.
        QTimer::singleShot(0, &box, [&box, &seen] {
            if (box.isVisible()) {
                seen.boxLeftUp = true;
                box.done(QMessageBox::Ok);
            }
        });
        // A person is at the window, answering the box.
        ZpTest::attended([&box] { box.exec(); });
        seen.viewAliveAfterBox = FakeView2D::live().count(view) > 0;
        if (seen.viewAliveAfterBox)
            view->texts.emplace_back(0, QStringLiteral("after the box"));
    }

    void sendMouse(QEvent::Type type, Qt::MouseButton button)
    {
        const QPoint at(manager()->width() / 2, manager()->height() / 2);
        QMouseEvent event(type, at, manager()->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(manager(), &event);
    }
    void sendKey(QEvent::Type type)
    {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(manager(), &event);
    }
    void sendWheel()
    {
        const QPointF at(manager()->width() / 2.0, manager()->height() / 2.0);
        QWheelEvent event(at, manager()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(manager(), &event);
    }
};

TEST_F(CommandCloseTest, AViewClosedInItsCommandsBoxIsDeletedOnlyAfterTheCommand)
{
    manager()->resize(400, 300);
    struct Route {
        const char* name;
        std::function<void(CommandCloseTest&)> send;
    };
    const Route routes[] = {
        {"menu action over the current view", [](CommandCloseTest& t) { t.action(ViewDisplay)->trigger(); }},
        {"menu action over the selected views", [](CommandCloseTest& t) { t.action(ViewMeshed)->trigger(); }},
        {"key press", [](CommandCloseTest& t) { t.sendKey(QEvent::KeyPress); }},
        {"key release", [](CommandCloseTest& t) { t.sendKey(QEvent::KeyRelease); }},
        {"mouse press", [](CommandCloseTest& t) { t.sendMouse(QEvent::MouseButtonPress, Qt::RightButton); }},
        {"mouse release", [](CommandCloseTest& t) { t.sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton); }},
        {"double-click", [](CommandCloseTest& t) { t.sendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton); }},
        {"drag", [](CommandCloseTest& t) { t.sendMouse(QEvent::MouseMove, Qt::LeftButton); }},
        {"wheel", [](CommandCloseTest& t) { t.sendWheel(); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        FakeView2D* view = add2D();
        view->enabled = {ViewDisplay, ViewMeshed};
        window()->updateActions();
        Seen seen;
        view->onTrigger = [this, view, &seen](int, bool) { commandWithBox(view, seen); };
        view->onInput = [this, view, &seen](const char*) {
            // One command per route: a press may bring a move along.
            if (!seen.ran)
                commandWithBox(view, seen);
        };
        route.send(*this);
        ASSERT_TRUE(seen.ran) << "the route did not reach the view";
        EXPECT_FALSE(seen.boxLeftUp) << "the view's close left its command's box up";
        EXPECT_TRUE(seen.viewAliveAfterBox) << "the view was deleted under its running command";

        QElapsedTimer waited;
        waited.start();
        while (FakeView2D::live().count(view) && waited.elapsed() < kHangBoundMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(FakeView2D::live().count(view), 0u) << "the closed view was never deleted";
        const std::vector<CView*>& managed = manager()->views();
        EXPECT_EQ(std::count(managed.begin(), managed.end(), view), 0);
    }
}

} // namespace
} // namespace Zp5d
