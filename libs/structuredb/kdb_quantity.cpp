#include <structuredb/kdb_quantity.h>

const QuantityRow* findQuantityRow(int32_t id)
{
    // Half-open range [start, end); fails as soon as the probe sits at the
    // edge of the range on the side the wanted id lies.
    int32_t start = 0;
    int32_t end = quantityTableSize;
    int32_t probe = (start + end) / 2;
    for (;;) {
        const int32_t at = quantityTable[probe].id;
        if (at == id)
            return &quantityTable[probe];
        if (id > at) {
            if (probe == end - 1)
                return nullptr;
            start = probe + 1;
        } else {
            if (probe == start)
                return nullptr;
            end = probe;
        }
        probe = (start + end) / 2;
    }
}
