#pragma once
// Storage for the geometry's many small records: a block that holds all the
// records of one kind made by a build in one allocation, and a row type that
// reads like a vector but may instead view a stretch of one flat array.
// A million separate allocations cost more than the rest of a build and
// take seconds to give back.

#include <framework/worker/worker_pool.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zp3d {

// Asks the system to back the whole large pages inside storage of this many
// bytes by large pages: a fresh array of tens of megabytes then takes a few
// page faults instead of thousands (each costs far more than filling the
// page). Nothing for small storage, or where the system has no such advice.
void adviseLargePages(void* p, size_t bytes);

// Keeps the storage of a vector that is about to be filled with count
// values; for a large one, advises large pages before anything touches it.
template <class T>
void reserveLarge(std::vector<T>& list, size_t count)
{
    const bool fresh = list.capacity() < count;
    list.reserve(count);
    if (fresh)
        adviseLargePages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

// Below this many items per range a pool thread costs more than it saves.
constexpr size_t kMinItemsPerRange = 32768;

// How many ranges count items are split into: one per thread the pool
// allows, fewer for few items.
inline unsigned rangeCount(size_t count)
{
    return unsigned(std::max<size_t>(1, std::min<size_t>(Zp5d::WorkerPool::threadLimit(), count / kMinItemsPerRange)));
}

// Calls body(begin, end, range) for each of ranges contiguous parts of
// [0, count) on the calling thread and the program's worker pool, and
// returns when all are done. Each range writes only its own part of the
// result and the caller joins the parts in range order, so the result is the
// same whatever the thread count and whichever thread runs a range.
template <class Body>
void forEachRange(size_t count, unsigned ranges, Body body)
{
    if (ranges <= 1) {
        body(size_t(0), count, 0u);
        return;
    }
    Zp5d::runOnPool(ranges, ranges - 1, [&body, count, ranges](size_t r) {
        body(count * r / ranges, count * (r + 1) / ranges, unsigned(r));
    });
}

// Records made together: one allocation, constructed in place (by ranges on
// several threads if the caller likes), destroyed together. The records never
// move, so pointers to them stay valid for the block's life.
template <class T>
class RecordBlock {
public:
    RecordBlock() = default;
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock() { reset(); }

    // Room for count records. The caller constructs every one of them with
    // construct() before the block is read or destroyed.
    void allocate(size_t count)
    {
        reset();
        if (count == 0)
            return;
        mData = std::allocator<T>().allocate(count);
        mSize = count;
        adviseLargePages(mData, count * sizeof(T));
    }
    template <class... Args>
    T& construct(size_t i, Args&&... args)
    {
        return *::new (static_cast<void*>(mData + i)) T(std::forward<Args>(args)...);
    }
    void reset()
    {
        for (size_t i = 0; i < mSize; ++i)
            mData[i].~T();
        if (mData)
            std::allocator<T>().deallocate(mData, mSize);
        mData = nullptr;
        mSize = 0;
    }

    bool contains(const T* p) const
    {
        const std::less<const T*> before;
        return mSize > 0 && !before(p, mData) && before(p, mData + mSize);
    }
    // Whether the address lies in one of the records (of a base-class part, say).
    bool containsAddress(const void* p) const
    {
        const std::less<const void*> before;
        return mSize > 0 && !before(p, mData) && before(p, mData + mSize);
    }
    size_t size() const { return mSize; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }

private:
    T* mData = nullptr;
    size_t mSize = 0;
};

// A vector-like run of plain values. A view (made by view()) reads and writes
// a stretch of an array someone else keeps; anything that changes the size or
// storage (assignment, resize, push_back...) first turns it into an owned
// copy. Copies are always owned.
template <class T>
class GDBRow {
    static_assert(std::is_trivially_copyable<T>::value, "rows hold plain values");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    GDBRow() = default;
    GDBRow(std::initializer_list<T> values) { assignFrom(values.begin(), values.size()); }
    GDBRow(const std::vector<T>& values) { assignFrom(values.data(), values.size()); }
    GDBRow(size_t count, const T& value) { assign(count, value); }
    GDBRow(const GDBRow& other) { assignFrom(other.data(), other.size()); }
    GDBRow(GDBRow&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)),
          mCapacity(std::exchange(other.mCapacity, 0))
    {
    }
    ~GDBRow() { release(); }

    GDBRow& operator=(const GDBRow& other)
    {
        if (this != &other)
            assignCopy(other.data(), other.size());
        return *this;
    }
    GDBRow& operator=(GDBRow&& other) noexcept
    {
        if (this != &other) {
            release();
            mData = std::exchange(other.mData, nullptr);
            mSize = std::exchange(other.mSize, 0);
            mCapacity = std::exchange(other.mCapacity, 0);
        }
        return *this;
    }
    GDBRow& operator=(const std::vector<T>& values)
    {
        assignCopy(values.data(), values.size());
        return *this;
    }
    GDBRow& operator=(std::initializer_list<T> values)
    {
        assignCopy(values.begin(), values.size());
        return *this;
    }

    // A row that reads and writes data[0, count) in place; the array must
    // outlive the row (or the row's first change of size).
    static GDBRow view(T* data, size_t count)
    {
        GDBRow row;
        if (count > 0) {
            row.mData = data;
            row.mSize = count;
        }
        return row;
    }
    bool isView() const { return mData && mCapacity == 0; }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T& at(size_t i)
    {
        check(i);
        return mData[i];
    }
    const T& at(size_t i) const
    {
        check(i);
        return mData[i];
    }
    T& front() { return mData[0]; }
    const T& front() const { return mData[0]; }
    T& back() { return mData[mSize - 1]; }
    const T& back() const { return mData[mSize - 1]; }
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    void clear()
    {
        if (isView())
            mData = nullptr;
        mSize = 0;
    }
    void reserve(size_t count)
    {
        if (isView() || count > mCapacity)
            grow(std::max(count, mSize));
    }
    void resize(size_t count, const T& value = T())
    {
        reserve(count);
        for (size_t i = mSize; i < count; ++i)
            mData[i] = value;
        mSize = count;
    }
    void assign(size_t count, const T& value)
    {
        clear();
        resize(count, value);
    }
    void push_back(const T& value)
    {
        if (isView() || mSize == mCapacity)
            grow(std::max<size_t>(mSize * 2, kFirstCapacity));
        mData[mSize++] = value;
    }

    friend bool operator==(const GDBRow& a, const GDBRow& b) { return equal(a.data(), a.size(), b.data(), b.size()); }
    friend bool operator!=(const GDBRow& a, const GDBRow& b) { return !(a == b); }
    friend bool operator==(const GDBRow& a, const std::vector<T>& b) { return equal(a.data(), a.size(), b.data(), b.size()); }
    friend bool operator==(const std::vector<T>& a, const GDBRow& b) { return b == a; }
    friend bool operator!=(const GDBRow& a, const std::vector<T>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<T>& a, const GDBRow& b) { return !(b == a); }

private:
    // A row that grows from nothing starts with room for this many values.
    static constexpr size_t kFirstCapacity = 4;

    static bool equal(const T* a, size_t na, const T* b, size_t nb) { return na == nb && std::equal(a, a + na, b); }
    void check(size_t i) const
    {
        if (i >= mSize)
            throw std::out_of_range("GDBRow::at");
    }
    // Owned storage for capacity values (at least the current size), the
    // current values kept.
    void grow(size_t capacity)
    {
        T* fresh = static_cast<T*>(std::malloc(std::max<size_t>(capacity, 1) * sizeof(T)));
        if (!fresh)
            throw std::bad_alloc();
        if (mSize > 0)
            std::memcpy(fresh, mData, mSize * sizeof(T));
        release();
        mData = fresh;
        mCapacity = std::max<size_t>(capacity, 1);
    }
    void release()
    {
        if (mCapacity > 0)
            std::free(mData);
        mData = nullptr;
        mCapacity = 0;
    }
    void assignFrom(const T* values, size_t count)
    {
        if (count == 0)
            return;
        grow(count);
        std::memcpy(mData, values, count * sizeof(T));
        mSize = count;
    }
    // The values may lie in this row's own storage.
    void assignCopy(const T* values, size_t count)
    {
        GDBRow copy;
        copy.assignFrom(values, count);
        *this = std::move(copy);
    }

    T* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0; // 0 with data: a view
};

} // namespace Zp3d
