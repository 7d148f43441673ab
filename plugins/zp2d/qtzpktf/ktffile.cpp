// The slot table, emptying and destroying data sets, the data type, and the
// small accessors the plot, view and command-language code share.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <structuredb/kdb_structure.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

// Zero-initialised before any code runs, so usable from static initialisers.
KTFStructure* ktf_slots[kKTFSlotCount];
// Number of occupied slots; it must change together with the table, since reaching zero triggers
// the emptying of the electricals vocabulary.
int ktf_slotcount;

namespace {

// Stays true once set, so later moments with an empty table leave the vocabulary alone.
bool& electricalsEmptiedOnce()
{
    static bool emptied = false;
    return emptied;
}

template <class T>
void emptyAndRelease(std::vector<T>& v)
{
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<T>().swap(v);
}

// Squared distance from the reference point to the nearest corner; corners
// that name no point, and NaN coordinates, sort last.
double nearestCornerSquared(const KTFStructure& s, const KTFTriangle& t, double x, double y)
{
    // Infinity is the result when no corner qualifies. A NaN distance fails the comparison below
    // and so never becomes a sort key, which would break the ordering std::sort relies on. From
    // the origin, corners (3,4), (1,0) and (2,2) give 25, 1 and 8, so the key is 1.
    double best = std::numeric_limits<double>::infinity();
    for (int corner : {t.point0, t.point1, t.point2}) {
        if (corner < 0 || size_t(corner) >= s.points.size())
            continue;
        const double dx = s.points[size_t(corner)].x - x;
        const double dy = s.points[size_t(corner)].y - y;
        const double d = dx * dx + dy * dy;
        if (d < best)
            best = d;
    }
    return best;
}

// Computes each key once instead of in every comparison. The sort is not stable, so triangles at
// equal distance may come out in any order.
void sortFrom(const KTFStructure& s, std::vector<KTFTriangle>& list, double x, double y)
{
    std::vector<std::pair<double, KTFTriangle>> keyed;
    keyed.reserve(list.size());
    for (const KTFTriangle& t : list)
        keyed.emplace_back(nearestCornerSquared(s, t, x, y), t);
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<double, KTFTriangle>& a, const std::pair<double, KTFTriangle>& b) {
                  return a.first < b.first;
              });
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = keyed[i].second;
}

const KTFStructure* constSlot(int index)
{
    return ktf_slot(index);
}

} // namespace

// ---- the record

KTFStructure::KTFStructure() : rsm(new KTFRsm()), columns(new KTFColumns()) {}

// Deletes the structure only if the data set owns it; a caller's structure is left to the caller.
KTFStructure::~KTFStructure()
{
    releaseStructure();
}

void KTFStructure::adoptStructure(KDBStructure* built)
{
    // Without this test, adopting the structure already held would delete it and then store the
    // dangling pointer.
    if (built == structure)
        return;
    releaseStructure();
    structure = built;
    // Adopting null just leaves the data set without a structure and without ownership.
    ownsStructure = built != nullptr;
}

void KTFStructure::releaseStructure()
{
    // A borrowed structure is only forgotten. Resetting both members afterwards makes a second
    // call harmless.
    if (ownsStructure)
        delete structure;
    structure = nullptr;
    ownsStructure = false;
}

// ---- the slot table

KTFStructure* ktf_slot(int index)
{
    if (index < 0 || index >= kKTFSlotCount)
        return nullptr;
    return ktf_slots[index];
}

int ktf_newslot()
{
    for (int i = 0; i < kKTFSlotCount; ++i) {
        // Takes the first gap, so the number of a freed slot is handed out again and may then name
        // a different data set.
        if (ktf_slots[i])
            continue;
        ktf_slots[i] = new KTFStructure();
        ++ktf_slotcount;
        return i;
    }
    ktf_error(KTFErrorOverflow, QStringLiteral("Too many structures loaded."), 0);
    return -1;
}

// A free slot or an index outside the table is ignored, so the count cannot be lowered twice for
// one data set.
void ktf_freeslot(int index)
{
    KTFStructure* s = ktf_slot(index);
    if (!s)
        return;
    // Clearing comes before destroying because it also takes a response-surface output out of the
    // technology, which the data set's destructor does not do itself.
    ktf_clear(s);
    ktf_destroy(s);
    ktf_slots[index] = nullptr;
    --ktf_slotcount;
    if (ktf_slotcount == 0 && !electricalsEmptiedOnce()) {
        electricalsEmptiedOnce() = true;
        ElectricalInfo::clear();
    }
}

// Drops lists, counts, an owned structure and the response-surface data. The file name, title,
// axis labels, load type and data type keep their values.
void ktf_clear(KTFStructure* s)
{
    if (!s)
        return;
    emptyAndRelease(s->points);
    emptyAndRelease(s->edges);
    emptyAndRelease(s->edgesAlt);
    emptyAndRelease(s->triangles);
    emptyAndRelease(s->trianglesAlt);
    emptyAndRelease(s->regions);
    emptyAndRelease(s->quantityIds);
    emptyAndRelease(s->nodeValues);
    emptyAndRelease(s->tables);
    emptyAndRelease(s->materialIds);
    emptyAndRelease(s->rays);
    emptyAndRelease(s->electrodeNames);
    emptyAndRelease(s->junkIds);
    emptyAndRelease(s->junkParameters);
    emptyAndRelease(s->electricalAttributeIds);
    emptyAndRelease(s->electricals);
    emptyAndRelease(s->lines);
    // A reload appends these again: left in place they would be drawn twice.
    emptyAndRelease(s->circles);
    emptyAndRelease(s->levelSegments);
    emptyAndRelease(s->statColumns);
    // The holder object stays and only the list inside it is let go, so the column functions test
    // both pointers.
    if (s->columns)
        s->columns->columns.reset();
    // The counts describe the emptied lists: a reload that fails must not
    // leave them pointing past the ends.
    s->pointCount = 0;
    s->edgeCount = 0;
    s->triangleCount = 0;
    s->materialCount = 0;
    s->junkCount = 0;
    s->electricalAttributeCount = 0;
    s->electricalCount = 0;
    // A structure the data set read itself is rebuilt by the reload.
    if (s->ownsStructure)
        s->releaseStructure();

    // The output name is also the key of the technology entry, so the entry must be removed before
    // the name is cleared.
    KTFRsm& m = *s->rsm;
    if (!m.outputName.isEmpty()) {
        if (KTFTechnology* technology = ktf_technology())
            technology->removeOutput(m.outputName);
        // Removed once: a second clear must not take another model's output.
        m.outputName.clear();
    }
    emptyAndRelease(m.info);
    m.infoCount = 0;
    emptyAndRelease(m.data);
    m.dataCount = 0;
    s->loadState = 0;
}

void ktf_destroy(KTFStructure* s)
{
    delete s;
}

// ---- data type

int ktf_structuredatatype(const KTFStructure* s)
{
    // The smallest of the count and both list lengths bounds the search, so a count that is too
    // large cannot lead past either list; a negative count is taken as zero.
    const size_t junk = std::min({size_t(std::max(s->junkCount, 0)), s->junkIds.size(), s->junkParameters.size()});
    for (size_t p = 0; p < junk; ++p) {
        if (s->junkIds[p] != 11)
            continue;
        const double v = s->junkParameters[p].value;
        // Converting NaN or a value beyond the int range is undefined, so such values become 0 and
        // match no case. Fractions are cut off: 2.7 counts as 2.
        const int kind = std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : 0;
        switch (kind) {
        case 2: return 6;
        case 3: return 3;
        case 4: return 1;
        case 5: return 5;
        case 6: return 2;
        case 7: return 4;
        case 9: return 9;
        default: break;
        }
        // Only the first parameter 11 is considered; if its value is not in the list, the contents
        // decide.
        break;
    }
    // From here the type follows from what is present: points, triangles, node values, and the
    // number of tables with the row count of the first.
    const bool P = s->pointCount != 0;
    const bool T = s->triangleCount != 0;
    const bool V = !s->nodeValues.empty();
    const size_t E = s->tables.size();
    // Only the first table's rows count, and a null first table counts as having none.
    const int R = E > 0 && s->tables[0] ? s->tables[0]->rowCount : 0;
    const bool oneRowTable = E == 1 && R == 1;
    // Tables alone: a single table with one row gives 5, while a first table with more rows gives
    // 2. Triangles or node values without points fit no type.
    if (!P) {
        if (T || V)
            return 0;
        if (oneRowTable)
            return 5;
        return E >= 1 && R != 0 ? 2 : 0;
    }
    // A full mesh with values is 1 without tables. One table with one row makes it 6, and a table
    // with 20 rows makes it 3.
    if (T && V) {
        if (oneRowTable)
            return 6;
        if (E >= 1 && R != 0)
            return 3;
        return E == 0 ? 1 : 0;
    }
    if (T)
        return E == 0 ? 1 : 0;
    // Values at points without triangles: the dimension separates type 1 from type 4, and the only
    // table accepted beside them is a single one with one row.
    if (V) {
        if (E == 0)
            return s->dimension == 2 ? 1 : 4;
        return oneRowTable ? 4 : 0;
    }
    return E == 0 ? 1 : 0;
}

// Zero means not yet derived, so a result of 0 is worked out again on the next call. Once a type
// is stored, later changes to the contents do not alter it.
int ktf_getdatatype(KTFStructure* s)
{
    if (s->dataType != 0)
        return s->dataType;
    int type = 0;
    switch (s->loadType) {
    case KTFLoadStructure: type = ktf_structuredatatype(s); break;
    case KTFLoadReserved3: type = 7; break;
    case KTFLoadStatistics: type = 10; break;
    case KTFLoadReserved5: type = 11; break;
    case KTFLoadResponseSurface: type = 12; break;
    case KTFLoadUserData: type = 2; break;
    case KTFLoadHrx: type = 13; break;
    default:
        // Load types without a case, KTFLoadTechnology among them, end here and nothing is stored.
        std::fputs("ktf_getdatatype: unknown file type\n", stderr);
        std::fflush(stderr);
        return 0;
    }
    s->dataType = type;
    return type;
}

// Reads the stored type and never derives it, so the result is 0 until ktf_getdatatype has run.
// Types 1, 6, 8 and 9 share one class, as do 2 and 5.
int ktf_plotkind(int index)
{
    const KTFStructure* s = constSlot(index);
    if (!s)
        return 0;
    switch (s->dataType) {
    case 1:
    case 6:
    case 8:
    case 9: return 1;
    case 2:
    case 5: return 2;
    case 3:
    case 4:
    case 7:
    case 10:
    case 12: return s->dataType;
    default: return 0;
    }
}

// ---- accessors

KTFRegion* ktf_region(KTFStructure* s, int i)
{
    if (!s || i < 0 || size_t(i) >= s->regions.size())
        return nullptr;
    return &s->regions[size_t(i)];
}

// The pointer leads into the data set's own list, so changes through it are kept, and it is lost
// when the data set is cleared.
KTFParameter* ktf_junkparameter(KTFStructure* s, int id)
{
    if (s) {
        const size_t n = std::min({size_t(std::max(s->junkCount, 0)), s->junkIds.size(), s->junkParameters.size()});
        for (size_t p = 0; p < n; ++p)
            if (s->junkIds[p] == id)
                return &s->junkParameters[p];
    }
    ktf_error(KTFErrorLookup, QStringLiteral("Junk parameter not in file."), 0);
    return nullptr;
}

KTFLine* ktf_line(int index, int i)
{
    KTFStructure* s = ktf_slot(index);
    // A missing slot and a data set without lines give the same Lookup report; a wrong index into
    // existing lines is a Parameter error.
    if (!s || s->lines.empty()) {
        ktf_error(KTFErrorLookup, QStringLiteral("Line information not in file."), 0);
        return nullptr;
    }
    if (i < 0 || size_t(i) >= s->lines.size()) {
        ktf_error(KTFErrorParameter, QStringLiteral("Invalid line index."), 0);
        return nullptr;
    }
    return &s->lines[size_t(i)];
}

QString ktf_axislabel(int index, bool y)
{
    const KTFStructure* s = constSlot(index);
    if (!s)
        return QString();
    return y ? s->yLabel : s->xLabel;
}

QString ktf_filename(int index)
{
    const KTFStructure* s = constSlot(index);
    return s ? s->fileName : QString();
}

QString ktf_title(int index)
{
    const KTFStructure* s = constSlot(index);
    return s ? s->title : QString();
}

QString ktf_comment(int index)
{
    const KTFStructure* s = constSlot(index);
    return s ? s->comment : QString();
}

void ktf_gettriangle(int index, int triangle, KTFTriangle* out)
{
    const KTFStructure* s = constSlot(index);
    if (!out)
        return;
    // The count may be smaller than the list, and triangles beyond it are treated as missing. An
    // empty slot gives zero, so it takes the error path.
    const size_t count = s ? std::min(size_t(std::max(s->triangleCount, 0)), s->triangles.size()) : 0;
    if (triangle >= 0 && size_t(triangle) < count) {
        *out = s->triangles[size_t(triangle)];
        return;
    }
    ktf_error(KTFErrorLookup, QStringLiteral("KTFTriangle not in file."), 0);
    // Without triangles there is no triangle 0 to fall back on.
    *out = s && !s->triangles.empty() ? s->triangles[0] : KTFTriangle();
}

KTFColumn* ktf_column(KTFColumns* columns, int i)
{
    if (!columns || !columns->columns || i < 0 || size_t(i) >= columns->columns->size())
        return nullptr;
    return &(*columns->columns)[size_t(i)];
}

// The first column stands for the whole table.
int ktf_columnlength(const KTFColumns* columns)
{
    if (!columns || !columns->columns || columns->columns->empty())
        return -1;
    return columns->columns->front().cellCount;
}

// The comparison is exact, including case, and the first of several equal names wins.
int ktf_findcolumn(const KTFColumns* columns, const QString& name)
{
    if (!columns || !columns->columns)
        return -1;
    const std::vector<KTFColumn>& list = *columns->columns;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}

// An unknown name leaves both outputs untouched, so callers must set them beforehand. A column
// without cells gives 0 and 0.
void ktf_columnrange(const KTFColumns* columns, const QString& name, double* min, double* max)
{
    const int i = ktf_findcolumn(columns, name);
    if (i < 0)
        return;
    const KTFColumn& column = (*columns->columns)[size_t(i)];
    const size_t n = std::min(size_t(std::max(column.cellCount, 0)), column.cells.size());
    double lo = 0.0;
    double hi = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double v = column.cells[k].value;
        // The first cell sets both limits, since starting from 0.0 would give cells 5 and 7 a
        // minimum of 0.
        if (k == 0 || v < lo)
            lo = v;
        if (k == 0 || v > hi)
            hi = v;
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

// Counts distinct ray numbers, not entries: entries numbered 1, 1 and 2 make two rays. Null
// entries are skipped.
int ktf_raycount(const KTFStructure* s)
{
    std::set<int> numbers;
    for (const auto& ray : s->rays)
        if (ray)
            numbers.insert(ray->number);
    return int(numbers.size());
}

namespace {

// Shared by the minimum and the maximum. The flag lets the first ray set the value, so the
// starting 0.0 never competes with real intensities; it is returned, after a report, only when
// there are no rays.
double rayIntensity(const KTFStructure* s, bool largest)
{
    bool any = false;
    double best = 0.0;
    for (const auto& ray : s->rays) {
        if (!ray)
            continue;
        if (!any || (largest ? ray->intensity > best : ray->intensity < best))
            best = ray->intensity;
        any = true;
    }
    if (!any)
        ktf_error(KTFErrorLookup, QStringLiteral("No ray information in file."), 0);
    return best;
}

} // namespace

double ktf_rayintensitymin(const KTFStructure* s)
{
    return rayIntensity(s, false);
}

double ktf_rayintensitymax(const KTFStructure* s)
{
    return rayIntensity(s, true);
}

// Reorders the list in place, so a triangle index taken before the call may name another triangle
// afterwards.
void ktf_sorttriangles(KTFStructure* s, int order, double cornerX, double cornerY, double secondX)
{
    if (order == 0) {
        sortFrom(*s, s->triangles, cornerX, cornerY);
    } else if (order == 2) {
        sortFrom(*s, s->trianglesAlt, secondX, cornerY);
    } else {
        std::fputs("ktf_sorttriangles: invalid order.\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
}

// The result points into the data set, so it must not be kept across a clear or a change in the
// number of points.
std::vector<KTFNodeValues>* ktf_nodevalues(int index, int point)
{
    KTFStructure* s = ktf_slot(index);
    if (!s || point < 0 || size_t(point) >= s->nodeValues.size()) {
        ktf_error(KTFErrorLookup, QStringLiteral("No nodes in file."), 0);
        return nullptr;
    }
    return &s->nodeValues[size_t(point)];
}
