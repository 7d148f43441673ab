#pragma once
// The value arrays of nodes. An array is resized with its node set's columns
// and handed from node to node without its length, so it is released by its
// address alone. Arrays of up to the pool's largest block come from the
// element pool, without the heap's header and rounding each: a node of one
// column costs 8 bytes of values instead of 32.

#include <cstdint>

namespace KDBValueArrays {

// Room for n values, uninitialised (null for n <= 0).
double* allocate(int32_t n);
// The same, every value 0.
double* allocateZeroed(int32_t n);
// Releases an array from allocate (null is ignored).
void release(double* values) noexcept;

} // namespace KDBValueArrays
