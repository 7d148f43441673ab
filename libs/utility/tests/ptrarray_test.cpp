/*
 * Checks how the pointer array and the fixed array manage their storage. Capacities depend on the
 * path of counts, not just on the last one, so the table test resizes one array through a sequence
 * and records each capacity. The other tests follow which slots are kept or null, when the storage
 * block moves, and who frees an old block.
 */
#include <utility/dw_ptrarray.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the addresses are used, as distinct non-null pointers to recognise in the slots.
int g_items[16];

// Resizes to each target in turn and records the capacities.
std::vector<uint32_t> capacities(DW_PtrArray& a, std::vector<uint32_t> targets)
{
    std::vector<uint32_t> seen;
    for (uint32_t n : targets) {
        a.resize(n);
        EXPECT_EQ(a.count, n);
        seen.push_back(a.capacity);
    }
    return seen;
}

TEST(PtrArray, CapacityTable)
{
    struct Case {
        uint32_t step;
        std::vector<uint32_t> targets;
        std::vector<uint32_t> expected;
    };
    // With step 0, growing by one past the capacity goes to the next power of two. With step 4,
    // reaching a multiple already moves on to the next one: count 4 gives 8 and count 8 gives 12.
    // In the last row, 0 to 2 is a jump and stays exact, while 2 to 3 is a step of one and gives
    // 6.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 4, 4, 8, 8, 8, 8, 12, 12}},
        {1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {0, {8, 3, 10}, {8, 3, 10}},     // every other change is exact
        {0, {4, 3}, {4, 3}},             // shrinking by one reallocates too
        {3, {2, 3, 4}, {2, 6, 6}},
    };
    for (const Case& c : cases) {
        DW_PtrArray a(c.step);
        EXPECT_EQ(capacities(a, c.targets), c.expected) << "step " << c.step;
    }
}

TEST(PtrArray, NewSlotsAreNullAndOldOnesKept)
{
    DW_PtrArray a;
    a.resize(4);
    for (uint32_t i = 0; i < 4; ++i)
        a.data[i] = &g_items[i];
    a.resize(5);
    EXPECT_EQ(a.capacity, 8u);
    // The spare slots beyond the count of 5 must be null too, because the resizes to 6, 7 and 8
    // hand them out in the same block.
    for (uint32_t i = 4; i < 8; ++i)
        EXPECT_EQ(a.data[i], nullptr);
    void* const* storage = a.data;
    a.resize(6);
    a.resize(7);
    a.resize(8);
    EXPECT_EQ(a.data, storage); // no reallocation within the capacity

    a.resize(3);
    EXPECT_EQ(a.capacity, 3u);
    EXPECT_EQ(a.data[2], &g_items[2]);
    a.resize(10);
    EXPECT_EQ(a.capacity, 10u);
    EXPECT_EQ(a.data[0], &g_items[0]);
    for (uint32_t i = 3; i < 10; ++i)
        EXPECT_EQ(a.data[i], nullptr) << i;

    a.reallocate(0, &a.capacity);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0u);
}

TEST(PtrArray, ReplaceStorage)
{
    DW_PtrArray a;
    a.resize(2);
    a.data[0] = &g_items[0];
    // An unchanged count keeps the block and returns null, so null means there is nothing to copy
    // or free.
    EXPECT_EQ(a.replaceStorage(2), nullptr);
    EXPECT_EQ(a.data[0], &g_items[0]);

    // For a different count the old block passes to the caller, who copies what is still wanted
    // and then frees it with freeStorage.
    void** old = a.replaceStorage(3);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old[0], &g_items[0]);
    EXPECT_EQ(a.count, 3u);
    a.data[0] = old[0];
    DW_PtrArray::freeStorage(old);
    EXPECT_EQ(a.data[0], &g_items[0]);
}

TEST(FixedArray, CopyPrefixAndAssign)
{
    DW_FixedArray longer;
    longer.replaceStorage(5);
    for (uint32_t i = 0; i < 5; ++i)
        longer.data[i] = 10 + i;
    DW_FixedArray shorter;
    shorter.replaceStorage(3);
    // Only as many elements as the destination holds are copied, here 3 of 5, and its count stays;
    // assign below takes over the source's count in storage of its own.
    shorter.copyPrefix(longer);
    EXPECT_EQ(shorter.count, 3u);
    EXPECT_EQ(shorter.data[0], 10u);
    EXPECT_EQ(shorter.data[2], 12u);
    shorter.copyPrefix(shorter);

    shorter.assign(longer);
    ASSERT_EQ(shorter.count, 5u);
    EXPECT_NE(shorter.data, longer.data);
    EXPECT_EQ(shorter.data[4], 14u);

    DW_FixedArray empty;
    shorter.assign(empty);
    EXPECT_EQ(shorter.count, 0u);
    EXPECT_EQ(shorter.data, nullptr);
}

} // namespace
