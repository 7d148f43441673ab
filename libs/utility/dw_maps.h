#pragma once
// The ordered-map instances of the library (DW_OrderedMap cells) and the
// sorted value sets kept in value arrays. Every instance type has its own
// per-thread search hint; see dw_orderedmap.h.

#include <utility/dw_orderedmap.h>
#include <utility/dw_string.h>
#include <utility/dw_valuearray.h>

// Keyword to value (value may be empty), keys in the text order of
// DW_compareText. Deleting a cell releases the value, then the key.
struct DW_StringMapCell {
    using Key = DW_String;
    DW_String key;
    DW_String value;
    static int compareKeys(const DW_String& a, const DW_String& b) { return a.compare(b); }
};
using DW_StringMap = DW_OrderedMap<DW_StringMapCell>;

// Material index to display name.
struct DW_IdNameCell {
    using Key = int32_t;
    int32_t key = 0;
    DW_String name;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};
using DW_IdNameMap = DW_OrderedMap<DW_IdNameCell>;

// Signed key to a second signed integer.
struct DW_IdPairCell {
    using Key = int32_t;
    int32_t key = 0;
    int32_t value = 0;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};

class DW_IdPairMap : public DW_OrderedMap<DW_IdPairCell> {
public:
    // Slot storage of exactly n cells (cells beyond n deleted from the last
    // down, new ones copied from fill or zero); the capacity field is left as
    // it is, for owners that manage it themselves, unless it exceeds n.
    void setCount(uint32_t n, const DW_IdPairCell* fill);
};

// Name and value slots of the structure object; created and emptied, never searched.
struct DW_NamedValueCell {
    using Key = DW_String;
    DW_String name;
    uint32_t value = 0;
};
using DW_NamedValueList = DW_OrderedMap<DW_NamedValueCell>;

// A value array kept in ascending order without duplicates, with its
// capacity field and step.
template <typename T, typename Compare>
class DW_SortedValueSet {
public:
    DW_ValueArray<T> array;
    uint32_t capacity = 0;
    uint32_t step = 0;

    uint32_t count() const { return array.count; }
    const T& operator[](uint32_t i) const { return array.data[i]; }

    // (index, not-found); when not found, the index is where the value belongs.
    DW_FindResult find(const T& value) const
    {
        return DW_hintedFind(array.count, hint(), [&](uint32_t i) { return Compare::compare(array.data[i], value); });
    }

    // Inserts a missing value at its place, or stores it over the equal one.
    DW_FindResult insertOrAssign(const T& value)
    {
        const DW_FindResult r = find(value);
        if (r.notFound)
            array.insertAt(r.index, &value, &capacity, step, nullptr);
        else
            array.data[r.index] = value;
        return r;
    }

    static uint32_t& hint()
    {
        static thread_local uint32_t h = 0;
        return h;
    }
};

struct DW_DoubleOrder {
    static int compare(double a, double b) { return a < b ? -1 : a == b ? 0 : 1; }
};
struct DW_UnsignedOrder {
    static int compare(uint32_t a, uint32_t b) { return a < b ? -1 : a == b ? 0 : 1; }
};
using DW_SortedDoubleSet = DW_SortedValueSet<double, DW_DoubleOrder>;
using DW_SortedIdSet = DW_SortedValueSet<uint32_t, DW_UnsignedOrder>;
