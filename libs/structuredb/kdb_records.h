#pragma once
// Record kinds a structure keeps for the writer and the viewers: "B" records,
// "L" polylines, "O" records and "R" optical rays.

#include <utility/dw_heap.h>
#include <utility/dw_string.h>

#include <cstdint>
#include <vector>

// A record kind the structure reader takes: its one-character keyword and,
// for a record whose leading count says how many items follow, what those
// items are (the reader's messages name them); null for the others.
struct KDBRecordKind {
    char keyword;
    const char* counted;
};
// Every record kind the reader takes; any other keyword is reported and
// skipped.
const std::vector<KDBRecordKind>& kdbRecordKinds();

struct KDBRecordB {
    double b[4] = {0, 0, 0, 0};
    int32_t i0 = 0;
    int32_t i1 = 0;
};

struct KDBRecordL {
    int32_t id = 0;
    double value = 0.0;
    int32_t dimension = 2;
    std::vector<double, DW_HeapAllocator<double>> points; // x, y, z per point
};

struct KDBRecordO : DW_HeapObject {
    int32_t index = 0;
    double r[8] = {};
    int32_t i[5] = {};
    double s[6] = {};
    DW_String texts[3];
};

struct KDBRecordR {
    int32_t index = 0;
    int32_t i1 = 0;
    int32_t i2 = 0;
    // d0, d1, the two end points (d2..d4) and (d5..d7), then d8..d10.
    double d[11] = {};
};
