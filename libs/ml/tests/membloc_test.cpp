/*
 * Checks that capacity, counted in bytes, grows in whole blocks, that elements survive the growth,
 * and that a smaller count keeps the buffer.
 */
#include <ml/mldynarray.h>

#include <gtest/gtest.h>

namespace {

struct Pair { double x; double y; }; // 16 bytes, as the waveform reader's parameters

TEST(MLMemBloc, GrowsInWholeBlocksAndKeepsElements)
{
    MLDynArray<Pair> a(128);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.data(), nullptr);
    for (int i = 0; i < 8; ++i) {
        Pair* p = a.append();
        *p = {double(i), -double(i)};
        EXPECT_EQ(a.capacity(), 128) << i;
    }
    // Eight pairs of 16 bytes fill the first 128-byte block; the ninth needs 144 and brings in a
    // second.
    a.append()->x = 8;
    EXPECT_EQ(a.count(), 9);
    EXPECT_EQ(a.capacity(), 256);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a[i].x, i);
        EXPECT_EQ(a[i].y, -i);
    }
    EXPECT_EQ(a[8].x, 8);

    a.resize(2); // never shrinks
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.capacity(), 256);
    a.resize(33); // 528 bytes -> 640
    EXPECT_EQ(a.capacity(), 640);
    EXPECT_EQ(a[1].x, 1);
}

TEST(MLMemBloc, OddBlockSizeRoundsUp)
{
    MLMemBloc b(56, 224);
    b.resize(5); // 280 bytes -> 448
    EXPECT_EQ(b.capacity(), 448);
    // A negative count ends up as zero.
    b.resize(-3);
    EXPECT_EQ(b.count(), 0);
}

} // namespace
