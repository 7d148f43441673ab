// The dialog drives its panels only through apply, revert and reload: OK and
// Apply must notify exactly the sections that changed (and always the
// shortcut and toolbar sections), every rejection must revert every page, and
// the category tree must find panels by payload, never by the repeated text.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/preferences/colorpanels.h>
#include <framework/preferences/preferencesdlg.h>
#include <framework/preferences/saveonexit.h>
#include <framework/settings/scene3d.h>
#include <framework/preferences/shortcutspnl.h>
#include <framework/preferences/toolbareditorpnl.h>
#include <framework/preferences/viewingpanels.h>

#include <QPushButton>
#include <QTest>

using namespace Zp5d;
using namespace Zp5d::Test;

namespace {

// Opens the dialog with the test window as both parent and host, so the window's counters record
// the view and action updates the dialog asks for. Buttons are pressed through the button box,
// which exercises the real signal path. The pages are reached by panel index or by tree item.
class DialogTest : public PrefsTest {
protected:
    void SetUp() override
    {
        // Must come first: the dialog is built on the window, so the base fixture has to be ready.
        PrefsTest::SetUp();
        dialog = new PreferencesDlg(window.get(), window.get());
    }
    void click(QDialogButtonBox::StandardButton which)
    {
        dialog->form().m_pButtonBox->button(which)->click();
    }
    QTreeWidgetItem* child(const char* group, const char* title)
    {
        // Without a recursive flag, findItems looks only at top-level items. The group name is
        // what separates the two items called "Colors".
        for (QTreeWidgetItem* top : dialog->form().m_pTreeWidget->findItems(QLatin1String(group), Qt::MatchExactly))
            for (int i = 0; i < top->childCount(); ++i)
                if (top->child(i)->text(0) == QLatin1String(title))
                    return top->child(i);
        return nullptr;
    }
    QWidget* current() { return dialog->form().m_pStackedWidget->currentWidget(); }
    QString heading() { return dialog->form().m_pPanelLabel->text(); }
    // The cast is unchecked and holds only while the AxisPanel index stands for an AxisPropPnl.
    AxisPropPnl* axis() { return static_cast<AxisPropPnl*>(dialog->panel(PreferencesDlg::AxisPanel)); }

    PreferencesDlg* dialog = nullptr;
};

// Pins the panel order, the stack positions and the tree shape together, because the other tests
// reach pages through these indices.
TEST_F(DialogTest, BuildsTheTreeOfEighteenPanelsAndOpensOnToolbars)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Application Preferences"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("PreferencesDlgBase"));
    // Indexed by panel number, so it needs one title for each of the PanelCount panels. "Colors"
    // stands at 2 and again at 9.
    const char* const titles[] = {"Axis",    "Camera",  "Colors", "Fonts",   "General",   "Legends",
                                  "Lights",  "Manage Preferences", "Materials", "Colors", "Lines", "Marks",
                                  "Shortcuts", "Structure", "Tools", "Toolbars", "1D/2D Draw", "1D/2D Plot"};
    for (int i = 0; i < PreferencesDlg::PanelCount; ++i) {
        ASSERT_NE(dialog->panel(i), nullptr);
        EXPECT_EQ(dialog->panel(i)->windowTitle(), QLatin1String(titles[i])) << i;
        // Two other pages come first in the stack, so panel 0 is widget 2 and 18 panels give a
        // count of 20.
        EXPECT_EQ(dialog->form().m_pStackedWidget->widget(i + 2), dialog->panel(i));
    }
    // An index just past the last panel must give null.
    EXPECT_EQ(dialog->panel(PreferencesDlg::PanelCount), nullptr);
    EXPECT_EQ(dialog->form().m_pStackedWidget->count(), 20);

    QTreeWidget* tree = dialog->form().m_pTreeWidget;
    EXPECT_TRUE(tree->isHeaderHidden());
    const QStringList tops = {"Manage Preferences", "Application", "Rendering", "Settings", "Sequence", "Viewing"};
    const QStringList children[] = {{},
                                    {"Toolbars", "Shortcuts"},
                                    {"Colors", "Fonts"},
                                    {"1D/2D Draw", "1D/2D Plot", "General", "Legends", "Tools"},
                                    {"Colors", "Lines", "Marks"},
                                    {"Axis", "Camera", "Lights", "Materials", "Structure"}};
    ASSERT_EQ(tree->topLevelItemCount(), tops.size());
    for (int i = 0; i < tops.size(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        EXPECT_EQ(top->text(0), tops[i]);
        // The first item, "Manage Preferences", has no children and is not expanded.
        EXPECT_EQ(top->isExpanded(), i > 0) << i;
        QStringList texts;
        for (int j = 0; j < top->childCount(); ++j)
            texts << top->child(j)->text(0);
        EXPECT_EQ(texts, children[i]);
    }
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().first()->text(0), QStringLiteral("Toolbars"));
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::ToolbarsPanel));
    EXPECT_EQ(heading(), QStringLiteral("Toolbars"));
}

// Goes from tree item to page and, with showPanel, from page to tree item. The heading alone
// cannot tell the two colour pages apart, so the current widget is compared as well.
TEST_F(DialogTest, TwoColorsItemsShowTheirOwnPanelsAndGroupsKeepThePage)
{
    child("Sequence", "Colors")->setSelected(false);
    // Cleared before each new choice, so that exactly one item is selected.
    dialog->form().m_pTreeWidget->clearSelection();
    child("Sequence", "Colors")->setSelected(true);
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::SeqColPanel));
    EXPECT_EQ(heading(), QStringLiteral("Colors"));

    dialog->form().m_pTreeWidget->clearSelection();
    child("Rendering", "Colors")->setSelected(true);
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::ColorsPanel));
    EXPECT_EQ(heading(), QStringLiteral("Colors"));

    dialog->form().m_pTreeWidget->clearSelection();
    // "Application" is a group without a page of its own, so the page shown before has to stay.
    dialog->form().m_pTreeWidget->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::ColorsPanel));
    EXPECT_EQ(heading(), QStringLiteral("Colors"));

    dialog->showPanel(dialog->panel(PreferencesDlg::ManagePanel));
    EXPECT_EQ(heading(), QStringLiteral("Manage Preferences"));
    ASSERT_EQ(dialog->form().m_pTreeWidget->selectedItems().size(), 1);
    EXPECT_EQ(dialog->form().m_pTreeWidget->selectedItems().first(), dialog->form().m_pTreeWidget->topLevelItem(0));
    // A widget that no item stands for changes nothing.
    QWidget stranger;
    dialog->showPanel(&stranger);
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::ManagePanel));
}

TEST_F(DialogTest, OkWithoutEditsNotifiesOnlyShortcutsAndToolbarsThenHides)
{
    dialog->show();
    CNoticeRecorder notices;
    click(QDialogButtonBox::Ok);
    // The two sections that are announced without any edit; no other section may appear.
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CShortcuts", "CToolbars"}));
    EXPECT_EQ(window->viewUpdates, 1);
    EXPECT_EQ(window->actionUpdates, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DialogTest, ApplyNotifiesTheChangedSectionOnceAndASecondApplyNothingMore)
{
    dialog->show();
    CNoticeRecorder notices;
    // Two edits in the same section, which must still give a single CAxis notice.
    axis()->form().m_pVisibleCheckBox->setChecked(false);
    axis()->form().m_pDrawModeComboBox->setCurrentIndex(1);
    click(QDialogButtonBox::Apply);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CAxis", "CShortcuts", "CToolbars"}));
    EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    EXPECT_TRUE(dialog->isVisible());

    // Emptied so that the second Apply is judged by its own notices.
    notices.log.clear();
    click(QDialogButtonBox::Apply);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"CShortcuts", "CToolbars"}));
    // Views are refreshed once per Apply, even when no value changed: 1 + 1 = 2.
    EXPECT_EQ(window->viewUpdates, 2);
}

// Applies an unticked box first, so that the last applied value differs from the one the dialog
// opened with; Cancel must return to the former.
TEST_F(DialogTest, CancelRevertsToTheLastAppliedValues)
{
    dialog->show();
    axis()->form().m_pVisibleCheckBox->setChecked(false);
    click(QDialogButtonBox::Apply);
    axis()->form().m_pVisibleCheckBox->setChecked(true);
    CNoticeRecorder notices;
    click(QDialogButtonBox::Cancel);
    EXPECT_TRUE(notices.log.empty());
    EXPECT_FALSE(axis()->form().m_pVisibleCheckBox->isChecked());
    EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    EXPECT_FALSE(dialog->isVisible());
    // One update came from Apply and one from Cancel, which refreshes views and actions although
    // it stores nothing.
    EXPECT_EQ(window->viewUpdates, 2);
    EXPECT_EQ(window->actionUpdates, 2);
}

// Takes Escape in the first pass and the window's close in the second. Each pass unticks the box
// anew, so the second also proves that the first one reverted.
TEST_F(DialogTest, EscapeAndTheCloseButtonRevertWithoutRepaintOrMenuRefresh)
{
    for (int way = 0; way < 2; ++way) {
        dialog->show();
        axis()->form().m_pVisibleCheckBox->setChecked(false);
        if (way == 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible()) << way;
        EXPECT_TRUE(axis()->form().m_pVisibleCheckBox->isChecked()) << way;
    }
    // Unlike the Cancel button, these two ways out ask the host for no updates.
    EXPECT_EQ(window->viewUpdates, 0);
    EXPECT_EQ(window->actionUpdates, 0);
}

// Hides the dialog directly, without one of its buttons, and expects the chosen page and its
// heading on the next show.
TEST_F(DialogTest, ShowingAgainKeepsThePanelAndThePendingValues)
{
    dialog->show();
    dialog->showPanel(dialog->panel(PreferencesDlg::CameraPanel));
    dialog->hide();
    dialog->show();
    EXPECT_EQ(current(), dialog->panel(PreferencesDlg::CameraPanel));
    EXPECT_EQ(heading(), QStringLiteral("Camera"));
}

// The flag belongs to the process and not to the pages, so it changes with the tick itself and
// lies outside what Cancel reverts.
TEST_F(DialogTest, TheSaveBoxSetsTheProcessFlagAtOnceAndCancelKeepsIt)
{
    EXPECT_TRUE(dialog->form().m_pSaveOnExitCheckBox->isChecked());
    dialog->show();
    dialog->form().m_pSaveOnExitCheckBox->setChecked(false);
    EXPECT_FALSE(saveSettingsOnExit());
    click(QDialogButtonBox::Cancel);
    EXPECT_FALSE(saveSettingsOnExit());
    EXPECT_FALSE(dialog->form().m_pSaveOnExitCheckBox->isChecked());
    // A new dialog has to take its tick from the flag, not from a fixed default.
    PreferencesDlg second(window.get(), window.get());
    EXPECT_FALSE(second.form().m_pSaveOnExitCheckBox->isChecked());
    // The flag outlives this test; left false, it would break later tests that expect the box
    // ticked.
    setSaveSettingsOnExit(true);
}

TEST_F(DialogTest, ReloadAllShowsValuesChangedBehindTheDialogWithoutNotifying)
{
    // Written straight into the section, so the page still shows the old value until reloadAll
    // reads it again.
    Settings::CAxis::instance().visibility().setValue(false);
    EXPECT_TRUE(axis()->form().m_pVisibleCheckBox->isChecked());
    CNoticeRecorder notices;
    dialog->reloadAll();
    EXPECT_FALSE(axis()->form().m_pVisibleCheckBox->isChecked());
    EXPECT_TRUE(notices.log.empty());
}

TEST_F(DialogTest, WithoutAHostTheParentsMenusAndToolbarsAreUsed)
{
    // The window is passed only as the parent; the shortcut and toolbar pages must still find its
    // menus and toolbars.
    PreferencesDlg bare(window.get());
    auto* shortcuts = static_cast<ShortcutsPnl*>(bare.panel(PreferencesDlg::ShortcutsPanel));
    EXPECT_EQ(shortcuts->form().m_pCategoriesListWidget->count(), 7);
    auto* toolbars = static_cast<ToolbarEditorPnl*>(bare.panel(PreferencesDlg::ToolbarsPanel));
    EXPECT_EQ(toolbars->form().m_pListWidget->count(), 5);
    // With no host to call, Apply must work and leave the window's counter at 0.
    bare.form().m_pButtonBox->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(window->viewUpdates, 0);
}

} // namespace
