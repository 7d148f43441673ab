#pragma once
// Colour and legend flag of every material name the program has met: a
// factory table of 134 entries, grown at run time with colours from a cycle
// of twelve. Each entry is stored in a numbered group of its own.

#include <framework/settings/item.h>
#include <framework/settings/publisher.h>

#include <QHash>

#include <memory>
#include <vector>

namespace Zp5d {
namespace Settings {

class CMaterialEntry {
public:
    // index is fixed into the keys when the entry is made.
    CMaterialEntry(size_t index, const QString& name, const QColor& color, bool onKey, bool user);

    size_t index() const { return m_index; }
    // "000", "001", ... as many digits as needed from 1000 on.
    QString indexText() const;

    TItem<QString>& name() { return m_name; }
    TItem<QColor>& color() { return m_color; }
    // Listed in material legends.
    TItem<bool>& onkey() { return m_onkey; }
    // A spare factory entry or one added at run time.
    TItem<bool>& user() { return m_user; }
    const TItem<QString>& name() const { return m_name; }
    const TItem<QColor>& color() const { return m_color; }
    const TItem<bool>& onkey() const { return m_onkey; }
    const TItem<bool>& user() const { return m_user; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_name);
        f(m_color);
        f(m_onkey);
        f(m_user);
    }

private:
    size_t m_index;
    TItem<QString> m_name;
    TItem<QColor> m_color;
    TItem<bool> m_onkey;
    TItem<bool> m_user;
};

class CMaterials : public CPublisher {
public:
    static constexpr size_t kFactoryCount = 134;
    static constexpr size_t kCycleLength = 12;

    static CMaterials& instance();
    static QString pageName();

    // Builds the factory table; also starts the colour cycle at its first colour.
    void init();

    // Appends an entry with these values as defaults; does not notify.
    void addMaterialEntry(const QString& name, const QColor& color, bool onKey, bool user);
    // Appends name with the next cycle colour, notifies once, returns the entry.
    CMaterialEntry& addMaterial(const QString& name);
    // The first entry whose current name equals name (case-sensitive),
    // otherwise a new one from addMaterial(). Entries never move, so the
    // reference stays valid for the rest of the run.
    CMaterialEntry& findOrAddMaterial(const QString& name);
    // Null when no entry has this current name.
    CMaterialEntry* findMaterial(const QString& name);

    size_t count() const { return m_entries.size(); }
    CMaterialEntry& entry(size_t index) { return *m_entries.at(index); }

    static QColor cycleColor(size_t position);

    void load(QSettings& settings);
    void save(QSettings& settings);
    // Takes the complete entries out of the map in ascending index-text
    // order; notifies once at the end when anything changed.
    bool import(ImportMap& values);
    // Every entry back to the values it was made with; notifies once.
    void reset();
    QTreeWidgetItem* tree(QTreeWidgetItem* parent);

private:
    // Entries are held by pointer so that growing never moves one.
    std::vector<std::unique_ptr<CMaterialEntry>> m_entries;
    // The first entry of each name: a name never changes once its entry is
    // made (load, import and reset set colours and flags), and a drawing
    // asks for the material of every region.
    QHash<QString, size_t> m_firstOfName;
    size_t m_cyclePosition = 0;
};

} // namespace Settings
} // namespace Zp5d
