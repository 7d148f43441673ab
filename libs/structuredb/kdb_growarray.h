#pragma once
// KDBGrowArray: the growable block of fixed-size plain elements behind nearly
// every list of the structure database, and KDBArray<T>, its typed face.
// Their storage comes from the counted heap (dw_heap.h) or the element pool.
// Elements are raw bytes: never constructed, copied by constructors or
// destroyed; owners of pointers delete the pointed objects themselves.

#include <utility/dw_heap.h>

#include <cstdint>
#include <type_traits>

// A value read from a file as a 32-bit integer, truncated toward zero;
// values beyond the range saturate and NaN reads as 0 (a plain conversion
// would be undefined for them).
inline int32_t KDBTruncate(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(v);
}

struct KDBGrowArray {
    int32_t elementSize = 0;
    int32_t capacity = 0;
    int32_t count = 0;
    void* storage = nullptr;

    void init(int32_t capacity, int32_t elementSize);
    void release();
    // Count at least n (never lowered); storage grows by half again.
    void grow(int32_t n);
    void insertGap(int32_t position, int32_t n);
    void remove(int32_t position, int32_t n);
    // Storage and count exactly n.
    void setSize(int32_t n);
    // Capacity the larger of capacity * 3 / 2 and n; count unchanged.
    void reserve(int32_t n);

    char* at(int32_t i) const { return static_cast<char*>(storage) + int64_t(i) * elementSize; }
};

template <typename T>
class KDBArray : public DW_HeapObject {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved as raw bytes");

public:
    explicit KDBArray(int32_t capacity = 0) { a.init(capacity, int32_t(sizeof(T))); }
    KDBArray(const KDBArray&) = delete;
    KDBArray& operator=(const KDBArray&) = delete;
    ~KDBArray() { a.release(); }

    int32_t count() const { return a.count; }
    int32_t capacity() const { return a.capacity; }
    bool contains(int32_t i) const { return i >= 0 && i < a.count; }
    T& operator[](int32_t i) { return data()[i]; }
    const T& operator[](int32_t i) const { return data()[i]; }
    T* data() const { return static_cast<T*>(a.storage); }

    int32_t append(const T& v)
    {
        a.grow(a.count + 1);
        data()[a.count - 1] = v;
        return a.count - 1;
    }
    // Grows to n elements, the new ones set to fill.
    void growFilled(int32_t n, const T& fill)
    {
        const int32_t old = a.count;
        a.grow(n);
        for (int32_t i = old; i < a.count; ++i)
            data()[i] = fill;
    }
    void insert(int32_t position, const T& v)
    {
        a.insertGap(position, 1);
        data()[position < 0 ? 0 : position] = v; // a position beyond the end widened the gap up to it
    }
    void removeAt(int32_t position, int32_t n = 1) { a.remove(position, n); }
    void truncate(int32_t n)
    {
        if (n < a.count)
            a.count = n < 0 ? 0 : n;
    }
    void clear() { a.count = 0; }
    // Count 0 and the storage given back.
    void releaseStorage() { a.release(); }
    void setSize(int32_t n) { a.setSize(n); }
    void reserveAtLeast(int32_t n)
    {
        if (a.capacity < n)
            a.reserve(n);
    }

    KDBGrowArray a;
};

// A renumbering map from old to new index; indices outside it give the
// fallback value.
struct KDBIndexMap {
    explicit KDBIndexMap(int32_t n = 0, int32_t fallbackValue = -1) : entries(n), fallback(fallbackValue)
    {
        entries.growFilled(n, fallbackValue);
    }
    int32_t operator()(int32_t i) const { return entries.contains(i) ? entries[i] : fallback; }
    void set(int32_t i, int32_t v)
    {
        if (i < 0)
            return;
        if (i >= entries.count())
            entries.growFilled(i + 1, fallback);
        entries[i] = v;
    }
    int32_t count() const { return entries.count(); }

    KDBArray<int32_t> entries;
    int32_t fallback;
};
