// The markers window (Add, Remove, cell edits as one step each, the refill
// that is not an edit, the coordinate editor) and the marker properties
// dialog (its fields, OK, Apply and Cancel, the notifications), with the
// refill that an Apply inside a row's own dialog sets off.
#include <zp3d/windows/tests/tool_window_test_support.h>

#include <zp3d/windows/marker_properties_dialog.h>

#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene.h>

#include <framework/testsupport/toolkit_answers.h>
#include <framework/testsupport/widget_test_start.h>
#include <framework/views/viewrun.h>
#include <framework/xmlsetfile/setfilelimits.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Drives the markers window and the marker properties dialog through clicks, cell texts and key
// presses, then checks that the view's marker list, the undo journal and the table's rows agree.
// The fixture loads one view and makes it the current one, which the window works on. Where undo
// steps matter, test markers go in while recording is paused, so the first step belongs to the
// window or dialog. Undoing in the journal changes the markers; the view's afterUndo() then brings
// the table and buttons up to date.
struct MarkersFixture : ToolWindowFixture {
    std::unique_ptr<View> view;

    void SetUp() override
    {
        ToolWindowFixture::SetUp();
        view = loadedView();
        current = view.get();
    }
    void TearDown() override
    {
        // The view goes first, while what the base fixture set up is still in place, in the
        // reverse order of SetUp.
        view.reset();
        ToolWindowFixture::TearDown();
    }
    CMarkerObject* marker(const QString& name, const Point3d& p = {0, 0, 0})
    {
        // The new marker stays with the view's collection, not with the caller: addMarkers() drops
        // the pointer and names() still finds the marker.
        return new CMarkerObject(name, markers(*view), p, Qt::red, Qt::black, false, view->journal());
    }
    // Markers made outside the journal, so that every step seen is the window's.
    void addMarkers(const QStringList& names)
    {
        Zp5d::Journal::CRecordingPause pause(view->journal());
        for (const QString& name : names)
            marker(name);
    }
    QStringList names()
    {
        QStringList list;
        for (CObject* m : markers(*view)->markers())
            list << m->name();
        return list;
    }
    CMarkerObject* at(int i) { return dynamic_cast<CMarkerObject*>(markers(*view)->markers()[size_t(i)]); }
    static CBrowseTableItemWidget* rowWidget(CMarkersUtilWin* w, int row)
    {
        // Column 4 carries the row's button. A refill puts new widgets in, so a pointer from here
        // is good only until the next one; a cell without such a widget gives null.
        return dynamic_cast<CBrowseTableItemWidget*>(w->m_pTableWidget->cellWidget(row, 4));
    }
};

TEST_F(MarkersFixture, AddNamesByCountAndIsOneStep)
{
    // The third name is chosen to clash: with three markers the next name is built from 3 + 1,
    // which gives Point4 again.
    addMarkers({"a", "b", "Point4"});
    CMarkersUtilWin* w = markersWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 3);
    EXPECT_FALSE(view->journal()->canUndo()) << "showing the window is not an edit";
    EXPECT_TRUE(w->m_pAddPushButton->isEnabled());
    EXPECT_FALSE(w->m_pRemovePushButton->isEnabled());

    QTest::mouseClick(w->m_pAddPushButton, Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"a", "b", "Point4", "Point4"})) << "the count, even when the name is taken";
    CMarkerObject* added = at(3);
    EXPECT_EQ(added->position().x, 0);
    EXPECT_EQ(added->color(), QColor(128, 128, 0));
    EXPECT_EQ(added->textColor(), Zp5d::Settings::CProperties::instance()->foregroundColor().value());
    EXPECT_FALSE(added->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Add Marker");
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 4);
    EXPECT_EQ(w->m_pTableWidget->item(3, 0)->text(), "Point4");
    view->journal()->undo();
    view->afterUndo();
    EXPECT_EQ(markers(*view)->markers().size(), 3u);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 3) << "the view's undo refreshes the window";
    EXPECT_FALSE(view->journal()->canUndo());
}

// A view keeps as many markers as a set file may give it: one saved with more
// would not load again.
TEST_F(MarkersFixture, AddStopsAtWhatASetFileMayGive)
{
    QStringList many;
    // The loop ends one short of the limit, at kSceneMarkers - 1 markers, so a single click
    // reaches it.
    for (int i = 1; i < Zp5d::kSceneMarkers; ++i)
        many << QString::number(i);
    addMarkers(many);
    CMarkersUtilWin* w = markersWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->m_pAddPushButton->isEnabled());
    QTest::mouseClick(w->m_pAddPushButton, Qt::LeftButton);
    EXPECT_EQ(markers(*view)->markers().size(), size_t(Zp5d::kSceneMarkers));
    EXPECT_FALSE(w->m_pAddPushButton->isEnabled());
    // A disabled button swallows clicks, so the slot is called directly to show that it keeps the
    // limit by itself.
    w->OnAddMarker();
    EXPECT_EQ(markers(*view)->markers().size(), size_t(Zp5d::kSceneMarkers));
    view->journal()->undo();
    view->afterUndo();
    EXPECT_TRUE(w->m_pAddPushButton->isEnabled()) << "one below the limit again";
}

// Rows shift up as markers go, which is why order and duplicates matter. Removing row 1 first
// would move m3 to row 2, and row 3 would then hit m4. Taking row 3 twice, once for each range,
// would also remove m4, after m3 had gone.
TEST_F(MarkersFixture, RemoveHighestFirstOnceEachAsOneStep)
{
    addMarkers({"m0", "m1", "m2", "m3", "m4"});
    CMarkersUtilWin* w = markersWindow();
    QTableWidget* t = w->m_pTableWidget;
    // Rows 1 and 3, row 3 in two overlapping ranges.
    t->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 3), true);
    t->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 3), true);
    t->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 1), true);
    EXPECT_TRUE(w->m_pRemovePushButton->isEnabled());
    QTest::mouseClick(w->m_pRemovePushButton, Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"m0", "m2", "m4"}));
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(1, 0)->text(), "m2");
    ASSERT_EQ(t->selectedRanges().size(), 1);
    EXPECT_EQ(t->selectedRanges()[0].topRow(), 0);
    EXPECT_EQ(t->selectedRanges()[0].bottomRow(), 0);
    EXPECT_EQ(view->journal()->undoLabel(), "Remove Markers");
    view->journal()->undo();
    view->afterUndo();
    EXPECT_EQ(names(), (QStringList{"m0", "m1", "m2", "m3", "m4"})) << "one step restores both";
    EXPECT_FALSE(view->journal()->canUndo());

    // The last one: an empty table and Remove off.
    for (int i = 0; i < 4; ++i) {
        t->selectRow(0);
        QTest::mouseClick(w->m_pRemovePushButton, Qt::LeftButton);
    }
    t->selectRow(0);
    QTest::mouseClick(w->m_pRemovePushButton, Qt::LeftButton);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_FALSE(w->m_pRemovePushButton->isEnabled());
}

// Setting an item's text makes the table report a change just as typing does, so setText() plays
// the user here. The window's refill puts texts in as well, and has to be kept apart from edits or
// it would write steps too.
TEST_F(MarkersFixture, CellEditsRenameOrMoveOneStepEach)
{
    {
        Zp5d::Journal::CRecordingPause pause(view->journal());
        marker("p", {1, 1, 1});
        marker("q", {0.123456789, 0, 0});
    }
    CMarkersUtilWin* w = markersWindow();
    QTableWidget* t = w->m_pTableWidget;
    // The cell shows eight significant digits. If the refill below were read back as an edit, the
    // stored 0.123456789 would become 0.12345679.
    EXPECT_EQ(t->item(1, 1)->text(), "0.12345679");
    w->SetView(view.get());
    EXPECT_EQ(at(1)->position().x, 0.123456789) << "a refill leaves the stored value exact";
    EXPECT_FALSE(view->journal()->canUndo()) << "refills record nothing";

    t->item(0, 2)->setText("2.5");
    EXPECT_EQ(at(0)->position().x, 1);
    EXPECT_EQ(at(0)->position().y, 2.5);
    EXPECT_EQ(at(0)->position().z, 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Edit Marker");
    view->journal()->undo();
    EXPECT_EQ(at(0)->position().y, 1);
    EXPECT_FALSE(view->journal()->canUndo()) << "the move was one step";

    // Compared as a number, not as text: 1.0 and the stored 1 are the same value, so no step is
    // written.
    t->item(0, 1)->setText("1.0");
    EXPECT_FALSE(view->journal()->canUndo()) << "the value it already has records nothing";
    t->item(0, 3)->setText("abc");
    EXPECT_EQ(at(0)->position().z, 0) << "unreadable text reads as 0";
    t->item(0, 0)->setText("renamed");
    EXPECT_EQ(at(0)->name(), "renamed");
    EXPECT_EQ(view->journal()->undoLabel(), "Edit Marker");

    // The coordinate columns take numbers only, of any size.
    QStyleOptionViewItem option;
    // The delegate is asked for its editor directly, without starting an edit in the table; the
    // unique_ptr deletes it before the viewport could.
    std::unique_ptr<QWidget> editor(
        t->itemDelegateForColumn(1)->createEditor(t->viewport(), option, t->model()->index(0, 1)));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->validator(), nullptr);
    QString text = "abc";
    int pos = 0;
    EXPECT_EQ(line->validator()->validate(text, pos), QValidator::Invalid);
    text = "-1e300";
    EXPECT_EQ(line->validator()->validate(text, pos), QValidator::Acceptable);
    EXPECT_EQ(t->itemDelegateForColumn(0), nullptr) << "names use the default editor";
}

TEST_F(MarkersFixture, WithoutAViewTheTableIsEmpty)
{
    addMarkers({"a"});
    CMarkersUtilWin* w = markersWindow();
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 1);
    // Nothing tells the window that this pointer changed. It is hidden and shown again because
    // showing is when it takes up the current view.
    current = nullptr;
    w->hide();
    EXPECT_GT(neighbours.actionUpdates, 0) << "hiding refreshes the main window's actions";
    ToolWindows::instance()->show(MarkersWindow);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    EXPECT_FALSE(w->m_pAddPushButton->isEnabled());
    // Called past the disabled button: without a view the slot has to do nothing, and the view's
    // single marker stays as it was.
    w->OnAddMarker();
    EXPECT_EQ(markers(*view)->markers().size(), 1u);
    current = view.get();
    w->hide();
    ToolWindows::instance()->show(MarkersWindow);
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 1);
    EXPECT_TRUE(w->m_pAddPushButton->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Markers");
    EXPECT_EQ(w->size(), QSize(584, 341));
}

struct CountingSubscriber : Zp5d::CSubscriber {
    void update(Zp5d::CPublisher*) override { ++calls; }
    int calls = 0;
};

// The colour the colour chooser picks (invalid: cancelled).
QColor g_pick;
// Plays the user for dialogs run while the runner is in place: it gets the dialog and returns its
// result code. Any other dialog fails the test and counts as rejected, so the code that opened it
// still gets an answer.
int pickColour(QDialog* dialog)
{
    auto* chooser = qobject_cast<QColorDialog*>(dialog);
    if (!chooser) {
        ADD_FAILURE() << "not the colour chooser";
        return int(QDialog::Rejected);
    }
    return ZpTest::chooseColour(*chooser, g_pick);
}

TEST_F(MarkersFixture, PropertiesDialogWritesOneStepAndNotifies)
{
    CMarkerObject* m;
    {
        Zp5d::Journal::CRecordingPause pause(view->journal());
        m = marker("m");
        m->setMarkerHidden(true);
    }
    const Zp5d::DialogRunnerInPlace runner(&pickColour);
    {
        MarkerPropertiesDlg dialog(nullptr);
        CountingSubscriber subscriber;
        dialog.subscribe(&subscriber);
        dialog.SetMarker(m);
        EXPECT_EQ(dialog.windowTitle(), "Marker Properties");
        EXPECT_FALSE(dialog.m_pVisibleCheckBox->isChecked()) << "a hidden marker opens with Shown off";
        EXPECT_EQ(dialog.m_pNameLineEdit->text(), "m");
        EXPECT_EQ(dialog.chosenColor(), QColor(Qt::red));

        // Apply twice unchanged: no step, two notifications.
        QAbstractButton* apply = dialog.m_pButtonBox->button(QDialogButtonBox::Apply);
        // Subscribers hear about each Apply, but a step is written only when a value differs from
        // the marker's.
        apply->click();
        apply->click();
        EXPECT_FALSE(view->journal()->canUndo());
        EXPECT_EQ(subscriber.calls, 2);

        // A colour chosen, then a cancelled choice, then OK with Shown on.
        g_pick = QColor(1, 2, 3);
        dialog.m_pMarkerColorPushButton->click();
        g_pick = QColor();
        dialog.m_pMarkerColorPushButton->click();
        EXPECT_EQ(dialog.chosenColor(), QColor(1, 2, 3)) << "a cancelled choice changes nothing";
        EXPECT_EQ(m->color(), QColor(Qt::red)) << "the palette holds the colour until OK";
        dialog.m_pVisibleCheckBox->setChecked(true);
        dialog.m_pNameLineEdit->clear();
        // Name, colour and visibility all differ now, and one step has to carry the three. The
        // third notification follows the two from Apply.
        dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(m->isHidden());
        EXPECT_EQ(m->color(), QColor(1, 2, 3));
        EXPECT_TRUE(m->name().isEmpty()) << "an empty name is taken";
        EXPECT_EQ(view->journal()->undoLabel(), "Marker Properties");
        EXPECT_EQ(subscriber.calls, 3);
        view->journal()->undo();
        EXPECT_TRUE(m->isHidden());
        EXPECT_EQ(m->name(), "m");
        EXPECT_EQ(m->color(), QColor(Qt::red));
        EXPECT_FALSE(view->journal()->canUndo()) << "OK wrote one step";
    }
    {
        // Cancel after choosing a colour leaves the marker as it was.
        MarkerPropertiesDlg dialog(nullptr);
        dialog.SetMarker(m);
        g_pick = QColor(9, 9, 9);
        dialog.m_pTextColorPushButton->click();
        dialog.m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(m->textColor(), QColor(Qt::black));
        EXPECT_FALSE(view->journal()->canUndo());
    }
}

TEST_F(MarkersFixture, PropertiesDialogMnemonicsFocusTheColourButtons)
{
    MarkerPropertiesDlg dialog(nullptr);
    dialog.SetMarker(marker("m"));
    dialog.show();
    // Shortcuts work only in the active window, so the keys wait until the dialog is active; sent
    // earlier they might move no focus.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(dialog.m_pTextColorPushButton->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(dialog.m_pMarkerColorPushButton->hasFocus());
}

// The row's button opens a modal dialog from within its own click, and Apply there refills the
// table and replaces that very button. The click is still on the stack then, so what follows must
// not depend on the old row widget or row number.
TEST_F(MarkersFixture, ApplyInsideARowsDialogRefillsTheWindowSafely)
{
    addMarkers({"m0", "m1", "m2", "m3"});
    CMarkersUtilWin* w = markersWindow();
    CMarkerObject* target = at(2);
    CBrowseTableItemWidget* before = rowWidget(w, 2);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->marker(), target);

    bool ran = false;
    // Queued before the click below: the modal dialog runs an event loop, which fires this timer
    // while the dialog is open. The captured references stay good because the test function is
    // still waiting in that click.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<MarkerPropertiesDlg*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the lambda, not the test, which is why ran is checked
        // outside.
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->marker(), target);
        EXPECT_EQ(w->m_pTableWidget->selectedRanges().size(), 1);
        EXPECT_EQ(w->m_pTableWidget->selectedRanges()[0].topRow(), 2) << "the row of the button";
        // Apply: the view refreshes its windows, the markers window refills.
        dialog->m_pNameLineEdit->setText("renamed");
        dialog->m_pButtonBox->button(QDialogButtonBox::Apply)->click();
        EXPECT_EQ(w->m_pTableWidget->item(2, 0)->text(), "renamed");
        // A marker before this row goes too: every row's button is new now.
        {
            Zp5d::Journal::CRecordingPause pause(view->journal());
            // Deleting the marker takes it out of the view's list, so the target moves from row 2
            // to row 1 and row 2 becomes m3.
            delete at(0);
        }
        view->refreshAfterUndoRedo();
        dialog->m_pNameLineEdit->setText("again");
        // OK has to write to the marker the dialog was given. Going by the old row 2 would rename
        // m3 instead.
        dialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    });
    // The row's properties dialog is modal: the test answers it.
    ZpTest::attended([before] { before->button()->click(); });
    ASSERT_TRUE(ran);
    // Widgets released with deleteLater() are destroyed here, not at some later point, so the
    // checks below run with them gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(target->name(), "again");
    CBrowseTableItemWidget* after = rowWidget(w, 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->marker(), target) << "the row that shows the marker now";
    EXPECT_EQ(view->journal()->undoLabel(), "Marker Properties");
}

} // namespace
