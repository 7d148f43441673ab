#pragma once
// The structure file reader's own parts, private to its three files: the
// budget a file's size gives, the failures a read stops with and the Reader
// that walks the records (kdb_structure_read.cpp: the loop and the counts;
// kdb_structure_read_records.cpp: each kind of record;
// kdb_structure_read_complete.cpp: what follows the last record).
#include <structuredb/kdb_structure.h>

#include <recordfile/korfile_ascii_input.h>

#include <utility/dw_heap.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace KDBRead {

// Indices and counts from a file above this are refused: a corrupt or hostile
// file must not make the lists allocate gigabytes for one record.
constexpr int32_t kMaxFileIndex = KDBStructure::maxFileIndex;

struct Budget {
    int64_t indices = kMaxFileIndex; // highest 0-based index
    int64_t regions = kMaxFileIndex; // highest 0-based region index
    int64_t cells = INT64_MAX;       // reals held by node values and table rows
    int64_t levels = INT64_MAX;      // multilevel level positions
    int64_t boxes = INT64_MAX;       // multilevel box rows read
    int64_t bytes = -1;              // the input's size, -1 unknown
    int64_t elementsHeld = -1;       // elements its records can hold, -1 unknown
    int64_t emptyItems = -1;         // items its records may leave out, -1 unknown
    int64_t gridLines = INT64_MAX;   // grid lines its parameter records may make
    int64_t keptBytes = INT64_MAX;   // heap bytes what it builds may keep
};

// The bounds a file of `bytes` bytes (-1: unknown) in the encoding `kind` is read with.
Budget budgetFor(int64_t bytes, int32_t kind);

// A record whose integer item does not fit the 32-bit field it fills is
// corrupt: it is refused with this message and nothing of it is kept.
struct CorruptRecord {
    std::string message;
};

// A 1-based index from a file made 0-based. The subtraction wraps as 32-bit
// arithmetic does: the lowest integer must not overflow, and what it yields
// (the highest) is refused by the range checks like any other huge index.
inline int32_t less1(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }

struct FormatError {
    std::string message;
};

// Counts that the file's size cannot hold: a file cut short (or no such
// file), refused before its body is read.
struct BeyondItsSize {
    std::string message;
};

// Reads one structure file's records into the structure, then completes it.
class Reader {
public:
    // kept counts the blocks taken on this thread while the read runs.
    Reader(KDBStructure& s, KorFileInput* in, const Budget& budget, const DW_KeptBytes& kept)
        : s(s), in(in), ascii(dynamic_cast<KorFileAsciiInput*>(in)), budget(budget), kept(kept),
          gridLinesBefore(s.gridLinesMade)
    {
    }
    void run();
    int64_t itemsReadAsEmpty() const { return emptyItems; }
    int64_t keptBytesOfGrid() const { return madeAllowance; }

private:
    // Every item of every record comes through here: one a record does not
    // hold reads as the empty item, and is counted as such.
    KorFileItem* item()
    {
        checkKept();
        KorFileItem* it = in->nextItem();
        if (it->type() == KorFileItemType::None)
            readAsEmpty(1);
        return it;
    }
    // What every record has built, whatever its kind, is held to what the
    // file's size allows in heap bytes kept: checked before every item and
    // after every record, with room for the next growth of the largest list
    // (which holds its old block and its new one at once), so that no
    // record goes past it.
    void checkKept()
    {
        const int64_t allowed = keptAllowed();
        if (kept.peak() > allowed || kept.withNextGrowth() > allowed)
            keptTooMuch();
    }
    // What the file's size allows, and beside it what its few numbers
    // rightly made beyond its records.
    int64_t keptAllowed() const
    {
        return budget.keptBytes > INT64_MAX - madeAllowance ? INT64_MAX : budget.keptBytes + madeAllowance;
    }
    // What a grid made from the file's parameters or axis tables holds is
    // counted as it is made, held to the grid's own bound rather than to the
    // file's size, and allowed beside the budget of the records: its bytes,
    // with room for its largest list to grow while later records add to it
    // (the old block and the new one held at once, the next growth ahead).
    // A structure builds its grid once: the largest such allowance holds
    // (the parameter records that make its lines again add none).
    class MadeBeyondRecords {
    public:
        explicit MadeBeyondRecords(Reader& reader) : reader(reader) {}
        ~MadeBeyondRecords()
        {
            reader.madeAllowance = std::max(reader.madeAllowance, made.peak() + 3 * made.largestBlock());
        }
        MadeBeyondRecords(const MadeBeyondRecords&) = delete;
        MadeBeyondRecords& operator=(const MadeBeyondRecords&) = delete;

    private:
        Reader& reader;
        DW_KeptBytes made; // counts into the read's count when it goes
    };
    [[noreturn]] void keptTooMuch() const;
    // Items a record is read as having and does not hold (the rest of a
    // short record reads as empty items, whatever declared them). They cost
    // no bytes of the file, so together they are held to what its size
    // allows: a small file of short records must not cost gigabytes or
    // minutes.
    void readAsEmpty(int64_t n);
    // An integer item; one that does not fit 32 bits makes the record corrupt,
    // reported as a bad index of the kind named (or as a bad integer).
    int32_t i(const char* indexKind = nullptr) { return asInt(item(), indexKind); }
    int32_t asInt(KorFileItem* it, const char* indexKind = nullptr)
    {
        // The usual small integer items first (read millions of times).
        switch (it->type()) {
        case KorFileItemType::UInt16:
        case KorFileItemType::Int16:
        case KorFileItemType::Int32: return int32_t(it->asInt64());
        case KorFileItemType::UInt32:
            if (it->asUInt64() <= uint64_t(INT32_MAX))
                return int32_t(it->asUInt64());
            break;
        default: break;
        }
        return asIntOther(it, indexKind);
    }
    // An integer item of another type or beyond 32 bits (the slow path).
    int32_t asIntOther(KorFileItem* it, const char* indexKind);
    double r() { return item()->asDouble(); }
    DW_String t() { return item()->asString(); }
    KorFileItem* v() { return new KorFileItem(*item()); }
    // The next item, or null when the record has run out.
    KorFileItem* present()
    {
        KorFileItem* it = item();
        return it->type() == KorFileItemType::None ? nullptr : it;
    }
    // Text items joined with one blank until an empty or missing item, cut at 255.
    std::string words();
    // Whether a count is within the limit (by default that of any record);
    // a warning when not.
    bool countOk(int32_t n, const char* what);
    bool countOk(int32_t n, const char* what, int32_t limit);
    // The count of a counted record (items of it per counted thing): one no
    // file of this size can hold refuses the file there, as for the declared
    // element counts.
    int32_t count(int64_t itemsEach = 1);

    void record(const char* keyword);
    // A list of codes, its count first, that the records after it follow
    // item by item; a file gives each list once.
    void codeList(KDBArray<int32_t>& codes, const char* what, const char* givenTwice);
    // A record of an id and one item per code (empty items for those it
    // leaves out); null, after the warning, when no code list came before it.
    template <class Record>
    Record* codedRecord(KDBArray<Record*>& records, const KDBArray<int32_t>& codes, const char* noCodes);
    // Points, triangles, tetrahedra and nodes from their records' numbers,
    // whether read item by item or in a run.
    bool pointIndex(int32_t index, int64_t* p);
    void addPoint(int64_t p, double x, double y, double z);
    bool triangleIndex(int32_t index);
    void addTriangle(const int32_t* v);
    bool tetrahedronIndex(int32_t index);
    void addTetrahedron(const int32_t* v);
    void nodeRecord();
    // withValues false: a node without values (its record gave none).
    void addNode(int32_t p, int32_t material, int32_t region, int32_t nodeFlag, bool withValues = true);
    // The like records that follow a point, element or node record, read
    // as runs of numbers where the input can; the rest is left to record().
    void readRuns(char key);
    bool nodeRunLayout(std::string* layout) const;
    void pointRun(const KorFileNumberRun& run);
    void triangleRun(const KorFileNumberRun& run);
    void tetrahedronRun(const KorFileNumberRun& run);
    template <typename IndexOk, typename Add>
    void elementRun(const KorFileNumberRun& run, int32_t itemsPerRecord, IndexOk indexOk, Add add);
    void nodeRun(const KorFileNumberRun& run);
    void quantityRecord();
    void extractValues();
    void afterLastRecord();
    // The counts of the "k" records (points, edges, triangles, tetrahedra,
    // prisms, nodes) against what the records held: one table for every kind.
    static constexpr int kDeclaredKinds = 6;
    static constexpr int kDeclaredNodes = 5;
    static constexpr int32_t kDeclaredIds[kDeclaredKinds] = {4, 10, 5, 15, 16, 3};
    static constexpr const char* kDeclaredNames[kDeclaredKinds] = {"points",     "edges",  "triangles",
                                                                   "tetrahedra", "prisms", "nodes"};
    void noteDeclared(int32_t id, double value)
    {
        for (int k = 0; k < kDeclaredKinds; ++k)
            if (kDeclaredIds[k] == id && value > double(declared[k]))
                declared[k] = value >= 9.0e18 ? INT64_MAX : int64_t(value);
    }
    // Element counts no file of this size can hold, beside the elements the
    // structure has (a grid's), stop the read before the body is read (only
    // when the size is known).
    void checkDeclaredFits() const;
    void checkFiniteCoordinates();
    void countContent(int64_t* counts) const;
    // "(n of m points)" for the first declared count the file did not meet,
    // else empty.
    std::string unmetDeclaredCount(const int64_t* have) const;
    int64_t declared[kDeclaredKinds] = {};
    // Whether any count was declared: a file without its closing record is
    // whole only when all are met.
    bool countsDeclared = false;
    // Elements whose corners name a point beyond those read so far, with
    // their record (points normally come first): those still naming no
    // point at the end are reported with where they are.
    struct ElementCorners {
        bool tetrahedron;
        int32_t index;
        int64_t record;
    };
    void noteCorners(bool tetrahedron, int32_t index, const int32_t* corners, int n);
    void reportMissingCorners();
    std::vector<ElementCorners> farCorners;
    int64_t runRecord = -1; // the record of the element being added from a run, -1 outside runs
    void axisLines();
    // A layered structure whose extrusion along its z-planes would pass its
    // bound is refused with the reason.
    void checkLayering() const;
    void oneDimensionalEdges();
    int32_t nodeMaterial(KDBNode* n);
    // The first region of the material in list order, made when there is
    // none; firstOf holds the answers so far (empty at the start).
    KDBRegion* regionFor(int32_t material, std::unordered_map<int32_t, KDBRegion*>& firstOf);

    bool pointIndexOk(int64_t p) const { return p >= 0 && p <= std::min<int64_t>(kMaxFileIndex, announced + budget.indices); }
    bool indexOk(int64_t v) const { return v >= 0 && v <= budget.indices; }
    bool regionIndexOk(int64_t v) const { return v >= 0 && v <= budget.regions; }
    // Takes n more reals for node values or table rows; false (with one
    // warning) once the file's budget is spent.
    bool takeCells(int64_t n);
    void electrodeNodesToPoints();

    KDBStructure& s;
    KorFileInput* in;
    KorFileAsciiInput* const ascii; // the encoding that reads runs of numbers
    const Budget budget;
    const DW_KeptBytes& kept;
    const char* keyword = "";
    const KDBRecordKind* kind = nullptr;
    int64_t emptyItems = 0; // items read as empty so far
    int64_t madeAllowance = 0; // heap bytes allowed beside the budget for a grid (MadeBeyondRecords)
    const int64_t gridLinesBefore; // the structure's grid lines made before this read
    int64_t cellsUsed = 0;
    bool cellsWarned = false;
    bool dummyNodes = false;
    bool nodesPerPointWarned = false;

    std::vector<int32_t> pendingIds;
    std::vector<int32_t> columnIds;
    std::vector<int32_t> columnMap;
    std::vector<double> buffer;
    KorFileNumberRun numberRun;
    std::string nodeLayout;
    bool nodeLayoutOk = false;
    bool nodeLayoutStale = true; // the columns or the node form changed
    int32_t nodeForm = 0;
    KDBRegion* currentRegion = nullptr;
    int32_t currentElectrode = -1;
    KDBDataTable* currentTable = nullptr;
    int32_t extractState = 0;
    int64_t announced = 0;
    int64_t offset = 0;
    bool pointsInOrder = true;
    bool edgesInOrder = true;
    bool prismsInOrder = true;
    bool regionsInOrder = true;
    bool nodesWithoutRegion = false;
    bool quantitiesSeen = false;
    int32_t olderCount = 0;
    int32_t legacyCount = 0;
    int32_t lastMaterial = -1;
};

} // namespace KDBRead
