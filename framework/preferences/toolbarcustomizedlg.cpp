/*
 * Edits one toolbar through two lists, the actions on offer and the toolbar's present content, and
 * writes the result back to the live toolbar. fillLists builds both lists and records the
 * toolbar's actions in m_toolBarActions. The add, remove and move handlers then only shift list
 * entries, and the toolbar stays as it is until applyChanges rebuilds it from the current list.
 * m_itemActions ties an entry to its action by address, so an entry keeps its action while it
 * moves between the lists. resetClicked puts the recorded actions back and fills the lists anew.
 */
#include <framework/preferences/toolbarcustomizedlg.h>

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolBar>

namespace Zp5d {

ToolBarCustomizeDlg::ToolBarCustomizeDlg(QWidget* parent, QToolBar* toolBar, const QList<QAction*>& actions,
                                         Settings::TItem<QStringList>* item)
    : QDialog(parent)
    , m_pToolBar(toolBar)
    , m_pItem(item)
{
    // Held as QPointer, so an action destroyed while the dialog is open reads as null and can be
    // skipped.
    for (QAction* action : actions)
        m_actions.append(action);
    m_filling = true;
    m_form.setupUi(this);
    setWindowTitle(QStringLiteral("%1 : %2").arg(windowTitle(), toolBar ? toolBar->windowTitle() : QString()));
    // Filled before the signals are connected, so the first filling calls no handler.
    fillLists();

    connect(m_form.m_pAvailableListWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { availableSelectionChanged(); });
    connect(m_form.m_pCurrentListWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { currentSelectionChanged(); });
    connect(m_form.m_pAddPushButton, &QPushButton::clicked, this, [this]() { addClicked(); });
    connect(m_form.m_pRemovePushButton, &QPushButton::clicked, this, [this]() { removeClicked(); });
    connect(m_form.m_pMoveUpPushButton, &QPushButton::clicked, this, [this]() { moveUpClicked(); });
    connect(m_form.m_pMoveDownPushButton, &QPushButton::clicked, this, [this]() { moveDownClicked(); });
    connect(m_form.m_pButtonBox, &QDialogButtonBox::accepted, this, [this]() { accept(); });
    connect(m_form.m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // button() returns null when the form's button box has no such standard button.
    if (QPushButton* apply = m_form.m_pButtonBox->button(QDialogButtonBox::Apply))
        connect(apply, &QPushButton::clicked, this, [this]() { applyChanges(); });
    if (QPushButton* reset = m_form.m_pButtonBox->button(QDialogButtonBox::Reset))
        connect(reset, &QPushButton::clicked, this, [this]() { resetClicked(); });
}

ToolBarCustomizeDlg::~ToolBarCustomizeDlg() = default;

void ToolBarCustomizeDlg::accept()
{
    applyChanges();
    QDialog::accept();
}

QListWidgetItem* ToolBarCustomizeDlg::actionEntry(QAction* action)
{
    // The entry belongs to no list yet; the caller must add it to one, which then owns it. Without
    // the map line below, applyChanges would skip the entry.
    auto* entry = new QListWidgetItem(action->icon(), action->iconText(), nullptr, kActionType);
    m_itemActions[entry] = action;
    return entry;
}

void ToolBarCustomizeDlg::fillLists()
{
    // Reset refills lists whose signals are already connected; the flag makes the selection
    // handlers return until the buttons are set below.
    m_filling = true;
    m_toolBarActions.clear();
    m_itemActions.clear();
    m_form.m_pAvailableListWidget->clear();
    m_form.m_pCurrentListWidget->clear();

    QList<QAction*> onToolBar;
    if (m_pToolBar) {
        for (QAction* action : m_pToolBar->actions()) {
            if (!action)
                continue;
            onToolBar.append(action);
            // This is what Reset restores. Apply does not touch the list, so Reset after several
            // Applies still goes back to the content recorded here.
            m_toolBarActions.append(action);
            if (action->isSeparator())
                m_form.m_pCurrentListWidget->addItem(new QListWidgetItem(
                    QCoreApplication::translate("ToolBarCustomizeDlg", "Separator"), nullptr, kSeparatorType));
            else
                m_form.m_pCurrentListWidget->addItem(actionEntry(action));
        }
    }
    // Row 0 of the available list is the separator template, and addClicked recognises it by that
    // row alone.
    m_form.m_pAvailableListWidget->addItem(new QListWidgetItem(
        QCoreApplication::translate("ToolBarCustomizeDlg", "Separator"), nullptr, kSeparatorType));
    for (const QPointer<QAction>& action : m_actions) {
        // An action needs an object name to be offered, since the stored button list identifies
        // actions by name and uses the empty string for a separator. Actions already on the
        // toolbar appear only in the current list.
        if (!action || action->isSeparator() || action->objectName().isEmpty() || onToolBar.contains(action))
            continue;
        m_form.m_pAvailableListWidget->addItem(actionEntry(action));
    }
    m_form.m_pAddPushButton->setEnabled(false);
    m_form.m_pRemovePushButton->setEnabled(false);
    m_form.m_pMoveUpPushButton->setEnabled(false);
    m_form.m_pMoveDownPushButton->setEnabled(false);
    m_filling = false;
}

void ToolBarCustomizeDlg::availableSelectionChanged()
{
    if (m_filling)
        return;
    m_form.m_pAddPushButton->setEnabled(!m_form.m_pAvailableListWidget->selectedItems().isEmpty());
}

void ToolBarCustomizeDlg::currentSelectionChanged()
{
    if (m_filling)
        return;
    QListWidget* list = m_form.m_pCurrentListWidget;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // With three entries, row 0 allows only moving down, row 1 both ways and row 2 only moving up;
    // a lone entry allows neither. No selection gives -1, which disables all three buttons.
    const int row = selected.isEmpty() ? -1 : list->row(selected.first());
    const int count = list->count();
    m_form.m_pRemovePushButton->setEnabled(row >= 0);
    m_form.m_pMoveUpPushButton->setEnabled(row > 0);
    m_form.m_pMoveDownPushButton->setEnabled(row >= 0 && row < count - 1);
}

void ToolBarCustomizeDlg::addClicked()
{
    QListWidget* available = m_form.m_pAvailableListWidget;
    const QList<QListWidgetItem*> selected = available->selectedItems();
    if (selected.isEmpty())
        return;
    const int r = available->row(selected.first());
    // The new entry goes in front of the current row; with no current row, currentRow() is -1 and
    // the entry goes to the top.
    const int c = qMax(0, m_form.m_pCurrentListWidget->currentRow());
    QListWidgetItem* entry = nullptr;
    // The template stays in place and a fresh separator is made, so separators can be added
    // repeatedly, while an action entry leaves the available list.
    if (r == 0)
        entry = new QListWidgetItem(QCoreApplication::translate("ToolBarCustomizeDlg", "Separator"), nullptr,
                                    kSeparatorType);
    else
        entry = available->takeItem(r);
    m_form.m_pCurrentListWidget->insertItem(c, entry);
    refreshButtons();
}

void ToolBarCustomizeDlg::removeClicked()
{
    QListWidget* current = m_form.m_pCurrentListWidget;
    const QList<QListWidgetItem*> selected = current->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem hands over ownership, so the entry must be deleted or put into the other list.
    QListWidgetItem* entry = current->takeItem(current->row(selected.first()));
    if (entry->type() != kActionType) {
        delete entry;
    } else {
        // Never above the "Separator" entry at the top.
        const int row = qMax(1, m_form.m_pAvailableListWidget->currentRow());
        m_form.m_pAvailableListWidget->insertItem(row, entry);
    }
    refreshButtons();
}

void ToolBarCustomizeDlg::moveCurrent(int step)
{
    QListWidget* current = m_form.m_pCurrentListWidget;
    const QList<QListWidgetItem*> selected = current->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = current->row(selected.first());
    const int target = row + step;
    if (target < 0 || target >= current->count())
        return;
    // The target needs no correction for the removed entry: with A, B, C, moving A down takes row
    // 0, leaves B, C and inserts at 1, giving B, A, C.
    QListWidgetItem* entry = current->takeItem(row);
    current->insertItem(target, entry);
    current->setCurrentItem(entry);
    refreshButtons();
}

// The lists emit their selection signals while an entry is taken out, when
// rows still count the entry; the buttons are set again once it has moved.
void ToolBarCustomizeDlg::refreshButtons()
{
    availableSelectionChanged();
    currentSelectionChanged();
}

void ToolBarCustomizeDlg::moveUpClicked() { moveCurrent(-1); }

void ToolBarCustomizeDlg::moveDownClicked() { moveCurrent(1); }

void ToolBarCustomizeDlg::applyChanges()
{
    if (!m_pToolBar)
        return;
    // clear() takes the actions off the toolbar without deleting them; the loop puts back those in
    // the list, in row order.
    m_pToolBar->clear();
    QStringList buttons;
    QListWidget* current = m_form.m_pCurrentListWidget;
    for (int row = 0; row < current->count(); ++row) {
        const QListWidgetItem* entry = current->item(row);
        if (entry->type() == kSeparatorType) {
            // addSeparator creates a new action owned by the toolbar, so it is noted here for
            // dropUnusedSeparators to delete once a later rebuild replaces it.
            m_madeSeparators.append(m_pToolBar->addSeparator());
            buttons.append(QString());
            continue;
        }
        auto found = m_itemActions.find(entry);
        if (found == m_itemActions.end() || !found->second)
            continue;
        m_pToolBar->addAction(found->second);
        buttons.append(found->second->objectName());
    }
    if (m_pItem)
        m_pItem->setValue(buttons);
    // Runs after the rebuild, so that the new separators count as shown.
    dropUnusedSeparators();
}

void ToolBarCustomizeDlg::resetClicked()
{
    if (m_pToolBar) {
        // The toolbar is restored before fillLists runs, because fillLists empties
        // m_toolBarActions and records the toolbar afresh.
        m_pToolBar->clear();
        for (const QPointer<QAction>& action : m_toolBarActions)
            if (action)
                m_pToolBar->addAction(action);
    }
    fillLists();
    dropUnusedSeparators();
}

void ToolBarCustomizeDlg::dropUnusedSeparators()
{
    const QList<QAction*> shown = m_pToolBar ? m_pToolBar->actions() : QList<QAction*>();
    // Runs backwards because removeAt shifts the later indexes. A separator already destroyed
    // elsewhere reads as null; its slot is removed and the delete does nothing.
    for (int i = m_madeSeparators.size() - 1; i >= 0; --i) {
        QAction* separator = m_madeSeparators[i];
        if (separator && (shown.contains(separator) || m_toolBarActions.contains(separator)))
            continue;
        m_madeSeparators.removeAt(i);
        delete separator;
    }
}

} // namespace Zp5d
