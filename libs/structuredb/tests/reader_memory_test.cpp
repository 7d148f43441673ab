// The memory a structure file costs is bounded by its size. A file of a
// quarter of a megabyte of one record kind's hostile records (records that
// leave out all they can after counts that make each read many items,
// records whose index or count climbs, a count over and over) is refused
// with its reason or read; either way the heap the read held at its peak,
// measured by the heap itself, stays within a fixed multiple of the file's
// size. The kinds are the reader's own list, so a new kind is walked
// without a row.
#include <structuredb/kdb_records.h>
#include <structuredb/kdb_structure.h>

#include <testsupport/heap_peak.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

namespace {

// Heap bytes a read may hold per byte of its file, and whatever its size.
constexpr int64_t kBytesPerByte = 64;
constexpr int64_t kFloor = int64_t(12) << 20;
// Enough for a kind that costs twice the bound per byte to pass the floor
// by far; small enough that the walk stays cheap.
constexpr size_t kFileBytes = size_t(256) << 10;

// Records every shape may lean on: points, a region (for its attributes and
// borders), an electrode with its current number (for its nodes).
const char* const kPreface = "c 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\nr 1 1\nf 1 a\ng 1\n";

// A counted kind's count; a polyline counts its points after its id and value.
std::string withCount(char keyword, const std::string& count)
{
    return std::string(1, keyword) + (keyword == 'L' ? " 1 0.5 " : " ") + count + "\n";
}

struct Shape {
    const char* name;
    // Whether the shape takes the kind (null: every kind).
    bool (*takes)(const KDBRecordKind& kind);
    // The records before the kind's own, and the kind's k-th record.
    std::string (*before)();
    std::string (*record)(char keyword, int k);
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

std::string plainPreface() { return kPreface; }

// Every counted kind declares 1024 items, so that each later record of the
// kinds that follow a count (values of a "k", a region's attribute values,
// table rows, node columns, coded records) reads as many.
std::string declaringPreface()
{
    std::string p = kPreface;
    for (const KDBRecordKind& kind : kdbRecordKinds())
        if (kind.counted)
            p += withCount(kind.keyword, "1024");
    return p + "g 1\n";
}

const Shape kShapes[] = {
    {"LeavingOutAllItCan", nullptr, declaringPreface, [](char keyword, int) { return std::string(1, keyword) + "\n"; }},
    {"Climbing", nullptr, plainPreface, [](char keyword, int k) { return withCount(keyword, std::to_string(k + 1)); }},
    {"OneCountOverAndOver", [](const KDBRecordKind& kind) { return kind.counted != nullptr; }, plainPreface,
     [](char keyword, int) { return withCount(keyword, "1024"); }},
};

struct Read {
    bool ok = false;
    std::string readError;
    int64_t peak = 0;
};

Read readFile(const std::string& path)
{
    Read r;
    testing::internal::CaptureStderr();
    {
        KDBStructure s;
        ZpTest::HeapPeak heap;
        r.ok = s.readFile(path.c_str());
        r.readError = s.readError;
        heap.stop();
        r.peak = heap.peak();
    }
    testing::internal::GetCapturedStderr();
    return r;
}

class ReaderMemory : public testing::TestWithParam<Shape> {};

TEST_P(ReaderMemory, EveryRecordKindIsHeldToTheFilesSize)
{
    const Shape& shape = GetParam();
    const std::string path = testing::TempDir() + "/reader_memory_" + shape.name + ".str";
    for (const KDBRecordKind& kind : kdbRecordKinds()) {
        if (shape.takes && !shape.takes(kind))
            continue;
        SCOPED_TRACE(std::string("'") + kind.keyword + "'");
        std::string text = "korvane.file ASCII contents=KDB\n" + shape.before();
        for (int k = 0; text.size() < kFileBytes; ++k)
            text += shape.record(kind.keyword, k);
        text += "EOF\n";
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        const Read r = readFile(path);
        const int64_t size = int64_t(text.size());
        EXPECT_LE(r.peak, kBytesPerByte * size + kFloor)
            << r.peak / size << " bytes a byte; " << (r.ok ? "read" : r.readError);
        // A refusal says why.
        if (!r.ok) {
            EXPECT_NE(r.readError, "");
        }
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReaderMemory, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

} // namespace
