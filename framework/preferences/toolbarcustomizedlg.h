#pragma once
// Chooses which buttons one main-window toolbar carries and in which order.
// Works on the live toolbar: Apply and OK rebuild it at once and store its
// button list in the toolbar's item (object names, "" for a separator)
// without notifying; the main window rebuilds from the stored lists at the
// toolbar section's next notice.

#include "ui_toolbarcustomizedlgbase.h"

#include <framework/settings/item.h>

#include <QDialog>
#include <QList>
#include <QPointer>

#include <map>

class QAction;
class QListWidgetItem;
class QToolBar;

namespace Zp5d {

class ToolBarCustomizeDlg : public QDialog {
public:
    // List entry types: the toolkit's first user type plus 1 and plus 2.
    static constexpr int kSeparatorType = QListWidgetItem::UserType + 1;
    static constexpr int kActionType = QListWidgetItem::UserType + 2;

    ToolBarCustomizeDlg(QWidget* parent, QToolBar* toolBar, const QList<QAction*>& actions,
                        Settings::TItem<QStringList>* item);
    ~ToolBarCustomizeDlg() override;

    void accept() override;

    Ui::ToolBarCustomizeDlgBase& form() { return m_form; }
    // What Apply does (also the first step of OK).
    void applyChanges();
    // What Reset does.
    void resetClicked();

private:
    void fillLists();
    void availableSelectionChanged();
    void currentSelectionChanged();
    void addClicked();
    void removeClicked();
    void moveUpClicked();
    void moveDownClicked();
    void moveCurrent(int step);
    void refreshButtons();
    QListWidgetItem* actionEntry(QAction* action);
    // Deletes the separators this dialog made that the toolbar no longer shows
    // and Reset no longer needs.
    void dropUnusedSeparators();

    Ui::ToolBarCustomizeDlgBase m_form;
    QPointer<QToolBar> m_pToolBar;
    Settings::TItem<QStringList>* m_pItem;
    QList<QPointer<QAction>> m_actions;
    QList<QPointer<QAction>> m_toolBarActions;
    std::map<const QListWidgetItem*, QPointer<QAction>> m_itemActions;
    QList<QPointer<QAction>> m_madeSeparators;
    bool m_filling = true;
};

} // namespace Zp5d
