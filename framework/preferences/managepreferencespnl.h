#pragma once
// The Manage Preferences page: import and export of preference exchange
// files, the reset of every preference to its factory default and the
// clearing of the recent-files list. It edits no value itself; after an
// import or a reset every page of the dialog re-reads its values.

#include <framework/preferences/proppnlbase.h>

#include "ui_managepreferencespnlbase.h"

namespace Zp5d {

class PreferencesDlg;

class ManagePreferencesPnl : public PropPnlBase {
public:
    explicit ManagePreferencesPnl(PreferencesDlg* dialog);
    ~ManagePreferencesPnl() override;

    // Nothing is pending on this page.
    void apply() override {}
    void revert() override {}
    void reload() override {}

    Ui::ManagePreferencesPnlBase& form() { return m_form; }

    // The file dialogs' name filter: "Standard Preferences Files (*.spf)".
    static QString fileFilter();

private:
    void importClicked();
    void exportClicked();
    void factorySettingsClicked();
    void recentFilesClicked();
    bool confirmed(const QString& text);
    static void clearRecentFiles();

    Ui::ManagePreferencesPnlBase m_form;
    PreferencesDlg* m_pDialog;
};

} // namespace Zp5d
