#pragma once
// DW_OrderedMap: a sorted array of separately allocated key/value cells with
// unique keys, searched by a binary search that first tries the last cell and
// then a remembered position (the search hint), so that ascending insertion
// and repeated look-ups of one key cost one or two comparisons.
//
// The hint is kept per cell type and per thread: maps are searched from the
// reader and GUI threads at once, and a hint shared between threads would be a
// data race. It only decides which cells are probed first, never the answer.

#include <utility/dw_growth.h>
#include <utility/dw_heap.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct DW_FindResult {
    uint32_t index;
    bool notFound;
};

// The hinted search over n sorted elements. compareAt(i) answers <0, 0 or >0
// as element i's key is below, equal to or above the key searched for. The
// hint becomes the returned index.
template <typename CompareAt>
DW_FindResult DW_hintedFind(uint32_t n, uint32_t& hint, CompareAt compareAt)
{
    if (n == 0) {
        hint = 0;
        return {0, true};
    }
    uint32_t low = 0;
    uint32_t high = n - 1;
    const uint32_t h = hint;
    if (h < n - 1) {
        // An equal key at h or h + 1 ends the search at once (the answer the
        // full search would give), so repeated look-ups cost one comparison.
        const int atHint = compareAt(h);
        if (atHint == 0)
            return {h, false};
        if (atHint < 0) {
            const int behind = compareAt(h + 1);
            if (behind == 0) {
                hint = h + 1;
                return {h + 1, false};
            }
            if (behind < 0) {
                low = h + 2;
                if (low > n - 1) {
                    hint = n;
                    return {n, true};
                }
            } else {
                low = high = h + 1;
            }
        } else if (h == 0) {
            high = 0;
        } else if (compareAt(h - 1) < 0) {
            low = high = h;
        } else {
            high = h - 1;
        }
    }
    uint32_t probe = high;
    for (;;) {
        const int c = compareAt(probe);
        if (c == 0) {
            hint = probe;
            return {probe, false};
        }
        if (c < 0) {
            low = probe + 1;
        } else {
            if (probe == 0) {
                hint = 0;
                return {0, true};
            }
            high = probe - 1;
        }
        probe = static_cast<uint32_t>((uint64_t(low) + high) / 2);
        if (probe < low || low > high) {
            hint = low;
            return {low, true};
        }
    }
}

// Cell requirements: a Key type and member `key`, a default constructor (the
// empty cell), copy construction and assignment (key and value), and
// `static int compareKeys(const Key&, const Key&)`.
template <typename Cell>
class DW_OrderedMap {
public:
    using Key = typename Cell::Key;

    Cell** cells = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t step = 0; // 0: capacities grow by powers of two

    DW_OrderedMap() = default;
    explicit DW_OrderedMap(uint32_t growthStep) : step(growthStep) {}
    DW_OrderedMap(const DW_OrderedMap&) = delete;
    DW_OrderedMap& operator=(const DW_OrderedMap&) = delete;
    ~DW_OrderedMap()
    {
        resize(0, nullptr);
        clear();
    }

    Cell* at(uint32_t i) const { return cells[i]; }

    DW_FindResult find(const Key& key) const
    {
        return DW_hintedFind(count, hint(), [&](uint32_t i) { return Cell::compareKeys(cells[i]->key, key); });
    }

    // Inserts a copy of the cell when its key is missing, else assigns key and
    // value to the existing cell. Returns what the search returned.
    DW_FindResult insertOrAssign(const Cell& cell)
    {
        const DW_FindResult r = find(cell.key);
        if (r.notFound)
            insertAt(r.index, &cell, nullptr);
        else
            *cells[r.index] = cell;
        return r;
    }

    // The cell of the key, inserting an empty cell with that key when missing.
    Cell* findOrInsert(const Key& key)
    {
        const DW_FindResult r = find(key);
        if (!r.notFound)
            return cells[r.index];
        Cell* c = insertAt(r.index, nullptr, nullptr);
        c->key = key;
        return c;
    }

    // Inserts a new cell at index (copied from cell, else from fill, else
    // empty); an index beyond the end first fills the gap with new cells.
    Cell* insertAt(uint32_t index, const Cell* cell, const Cell* fill)
    {
        const uint32_t oldCount = count;
        const bool beyond = index > oldCount;
        const uint32_t newCount =
            DW_checkedSize(beyond ? uint64_t(index) + 1 : uint64_t(oldCount) + 1, "DW_OrderedMap::insertAt");
        if (newCount > capacity) {
            uint64_t newCapacity;
            if (newCount == uint64_t(capacity) + 1)
                newCapacity = step == 0 ? DW_powerOfTwoAbove(capacity) : DW_roundUp(newCount, step);
            else
                newCapacity = newCount;
            const uint32_t n = DW_checkedSize(newCapacity, "DW_OrderedMap::insertAt");
            Cell** grown = allocateSlots(n);
            const uint32_t head = beyond ? oldCount : index;
            if (head)
                std::memcpy(grown, cells, sizeof(Cell*) * head);
            if (!beyond && oldCount > index)
                std::memcpy(grown + index + 1, cells + index, sizeof(Cell*) * (oldCount - index));
            DW_heapFree(cells);
            cells = grown;
            capacity = n;
        } else if (!beyond && oldCount > index) {
            std::memmove(cells + index + 1, cells + index, sizeof(Cell*) * (oldCount - index));
        }
        // The slots stand ready: a cell that cannot be made leaves the map
        // as it was (the gap before it filled, and counted, as it is made).
        for (uint32_t i = oldCount; i < index; ++i) {
            cells[i] = newCell(fill);
            count = i + 1;
        }
        Cell* fresh = nullptr;
        try {
            fresh = newCell(cell ? cell : fill);
        } catch (...) {
            if (!beyond && oldCount > index)
                std::memmove(cells + index, cells + index + 1, sizeof(Cell*) * (oldCount - index));
            throw;
        }
        cells[index] = fresh;
        count = newCount;
        return fresh;
    }

    // Deletes the key's cell; returns its former index, or 0xFFFFFFFF (-1 as
    // unsigned) when the key is absent.
    uint32_t remove(const Key& key)
    {
        const DW_FindResult r = find(key);
        if (r.notFound)
            return 0xFFFFFFFFu;
        deleteCell(cells[r.index]);
        std::memmove(cells + r.index, cells + r.index + 1, sizeof(Cell*) * (count - r.index - 1));
        --count;
        return r.index;
    }

    // Count and capacity become precisely n; new positions get copies of the
    // fill cell or empty cells, cells beyond n are deleted from the last down.
    void resize(uint32_t n, const Cell* fill)
    {
        if (n == count && n == capacity)
            return;
        Cell** fresh = allocateSlots(n);
        for (uint32_t i = count; i > n; --i)
            deleteCell(cells[i - 1]);
        const uint32_t keep = n < count ? n : count;
        if (keep)
            std::memcpy(fresh, cells, sizeof(Cell*) * keep);
        DW_heapFree(cells);
        cells = fresh;
        capacity = n;
        count = keep;
        for (uint32_t i = keep; i < n; ++i) {
            cells[i] = newCell(fill);
            count = i + 1;
        }
    }

    // Deletes every cell and frees the storage.
    void clear()
    {
        for (uint32_t i = count; i > 0; --i)
            deleteCell(cells[i - 1]);
        DW_heapFree(cells);
        cells = nullptr;
        count = 0;
        capacity = 0;
    }

    // The search hint of this cell type on the calling thread.
    static uint32_t& hint()
    {
        static thread_local uint32_t h = 0;
        return h;
    }

protected:
    static uint64_t DW_powerOfTwoAbove(uint32_t c)
    {
        uint64_t p = 1;
        while (p <= c)
            p <<= 1;
        return p;
    }
    static Cell** allocateSlots(uint32_t n)
    {
        return static_cast<Cell**>(DW_heapAllocate(sizeof(Cell*) * size_t(n), "DW_OrderedMap"));
    }
    // A cell (a copy of from, else empty) of the counted heap.
    static Cell* newCell(const Cell* from)
    {
        void* block = DW_heapAllocate(sizeof(Cell), "DW_OrderedMap");
        try {
            return from ? new (block) Cell(*from) : new (block) Cell();
        } catch (...) {
            DW_heapFree(block);
            throw;
        }
    }
    static void deleteCell(Cell* cell) noexcept
    {
        if (!cell)
            return;
        cell->~Cell();
        DW_heapFree(cell);
    }
};

// Thread id to thread number (the thread layer's map).
struct DW_IdMapCell {
    using Key = uint64_t;
    uint64_t key = 0;
    int32_t value = 0;
    static int compareKeys(uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};
using DW_IdMap = DW_OrderedMap<DW_IdMapCell>;
