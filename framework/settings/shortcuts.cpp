/*
 * Keeps one string-list item per menu action and finds it again by the last part of its key.
 * addMenu walks a menu and hands the named actions to add, which builds the key and the translated
 * display path; load, save, import and tree then run over the same list. An action has to be added
 * before load runs, or its stored keys are not read.
 */
#include <framework/settings/shortcuts.h>

#include <QAction>
#include <QMenu>

namespace Zp5d {
namespace Settings {

namespace {
// Only marked for the translation tools here; the lookup happens through trPreferences when add or
// pageName runs.
const char kMainWindowPage[] = QT_TRANSLATE_NOOP("Preferences", "Main Window");
const char kShortcutsPage[] = QT_TRANSLATE_NOOP("Preferences", "Shortcuts");
} // namespace

QString CShortcuts::pageName() { return trPreferences(kShortcutsPage); }

void CShortcuts::add(const QString& objectName, const QString& description, const QStringList& defaultKeys)
{
    TItem<QStringList> item;
    item.init("/MainWindow/Shortcuts/" + objectName,
              "/" + trPreferences(kMainWindowPage) + "/" + trPreferences(kShortcutsPage) + "/" + description,
              defaultKeys);
    m_items.push_back(item);
}

QString CShortcuts::objectName(const TItem<QStringList>& item)
{
    // "", "MainWindow", "Shortcuts", then the object name.
    return item.key().split('/', Qt::KeepEmptyParts).value(3);
}

// The result points into m_items, so a later add or clear makes it invalid. Use it at once, as set
// does; null means no such name.
TItem<QStringList>* CShortcuts::findItem(const QString& name)
{
    for (auto& item : m_items)
        if (objectName(item) == name)
            return &item;
    return nullptr;
}

bool CShortcuts::find(const QString& name, QStringList& keys) const
{
    for (const auto& item : m_items) {
        if (objectName(item) == name) {
            keys = item.value();
            return true;
        }
    }
    return false;
}

// A name that was not registered is ignored: no item is created for it.
void CShortcuts::set(const QString& name, const QStringList& keys)
{
    if (TItem<QStringList>* item = findItem(name))
        item->setValue(keys);
}

void CShortcuts::addMenu(const QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The entry that opens a sub-menu gets no item itself; the recursion registers what lies
        // below it, at any depth.
        if (action->menu()) {
            addMenu(action->menu());
            continue;
        }
        if (action->objectName().isEmpty())
            continue;
        add(action->objectName(), action->toolTip(), portableTexts(action->shortcuts()));
    }
}

QStringList CShortcuts::portableTexts(const QList<QKeySequence>& sequences)
{
    QStringList texts;
    for (const QKeySequence& sequence : sequences)
        texts << sequence.toString(QKeySequence::PortableText);
    return texts;
}

QList<QKeySequence> CShortcuts::keySequences(const QStringList& portableTexts)
{
    QList<QKeySequence> sequences;
    for (const QString& text : portableTexts)
        sequences << QKeySequence::fromString(text, QKeySequence::PortableText);
    return sequences;
}

void CShortcuts::reset()
{
    for (auto& item : m_items)
        item.reset();
}

void CShortcuts::load(QSettings& settings)
{
    for (auto& item : m_items)
        item.load(settings);
}

void CShortcuts::save(QSettings& settings)
{
    for (const auto& item : m_items)
        item.save(settings);
}

bool CShortcuts::import(ImportMap& values)
{
    bool changed = false;
    for (auto& item : m_items)
        if (item.import(values))
            changed = true;
    // Told once after the whole loop, so subscribers see all imported shortcuts in place and not a
    // half-changed set.
    if (changed)
        notifySubscribers();
    return changed;
}

QTreeWidgetItem* CShortcuts::tree(QTreeWidgetItem* parent)
{
    QTreeWidgetItem* node = sectionNode(parent, pageName());
    for (const auto& item : m_items)
        item.tree(node);
    return node;
}

} // namespace Settings
} // namespace Zp5d
