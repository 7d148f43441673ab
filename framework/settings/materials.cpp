/*
 * Keeps the list of materials and finds them by name. init fills the list from a compiled-in
 * table, after which load, import and addMaterial update known names or append new ones through
 * addMaterialEntry. An entry's position in the list is also the number in its settings keys, and
 * m_firstOfName maps a name to that position, so the two containers have to change together.
 * Stored groups are matched by the name inside them and not by their number.
 */
#include <framework/settings/materials.h>

#include <set>

namespace Zp5d {
namespace Settings {

namespace {
const char kMaterialsPage[] = QT_TRANSLATE_NOOP("Preferences", "Materials");
// Leaves room for six entries beyond the factory 134 before the vector has to grow.
const size_t kReserved = 140;
// These are row positions in the factory table, so inserting or removing a row above them means
// adjusting them.
const size_t kGasIndex = 44;
const size_t kFirstUserIndex = 114;
const size_t kLastUserIndex = 133;

struct SMaterialRow {
    const char* name;
    const char* color;
};
const SMaterialRow kFactoryTable[] = {
#include <framework/settings/materialtable.inc>
};
// The row count comes from the included table; a mismatch with kFactoryCount stops the build here,
// before init could read past the end.
static_assert(sizeof(kFactoryTable) / sizeof(kFactoryTable[0]) == CMaterials::kFactoryCount, "factory rows");

const char* const kCycle[CMaterials::kCycleLength] = {
    "#FF0000", "#32FF00", "#0000FF", "#00FFFF", "#FFB200", "#FFFF00",
    "#A351CC", "#E5B7B7", "#7F0000", "#007F00", "#000046", "#00B2FF",
};

// Pads with zeros to at least three digits: 7 becomes "007", 1000 stays "1000".
QString formatIndex(size_t index) { return QStringLiteral("%1").arg(qulonglong(index), 3, 10, QLatin1Char('0')); }
} // namespace

// The arguments become the defaults that a reset returns to. For index 7 the colour is stored
// under "/Materials/007/Color"; the key stays untranslated, while the display path uses translated
// words.
CMaterialEntry::CMaterialEntry(size_t index, const QString& name, const QColor& color, bool onKey, bool user)
    : m_index(index)
{
    const QString text = formatIndex(index);
    auto key = [&](const char* item) { return QStringLiteral("/Materials/%1/%2").arg(text, QLatin1String(item)); };
    auto path = [&](const char* display) {
        return QStringLiteral("/%1/%2/%3").arg(trPreferences(kMaterialsPage), text, trPreferences(display));
    };
    m_name.init(key("Name"), path(QT_TRANSLATE_NOOP("Preferences", "Name")), name);
    m_color.init(key("Color"), path(QT_TRANSLATE_NOOP("Preferences", "Color")), color);
    m_onkey.init(key("Onkey"), path(QT_TRANSLATE_NOOP("Preferences", "Onkey")), onKey);
    m_user.init(key("User"), path(QT_TRANSLATE_NOOP("Preferences", "User")), user);
}

QString CMaterialEntry::indexText() const { return formatIndex(m_index); }

CMaterials& CMaterials::instance()
{
    static CMaterials section;
    return section;
}

QString CMaterials::pageName() { return trPreferences(kMaterialsPage); }

QColor CMaterials::cycleColor(size_t position) { return QColor(kCycle[position % kCycleLength]); }

void CMaterials::init()
{
    // Clearing destroys the entries, so references handed out before a second init no longer hold.
    m_entries.clear();
    m_firstOfName.clear();
    m_cyclePosition = 0;
    if (m_entries.capacity() < kReserved)
        m_entries.reserve(kReserved);
    for (size_t i = 0; i < kFactoryCount; ++i) {
        // Both bounds are inclusive, which marks 20 factory rows, 114 to 133, as user entries.
        const bool user = i >= kFirstUserIndex && i <= kLastUserIndex;
        addMaterialEntry(kFactoryTable[i].name, QColor(kFactoryTable[i].color), i != kGasIndex, user);
    }
}

void CMaterials::addMaterialEntry(const QString& name, const QColor& color, bool onKey, bool user)
{
    // With duplicate names the first entry stays the one that is found. The size is read before
    // the append, so it equals the new entry's index: with 134 entries present, the next gets 134.
    if (!m_firstOfName.contains(name))
        m_firstOfName.insert(name, m_entries.size());
    m_entries.push_back(std::make_unique<CMaterialEntry>(m_entries.size(), name, color, onKey, user));
}

CMaterialEntry& CMaterials::addMaterial(const QString& name)
{
    addMaterialEntry(name, cycleColor(m_cyclePosition), true, true);
    notifySubscribers();
    // Only this method advances the cycle; entries appended by load or import leave it where it
    // is. Position 11 is followed by 0.
    m_cyclePosition = (m_cyclePosition + 1) % kCycleLength;
    return *m_entries.back();
}

CMaterialEntry* CMaterials::findMaterial(const QString& name)
{
    const auto it = m_firstOfName.constFind(name);
    if (it == m_firstOfName.constEnd())
        return nullptr;
    CMaterialEntry* entry = m_entries[it.value()].get();
    // The name item can be written through name(), so the hit is checked against the current name
    // and a stale index gives null instead of a wrongly named entry.
    return entry->name().value() == name ? entry : nullptr;
}

CMaterialEntry& CMaterials::findOrAddMaterial(const QString& name)
{
    if (CMaterialEntry* entry = findMaterial(name))
        return *entry;
    return addMaterial(name);
}

void CMaterials::load(QSettings& settings)
{
    settings.beginGroup("Materials");
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        // A missing value is an invalid variant: empty name, invalid colour, false.
        const QString name = TItemTraits<QString>::fromVariant(settings.value(group + "/Name"));
        if (name.isEmpty())
            continue;
        const QColor color = TItemTraits<QColor>::fromVariant(settings.value(group + "/Color"));
        const bool onKey = TItemTraits<bool>::fromVariant(settings.value(group + "/Onkey"));
        const bool user = TItemTraits<bool>::fromVariant(settings.value(group + "/User"));
        // A stored group may therefore update an entry with another number, and an unknown name is
        // appended at the next free position whatever its group was called.
        if (CMaterialEntry* entry = findMaterial(name)) {
            entry->color().setValue(color);
            entry->onkey().value() = onKey;
            entry->user().value() = user;
        } else {
            addMaterialEntry(name, color, onKey, user);
        }
    }
    settings.endGroup();
}

void CMaterials::save(QSettings& settings)
{
    for (auto& entry : m_entries)
        entry->forEachItem([&](auto& item) { item.save(settings); });
}

bool CMaterials::import(ImportMap& values)
{
    const QString prefix = QStringLiteral("/Materials/");
    std::set<QString> indices;
    // Collected first because take erases from the map, which would disturb this walk. Splitting
    // "/Materials/007/Name" gives an empty part, "Materials", "007" and "Name", so part 2 is the
    // index; the set reduces the keys of one group to a single index.
    for (const auto& value : values)
        if (value.first.startsWith(prefix))
            indices.insert(value.first.split('/', Qt::KeepEmptyParts).value(2));

    // Takes one key out of the map; absent gives the missing value.
    auto take = [&](const QString& key, QVariant& out) {
        auto it = values.find(key);
        if (it == values.end())
            return false;
        out = it->second;
        values.erase(it);
        return true;
    };

    bool changed = false;
    for (const QString& index : indices) {
        const QString base = prefix + index + "/";
        QVariant v;
        // Without a name there is nothing to match, so the group is skipped and its other keys
        // stay in the map.
        if (!take(base + "Name", v))
            continue;
        const QString name = TItemTraits<QString>::fromVariant(v);
        if (name.isEmpty())
            continue;
        const QColor color = take(base + "Color", v) ? TItemTraits<QColor>::fromVariant(v) : QColor();
        // Unlike a load, a flag missing from an exchange file counts as true.
        const bool onKey = take(base + "Onkey", v) ? TItemTraits<bool>::fromVariant(v) : true;
        const bool user = take(base + "User", v) ? TItemTraits<bool>::fromVariant(v) : true;
        if (CMaterialEntry* entry = findMaterial(name)) {
            // Three separate calls, because chaining them with || would stop at the first change
            // and leave the later flags unset.
            const bool c1 = entry->color().setValue(color);
            const bool c2 = entry->onkey().setValue(onKey);
            const bool c3 = entry->user().setValue(user);
            changed = changed || c1 || c2 || c3;
        } else {
            addMaterialEntry(name, color, onKey, user);
            changed = true;
        }
    }
    if (changed)
        notifySubscribers();
    return changed;
}

void CMaterials::reset()
{
    // Entries added at run time are reset too, not removed, so the count and the name index stay
    // valid.
    for (auto& entry : m_entries)
        entry->forEachItem([](auto& item) { item.reset(); });
    notifySubscribers();
}

QTreeWidgetItem* CMaterials::tree(QTreeWidgetItem* parent)
{
    QTreeWidgetItem* node = sectionNode(parent, pageName());
    for (auto& entry : m_entries) {
        QTreeWidgetItem* entryNode = sectionNode(node, entry->indexText());
        entry->forEachItem([&](auto& item) { item.tree(entryNode); });
    }
    return node;
}

} // namespace Settings
} // namespace Zp5d
