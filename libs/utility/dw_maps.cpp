#include <utility/dw_maps.h>

#include <utility/dw_heap.h>

#include <cstdlib>
#include <cstring>

void DW_IdPairMap::setCount(uint32_t n, const DW_IdPairCell* fill)
{
    if (n == count)
        return;
    DW_IdPairCell** slots = nullptr;
    if (n)
        slots = static_cast<DW_IdPairCell**>(DW_heapAllocate(sizeof(DW_IdPairCell*) * size_t(n), "DW_IdPairMap"));
    for (uint32_t i = count; i > n; --i)
        deleteCell(cells[i - 1]);
    const uint32_t keep = n < count ? n : count;
    if (keep)
        std::memcpy(slots, cells, sizeof(DW_IdPairCell*) * keep);
    DW_heapFree(cells);
    cells = slots;
    count = keep;
    for (uint32_t i = keep; i < n; ++i) {
        slots[i] = newCell(fill);
        count = i + 1;
    }
    // The capacity is the owner's, but it must never promise slots that the
    // new storage lacks.
    if (capacity > n)
        capacity = n;
}
