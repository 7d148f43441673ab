// Copies of data sets, and the exchange with the one-dimensional solver: the
// solver input built from a cross-section, and its results put back as
// quantities.

#include <zp2d/qtzpktf/ktffile.h>

#include <misc/misc_oldstructure.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The source positions the two internal-contract messages name.
const char kModule[] = "plugins/zp2d/qtzpktf/append";
// Fixed numbers rather than __LINE__, so the printed messages stay the same when code above them
// moves.
constexpr int kDataMismatchLine = 77;
constexpr int kMaterialMismatchLine = 94;

// User impurity functions keep their values under these ids; the solver has
// no use for them.
constexpr int kFirstFunctionQuantity = -300;
constexpr int kLastFunctionQuantity = -100;

// Returns a reference so that callers can reassign the pointer. The record belongs to this module
// until the next ktf_solverinput call frees it.
misc_OldStructure*& currentSolverInput()
{
    static misc_OldStructure* current = nullptr;
    return current;
}

// Both arguments are passed in a fixed order, so a format has to take a string first and an int
// second. std::exit does not unwind the stack: destructors of the callers' locals do not run.
[[noreturn]] void contractBroken(const char* format, int line)
{
    std::printf(format, kModule, line);
    std::printf("\n");
    std::fflush(stdout);
    std::exit(1);
}

// A count of zero still asks for one element, because calloc may answer a zero size with null and
// callers take null to mean out of memory. No constructor runs, so T must be valid when all its
// bytes are zero.
template <class T>
T* allocate(size_t n)
{
    // calloc: the solver frees the record with free(); zero-filled.
    return static_cast<T*>(std::calloc(std::max<size_t>(n, 1), sizeof(T)));
}

bool isFunctionQuantity(int id)
{
    // Both bounds belong to the range: -300 and -100 count, -301 and -99 do not.
    return id >= kFirstFunctionQuantity && id <= kLastFunctionQuantity;
}

} // namespace

// Returns the number of the new slot, or -1 if the source slot holds nothing or no new slot can be
// had. Fields are copied one by one, so a field added to KTFStructure needs its own line here.
int ktf_copy(int slot)
{
    const KTFStructure* source = ktf_slot(slot);
    if (!source)
        return -1;
    const int target = ktf_newslot();
    if (target < 0)
        return -1;
    KTFStructure* copy = ktf_slot(target);
    copy->loadType = source->loadType;
    copy->dataType = source->dataType;
    copy->loadState = source->loadState;
    copy->fileName = source->fileName;
    copy->packageId = source->packageId;
    copy->title = source->title;
    copy->comment = source->comment;
    copy->xAxisFlag = source->xAxisFlag;
    copy->yAxisFlag = source->yAxisFlag;
    copy->points = source->points;
    copy->pointCount = source->pointCount;
    copy->xMin = source->xMin;
    copy->yMin = source->yMin;
    copy->xMax = source->xMax;
    copy->yMax = source->yMax;
    copy->edges = source->edges;
    copy->edgesAlt = source->edgesAlt;
    copy->edgeCount = source->edgeCount;
    copy->triangles = source->triangles;
    copy->trianglesAlt = source->trianglesAlt;
    copy->triangleCount = source->triangleCount;
    copy->regions = source->regions;
    copy->quantityIds = source->quantityIds;
    copy->nodeValues = source->nodeValues;
    copy->materialCount = source->materialCount;
    copy->materialIds = source->materialIds;
    copy->junkCount = source->junkCount;
    copy->junkIds = source->junkIds;
    copy->junkParameters = source->junkParameters;
    copy->electricalAttributeCount = source->electricalAttributeCount;
    copy->electricalAttributeIds = source->electricalAttributeIds;
    copy->electricalCount = source->electricalCount;
    copy->electricals = source->electricals;
    copy->circles = source->circles;
    copy->lines = source->lines;
    copy->statColumns = source->statColumns;
    copy->electrodeNames = source->electrodeNames;
    // Tables are held by unique_ptr and cannot be assigned like the fields above, so each is
    // cloned. A null entry stays null, which keeps table indices the same in both sets.
    copy->tables.reserve(source->tables.size());
    for (const std::unique_ptr<BiasSet>& table : source->tables)
        copy->tables.push_back(table ? std::make_unique<BiasSet>(*table) : nullptr);
    copy->rays.reserve(source->rays.size());
    for (const std::unique_ptr<KTFRay>& ray : source->rays)
        copy->rays.push_back(ray ? std::make_unique<KTFRay>(*ray) : nullptr);
    *copy->rsm = *source->rsm;
    // The copy does not take over the source's header number; -1 takes its place.
    copy->headerNumber = -1;
    return target;
}

// Builds the container that ktf_appendquantity later takes back: the same points and the same
// records in the same order, with material and region but none of the stored values. A slot
// without a structure gives an empty result.
std::vector<std::vector<KTFNodeValues>> ktf_copynodevalues(int slot)
{
    std::vector<std::vector<KTFNodeValues>> copy;
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return copy;
    copy.resize(s->nodeValues.size());
    for (size_t p = 0; p < s->nodeValues.size(); ++p) {
        copy[p].reserve(s->nodeValues[p].size());
        for (const KTFNodeValues& record : s->nodeValues[p]) {
            KTFNodeValues r;
            r.material = record.material;
            r.region = record.region;
            // One value per record, since ktf_appendquantity reads the first value and nothing
            // after it.
            r.values = {0.0};
            copy[p].push_back(std::move(r));
        }
    }
    return copy;
}

// Stores one result per node record in the column of id, overwriting that column if the quantity
// exists already. With quantityIds {5, 7}, id 7 goes to column 1, while id 9 is appended and goes
// to column 2.
void ktf_appendquantity(int slot, int id, const std::vector<std::vector<KTFNodeValues>>& copy)
{
    KTFStructure* s = ktf_slot(slot);
    if (!s)
        return;
    const auto found = std::find(s->quantityIds.begin(), s->quantityIds.end(), id);
    size_t column = size_t(found - s->quantityIds.begin());
    if (found == s->quantityIds.end()) {
        column = s->quantityIds.size();
        s->quantityIds.push_back(id);
        // Every record is brought to the new number of quantities at once, so that a position in
        // quantityIds is also a valid position in values.
        for (std::vector<KTFNodeValues>& records : s->nodeValues) {
            for (KTFNodeValues& r : records)
                r.values.resize(s->quantityIds.size(), 0.0);
        }
    }
    for (size_t p = 0; p < s->nodeValues.size(); ++p) {
        std::vector<KTFNodeValues>& records = s->nodeValues[p];
        for (size_t l = 0; l < records.size(); ++l) {
            // Each stored record needs a counterpart at the same point and position; surplus
            // entries in copy are ignored. The checks run during the writing, so results of
            // earlier records are already stored when the process stops.
            if (p >= copy.size() || l >= copy[p].size())
                contractBroken("data mismatch in %s, line %d", kDataMismatchLine);
            const KTFNodeValues& result = copy[p][l];
            if (result.material != records[l].material)
                contractBroken("material mismatch, file %s, line %d", kMaterialMismatchLine);
            // An id that was present before skips the resize above, so a short record is extended
            // here.
            if (records[l].values.size() <= column)
                records[l].values.resize(column + 1, 0.0);
            records[l].values[column] = result.values.empty() ? 0.0 : result.values.front();
        }
    }
}

// Returns a record that stays valid until the next call, which frees it. A slot without a
// structure gives a zero-filled record, a failed allocation gives null.
misc_OldStructure* ktf_solverinput(int slot)
{
    const KTFStructure* s = ktf_slot(slot);
    const KTFConversionServices& services = ktf_conversionservices();
    // The callback is optional; without it, or with a negative answer, no quantities are held
    // back.
    const int functions = services.impurityFunctionCount ? std::max(services.impurityFunctionCount(), 0) : 0;

    misc_freeOldStructure(currentSolverInput());
    // Cleared before the new allocation, so that the early return below does not leave a pointer
    // to freed memory for the next call to free again.
    currentSolverInput() = nullptr;
    auto* record = allocate<misc_OldStructure>(1);
    if (!record)
        return nullptr;
    currentSolverInput() = record;
    if (!s)
        return record;

    // The solver's columns: the first Q quantities less the user impurity
    // functions among them, which carry nothing the solver reads. Leaving
    // them out keeps every column's id and values defined.
    const int q = std::max(int(s->quantityIds.size()) - functions, 0);
    // Holds positions in quantityIds, not ids, because the same positions pick the values of a
    // node later. With ids {4, 6, -150} and one impurity function, q is 2 and kept becomes {0, 1}.
    std::vector<int> kept;
    for (int i = 0; i < q; ++i) {
        if (!isFunctionQuantity(s->quantityIds[size_t(i)]))
            kept.push_back(i);
    }
    record->valueCount = int(kept.size());
    record->valueIds = allocate<int>(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        record->valueIds[k] = s->quantityIds[size_t(kept[k])];

    // A negative count becomes 0 and a count beyond the stored points is cut to their number, so
    // the loops below stay inside the vector.
    const int points = std::min(std::max(s->pointCount, 0), int(s->points.size()));
    record->pointCount = points;
    record->coordinates = allocate<double>(size_t(points));
    for (int k = 0; k < points; ++k)
        record->coordinates[k] = s->points[size_t(k)].x;

    // Points beyond nodeValues get an empty list, so the loops can ask for any point, including
    // the one after the last.
    auto recordsOf = [s](int p) -> const std::vector<KTFNodeValues>& {
        static const std::vector<KTFNodeValues> none;
        return size_t(p) < s->nodeValues.size() ? s->nodeValues[size_t(p)] : none;
    };
    // With a single point, that point is both ends.
    auto isEnd = [points](int p) { return p == 0 || p == points - 1; };

    // Material-0 records beside real ones at the two ends are set aside.
    int count = 0;
    // count and aside together cover every record. An end point with materials {0, 3} adds one to
    // each. write later drops exactly aside records, so the nodes written come to count.
    int aside = 0;
    for (int p = 0; p < points; ++p) {
        const std::vector<KTFNodeValues>& list = recordsOf(p);
        for (const KTFNodeValues& r : list) {
            if (isEnd(p) && list.size() > 1 && r.material == 0)
                ++aside;
            else
                ++count;
        }
    }
    record->nodeCount = count;
    record->nodes = allocate<misc_OldNode>(size_t(count));
    if (!record->coordinates || !record->valueIds || !record->nodes) {
        misc_freeOldStructure(record);
        currentSolverInput() = nullptr;
        return nullptr;
    }

    int written = 0;
    int previous = -1;
    // Appends one node, or drops a set-aside record. A dropped record leaves previous alone and so
    // has no influence on the order at the next point.
    auto write = [&](int p, const KTFNodeValues& r) {
        if (aside > 0 && r.material == 0 && isEnd(p)) {
            --aside;
            return;
        }
        if (written >= count)
            return;
        misc_OldNode& node = record->nodes[written++];
        node.point = p;
        // The node's region field receives the material number, not the record's own region.
        node.region = r.material;
        node.unused = -1;
        node.values = allocate<double>(kept.size());
        // A failed allocation skips the filling; the loop at the end finds the null and gives up
        // the whole record.
        for (size_t k = 0; k < kept.size() && node.values; ++k) {
            const size_t from = size_t(kept[k]);
            // A record shorter than the quantity list yields 0.0 for the columns it lacks.
            node.values[k] = from < r.values.size() ? r.values[from] : 0.0;
        }
        previous = r.material;
    };
    for (int p = 0; p < points; ++p) {
        const std::vector<KTFNodeValues>& list = recordsOf(p);
        int first = -1;
        int last = -1;
        // At an interface the material written last comes first and the
        // material the next point starts with comes last.
        if (list.size() > 1 && list[0].material != previous) {
            const std::vector<KTFNodeValues>& following = recordsOf(p + 1);
            // -1 stands for no following material, at the last point or where the next point has
            // no records.
            const int next = p == points - 1 || following.empty() ? -1 : following.front().material;
            // With previous 3, materials {1, 2, 3} here and a next point starting with 1, first
            // becomes 2 and last becomes 0, so the nodes are written in the order 3, 2, 1.
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k].material == previous)
                    first = int(k);
                else if (list[k].material == next)
                    last = int(k);
            }
            // A record already in final position needs no move.
            if (last == int(list.size()) - 1)
                last = -1;
        }
        if (first >= 0)
            write(p, list[size_t(first)]);
        // The remaining records keep their stored order between the two moved ones.
        for (size_t k = 0; k < list.size(); ++k) {
            if (int(k) != first && int(k) != last)
                write(p, list[k]);
        }
        if (last >= 0)
            write(p, list[size_t(last)]);
    }
    for (int k = 0; k < count; ++k) {
        if (!record->nodes[k].values) {
            misc_freeOldStructure(record);
            currentSolverInput() = nullptr;
            return nullptr;
        }
    }
    return record;
}
