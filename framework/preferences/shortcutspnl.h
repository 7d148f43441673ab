#pragma once
// The Shortcuts page: lists the commands of the main window's menus by
// category, captures a key and assigns it to a command or removes one. Edits
// collect in a working copy; apply stores it in the shortcuts section and
// announces the section, whose subscriber (the main window) puts the stored
// keys on its commands.

#include <framework/preferences/proppnlbase.h>
#include <framework/preferences/shortcutdetailsdlg.h>

#include "ui_shortcutspnlbase.h"

#include <QMenu>
#include <QPair>

#include <map>

class QLineEdit;
class QListWidgetItem;

namespace Zp5d {

class PreferencesHost;

class ShortcutsPnl : public PropPnlBase {
public:
    ShortcutsPnl(QWidget* parent, PreferencesHost& host);
    ~ShortcutsPnl() override;

    void apply() override;
    void revert() override;
    void reload() override;

    Ui::ShortcutsPnlBase& form() { return m_form; }
    QLineEdit* captureField() const { return m_pShortCutLineEdit; }
    const ShortcutWorkingCopy& workingCopy() const { return m_ActionShortcuts; }
    QAction* currentAction() const { return m_pCurrentAction; }

    // Data roles of the list rows.
    static constexpr int kCommandRole = Qt::UserRole + 2;
    static constexpr int kMenuRole = Qt::UserRole + 3;

private:
    using CommandList = QList<QPair<QPointer<QAction>, QString>>;
    struct SMenuCommands {
        QPointer<QMenu> menu;
        CommandList commands;
    };

    void readShortcuts();
    void collectActions(QMenu* menu, const QString& prefix, CommandList& commands);
    QAction* findActionWithShortcut(const QKeySequence& key);
    SCommandKeys* workingEntry(QAction* action);
    QAction* commandOf(const QListWidgetItem* row);

    void categorySelectionChanged();
    void commandSelectionChanged();
    void currentKeySelectionChanged();
    void assignShortcut();
    void removeShortcut();
    void showDetails();

    Ui::ShortcutsPnlBase m_form;
    QLineEdit* m_pShortCutLineEdit = nullptr;
    QPointer<QAction> m_pCurrentAction;
    std::vector<SMenuCommands> m_MenuActions;
    ShortcutWorkingCopy m_ActionShortcuts;
    std::map<const QListWidgetItem*, QKeySequence> m_ItemShortcuts;
    PreferencesHost& m_host;
};

} // namespace Zp5d
