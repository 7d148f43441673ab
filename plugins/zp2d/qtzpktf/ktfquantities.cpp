// Quantity ids and names of data sets: the user quantity registry, the ids of
// structure table columns, electrode renaming, producer names, and the
// segment intersection the cutline shares.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/quantityinfo.h>

#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_tableiddb.h>

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Keeps ids and names consistent across data sets. Table columns whose name differs from the
// built-in one receive a user id from a registry that lasts for the whole process, and the same
// name gets the same id again. Electrode names pass through a second shared holder:
// ktf_applyelectrodenames fills it from the regions, and ktf_renameelectricals and
// ktf_electrodename read the name stored last. The remaining functions keep no state between these
// steps.
struct RegisteredQuantity {
    int sourceId;
    int id;
    QString name;
};

struct QuantityRegistry {
    std::vector<RegisteredQuantity> entries;
    // The id of the last entry of each name: files with thousands of columns
    // register every column, and entries are only ever appended.
    QHash<QString, int> lastIdByName;
    int nextId = kFirstUserQuantityId;
};

QuantityRegistry& registry()
{
    static QuantityRegistry r;
    return r;
}

QString& electrodeNameHolder()
{
    static QString name;
    return name;
}

QString toQString(const DW_String& s)
{
    return s.text() ? QString::fromUtf8(s.text(), int(s.length())) : QString();
}

// A producer text names a package when it holds the keyword and, where a
// rule has one, the second keyword too. First matching rule wins.
struct ProducerRule {
    // Compared with the producer text in upper case, so keywords must be written in upper case.
    const char* keyword;
    const char* second; // null: none needed
    const char* package;
};

const ProducerRule kProducerRules[] = {
    {"PROCESS", "2D", "Process 2D"},   {"PROCESS", "3D", "Process 3D"}, {"PROCESS", "1D", "Process 1D"},
    {"DEVICE", "2D", "Device 2D"},     {"DEVICE", "3D", "Device 3D"},   {"DEVICE", "1D", "Device 1D"},
    {"LITHO", nullptr, "Lithography"}, {"ETCH", nullptr, "Etch and Deposition"},
    {"MESH", nullptr, "Mesh Generator"}, {"EDITOR", nullptr, "Structure Editor"},
    {"CIRCUIT", nullptr, "Circuit"},
};

// The ends may come in either order and both belong to the range.
bool within(double v, double a, double b)
{
    return a <= b ? (v >= a && v <= b) : (v >= b && v <= a);
}

} // namespace

// The name alone decides: a known name returns its existing id, and the sourceId of the first
// registration is kept even when a later call passes another one.
int ktf_registerquantity(int sourceId, const QString& name)
{
    QuantityRegistry& r = registry();
    const auto known = r.lastIdByName.constFind(name);
    if (known != r.lastIdByName.constEnd())
        return known.value();
    const int id = r.nextId++;
    r.entries.push_back({sourceId, id, name});
    r.lastIdByName.insert(name, id);
    return id;
}

bool ktf_registeredquantity(int id, int* sourceId, QString* name)
{
    for (const RegisteredQuantity& e : registry().entries) {
        if (e.id != id)
            continue;
        if (sourceId)
            *sourceId = e.sourceId;
        if (name)
            *name = e.name;
        return true;
    }
    return false;
}

// An id keeps its value when the structure names it as the built-in structure does, or when there
// is no built-in structure. Otherwise the structure's own name is registered, so one id with
// different meanings in two files does not mix their quantities. A bad table or column gives -1.
int ktf_tablequantityid(const KDBStructure& s, int table, int column)
{
    if (table < 0 || table >= s.tableCount() || !s.table(table) || column < 0 ||
        column >= s.table(table)->columnCount)
        return -1;
    const int id = s.table(table)->columnId(column);
    const DW_String own = s.quantityName(id);
    const KDBStructure* builtIn = KDBStructure::defaultStructure;
    if (!builtIn || own == builtIn->quantityName(id))
        return id;
    return ktf_registerquantity(id, toQString(own));
}

DW_String quantityNameCached(const KDBTableIdDB& db, int32_t id)
{
    static DW_String held;
    held = db.quantityName(id);
    return held;
}

DW_String quantityUnitsCached(const KDBTableIdDB& db, int32_t id)
{
    static DW_String held;
    held = db.quantityUnits(id);
    return held;
}

KDBSegment ktf_levelsegment(const KDBStructure& s, int level, int k)
{
    if (level >= 1) {
        const int boxSegments = s.boxEdgeCount(level - 1);
        if (k < boxSegments)
            return s.boxEdge(level - 1, k);
        k -= boxSegments;
    }
    return s.lineSegment(level, k);
}

void ktf_applyelectrodenames(const KTFStructure* s)
{
    std::vector<std::pair<int, QString>> renamings;
    for (const KTFRegion& region : s->regions) {
        int number = -1;
        bool found = false;
        const size_t n = std::min(region.parameterIds.size(), region.parameters.size());
        for (size_t k = 0; k < n; ++k) {
            // Number and name are separate parameters and may come in either order, so the pair is
            // judged only after the region's whole list is read.
            if (region.parameterIds[k] == 46) {
                number = region.parameters[k].intValue;
            } else if (region.parameterIds[k] == 43) {
                electrodeNameHolder() = region.parameters[k].text;
                found = true;
            }
        }
        // A region needs both a name and a number of at least 0 to be renamed; a name alone still
        // replaces the held one.
        if (number >= 0 && found)
            renamings.emplace_back(number, electrodeNameHolder());
    }
    ElectricalInfo::renameElectrodes(renamings);
}

void ktf_renameelectricals(int number)
{
    // The number is padded to two digits: 3 looks for "#03", 12 for "#12".
    ElectricalInfo::replaceInNames(QString::asprintf("#%02d", number), electrodeNameHolder());
}

QString ktf_electrodename()
{
    return electrodeNameHolder();
}

QString ktf_packagename(const QString& producer)
{
    if (producer.isEmpty())
        return producer;
    const QString text = producer.toUpper();
    for (const ProducerRule& rule : kProducerRules) {
        if (!text.contains(QLatin1String(rule.keyword)))
            continue;
        // A text with the first keyword but without the second goes on to later rules: "process
        // mesh" ends at "Mesh Generator".
        if (rule.second && !text.contains(QLatin1String(rule.second)))
            continue;
        return QString::fromLatin1(rule.package);
    }
    return QString();
}

// Intersects the two lines as y = m * x + c and then tests whether the point lies on both
// segments. For (0,0)-(4,4) and (0,4)-(4,0) the slopes are 1 and -1 and the offsets 0 and 4, so x
// = 4 / 2 = 2 and y = 2. Parallel lines return false even when they overlap.
bool ktf_segmentintersection(KTFPoint a0, KTFPoint a1, KTFPoint b0, KTFPoint b1, KTFPoint* p)
{
    // A vertical segment has no slope, so its x is put into the other line's equation; this also
    // avoids a division by zero.
    const bool aVertical = a0.x == a1.x;
    const bool bVertical = b0.x == b1.x;
    if (aVertical && bVertical)
        return false;
    const double ma = aVertical ? 0.0 : (a1.y - a0.y) / (a1.x - a0.x);
    const double ca = aVertical ? 0.0 : a0.y - a0.x * ma;
    const double mb = bVertical ? 0.0 : (b1.y - b0.y) / (b1.x - b0.x);
    const double cb = bVertical ? 0.0 : b0.y - b0.x * mb;
    KTFPoint q;
    if (aVertical) {
        q.x = a0.x;
        q.y = mb * q.x + cb;
    } else if (bVertical) {
        q.x = b0.x;
        q.y = ma * q.x + ca;
    } else {
        if (ma == mb)
            return false;
        q.x = (cb - ca) / (ma - mb);
        q.y = ma * q.x + ca;
    }
    // For lines that are not parallel, p is set even when false is returned; it then holds the
    // crossing of the extended lines.
    if (p)
        *p = q;
    return within(q.x, a0.x, a1.x) && within(q.y, a0.y, a1.y) && within(q.x, b0.x, b1.x) &&
           within(q.y, b0.y, b1.y);
}
