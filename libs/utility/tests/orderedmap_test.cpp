/*
 * Checks the ordered map templates for order, search cost, capacity and ownership. A cell type
 * with a counted comparison shows how many key comparisons a search takes, and small hand-worked
 * cases pin down capacities and return values. Two longer tests send the same random operations to
 * the map and to a std::map, then compare positions, values and counts. Each search answers with
 * an index and a notFound flag; for an absent key the index is where the key would go. The
 * generators have fixed seeds, so a failure repeats.
 */
#include <utility/dw_maps.h>
#include <utility/dw_orderedmap.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// A cell whose comparisons are counted.
int g_comparisons = 0;
// The map gets its order from the cell's static compareKeys, whose result is negative, zero or
// positive. Counting there catches the key comparisons made by any map of this cell type, so a
// test must zero g_comparisons just before the call it measures.
struct CountedCell {
    using Key = int;
    int key = 0;
    int value = 0;
    static int compareKeys(int a, int b)
    {
        ++g_comparisons;
        return a < b ? -1 : a > b ? 1 : 0;
    }
};
using CountedMap = DW_OrderedMap<CountedCell>;

CountedCell cell(int key, int value = 0)
{
    CountedCell c;
    c.key = key;
    c.value = value;
    return c;
}

TEST(OrderedMap, AscendingInsertsCostOneComparisonEach)
{
    CountedMap map;
    EXPECT_EQ(map.find(1).index, 0u);
    EXPECT_TRUE(map.find(1).notFound);
    for (int k = 1; k <= 1000; ++k) {
        g_comparisons = 0;
        const DW_FindResult r = map.insertOrAssign(cell(k));
        EXPECT_TRUE(r.notFound);
        EXPECT_EQ(r.index, uint32_t(k - 1));
        // The first insert meets an empty map and has nothing to compare with. Each later key is
        // larger than all before it, so one comparison must be enough to place it at the end.
        EXPECT_LE(g_comparisons, k == 1 ? 0 : 1) << k;
    }
    // Repeated look-ups of one key cost one or two comparisons through the hint.
    map.find(500);
    // The look-up above leaves the hint at key 500; resetting the counter after it leaves only the
    // second look-up in the count.
    g_comparisons = 0;
    EXPECT_FALSE(map.find(500).notFound);
    EXPECT_LE(g_comparisons, 2);
}

TEST(OrderedMap, HintedSearchAnswersLikeAPlainSearch)
{
    CountedMap map;
    for (int k = 0; k < 40; k += 2)
        map.insertOrAssign(cell(k));
    // Every hint position with every key, present or not.
    for (uint32_t h = 0; h <= 21; ++h) {
        for (int k = -1; k <= 40; ++k) {
            CountedMap::hint() = h;
            const DW_FindResult r = map.find(k);
            const bool present = k >= 0 && k < 40 && k % 2 == 0;
            EXPECT_EQ(r.notFound, !present) << "hint " << h << " key " << k;
            // The expected index is the number of stored keys below k: the absent key 3 gives 4 /
            // 2 = 2, the place before key 4, and the present key 4 gives 5 / 2 = 2, its own place.
            // Key 39 gives 20, the end.
            EXPECT_EQ(r.index, uint32_t(k < 0 ? 0 : (k + 1) / 2)) << "hint " << h << " key " << k;
            EXPECT_EQ(CountedMap::hint(), r.index);
        }
    }
}

TEST(OrderedMap, CapacityFollowsTheStep)
{
    CountedMap powers;
    for (int k = 0; k < 5; ++k)
        powers.insertAt(powers.count, nullptr, nullptr);
    EXPECT_EQ(powers.capacity, 8u);

    // With a step the capacity grows in multiples of it: five single inserts with step 3 end at 6,
    // where the default above ends at the power of two 8.
    CountedMap stepped(3);
    for (int k = 0; k < 5; ++k)
        stepped.insertAt(stepped.count, nullptr, nullptr);
    EXPECT_EQ(stepped.capacity, 6u);

    CountedMap jump;
    const CountedCell fill = cell(7, 7);
    const CountedCell at = cell(9, 9);
    jump.insertAt(3, &at, &fill); // a jump beyond the end: exactly the new count, gap filled
    EXPECT_EQ(jump.capacity, 4u);
    ASSERT_EQ(jump.count, 4u);
    EXPECT_EQ(jump.at(0)->value, 7);
    EXPECT_EQ(jump.at(2)->value, 7);
    EXPECT_EQ(jump.at(3)->value, 9);

    // Shrinking cuts the capacity to the new count as well, so no spare cells remain.
    jump.resize(2, nullptr);
    EXPECT_EQ(jump.count, 2u);
    EXPECT_EQ(jump.capacity, 2u);
}

TEST(OrderedMap, RemoveOfAnAbsentKey)
{
    DW_IdMap map;
    map.findOrInsert(5)->value = 50;
    map.findOrInsert(9)->value = 90;
    // An absent key is reported as 0xFFFFFFFF because 0 is a valid answer: removing key 5 below
    // returns 0, the index it had.
    EXPECT_EQ(map.remove(7), 0xFFFFFFFFu);
    EXPECT_EQ(map.count, 2u);
    EXPECT_EQ(map.remove(5), 0u);
    ASSERT_EQ(map.count, 1u);
    EXPECT_EQ(map.at(0)->key, 9u);
    // For a present key findOrInsert returns the existing cell with its value untouched.
    EXPECT_EQ(map.findOrInsert(9)->value, 90);
}

TEST(OrderedMap, IdMapMatchesAStandardMap)
{
    std::mt19937_64 random(7);
    DW_IdMap map;
    std::map<uint64_t, int32_t> model;
    for (int op = 0; op < 10000; ++op) {
        // Small key range for collisions, plus the extremes of the key type.
        uint64_t key = random() % 300;
        // Multiples of 97 alternate between even and odd, so op 0 uses key 0, op 97 the largest
        // key, op 194 key 0 again.
        if (op % 97 == 0)
            key = op % 2 ? ~0ull : 0;
        switch (random() % 3) {
        case 0: {
            DW_IdMapCell c;
            c.key = key;
            c.value = int32_t(op);
            map.insertOrAssign(c);
            model[key] = op;
            break;
        }
        case 1: {
            const DW_FindResult r = map.find(key);
            const auto it = model.find(key);
            ASSERT_EQ(r.notFound, it == model.end());
            // lower_bound counts the smaller keys, which is the index find must give whether or
            // not the key is present.
            ASSERT_EQ(r.index, uint32_t(std::distance(model.begin(), model.lower_bound(key))));
            if (!r.notFound) {
                ASSERT_EQ(map.at(r.index)->value, it->second);
            }
            break;
        }
        default: {
            const auto it = model.find(key);
            // The expected index has to be worked out before the model erases the key, since the
            // iterator is invalid afterwards.
            const uint32_t expected =
                it == model.end() ? 0xFFFFFFFFu : uint32_t(std::distance(model.begin(), it));
            ASSERT_EQ(map.remove(key), expected);
            if (it != model.end())
                model.erase(it);
        }
        }
        ASSERT_EQ(map.count, model.size());
    }
    uint32_t i = 0;
    for (const auto& kv : model) {
        EXPECT_EQ(map.at(i)->key, kv.first);
        EXPECT_EQ(map.at(i)->value, kv.second);
        ++i;
    }
}

TEST(OrderedMap, StringMapMatchesAStandardMapInTextOrder)
{
    std::mt19937 random(11);
    DW_StringMap map;
    std::map<DW_String, std::string> model; // ordered by DW_String::less
    for (int op = 0; op < 10000; ++op) {
        // At most 400 different keys arise, 200 numbers with and without " x", so many inserts
        // reassign a present key and replace its old value.
        const std::string key = "k" + std::to_string(random() % 200) + (random() % 2 ? "" : " x");
        const DW_String k = DW_String::fromCString(key.c_str());
        if (random() % 3 != 2) {
            DW_StringMapCell c;
            c.key = k;
            c.value = DW_String::fromCString(std::to_string(op).c_str());
            map.insertOrAssign(c);
            model[k] = std::to_string(op);
        } else {
            const DW_FindResult r = map.find(k);
            const auto it = model.find(k);
            ASSERT_EQ(r.notFound, it == model.end());
            ASSERT_EQ(r.index, uint32_t(std::distance(model.begin(), model.lower_bound(k))));
            if (!r.notFound) {
                ASSERT_STREQ(map.at(r.index)->value.text(), it->second.c_str());
            }
        }
        ASSERT_EQ(map.count, model.size());
    }
    // Natural order: "k2" before "k10".
    EXPECT_LT(map.find(DW_String::fromCString("k2")).index, map.find(DW_String::fromCString("k10")).index);
}

TEST(OrderedMap, StringMapReleasesItsTokensWhenEmptied)
{
    const DW_String key = DW_String::fromCString("key text");
    const DW_String value = DW_String::fromCString("value text");
    {
        DW_StringMap map;
        DW_StringMapCell c;
        c.key = key;
        c.value = value;
        map.insertOrAssign(c);
        EXPECT_EQ(key.token()->referenceCount(), 3); // ours, the cell above, the map's copy
        map.resize(0, nullptr);
        EXPECT_EQ(key.token()->referenceCount(), 2);
        EXPECT_EQ(value.token()->referenceCount(), 2);
    }
    EXPECT_EQ(key.token()->referenceCount(), 1);
    EXPECT_EQ(value.token()->referenceCount(), 1);
}

} // namespace
