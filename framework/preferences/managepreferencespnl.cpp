/*
 * Connects the buttons of the page to the exchange file dialogs and to resets that act on the
 * shared settings at once, without waiting for an apply. Import and factory reset change values
 * that other pages display, so they end by reloading the dialog; export and clearing the recent
 * files do not. The two clearing actions ask through confirmed first and change nothing when the
 * answer is no.
 */
#include <framework/preferences/managepreferencespnl.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/preferences/exchangedialogs.h>
#include <framework/preferences/preferencesdlg.h>

#include <framework/settings/mainwindow.h>
#include <framework/views/viewrun.h>
#include <framework/settings/materials.h>
#include <framework/settings/publisher.h>
#include <framework/settings/store.h>

#include <QCoreApplication>

namespace Zp5d {

namespace {
// The class has no Q_OBJECT macro, so its own tr would look under a base class's context; the
// context is named here instead.
QString trManage(const char* text) { return QCoreApplication::translate("ManagePreferencesPnl", text); }
} // namespace

ManagePreferencesPnl::ManagePreferencesPnl(PreferencesDlg* dialog)
    : PropPnlBase(dialog)
    , m_pDialog(dialog)
{
    m_form.setupUi(this);
    setWindowTitle(trManage("Manage Preferences"));
    connect(m_form.m_pImportPushButton, &QPushButton::clicked, this, [this]() { importClicked(); });
    connect(m_form.m_pExportPushButton, &QPushButton::clicked, this, [this]() { exportClicked(); });
    connect(m_form.m_pFactorySettingsPushButton, &QPushButton::clicked, this, [this]() { factorySettingsClicked(); });
    connect(m_form.m_pRecentFilesPushButton, &QPushButton::clicked, this, [this]() { recentFilesClicked(); });
}

ManagePreferencesPnl::~ManagePreferencesPnl() = default;

// Only the words are translated. The pattern is added afterwards, so no translation can alter it.
QString ManagePreferencesPnl::fileFilter()
{
    return QCoreApplication::translate("File Dialog", "Standard Preferences Files") + QStringLiteral(" (*.spf)");
}

void ManagePreferencesPnl::importClicked()
{
    Exchange::ImportPreferencesFileDlg dialog(this, trManage("Import Preferences"), QString(), fileFilter());
    runDialogOverNoView(&dialog);
    // The pages are reloaded only if a preference was really taken over, however the dialog was
    // closed.
    if (dialog.imported() && m_pDialog)
        m_pDialog->reloadAll();
}

void ManagePreferencesPnl::exportClicked()
{
    Exchange::ExportPreferencesFileDlg dialog(this, trManage("Export Preferences"), QString(), fileFilter());
    runDialogOverNoView(&dialog);
}

bool ManagePreferencesPnl::confirmed(const QString& text)
{
    // The question carries the title of the top-level window, not that of this page.
    return askYesNo(kNoView, this, window()->windowTitle(), text);
}

void ManagePreferencesPnl::factorySettingsClicked()
{
    if (!confirmed(trManage("This will reset all your preferences to their factory defaults.\n\nAre you sure?")))
        return;
    Settings::resetAll();
    clearRecentFiles();
    // The reset itself tells only the materials' subscribers. Every other
    // section is told here, before the pages re-read, so that the views show
    // the defaults and the main window puts the default shortcuts and
    // toolbars in place, which the shortcut and toolbar pages read back.
    CPublisher* materials = &Settings::CMaterials::instance();
    // The address is held as a CPublisher pointer to compare with section.publisher; skipping it
    // keeps the materials' subscribers from being told twice.
    for (const Settings::SSectionRef& section : Settings::allSections())
        if (section.publisher != materials)
            section.publisher->notifySubscribers();
    if (m_pDialog)
        m_pDialog->reloadAll();
}

void ManagePreferencesPnl::recentFilesClicked()
{
    if (!confirmed(trManage("This will clear all recent files lists.\n\nAre you sure?")))
        return;
    clearRecentFiles();
}

// Asks nothing itself, so callers must have the user's consent first.
void ManagePreferencesPnl::clearRecentFiles() { Settings::CMainWindow::instance().recentFiles().clear(); }

} // namespace Zp5d
