/*
 * Pins the exact growth, removal, insertion and resizing results of KDBGrowArray and the KDBArray
 * built on it, then the edge values of KDBTruncate and KDBIndexMap. The Filled fixture gives each
 * of its tests a fresh array of 0 to 4 with no spare capacity, so the next insertion has to widen
 * it.
 */
#include <structuredb/kdb_growarray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(KDBGrowArray, GrowsByHalfAgain)
{
    KDBGrowArray a;
    a.init(10, 4);
    for (int i = 0; i < 10; ++i)
        a.grow(a.count + 1);
    EXPECT_EQ(a.capacity, 10);
    a.grow(a.count + 1);
    EXPECT_EQ(a.capacity, 15);
    EXPECT_EQ(a.count, 11);
    a.release();

    a.init(0, 8);
    EXPECT_EQ(a.storage, nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 6; ++i) {
        a.grow(a.count + 1);
        capacities.push_back(a.capacity);
    }
    // Half of 1 rounds down to 0, so the needed count decides: 1 becomes 2. Then 2 + 1 = 3, 3 + 1
    // = 4 and 4 + 2 = 6.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 4, 6, 6}));
    a.grow(7);
    EXPECT_EQ(a.capacity, 9);
    a.grow(3); // never lowers the count
    EXPECT_EQ(a.count, 7);
    a.release();
}

struct Filled : ::testing::Test {
    KDBArray<int> arr{5};
    void SetUp() override
    {
        for (int i = 0; i < 5; ++i)
            arr.append(i);
    }
    std::vector<int> values() const { return std::vector<int>(arr.data(), arr.data() + arr.count()); }
};

TEST_F(Filled, RemoveIsClampedToTheCount)
{
    arr.removeAt(7, 2);
    EXPECT_EQ(values(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Only indices 3 and 4 are left to remove, so 10 is cut to 2.
    arr.removeAt(3, 10);
    EXPECT_EQ(values(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(arr.capacity(), 5);
    arr.removeAt(0, 1);
    EXPECT_EQ(values(), (std::vector<int>{1, 2}));
}

TEST_F(Filled, InsertGapBeyondTheEndWidensIt)
{
    arr.a.insertGap(9, 1);
    // The gap starts past the count of 5, so slots 5 to 8 join it: 9 + 1 = 10.
    EXPECT_EQ(arr.count(), 10);
    EXPECT_EQ(std::vector<int>(arr.data(), arr.data() + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    arr.insert(1, 42);
    EXPECT_EQ(arr[1], 42);
    EXPECT_EQ(arr[2], 1);
    EXPECT_EQ(arr.count(), 11);
}

TEST_F(Filled, InsertInPlaceAndIntoNewStorage)
{
    arr.insert(0, -1); // capacity 5 is full: one element widens by half again
    EXPECT_EQ(arr.capacity(), 7);
    arr.insert(6, 99);
    EXPECT_EQ(values(), (std::vector<int>{-1, 0, 1, 2, 3, 4, 99}));
    arr.a.insertGap(2, 3); // several elements: exactly count + n
    EXPECT_EQ(arr.capacity(), 10);
    // The 1 stood at index 2 and moved up by the gap's three slots.
    EXPECT_EQ(arr[5], 1);
}

TEST_F(Filled, SetSizeAndReserve)
{
    arr.setSize(3);
    // Unlike removeAt, setSize shrinks the capacity along with the count.
    EXPECT_EQ(arr.capacity(), 3);
    EXPECT_EQ(values(), (std::vector<int>{0, 1, 2}));
    arr.setSize(0);
    EXPECT_EQ(arr.a.storage, nullptr);
    EXPECT_EQ(arr.capacity(), 0);
    arr.append(7);
    EXPECT_EQ(arr.capacity(), 1);
    EXPECT_EQ(arr[0], 7);
    arr.a.reserve(4);
    EXPECT_EQ(arr.capacity(), 4);
    EXPECT_EQ(arr.count(), 1);
}

TEST(KDBTruncate, FileValuesBecomeIntegersSafely)
{
    EXPECT_EQ(KDBTruncate(2.9), 2);
    EXPECT_EQ(KDBTruncate(-2.9), -2);
    EXPECT_EQ(KDBTruncate(1e300), 2147483647);
    // 2147483648 does not fit an int, so the lowest int is written as a difference.
    EXPECT_EQ(KDBTruncate(-1e300), -2147483647 - 1);
    EXPECT_EQ(KDBTruncate(std::nan("")), 0);
}

TEST(KDBIndexMap, OutsideGivesTheFallback)
{
    KDBIndexMap m(3, -1);
    m.set(1, 7);
    EXPECT_EQ(m(1), 7);
    EXPECT_EQ(m(0), -1);
    EXPECT_EQ(m(5), -1);
    EXPECT_EQ(m(-3), -1);
    // Setting past the end widens the map to 5 + 1 entries; the skipped index 4 reads as the
    // fallback.
    m.set(5, 2);
    EXPECT_EQ(m.count(), 6);
    EXPECT_EQ(m(4), -1);
}

} // namespace
