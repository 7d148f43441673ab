// The structure file reader: consumes the records of one structure file from
// a record input of any encoding, builds the structure's objects and, after
// the last record, repairs and completes the structure. Here: the budget, the
// loop over the records and the checks of the counts the file declares; each
// kind of record and the completion have files of their own beside it.
#include <structuredb/kdb_structure_read_p.h>
#include <structuredb/kdb_warnings.h>

#include <recordfile/korfile_stream.h>
#include <utility/dw_heap.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <string>

namespace KDBRead {

namespace {

// What a file may make the reader build is tied to the file's size, so that a
// small hostile file costs memory and time in proportion to it. Indices any
// file may use, whatever its size, and further ones per byte of file (every
// index a valid file uses belongs to a record of a few bytes).
constexpr int64_t kIndexFloor = 1 << 16;
constexpr int64_t kIndicesPerByte = 1;
// Each region is an object with lists of its own, so regions are budgeted
// more tightly: bytes of file per region beyond the floor.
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

// Items the records may leave out (each read as the empty item) in any file,
// and per byte: every record takes at least its keyword and its line end, and
// no kind lists more items than twice this (a file of records that leave out
// all they can stays within); a count of an earlier record makes each later
// short record cost as many items as it declares, and those are held here.
constexpr int64_t kEmptyItemFloor = 1 << 16;
constexpr int64_t kEmptyItemsPerByte = 16;

// Grid lines the parameter records may make in any file, and per byte: a
// grid is held to its own bound, so a file makes its lines once well within
// this; one whose every parameter record moves the grid's bounds makes them
// all again each time, and is refused where that passes it.
constexpr int64_t kGridLineFloor = 1 << 20;
constexpr int64_t kGridLinesPerByte = 32;

// Heap bytes what a file builds may keep, in any file and per byte: a record
// of a few bytes makes a point, a node, an element or a row of a few dozen
// bytes, so that no valid file comes near; records that leave their items
// out (each kept as an empty one) or that each make a list with room ahead
// (a table, an extract) are refused where they pass it. A grid made from
// parameters or axis tables is held to its own bound
// (KDBCoordinates::maxGridPoints), and what it holds is allowed beside this.
constexpr int64_t kKeptBytesFloor = int64_t(8) << 20;
constexpr int64_t kKeptBytesPerByte = 48;

// Items one record may announce: a count above it is a bad count.
constexpr int32_t kMaxRecordCount = 1 << 20;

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

} // namespace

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
    b.emptyItems = kEmptyItemFloor + units * kEmptyItemsPerByte;
    b.gridLines = kGridLineFloor + units * kGridLinesPerByte;
    b.keptBytes = kKeptBytesFloor + units * kKeptBytesPerByte;
    return b;
}

int32_t Reader::asIntOther(KorFileItem* it, const char* indexKind)
{
    int32_t v = 0;
    std::string text;
    if (fitsInt32(it, &v, &text))
        return v;
    if (indexKind)
        throw CorruptRecord{std::string("Warning: Bad ") + indexKind + " index " + text + " detected\n"};
    throw CorruptRecord{"Warning: Bad integer " + text + " in '" + keyword + "' record ignored\n"};
}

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

void Reader::keptTooMuch() const
{
    throw BeyondItsSize{"The file's records up to " + in->position() + " keep more memory than its " +
                        std::to_string(budget.bytes) + " bytes allow (" + std::to_string(budget.keptBytes) +
                        " bytes" +
                        (madeAllowance ? " beside the " + std::to_string(madeAllowance) + " its grid may hold" : "") +
                        ")"};
}

void Reader::checkLayering() const
{
    // Only prisms are extruded (the 3D view does it for them).
    if (s.prismCount() == 0)
        return;
    const std::string problem = s.layerSizeProblem();
    if (!problem.empty())
        throw BeyondItsSize{"The file's " + problem};
}

void Reader::readAsEmpty(int64_t n)
{
    if (budget.emptyItems >= 0 && emptyItems + n > budget.emptyItems)
        throw BeyondItsSize{"The file's records up to " + in->position() + " leave out more of their items than its " +
                            std::to_string(budget.bytes) + " bytes can hold (" + std::to_string(budget.emptyItems) +
                            ")"};
    emptyItems += n;
}

bool Reader::countOk(int32_t n, const char* what)
{
    return countOk(n, what, kMaxRecordCount);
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
        const char key = k[0] && !k[1] ? k[0] : 0;
        try {
            record(k);
        } catch (const CorruptRecord& corrupt) {
            kdbWarn() << corrupt.message;
        }
        if (key == 'c' || key == 't' || key == 'T' || key == 'n')
            readRuns(key);
        checkKept();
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
    checkKept();
    checkLayering();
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
    // nodes no record holds. The elements the structure has already (a
    // grid made from parameters makes its triangles) are held to their own
    // bounds, beside what the records can hold.
    int64_t have[kDeclaredKinds];
    countContent(have);
    for (int k = 1; k < kDeclaredKinds; ++k)
        if (k != kDeclaredNodes && declared[k] > budget.elementsHeld + have[k])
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

} // namespace KDBRead

int64_t KDBStructure::itemsReadAsEmptyAllowed(int64_t bytes)
{
    return KDBRead::budgetFor(bytes, KorFileStreamAscii).emptyItems;
}

int64_t KDBStructure::keptBytesAllowed(int64_t bytes)
{
    return KDBRead::budgetFor(bytes, KorFileStreamAscii).keptBytes;
}

void KDBStructure::read(KorFileIstream* input)
{
    formatError = false;
    truncated = false;
    readError.clear();
    itemsReadAsEmpty = 0;
    keptBytes = 0;
    keptBytesOfGrid = 0;
    KorFileInput* in = input ? input->reader() : nullptr;
    if (!in)
        return;
    KDBWarningScope warnings(inputName);
    // What the read builds, counted on this thread.
    DW_KeptBytes kept;
    KDBRead::Reader reader(*this, in, KDBRead::budgetFor(inputSize, input->kind()), kept);
    // Counted however the read ends.
    struct Counted {
        KDBStructure& s;
        const KDBRead::Reader& reader;
        const DW_KeptBytes& kept;
        ~Counted()
        {
            s.itemsReadAsEmpty = reader.itemsReadAsEmpty();
            s.keptBytes = kept.peak();
            s.keptBytesOfGrid = reader.keptBytesOfGrid();
        }
    } counted{*this, reader, kept};
    try {
        reader.run();
    } catch (const KDBRead::FormatError& e) {
        kdbWarn() << e.message << std::flush;
        formatError = true;
        readError = e.message;
        while (!readError.empty() && (readError.back() == '\n' || readError.back() == ' '))
            readError.pop_back();
    } catch (const KDBRead::BeyondItsSize& e) {
        readError = e.message;
        kdbWarn() << "Error: " << readError << "\n";
        truncated = true;
    } catch (const std::bad_alloc& e) {
        // The heap gave no more: the file is refused, as one too large for
        // this machine, and the process goes on with what it held before.
        // What was read is still held here: a reason that cannot be had
        // leaves as a failed allocation, which the owner, having freed the
        // structure, refuses the file with in the same words.
        truncated = true;
        readError = DW_memoryRanOutReason(e);
        kdbWarn() << "Error: " << readError << "\n";
    }
    idsAreCurrent = 0;
}
