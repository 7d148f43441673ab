#pragma once
// Keyboard shortcuts of the main window's actions: one string-list item per
// registered action, keyed by the action's object name. Registered at start-up
// before the store is loaded; a member section of CMainWindow.

#include <framework/settings/item.h>
#include <framework/settings/publisher.h>

#include <QKeySequence>

#include <vector>

class QMenu;

namespace Zp5d {
namespace Settings {

class CShortcuts : public CPublisher {
public:
    static QString pageName();

    // Appends an item "/MainWindow/Shortcuts/<objectName>" with defaultKeys
    // as default and value. No duplicate check; does not notify.
    void add(const QString& objectName, const QString& description, const QStringList& defaultKeys);
    // The first item of that object name (case-sensitive).
    bool find(const QString& objectName, QStringList& keys) const;
    void set(const QString& objectName, const QStringList& keys);

    // Registers every action of the menu and its sub-menus that is neither a
    // separator nor a sub-menu entry and has an object name, with its tool
    // tip and its shortcuts as portable texts.
    void addMenu(const QMenu* menu);

    // Key texts are stored in the portable form, whatever the platform shows.
    static QStringList portableTexts(const QList<QKeySequence>& sequences);
    static QList<QKeySequence> keySequences(const QStringList& portableTexts);

    std::vector<TItem<QStringList>>& items() { return m_items; }
    // The object name an item's key stands for.
    static QString objectName(const TItem<QStringList>& item);

    void clear() { m_items.clear(); }
    void reset();
    void load(QSettings& settings);
    void save(QSettings& settings);
    bool import(ImportMap& values);
    QTreeWidgetItem* tree(QTreeWidgetItem* parent);

private:
    TItem<QStringList>* findItem(const QString& objectName);

    std::vector<TItem<QStringList>> m_items;
};

} // namespace Settings
} // namespace Zp5d
