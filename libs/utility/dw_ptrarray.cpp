/*
 * Changes the size of two kinds of heap array that own their data pointer. Growth by one in resize
 * is rounded up to a stepped capacity, and reallocate then does the allocation, copy and null
 * fill. replaceStorage swaps in a fresh block without copying and hands ownership of the old one
 * to the caller.
 */
#include <utility/dw_ptrarray.h>

#include <utility/dw_growth.h>
#include <utility/dw_heap.h>

#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
T* allocate(uint32_t n, const char* what)
{
    if (n == 0)
        return nullptr;
    return static_cast<T*>(DW_heapAllocate(sizeof(T) * size_t(n), what));
}

} // namespace

DW_PtrArray::~DW_PtrArray()
{
    DW_heapFree(data);
}

uint64_t DW_PtrArray::stepCapacity(uint32_t n, uint32_t growthStep)
{
    if (growthStep == 0)
        return DW_powerOfTwoAtLeast(n);
    if (growthStep == 1)
        return n;
    // A multiple of the step still moves up a full step: with growthStep 4, n = 8 and n = 9 both
    // give 12. The sum is 64-bit, so it cannot wrap before DW_checkedSize sees it.
    return uint64_t(n) - n % growthStep + growthStep;
}

void DW_PtrArray::resize(uint32_t n, uint32_t* capacitySlot, uint32_t growthStep)
{
    if (uint64_t(n) == uint64_t(count) + 1) {
        reallocate(DW_checkedSize(stepCapacity(n, growthStep), "DW_PtrArray::resize"), capacitySlot);
        // reallocate set count to the rounded capacity, so the real count is put back.
        count = n;
        return;
    }
    reallocate(n, capacitySlot);
}

void DW_PtrArray::reallocate(uint32_t n, uint32_t* capacitySlot)
{
    const uint32_t old = *capacitySlot;
    count = n;
    if (n == old)
        return;
    void** fresh = allocate<void*>(n, "DW_PtrArray");
    const uint32_t keep = n < old ? n : old;
    if (keep)
        std::memcpy(fresh, data, sizeof(void*) * keep);
    for (uint32_t i = keep; i < n; ++i)
        fresh[i] = nullptr;
    DW_heapFree(data);
    data = fresh;
    *capacitySlot = n;
}

void** DW_PtrArray::replaceStorage(uint32_t n)
{
    if (n == count)
        return nullptr;
    void** old = data;
    data = allocate<void*>(n, "DW_PtrArray");
    count = n;
    capacity = n;
    return old;
}

void DW_PtrArray::freeStorage(void** storage)
{
    DW_heapFree(storage);
}

DW_FixedArray::~DW_FixedArray()
{
    DW_heapFree(data);
}

uint32_t* DW_FixedArray::replaceStorage(uint32_t n)
{
    uint32_t* old = data;
    data = allocate<uint32_t>(n, "DW_FixedArray");
    count = n;
    return old;
}

void DW_FixedArray::freeStorage(uint32_t* storage)
{
    DW_heapFree(storage);
}

void DW_FixedArray::assign(const DW_FixedArray& other)
{
    // Equal pointers mean the same array or two empty ones.
    if (data == other.data)
        return;
    // Equal counts reuse the block, since its values are overwritten anyway.
    if (count != other.count)
        freeStorage(replaceStorage(other.count));
    if (count)
        std::memcpy(data, other.data, sizeof(uint32_t) * count);
}

void DW_FixedArray::copyPrefix(const DW_FixedArray& other)
{
    if (&other == this)
        return;
    const uint32_t n = count < other.count ? count : other.count;
    for (uint32_t i = n; i > 0; --i)
        data[i - 1] = other.data[i - 1];
}
