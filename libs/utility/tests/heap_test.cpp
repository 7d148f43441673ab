// The counted heap: what a thread's in-house containers and strings take
// and give back is what its count says, so that a reader that holds its
// count to its file's size holds what it builds. A container that took a
// block past the count, or gave one back twice, would leave the count
// wrong after the container is gone.
#include <utility/dw_heap.h>
#include <utility/dw_orderedmap.h>
#include <utility/dw_ptrarray.h>
#include <utility/dw_string.h>
#include <utility/dw_valuearray.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

struct NamedCell {
    using Key = int32_t;
    int32_t key = 0;
    DW_String name;
    static int compareKeys(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
};

// Builds, grows and lets go of each kind of container; returns what the
// count held at the height of it.
int64_t buildAndLetGo(const DW_KeptBytes& kept)
{
    int64_t held = 0;
    {
        DW_String text = DW_String::fromCString("a text longer than the handle's inline room");
        text.append(std::string(1000, 'x').c_str(), 1000);
        DW_ValueArray<int64_t> values;
        uint32_t capacity = 0;
        values.resize(5000, &capacity, 0, nullptr, false);
        DW_OrderedMap<NamedCell> map;
        for (int32_t k = 0; k < 300; ++k)
            map.findOrInsert(k)->name = DW_String::fromCString("a name of some length");
        std::vector<double, DW_HeapAllocator<double>> doubles(10000, 1.0);
        held = kept.bytes();
    }
    return held;
}

TEST(KeptBytes, WhatIsTakenIsCountedAndWhatIsGivenBackIsNot)
{
    DW_KeptBytes kept;
    const int64_t held = buildAndLetGo(kept);
    // 5000 values, 10000 doubles, 300 cells with their names, the text.
    EXPECT_GT(held, int64_t(5000 * 8 + 10000 * 8 + 300 * 40 + 1000));
    EXPECT_EQ(kept.bytes(), 0) << "every block given back";
    EXPECT_GE(kept.peak(), held);
    EXPECT_GE(kept.largestBlock(), int64_t(10000 * 8));
}

TEST(KeptBytes, AResizedBlockCountsTwiceWhileItsBytesMove)
{
    DW_KeptBytes kept;
    void* block = DW_heapAllocate(1 << 20, "test");
    const int64_t one = kept.bytes();
    block = DW_heapReallocate(block, 2 << 20, "test");
    EXPECT_GE(kept.peak(), one + (2 << 20));
    EXPECT_GE(kept.withNextGrowth(), kept.bytes() + (3 << 20) - 64);
    DW_heapFree(block);
    EXPECT_EQ(kept.bytes(), 0);
}

TEST(KeptBytes, CountsOnItsOwnThread)
{
    DW_KeptBytes kept;
    std::vector<int, DW_HeapAllocator<int>> mine(1000);
    const int64_t afterMine = kept.bytes();
    EXPECT_GT(afterMine, 0);
    {
        // Another thread's blocks, held while the count is looked at.
        std::promise<void> taken, done;
        std::thread other([&] {
            std::vector<int, DW_HeapAllocator<int>> theirs(100000);
            taken.set_value();
            done.get_future().wait();
        });
        taken.get_future().wait();
        EXPECT_EQ(kept.bytes(), afterMine) << "another thread's blocks are its own";
        done.set_value();
        other.join();
    }
    {
        DW_KeptBytes inner;
        std::vector<int, DW_HeapAllocator<int>> more(100000);
        EXPECT_GT(inner.bytes(), 400000);
        EXPECT_EQ(kept.bytes(), afterMine);
        more.clear();
        more.shrink_to_fit();
    }
    EXPECT_EQ(kept.bytes(), afterMine) << "an inner count adds what it kept";
    EXPECT_GT(kept.peak(), afterMine + 400000) << "and what it held at its height";
}

} // namespace
