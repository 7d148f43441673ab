// A window that outlives the view it works on must see the view's close at
// once, not at its deletion a turn later, and never take a closing view
// again; a modal dialog over a view must end at the view's close while the
// view waits for it. A watch that lets go late, or a dialog that runs on
// with the view deleted under it, is what fails here.

#include <framework/views/tests/testviews.h>

#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>

#include <framework/testsupport/widget_test_start.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using Zp5d::CViewWatch;

// A view that says when it is deleted.
class GoingView : public ZpTest::View3D {
public:
    GoingView(Zp5d::CAbstractViewManager* manager, bool* deleted) : View3D(manager, 10, 10), m_deleted(deleted) {}
    ~GoingView() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// A dialog that the close fails to end is ended after this long: a bound on
// a hang, far above the one turn the close takes.
constexpr int kDialogBoundMs = 20000;

// Turns the event loop long enough for a closed view's deferred deletion.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct ViewWatchTest : ::testing::Test {
    ViewWatchTest()
    {
        view = new GoingView(&manager, &deleted);
        manager.addView(view);
    }
    ~ViewWatchTest() override
    {
        if (!deleted)
            delete view;
    }

    ZpTest::FakeManager manager;
    bool deleted = false;
    GoingView* view = nullptr;
};

// Each way a view goes: the watch lets go at once and tells its owner once.
struct Going {
    const char* name;
    std::function<void(GoingView*)> go;
    bool deletedAtOnce;
};

void PrintTo(const Going& going, std::ostream* out) { *out << going.name; }

class ViewWatchGoing : public ViewWatchTest, public ::testing::WithParamInterface<Going> {};

TEST_P(ViewWatchGoing, LetsGoAtOnceAndTellsTheOwnerOnce)
{
    int told = 0;
    Zp5d::TViewPointer<GoingView> held([&] { ++told; });
    held = view;
    ASSERT_EQ(held.get(), view);
    GetParam().go(view);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(deleted, GetParam().deletedAtOnce);
    // A closing view is not taken again.
    if (!deleted) {
        held = view;
        EXPECT_EQ(held.get(), nullptr);
        EXPECT_TRUE(CViewWatch::isGoing(view));
    }
    settle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(CViewWatch::isGoing(view)); // its address may be a new view's
}

const Going kGoings[] = {
    {"CloseFromItsOwnCommand", [](GoingView* v) { Zp5d::destroyView(v, Zp5d::DeleteView::Later); }, false},
    {"CloseByRequest", [](GoingView* v) { Zp5d::destroyView(v); }, true},
    {"DeletedWithoutAClose", [](GoingView* v) { delete v; }, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, ViewWatchGoing, ::testing::ValuesIn(kGoings),
                         [](const ::testing::TestParamInfo<Going>& info) { return std::string(info.param.name); });

TEST_F(ViewWatchTest, AClosedViewIsNotWatchedAndItsOwnerNotTold)
{
    Zp5d::destroyView(view, Zp5d::DeleteView::Later);
    int told = 0;
    CViewWatch watch([&] { ++told; });
    watch.watch(view);
    EXPECT_EQ(watch.view(), nullptr);
    settle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(told, 0);
}

TEST_F(ViewWatchTest, AnOwnerToldMayDropOtherWatches)
{
    auto* other = new CViewWatch;
    other->watch(view);
    int told = 0;
    CViewWatch first([&] {
        ++told;
        delete other;
        other = nullptr;
    });
    first.watch(view);
    Zp5d::destroyView(view);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(other, nullptr);
}

// A close served in a modal dialog's event loop (a remote request) rejects
// the dialog; the view is deleted only after the dialog has returned.
TEST_F(ViewWatchTest, ACloseDuringAModalDialogRejectsItAndTheViewWaits)
{
    QDialog dialog;
    bool deletedDuringTheDialog = true;
    int result = -1;
    // A person has the dialog open when the close comes.
    ZpTest::attended([&] {
        result = Zp5d::runDialogOverView(view, &dialog, [&](QDialog* d) {
            QTimer::singleShot(0, [&] { Zp5d::destroyView(view); });
            QTimer::singleShot(kDialogBoundMs, d, [d] { d->done(2); });
            const int answer = d->exec();
            settle();
            deletedDuringTheDialog = deleted;
            return answer;
        });
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(deletedDuringTheDialog);
    settle();
    EXPECT_TRUE(deleted);
}

TEST_F(ViewWatchTest, NoDialogRunsOverAClosingView)
{
    Zp5d::destroyView(view, Zp5d::DeleteView::Later);
    QDialog dialog;
    bool ran = false;
    EXPECT_EQ(Zp5d::runDialogOverView(view, &dialog, [&](QDialog*) {
                  ran = true;
                  return int(QDialog::Accepted);
              }),
              QDialog::Rejected);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(Zp5d::runOverView(view, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

// A command's work that runs a dialog it cannot reach: the close rejects the
// modal dialog on top and the command learns that its view went.
TEST_F(ViewWatchTest, ACloseDuringACommandsDialogEndsTheCommand)
{
    QDialog dialog;
    int result = -1;
    bool stillThere = true;
    ZpTest::attended([&] {
        stillThere = Zp5d::runOverView(view, [&] {
            QTimer::singleShot(0, [&] { Zp5d::destroyView(view); });
            QTimer::singleShot(kDialogBoundMs, &dialog, [&] { dialog.done(2); });
            result = dialog.exec();
        });
    });
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(deleted);
    settle();
    EXPECT_TRUE(deleted);
}

} // namespace
