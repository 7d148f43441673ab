#pragma once
// DW_ValueArray: a growable array of plain fixed-width values stored inline.
// The array holds only its data pointer and count; the capacity lives with the
// owner (a capacity slot handed to every growing operation) or, without a slot,
// is implied by the count and the step. Optional fill elements keep every
// storage element beyond the count at a known value.

#include <utility/dw_growth.h>
#include <utility/dw_heap.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// ZeroNew: fresh storage is cleared before old elements are copied into it
// (the point-record instance relies on zeros in gaps).
template <typename T, bool ZeroNew = false>
class DW_ValueArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied bytewise");

public:
    T* data = nullptr;
    uint32_t count = 0;

    DW_ValueArray() = default;
    DW_ValueArray(const DW_ValueArray&) = delete;
    DW_ValueArray& operator=(const DW_ValueArray&) = delete;
    ~DW_ValueArray() { DW_heapFree(data); }

    // Capacity when the owner keeps none: see DW_impliedCapacity.
    static uint64_t impliedCapacity(uint32_t count, uint32_t step) { return DW_impliedCapacity(count, step); }

    // Storage of precisely n elements, the common prefix kept, count n.
    void reallocate(uint32_t n)
    {
        T* fresh = allocate(n);
        const uint32_t keep = n < count ? n : count;
        if (keep)
            std::memcpy(fresh, data, sizeof(T) * keep);
        DW_heapFree(data);
        data = fresh;
        count = n;
    }

    void resize(uint32_t newCount, uint32_t* capacitySlot, uint32_t step, const T* fill, bool shrinkToFit)
    {
        if (shrinkToFit && capacitySlot && *capacitySlot > newCount) {
            // The whole storage counts first, so a new count above the old one
            // keeps what the storage held there (fill elements, zeros).
            count = *capacitySlot;
            reallocate(newCount);
            *capacitySlot = newCount;
            return;
        }
        if (newCount == count)
            return;
        const uint64_t capacity = capacitySlot ? *capacitySlot : impliedCapacity(count, step);
        if (capacity < newCount) {
            const uint64_t wanted = uint64_t(newCount) + 1;
            uint64_t newCapacity;
            if (capacitySlot || newCount == 0xFFFFFFFFu)
                newCapacity = wanted;
            else
                newCapacity = step == 0 ? DW_powerOfTwoAtLeast(wanted) : DW_roundUp(wanted, step);
            const uint32_t n = DW_checkedSize(newCapacity, "DW_ValueArray::resize");
            T* fresh = allocate(n);
            if (fill)
                fillRange(fresh, count, n, *fill);
            if (count)
                std::memcpy(fresh, data, sizeof(T) * count);
            DW_heapFree(data);
            data = fresh;
            if (capacitySlot)
                *capacitySlot = n;
        } else if (newCount < count && fill) {
            fillRange(data, newCount, count, *fill);
        }
        count = newCount;
    }

    // Resizes to the other's count and copies its elements.
    void copy(const DW_ValueArray& other, uint32_t* capacitySlot, uint32_t step, const T* fill)
    {
        if (data == other.data)
            return;
        resize(other.count, capacitySlot, step, fill, false);
        if (other.count)
            std::memcpy(data, other.data, sizeof(T) * other.count);
    }

    // Appends the other's elements behind this array's (the other may be this one).
    void append(const DW_ValueArray& other, uint32_t* capacitySlot, uint32_t step, const T* fill)
    {
        const uint32_t added = other.count;
        if (!added)
            return;
        const uint32_t oldCount = count;
        const uint32_t sum = DW_checkedSize(uint64_t(oldCount) + added, "DW_ValueArray::append");
        const uint64_t capacity = capacitySlot ? *capacitySlot : impliedCapacity(count, step);
        if (capacity < sum) {
            // The source may be this array, whose storage the resize replaces.
            T* keep = &other == this ? copyOf(other.data, added) : nullptr;
            resize(sum, capacitySlot, step, fill, false);
            std::memcpy(data + oldCount, keep ? keep : other.data, sizeof(T) * added);
            DW_heapFree(keep);
        } else {
            count = sum;
            std::memmove(data + oldCount, other.data, sizeof(T) * added);
        }
    }

    // Copies the first min(count, other count) elements; the count stays.
    void assignElements(const DW_ValueArray& other)
    {
        const uint32_t n = count < other.count ? count : other.count;
        if (n && data != other.data)
            std::memmove(data, other.data, sizeof(T) * n);
    }

    // Inserts at index (growing to index + 1 when it lies beyond the end) and
    // returns the element there.
    T* insertAt(uint32_t index, const T* element, uint32_t* capacitySlot, uint32_t step, const T* fill)
    {
        const uint32_t oldCount = count;
        const bool beyond = index > oldCount;
        const uint32_t newCount =
            DW_checkedSize(beyond ? uint64_t(index) + 1 : uint64_t(oldCount) + 1, "DW_ValueArray::insertAt");
        // The element may live inside this array; take it before anything moves.
        T value{};
        const bool haveValue = element || fill;
        if (element)
            value = *element;
        else if (fill)
            value = *fill;
        const uint64_t capacity = capacitySlot ? *capacitySlot : impliedCapacity(oldCount, step);
        if (capacity < newCount) {
            uint64_t newCapacity;
            if (newCount == 0 || (beyond && capacitySlot))
                newCapacity = newCount;
            else
                newCapacity = step == 0 ? DW_powerOfTwoAtLeast(newCount) : DW_roundUp(newCount, step);
            const uint32_t n = DW_checkedSize(newCapacity, "DW_ValueArray::insertAt");
            T* fresh = allocate(n);
            const uint32_t head = beyond ? oldCount : index;
            if (head)
                std::memcpy(fresh, data, sizeof(T) * head);
            if (beyond && fill)
                fillRange(fresh, oldCount, index, *fill);
            if (haveValue)
                fresh[index] = value;
            if (!beyond && oldCount > index)
                std::memcpy(fresh + index + 1, data + index, sizeof(T) * (oldCount - index));
            if (fill)
                fillRange(fresh, newCount, n, *fill);
            DW_heapFree(data);
            data = fresh;
            if (capacitySlot)
                *capacitySlot = n;
        } else {
            if (!beyond && oldCount > index)
                std::memmove(data + index + 1, data + index, sizeof(T) * (oldCount - index));
            else if (beyond && !fill && ZeroNew)
                std::memset(static_cast<void*>(data + oldCount), 0, sizeof(T) * (index - oldCount));
            if (haveValue)
                data[index] = value;
        }
        count = newCount;
        return data + index;
    }

    // Reading accessor: element i below the count, else the given default.
    // Reads never grow the array (only explicit writes through insertAt do).
    T valueAt(uint32_t i, const T& otherwise) const { return i < count ? data[i] : otherwise; }

private:
    static T* allocate(uint32_t n)
    {
        if (n == 0)
            return nullptr;
        void* p = ZeroNew ? DW_heapAllocateZeroed(n, sizeof(T), "DW_ValueArray")
                          : DW_heapAllocate(sizeof(T) * size_t(n), "DW_ValueArray");
        return static_cast<T*>(p);
    }
    static T* copyOf(const T* from, uint32_t n)
    {
        T* p = static_cast<T*>(DW_heapAllocate(sizeof(T) * size_t(n), "DW_ValueArray"));
        std::memcpy(p, from, sizeof(T) * n);
        return p;
    }
    static void fillRange(T* at, uint64_t from, uint64_t to, const T& value)
    {
        for (uint64_t i = from; i < to; ++i)
            at[i] = value;
    }
};

// Three 64-bit values: the point records of the structure reader.
struct DW_Point3 {
    double v[3];
};

using DW_ByteArray = DW_ValueArray<char>;
using DW_DoubleArray = DW_ValueArray<double>;
using DW_UInt32Array = DW_ValueArray<uint32_t>;
using DW_Point3Array = DW_ValueArray<DW_Point3, true>;
