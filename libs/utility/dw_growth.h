#pragma once
// Capacity arithmetic shared by the library's containers. Sizes are unsigned
// 32-bit; every computation runs in 64 bits and a result that no longer fits
// fails as a block the heap would not give (DW_OutOfMemory, dw_heap.h)
// instead of allocating a wrapped, too small block.

#include <cstdint>

// Throw DW_OutOfMemory saying "<what>: size overflow" or "<what>: out of
// memory": the caller's work fails with that reason, the process goes on.
[[noreturn]] void DW_sizeOverflow(const char* what);
[[noreturn]] void DW_outOfMemory(const char* what);

// n as a 32-bit size, or DW_sizeOverflow when n does not fit.
inline uint32_t DW_checkedSize(uint64_t n, const char* what)
{
    if (n > 0xFFFFFFFFull)
        DW_sizeOverflow(what);
    return static_cast<uint32_t>(n);
}

// The smallest power of two not less than n (1 for n of 0 or 1).
inline uint64_t DW_powerOfTwoAtLeast(uint64_t n)
{
    uint64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// n rounded up to a multiple of step (step > 0).
inline uint64_t DW_roundUp(uint64_t n, uint32_t step)
{
    return (n + step - 1) / step * step;
}

// The capacity implied by a count when no capacity slot is kept: 0 for an
// empty array, else the power of two (step 0) or step multiple not below it.
inline uint64_t DW_impliedCapacity(uint32_t count, uint32_t step)
{
    if (count == 0)
        return 0;
    return step == 0 ? DW_powerOfTwoAtLeast(count) : DW_roundUp(count, step);
}
