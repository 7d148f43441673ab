/*
 * Drives the property view, its cell editors and the dock as a user would, with key presses and
 * clicks, and compares what the callbacks logged. Most tests follow one path: open an editor on a
 * value cell, change it, finish it, then check the log, the cell and that the editor is gone. The
 * colour dialog blocks its caller, so a timer set beforehand answers it. A message box that nobody
 * answers must fail its test, which is proved by running this program again as a child process.
 * Cell painting is checked on the pixels of an image, and the dock tests share one static instance
 * that is destroyed after each of them.
 */
#include <framework/errors/unattended.h>
#include <framework/propertyeditor/colorwidget.h>
#include <framework/propertyeditor/delegate.h>
#include <framework/propertyeditor/items.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/propertyeditor/treeview.h>
#include <framework/testsupport/widget_test_start.h>

#include <testsupport/group_process.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Zp5d {
namespace PropertyEditor {
namespace {

using Log = std::vector<std::string>;

// Rows of the tree that buildTree makes, in the order of its lines.
enum Row { TextRow, ButtonRow, BoolRow, ComboRow, SpinRow, DoubleRow, ColorRow };

// Fills a property view the way an object browser does; every callback logs.
void buildTree(CTreeView* view, Log& log)
{
    // Each callback gets its own copy of this function, but all the copies refer to the caller's
    // log, which therefore has to outlive the callbacks or at least their last call.
    auto add = [&log](const QString& event) { log.push_back(event.toStdString()); };
    auto* group = new CGroupItem(view->propertyModel()->rootItem(), "Display");
    auto* text = new CStringItem(group, "Name", "Region_1");
    auto* button = new CButtonItem(group, "Defaults", "Reset");
    auto* flag = new CBoolItem(group, "Visible", false);
    auto* combo = new CComboItem(group, "Style", {"Wire", "Solid", "Both"}, 0);
    auto* spin = new CIntSpinBoxItem(group, "Width", 1, 10, 3);
    auto* number = new CDoubleItem(group, "Opacity", 0.5);
    auto* color = new CColorItem(group, "Colour", QColor(0x12, 0x34, 0x56));

    // Only a commit callback here, so a text edit leaves one entry in the log where the other
    // value rows leave two.
    text->setCommitCallback([add](const QString& v) { add("commit " + v); });
    button->setActionCallback([add] { add("action"); });
    flag->setPreviewCallback([add](bool v) { add(QString("preview ") + (v ? "true" : "false")); });
    flag->setCommitCallback([add](bool v) { add(QString("commit ") + (v ? "true" : "false")); });
    combo->setPreviewCallback([add](int v) { add(QString("preview %1").arg(v)); });
    combo->setCommitCallback([add](int v) { add(QString("commit %1").arg(v)); });
    spin->setPreviewCallback([add](int v) { add(QString("preview %1").arg(v)); });
    spin->setCommitCallback([add](int v) { add(QString("commit %1").arg(v)); });
    number->setPreviewCallback([add](double v) { add(QString("preview %1").arg(v)); });
    number->setCommitCallback([add](double v) { add(QString("commit %1").arg(v)); });
    color->setPreviewCallback([add](const QColor& v) { add("preview " + v.name()); });
    color->setCommitCallback([add](const QColor& v) { add("commit " + v.name()); });
    // Unfolds the group, so that the property rows are on show and an editor can be opened in
    // them.
    view->expandAll();
}

// Runs a step that opens the modal colour dialog and answers the dialog once
// it shows, as the person at the window would: that step alone is attended,
// so a box anywhere else in these tests fails as in every test. If the
// dialog never shows within the bound, every open dialog is rejected so that
// nothing waits for ever. True when the dialog was answered.
bool answerColorDialog(const std::function<void()>& opening, const std::function<void(QColorDialog*)>& answer)
{
    bool answered = false;
    int attempts = 0;
    // The step under test does not return while the dialog is open, so the answer has to come from
    // inside the dialog's own event loop. The timer is started before the step and fires there.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QColorDialog*>(w); dialog && dialog->isVisible()) {
                // Stops first, since the answer may let further events run and the dialog must be
                // answered only once.
                timer.stop();
                answered = true;
                answer(dialog);
                return;
            }
        }
        // At 10 ms a tick the 500th attempt comes after about five seconds; up to then a missing
        // dialog only means that it is not up yet.
        if (++attempts < 500)
            return;
        timer.stop();
        // Looks for dialogs of every type this time, because whatever is open now may be what
        // keeps the step from returning. The result stays false and the caller's assertion fails.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    timer.start();
    // Comes back only when the step has ended, by which time the dialog has been answered or
    // rejected. The timer and the variables it refers to are still alive until then.
    ZpTest::attended(opening);
    return answered;
}

class ViewTest : public ::testing::Test {
protected:
    ViewTest()
    {
        view.resize(400, 300);
        buildTree(&view, log);
        view.show();
    }

    // Looks the index up afresh on each call, as resetModel replaces the model and would leave a
    // stored index pointing into the old one.
    QModelIndex cell(int row) const { return view.model()->index(row, 1, view.model()->index(0, 0)); }
    CDelegate* delegate() const { return view.propertyDelegate(); }

    template <typename Editor>
    Editor* open(int row)
    {
        view.edit(cell(row));
        // The view hands out the open editor as the widget of the index. The cast gives null when
        // no editor opened or it has another type, so each test asserts the result before using
        // it.
        return qobject_cast<Editor*>(view.indexWidget(cell(row)));
    }
    // What Return does in an editor: the editor finishes, then the delegate
    // commits and closes it.
    void pressReturn(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Closing an editor only schedules its deletion, and processEvents does not carry that out
        // when no event loop is running. Sending the deferred deletions by hand lets a test see at
        // once that the editor is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Log take() { return std::exchange(log, {}); }

    // Declared before the view so that it is destroyed after it: the callbacks in the view's tree
    // refer to this log.
    Log log;
    CTreeView view;
};

TEST_F(ViewTest, ResetModelReplacesAndDeletesTheTree)
{
    EXPECT_NE(view.propertyModel(), nullptr);
    EXPECT_NE(delegate(), nullptr);
    // Turns null when the model is destroyed. It is checked straight after the reset, with no
    // events run between, so the old model must be deleted at once and not later.
    QPointer<CModel> previous = view.propertyModel();
    ASSERT_EQ(previous->rowCount(), 1);
    view.resetModel();
    EXPECT_TRUE(previous.isNull());
    ASSERT_NE(view.propertyModel(), nullptr);
    // The qualified name is needed because the model's own parent(index) hides the one that
    // QObject offers.
    EXPECT_EQ(view.propertyModel()->QObject::parent(), &view);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(ViewTest, ChoiceEditorsPreviewEachChangeAndCommitOnClose)
{
    struct Case {
        int row;
        QStringList entries;
        int current;
        int choice;
        Log expected;
        QString shown;
    };
    const Case cases[] = {
        {BoolRow, {"false", "true"}, 0, 1, {"preview true", "commit true"}, "true"},
        {ComboRow, {"Wire", "Solid", "Both"}, 0, 2, {"preview 2", "commit 2"}, "Both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A guarded pointer, as the editor is deleted while the test still holds it.
        QPointer<QComboBox> combo = open<QComboBox>(c.row);
        ASSERT_TRUE(combo);
        EXPECT_TRUE(delegate()->isEditing());
        EXPECT_EQ(combo->parentWidget(), view.viewport());
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(combo->currentIndex(), c.current);
        EXPECT_TRUE(log.empty()); // opening is no edit

        combo->setCurrentIndex(c.choice);
        // Only the preview so far; the commit has to wait until the editor is finished.
        EXPECT_EQ(log, Log{c.expected[0]});
        pressReturn(combo);
        EXPECT_EQ(take(), c.expected);
        EXPECT_FALSE(delegate()->isEditing());
        EXPECT_TRUE(combo.isNull());
        EXPECT_EQ(cell(c.row).data().toString(), c.shown);
    }
}

TEST_F(ViewTest, SpinBoxKeepsItsRangeAndInterpretsTypedTextOnCommit)
{
    QPointer<QSpinBox> spin = open<QSpinBox>(SpinRow);
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 10);
    EXPECT_EQ(spin->value(), 3);
    EXPECT_TRUE(log.empty());
    // The spin box itself cuts 99 down to its maximum of 10, so the preview carries a value that
    // the item accepts.
    spin->setValue(99);
    EXPECT_EQ(take(), Log{"preview 10"});

    // Without keyboard tracking the typed text becomes a value only at the commit.
    spin->setKeyboardTracking(false);
    // The typed digit has to replace the text; behind the present 10 it would make 107, which is
    // out of range.
    spin->selectAll();
    QTest::keyClicks(spin, "7");
    EXPECT_TRUE(log.empty());
    // Emits the delegate's signals by hand, in the order in which an editor ends: first the value
    // is stored, then the editor is closed.
    emit delegate()->commitData(spin);
    // Looks at the last entry only, since turning the typed text into a value may log a preview
    // first.
    EXPECT_EQ(log.back(), "commit 7");
    emit delegate()->closeEditor(spin);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(spin.isNull());
    EXPECT_EQ(cell(SpinRow).data().toInt(), 7);
}

TEST_F(ViewTest, DoubleCellSendsNothingUntilEditingEnds)
{
    // Either way of ending the edit gives one preview, then one commit.
    const std::function<void(QLineEdit*)> finishes[] = {
        [this](QLineEdit* line) { pressReturn(line); },
        [this](QLineEdit*) {
            view.setFocus();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
    };
    // A widget gets the keyboard focus only in the active window. Without this the focus check
    // below would fail, and leaving the line would not end the edit.
    QApplication::setActiveWindow(&view);
    for (const auto& finish : finishes) {
        QPointer<QLineEdit> line = open<QLineEdit>(DoubleRow);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), "0.5");
        EXPECT_NE(qobject_cast<const QDoubleValidator*>(line->validator()), nullptr);
        line->setFocus();
        ASSERT_TRUE(line->hasFocus());
        line->selectAll();
        QTest::keyClicks(line, "2.25e-3");
        // Eight characters were typed and none was reported: halfway texts such as "2." or "2.25e"
        // never reach the owner.
        EXPECT_TRUE(log.empty());
        // The two ways are Return and moving the focus to the view. Both must end in the same two
        // events, with 2.25e-3 read as 0.00225.
        finish(line);
        EXPECT_EQ(take(), (Log{"preview 0.00225", "commit 0.00225"}));
        EXPECT_TRUE(line.isNull());
        EXPECT_FALSE(delegate()->isEditing());
        EXPECT_EQ(cell(DoubleRow).data().toString(), "0.00225");
        // Puts the first value back, so that the second round also starts from "0.5". This store
        // logs a commit of its own, which the next line throws away.
        view.model()->setData(cell(DoubleRow), "0.5", Qt::EditRole);
        take();
    }
}

TEST_F(ViewTest, DoubleCellTextThatIsNoNumberCommitsZero)
{
    QPointer<QLineEdit> line = open<QLineEdit>(DoubleRow);
    ASSERT_TRUE(line);
    // setText does not ask the validator, so this leaves a lone minus sign, a text that someone
    // might have typed on the way to a number.
    line->setText("-");
    emit delegate()->commitData(line);
    // The text converts to 0, and that is stored and reported like any other number.
    EXPECT_EQ(take(), (Log{"preview 0", "commit 0"}));
    EXPECT_EQ(cell(DoubleRow).data().toString(), "0");
}

TEST_F(ViewTest, ButtonCellRunsItsActionPerClickAndCommitsNothing)
{
    QPointer<QPushButton> button = open<QPushButton>(ButtonRow);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Reset");
    EXPECT_TRUE(delegate()->isEditing());
    // The editor stays open after a click, so the second click meets the same button and runs the
    // action again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(take(), (Log{"action", "action"}));
    // Return only ends the edit here. The model refuses a commit on a button row, so nothing is
    // logged and the caption stays.
    pressReturn(button);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(delegate()->isEditing());
    EXPECT_EQ(cell(ButtonRow).data().toString(), "Reset");
}

TEST_F(ViewTest, TextCellUsesTheDefaultEditorWithoutSettingTheFlag)
{
    QPointer<QLineEdit> line = open<QLineEdit>(TextRow);
    ASSERT_TRUE(line);
    // The flag covers the editors that the delegate makes itself; a plain text cell is left to
    // Qt's standard line edit, which does not raise it.
    EXPECT_FALSE(delegate()->isEditing());
    EXPECT_EQ(line->text(), "Region_1");
    line->setText("Oxide_2");
    pressReturn(line);
    // One entry, as the tree sets no preview callback for the text row.
    EXPECT_EQ(take(), Log{"commit Oxide_2"});
}

TEST_F(ViewTest, ColourChosenInTheDialogPreviewsAndCommits)
{
    QPointer<CColorWidget> editor = open<CColorWidget>(ColorRow);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(delegate()->isEditing());
    EXPECT_EQ(editor->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(editor->nameLabel()->text(), "#123456");

    ASSERT_TRUE(answerColorDialog([&] { QTest::mouseClick(editor->chooseButton(), Qt::LeftButton); },
                                  [](QColorDialog* dialog) {
                                      // The dialog has to open on the colour of the cell, not on a
                                      // default.
                                      EXPECT_EQ(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
                                      dialog->setCurrentColor(QColor(Qt::red));
                                      dialog->accept();
                                  }));
    // Changing the colour inside the dialog logs nothing by itself; the one preview comes from
    // accepting it. The cell holds the new colour from then on, and Return only adds the commit.
    EXPECT_EQ(take(), Log{"preview #ff0000"});
    EXPECT_EQ(editor->color(), QColor(Qt::red));
    EXPECT_EQ(editor->nameLabel()->text(), "#ff0000");
    EXPECT_EQ(cell(ColorRow).data(Qt::EditRole), QColor(Qt::red));
    pressReturn(editor);
    EXPECT_EQ(take(), Log{"commit #ff0000"});
    EXPECT_FALSE(delegate()->isEditing());
}

TEST_F(ViewTest, CancelledColourDialogChangesNothing)
{
    QPointer<CColorWidget> editor = open<CColorWidget>(ColorRow);
    ASSERT_TRUE(editor);
    // Picks another colour before rejecting, so that a widget which followed the dialog's current
    // colour would be caught.
    ASSERT_TRUE(answerColorDialog([&] { editor->chooseColor(); }, [](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(Qt::red));
        dialog->reject();
    }));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(editor->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(cell(ColorRow).data(Qt::EditRole), QColor(0x12, 0x34, 0x56));
    // The hint asks for closing without a store, so no commit may turn up in the log.
    emit delegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(delegate()->isEditing());
}

// Ends a box that no guard closed, so that a fixture that left the person at
// the window after the answered dialog fails in seconds rather than at the
// entry's timeout. No race with the guard: it decides as the box is shown.
constexpr int kUnguardedBoxMs = 3000;

// Not run with the others (its box is meant to fail it): the test below runs
// it in a process of its own. In this fixture's setting, a box that nobody
// answers, shown after a colour dialog the test did answer.
TEST_F(ViewTest, DISABLED_PlantedBoxAfterTheAnsweredDialog)
{
    QPointer<CColorWidget> editor = open<CColorWidget>(ColorRow);
    ASSERT_TRUE(editor);
    // Answers one dialog properly first. The box further down then shows whether the permission to
    // open a dialog ended with that step.
    ASSERT_TRUE(answerColorDialog([&] { editor->chooseColor(); }, [](QColorDialog* dialog) { dialog->reject(); }));
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // The parent test searches the output for this text. It is flushed at once, so that it
            // arrives even if the process ends abruptly afterwards.
            std::puts("the box waited: it was taken for answered");
            std::fflush(stdout);
            box->close();
        }
    });
    fallback.start(kUnguardedBoxMs);
    // Blocks in the box's own event loop until something closes it: the guard as it is shown, or
    // else the fallback timer above, which fires in that same loop.
    QMessageBox::information(&view, QStringLiteral("Planted box"), QStringLiteral("Nobody answers this."));
}

TEST(ViewTestModalGuard, ABoxOutsideTheAnsweredStepFailsItsTest)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Google Test splits a run by these variables. The child would inherit them and might leave
    // out its one test as belonging to another shard, and then no box would appear.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    ZpTest::GroupProcess planted;
    planted.setProcessEnvironment(env);
    // Puts both output streams into one text, so the searches below need not know which stream a
    // line was written to.
    planted.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again. A disabled test runs only when asked for, so it takes
    // both the switch and a filter with its full name.
    planted.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=ViewTest.DISABLED_PlantedBoxAfterTheAnsweredDialog")});
    ASSERT_TRUE(planted.waitForStarted(kHangBoundMs));
    ASSERT_TRUE(planted.finishWithin()) << "the planted box held its test";
    const std::string out = planted.readAll().toStdString();
    // The first check wants the fallback's text absent: the box must have been closed by the
    // guard, without the wait. The next two want the test marked as failed and the box named in
    // the output with its title and text.
    EXPECT_EQ(out.find("the box waited"), std::string::npos) << out;
    EXPECT_NE(out.find("[  FAILED  ] ViewTest.DISABLED_PlantedBoxAfterTheAnsweredDialog"), std::string::npos) << out;
    EXPECT_NE(out.find("closed: QMessageBox \"Planted box\": Nobody answers this."), std::string::npos) << out;
    // The process has to end by itself and with the agreed code. A crash would also count as a
    // failed run, but it would not show that the guard worked.
    EXPECT_EQ(planted.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(planted.exitCode(), kModalWhileUnattendedExitCode) << out;
}

// Paints one cell into a white image.
QImage paintCell(const CDelegate* delegate, const QModelIndex& index)
{
    // This format has no transparency, so each pixel can be compared directly with a qRgb value.
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Filled in by hand with what the delegate needs from a view, so the result does not depend on
    // the window, the selection or the focus.
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = QApplication::palette();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    delegate->paint(&painter, option, index);
    return image;
}

bool blank(const QImage& image, const QRect& area)
{
    // bottom() and right() belong to the rectangle, hence <=: an area one pixel wide at x = 19
    // covers just that column.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

TEST_F(ViewTest, ColourAndButtonCellsArePaintedByTheDelegate)
{
    const QImage colour = paintCell(delegate(), cell(ColorRow));
    // The swatch with its outline covers the pixels 0 to 18 both ways. So (9, 9) is its centre,
    // (0, 0) and (18, 18) are opposite corners, and column 19 is the first one that must stay
    // white.
    EXPECT_EQ(colour.pixel(9, 9), qRgb(0x12, 0x34, 0x56));  // inside the swatch
    EXPECT_EQ(colour.pixel(0, 0), qRgb(0, 0, 0));           // its outline, the default pen
    EXPECT_EQ(colour.pixel(18, 18), qRgb(0, 0, 0));
    EXPECT_TRUE(blank(colour, QRect(19, 0, 1, 20)));        // the gap before the name

    // The name column of the same row is ordinary text: no swatch.
    const QImage name = paintCell(delegate(), cell(ColorRow).siblingAtColumn(0));
    EXPECT_NE(name.pixel(9, 9), qRgb(0x12, 0x34, 0x56));

    const QImage button = paintCell(delegate(), cell(ButtonRow));
    // How a button looks depends on the style in use, so this asks only that something was drawn.
    EXPECT_FALSE(blank(button, QRect(0, 0, 120, 20)));
}

class DockTest : public ::testing::Test {
protected:
    // The instance is static and would carry over into the next test. The body of the destructor
    // runs before the window member is destroyed, so the instance goes before its widgets do.
    ~DockTest() override { CObjectBrowserDock::destroy(); }
    QMainWindow window;
};

TEST_F(DockTest, CreateBuildsTheDockOnce)
{
    EXPECT_EQ(CObjectBrowserDock::instance(), nullptr);
    CObjectBrowserDock::clear(); // nothing to clear yet
    CObjectBrowserDock::create(&window);
    CObjectBrowserDock* browser = CObjectBrowserDock::instance();
    ASSERT_NE(browser, nullptr);

    QDockWidget* dock = browser->dockWidget();
    EXPECT_EQ(dock->parent(), &window);
    EXPECT_EQ(dock->windowTitle(), "Object Browser");
    EXPECT_EQ(dock->objectName(), "ObjectBrowserDockWidget");
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_EQ(browser->splitter()->objectName(), "splitter");
    EXPECT_EQ(browser->splitter()->orientation(), Qt::Vertical);
    EXPECT_EQ(browser->splitter()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The count is asserted first, because the next lines take the two widgets by position: the
    // object tree on top, the property view below.
    ASSERT_EQ(browser->splitter()->count(), 2);
    EXPECT_EQ(browser->splitter()->widget(0), browser->objectTree());
    EXPECT_EQ(browser->splitter()->widget(1), browser->propertyView());
    EXPECT_TRUE(dock->widget()->isAncestorOf(browser->splitter()));

    EXPECT_TRUE(browser->objectTree()->isHeaderHidden());
    EXPECT_FALSE(browser->objectTree()->isSortingEnabled());
    EXPECT_EQ(browser->objectTree()->contextMenuPolicy(), Qt::CustomContextMenu);
    CTreeView* properties = browser->propertyView();
    EXPECT_FALSE(properties->isHeaderHidden());
    EXPECT_FALSE(properties->rootIsDecorated());
    EXPECT_EQ(properties->editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_TRUE(properties->header()->stretchLastSection());
    EXPECT_EQ(properties->minimumSize(), QSize(100, 100));
    // A new dock already has a model, without rows but with its column titles.
    EXPECT_EQ(properties->model()->rowCount(), 0);
    EXPECT_EQ(properties->model()->headerData(0, Qt::Horizontal).toString(), "Property");

    CObjectBrowserDock::create(&window);
    EXPECT_EQ(CObjectBrowserDock::instance(), browser);
    // A second create must neither replace the instance nor leave another dock in the window.
    EXPECT_EQ(window.findChildren<QDockWidget*>().size(), 1);

    QPointer<QDockWidget> kept = dock;
    CObjectBrowserDock::destroy();
    EXPECT_EQ(CObjectBrowserDock::instance(), nullptr);
    EXPECT_FALSE(kept.isNull()); // the widgets belong to the main window
}

TEST_F(DockTest, ClearEmptiesBothTreesSilentlyAndClosesAnOpenEditor)
{
    CObjectBrowserDock::create(&window);
    // Docked and shown as in the running program, so that the property view is on screen when its
    // editor opens.
    window.addDockWidget(Qt::LeftDockWidgetArea, CObjectBrowserDock::instance()->dockWidget());
    window.show();
    QTreeWidget* objects = CObjectBrowserDock::instance()->objectTree();
    CTreeView* properties = CObjectBrowserDock::instance()->propertyView();
    auto* item = new QTreeWidgetItem(objects, QStringList("Region_1"));
    new QTreeWidgetItem(objects, QStringList("Region_2"));
    // Emptying a tree that has a current, selected item would normally emit both signals counted
    // below, so a count of zero means that they were held back.
    objects->setCurrentItem(item);
    Log log;
    buildTree(properties, log);

    const QModelIndex spinCell = properties->model()->index(SpinRow, 1, properties->model()->index(0, 0));
    properties->edit(spinCell);
    // Watches the open editor; it belongs to the old model's cell and has to vanish together with
    // that model.
    QPointer<QWidget> editor = properties->indexWidget(spinCell);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(properties->propertyDelegate()->isEditing());
    QPointer<CModel> previous = properties->propertyModel();

    properties->blockSignals(true); // the blocking states are restored as they were
    int objectSignals = 0;
    QObject::connect(objects, &QTreeWidget::currentItemChanged, [&objectSignals] { ++objectSignals; });
    QObject::connect(objects, &QTreeWidget::itemSelectionChanged, [&objectSignals] { ++objectSignals; });
    CObjectBrowserDock::clear();
    EXPECT_EQ(objectSignals, 0);
    EXPECT_FALSE(objects->signalsBlocked());
    EXPECT_TRUE(properties->signalsBlocked());
    properties->blockSignals(false);

    EXPECT_EQ(objects->topLevelItemCount(), 0);
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(properties->model()->rowCount(), 0);
    // The flag has to fall although the edit was never finished with Return; otherwise the
    // delegate would go on reporting an editor that no longer exists.
    EXPECT_FALSE(properties->propertyDelegate()->isEditing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(log.empty()); // closing with the old model commits nothing
}

} // namespace
} // namespace PropertyEditor
} // namespace Zp5d
