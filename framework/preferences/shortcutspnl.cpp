/*
 * Turns the menus of the host's main window into categories and commands and edits the commands'
 * keys in a private copy, m_ActionShortcuts. Choosing a category fills the command list, choosing
 * a command fills the key list and sets m_pCurrentAction, and assigning or removing a key then
 * works on that action's entry. Nothing here changes an action directly: apply hands the copy to
 * the settings section, while revert and reload discard it by reading the menus again.
 * m_ItemShortcuts ties the visible key rows to their sequences and has to be emptied whenever
 * those rows are.
 */
#include <framework/preferences/shortcutspnl.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/preferences/preferenceshost.h>

#include <framework/settings/mainwindow.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace Zp5d {

namespace {

// Takes the text by value because remove edits in place; "Save &As" comes back as "Save As".
QString withoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }

// The key-capture field: a key pressed here becomes its text, never an edit.
class ShortCutLineEdit : public QLineEdit {
public:
    explicit ShortCutLineEdit(ShortcutsPnl* panel)
        : QLineEdit(panel)
        , m_pPanel(panel)
    {
    }
    ~ShortCutLineEdit() override = default;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QPushButton* assign = m_pPanel->form().m_pAssignPushButton;
        // Off until a complete key has arrived, so a lone modifier cannot leave an older text in
        // the field ready to assign.
        assign->setEnabled(false);
        int key = event->key();
        // A modifier sends its own key press before the key it accompanies; returning here keeps
        // the field from showing half a combination.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
            key == Qt::Key_unknown)
            return;
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // The modifiers are merged into the key code, the single number QKeySequence takes:
        // Ctrl+Shift+S becomes Key_S with SHIFT and CTRL set.
        if (modifiers & Qt::ShiftModifier)
            key |= Qt::SHIFT;
        if (modifiers & Qt::ControlModifier)
            key |= Qt::CTRL;
        if (modifiers & Qt::AltModifier)
            key |= Qt::ALT;
        if (modifiers & Qt::MetaModifier)
            key |= Qt::META;
        // assignShortcut parses this text back, so both sides must use NativeText.
        setText(QKeySequence(key).toString(QKeySequence::NativeText));
        assign->setEnabled(true);
    }

private:
    ShortcutsPnl* m_pPanel;
};

QObject* objectOf(const QListWidgetItem* row, int role) { return row->data(role).value<QObject*>(); }

} // namespace

ShortcutsPnl::ShortcutsPnl(QWidget* parent, PreferencesHost& host)
    : PropPnlBase(parent)
    , m_host(host)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("ShortcutsPnl", "Shortcuts"));
    connect(m_form.m_pCommandsListWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { commandSelectionChanged(); });
    connect(m_form.m_pAssignPushButton, &QPushButton::clicked, this, [this]() { assignShortcut(); });
    connect(m_form.m_pRemovePushButton, &QPushButton::clicked, this, [this]() { removeShortcut(); });
    connect(m_form.m_pDetailsPushButton, &QPushButton::clicked, this, [this]() { showDetails(); });
    connect(m_form.m_pCategoriesListWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { categorySelectionChanged(); });
    connect(m_form.m_pCurrentKeysListWidget, &QListWidget::itemSelectionChanged, this,
            [this]() { currentKeySelectionChanged(); });
    // Needs setupUi to have run, since the layout it joins is created there.
    m_pShortCutLineEdit = new ShortCutLineEdit(this);
    m_form.m_pShortcutLayout->insertWidget(1, m_pShortCutLineEdit);
    m_form.m_pAssignPushButton->setEnabled(false);
    readShortcuts();
}

ShortcutsPnl::~ShortcutsPnl() = default;

// Appends the menu's own commands first, then those of its submenus with the submenu title in
// front: "&In" in a submenu "&Zoom" is listed as "Zoom->In". The list is only added to, so the
// caller supplies an empty one.
void ShortcutsPnl::collectActions(QMenu* menu, const QString& prefix, CommandList& commands)
{
    for (QAction* action : menu->actions()) {
        // An action that opens a submenu is no command itself; the submenu's contents come in
        // through the loop below.
        if (!action || action->isSeparator() || action->menu())
            continue;
        commands.append(qMakePair(QPointer<QAction>(action), prefix + withoutAmpersands(action->text())));
    }
    // Submenus are found by object parentage, not through the actions, and one without an object
    // name is passed over.
    for (QMenu* submenu : menu->findChildren<QMenu*>(QString(), Qt::FindChildrenRecursively))
        if (!submenu->objectName().isEmpty())
            collectActions(submenu, QStringLiteral("%1%2->").arg(prefix, withoutAmpersands(submenu->title())),
                           commands);
}

// Starts again from the keys the actions carry now, so edits that were not applied are lost.
// Without a main window the lists simply stay empty.
void ShortcutsPnl::readShortcuts()
{
    m_form.m_pCategoriesListWidget->clear();
    m_form.m_pCommandsListWidget->clear();
    m_form.m_pCurrentKeysListWidget->clear();
    // The keys of this map are addresses of rows that the clear above has deleted.
    m_ItemShortcuts.clear();
    m_MenuActions.clear();
    m_ActionShortcuts.clear();
    // Until a command is chosen again, assignShortcut and removeShortcut find no entry and return.
    m_pCurrentAction = nullptr;

    QWidget* root = m_host.mainWindow();
    if (!root)
        return;
    QList<QMenu*> categories;
    for (QMenu* menu : root->findChildren<QMenu*>(QString(), Qt::FindChildrenRecursively))
        if (!menu->objectName().isEmpty())
            categories.append(menu);
    // A menu that lies below another named menu is not a category of its own: with "Recent" inside
    // "File", only "File" remains.
    QList<QMenu*> nested;
    for (QMenu* menu : categories)
        nested += menu->findChildren<QMenu*>(QString(), Qt::FindChildrenRecursively);
    categories.erase(std::remove_if(categories.begin(), categories.end(),
                                    [&](QMenu* menu) { return nested.contains(menu); }),
                     categories.end());

    for (QMenu* menu : categories) {
        CommandList commands;
        collectActions(menu, QString(), commands);
        auto* row = new QListWidgetItem(withoutAmpersands(menu->title()), m_form.m_pCategoriesListWidget);
        row->setData(kMenuRole, QVariant::fromValue<QObject*>(menu));
        // One entry per action, however often it is listed; with two, an edit would reach only the
        // first.
        for (const auto& command : commands)
            if (!workingEntry(command.first))
                m_ActionShortcuts.push_back({command.first, command.first->shortcuts()});
        m_MenuActions.push_back({menu, commands});
    }
}

// The result points into m_ActionShortcuts, so it must not be kept across anything that may
// rebuild the copy.
SCommandKeys* ShortcutsPnl::workingEntry(QAction* action)
{
    // A deleted action reads as null in its QPointer, so a null argument would otherwise match
    // such a dead entry.
    if (!action)
        return nullptr;
    for (SCommandKeys& entry : m_ActionShortcuts)
        if (entry.action == action)
            return &entry;
    return nullptr;
}

QAction* ShortcutsPnl::commandOf(const QListWidgetItem* row)
{
    // A pointer from a row counts only while the working copy still holds the command.
    auto* action = qobject_cast<QAction*>(objectOf(row, kCommandRole));
    SCommandKeys* entry = workingEntry(action);
    return entry ? entry->action.data() : nullptr;
}

QAction* ShortcutsPnl::findActionWithShortcut(const QKeySequence& key)
{
    // Entries of deleted actions are skipped, which leaves their keys free to assign.
    for (SCommandKeys& entry : m_ActionShortcuts)
        if (entry.action && entry.keys.contains(key))
            return entry.action;
    return nullptr;
}

void ShortcutsPnl::categorySelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_form.m_pCategoriesListWidget->selectedItems();
    if (selected.isEmpty())
        return;
    QObject* menu = objectOf(selected.first(), kMenuRole);
    // The row's pointer serves only as an address to compare; a destroyed menu reads as null in
    // its QPointer and matches nothing.
    auto found = std::find_if(m_MenuActions.begin(), m_MenuActions.end(), [&](const SMenuCommands& entry) {
        return entry.menu && entry.menu.data() == menu;
    });
    if (found == m_MenuActions.end())
        return;
    m_form.m_pCommandsListWidget->clear();
    for (const auto& command : found->commands) {
        if (!command.first)
            continue;
        auto* row = new QListWidgetItem(command.second, m_form.m_pCommandsListWidget);
        row->setData(kCommandRole, QVariant::fromValue<QObject*>(command.first.data()));
    }
    // Selecting the first command lets commandSelectionChanged fill the key list without a further
    // click.
    if (m_form.m_pCommandsListWidget->count() > 0) {
        m_form.m_pCommandsListWidget->setCurrentRow(0);
        m_form.m_pCommandsListWidget->item(0)->setSelected(true);
    }
}

void ShortcutsPnl::commandSelectionChanged()
{
    m_form.m_pDescriptionLabel->clear();
    const QList<QListWidgetItem*> selected = m_form.m_pCommandsListWidget->selectedItems();
    QAction* action = selected.isEmpty() ? nullptr : commandOf(selected.first());
    // With no command selected, the key list and m_pCurrentAction keep their last state;
    // removeShortcut relies on this when it deselects for a moment.
    if (!action)
        return;
    m_form.m_pCurrentKeysListWidget->clear();
    m_ItemShortcuts.clear();
    for (const QKeySequence& key : workingEntry(action)->keys) {
        auto* row = new QListWidgetItem(key.toString(QKeySequence::PortableText), m_form.m_pCurrentKeysListWidget);
        m_ItemShortcuts[row] = key;
    }
    m_pCurrentAction = action;
    m_form.m_pDescriptionLabel->setText(action->toolTip());
}

void ShortcutsPnl::currentKeySelectionChanged()
{
    m_form.m_pRemovePushButton->setEnabled(!m_form.m_pCurrentKeysListWidget->selectedItems().isEmpty());
}

void ShortcutsPnl::assignShortcut()
{
    SCommandKeys* current = workingEntry(m_pCurrentAction);
    if (!current)
        return;
    const QString text = m_pShortCutLineEdit->text();
    const QKeySequence key = QKeySequence::fromString(text, QKeySequence::NativeText);
    if (key.isEmpty())
        return;
    QAction* holder = findActionWithShortcut(key);
    // A free key gives a null holder, which cannot equal current->action, because workingEntry
    // never matches a null action.
    if (holder == current->action) {
        // Already this command's key: nothing to move, no question to ask.
        m_pShortCutLineEdit->clear();
        m_form.m_pInfoLabel->clear();
        m_form.m_pAssignPushButton->setEnabled(false);
        return;
    }
    if (holder) {
        const QString question =
            QCoreApplication::translate("ShortcutsPnl", "This shortcut is already assigned. Do you want to reassign it?");
        if (!askYesNo(kNoView, this, window()->windowTitle(), question, QMessageBox::Yes))
            return;
        workingEntry(holder)->keys.removeAll(key);
        // Looked up afresh, since the earlier pointer would dangle if the copy had been rebuilt
        // while the question was open.
        current = workingEntry(m_pCurrentAction);
        if (!current)
            return;
    }
    // Row, map and entry change together; removeShortcut later finds the key through the row.
    auto* row = new QListWidgetItem(text, m_form.m_pCurrentKeysListWidget);
    m_ItemShortcuts[row] = key;
    current->keys.append(key);
    m_pShortCutLineEdit->clear();
    m_form.m_pInfoLabel->clear();
    m_form.m_pAssignPushButton->setEnabled(false);
}

void ShortcutsPnl::removeShortcut()
{
    const QList<QListWidgetItem*> selected = m_form.m_pCurrentKeysListWidget->selectedItems();
    SCommandKeys* current = workingEntry(m_pCurrentAction);
    if (selected.isEmpty() || !current)
        return;
    auto found = m_ItemShortcuts.find(selected.first());
    if (found == m_ItemShortcuts.end())
        return;
    current->keys.removeAll(found->second);
    // Leaving the row and coming back changes the selection, so commandSelectionChanged rebuilds
    // the key list from the shortened entry. Setting the same row again would signal nothing.
    const int row = m_form.m_pCommandsListWidget->currentRow();
    m_form.m_pCommandsListWidget->setCurrentRow(-1);
    m_form.m_pCommandsListWidget->setCurrentRow(row);
}

void ShortcutsPnl::showDetails()
{
    // The dialog gets the working copy itself, not the stored section, so it works with edits that
    // are not applied yet.
    ShortCutDetailsDlg dialog(this, &m_ActionShortcuts);
    runDialogOverNoView(&dialog);
}

// Stores the keys under each action's object name, passing over deleted actions. The notice goes
// out once, after the last entry, so subscribers meet a complete section, and it goes out even
// when nothing was edited.
void ShortcutsPnl::apply()
{
    Settings::CShortcuts& section = Settings::CMainWindow::instance().shortcuts();
    for (const SCommandKeys& entry : m_ActionShortcuts)
        if (entry.action)
            section.set(entry.action->objectName(), Settings::CShortcuts::portableTexts(entry.keys));
    section.notifySubscribers();
}

void ShortcutsPnl::revert() { readShortcuts(); }

void ShortcutsPnl::reload() { readShortcuts(); }

} // namespace Zp5d
