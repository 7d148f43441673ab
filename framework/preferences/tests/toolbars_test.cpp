// The toolbar page and its customisation dialog act on the live toolbars:
// shown and hidden at once, rebuilt at the dialog's Apply, tool tips switched
// at once; the section is written at apply and announced on every apply so
// that the main window rebuilds all five toolbars from it.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/mainwindow.h>
#include <framework/preferences/toolbarcustomizedlg.h>
#include <framework/preferences/toolbareditorpnl.h>

#include <QHelpEvent>
#include <QPushButton>
#include <QToolButton>

using namespace Zp5d;
using namespace Zp5d::Test;

namespace {

// Drives the toolbar page and its customisation dialog against the real toolbars of a test main
// window. One fixture opens the dialog on a single bar together with the settings item that holds
// its button names; the other builds the page over the whole window. Widget changes travel through
// Apply or OK into the shared toolbar section returned here, and the section's announcement makes
// the window rebuild its bars. The checks therefore compare three places: the widgets, the
// window's live buttons and the stored item. Where they differ on purpose, a change is still
// waiting for apply or for the announcement.
Settings::CToolbars& toolbars() { return Settings::CMainWindow::instance().toolbars(); }

// The dialog is not built in SetUp, because each test picks its own bar and may first change the
// stored list. Nothing that goes through the dialog works until open() has run.
class CustomizeTest : public PrefsTest {
protected:
    // Hands the dialog every action found below the window, unnamed ones included, so the
    // filtering is left to the dialog. A second call replaces the dialog and destroys the former
    // one; list pointers taken from the old form must be fetched again.
    void open(const char* bar, Settings::TItem<QStringList>& item)
    {
        QList<QAction*> actions = window->findChildren<QAction*>();
        dialog = std::make_unique<ToolBarCustomizeDlg>(nullptr, window->bar(bar), actions, &item);
    }
    Ui::ToolBarCustomizeDlgBase& f() { return dialog->form(); }
    // Keeps row order, so comparing the result with a literal list checks the sequence as well as
    // the content.
    static QStringList texts(QListWidget* list)
    {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all << list->item(i)->text();
        return all;
    }
    void select(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
    }
    std::unique_ptr<ToolBarCustomizeDlg> dialog;
};

TEST_F(CustomizeTest, OffersNamedActionsNotOnTheToolbarAfterOneSeparatorEntry)
{
    open("ToolsToolBar", toolbars().tools());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Customize Toolbar : Tools"));
    QListWidget* available = f().m_pAvailableListWidget;
    QListWidget* current = f().m_pCurrentListWidget;
    EXPECT_EQ(current->count(), 12);
    EXPECT_EQ(available->item(0)->text(), QStringLiteral("Separator"));
    // Rows are told apart by item type and not by their text, so an action that happens to be
    // labelled "Separator" would still count as an action.
    EXPECT_EQ(available->item(0)->type(), ToolBarCustomizeDlg::kSeparatorType);
    EXPECT_EQ(current->item(0)->type(), ToolBarCustomizeDlg::kActionType);
    EXPECT_EQ(current->item(0)->text(), window->action("ToolsObjectBrowser")->iconText());
    const QStringList offered = texts(available);
    EXPECT_TRUE(offered.contains(QStringLiteral("ViewZoomIn")));  // on another toolbar
    EXPECT_FALSE(offered.contains(QStringLiteral("ToolsProbe")));
    EXPECT_FALSE(offered.contains(QStringLiteral("1 first.tdr")));  // no object name
    EXPECT_EQ(offered.count(QStringLiteral("Separator")), 1);
    // Nothing is selected in either list yet, so all four buttons have to start disabled.
    for (QPushButton* b : {f().m_pAddPushButton, f().m_pRemovePushButton, f().m_pMoveUpPushButton,
                           f().m_pMoveDownPushButton})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(CustomizeTest, SeparatorsAreAddedFreelyAndDeletedOnRemoval)
{
    open("FileToolBar", toolbars().file());
    QListWidget* available = f().m_pAvailableListWidget;
    QListWidget* current = f().m_pCurrentListWidget;
    // Taken before any click: adding a separator must not use up the entry on offer, and removing
    // one must not hand a second entry back.
    const int offered = available->count();
    select(available, 0);
    EXPECT_TRUE(f().m_pAddPushButton->isEnabled());
    f().m_pAddPushButton->click();  // no current entry: goes to the top
    // The list is now Separator, Open, Save As, so row 2 is Save As. A new entry goes in front of
    // the current one, which is why both further separators end up between Open and Save As.
    select(current, 2);
    f().m_pAddPushButton->click();
    f().m_pAddPushButton->click();
    EXPECT_EQ(texts(current), (QStringList{"Separator", "Open", "Separator", "Separator", "Save As"}));
    EXPECT_EQ(available->count(), offered);
    // Removing the top separator takes the list from five rows to four. The available list keeps
    // its count, since a removed separator is dropped and not returned.
    current->setCurrentRow(0);
    f().m_pRemovePushButton->click();
    EXPECT_EQ(current->count(), 4);
    EXPECT_EQ(available->count(), offered);
}

TEST_F(CustomizeTest, ARemovedActionNeverLandsAboveTheSeparatorEntry)
{
    open("FileToolBar", toolbars().file());
    QListWidget* available = f().m_pAvailableListWidget;
    QListWidget* current = f().m_pCurrentListWidget;
    // Row 0 is the separator entry. Inserting the removed action at the selected row would push
    // that entry down, so the action has to land at row 1 instead.
    select(available, 0);
    select(current, 1);
    f().m_pRemovePushButton->click();
    EXPECT_EQ(available->item(1)->text(), QStringLiteral("Save As"));
    // With no current row in the available list the fallback is again row 1. Open takes that
    // place, ahead of the Save As returned before it.
    available->setCurrentRow(-1);
    select(current, 0);
    f().m_pRemovePushButton->click();
    EXPECT_EQ(available->item(1)->text(), QStringLiteral("Open"));
    EXPECT_EQ(current->count(), 0);
    select(available, 4);
    // Read before the click, because adding the action changes the available list and row 4 may
    // then hold something else.
    const QString fourth = available->item(4)->text();
    f().m_pAddPushButton->click();
    EXPECT_EQ(texts(current), QStringList{fourth});
}

TEST_F(CustomizeTest, MoveButtonsFollowTheSelectedRow)
{
    open("ViewToolBar", toolbars().view());
    QListWidget* current = f().m_pCurrentListWidget;
    // Fatal on purpose: the table below uses row 5 as the last row, which holds only for a list of
    // six.
    ASSERT_EQ(current->count(), 6);
    // The first row cannot go up, the last cannot go down, and a row in between can do both.
    const struct {
        int row;
        bool up;
        bool down;
    } cases[] = {{0, false, true}, {5, true, false}, {2, true, true}};
    for (const auto& c : cases) {
        select(current, c.row);
        EXPECT_TRUE(f().m_pRemovePushButton->isEnabled()) << c.row;
        EXPECT_EQ(f().m_pMoveUpPushButton->isEnabled(), c.up) << c.row;
        EXPECT_EQ(f().m_pMoveDownPushButton->isEnabled(), c.down) << c.row;
    }
    // Clearing the selection leaves the list's current row where it was, so this shows that the
    // buttons follow the selection and not the current row.
    current->clearSelection();
    EXPECT_FALSE(f().m_pRemovePushButton->isEnabled());
    select(current, 0);
    f().m_pMoveDownPushButton->click();
    // The current row travels with the moved entry from 0 to 1, so repeated clicks keep moving the
    // same action and Move Up becomes available at once.
    EXPECT_EQ(current->currentRow(), 1);
    EXPECT_EQ(current->item(1)->text(), QStringLiteral("ViewZoomIn"));
    EXPECT_TRUE(f().m_pMoveUpPushButton->isEnabled());

    // Replaces the dialog, so the list pointer used above is no longer valid. Removing one of the
    // two file actions leaves a single row that is first and last at once, and neither move is
    // possible.
    open("FileToolBar", toolbars().file());
    f().m_pCurrentListWidget->setCurrentRow(0);
    f().m_pRemovePushButton->click();
    f().m_pCurrentListWidget->setCurrentRow(0);
    EXPECT_FALSE(f().m_pMoveUpPushButton->isEnabled());
    EXPECT_FALSE(f().m_pMoveDownPushButton->isEnabled());
}

TEST_F(CustomizeTest, ApplyRebuildsTheToolbarAndStoresItsListWithoutAnnouncing)
{
    open("ViewToolBar", toolbars().view());
    QListWidget* current = f().m_pCurrentListWidget;
    select(current, 0);
    f().m_pMoveDownPushButton->click();
    // Created after the move, so that the log covers the dialog's own buttons alone.
    CNoticeRecorder notices;
    f().m_pButtonBox->button(QDialogButtonBox::Apply)->click();
    // The first two names are swapped against the factory order. The empty string is how a
    // separator is written in the stored list.
    const QStringList applied = {"ViewZoomOut", "ViewZoomIn", "ViewZoomFull", "", "ViewPrevPage", "ViewNextPage"};
    EXPECT_EQ(window->buttons("ViewToolBar"), applied);
    EXPECT_EQ(toolbars().view().value(), applied);
    EXPECT_TRUE(notices.log.empty());

    // Reset puts the factory buttons on the live bar and in the dialog's list but leaves the
    // stored item alone, so the bar and the setting disagree until the next Apply, OK or
    // announcement.
    f().m_pButtonBox->button(QDialogButtonBox::Reset)->click();
    EXPECT_EQ(window->buttons("ViewToolBar"), toolbars().view().factoryDefault());
    EXPECT_EQ(toolbars().view().value(), applied);
    EXPECT_EQ(current->item(0)->text(), QStringLiteral("ViewZoomIn"));
    // The main window's next rebuild shows the applied buttons again.
    toolbars().notifySubscribers();
    EXPECT_EQ(window->buttons("ViewToolBar"), applied);

    // Each click takes away one row, so removing row 0 again and again ends with an empty list.
    while (current->count() > 0) {
        current->setCurrentRow(0);
        f().m_pRemovePushButton->click();
    }
    f().m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    // An empty list is a valid choice: OK stores it as it is and does not fall back to the factory
    // buttons.
    EXPECT_TRUE(window->buttons("ViewToolBar").isEmpty());
    EXPECT_TRUE(toolbars().view().value().isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CustomizeTest, CancelAfterApplyKeepsTheAppliedButtonsAndUnknownNamesAreDropped)
{
    // The middle name matches no action. The announcement rebuilds the bar from this list before
    // the dialog opens on it.
    toolbars().file().setValue({"FileSaveAs", "NoSuchCommand", "FileOpen"});
    toolbars().notifySubscribers();
    open("FileToolBar", toolbars().file());
    EXPECT_EQ(texts(f().m_pCurrentListWidget), (QStringList{"Save As", "Open"}));
    f().m_pButtonBox->button(QDialogButtonBox::Apply)->click();
    // Cancel only drops edits made since the last Apply. That Apply wrote the rows the dialog
    // showed, so three stored names have become two and the unknown one is gone for good.
    f().m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(toolbars().file().value(), (QStringList{"FileSaveAs", "FileOpen"}));
    EXPECT_EQ(window->buttons("FileToolBar"), (QStringList{"FileSaveAs", "FileOpen"}));
}

class ToolbarPageTest : public PrefsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the panel is given a reference to the window.
        PrefsTest::SetUp();
        panel = std::make_unique<ToolbarEditorPnl>(nullptr, *window);
    }
    void TearDown() override
    {
        // The panel has to go before the base tears down the window it refers to.
        panel.reset();
        PrefsTest::TearDown();
    }
    Ui::ToolbarEditorPnlBase& f() { return panel->form(); }
    QListWidgetItem* entry(int row) { return f().m_pListWidget->item(row); }
    std::unique_ptr<ToolbarEditorPnl> panel;
    // Answers the dialogs the page runs through a callback and counts them, so a test can act
    // inside a dialog without a user.
    CScriptedDialogs dialogs;
};

TEST_F(ToolbarPageTest, ListsTheFiveToolbarsInConstructionOrderWithTheirVisibility)
{
    window->bar("ShowToolBar")->hide();
    // The panel was built in SetUp, before the bar was hidden, and has to read the visibility
    // again.
    panel->reload();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Toolbars"));
    ASSERT_EQ(f().m_pListWidget->count(), 5);
    const QStringList titles = {"File", "View", "Drawing Mode", "Show", "Tools"};
    const char* const names[] = {"FileToolBar", "ViewToolBar", "DrawingModeToolBar", "ShowToolBar", "ToolsToolBar"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entry(i)->text(), titles[i]);
        // Each row carries the pointer to its live bar, so clicks and customising need not look
        // the bar up by its title.
        EXPECT_EQ(entry(i)->data(ToolbarEditorPnl::kToolBarRole).value<QToolBar*>(), window->bar(names[i]));
        EXPECT_EQ(entry(i)->checkState(), i == 3 ? Qt::Unchecked : Qt::Checked) << i;
    }
    // The preview is a bar of its own with five actions, the separator at index 3 included, so
    // index 4 is its last real button.
    QToolBar* preview = panel->previewToolBar();
    EXPECT_EQ(preview->actions().size(), 5);
    EXPECT_TRUE(preview->actions().at(3)->isSeparator());
    EXPECT_EQ(preview->actions().at(0)->toolTip(), QStringLiteral("New"));
    EXPECT_FALSE(preview->actions().at(4)->icon().isNull());
    EXPECT_EQ(preview->iconSize(), QSize(24, 24));
    EXPECT_EQ(preview->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(ToolbarPageTest, AClickShowsOrHidesAtOnceAndApplyStoresTheTicks)
{
    entry(0)->setCheckState(Qt::Unchecked);
    // Setting the check state from code sends no click signal, so the handler is called directly.
    // The tick must be set first, as the handler acts on it.
    panel->toolbarItemClicked(entry(0));
    EXPECT_FALSE(window->bar("FileToolBar")->isVisible());
    // Revert takes the ticks from the live bars and not from the section: the bar stays hidden and
    // unticked although the stored value still says shown.
    panel->revert();
    EXPECT_EQ(entry(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(window->bar("FileToolBar")->isVisible());
    EXPECT_TRUE(toolbars().fileShown().value());
    // A tick changed without a click waits for apply and the main window's answer.
    entry(4)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(window->bar("ToolsToolBar")->isVisible());
    CNoticeRecorder notices;
    panel->apply();
    // Two rows changed, yet the section is announced once for the whole apply.
    EXPECT_EQ(notices.log, std::vector<std::string>{"CToolbars"});
    EXPECT_FALSE(toolbars().fileShown().value());
    EXPECT_FALSE(toolbars().toolsShown().value());
    EXPECT_FALSE(window->bar("ToolsToolBar")->isVisible());
    // Nothing has changed since the last apply, but the section is announced again, so the log
    // grows to two.
    panel->apply();
    EXPECT_EQ(notices.log.size(), 2u);
}

TEST_F(ToolbarPageTest, IconsAndLabelsChangeThePreviewUntilApply)
{
    f().m_pLargeIconsCheckBox->setChecked(false);
    f().m_pTextLabelsCheckBox->setChecked(true);
    EXPECT_EQ(panel->previewToolBar()->iconSize(), QSize(16, 16));
    EXPECT_EQ(panel->previewToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The live bars keep their large icons while the preview already shows the small ones; apply
    // then brings all five in line.
    EXPECT_EQ(window->bar("FileToolBar")->iconSize(), QSize(24, 24));
    panel->apply();
    for (const char* name : {"FileToolBar", "ViewToolBar", "DrawingModeToolBar", "ShowToolBar", "ToolsToolBar"}) {
        EXPECT_EQ(window->bar(name)->iconSize(), QSize(16, 16)) << name;
        EXPECT_EQ(window->bar(name)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << name;
    }
}

TEST_F(ToolbarPageTest, HintsSwitchAtOnceOnThePreviewAndCancelBringsTheStoredSettingBack)
{
    QToolButton* button = panel->previewToolBar()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    f().m_pHintsCheckBox->setChecked(false);
    // The logic is inverted: switching hints off makes the filter active, and an active filter
    // swallows tool tip events.
    EXPECT_TRUE(window->eater->active);
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // Sent and not posted, so the event has passed the filter by the time the count is read.
    QCoreApplication::sendEvent(button, &tip);
    EXPECT_EQ(window->eater->eaten, 1);
    // The unticked box was never applied, so revert finds hints still on in the settings, ticks
    // the box and stops the filter.
    panel->revert();
    EXPECT_FALSE(window->eater->active);
    EXPECT_TRUE(f().m_pHintsCheckBox->isChecked());
}

TEST_F(ToolbarPageTest, CustomizeNeedsASelectionAndShowsAHiddenToolbarMeanwhile)
{
    // Called directly because a click on a disabled button does nothing; the slot itself has to
    // cope with having no selection.
    panel->customizeClicked();
    EXPECT_EQ(dialogs.dialogsRun, 0);
    f().m_pListWidget->setCurrentRow(2);
    EXPECT_TRUE(f().m_pCustomizePushButton->isEnabled());
    f().m_pListWidget->clearSelection();
    EXPECT_FALSE(f().m_pCustomizePushButton->isEnabled());

    window->bar("DrawingModeToolBar")->hide();
    bool shownMeanwhile = false;
    QString title;
    // Runs in place of the dialog's own loop, while the page is still waiting for the result.
    // Visibility is recorded here because the bar is hidden again afterwards.
    dialogs.runDialog = [&](QDialog* d) {
        shownMeanwhile = window->bar("DrawingModeToolBar")->isVisible();
        title = d->windowTitle();
        auto* customize = dynamic_cast<ToolBarCustomizeDlg*>(d);
        customize->form().m_pCurrentListWidget->setCurrentRow(0);
        customize->form().m_pRemovePushButton->click();
        d->accept();
        return d->result();
    };
    // The row has to be selected again, as the cleared selection left the button disabled and its
    // click would be ignored.
    f().m_pListWidget->setCurrentRow(2);
    f().m_pCustomizePushButton->click();
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_EQ(title, QStringLiteral("Customize Toolbar : Drawing Mode"));
    EXPECT_FALSE(window->bar("DrawingModeToolBar")->isVisible());
    // Row 0 was removed inside the dialog and accepting it stored the four names that remain,
    // although the bar is hidden again.
    EXPECT_EQ(toolbars().drawingMode().value(),
              (QStringList{"ViewMeshed", "ViewEdges", "ViewSolidAndMeshed", "ViewPointCloud"}));
}

} // namespace
