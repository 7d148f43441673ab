/*
 * Converts table-quantity ids between the two numberings by integer arithmetic, keeping no state.
 * Both directions try the shared range table first and the electrode pairs second, and return an
 * id that fits neither unchanged.
 */
#include <structuredb/kdb_quantityids.h>

namespace {

struct ShiftedRange {
    int32_t first;
    int32_t last;
    int32_t shift;
};

// Upgrading adds the shift and downgrading subtracts it, so one row serves both ways: 20 becomes
// 20 + 1003980 = 1004000, and 1004000 becomes 20 again.
const ShiftedRange shiftedRanges[] = {
    {2, 19, 999998},       {20, 39, 1003980},     {41, 59, 1002960},     {91, 100, 1226909},
    {400, 419, 1006600},   {440, 459, 1001560},   {461, 480, 1004539},   {511, 530, 1009489},
    {531, 550, 1010469},   {601, 620, 1000399},   {621, 640, 1005379},   {641, 660, 1007359},
    {661, 680, 1008339},   {701, 720, 1014299},   {721, 739, 1013279},   {740, 759, 1011260},
    {760, 780, 1012240},   {4000, 4009, 1224000}, {4010, 4019, 1224990}, {4020, 4029, 1225980},
};

} // namespace

int32_t upgradeQuantityId(int32_t currentNumbering, int32_t id)
{
    if (currentNumbering != 0)
        return id;
    for (const ShiftedRange& r : shiftedRanges)
        if (id >= r.first && id <= r.last)
            return id + r.shift;
    // Electrode pairs: id - 101 (or - 201) = 10t + u gives the pair (t - 1, u).
    if (id >= 111 && id <= 199)
        return 2000000 + 1000 * ((id - 101) / 10 - 1) + (id - 101) % 10;
    if (id >= 211 && id <= 299)
        return 3000000 + 1000 * ((id - 201) / 10 - 1) + (id - 201) % 10;
    return id;
}

int32_t downgradeQuantityId(int32_t currentNumbering, int32_t id)
{
    if (currentNumbering != 0)
        return id;
    for (const ShiftedRange& r : shiftedRanges)
        if (id >= r.first + r.shift && id <= r.last + r.shift)
            return id - r.shift;
    if (id >= 2000000 && id <= 3999999) {
        const int32_t a = id % 1000;
        const int32_t b = (id / 1000) % 1000;
        // Converts just the pairs the old ranges can hold: 2003004 gives 10 * 3 + 4 + 111 = 145,
        // while pair (8, 9) would give 200, one past the last old id 199.
        if (a < 10 && b <= 8 && !(b == 8 && a == 9))
            return 10 * b + a + (id > 2999999 ? 211 : 111);
    }
    return id;
}
