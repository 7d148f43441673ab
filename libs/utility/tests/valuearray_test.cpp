#include <utility/dw_valuearray.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

TEST(ByteArray, GrowthWithoutSlotUsesTheImpliedPowerOfTwo)
{
    DW_ByteArray a;
    a.resize(5, nullptr, 0, nullptr, false);
    const char* storage = a.data;
    a.data[7] = 'x'; // storage for 8 bytes (5 + 1 rounded up)
    a.resize(7, nullptr, 0, nullptr, false);
    EXPECT_EQ(a.data, storage);
    a.resize(8, nullptr, 0, nullptr, false);
    EXPECT_EQ(a.data, storage); // the implied capacity of 7 is 8
    a.resize(9, nullptr, 0, nullptr, false);
    EXPECT_NE(a.data, storage);
    a.data[15] = 'y'; // 9 + 1 rounded up to 16
    EXPECT_EQ(a.count, 9u);
}

TEST(ByteArray, GrowthWithSlotIsExactPlusOne)
{
    DW_ByteArray a;
    uint32_t capacity = 0;
    a.resize(5, &capacity, 0, nullptr, false);
    EXPECT_EQ(capacity, 6u);
    EXPECT_EQ(a.count, 5u);

    DW_ByteArray b;
    b.resize(5, nullptr, 4, nullptr, false);
    b.data[7] = 'x'; // 6 rounded up to a multiple of 4
}

TEST(ByteArray, FillElementsCoverEverythingBeyondTheCount)
{
    DW_ByteArray a;
    uint32_t capacity = 0;
    const char fill = '.';
    a.resize(3, &capacity, 0, &fill, false);
    a.data[0] = 'a';
    a.data[1] = 'b';
    a.data[2] = 'c';
    const char z = 'z';
    char* at = a.insertAt(10, &z, &capacity, 0, &fill);
    EXPECT_EQ(a.count, 11u);
    EXPECT_EQ(at, a.data + 10);
    EXPECT_EQ(std::string(a.data, a.count), "abc.......z");
    EXPECT_EQ(capacity, 11u); // beyond the end with a slot: exactly the new count

    a.resize(2, &capacity, 0, &fill, false); // shrinking refills the dropped elements
    EXPECT_EQ(std::string(a.data, 11), "ab.........");
}

TEST(ByteArray, InsertMovesTheRestUp)
{
    DW_ByteArray a;
    uint32_t capacity = 0;
    for (char c : std::string("abde"))
        a.insertAt(a.count, &c, &capacity, 0, nullptr);
    EXPECT_EQ(capacity, 4u);
    const char c = 'c';
    a.insertAt(2, &c, &capacity, 0, nullptr);
    EXPECT_EQ(std::string(a.data, a.count), "abcde");
    EXPECT_EQ(capacity, 8u); // growth by one follows the powers of two
    const char x = 'x';
    a.insertAt(0, &x, &capacity, 0, nullptr); // room left: in place
    EXPECT_EQ(std::string(a.data, a.count), "xabcde");
    EXPECT_EQ(capacity, 8u);
}

TEST(ByteArray, ShrinkToFitCopyAppendAssign)
{
    DW_ByteArray a;
    uint32_t capacity = 0;
    a.resize(20, &capacity, 0, nullptr, false);
    ASSERT_EQ(capacity, 21u);
    a.resize(4, &capacity, 0, nullptr, true);
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(a.count, 4u);
    std::memcpy(a.data, "wxyz", 4);

    DW_ByteArray b;
    uint32_t bCapacity = 0;
    b.copy(a, &bCapacity, 0, nullptr);
    EXPECT_EQ(std::string(b.data, b.count), "wxyz");
    b.append(a, &bCapacity, 0, nullptr);
    EXPECT_EQ(std::string(b.data, b.count), "wxyzwxyz");
    b.append(b, &bCapacity, 0, nullptr); // from itself, across a reallocation
    EXPECT_EQ(std::string(b.data, b.count), "wxyzwxyzwxyzwxyz");

    std::memcpy(b.data, "ABCDEFGH", 8);
    a.assignElements(b); // only a's four
    EXPECT_EQ(std::string(a.data, a.count), "ABCD");
}

TEST(ValueArray, WideElementsCountInElements)
{
    DW_DoubleArray d;
    d.resize(5, nullptr, 0, nullptr, false);
    d.data[7] = 1.5; // 8 elements of storage
    const double v = 2.5;
    uint32_t capacity = 0;
    DW_DoubleArray e;
    e.insertAt(0, &v, &capacity, 0, nullptr);
    e.insertAt(1, &v, &capacity, 0, nullptr);
    e.insertAt(2, &v, &capacity, 0, nullptr);
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(e.count, 3u);
    EXPECT_EQ(e.valueAt(2, -1.0), 2.5);
    EXPECT_EQ(e.valueAt(3, -1.0), -1.0); // reads past the end do not grow
    EXPECT_EQ(e.count, 3u);
}

TEST(ValueArray, PointRecordsLeaveGapsZero)
{
    DW_Point3Array points;
    uint32_t capacity = 0;
    const DW_Point3 p{{1, 2, 3}};
    points.insertAt(0, &p, &capacity, 0, nullptr);
    points.insertAt(4, &p, &capacity, 0, nullptr);
    ASSERT_EQ(points.count, 5u);
    for (uint32_t i = 1; i < 4; ++i)
        for (double c : points.data[i].v)
            EXPECT_EQ(c, 0.0) << i;
    EXPECT_EQ(points.data[4].v[2], 3.0);

    // With room already there the gap is cleared too.
    DW_Point3Array roomy;
    uint32_t roomyCapacity = 0;
    roomy.resize(8, &roomyCapacity, 0, nullptr, false);
    roomy.data[5] = p;
    roomy.resize(1, &roomyCapacity, 0, nullptr, false);
    roomy.insertAt(6, &p, &roomyCapacity, 0, nullptr);
    EXPECT_EQ(roomy.data[5].v[0], 0.0);
}

// A size that wraps 32 bits is a block no heap gives: the operation fails
// with the reason (a std::bad_alloc its caller refuses its work with) and
// leaves the array as it was; the process goes on.
TEST(ValueArray, WrappedSizesFailWithTheReason)
{
    const auto reason = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::bad_alloc& e) {
            return std::string(e.what());
        }
        return std::string("(no failure)");
    };
    DW_ByteArray a;
    EXPECT_EQ(reason([&] { a.insertAt(0xFFFFFFFFu, nullptr, nullptr, 0, nullptr); }),
              "DW_ValueArray::insertAt: size overflow");
    uint32_t capacity = 0;
    EXPECT_EQ(reason([&] { a.resize(0xFFFFFFFFu, &capacity, 0, nullptr, false); }),
              "DW_ValueArray::resize: size overflow");
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(capacity, 0u);
}

} // namespace

namespace {

TEST(ByteArray, ShrinkToFitAboveTheCountKeepsTheStoredElements)
{
    // The shrink-to-fit branch takes the whole capacity as the count before it
    // reallocates, so elements between the count and the new count keep what
    // the storage held (here the fill element) instead of fresh garbage.
    DW_ByteArray a;
    uint32_t capacity = 0;
    const char fill = '.';
    a.resize(20, &capacity, 0, &fill, false);
    ASSERT_EQ(capacity, 21u);
    std::memcpy(a.data, "abcdefghijklmnopqrst", 20);
    a.resize(2, &capacity, 0, &fill, false); // elements 2..19 receive the fill
    a.resize(10, &capacity, 0, &fill, true);
    EXPECT_EQ(capacity, 10u);
    ASSERT_EQ(a.count, 10u);
    EXPECT_EQ(std::string(a.data, a.count), "ab........");
}

} // namespace
