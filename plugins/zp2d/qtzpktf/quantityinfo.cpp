// The three vocabulary tables. Each lives in a function-local static so that
// code running before main (other translation units' initialisers) finds it
// built; a linear scan in insertion order is the lookup rule, so no index.

#include <zp2d/qtzpktf/quantityinfo.h>

#include <vector>

namespace {

std::vector<MaterialInfo>& materials()
{
    static std::vector<MaterialInfo> table;
    return table;
}

std::vector<ImpurityInfo>& impurities()
{
    static std::vector<ImpurityInfo> table;
    return table;
}

std::vector<ElectricalInfo>& electricals()
{
    static std::vector<ElectricalInfo> table;
    return table;
}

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

template <class Table>
auto entryAt(const Table& table, int pos, const typename Table::value_type& fallback)
{
    if (pos < 0 || pos >= int(table.size()))
        return fallback;
    return table[size_t(pos)];
}

template <class Table>
typename Table::value_type* firstWithId(Table& table, int id)
{
    for (auto& e : table)
        if (e.id == id)
            return &e;
    return nullptr;
}

template <class Table>
void removeFirstNamed(Table& table, const QString& name)
{
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->name == name) {
            table.erase(it);
            return;
        }
}

} // namespace

// ---- materials

void MaterialInfo::resolve(LookupMode mode)
{
    for (const auto& e : materials()) {
        if (mode == ById && e.id == id) {
            name = e.name;
            materialClass = e.materialClass;
            return;
        }
        if (mode == ByName && e.name == name) {
            id = e.id;
            materialClass = e.materialClass;
            return;
        }
    }
    id = -1;
    name = QStringLiteral("(unknown material)");
}

int MaterialInfo::count()
{
    return int(materials().size());
}

MaterialInfo MaterialInfo::at(int pos)
{
    return entryAt(materials(), pos, defaultMaterial());
}

void MaterialInfo::add(int id, const QString& name, int materialClass)
{
    materials().emplace_back(id, name, materialClass);
}

// ---- impurities

void ImpurityInfo::resolve(LookupMode mode)
{
    for (const auto& e : impurities()) {
        if ((mode == ById && e.id == id) || (mode == ByName && e.name == name)) {
            id = e.id;
            if (mode == ById)
                name = e.name;
            units = e.units;
            logarithmic = e.logarithmic;
            nextComponent = e.nextComponent;
            return;
        }
    }
    id = -1;
    name = QStringLiteral("(unknown impurity)");
    units = missUnits();
    logarithmic = false;
    nextComponent = -1;
}

int ImpurityInfo::count()
{
    return int(impurities().size());
}

ImpurityInfo ImpurityInfo::at(int pos)
{
    return entryAt(impurities(), pos, defaultImpurity());
}

void ImpurityInfo::add(int id, const QString& name, const QString& units, bool logarithmic, int nextComponent)
{
    const QString storedUnits = id == kConductivityQuantityId ? QStringLiteral("1/<Omega>cm") : units;
    if (ImpurityInfo* e = firstWithId(impurities(), id)) {
        *e = ImpurityInfo(id, name, storedUnits, logarithmic, nextComponent);
        return;
    }
    impurities().emplace_back(id, name, storedUnits, logarithmic, nextComponent);
}

void ImpurityInfo::refresh(int id, const QString& name, const QString& units, bool logarithmic)
{
    ImpurityInfo* e = firstWithId(impurities(), id);
    if (!e)
        return;
    if (!name.isEmpty())
        e->name = name;
    if (!units.isEmpty())
        e->units = units;
    e->logarithmic = logarithmic;
    e->nextComponent = -1;
}

void ImpurityInfo::setLogarithmic(int id, bool logarithmic)
{
    if (ImpurityInfo* e = firstWithId(impurities(), id))
        e->logarithmic = logarithmic;
}

void ImpurityInfo::remove(const QString& name)
{
    removeFirstNamed(impurities(), name);
}

void ImpurityInfo::addStandardQuantities()
{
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
    impurities().clear();
    for (const Row& r : rows)
        add(r.id, QString::fromLatin1(r.name), QString::fromLatin1(r.units), r.log, -1);
}

// ---- electricals

namespace {

// The upper-cased names beside the electricals, so that a lookup by name does
// not upper-case every entry again (files with many columns look up every
// column). Kept in step with every change of the table below.
std::vector<QString>& electricalUpperNames()
{
    static std::vector<QString> names;
    return names;
}

void refreshUpperNames()
{
    std::vector<QString>& upper = electricalUpperNames();
    upper.clear();
    for (const auto& e : electricals())
        upper.push_back(e.name.toUpper());
}

} // namespace

void ElectricalInfo::resolve(LookupMode mode)
{
    const QString wanted = mode == ByName ? name.toUpper() : QString();
    const std::vector<ElectricalInfo>& table = electricals();
    const std::vector<QString>& upper = electricalUpperNames();
    for (size_t k = 0; k < table.size(); ++k) {
        const ElectricalInfo& e = table[k];
        if (mode == ById && e.id == id) {
            name = e.name;
            units = e.units;
            return;
        }
        if (mode == ByName && upper[k] == wanted) {
            id = e.id;
            units = e.units;
            return;
        }
    }
    id = -1;
    name = QStringLiteral("(unknown electricals)");
    units = missUnits();
}

int ElectricalInfo::count()
{
    return int(electricals().size());
}

ElectricalInfo ElectricalInfo::at(int pos)
{
    return entryAt(electricals(), pos, defaultElectrical());
}

void ElectricalInfo::add(int id, const QString& name, const QString& units)
{
    for (const auto& e : electricals())
        if (e.name == name)
            return;
    electricals().emplace_back(id, name, units);
    electricalUpperNames().push_back(name.toUpper());
}

void ElectricalInfo::rename(int id, const QString& name)
{
    std::vector<ElectricalInfo>& table = electricals();
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].id == id) {
            table[k].name = name;
            electricalUpperNames()[k] = name.toUpper();
            return;
        }
}

void ElectricalInfo::remove(const QString& name)
{
    removeFirstNamed(electricals(), name);
    refreshUpperNames();
}

void ElectricalInfo::clear()
{
    electricals().clear();
    electricalUpperNames().clear();
}

void ElectricalInfo::replaceInNames(const QString& label, const QString& replacement)
{
    if (label.isEmpty())
        return;
    for (auto& e : electricals())
        if (e.name.contains(label, Qt::CaseSensitive))
            e.name.replace(label, replacement, Qt::CaseSensitive);
    refreshUpperNames();
}

namespace {

// A table's name of an id and id of a name, through the table's own resolve.
template <typename Info>
QString nameInTable(int id)
{
    Info info;
    info.id = id;
    info.resolve(ById);
    return info.name;
}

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
    const int pos = name.indexOf(QLatin1String("bias"));
    if (pos < 0)
        return electricalId(name);
    const int voltage = electricalId(name.left(pos) + QLatin1String("Voltage"));
    return voltage != -1 ? voltage : electricalId(name);
}
