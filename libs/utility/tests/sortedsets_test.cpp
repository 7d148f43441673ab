/*
 * Checks the ready-made sorted sets, id maps and named value list. The first tests fix the key
 * order and the signedness of the ids, the next one how setCount treats storage and capacity. The
 * last two count references on name tokens to show that replacing or dropping a cell gives its
 * name back.
 */
#include <utility/dw_maps.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies a set out through count() and the index operator, so that a whole set can be compared at
// once; decay strips reference and const to get a type the vector can hold.
template <typename Set>
auto contents(const Set& s)
{
    std::vector<typename std::decay<decltype(s[0])>::type> v;
    for (uint32_t i = 0; i < s.count(); ++i)
        v.push_back(s[i]);
    return v;
}

TEST(SortedSets, InsertOrAssignKeepsOrderWithoutDuplicates)
{
    DW_SortedDoubleSet set;
    const double values[] = {2.0, 1.0, 3.0, 2.0};
    // notFound tells that the value was new: the second 2.0 meets the first one and adds nothing.
    const bool inserted[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(set.insertOrAssign(values[i]).notFound, inserted[i]);
    EXPECT_EQ(contents(set), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(set.find(2.5).index, 2u);
    EXPECT_TRUE(set.find(2.5).notFound);
}

TEST(SortedSets, IdSetIsUnsigned)
{
    DW_SortedIdSet ids;
    ids.insertOrAssign(4294967295u);
    ids.insertOrAssign(0);
    ids.insertOrAssign(7);
    // Compared as signed numbers, 4294967295 would be -1 and come first.
    EXPECT_EQ(contents(ids), (std::vector<uint32_t>{0, 7, 4294967295u}));
}

TEST(SortedSets, IdPairMapIsSigned)
{
    DW_IdPairMap map;
    DW_IdPairCell c;
    c.key = 0;
    map.insertOrAssign(c);
    c.key = -1;
    c.value = 5;
    map.insertOrAssign(c);
    ASSERT_EQ(map.count, 2u);
    EXPECT_EQ(map.at(0)->key, -1);
    EXPECT_EQ(map.at(0)->value, 5);
}

TEST(SortedSets, IdPairMapSetCount)
{
    DW_IdPairMap map;
    DW_IdPairCell fill;
    fill.key = 3;
    fill.value = 4;
    map.setCount(3, &fill);
    ASSERT_EQ(map.count, 3u);
    EXPECT_EQ(map.capacity, 0u); // the owner's to set
    EXPECT_EQ(map.at(2)->value, 4);
    DW_IdPairCell** storage = map.cells;
    map.setCount(3, nullptr);
    EXPECT_EQ(map.cells, storage);
    // Growing keeps the old cells, and without a fill cell the new ones have key 0.
    map.setCount(5, nullptr);
    EXPECT_EQ(map.at(1)->key, 3);
    EXPECT_EQ(map.at(4)->key, 0);
    map.capacity = 5;
    map.setCount(1, nullptr); // a capacity beyond the storage would be unsafe
    EXPECT_EQ(map.capacity, 1u);
}

TEST(SortedSets, IdNameMapReassignReleasesTheOldName)
{
    const DW_String oldName = DW_String::fromCString("Silicon");
    const DW_String newName = DW_String::fromCString("Si");
    DW_IdNameMap map;
    DW_IdNameCell c;
    c.key = 5;
    c.name = oldName;
    map.insertOrAssign(c);
    c.name = newName;
    // The two references are oldName itself and the map's cell; c.name already holds the new name.
    EXPECT_EQ(oldName.token()->referenceCount(), 2);
    map.insertOrAssign(c);
    EXPECT_EQ(oldName.token()->referenceCount(), 1);
    EXPECT_EQ(map.at(0)->name.token(), newName.token());
    // Counted here are newName, c.name and the map's cell.
    EXPECT_EQ(newName.token()->referenceCount(), 3);
}

TEST(SortedSets, NamedValueListReleasesEveryName)
{
    const DW_String name = DW_String::fromCString("slot name");
    DW_NamedValueList list;
    DW_NamedValueCell fill;
    fill.name = name;
    list.resize(4, &fill);
    // Six references are name, fill.name and one for each of the four cells; after the list is
    // emptied the first two remain.
    EXPECT_EQ(name.token()->referenceCount(), 6);
    list.resize(0, nullptr);
    list.clear();
    EXPECT_EQ(name.token()->referenceCount(), 2);
}

} // namespace
