// A window that outlives the view it works on must see the view's close at
// once, not at its deletion a turn later, and never take a closing view
// again; a modal dialog over a view must end at the view's close while the
// view waits for it, and so must every box, chooser and menu shown inside
// it; a dialog about no view ends at the program's close. A watch that lets
// go late, or a window that runs on with the view deleted under it (or that
// a person answers after the close), is what fails here.

#include <framework/views/tests/testviews.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>

#include <framework/testsupport/widget_test_start.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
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
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* d) {
        QTimer::singleShot(0, [&] { Zp5d::destroyView(view); });
        QTimer::singleShot(kDialogBoundMs, d, [d] { d->done(2); });
        const int answer = d->exec();
        settle();
        deletedDuringTheDialog = deleted;
        return answer;
    });
    int result = -1;
    // A person has the dialog open when the close comes.
    ZpTest::attended([&] { result = Zp5d::runDialogOverView(view, &dialog); });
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
    const Zp5d::DialogRunnerInPlace runner([&](QDialog*) {
        ran = true;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Zp5d::runDialogOverView(view, &dialog), QDialog::Rejected);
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

// What a dialog over a view asks while it is up, each answered "yes" by a
// person after the bound should the view's close leave it up. The ones the
// program asks through the toolkit's choosers and boxes run over no view of
// their own and take the dialog's view; a box shown by its own exec() (the
// error reporter's, the toolkit's question inside a save chooser) is ended
// with the stack it is shown in.
struct Nested {
    const char* name;
    // Asks with the parent; true when the answer is the one a person gives.
    std::function<bool(QWidget* parent)> ask;
    // The answer a person gives, pressed on the window after the bound.
    std::function<void(QWidget* window)> answer;
    bool runThroughTheRun;
};

void PrintTo(const Nested& nested, std::ostream* out) { *out << nested.name; }

const Nested kNested[] = {
    {"QuestionBox",
     [](QWidget* parent) {
         return Zp5d::runBox(Zp5d::kNoView, QMessageBox::Question, parent, "Zephrane Information", "Overwrite?",
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
     },
     [](QWidget* window) { static_cast<QMessageBox*>(window)->button(QMessageBox::Yes)->click(); }, true},
    {"ColourChooser",
     [](QWidget* parent) { return Zp5d::chooseColor(Zp5d::kNoView, Qt::red, parent).isValid(); },
     [](QWidget* window) { static_cast<QDialog*>(window)->accept(); }, true},
    {"SaveChooser",
     [](QWidget* parent) {
         return !Zp5d::chooseFileToSave(Zp5d::kNoView, parent, "Select Image File", "/tmp/picture.png", "*.png")
                     .isEmpty();
     },
     [](QWidget* window) { static_cast<QDialog*>(window)->done(QDialog::Accepted); }, true},
    {"BoxOfItsOwn",
     [](QWidget* parent) {
         QMessageBox box(QMessageBox::Critical, "Can Not Write File", "Unable to write", QMessageBox::Ok, parent);
         return box.exec() == QMessageBox::Ok;
     },
     [](QWidget* window) { static_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click(); }, false},
};

class NestedInADialogOverAView : public ViewWatchTest, public ::testing::WithParamInterface<Nested> {};

// File > Export Image over a view, a file that exists, OK: the overwrite
// question is up when a remote request closes the view. The whole stack
// ends at once, unanswered, over the view that waits for it; nothing is
// answered for a closed view.
TEST_P(NestedInADialogOverAView, EndsWithTheView)
{
    const Nested& nested = GetParam();
    QDialog dialog;
    QPointer<QWidget> asked;
    Zp5d::CView* askedOver = nullptr;
    bool answered = false;
    bool boundReached = false;
    bool deletedDuringTheDialog = true;
    // Once the question is up (the modal window on top is not the dialog),
    // the view is closed; after the bound a person answers it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == &dialog)
            return;
        watch.stop();
        asked = top;
        if (auto* shown = qobject_cast<QDialog*>(top))
            askedOver = Zp5d::viewOfDialog(shown);
        Zp5d::destroyView(view);
        QTimer::singleShot(kDialogBoundMs, top, [&, top] {
            boundReached = true;
            nested.answer(top);
        });
    });
    QTimer::singleShot(0, &dialog, [&] {
        watch.start(1);
        answered = nested.ask(&dialog);
        settle();
        deletedDuringTheDialog = deleted;
    });
    int result = -1;
    ZpTest::attended([&] { result = Zp5d::runDialogOverView(view, &dialog); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(asked.isNull() || !asked->isVisible());
    EXPECT_FALSE(boundReached);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(deletedDuringTheDialog);
    if (nested.runThroughTheRun) {
        EXPECT_EQ(askedOver, view);
    }
    settle();
    EXPECT_TRUE(deleted);
}

INSTANTIATE_TEST_SUITE_P(Asked, NestedInADialogOverAView, ::testing::ValuesIn(kNested),
                         [](const ::testing::TestParamInfo<Nested>& info) { return std::string(info.param.name); });

// The same question asked by a command of the view, outside any dialog: it
// runs over the view too.
TEST_F(ViewWatchTest, AQuestionOfACommandRunsOverItsView)
{
    Zp5d::DialogRunnerInPlace runner([&](QDialog* d) {
        EXPECT_EQ(Zp5d::viewOfDialog(d), view);
        return int(QDialog::Rejected);
    });
    int asked = 0;
    Zp5d::runOverView(view, [&] {
        ++asked;
        Zp5d::runBox(Zp5d::kNoView, QMessageBox::Question, nullptr, "Zephrane Question", "Go on?",
                     QMessageBox::Yes | QMessageBox::No);
    });
    // Outside every run it is about no view.
    runner.replace([&](QDialog* d) {
        EXPECT_EQ(Zp5d::viewOfDialog(d), nullptr);
        EXPECT_TRUE(Zp5d::runsDialog(d));
        return int(QDialog::Rejected);
    });
    Zp5d::runBox(Zp5d::kNoView, QMessageBox::Question, nullptr, "Zephrane Question", "Go on?",
                 QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(asked, 1);
}

// A view's context menu is up when the view is closed: the menu closes at
// once, and the view waits for the command that showed it.
TEST_F(ViewWatchTest, ACloseDuringAContextMenuClosesIt)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Display..."));
    bool boundReached = false;
    bool deletedDuringTheMenu = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() != &menu)
            return;
        watch.stop();
        Zp5d::destroyView(view);
        QTimer::singleShot(kDialogBoundMs, &menu, [&] {
            boundReached = true;
            menu.close();
        });
    });
    watch.start(1);
    bool kept = true;
    ZpTest::attended([&] { kept = Zp5d::runMenuOverView(view, &menu, QPoint(20, 20)); });
    deletedDuringTheMenu = deleted;
    EXPECT_FALSE(kept);
    EXPECT_FALSE(boundReached);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(deletedDuringTheMenu);
    settle();
    EXPECT_TRUE(deleted);
}

// A dialog about no view (About, File > Open's chooser) ends when the program
// closes (the main window's close stops every run), not only with its view:
// left up, it would hold the program after its main window went.
TEST(DialogOverNoView, EndsWhenTheProgramCloses)
{
    QDialog about;
    bool boundReached = false;
    QTimer::singleShot(0, &about, [] { Zp5d::CViewRun::stopRuns(); });
    QTimer::singleShot(kDialogBoundMs, &about, [&] {
        boundReached = true;
        about.accept();
    });
    int result = -1;
    ZpTest::attended([&] { result = Zp5d::runDialogOverNoView(&about); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(boundReached);
}

} // namespace
