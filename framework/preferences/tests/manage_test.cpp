// The Manage Preferences page acts at once: an import or a factory reset
// replaces the section values and every page must show the new values before
// OK; a reset must also reach every window and the main window's shortcuts
// and toolbars, and declining a question must change nothing.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/settings/drawing.h>
#include <framework/preferences/exchangedialogs.h>
#include <framework/settings/mainwindow.h>
#include <framework/preferences/managepreferencespnl.h>
#include <framework/preferences/preferencesdlg.h>
#include <framework/settings/scene3d.h>
#include <framework/preferences/shortcutspnl.h>
#include <framework/preferences/toolbareditorpnl.h>
#include <framework/preferences/twodpanels.h>
#include <framework/preferences/viewingpanels.h>
#include <framework/settings/viewprefs.h>

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Zp5d;
using namespace Zp5d::Test;

namespace {

// Each test gets a dialog that is already shown, with its Manage page at hand. The tests set the
// answers in dialogs first and then click, because the click runs the question or file dialog
// before it returns. The panel pointers are borrowed from the dialog, and the fixture deletes
// neither them nor the dialog.
class ManageTest : public PrefsTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the dialog is built from the window it provides.
        PrefsTest::SetUp();
        dialog = new PreferencesDlg(window.get(), window.get());
        manage = static_cast<ManagePreferencesPnl*>(dialog->panel(PreferencesDlg::ManagePanel));
        dialog->show();
    }
    // The cast is unchecked, so the index and T must name the same page. A wrong pair still
    // compiles and then has undefined behaviour.
    template <class T>
    T* page(int index)
    {
        return static_cast<T*>(dialog->panel(index));
    }
    void writeFile(const QString& file, const QByteArray& text)
    {
        // The file object closes and flushes when the helper returns, so an import that follows
        // sees the whole text. A failed ASSERT here leaves only this helper; the calling test
        // carries on.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // The import dialog, answered by highlighting the file and accepting it.
    void importOnRun(const QString& file)
    {
        // The file name is captured by value because the lambda runs later, on the click, when the
        // argument of importOnRun is gone.
        dialogs.runDialog = [this, file](QDialog* d) {
            // Should some other dialog be run, the cast gives null, and the test records a failure
            // and rejects instead of using a wrong pointer.
            auto* import = dynamic_cast<Exchange::ImportPreferencesFileDlg*>(d);
            EXPECT_NE(import, nullptr);
            if (!import)
                return int(QDialog::Rejected);
            // Caption and filters are copied while the dialog exists, so the test can check them
            // after the click has returned.
            captions << d->windowTitle();
            filters = import->nameFilters();
            import->showFile(file);
            import->selectFile(file);
            import->accept();
            return d->result();
        };
    }
    // Reads the keys held by the Shortcuts page, which can differ from those on the window's
    // action. The first entry with a matching object name wins and entries without an action are
    // skipped. An empty list means either no match or a command without keys.
    QList<QKeySequence> workingKeys(const char* command)
    {
        for (const auto& entry : page<ShortcutsPnl>(PreferencesDlg::ShortcutsPanel)->workingCopy())
            if (entry.action && entry.action->objectName() == QLatin1String(command))
                return entry.keys;
        return {};
    }

    PreferencesDlg* dialog = nullptr;
    ManagePreferencesPnl* manage = nullptr;
    CScriptedDialogs dialogs;
    QTemporaryDir dir;
    QStringList captions;
    QStringList filters;
};

TEST_F(ManageTest, OffersFourCommandsAndHoldsNothingPending)
{
    EXPECT_EQ(manage->windowTitle(), QStringLiteral("Manage Preferences"));
    EXPECT_EQ(manage->form().m_pImportPushButton->text(), QStringLiteral("&Import..."));
    EXPECT_EQ(manage->form().m_pFactorySettingsPushButton->text(), QStringLiteral("&Factory Settings..."));
    EXPECT_EQ(manage->form().label_4->text(), QStringLiteral("Clear all recent files lists"));
    EXPECT_EQ(ManagePreferencesPnl::fileFilter(), QStringLiteral("Standard Preferences Files (*.spf)"));
    CNoticeRecorder notices;
    // These three calls have no edits to store, drop or read again here, so no section may be
    // notified.
    manage->apply();
    manage->revert();
    manage->reload();
    EXPECT_TRUE(notices.log.empty());
}

TEST_F(ManageTest, AnImportReloadsEveryPageAndCancelKeepsTheImportedValues)
{
    const QString file = dir.filePath("in.spf");
    // Both values differ from what the pages show otherwise, and the interval 5 lies below the
    // spin box minimum of 10, which separates the stored value from the displayed one.
    writeFile(file, "[Axis]\nVisibility=false\n[TwodPlot]\nMonitorTime=5\n");
    importOnRun(file);
    manage->form().m_pImportPushButton->click();
    EXPECT_EQ(captions, QStringList{"Import Preferences"});
    EXPECT_EQ(filters, QStringList{"Standard Preferences Files (*.spf)"});
    EXPECT_FALSE(page<AxisPropPnl>(PreferencesDlg::AxisPanel)->form().m_pVisibleCheckBox->isChecked());
    // An imported interval below the page's range shows as the bound.
    EXPECT_EQ(page<TwodPlotPnl>(PreferencesDlg::TwodPlotPanel)->form().mpMonitorTime->value(), 10);

    // Cancel drops only edits pending on pages. The import has already written to the sections, so
    // visibility stays false and the interval stays at 5.
    dialog->form().m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    EXPECT_EQ(Settings::C1D2DPlot::instance().monitorTime().value(), 5);
    // Apply stores what the page shows, so only now does the section move from 5 to the bounded
    // 10.
    dialog->form().m_pButtonBox->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(Settings::C1D2DPlot::instance().monitorTime().value(), 10);
}

TEST_F(ManageTest, AnImportThatImportsNothingLeavesPendingEditsAlone)
{
    // This edit exists only in the check box while the section still holds true. A needless reload
    // after the empty import would tick the box again.
    page<AxisPropPnl>(PreferencesDlg::AxisPanel)->form().m_pVisibleCheckBox->setChecked(false);
    manage->form().m_pImportPushButton->click();
    // No dialog answer was set up. The count shows that the dialog did run, so the untouched
    // values do not come from a click that had no effect.
    EXPECT_EQ(dialogs.dialogsRun, 1);
    EXPECT_FALSE(page<AxisPropPnl>(PreferencesDlg::AxisPanel)->form().m_pVisibleCheckBox->isChecked());
    EXPECT_TRUE(Settings::CAxis::instance().visibility().value());
}

TEST_F(ManageTest, AnExportWritesEveryPreferenceAndImportsBackUnchanged)
{
    const QString file = dir.filePath("all.spf");
    dialogs.runDialog = [&](QDialog* d) {
        captions << d->windowTitle();
        auto* exporter = dynamic_cast<Exchange::ExportPreferencesFileDlg*>(d);
        EXPECT_NE(exporter, nullptr);
        if (exporter) {
            exporter->selectFile(file);
            exporter->accept();
        }
        return d->result();
    };
    manage->form().m_pExportPushButton->click();
    EXPECT_EQ(captions, QStringList{"Export Preferences"});
    QTreeWidget tree;
    Settings::buildPreferenceTree(&tree);
    int leaves = 0;
    // Only tree items that carry a key are preferences; grouping items have an empty key and add
    // 0. The file must hold exactly as many keys as there are such items.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        leaves += (*it)->data(0, Settings::kKeyRole).toString().isEmpty() ? 0 : 1;
    // The export is opened with the toolkit's own ini format, so this check does not depend on the
    // checked reader.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys().size(), leaves);

    Settings::CProperties& properties = *Settings::CProperties::instance();
    // The font is copied before the import, because the section's value may be replaced by it.
    const QFont font = properties.font().value();
    CNoticeRecorder notices;
    importOnRun(file);
    manage->form().m_pImportPushButton->click();
    // The exchange format streams a font at an old stream version, which keeps
    // family, size and style but not every attribute the toolkit compares.
    EXPECT_TRUE(notices.log.empty() || notices.log == std::vector<std::string>{"CProperties"});
    EXPECT_EQ(properties.font().value().toString(), font.toString());
}

TEST_F(ManageTest, DecliningTheResetChangesNothing)
{
    // False is not the factory value, so a reset carried out despite the answer would show as
    // true.
    Settings::CAxis::instance().visibility().setValue(false);
    dialogs.answer = QMessageBox::No;
    CNoticeRecorder notices;
    manage->form().m_pFactorySettingsPushButton->click();
    // The check must stop the test here, since first() and front() below need at least one
    // recorded question.
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions.first(),
              QStringLiteral("This will reset all your preferences to their factory defaults.\n\nAre you sure?"));
    // Both the default and the escape button are No, so pressing Enter or Escape without reading
    // cannot reset anything.
    EXPECT_EQ(dialogs.defaultButtons.front(), QMessageBox::No);
    EXPECT_EQ(dialogs.escapeButtons.front(), QMessageBox::No);
    EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    EXPECT_TRUE(notices.log.empty());
}

TEST_F(ManageTest, TheResetReachesEveryWindowTheShortcutsAndTheToolbars)
{
    Settings::CMainWindow& main = Settings::CMainWindow::instance();
    Settings::CAxis::instance().visibility().setValue(false);
    // Setting a value does not by itself stand for telling the subscribers; each changed section
    // is notified explicitly so that the window takes up the new state.
    Settings::CAxis::instance().notifySubscribers();
    main.shortcuts().set("FileOpen", {"Ctrl+K"});
    main.shortcuts().notifySubscribers();
    main.toolbars().fileShown().setValue(false);
    main.toolbars().notifySubscribers();
    main.recentFiles().addFile("/data/a.tdr");
    dialog->reloadAll();
    // These checks prove that the window really left its factory state. Without them the later
    // expectations could hold even if the reset did nothing.
    ASSERT_EQ(window->action("FileOpen")->shortcut(), QKeySequence("Ctrl+K"));
    ASSERT_FALSE(window->bar("FileToolBar")->isVisible());
    // An edit still pending on a page must also be lost in the reset; the box is expected to be
    // ticked again below.
    page<CameraPropPnl>(PreferencesDlg::CameraPanel)->form().m_pScaleXCheckBox->setChecked(false);

    CNoticeRecorder notices;
    manage->form().m_pFactorySettingsPushButton->click();
    // Each section must notify exactly once: 0 would leave its subscribers stale, and 2 would mean
    // repeated work.
    for (const Settings::SSectionRef& section : Settings::allSections())
        EXPECT_EQ(notices.count(section.className), 1) << section.className;
    EXPECT_TRUE(Settings::CAxis::instance().visibility().value());
    EXPECT_TRUE(main.recentFiles().recentFiles().value().isEmpty());
    EXPECT_TRUE(page<AxisPropPnl>(PreferencesDlg::AxisPanel)->form().m_pVisibleCheckBox->isChecked());
    EXPECT_TRUE(page<CameraPropPnl>(PreferencesDlg::CameraPanel)->form().m_pScaleXCheckBox->isChecked());
    EXPECT_EQ(window->action("FileOpen")->shortcut(), QKeySequence("Ctrl+O"));
    // The page's working copy is checked apart from the window's action, because a stale Ctrl+K
    // here would be stored again by OK.
    EXPECT_EQ(workingKeys("FileOpen"), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_TRUE(window->bar("FileToolBar")->isVisible());
    QListWidget* bars = page<ToolbarEditorPnl>(PreferencesDlg::ToolbarsPanel)->form().m_pListWidget;
    EXPECT_EQ(bars->item(0)->checkState(), Qt::Checked);

    // OK applies the pages once more. Pages that still held the old state would undo the reset
    // now, so shortcut and toolbar are checked a second time.
    dialog->form().m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(window->action("FileOpen")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(window->bar("FileToolBar")->isVisible());
    EXPECT_TRUE(main.toolbars().fileShown().value());
}

TEST_F(ManageTest, ClearingRecentFilesTouchesNothingElseAndTellsNobody)
{
    Settings::CMainWindow& main = Settings::CMainWindow::instance();
    main.recentFiles().addFile("/data/a.tdr");
    // This changed value is a marker: if the command reset more than the recent files, it would
    // return to true.
    Settings::CAxis::instance().visibility().setValue(false);
    dialogs.answer = QMessageBox::No;
    manage->form().m_pRecentFilesPushButton->click();
    EXPECT_EQ(main.recentFiles().recentFiles().value().size(), 1);
    EXPECT_EQ(dialogs.questions.last(), QStringLiteral("This will clear all recent files lists.\n\nAre you sure?"));

    dialogs.answer = QMessageBox::Yes;
    // The recorder is created after the setup and just before the confirmed click, so its empty
    // log speaks for the clearing alone.
    CNoticeRecorder notices;
    manage->form().m_pRecentFilesPushButton->click();
    EXPECT_TRUE(main.recentFiles().recentFiles().value().isEmpty());
    EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    EXPECT_TRUE(notices.log.empty());
}

} // namespace
