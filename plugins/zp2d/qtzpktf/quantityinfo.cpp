// The three vocabulary tables. Each lives in a function-local static so that
// code running before main (other translation units' initialisers) finds it
// built. The lookup rule is the first entry in insertion order; beside each
// table the position of the first entry of each id and of each name answers
// it without a scan (a file registers every column and material it names).

#include <zp2d/qtzpktf/quantityinfo.h>

#include <QHash>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// A name as a key that compares upper-cased (QString::toUpper), without a
// second string for each name: an ASCII name is upper-cased as it is hashed
// and compared; any other is upper-cased in full.
struct UpperCased {
    QString name;
};

// ASCII text can be upper-cased one character at a time and keeps its length. Other text may not:
// the German sharp s becomes "SS".
bool isAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 128)
            return false;
    return true;
}

ushort upperAscii(ushort c)
{
    return c >= 'a' && c <= 'z' ? ushort(c - ('a' - 'A')) : c;
}

// Keys that compare equal must hash equal, even when one is ASCII and the other is not: a sharp s
// and "ss" are both "SS" in upper case. Both branches therefore feed the same upper-cased
// characters to mix.
uint qHash(const UpperCased& key, uint seed = 0)
{
    uint h = seed ^ 0x9e3779b9u;
    auto mix = [&h](ushort c) { h = (h ^ c) * 0x01000193u; };
    if (isAscii(key.name)) {
        for (const QChar c : key.name)
            mix(upperAscii(c.unicode()));
    } else {
        for (const QChar c : key.name.toUpper())
            mix(c.unicode());
    }
    return h ^ (h >> 15);
}

bool operator==(const UpperCased& a, const UpperCased& b)
{
    // One name outside ASCII is enough to need the full comparison, and lengths must not be
    // compared before it: a six-letter name with a sharp s can equal a seven-letter one with "SS".
    if (!isAscii(a.name) || !isAscii(b.name))
        return a.name.toUpper() == b.name.toUpper();
    if (a.name.size() != b.name.size())
        return false;
    for (int k = 0; k < a.name.size(); ++k)
        if (upperAscii(a.name[k].unicode()) != upperAscii(b.name[k].unicode()))
            return false;
    return true;
}

// A table that grows at its end, with the first position of each id and of
// each name (and, where asked, of each upper-cased name). Appends keep the
// positions; a change of a name mends them; an erasure makes them again.
template <typename Info, bool kUpperNames = false>
class Table {
public:
    const std::vector<Info>& rows() const { return m_rows; }
    // For changing fields that are not lookup keys, such as units. A name changed through this
    // reference would leave the name indexes behind; rename keeps them right. The position is not
    // checked.
    Info& row(int pos) { return m_rows[size_t(pos)]; }

    void append(Info entry)
    {
        // Duplicates are allowed: a second entry with a known id or name is stored and counted,
        // but lookups go on giving the earlier one.
        const int pos = int(m_rows.size());
        m_rows.push_back(std::move(entry));
        note(pos);
    }
    // The lookups give -1 for a key that no entry has.
    int firstWithId(int id) const { return m_firstOfId.value(id, -1); }
    int firstNamed(const QString& name) const { return m_firstOfName.value(name, -1); }
    // The first entry whose name upper-cased is this one's.
    int firstNamedInAnyCase(const QString& name) const { return m_firstOfUpperName.value(UpperCased{name}, -1); }

    // The entry at pos takes a new name.
    void rename(int pos, const QString& name)
    {
        Info& e = m_rows[size_t(pos)];
        if (e.name == name)
            return;
        // A copy, because the old name is still needed as the key to take out of the indexes after
        // the entry has been overwritten.
        const QString old = e.name;
        e.name = name;
        forget(m_firstOfName, old, pos, [](const Info& r) { return r.name; });
        if (kUpperNames)
            forget(m_firstOfUpperName, UpperCased{old}, pos, [](const Info& r) { return UpperCased{r.name}; });
        // This also repairs a change of case only. Renaming "Vd" to "VD" first hands the shared
        // upper-case key to a later entry or drops it; noting the position again claims it back.
        note(pos);
    }
    void erase(int pos)
    {
        // Every entry behind pos moves down by one, so the stored positions are wrong until all
        // indexes are rebuilt. The cost grows with the table.
        m_rows.erase(m_rows.begin() + pos);
        reindex();
    }
    void clear()
    {
        m_rows.clear();
        reindex();
    }
    // After the names were rewritten in place.
    std::vector<Info>& rowsToRewrite() { return m_rows; }
    // Has to follow any edit made through rowsToRewrite: until it runs, lookups still answer by
    // the old names.
    void reindex()
    {
        m_firstOfId.clear();
        m_firstOfName.clear();
        m_firstOfUpperName.clear();
        for (int pos = 0; pos < int(m_rows.size()); ++pos)
            note(pos);
    }

private:
    template <typename Key>
    static void keepFirst(QHash<Key, int>& h, const Key& key, int pos)
    {
        // The lowest position wins whatever the order of calls. Appending cannot lower it, but a
        // rename can: if the first "X" is at 5 and the entry at 2 becomes "X", the index changes
        // to 2.
        auto it = h.find(key);
        if (it == h.end())
            h.insert(key, pos);
        else if (pos < it.value())
            it.value() = pos;
    }
    void note(int pos)
    {
        const Info& e = m_rows[size_t(pos)];
        keepFirst(m_firstOfId, e.id, pos);
        keepFirst(m_firstOfName, e.name, pos);
        // Tables without the upper-case index leave it empty, so firstNamedInAnyCase finds nothing
        // in them.
        if (kUpperNames)
            keepFirst(m_firstOfUpperName, UpperCased{e.name}, pos);
    }
    // The entry at pos no longer has the key: the first is the next one that has.
    template <typename Key, typename KeyOf>
    void forget(QHash<Key, int>& h, const Key& key, int pos, KeyOf keyOf)
    {
        // If the index points elsewhere, an earlier entry has the key as well and remains the
        // first.
        auto it = h.find(key);
        if (it == h.end() || it.value() != pos)
            return;
        // Searching behind pos is enough: pos was the first with this key, so no entry before it
        // can have it.
        for (int k = pos + 1; k < int(m_rows.size()); ++k)
            if (keyOf(m_rows[size_t(k)]) == key) {
                it.value() = k;
                return;
            }
        // No other entry has the key, so it goes and lookups report a miss.
        h.erase(it);
    }

    std::vector<Info> m_rows;
    QHash<int, int> m_firstOfId;
    QHash<QString, int> m_firstOfName;
    QHash<UpperCased, int> m_firstOfUpperName;
};

Table<MaterialInfo>& materials()
{
    static Table<MaterialInfo> table;
    return table;
}

Table<ImpurityInfo>& impurities()
{
    static Table<ImpurityInfo> table;
    return table;
}

// The only table with the upper-case index: electrical quantities are resolved by name in any
// case, materials and impurities only in the exact spelling.
Table<ElectricalInfo, true>& electricals()
{
    static Table<ElectricalInfo, true> table;
    return table;
}

// What at() gives for a position outside the table. A failed resolve uses a different text,
// "(unknown material)".
const MaterialInfo& defaultMaterial()
{
    static const MaterialInfo entry(-1, QStringLiteral("unknown"), 3);
    return entry;
}

const ImpurityInfo& defaultImpurity()
{
    static const ImpurityInfo entry(-1, QStringLiteral("unknown"), QString(), false, -1);
    return entry;
}

const ElectricalInfo& defaultElectrical()
{
    static const ElectricalInfo entry(-1, QStringLiteral("unknown"), QString());
    return entry;
}

const QString& missUnits()
{
    static const QString units = QStringLiteral("---");
    return units;
}

// The plain auto return type makes this a copy, so the result stays valid when the table later
// grows or is cleared.
template <class T>
auto entryAt(const T& table, int pos, const typename T::value_type& fallback)
{
    if (pos < 0 || pos >= int(table.size()))
        return fallback;
    return table[size_t(pos)];
}

} // namespace

// ---- materials

void MaterialInfo::resolve(LookupMode mode)
{
    // The object is both question and answer: the field named by the mode is the key and the
    // others are filled in. A mode other than the two counts as a miss.
    const Table<MaterialInfo>& table = materials();
    const int pos = mode == ById ? table.firstWithId(id) : mode == ByName ? table.firstNamed(name) : -1;
    if (pos >= 0) {
        const MaterialInfo& e = table.rows()[size_t(pos)];
        if (mode == ById)
            name = e.name;
        else
            id = e.id;
        materialClass = e.materialClass;
        return;
    }
    // A miss replaces the name even when it was the key, so a caller that still needs it must keep
    // its own copy. The material class is left as it was.
    id = -1;
    name = QStringLiteral("(unknown material)");
}

int MaterialInfo::count()
{
    return int(materials().rows().size());
}

MaterialInfo MaterialInfo::at(int pos)
{
    return entryAt(materials().rows(), pos, defaultMaterial());
}

void MaterialInfo::add(int id, const QString& name, int materialClass)
{
    // There is no test for a known id or name: adding one again makes the table longer without
    // changing what resolve finds.
    materials().append(MaterialInfo(id, name, materialClass));
}

// ---- impurities

void ImpurityInfo::resolve(LookupMode mode)
{
    const Table<ImpurityInfo>& table = impurities();
    const int pos = mode == ById ? table.firstWithId(id) : mode == ByName ? table.firstNamed(name) : -1;
    if (pos >= 0) {
        const ImpurityInfo& e = table.rows()[size_t(pos)];
        id = e.id;
        if (mode == ById)
            name = e.name;
        units = e.units;
        logarithmic = e.logarithmic;
        nextComponent = e.nextComponent;
        return;
    }
    // Unlike for materials, a miss resets every field, so nothing from an earlier lookup is left
    // in the object.
    id = -1;
    name = QStringLiteral("(unknown impurity)");
    units = missUnits();
    logarithmic = false;
    nextComponent = -1;
}

int ImpurityInfo::count()
{
    return int(impurities().rows().size());
}

ImpurityInfo ImpurityInfo::at(int pos)
{
    return entryAt(impurities().rows(), pos, defaultImpurity());
}

void ImpurityInfo::add(int id, const QString& name, const QString& units, bool logarithmic, int nextComponent)
{
    // The conductivity has fixed units; whatever the caller passes for that id is ignored.
    const QString storedUnits = id == kConductivityQuantityId ? QStringLiteral("1/<Omega>cm") : units;
    Table<ImpurityInfo>& table = impurities();
    const int pos = table.firstWithId(id);
    if (pos < 0) {
        table.append(ImpurityInfo(id, name, storedUnits, logarithmic, nextComponent));
        return;
    }
    // A known id is updated in place and keeps its position. The name has to go through the table
    // so that its index follows; the other fields are not indexed and are written directly.
    table.rename(pos, name);
    ImpurityInfo& e = table.row(pos);
    e.units = storedUnits;
    e.logarithmic = logarithmic;
    e.nextComponent = nextComponent;
}

// Updates only an impurity that is already there. Empty name or units mean "keep the present one",
// but the logarithmic flag is always taken over and the link to a next component is always cut.
void ImpurityInfo::refresh(int id, const QString& name, const QString& units, bool logarithmic)
{
    Table<ImpurityInfo>& table = impurities();
    const int pos = table.firstWithId(id);
    if (pos < 0)
        return;
    if (!name.isEmpty())
        table.rename(pos, name);
    ImpurityInfo& e = table.row(pos);
    if (!units.isEmpty())
        e.units = units;
    e.logarithmic = logarithmic;
    e.nextComponent = -1;
}

void ImpurityInfo::setLogarithmic(int id, bool logarithmic)
{
    Table<ImpurityInfo>& table = impurities();
    const int pos = table.firstWithId(id);
    if (pos >= 0)
        table.row(pos).logarithmic = logarithmic;
}

// Removes the first entry of exactly that name. If another one has the same name, lookups find
// that one from then on.
void ImpurityInfo::remove(const QString& name)
{
    Table<ImpurityInfo>& table = impurities();
    const int pos = table.firstNamed(name);
    if (pos >= 0)
        table.erase(pos);
}

void ImpurityInfo::addStandardQuantities()
{
    // The list is set up once per process. Later calls return here, so entries added or changed in
    // the meantime survive them.
    static bool done = false;
    if (done)
        return;
    done = true;
    struct Row {
        int id;
        const char* name;
        const char* units;
        bool log;
    };
    static const Row rows[] = {
        {111, "Electron QFL", "V", false},
        {112, "Hole QFL", "V", false},
        {6, "Electrons", "/cm~#", true},
        {7, "Holes", "/cm~#", true},
        {129, "Intrinsic Conc (nie)", "/cm~#", false},
        {100, "Potential", "V", false},
        {101, "e- Mobility", "cm~@/Vs", false},
        {102, "h+ Mobility", "cm~@/Vs", false},
        {103, "Electric Field", "V/cm", false},
        {kConductivityQuantityId, "Electrical Conductivity", "1/<Omega>cm", false},
    };
    // The first call throws away whatever was added before it, so it has to come ahead of other
    // registrations that are meant to last.
    impurities().clear();
    for (const Row& r : rows)
        add(r.id, QString::fromLatin1(r.name), QString::fromLatin1(r.units), r.log, -1);
}

// ---- electricals

void ElectricalInfo::resolve(LookupMode mode)
{
    // Found by name, the object keeps the caller's spelling and takes only id and units from the
    // entry, whose own name may differ in case.
    const Table<ElectricalInfo, true>& table = electricals();
    const int pos = mode == ById ? table.firstWithId(id) : mode == ByName ? table.firstNamedInAnyCase(name) : -1;
    if (pos >= 0) {
        const ElectricalInfo& e = table.rows()[size_t(pos)];
        if (mode == ById)
            name = e.name;
        else
            id = e.id;
        units = e.units;
        return;
    }
    id = -1;
    name = QStringLiteral("(unknown electricals)");
    units = missUnits();
}

int ElectricalInfo::count()
{
    return int(electricals().rows().size());
}

ElectricalInfo ElectricalInfo::at(int pos)
{
    return entryAt(electricals().rows(), pos, defaultElectrical());
}

// The test is on the exact spelling, while resolve ignores case: "VD" can be added beside "Vd",
// and a lookup of either then gives the one added first. A known name leaves the stored id and
// units unchanged, and a repeated id is not checked.
void ElectricalInfo::add(int id, const QString& name, const QString& units)
{
    Table<ElectricalInfo, true>& table = electricals();
    if (table.firstNamed(name) < 0)
        table.append(ElectricalInfo(id, name, units));
}

// Changes the first entry with the id and does nothing for an unknown one. The new name is not
// compared with those of other entries, so two may end up alike.
void ElectricalInfo::rename(int id, const QString& name)
{
    Table<ElectricalInfo, true>& table = electricals();
    const int pos = table.firstWithId(id);
    if (pos >= 0)
        table.rename(pos, name);
}

void ElectricalInfo::remove(const QString& name)
{
    Table<ElectricalInfo, true>& table = electricals();
    const int pos = table.firstNamed(name);
    if (pos >= 0)
        table.erase(pos);
}

void ElectricalInfo::clear()
{
    electricals().clear();
}

void ElectricalInfo::replaceInNames(const QString& label, const QString& replacement)
{
    // An empty label occurs everywhere, and replacing it would insert the replacement between all
    // characters of each name.
    if (label.isEmpty())
        return;
    Table<ElectricalInfo, true>& table = electricals();
    for (auto& e : table.rowsToRewrite())
        if (e.name.contains(label, Qt::CaseSensitive))
            e.name.replace(label, replacement, Qt::CaseSensitive);
    table.reindex();
}

namespace {

// The numbers n >= 0 whose label "#%02d" occurs in text.
std::vector<int> electrodeLabelsIn(const QString& text)
{
    // Every prefix of a digit run that forms a label is reported, since a plain text search would
    // find it too: "#123" yields 12 and 123. "#012" yields only 1, because the label "#01" occurs
    // in it while 12 is written "#12".
    std::vector<int> numbers;
    for (int at = text.indexOf(QLatin1Char('#')); at >= 0; at = text.indexOf(QLatin1Char('#'), at + 1)) {
        qint64 n = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, hence the ASCII test.
        for (int k = at + 1; k < text.size() && text[k].isDigit() && text[k].unicode() < 128; ++k) {
            n = n * 10 + (text[k].unicode() - '0');
            // n is at most INT_MAX before each step, so one more digit fits in 64 bits. Stopping
            // here keeps a long run of digits from overflowing.
            if (n > INT_MAX)
                break;
            const int digits = k - at;
            // Two digits may start with 0 (n below 10); more never do.
            if (digits == 2 || (digits > 2 && text[at + 1] != QLatin1Char('0')))
                numbers.push_back(int(n));
        }
    }
    return numbers;
}

} // namespace

void ElectricalInfo::renameElectrodes(const std::vector<std::pair<int, QString>>& renamings)
{
    // The renamings of each number, in their order.
    QHash<int, std::vector<int>> byNumber;
    // Indexes are added in rising order, so each list is sorted, as the binary search below needs.
    // Negative numbers have no label and are left out.
    for (int k = 0; k < int(renamings.size()); ++k)
        if (renamings[size_t(k)].first >= 0)
            byNumber[renamings[size_t(k)].first].push_back(k);
    if (byNumber.isEmpty())
        return;
    Table<ElectricalInfo, true>& table = electricals();
    for (auto& e : table.rowsToRewrite()) {
        // The renamings apply in order, each to the name the earlier ones left.
        for (int done = -1;;) {
            int next = int(renamings.size());
            for (int number : electrodeLabelsIn(e.name)) {
                const auto found = byNumber.constFind(number);
                if (found == byNumber.constEnd())
                    continue;
                // The first renaming of this number that comes after the last one applied; earlier
                // ones had their turn and are not repeated.
                const auto after = std::upper_bound(found->begin(), found->end(), done);
                if (after != found->end())
                    next = std::min(next, *after);
            }
            if (next == int(renamings.size()))
                break;
            const auto& renaming = renamings[size_t(next)];
            // Replaces all occurrences at once, also where the label is the start of a longer
            // number.
            e.name.replace(QString::asprintf("#%02d", renaming.first), renaming.second, Qt::CaseSensitive);
            done = next;
        }
    }
    table.reindex();
}

namespace {

// A table's name of an id and id of a name, through the table's own resolve.
template <typename Info>
QString nameInTable(int id)
{
    // An unknown id gives the table's own "(unknown ...)" text, not an empty one, so an empty
    // result is no test for a miss.
    Info info;
    info.id = id;
    info.resolve(ById);
    return info.name;
}

// Gives -1 for an unknown name. Whether case matters is decided by the table's resolve: only
// electrical names are matched in any case.
template <typename Info>
int idInTable(const QString& name)
{
    Info info;
    info.name = name;
    info.resolve(ByName);
    return info.id;
}

} // namespace

QString electricalName(int id) { return nameInTable<ElectricalInfo>(id); }
int electricalId(const QString& name) { return idInTable<ElectricalInfo>(name); }
QString impurityName(int id) { return nameInTable<ImpurityInfo>(id); }
int impurityId(const QString& name) { return idInTable<ImpurityInfo>(name); }
QString materialName(int id) { return nameInTable<MaterialInfo>(id); }
int materialId(const QString& name) { return idInTable<MaterialInfo>(name); }

int electricalIdOfAxis(const QString& name)
{
    // Everything from "bias" on is replaced: "Drain bias" has it at position 6, so "Drain " and
    // "Voltage" make "Drain Voltage". The search for "bias" itself is case-sensitive.
    const int pos = name.indexOf(QLatin1String("bias"));
    if (pos < 0)
        return electricalId(name);
    const int voltage = electricalId(name.left(pos) + QLatin1String("Voltage"));
    // If no such voltage is known, the name is looked up as it stands, so a quantity that really
    // has "bias" in its name is still found; -1 if that fails too.
    return voltage != -1 ? voltage : electricalId(name);
}
