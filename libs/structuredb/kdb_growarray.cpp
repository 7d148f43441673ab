/*
 * Keeps elements of one fixed byte size in a contiguous block and moves them as raw bytes, so they
 * must tolerate memcpy. Small blocks come from the element pool while it is in use, others from
 * the heap. A block does not record its source: it is worked out again from capacity times element
 * size, so capacity must match the allocation exactly and the pool's use must not change while a
 * block is held. init() comes first and frees nothing.
 */
#include <structuredb/kdb_growarray.h>

#include <structuredb/kdb_pool.h>

#include <sys/mman.h>

#include <utility/dw_heap.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Storage this small (a point's list of its few nodes) comes from the
// element pool: a large structure has one such list per point.
constexpr size_t kSmallArray = 64;

// With 4-byte elements, 16 of them (64 bytes) are pooled and 17 are not.
bool pooled(size_t bytes) { return KDBPool::inUse && bytes > 0 && bytes <= kSmallArray; }

void freeElements(void* p, size_t bytes)
{
    if (!p)
        return;
    if (pooled(bytes))
        KDBPool::release(p, bytes);
    else
        DW_heapFree(p);
}

// Storage for n elements, keeping the old storage's elements (of oldBytes).
void* allocateElements(int64_t n, int32_t elementSize, void* old, size_t oldBytes)
{
    const size_t bytes = size_t(n) * size_t(elementSize);
    if (bytes == 0) {
        freeElements(old, oldBytes);
        return nullptr;
    }
    // The heap cannot resize a pool block, so when either side is pooled the elements are copied
    // to a new block, cut to the smaller size.
    if (pooled(bytes) || (old && pooled(oldBytes))) {
        void* p = pooled(bytes) ? KDBPool::allocate(bytes) : DW_heapAllocate(bytes, "KDBGrowArray");
        if (old) {
            std::memcpy(p, old, std::min(bytes, oldBytes));
            freeElements(old, oldBytes);
        }
        return p;
    }
    void* p = DW_heapReallocate(old, bytes, "KDBGrowArray");
    KDBPool::adviseLargePages(p, bytes);
    return p;
}

} // namespace

void KDBGrowArray::init(int32_t initialCapacity, int32_t size)
{
    elementSize = size;
    count = 0;
    capacity = initialCapacity > 0 ? initialCapacity : 0;
    storage = capacity ? allocateElements(capacity, elementSize, nullptr, 0) : nullptr;
}

void KDBGrowArray::release()
{
    freeElements(storage, size_t(capacity) * size_t(elementSize));
    storage = nullptr;
    capacity = 0;
    count = 0;
}

// Raises the count to n but never lowers it; added elements are not initialised. Capacity 10
// becomes 15 for n = 11, but 20 for n = 20.
void KDBGrowArray::grow(int32_t n)
{
    if (capacity < n) {
        const int32_t wider = int32_t(int64_t(capacity) * 3 / 2);
        const int32_t newCapacity = std::max(n, wider);
        storage = allocateElements(newCapacity, elementSize, storage, size_t(capacity) * size_t(elementSize));
        capacity = newCapacity;
    }
    if (count < n)
        count = n;
}

void KDBGrowArray::insertGap(int32_t position, int32_t n)
{
    if (position < 0)
        position = 0;
    // A position past the end widens the gap to reach it: count 5, position 8 and n 2 give a gap
    // of 5 at 5, and count 10.
    if (position > count) {
        n += position - count;
        position = count;
    }
    if (n <= 0)
        return;
    const int32_t tail = count - position;
    if (capacity >= count + n) {
        if (tail)
            std::memmove(at(position + n), at(position), size_t(tail) * size_t(elementSize));
    } else {
        int32_t newCapacity = count + n;
        // Single insertions take spare room so that a run of them does not reallocate each time;
        // larger gaps get an exact fit.
        if (n == 1)
            newCapacity = std::max(newCapacity, int32_t(int64_t(capacity) * 3 / 2));
        // A fresh block lets head and tail each be copied once, straight to their final places.
        void* fresh = allocateElements(newCapacity, elementSize, nullptr, 0);
        char* dst = static_cast<char*>(fresh);
        if (position)
            std::memcpy(dst, storage, size_t(position) * size_t(elementSize));
        if (tail)
            std::memcpy(dst + int64_t(position + n) * elementSize, at(position), size_t(tail) * size_t(elementSize));
        freeElements(storage, size_t(capacity) * size_t(elementSize));
        storage = fresh;
        capacity = newCapacity;
    }
    count += n;
}

void KDBGrowArray::remove(int32_t position, int32_t n)
{
    if (position < 0 || n <= 0)
        return;
    // Clips the range to the end, in 64 bits so the sum cannot overflow: count 5, position 3, n 10
    // removes 2.
    if (int64_t(position) + n > count) {
        position = std::min(position, count);
        n = count - position;
    }
    if (n <= 0)
        return;
    const int32_t tail = count - position - n;
    if (tail > 0)
        std::memmove(at(position), at(position + n), size_t(tail) * size_t(elementSize));
    count -= n;
}

// Makes capacity and count both exactly n, so shrinking drops the elements past n.
void KDBGrowArray::setSize(int32_t n)
{
    if (n <= 0) {
        release();
        return;
    }
    if (n != capacity) {
        storage = allocateElements(n, elementSize, storage, size_t(capacity) * size_t(elementSize));
        capacity = n;
    }
    count = n;
}

// Leaves the count alone and asks for at least half as much again: capacity 8 with n 4 gives 12.
void KDBGrowArray::reserve(int32_t n)
{
    const int32_t newCapacity = std::max(int32_t(int64_t(capacity) * 3 / 2), n);
    if (newCapacity <= 0)
        return;
    storage = allocateElements(newCapacity, elementSize, storage, size_t(capacity) * size_t(elementSize));
    capacity = newCapacity;
}
