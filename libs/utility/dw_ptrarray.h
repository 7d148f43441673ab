#pragma once
// DW_PtrArray: the growable pointer array whose growth policy the library's
// other containers follow, and DW_FixedArray: 32-bit values whose storage
// always equals their count.

#include <cstdint>

struct DW_PtrArray {
    void** data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t step = 0; // 0: powers of two, 1: as requested, s > 1: multiples of s

    DW_PtrArray() = default;
    explicit DW_PtrArray(uint32_t growthStep) : step(growthStep) {}
    DW_PtrArray(const DW_PtrArray&) = delete;
    DW_PtrArray& operator=(const DW_PtrArray&) = delete;
    ~DW_PtrArray();

    // Growth by exactly one follows the step rule (step 0: the smallest power
    // of two not below n; 1: n; s > 1: n - n mod s + s); every other change
    // reallocates to exactly n. New slots are null. Callers pass the array's
    // own capacity field and step.
    void resize(uint32_t n, uint32_t* capacitySlot, uint32_t growthStep);
    void resize(uint32_t n) { resize(n, &capacity, step); }

    // Count n; storage of n slots when n differs from the slot's capacity.
    void reallocate(uint32_t n, uint32_t* capacitySlot);

    // Gives the array fresh, uninitialised storage of n slots and count n and
    // returns the old storage for the caller to copy from and free (with
    // DW_PtrArray::freeStorage). n equal to the count: nothing, null.
    void** replaceStorage(uint32_t n);
    static void freeStorage(void** storage);

    // The target capacity of a growth by one to n under a step.
    static uint64_t stepCapacity(uint32_t n, uint32_t growthStep);
};

struct DW_FixedArray {
    uint32_t* data = nullptr;
    uint32_t count = 0;

    DW_FixedArray() = default;
    DW_FixedArray(const DW_FixedArray&) = delete;
    DW_FixedArray& operator=(const DW_FixedArray&) = delete;
    ~DW_FixedArray();

    // Fresh, uninitialised storage of n values (none for 0), count n; the old
    // storage is returned for the caller to free (DW_FixedArray::freeStorage).
    uint32_t* replaceStorage(uint32_t n);
    static void freeStorage(uint32_t* storage);

    // Takes the other's length and values.
    void assign(const DW_FixedArray& other);

    // Copies the first min(count, other count) values, from the last down.
    void copyPrefix(const DW_FixedArray& other);
};
