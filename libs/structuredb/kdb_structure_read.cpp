// The structure file reader: consumes the records of one structure file from
// a record input of any encoding, builds the structure's objects and, after
// the last record, repairs and completes the structure.
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_quantityids.h>
#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_warnings.h>

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_stream.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

const std::vector<KDBRecordKind>& kdbRecordKinds()
{
    static const std::vector<KDBRecordKind> kinds = {
        {'v', nullptr}, {'V', nullptr}, {'#', nullptr}, {'a', nullptr}, {'q', nullptr},
        {'j', "parameter ids"}, {'k', nullptr}, {'m', nullptr}, {'M', nullptr}, {'c', nullptr},
        {'s', "node columns"}, {'n', nullptr}, {'e', nullptr}, {'t', nullptr}, {'T', nullptr},
        {'P', nullptr}, {'Z', nullptr}, {'r', nullptr}, {'x', "attributes"}, {'w', nullptr},
        {'b', nullptr}, {'f', "electrodes"}, {'g', nullptr}, {'h', nullptr}, {'o', nullptr},
        {'X', nullptr}, {'y', "extract keys"}, {'z', nullptr}, {'p', "table columns"}, {'d', nullptr},
        {'Q', nullptr}, {'H', "variables"}, {'I', nullptr}, {'J', nullptr}, {'D', "impurity codes"},
        {'E', nullptr}, {'F', "material codes"}, {'G', nullptr}, {'l', nullptr}, {'B', nullptr},
        {'L', "polyline points"}, {'O', nullptr}, {'R', nullptr}, {'A', nullptr},
    };
    return kinds;
}

namespace {

// The record kind of a keyword character, or null.
const KDBRecordKind* recordKind(char keyword)
{
    static const std::vector<const KDBRecordKind*> byKeyword = [] {
        std::vector<const KDBRecordKind*> index(256, nullptr);
        for (const KDBRecordKind& kind : kdbRecordKinds())
            index[static_cast<unsigned char>(kind.keyword)] = &kind;
        return index;
    }();
    return byKeyword[static_cast<unsigned char>(keyword)];
}

// Indices and counts from a file above this are refused: a corrupt or hostile
// file must not make the lists allocate gigabytes for one record.
constexpr int32_t kMaxFileIndex = KDBStructure::maxFileIndex;

// What a file may make the reader build is tied to the file's size, so that a
// small hostile file costs memory and time in proportion to it. Indices any
// file may use, whatever its size, and further ones per byte of file (every
// index a valid file uses belongs to a record of a few bytes).
constexpr int64_t kIndexFloor = 1 << 16;
constexpr int64_t kIndicesPerByte = 1;
// Each region holds a border list of 1000 entries from its creation, so
// regions are budgeted more tightly: bytes of file per region beyond the floor.
constexpr int64_t kRegionFloor = 4096;
constexpr int64_t kBytesPerRegion = 64;
// Reals (node values, table cells) any file may make, and per byte: a value
// costs at least two bytes unless a record leaves trailing zeros out.
constexpr int64_t kCellFloor = 1 << 20;
constexpr int64_t kCellsPerByte = 32;
// The compressed encoding can code a repeated record in a few bits.
constexpr int64_t kCompressedExpansion = 8;
// Elements (edges, triangles, tetrahedra, prisms) per byte a file can hold:
// every element takes a record of more than one byte, or a row of a mesh
// table that makes at most two triangles out of more than two bytes.
constexpr int64_t kElementsPerByte = 1;

// Multilevel levels any file may name (each costs an entry of the level
// lists), and bytes of file per further level; box rows one build may read.
constexpr int64_t kLevelFloor = 1024;
constexpr int64_t kBytesPerLevel = 16;
constexpr int64_t kBoxFloor = 1 << 16;

struct Budget {
    int64_t indices = kMaxFileIndex; // highest 0-based index
    int64_t regions = kMaxFileIndex; // highest 0-based region index
    int64_t cells = INT64_MAX;       // reals held by node values and table rows
    int64_t levels = INT64_MAX;      // multilevel level positions
    int64_t boxes = INT64_MAX;       // multilevel box rows read
    int64_t bytes = -1;              // the input's size, -1 unknown
    int64_t elementsHeld = -1;       // elements its records can hold, -1 unknown
};

Budget budgetFor(int64_t bytes, int32_t kind)
{
    Budget b;
    if (bytes < 0)
        return b; // unknown size (a pipe): only the fixed bounds
    const int64_t e = kind == KorFileStreamCompressed ? kCompressedExpansion : 1;
    const int64_t units = bytes > (INT64_MAX >> 12) ? (INT64_MAX >> 12) : bytes * e;
    b.indices = std::min<int64_t>(kMaxFileIndex, kIndexFloor + units * kIndicesPerByte);
    b.regions = std::min<int64_t>(kMaxFileIndex, kRegionFloor + units / kBytesPerRegion);
    b.cells = kCellFloor + units * kCellsPerByte;
    b.levels = kLevelFloor + units / kBytesPerLevel;
    b.boxes = kBoxFloor + units;
    b.bytes = bytes;
    b.elementsHeld = units * kElementsPerByte;
    return b;
}
// Items one record may announce, and columns of a node or data table row
// (every later row of the table allocates that many values).
constexpr int32_t kMaxRecordCount = 1 << 20;
constexpr int32_t kMaxColumns = 10000;
// Parameter ids of one "j" record and attribute keys of one region: every
// later "k" or "w" record costs this much again, whatever its own length.
constexpr int32_t kMaxParameters = 1024;
constexpr int32_t kMaxAttributes = 1024;
// Nodes one point may carry: the point counts its nodes in 16 bits, and each
// added node is sorted into the point's list.
constexpr int32_t kMaxNodesPerPoint = 1024;

// Line counts of a regular grid: the uniform form and the form whose lines
// may come from a data table.
const int32_t kUniformCountIds[3] = {701, 702, 710};
const int32_t kTableCountIds[3] = {608, 609, 610};

// Creator prefixes of the 3D simulators whose surface is the z-minimum face.
const char* const kThreeDSurfaceCreators[] = {"zpdevic ", "zpflow", "zp3d"};

// A record whose integer item does not fit the 32-bit field it fills is
// corrupt: it is refused with this message and nothing of it is kept.
struct CorruptRecord {
    std::string message;
};

// The item's integer value, when it fits 32 bits; its decimal text otherwise.
bool fitsInt32(KorFileItem* item, int32_t* value, std::string* text)
{
    using T = KorFileItemType;
    const T type = item->type();
    if (type == T::UInt64 || type == T::UInt32) {
        const uint64_t u = item->asUInt64();
        if (u <= uint64_t(INT32_MAX)) {
            *value = int32_t(u);
            return true;
        }
        *text = std::to_string(u);
        return false;
    }
    const int64_t v = item->asInt64();
    if (v >= INT32_MIN && v <= INT32_MAX) {
        *value = int32_t(v);
        return true;
    }
    *text = std::to_string(v);
    return false;
}

// A 1-based index from a file made 0-based. The subtraction wraps as 32-bit
// arithmetic does: the lowest integer must not overflow, and what it yields
// (the highest) is refused by the range checks like any other huge index.
int32_t less1(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }

char* copyText(const char* text, size_t limit = std::string::npos)
{
    const size_t n = std::min(std::strlen(text ? text : ""), limit);
    char* c = new char[n + 1];
    if (n)
        std::memcpy(c, text, n);
    c[n] = 0;
    return c;
}

struct FormatError {
    std::string message;
};

// Counts that the file's size cannot hold: a file cut short (or no such
// file), refused before its body is read.
struct BeyondItsSize {
    std::string message;
};

class Reader {
public:
    Reader(KDBStructure& s, KorFileInput* in, const Budget& budget)
        : s(s), in(in), ascii(dynamic_cast<KorFileAsciiInput*>(in)), budget(budget)
    {
    }
    void run();

private:
    KorFileItem* item() { return in->nextItem(); }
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
    int32_t asIntOther(KorFileItem* it, const char* indexKind)
    {
        int32_t v = 0;
        std::string text;
        if (fitsInt32(it, &v, &text))
            return v;
        if (indexKind)
            throw CorruptRecord{std::string("Warning: Bad ") + indexKind + " index " + text + " detected\n"};
        throw CorruptRecord{"Warning: Bad integer " + text + " in '" + keyword + "' record ignored\n"};
    }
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
    bool countOk(int32_t n, const char* what, int32_t limit = kMaxRecordCount);
    // The count of a counted record (items of it per counted thing): one no
    // file of this size can hold refuses the file there, as for the declared
    // element counts.
    int32_t count(int64_t itemsEach = 1);
    // Item k (0-based) of the n a count or a code list declares. A record
    // that ends before them is no fault: the rest read as empty items. What
    // they build is not paid for by the file's bytes, so all the items the
    // records leave out are held to the file's size together (a small file
    // of short records must not build gigabytes).
    KorFileItem* countedItem(int64_t k, int64_t n);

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
    void addNode(int32_t p, int32_t material, int32_t region, int32_t nodeFlag);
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
    // Element counts no file of this size can hold stop the read before the
    // body is read (only when the size is known).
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
    void oneDimensionalEdges();
    int32_t nodeMaterial(KDBNode* n);
    KDBRegion* regionFor(int32_t material);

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
    const char* keyword = "";
    const KDBRecordKind* kind = nullptr;
    int64_t leftOut = 0;          // items the records declare and leave out
    bool leftOutCharged = false;  // by the current record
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

std::string Reader::words()
{
    std::string out;
    for (;;) {
        KorFileItem* it = item();
        if (it->type() == KorFileItemType::None)
            break;
        DW_String w = it->asString();
        if (!w.text() || !*w.text())
            break;
        if (!out.empty())
            out += ' ';
        out += w.text();
        if (out.size() >= 255)
            break;
    }
    if (out.size() > 255)
        out.resize(255);
    return out;
}

int32_t Reader::count(int64_t itemsEach)
{
    const int32_t n = i();
    if (budget.elementsHeld >= 0 && int64_t(n) * itemsEach > budget.elementsHeld)
        throw BeyondItsSize{"The file declares " + std::to_string(n) + " " + (kind->counted ? kind->counted : "items") +
                            " in " + in->position() + ", more than its " + std::to_string(budget.bytes) + " bytes can hold"};
    return n;
}

KorFileItem* Reader::countedItem(int64_t k, int64_t n)
{
    KorFileItem* it = item();
    if (it->type() != KorFileItemType::None || leftOutCharged)
        return it;
    leftOutCharged = true;
    leftOut += n - k;
    if (budget.elementsHeld >= 0 && leftOut > budget.elementsHeld)
        throw BeyondItsSize{"The file's records up to " + in->position() + " leave out " + std::to_string(leftOut) +
                            " of the items they declare, more than its " + std::to_string(budget.bytes) +
                            " bytes can hold"};
    return it;
}

bool Reader::countOk(int32_t n, const char* what, int32_t limit)
{
    if (n <= limit)
        return true;
    kdbWarn() << "Warning: Bad " << what << " count " << n << " detected\n";
    return false;
}

void Reader::run()
{
    s.contents.clear();
    for (const std::string& w : in->contentsWords()) {
        const size_t eq = w.find('=');
        const std::string key = eq == std::string::npos ? w : w.substr(0, eq);
        DW_StringMapCell* cell = s.contents.findOrInsert(DW_String::fromCString(key.c_str()));
        cell->value = eq == std::string::npos ? DW_String() : DW_String::fromCString(w.substr(eq + 1).c_str());
    }
    s.idsAreCurrent = 0;

    while (const char* k = in->nextRecord()) {
        keyword = k;
        leftOutCharged = false;
        const char key = k[0] && !k[1] ? k[0] : 0;
        try {
            record(k);
        } catch (const CorruptRecord& corrupt) {
            kdbWarn() << corrupt.message;
        }
        if (key == 'c' || key == 't' || key == 'T' || key == 'n')
            readRuns(key);
    }
    keyword = "";
    // Records that end without the closing record are not the file: what
    // they built is not completed, and the caller hears where it ended.
    // Records that end after a whole record with only the closing record
    // missing are the file when every declared count is met (checked below):
    // the closing record carries only the checksum, and some writers leave
    // it out.
    const std::string ending = in->endProblem();
    const bool closingOnly = !ending.empty() && in->lacksOnlyItsClosingRecord();
    if (!ending.empty() && !closingOnly) {
        s.readError = "The file " + ending;
        kdbWarn() << "Error: " << s.readError << "\n";
        s.truncated = true;
        return;
    }
    checkFiniteCoordinates();
    // What the runs held goes before the structure's completion, which needs
    // memory of its own.
    numberRun = KorFileNumberRun();
    reportMissingCorners();
    int64_t read[kDeclaredKinds];
    countContent(read);
    afterLastRecord();
    // The post-read steps may build elements (a table mesh) or drop gaps:
    // the larger count is what the file held.
    int64_t built[kDeclaredKinds];
    countContent(built);
    for (int k = 0; k < kDeclaredKinds; ++k)
        read[k] = std::max(read[k], built[k]);
    std::string unmet = unmetDeclaredCount(read);
    if (closingOnly && unmet.empty() && !countsDeclared)
        unmet = "(it declares no counts)";
    if (!unmet.empty()) {
        s.readError = closingOnly ? "The file " + ending + " " + unmet : "The file ends before its declared content " + unmet;
        kdbWarn() << "Error: " << s.readError << "\n";
        s.truncated = true;
        return;
    }
    if (closingOnly)
        kdbWarn() << "Warning: The file " << (s.inputName.empty() ? std::string() : "\"" + s.inputName + "\" ") << ending
                  << "; its declared counts are met\n";
    // Grid points are made from parameters after the records.
    checkFiniteCoordinates();
}

void Reader::checkFiniteCoordinates()
{
    static const char kAxis[3] = {'x', 'y', 'z'};
    for (int32_t k = 0; k < s.points.count(); ++k) {
        const KDBCoordinate* p = s.points[k];
        if (!p)
            continue;
        const double xyz[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite(xyz[a]))
                throw FormatError{"Point " + std::to_string(int64_t(k) + 1) + " has the coordinate " + kAxis[a] +
                                  " = " + std::to_string(xyz[a]) + ", which is no finite number\n"};
    }
    for (int32_t k = 0; k < s.zPlanes.count(); ++k)
        if (!std::isfinite(s.zPlanes[k]))
            throw FormatError{"Z-plane " + std::to_string(int64_t(k) + 1) + " has the coordinate z = " +
                              std::to_string(s.zPlanes[k]) + ", which is no finite number\n"};
}

void Reader::checkDeclaredFits() const
{
    if (budget.elementsHeld < 0)
        return;
    // Points and nodes are left out: layered and grid files make points and
    // nodes no record holds.
    for (int k = 1; k < kDeclaredKinds; ++k)
        if (k != kDeclaredNodes && declared[k] > budget.elementsHeld)
            throw BeyondItsSize{"The file declares " + std::to_string(declared[k]) + " " + kDeclaredNames[k] +
                                ", more than its " + std::to_string(budget.bytes) + " bytes can hold"};
}

void Reader::countContent(int64_t* counts) const
{
    // Points of a layered file are generated for the other planes, so their
    // declared number is not what the records hold.
    counts[0] = s.zPlanes.count() > 0 ? declared[0] : int64_t(s.pointCount());
    counts[1] = s.edgeCount();
    counts[2] = s.triangleCount();
    counts[3] = s.tetrahedronCount();
    counts[4] = s.prismCount();
    counts[kDeclaredNodes] = s.zPlanes.count() > 0 ? declared[kDeclaredNodes] : int64_t(s.nodeCount());
}

std::string Reader::unmetDeclaredCount(const int64_t* have) const
{
    for (int k = 0; k < kDeclaredKinds; ++k)
        if (have[k] < declared[k])
            return "(" + std::to_string(have[k]) + " of " + std::to_string(declared[k]) + " " + kDeclaredNames[k] + ")";
    return std::string();
}

bool Reader::takeCells(int64_t n)
{
    if (n <= budget.cells - cellsUsed) {
        cellsUsed += n;
        return true;
    }
    if (!cellsWarned)
        kdbWarn() << "Warning: Bad value count " << cellsUsed + n << " detected\n";
    cellsWarned = true;
    return false;
}

void Reader::record(const char* keyword)
{
    if (!keyword[0] || keyword[1]) {
        const size_t length = std::strlen(keyword);
        if (keyword[0] == '#') {
            const char* text = keyword + 1;
            if (*text == ' ')
                ++text;
            if (std::strstr(keyword, " libKDB "))
                s.keptComments.append(copyText(text));
            return;
        }
        if (length == 0 && item()->type() == KorFileItemType::None) {
            // Comment lines of the ASCII encoding: the writer puts the kept
            // comments there, so they are kept here too.
            const char* comment = in->recordComment();
            if (comment && std::strstr(comment, " libKDB "))
                s.keptComments.append(copyText(comment[0] == ' ' ? comment + 1 : comment));
            return;
        }
        kdbWarn() << "Warning: Unrecognized field '" << kdbWord(keyword) << "' ignored.\n";
        return;
    }
    kind = recordKind(keyword[0]);
    if (!kind) {
        kdbWarn() << "Unrecognized field '" << kdbWord(keyword) << "' ignored.\n";
        return;
    }
    switch (keyword[0]) {
    case '#': {
        DW_String text = t();
        if (text.text() && *text.text() && std::strstr(text.text(), " libKDB "))
            s.keptComments.append(copyText(text.text()));
        return;
    }
    case 'A': ++legacyCount; return;
    case 'a': s.aText = t(); return;
    case 'q': s.qText = t(); return;
    case 'v':
    case 'V': s.setCreator(t()); return;
    case 'j': {
        pendingIds.clear();
        const int32_t n = count();
        if (!countOk(n, "parameter", kMaxParameters))
            return;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(asInt(countedItem(k, n)));
        pendingIds.swap(ids);
        return;
    }
    case 'k': {
        for (int32_t id : pendingIds) {
            double value = r();
            noteDeclared(id, value);
            countsDeclared = true;
            checkDeclaredFits();
            // Counts only size the lists ahead: never beyond what the file can hold.
            if (id == 3 || id == 4 || id == 10 || id == 15 || id == 16)
                value = std::min(value, double(budget.indices));
            else if (id == 9)
                value = std::min(value, double(budget.regions));
            s.setParameter(id, value);
        }
        {
            // Line counts whose grid is larger than the file could describe
            // are refused before any line or point is built for them (either
            // form of the counts).
            for (const int32_t* form : {kUniformCountIds, kTableCountIds}) {
                int64_t total = 1;
                for (int a = 0; a < 3; ++a) {
                    double count = 0.0;
                    if (s.find(form[a], &count) && count > 1.0)
                        total = count > double(budget.indices) ? budget.indices + 1 : total * KDBTruncate(count);
                    total = std::min<int64_t>(total, budget.indices + 1);
                }
                if (total > budget.indices) {
                    kdbWarn() << "Warning: Bad grid size detected\n";
                    for (int a = 0; a < 3; ++a)
                        s.remove(form[a]);
                }
            }
        }
        announced += s.generateGridFromParameters();
        double form = 0.0;
        nodeForm = s.find(19, &form) ? KDBTruncate(s.remove(19)) : 0;
        nodeLayoutStale = true;
        return;
    }
    case 'm':
    case 'M': {
        const int32_t first = i();
        const double second = r();
        const int32_t third = i();
        s.mFirst = first;
        s.mSecond = second;
        s.mThird = third;
        return;
    }
    case 'c': {
        int64_t p = 0;
        if (!pointIndex(i("point"), &p))
            return;
        const double x = r(), y = r(), z = r();
        addPoint(p, x, y, z);
        return;
    }
    case 's': {
        if (s.nodeCount() != 0)
            kdbWarn() << "Warning: Node do not all contain the same information.\n"
                      << "This file may give strange results." << std::endl;
        int32_t n = count();
        if (!countOk(n, "column", kMaxColumns) || !countOk(s.columnCount() + n, "column", kMaxColumns))
            n = 0;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(asInt(countedItem(k, n)));
        // New columns widen the value array of every node read so far.
        if (!takeCells(int64_t(s.nodeCount()) * n))
            return;
        columnIds.swap(ids);
        columnMap.assign(columnIds.size(), -1);
        if (n < 1)
            s.setValueColumns(0, nullptr);
        else
            s.addValueColumns(n, columnIds.data(), columnMap.data(), nullptr, nullptr);
        s.rebuildDefaultRow();
        buffer.assign(size_t(s.columnCount()), 0.0);
        s.columnsChanged = 1;
        nodeLayoutStale = true;
        return;
    }
    case 'n': nodeRecord(); return;
    case 'e': {
        const int32_t d = less1(i("edge"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad edge index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        const int32_t a = i("point"), b = i("point"), kind = i();
        if (d != s.edgeCount())
            edgesInOrder = false;
        s.setEdge(d, less1(int32_t(uint32_t(offset) + uint32_t(a))), less1(int32_t(uint32_t(offset) + uint32_t(b))), kind);
        return;
    }
    case 't': {
        if (!triangleIndex(i("triangle")))
            return;
        int32_t v[7];
        v[0] = i("region");
        for (int k = 1; k < 4; ++k)
            v[k] = i("point");
        for (int k = 4; k < 7; ++k)
            v[k] = i("triangle");
        addTriangle(v);
        return;
    }
    case 'T': {
        if (!tetrahedronIndex(i("tetrahedron")))
            return;
        int32_t v[9];
        v[0] = i("region");
        for (int k = 1; k < 5; ++k)
            v[k] = i("point");
        for (int k = 5; k < 9; ++k)
            v[k] = i("tetrahedron");
        addTetrahedron(v);
        return;
    }
    case 'P': {
        const int32_t d = less1(i("prism"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad prism index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        const int32_t a = i("triangle"), b = i("region"), c = i("zplane"), e = i("zplane");
        if (d != s.prismCount())
            prismsInOrder = false;
        s.setPrism(d, less1(a), less1(b), less1(c), less1(e));
        return;
    }
    case 'Z': {
        const int32_t index = i("zplane");
        if (index < 1) {
            kdbWarn() << "Warning: Bad zplane index " << index << " detected\n";
            return;
        }
        if (index - 1 != s.zPlanes.count())
            throw FormatError{"Zplanes are not sorted\n"};
        const double z = r();
        s.zPlanes.append(z);
        if (!s.fixed)
            s.extendZRange(z);
        return;
    }
    case 'r': {
        const int32_t b = less1(i("region"));
        if (!regionIndexOk(b)) {
            kdbWarn() << "Warning: Bad region index " << int64_t(b) + 1 << " detected\n";
            return;
        }
        const int32_t material = i();
        if (b != s.regionCount())
            regionsInOrder = false;
        currentRegion = s.regionById(b, material);
        // A region first met in a node record has no material yet; its own record gives it.
        if (currentRegion && !currentRegion->isPlaceholder() && currentRegion->material == -1)
            currentRegion->material = material;
        return;
    }
    case 'x':
    case 'w':
    case 'b': {
        if (!currentRegion || currentRegion->isPlaceholder()) {
            kdbWarn() << "Warning: No current region found\n";
            return;
        }
        KDBRegion* g = currentRegion;
        if (keyword[0] == 'x') {
            const int32_t n = count();
            if (!countOk(n, "attribute", kMaxAttributes))
                return;
            std::vector<int32_t> keys;
            for (int32_t k = 0; k < n; ++k)
                keys.push_back(asInt(countedItem(k, n)));
            for (int32_t k = 0; k < g->attributeValues.count(); ++k)
                delete g->attributeValues[k];
            g->attributeValues.clear();
            g->attributeKeys.clear();
            for (int32_t key : keys) {
                g->attributeKeys.append(key);
                g->attributeValues.append(new KorFileItem);
            }
        } else if (keyword[0] == 'w') {
            for (int32_t k = 0; k < g->attributeKeys.count(); ++k) {
                delete g->attributeValues[k];
                g->attributeValues[k] = v();
            }
        } else {
            g->addBorderElement(less1(i("edge")));
        }
        return;
    }
    case 'f': {
        const int32_t n = count();
        if (!countOk(n, "electrode"))
            return;
        for (int32_t k = 0; k < n; ++k) {
            DW_String name = countedItem(k, n)->asString();
            s.electrodeNames.append(copyText(name.text()));
            s.electrodeValues.append(0.0);
        }
        return;
    }
    case 'g': {
        const int32_t index = i("electrode");
        if (index >= 1 && index <= s.electrodeNames.count())
            currentElectrode = index - 1;
        else
            kdbWarn() << "Warning: Bad electrode index " << index << " detected\n";
        return;
    }
    case 'h': {
        if (currentElectrode < 0)
            return;
        // A node index; it becomes the node's point once every node is read.
        const int32_t node = less1(i("electrode node"));
        if (s.electrodePoints.count() <= currentElectrode)
            s.electrodePoints.growFilled(currentElectrode + 1, nullptr);
        if (!s.electrodePoints[currentElectrode])
            s.electrodePoints[currentElectrode] = new KDBArray<int32_t>(100);
        s.electrodePoints[currentElectrode]->append(node);
        return;
    }
    case 'o': {
        const int32_t d = less1(i("probe"));
        if (!indexOk(d)) {
            kdbWarn() << "Warning: Bad probe index " << int64_t(d) + 1 << " detected\n";
            return;
        }
        const std::string text = words();
        if (s.probes.count() <= d)
            s.probes.growFilled(d + 1, nullptr);
        if (!s.probes[d])
            s.probes[d] = new KDBProbe(d, DW_String::fromCString(text.c_str()));
        else
            s.probes[d]->name = DW_String::fromCString(text.c_str());
        return;
    }
    case 'X': {
        const int32_t index = i("circuit element");
        if (index < 1) {
            kdbWarn() << "Warning: Bad circuit element index " << index << " detected\n";
            return;
        }
        if (index - 1 != s.elements.count())
            throw FormatError{"Circuit elements are not sorted in increasing order\n"};
        s.elements.append(copyText(words().c_str()));
        return;
    }
    case 'y':
        if (extractState == 1) {
            extractValues();
            return;
        }
        {
            const int32_t n = count();
            if (!countOk(n, "extract"))
                return;
            std::vector<int32_t> keys;
            for (int32_t k = 0; k < n; ++k)
                keys.push_back(asInt(countedItem(k, n)));
            auto* e = new KDBExtract;
            s.extracts.append(e);
            for (int32_t key : keys)
                e->ids.append(key);
            if (extractState == 0)
                extractState = 1;
        }
        return;
    case 'z':
        extractState = 2;
        extractValues();
        return;
    case 'p': {
        const int32_t n = count();
        if (n < 0 || !countOk(n, "column", kMaxColumns)) {
            currentTable = nullptr;
            return;
        }
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < n; ++k)
            ids.push_back(upgradeQuantityId(s.idsAreCurrent, asInt(countedItem(k, n))));
        currentTable = s.addTable(n);
        for (int32_t k = 0; k < n; ++k)
            currentTable->columnIds[k] = ids[size_t(k)];
        return;
    }
    case 'd': {
        if (!currentTable) {
            kdbWarn() << "Warning: No current bias set found\n";
            return;
        }
        if (!takeCells(currentTable->columnCount))
            return;
        double* row = currentTable->addRow();
        // A short row reads its missing values as 0 without asking for them.
        int32_t k = 0;
        for (; k < currentTable->columnCount; ++k)
            if (KorFileItem* it = present())
                row[k] = it->asDouble();
            else
                break;
        for (; k < currentTable->columnCount; ++k)
            row[k] = 0.0;
        return;
    }
    case 'Q': quantityRecord(); return;
    case 'H':
    case 'I':
    case 'J': {
        if (keyword[0] == 'H') {
            olderCount = count();
            if (!countOk(olderCount, "variable"))
                olderCount = 0;
        }
        for (int32_t k = 0; k < olderCount; ++k) {
            // A name, value or units left out describes nothing: an empty
            // item is no name, no value and no units.
            KorFileItem* it = keyword[0] == 'H' ? countedItem(k, olderCount) : present();
            if (!it || it->type() == KorFileItemType::None)
                break;
            if (quantitiesSeen)
                continue;
            KDBTableVariable var(10000 + k);
            if (keyword[0] == 'H')
                var.setName(it->asString());
            else if (keyword[0] == 'I')
                var.setValue(*it);
            else
                var.setUnits(it->asString());
            s.addVariable(var);
        }
        return;
    }
    case 'D':
        codeList(s.impurityCodes, "impurity code", "We allow only one entry for user defined impurities\n");
        return;
    case 'E': {
        const KDBImpurities* imp =
            codedRecord(s.impurities, s.impurityCodes, "Warning: No user defined impurities specified\n");
        if (!imp)
            return;
        // The items of codes 1 to 3 describe the impurity's variable; one
        // the record leaves out describes nothing.
        KDBTableVariable var(imp->id);
        bool described = false;
        for (int32_t k = 0; k < imp->items.count(); ++k) {
            const int32_t code = s.impurityCodes[k];
            if (code >= 1 && code <= 3 && imp->items[k]->type() != KorFileItemType::None) {
                var.putAttribute(21 + code, *imp->items[k]);
                described = true;
            }
        }
        if (described)
            s.addVariable(var);
        return;
    }
    case 'F':
        codeList(s.materialFormat, "material code", "We allow only one entry for user defined materials\n");
        return;
    case 'G':
        codedRecord(s.materials, s.materialFormat, "Warning: No user defined materials format specified\n");
        return;
    case 'l': {
        const double value = r();
        const int32_t id = i();
        s.lValues.append(value);
        s.lIds.append(id);
        return;
    }
    case 'B': {
        KDBRecordB b;
        b.b[0] = r();
        b.b[1] = r();
        b.b[3] = r();
        b.i0 = i();
        b.i1 = i();
        b.b[2] = r();
        s.recordsB.append(b);
        return;
    }
    case 'L': {
        KDBRecordL l;
        l.id = i();
        l.value = r();
        const int32_t n = count(2);
        if (n < 0 || !countOk(n, "polyline point"))
            return;
        for (int32_t k = 0; k < n; ++k) {
            const double x = countedItem(2 * int64_t(k), 2 * int64_t(n))->asDouble();
            const double y = countedItem(2 * int64_t(k) + 1, 2 * int64_t(n))->asDouble();
            l.points.insert(l.points.end(), {x, y, 0.0});
        }
        s.recordsL.push_back(std::move(l));
        return;
    }
    case 'O': {
        std::unique_ptr<KDBRecordO> o(new KDBRecordO);
        o->index = less1(i());
        for (double& x : o->r)
            x = r();
        for (int32_t& x : o->i)
            x = i();
        for (double& x : o->s)
            x = r();
        for (DW_String& x : o->texts)
            x = t();
        s.recordsO.append(o.release());
        return;
    }
    case 'R': {
        KDBRecordR ray;
        ray.index = less1(i());
        ray.i1 = i();
        ray.i2 = i();
        // File order of the eleven reals against the fields d0 ... d10.
        static const int kField[11] = {0, 1, 2, 3, 5, 6, 9, 8, 10, 4, 7};
        for (int k = 0; k < 11; ++k)
            ray.d[kField[k]] = r();
        s.addRecordR(ray);
        return;
    }
    default: assert(!"a record kind without its case"); return;
    }
}

void Reader::codeList(KDBArray<int32_t>& codes, const char* what, const char* givenTwice)
{
    if (codes.count() != 0)
        throw FormatError{givenTwice};
    const int32_t n = count();
    if (!countOk(n, what))
        return;
    // Kept only when every code is an integer: a corrupt one leaves no list.
    std::vector<int32_t> read;
    for (int32_t k = 0; k < n; ++k)
        read.push_back(asInt(countedItem(k, n)));
    for (int32_t code : read)
        codes.append(code);
}

template <class Record>
Record* Reader::codedRecord(KDBArray<Record*>& records, const KDBArray<int32_t>& codes, const char* noCodes)
{
    if (codes.count() == 0) {
        kdbWarn() << noCodes;
        return nullptr;
    }
    // The id first: a corrupt one ends the record before anything is made.
    const int32_t id = i();
    auto* entry = new Record;
    entry->id = id;
    records.append(entry);
    for (int32_t k = 0; k < codes.count(); ++k)
        entry->items.append(new KorFileItem(*countedItem(k, codes.count())));
    return entry;
}

bool Reader::pointIndex(int32_t index, int64_t* p)
{
    if (int64_t(index) - 1 < announced) {
        offset = announced;
        s.fixed = 0;
    }
    *p = int64_t(index) - 1 + offset;
    if (!pointIndexOk(*p)) {
        kdbWarn() << "Warning: Bad point index " << *p + 1 << " detected\n";
        return false;
    }
    return true;
}

void Reader::addPoint(int64_t p, double x, double y, double z)
{
    if (p != s.pointCount())
        pointsInOrder = false;
    new KDBCoordinate(int32_t(p), x, y, z, &s);
}

bool Reader::triangleIndex(int32_t index)
{
    if (index < 1) {
        kdbWarn() << "Warning: Bad triangle index " << index << " detected\n";
        return false;
    }
    if (index - 1 != s.triangleCount())
        throw FormatError{"Trianles are not sorted in increasing order\n"};
    return true;
}

// v: region, three corners, three neighbours, as written in the file.
void Reader::addTriangle(const int32_t* v)
{
    noteCorners(false, s.triangleCount(), v + 1, 3);
    KDBTriangle* tr = s.addTriangleByIndex(less1(v[1]), less1(v[2]), less1(v[3]), less1(v[0]));
    for (int k = 0; k < 3; ++k) {
        const int32_t nb = v[4 + k];
        tr->neighbours[k] = nb == -1022 ? -1023 : nb == -1024 ? -1025 : less1(nb);
    }
}

bool Reader::tetrahedronIndex(int32_t index)
{
    if (index < 1) {
        kdbWarn() << "Warning: Bad tetrahedron index " << index << " detected\n";
        return false;
    }
    if (index - 1 != s.tetrahedronCount())
        throw FormatError{"Tetrahedra are not sorted in increasing order\n"};
    return true;
}

// v: region, four corners, four neighbours, as written in the file.
void Reader::addTetrahedron(const int32_t* v)
{
    noteCorners(true, s.tetrahedronCount(), v + 1, 4);
    KDBTetrahedron* te = KDBTetrahedra::createTetrahedron(&s, less1(v[1]), less1(v[2]), less1(v[3]), less1(v[4]), less1(v[0]));
    for (int k = 0; k < 4; ++k) {
        const int32_t nb = v[5 + k];
        te->neighbours[k] = nb == -1022 ? -1023 : nb == -1024 ? -1025 : less1(nb);
    }
}

void Reader::noteCorners(bool tetrahedron, int32_t index, const int32_t* corners, int n)
{
    // Enough to show where the bad ones are; the warnings are cut well before.
    constexpr size_t kMaxNoted = 1000;
    for (int k = 0; k < n; ++k)
        if (corners[k] < 1 || corners[k] > s.pointCount()) {
            if (farCorners.size() < kMaxNoted)
                farCorners.push_back({tetrahedron, index, runRecord >= 0 ? runRecord : in->recordNumber()});
            return;
        }
}

// The element is kept as the file gives it (the structure's users drop
// elements naming no point); the warning says which record it came from.
void Reader::reportMissingCorners()
{
    for (const ElementCorners& e : farCorners) {
        const int32_t count = e.tetrahedron ? s.tetrahedronCount() : s.triangleCount();
        if (e.index < 0 || e.index >= count)
            continue;
        int32_t corners[4] = {0, 0, 0, 0};
        int n = 3;
        if (e.tetrahedron) {
            const KDBTetrahedron* t = s.tetrahedron(e.index);
            if (!t)
                continue;
            n = 4;
            for (int k = 0; k < 4; ++k)
                corners[k] = t->corners[k];
        } else {
            const KDBTriangle* t = s.triangle(e.index);
            if (!t)
                continue;
            for (int k = 0; k < 3; ++k)
                corners[k] = t->points[k];
        }
        for (int k = 0; k < n; ++k)
            if (corners[k] < 0 || corners[k] >= s.pointCount()) {
                kdbWarn() << "Warning: Bad point index " << int64_t(corners[k]) + 1 << " detected in "
                          << in->positionName() << " " << e.record << "\n";
                break;
            }
    }
}

void Reader::readRuns(char key)
{
    if (!ascii)
        return;
    const char* layout = nullptr;
    if (key == 'c') {
        layout = "irrr";
    } else if (key == 't') {
        layout = "iiiiiiii";
    } else if (key == 'T') {
        layout = "iiiiiiiiii";
    } else {
        // Node records come one by one when a run ends at once (short
        // records): the layout is worked out once per column layout.
        if (nodeLayoutStale)
            nodeLayoutOk = nodeRunLayout(&nodeLayout);
        nodeLayoutStale = false;
        if (!nodeLayoutOk)
            return;
        layout = nodeLayout.c_str();
    }
    while (ascii->readNumberRun(key, layout, &numberRun) > 0) {
        if (key == 'c')
            pointRun(numberRun);
        else if (key == 't')
            triangleRun(numberRun);
        else if (key == 'T')
            tetrahedronRun(numberRun);
        else
            nodeRun(numberRun);
    }
}

void Reader::pointRun(const KorFileNumberRun& run)
{
    int64_t items = 0;
    for (int32_t k = 0; k < run.records; ++k) {
        int64_t p = 0;
        ++items;
        if (!pointIndex(run.ints[size_t(k)], &p))
            continue;
        items += 3;
        const double* xyz = run.reals + 3 * size_t(k);
        addPoint(p, xyz[0], xyz[1], xyz[2]);
    }
    ascii->noteItems(items);
}

// Records of integers, the element's index first: the rest of a record
// counts as read only when its index is taken, as in the item reading.
template <typename IndexOk, typename Add>
void Reader::elementRun(const KorFileNumberRun& run, int32_t itemsPerRecord, IndexOk indexOk, Add add)
{
    int64_t items = 0;
    // The input stands after the run's last record.
    const int64_t firstRecord = ascii->recordNumber() - run.records;
    for (int32_t k = 0; k < run.records; ++k) {
        const int32_t* v = run.ints + size_t(itemsPerRecord) * size_t(k);
        ++items;
        if (!(this->*indexOk)(v[0]))
            continue;
        items += itemsPerRecord - 1;
        runRecord = firstRecord + k;
        (this->*add)(v + 1);
    }
    runRecord = -1;
    ascii->noteItems(items);
}

void Reader::triangleRun(const KorFileNumberRun& run)
{
    elementRun(run, 8, &Reader::triangleIndex, &Reader::addTriangle);
}

void Reader::tetrahedronRun(const KorFileNumberRun& run)
{
    elementRun(run, 10, &Reader::tetrahedronIndex, &Reader::addTetrahedron);
}

// The node records' items as a run's layout: the point, the material or
// region, then one per column that takes an item. A region column takes an
// item or not depending on the region read before it: only one region
// column, after a material, is left to runs.
bool Reader::nodeRunLayout(std::string* layout) const
{
    *layout = "ii";
    int regionColumns = 0;
    for (size_t k = 0; k < columnIds.size(); ++k) {
        const int32_t id = columnIds[k];
        const int32_t column = columnMap[k];
        if (id == 513 && (nodeForm != 0 || ++regionColumns > 1))
            return false;
        if (column >= 0 && size_t(column) < buffer.size())
            *layout += 'r';
        else if (id == 513 || id == 601)
            *layout += 'i';
        else
            *layout += 'r';
    }
    return true;
}

// The records as nodeRecord reads them when every item is present.
void Reader::nodeRun(const KorFileNumberRun& run)
{
    const size_t columns = columnIds.size();
    size_t nextInt = 0, nextReal = 0;
    for (int32_t k = 0; k < run.records; ++k) {
        const int32_t p = run.ints[nextInt++];
        const int32_t second = run.ints[nextInt++];
        const int32_t material = nodeForm == 0 ? second : lastMaterial;
        int32_t region = nodeForm == 0 ? -1 : less1(second);
        std::fill(buffer.begin(), buffer.end(), 0.0);
        int32_t nodeFlag = 0;
        for (size_t c = 0; c < columns; ++c) {
            const int32_t id = columnIds[c];
            const int32_t column = columnMap[c];
            if (column >= 0 && size_t(column) < buffer.size()) {
                buffer[size_t(column)] = run.reals[nextReal++];
            } else if (id == 513) {
                region = less1(run.ints[nextInt++]);
                if (region == -1 && material == 0)
                    region = KDBRegions::Ambient;
            } else if (id == 601) {
                nodeFlag = run.ints[nextInt++];
            } else {
                ++nextReal;
            }
        }
        lastMaterial = material;
        addNode(p, material, region, nodeFlag);
    }
    ascii->noteItems(int64_t(run.records) * int64_t(2 + columns));
}

void Reader::nodeRecord()
{
    const int32_t p = i("point");
    int32_t material = lastMaterial;
    int32_t region = -1;
    if (nodeForm == 0)
        material = i();
    else
        region = less1(i("region"));
    std::fill(buffer.begin(), buffer.end(), 0.0);
    int32_t nodeFlag = 0;
    // Items run out at the end of a short record: what is left reads as 0
    // (a region column as region 0) without asking for every missing item.
    bool ended = false;
    for (size_t k = 0; k < columnIds.size(); ++k) {
        const int32_t id = columnIds[k];
        const int32_t column = columnMap[k];
        if (id == 513 && region != -1)
            continue; // the region is known: the column consumes no item
        KorFileItem* it = ended ? nullptr : present();
        ended = !it;
        if (column >= 0 && size_t(column) < buffer.size()) {
            if (it)
                buffer[size_t(column)] = it->asDouble();
        } else if (id == 513) {
            region = it ? less1(asInt(it, "region")) : -1;
            if (region == -1 && material == 0)
                region = KDBRegions::Ambient;
        } else if (id == 601) {
            nodeFlag = it ? asInt(it) : 0;
        }
        if (ended && region != -1)
            break;
    }
    lastMaterial = material;
    addNode(p, material, region, nodeFlag);
}

void Reader::addNode(int32_t p, int32_t material, int32_t region, int32_t nodeFlag)
{
    // The z-plane index column is 1-based in the file.
    if (s.zColumn >= 0 && size_t(s.zColumn) < buffer.size())
        buffer[size_t(s.zColumn)] -= 1.0;
    if (!pointIndexOk(p)) {
        kdbWarn() << "Warning: Bad point index " << int64_t(p) + 1 << " detected\n";
        return;
    }
    if (region >= 0 && !regionIndexOk(region)) {
        kdbWarn() << "Warning: Bad region index " << int64_t(region) + 1 << " detected\n";
        region = -2;
    }
    if (!buffer.empty() && !takeCells(int64_t(buffer.size())))
        return;
    KDBCoordinate* point = s.points.contains(p) ? s.points[p] : nullptr;
    if (point && point->nodeCount() >= kMaxNodesPerPoint) {
        if (!nodesPerPointWarned)
            kdbWarn() << "Warning: Bad node count on point " << int64_t(p) + 1 << " detected\n";
        nodesPerPointWarned = true;
        return;
    }
    if (!point)
        point = new KDBCoordinate(p, &s);
    const double* values = buffer.empty() ? nullptr : buffer.data();
    KDBRegion* g = region >= 0 || region == KDBRegions::Ambient ? s.regionById(region, material) : nullptr;
    if (g && !g->isRetired() && g != s.defaultRegion) {
        KDBNode* node = point->addRegionNode(g, values);
        if (nodeFlag != 0)
            node->setIlavFlags(nodeFlag);
        return;
    }
    // A node given by its material (or whose region is none of the file's):
    // a dummy node that gives its values to the nodes of its material on the
    // point once the structure is complete.
    point->addDummyNode(material, nodeFlag, values);
    dummyNodes = true;
    if (region == -1)
        nodesWithoutRegion = true;
}

void Reader::extractValues()
{
    if (s.extracts.count() == 0) {
        kdbWarn() << "Warning: No current extract found\n";
        return;
    }
    KDBExtract* e = s.extracts[s.extracts.count() - 1];
    if (e->values.count() != 0) {
        kdbWarn() << "Warning: Found more than one set of extract values\n";
        return;
    }
    for (int32_t k = 0; k < e->ids.count(); ++k)
        e->values.append(v());
}

void Reader::quantityRecord()
{
    quantitiesSeen = true;
    const int32_t written = i();
    const int32_t current = upgradeQuantityId(s.idsAreCurrent, written);
    KDBTableVariable a(current);
    KDBTableVariable b(written);
    const bool two = current != written;
    KDBTableVariable& target = two ? b : a;
    for (int32_t key = i(); key != 0; key = i()) {
        switch (key) {
        case 1: a.setName(t()); break;
        case 2: target.setValue(*item()); break;
        case 3: a.setUnits(t()); break;
        case 4: a.setLogScale(uint32_t(i())); break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
            a.putAttribute(key, *item());
            if (two)
                target.putAttribute(key, *item());
            break;
        case 13:
        case 14:
        case 15: a.putAttribute(key, *item()); break;
        default: target.putAttribute(key, *item()); break;
        }
    }
    s.addVariable(a);
    if (two)
        s.addVariable(b);
}

int32_t Reader::nodeMaterial(KDBNode* n)
{
    if (n->type & (KDBNode::Material | KDBNode::Surface))
        return n->material;
    return n->region ? n->region->material : n->material;
}

KDBRegion* Reader::regionFor(int32_t material)
{
    if (s.regionCount() == 0)
        return s.newRegion(-1, material);
    return s.regionForMaterial(material);
}

void Reader::oneDimensionalEdges()
{
    const int32_t m = s.pointCount();
    KDBCoordinate* last = s.coordinate(m - 1);
    if (m < 1 || last->nodeCount() == 0)
        return;
    KDBNode* first = last->nodeAt(0);
    if (first->type == KDBNode::Normal) {
        kdbWarn() << "KDB Warning: 1D file is inconsistent.\nIt contains region nodes but no borders." << std::endl;
        return;
    }
    int32_t material = nodeMaterial(first);
    if (material == 0 && last->nodeCount() > 1)
        material = nodeMaterial(last->nodeAt(1));
    KDBRegion* current = regionFor(material);
    for (int32_t k = m - 1; k >= 1; --k) {
        const int32_t e = s.setEdge(k - 1, k - 1, k, 0);
        if (KDBEdge* edge = s.edge(e))
            edge->region = current;
        current->addBorderElement(e);
        KDBCoordinate* p = s.coordinate(k - 1);
        for (int32_t j = p->nodeCount(); j > 0; --j) {
            const int32_t mat = nodeMaterial(p->nodeAt(j - 1));
            if (mat != current->material) {
                current = regionFor(mat);
                break;
            }
        }
    }
}

void Reader::axisLines()
{
    int32_t tableOf[3];
    for (int a = 0; a < 3; ++a)
        tableOf[a] = KDBTruncate(s.remove(605 + a));
    const int32_t uniform[3] = {KDBTruncate(s.remove(701)), KDBTruncate(s.remove(702)), KDBTruncate(s.remove(710))};
    bool uniformFlag = uniform[0] || uniform[1] || uniform[2];
    s.uniformGrid = uniformFlag;
    s.gridCounters[0] = s.gridCounters[1] = 0;
    if (!uniformFlag && !tableOf[0] && !tableOf[1] && !tableOf[2])
        return;
    std::set<int32_t> toDelete;
    static const char kAxisName[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a) {
        const int32_t t = tableOf[a];
        KDBArray<double>& lines = s.gridLines[a];
        if (t == 0) {
            const int32_t n = uniform[a];
            if (n > 1 && n <= kMaxFileIndex) {
                const double lo = s.min[a], hi = s.max[a];
                for (int32_t k = 0; k < n; ++k)
                    lines.append((double(n - 1 - k) * lo + double(k) * hi) / double(n - 1));
            }
            continue;
        }
        s.uniformGrid = false;
        s.remove(608 + a);
        if (t < 1 || t > s.tableCount()) {
            // A table number beyond the file's tables names no lines.
            kdbWarn() << "Warning: Bad table number " << t << " for the " << kAxisName[a] << " axis\n";
            continue;
        }
        toDelete.insert(t - 1);
        KDBDataTable* table = s.table(t - 1);
        int32_t column = table->columnOf(s.axisQuantity(a));
        if (column < 0)
            column = table->columnOf(a == 0 ? 69 : 307);
        if (column < 0) {
            if (table->columnCount == 0)
                throw FormatError{std::string("ERROR: Structure file format error.\n       Con not determine column for ") +
                                  kAxisName[a] + ".  Table=" + std::to_string(t) +
                                  " TableID=" + std::to_string(t - 1) + "\n"};
            if (a == 0)
                column = 0;
            else if (a == 1)
                column = (t == tableOf[0] && table->columnCount > 1) ? 1 : 0;
            else
                column = std::min((t == tableOf[0] ? 1 : 0) + (t == tableOf[1] ? 1 : 0), table->columnCount - 1);
        }
        lines.clear();
        for (int32_t row = 0; row < table->rowCount(); ++row)
            lines.append(table->value(column, row));
    }
    for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it)
        s.removeTable(*it);
    int64_t count = 1;
    for (int a = 0; a < 3; ++a)
        count *= s.gridLines[a].count();
    s.gridCount = count > kMaxFileIndex ? 0 : int32_t(count);
    s.updateGridPoints();
}

void Reader::electrodeNodesToPoints()
{
    // "h" records name nodes (1-based in the file); an electrode holds the
    // points of those nodes. Nodes are numbered in the order of their records,
    // and none has been added, merged or renumbered yet.
    for (int32_t e = 0; e < s.electrodePoints.count(); ++e) {
        KDBArray<int32_t>* list = s.electrodePoints[e];
        if (!list)
            continue;
        int32_t kept = 0;
        for (int32_t k = 0; k < list->count(); ++k) {
            const int32_t n = (*list)[k];
            const KDBNode* node = s.node(n);
            if (!node || !node->point) {
                kdbWarn() << "Warning: Bad electrode node index " << int64_t(n) + 1 << " detected\n";
                continue;
            }
            (*list)[kept++] = node->point->index;
        }
        list->truncate(kept);
    }
}

void Reader::afterLastRecord()
{
    electrodeNodesToPoints();
    s.collectElectrodes();
    s.checksumStatus = in->checksumStatus();
    if (legacyCount)
        kdbWarn() << "Warning: 'A' lines used by divinor are no longer supported.\n"
                  << "         " << legacyCount << " 'A' lines ignored.\n";

    // Surface and back faces.
    auto opposite = [](uint32_t f) { return ((f * 8) & 63) | ((f / 8) & 7); };
    uint32_t surface = 2, back = 16;
    double sv = 0, bv = 0;
    const bool hasSurface = s.find(32, &sv), hasBack = s.find(33, &bv);
    if (hasSurface || hasBack) {
        surface = hasSurface ? uint32_t(KDBTruncate(sv)) & 63 : opposite(uint32_t(KDBTruncate(bv)) & 63);
        back = hasBack ? uint32_t(KDBTruncate(bv)) & 63 : opposite(surface);
    } else if (s.dimension() == 1) {
        surface = 1;
        back = 8;
    } else if (s.dimension() == 3) {
        const char* c = s.creator.text();
        if (!c || !*c) {
            if (!c) {
                surface = 32;
                back = 4;
            }
        } else {
            for (const char* prefix : kThreeDSurfaceCreators)
                if (std::strncmp(c, prefix, std::strlen(prefix)) == 0) {
                    surface = 4;
                    back = 32;
                }
        }
    }
    s.surfaceFace = surface;
    s.backFace = back;

    axisLines();

    double savedMin[3], savedMax[3];
    std::copy(s.min, s.min + 3, savedMin);
    std::copy(s.max, s.max + 3, savedMax);

    s.convertTableMesh();
    s.levelLimit = budget.levels;
    s.boxLimit = budget.boxes;
    s.build();
    s.loadLinesFromTable();
    s.levelLimit = s.boxLimit = INT64_MAX;

    if (s.dimension() == 1) {
        s.sortPoints(false);
        if (s.edgeCount() == 0 && s.nodeCount() != 0) {
            oneDimensionalEdges();
        } else if (s.edgeCount() != 0) {
            for (int32_t g = 0; g < s.regionCount(); ++g) {
                KDBRegion* region = s.regionList[g];
                if (!region || region->isRetired())
                    continue;
                for (int32_t k = 0; k < region->border.count(); ++k) {
                    const int32_t e = region->border[k];
                    if (!indexOk(e))
                        continue;
                    if (!s.edge(e))
                        s.setEdge(e, -1, -1, 0);
                    if (KDBEdge* edge = s.edge(e))
                        edge->region = region;
                }
            }
        }
    }
    // Nodes read without a region get the nodes of their elements' regions,
    // which then take the values of the material-form (dummy) nodes.
    if (nodesWithoutRegion)
        s.rebuildTopology(false);
    if (dummyNodes)
        s.resolveDummyNodes();
    if (nodesWithoutRegion)
        s.compactNodes();
    if (s.dimension() == 1)
        s.renumberByPoints();

    for (int32_t g = s.regionCount(); g > 0; --g) {
        KDBRegion* region = s.regionList[g - 1];
        if (!region || region->isRetired())
            continue;
        for (int32_t k = region->border.count(); k > 0; --k)
            if (region->border[k - 1] == -1) {
                region->removeBorderElementAt(k - 1);
                kdbWarn() << "Warning: Region #" << g << " has border with no edge. (border removed) " << std::endl;
            }
    }

    if (!pointsInOrder)
        s.compactPoints();
    if (!edgesInOrder)
        s.compactEdges();
    if (!prismsInOrder)
        s.compact();
    if (!regionsInOrder)
        s.compactRegions();

    if (s.dimension() == 2 && s.coordinateDimension() == 1)
        s.collapseToOneDimension();

    for (int32_t k = s.triangleCount(); k > 0; --k) {
        KDBTriangle* tr = s.triangleList[k - 1];
        if (!tr)
            continue;
        for (int32_t side = 2; side >= 0; --side)
            if (tr->neighbours[side] == KDBRegions::Outside) {
                s.classifyBoundaryEdge(tr, side);
                if (tr->neighbours[side] == KDBRegions::Ambient)
                    tr->neighbours[side] = KDBRegions::Outside;
            }
    }

    s.fixed = 0;
    for (int a = 0; a < 3; ++a) {
        if (savedMin[a] < s.min[a])
            s.min[a] = savedMin[a];
        if (savedMax[a] > s.max[a])
            s.max[a] = savedMax[a];
    }
    s.updateRealFaces();
}

} // namespace

void KDBStructure::read(KorFileIstream* input)
{
    formatError = false;
    truncated = false;
    readError.clear();
    KorFileInput* in = input ? input->reader() : nullptr;
    if (!in)
        return;
    KDBWarningScope warnings(inputName);
    Reader reader(*this, in, budgetFor(inputSize, input->kind()));
    try {
        reader.run();
    } catch (const FormatError& e) {
        kdbWarn() << e.message << std::flush;
        formatError = true;
        readError = e.message;
        while (!readError.empty() && (readError.back() == '\n' || readError.back() == ' '))
            readError.pop_back();
    } catch (const BeyondItsSize& e) {
        readError = e.message;
        kdbWarn() << "Error: " << readError << "\n";
        truncated = true;
    }
    idsAreCurrent = 0;
}
