#include "kdb_growarray.h"

#include "kdb_pool.h"

#include <sys/mman.h>

#include <dw_growth.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The lists of a large structure hold millions of elements: their storage
// may be backed by large pages, which the system then provides in a few
// steps instead of one fault per small page.
constexpr size_t kLargeArray = size_t(4) << 20;

void adviseLargePages(void* p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < kLargeArray)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + KDBPool::chunkBytes - 1) & ~(KDBPool::chunkBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(KDBPool::chunkBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* allocateElements(int64_t n, int32_t elementSize, void* old)
{
    const size_t bytes = size_t(n) * size_t(elementSize);
    if (bytes == 0) {
        std::free(old);
        return nullptr;
    }
    void* p = std::realloc(old, bytes);
    if (!p)
        DW_outOfMemory("KDBGrowArray");
    adviseLargePages(p, bytes);
    return p;
}

} // namespace

void KDBGrowArray::init(int32_t initialCapacity, int32_t size)
{
    elementSize = size;
    count = 0;
    capacity = initialCapacity > 0 ? initialCapacity : 0;
    storage = capacity ? allocateElements(capacity, elementSize, nullptr) : nullptr;
}

void KDBGrowArray::release()
{
    std::free(storage);
    storage = nullptr;
    capacity = 0;
    count = 0;
}

void KDBGrowArray::grow(int32_t n)
{
    if (capacity < n) {
        const int32_t wider = int32_t(int64_t(capacity) * 3 / 2);
        const int32_t newCapacity = std::max(n, wider);
        storage = allocateElements(newCapacity, elementSize, storage);
        capacity = newCapacity;
    }
    if (count < n)
        count = n;
}

void KDBGrowArray::insertGap(int32_t position, int32_t n)
{
    if (position < 0)
        position = 0;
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
        if (n == 1)
            newCapacity = std::max(newCapacity, int32_t(int64_t(capacity) * 3 / 2));
        void* fresh = allocateElements(newCapacity, elementSize, nullptr);
        char* dst = static_cast<char*>(fresh);
        if (position)
            std::memcpy(dst, storage, size_t(position) * size_t(elementSize));
        if (tail)
            std::memcpy(dst + int64_t(position + n) * elementSize, at(position), size_t(tail) * size_t(elementSize));
        std::free(storage);
        storage = fresh;
        capacity = newCapacity;
    }
    count += n;
}

void KDBGrowArray::remove(int32_t position, int32_t n)
{
    if (position < 0 || n <= 0)
        return;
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

void KDBGrowArray::setSize(int32_t n)
{
    if (n <= 0) {
        release();
        return;
    }
    if (n != capacity) {
        storage = allocateElements(n, elementSize, storage);
        capacity = n;
    }
    count = n;
}

void KDBGrowArray::reserve(int32_t n)
{
    const int32_t newCapacity = std::max(int32_t(int64_t(capacity) * 3 / 2), n);
    if (newCapacity <= 0)
        return;
    storage = allocateElements(newCapacity, elementSize, storage);
    capacity = newCapacity;
}
