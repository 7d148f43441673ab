#pragma once
// The two numberings of table-quantity ids: the old one with small ids in
// fixed ranges, and the current one that moves each range to a block above
// 1000000. Names, units and log-scale lookups always work in the current one.

#include <cstdint>

// Old id to current id; unchanged when currentNumbering is non-zero or the id
// is not an old one.
int32_t upgradeQuantityId(int32_t currentNumbering, int32_t id);
// The inverse: the old id of a current id that has one, else the id itself.
int32_t downgradeQuantityId(int32_t currentNumbering, int32_t id);
