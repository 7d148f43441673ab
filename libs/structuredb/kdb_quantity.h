#pragma once
// The built-in vocabulary of table-quantity ids: one row per fixed quantity
// with its display name, units (label markup, never interpreted here) and
// log-scale preference. Parametrised families and user-defined ids are named
// by KDBTableIdDB::composeQuantityName and its companions.

#include <cstdint>

struct QuantityRow {
    int32_t id;
    const char* name;
    const char* units;
    int32_t logScale; // 1 logarithmic, 0 linear, -1 not stated here
};

// Sorted by strictly ascending id.
extern const QuantityRow* const quantityTable;
extern const int32_t quantityTableSize;

// The row with that id, or null; a miss is no error.
const QuantityRow* findQuantityRow(int32_t id);
