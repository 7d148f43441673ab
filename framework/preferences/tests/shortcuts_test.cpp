// The shortcut editor keeps a working copy of every command's keys: a key
// moves from one command to another only after the question, Cancel leaves
// the commands as they were, and OK always stores and announces the copy so
// that the main window puts it on its commands. Commands the main window
// deletes meanwhile must be passed over, not touched.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/mainwindow.h>
#include <framework/preferences/shortcutspnl.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Zp5d;
using namespace Zp5d::Test;

namespace {

// The panel works on the window's actions, so it is created after the base SetUp and released
// before the base TearDown destroys the window. The scripted dialogs are a member, so they are in
// place before SetUp and remain until after TearDown.
class ShortcutsTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        panel = std::make_unique<ShortcutsPnl>(nullptr, *window);
    }
    void TearDown() override
    {
        panel.reset();
        PrefsTest::TearDown();
    }
    Ui::ShortcutsPnlBase& f() { return panel->form(); }
    QStringList rows(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Clearing first makes the choice a change of selection even when the category was already
    // selected. The title is the menu's text without its ampersand and must match an existing row,
    // since the first match is used unchecked.
    void chooseCategory(const char* title)
    {
        f().m_pCategoriesListWidget->clearSelection();
        f().m_pCategoriesListWidget->findItems(QLatin1String(title), Qt::MatchExactly).first()->setSelected(true);
    }
    void chooseCommand(const char* text)
    {
        f().m_pCommandsListWidget->setCurrentItem(
            f().m_pCommandsListWidget->findItems(QLatin1String(text), Qt::MatchExactly).first());
    }
    // Reads the panel's working copy, not the action or the store. Entries whose command is gone
    // are skipped. An empty list can mean a command without keys or an unknown name.
    QList<QKeySequence> keys(const char* command)
    {
        for (const auto& entry : panel->workingCopy())
            if (entry.action && entry.action->objectName() == QLatin1String(command))
                return entry.keys;
        return {};
    }
    // Stands in for typing the key. Setting the text sends no key press, so the Assign button has
    // to be enabled by hand.
    void capture(const char* text)
    {
        panel->captureField()->setText(QLatin1String(text));
        f().m_pAssignPushButton->setEnabled(true);
    }

    std::unique_ptr<ShortcutsPnl> panel;
    CScriptedDialogs dialogs;
};

TEST_F(ShortcutsTest, CategoriesAreTheTopNamedMenusAndSubmenusListUnderThem)
{
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Shortcuts"));
    // Production is listed although its menu bar entry is hidden. The submenus are not categories
    // of their own.
    EXPECT_EQ(rows(f().m_pCategoriesListWidget),
              (QStringList{"File", "Edit", "View", "Tools", "Production", "Window", "Help"}));
    EXPECT_EQ(f().m_pCommandsListWidget->count(), 0);
    EXPECT_EQ(f().m_pShortcutLayout->indexOf(panel->captureField()), 1);
    EXPECT_EQ(f().m_pShortcutLayout->indexOf(f().m_pInfoLabel), 2);
    EXPECT_FALSE(f().m_pAssignPushButton->isEnabled());

    chooseCategory("File");
    // Submenu commands come after the menu's own and carry the submenu's title as a prefix,
    // although Recent Files stands before Exit in the menu itself.
    EXPECT_EQ(rows(f().m_pCommandsListWidget),
              (QStringList{"Open...", "Save As...", "Exit", "Recent Files->1 first.tdr"}));
    chooseCategory("View");
    const QStringList view = rows(f().m_pCommandsListWidget);
    EXPECT_EQ(view.first(), QStringLiteral("ViewZoomIn"));
    EXPECT_EQ(view.mid(view.size() - 2), (QStringList{"Show From->Top", "Show From->Bottom"}));
    // Choosing a category also selects its first command. Later tests rely on this and assign keys
    // without choosing a command.
    ASSERT_EQ(f().m_pCommandsListWidget->selectedItems().size(), 1);
    EXPECT_EQ(f().m_pCommandsListWidget->currentRow(), 0);
    EXPECT_EQ(panel->currentAction(), window->action("ViewZoomIn"));
    EXPECT_EQ(f().m_pDescriptionLabel->text(), QStringLiteral("Tip of ViewZoomIn"));
    chooseCommand("Show From->Top");
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), QStringList{"Ctrl+T"});
}

TEST_F(ShortcutsTest, TheFieldCapturesKeysAndIgnoresLoneModifiers)
{
    QLineEdit* field = panel->captureField();
    for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta}) {
        QTest::keyClick(field, modifier);
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(f().m_pAssignPushButton->isEnabled());
    }
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Shift+L"));
    EXPECT_TRUE(f().m_pAssignPushButton->isEnabled());
    // A keypad digit is captured as the plain digit, and the new key replaces the previous text
    // instead of being added to it.
    QTest::keyClick(field, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(field->text(), QStringLiteral("5"));
    // Backspace is taken as a key to assign; it does not edit the text.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("Backspace"));
    // A lone modifier leaves the captured text standing but disables Assign, so the two can
    // disagree.
    QTest::keyClick(field, Qt::Key_Shift);
    EXPECT_EQ(field->text(), QStringLiteral("Backspace"));
    EXPECT_FALSE(f().m_pAssignPushButton->isEnabled());
}

TEST_F(ShortcutsTest, AssignDoesNothingUntilACommandIsChosen)
{
    // No category was chosen, so there is no current command. The captured key stays in the field,
    // ready for use once a command is picked.
    capture("Ctrl+Shift+L");
    f().m_pAssignPushButton->click();
    for (const auto& entry : panel->workingCopy())
        EXPECT_FALSE(entry.keys.contains(QKeySequence("Ctrl+Shift+L")));
    EXPECT_EQ(panel->captureField()->text(), QStringLiteral("Ctrl+Shift+L"));
}

TEST_F(ShortcutsTest, ATakenKeyMovesOnlyAfterYes)
{
    // Selects ViewZoomIn, which has no keys, as the target; Ctrl+O belongs to FileOpen.
    chooseCategory("View");
    capture("Ctrl+O");
    dialogs.answer = QMessageBox::No;
    f().m_pAssignPushButton->click();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions.first(),
              QStringLiteral("This shortcut is already assigned. Do you want to reassign it?"));
    EXPECT_EQ(dialogs.defaultButtons.front(), QMessageBox::Yes);
    EXPECT_EQ(dialogs.escapeButtons.front(), QMessageBox::No);
    EXPECT_EQ(keys("FileOpen"), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_EQ(panel->captureField()->text(), QStringLiteral("Ctrl+O"));

    dialogs.answer = QMessageBox::Yes;
    // No new capture is needed, because answering No left the key in the field and the button
    // enabled.
    f().m_pAssignPushButton->click();
    EXPECT_TRUE(keys("FileOpen").isEmpty());
    EXPECT_EQ(keys("ViewZoomIn"), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), QStringList{"Ctrl+O"});
    EXPECT_TRUE(panel->captureField()->text().isEmpty());
    EXPECT_TRUE(f().m_pInfoLabel->text().isEmpty());
    EXPECT_FALSE(f().m_pAssignPushButton->isEnabled());
    // Nothing reaches the commands before apply.
    EXPECT_EQ(window->action("FileOpen")->shortcut(), QKeySequence("Ctrl+O"));
}

TEST_F(ShortcutsTest, AKeyTheCommandHoldsIsNeitherAskedNorDoubled)
{
    chooseCategory("Edit");
    // Undo is Edit's first command and already holds Ctrl+Z, so the key is in use but not by
    // another command.
    capture("Ctrl+Z");
    f().m_pAssignPushButton->click();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(keys("EditUndo"), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), QStringList{"Ctrl+Z"});
}

TEST_F(ShortcutsTest, NewKeysGoLastAndApplyStoresThemInThatOrder)
{
    chooseCategory("Edit");
    capture("Ctrl+Shift+Z");
    f().m_pAssignPushButton->click();
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), (QStringList{"Ctrl+Z", "Ctrl+Shift+Z"}));
    CNoticeRecorder notices;
    // The notice reaches the window's update, which copies the stored keys to the actions before
    // apply returns, so both can be checked straight away.
    panel->apply();
    EXPECT_EQ(notices.log, std::vector<std::string>{"CShortcuts"});
    QStringList stored;
    ASSERT_TRUE(Settings::CMainWindow::instance().shortcuts().find("EditUndo", stored));
    EXPECT_EQ(stored, (QStringList{"Ctrl+Z", "Ctrl+Shift+Z"}));
    EXPECT_EQ(window->action("EditUndo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Ctrl+Shift+Z")}));
    // Apply with nothing changed still announces.
    panel->apply();
    EXPECT_EQ(notices.log.size(), 2u);
}

TEST_F(ShortcutsTest, RemoveDropsEveryOccurrenceAndShowsTheCommandAgain)
{
    // The keys are set on the action and not in the store, with Ctrl+Y twice; reload builds the
    // working copy from the actions and keeps the duplicate.
    window->action("EditRedo")->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("F4"), QKeySequence("Ctrl+Y")});
    panel->reload();
    chooseCategory("Edit");
    chooseCommand("Redo");
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), (QStringList{"Ctrl+Y", "F4", "Ctrl+Y"}));
    f().m_pCurrentKeysListWidget->item(0)->setSelected(true);
    // With nothing selected the Remove button is disabled, and Qt ignores click() on a disabled
    // button, so the three keys remain.
    f().m_pCurrentKeysListWidget->clearSelection();
    EXPECT_FALSE(f().m_pRemovePushButton->isEnabled());
    f().m_pRemovePushButton->click();
    EXPECT_EQ(keys("EditRedo").size(), 3);
    // Selects the second Ctrl+Y. Removal goes by key and not by row, so the first one goes too and
    // F4 is left.
    f().m_pCurrentKeysListWidget->item(2)->setSelected(true);
    EXPECT_TRUE(f().m_pRemovePushButton->isEnabled());
    f().m_pRemovePushButton->click();
    EXPECT_EQ(keys("EditRedo"), QList<QKeySequence>{QKeySequence("F4")});
    EXPECT_EQ(rows(f().m_pCurrentKeysListWidget), QStringList{"F4"});
    EXPECT_EQ(f().m_pDescriptionLabel->text(), QStringLiteral("Tip of EditRedo"));
}

TEST_F(ShortcutsTest, RevertForgetsEditsAndTheCommandsKeepTheirKeys)
{
    chooseCategory("Edit");
    capture("Ctrl+Shift+Z");
    f().m_pAssignPushButton->click();
    CNoticeRecorder notices;
    // The working copy is read again from the commands, which the unsaved assignment had not
    // touched. The selection is dropped as well, so the command list is empty until a category is
    // chosen.
    panel->revert();
    EXPECT_TRUE(notices.log.empty());
    EXPECT_EQ(panel->currentAction(), nullptr);
    EXPECT_EQ(f().m_pCommandsListWidget->count(), 0);
    EXPECT_EQ(keys("EditUndo"), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    QStringList stored;
    Settings::CMainWindow::instance().shortcuts().find("EditUndo", stored);
    EXPECT_EQ(stored, QStringList{"Ctrl+Z"});
}

TEST_F(ShortcutsTest, TheDetailsListEveryWorkingKeyWithItsDescription)
{
    chooseCategory("Edit");
    capture("Ctrl+Shift+Z");
    f().m_pAssignPushButton->click();
    chooseCommand("Redo");
    f().m_pCurrentKeysListWidget->item(0)->setSelected(true);
    f().m_pRemovePushButton->click();
    // Giving F1 to two commands directly avoids the reassignment question, which would have taken
    // it from one of them.
    window->action("HelpAbout")->setShortcuts({QKeySequence("F1")});
    window->action("WindowCascade")->setShortcuts({QKeySequence("F1")});
    // Reload discards the edits made so far, including the removal of Redo's key, so Ctrl+Shift+Z
    // has to be assigned once more below.
    panel->reload();
    chooseCategory("Edit");
    capture("Ctrl+Shift+Z");
    f().m_pAssignPushButton->click();

    QList<QPair<QString, QString>> rowsSeen;
    // Runs in place of the modal loop. The texts are copied out because the dialog is examined
    // after the click has returned.
    dialogs.runDialog = [&](QDialog* d) {
        auto* details = dynamic_cast<ShortCutDetailsDlg*>(d);
        // An ASSERT macro returns without a value and cannot be used in a function returning int,
        // so the null case is handled separately.
        EXPECT_NE(details, nullptr);
        if (!details)
            return 0;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Shortcut Details"));
        QTreeWidget* tree = details->form().m_pTreeWidget;
        EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Shortcut"));
        EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Description"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rowsSeen.append({tree->topLevelItem(i)->text(0), tree->topLevelItem(i)->text(1)});
        return 1;
    };
    f().m_pDetailsPushButton->click();
    EXPECT_TRUE(rowsSeen.contains(qMakePair(QString("Ctrl+Shift+Z"), QString("Tip of EditUndo"))));
    EXPECT_TRUE(rowsSeen.contains(qMakePair(QString("F1"), QString("Tip of HelpAbout"))));
    EXPECT_TRUE(rowsSeen.contains(qMakePair(QString("F1"), QString("Tip of WindowCascade"))));
    int total = 0;
    for (const auto& entry : panel->workingCopy())
        total += entry.keys.size();
    // One row is expected per key and command: F1 on two commands counts twice, and a command
    // without keys adds no row.
    EXPECT_EQ(rowsSeen.size(), total);
}

TEST_F(ShortcutsTest, ACommandTheMainWindowDeletedIsPassedOver)
{
    chooseCategory("File");
    // The panel's working copy still has an entry for this command when the action is deleted.
    delete window->menu("FileRecentFiles")->actions().first();
    // Moving away and back makes the panel fill the File list again, now without the deleted
    // command.
    chooseCategory("Edit");
    chooseCategory("File");
    EXPECT_EQ(rows(f().m_pCommandsListWidget), (QStringList{"Open...", "Save As...", "Exit"}));
    CNoticeRecorder notices;
    panel->apply();
    EXPECT_EQ(notices.log, std::vector<std::string>{"CShortcuts"});
    // No runDialog is set, so the details dialog is counted and rejected; opening it must cope
    // with the deleted command's entry too.
    f().m_pDetailsPushButton->click();
    EXPECT_EQ(dialogs.dialogsRun, 1);
}

TEST_F(ShortcutsTest, AResetFollowedByOkKeepsTheCommandsKeys)
{
    Settings::CMainWindow::instance().shortcuts().set("FileOpen", {"Ctrl+K"});
    // set alone changes just the store; the notice makes the window put Ctrl+K on the command,
    // where reload finds it.
    Settings::CMainWindow::instance().shortcuts().notifySubscribers();
    panel->reload();
    // The reset leaves the commands' own keys as they are, and the reloaded working copy comes
    // from those, so Ctrl+K survives and apply writes it back to the store.
    Settings::resetAll();
    panel->reload();
    EXPECT_EQ(keys("FileOpen"), QList<QKeySequence>{QKeySequence("Ctrl+K")});
    panel->apply();
    EXPECT_EQ(window->action("FileOpen")->shortcut(), QKeySequence("Ctrl+K"));
}

} // namespace
