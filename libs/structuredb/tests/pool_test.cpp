// The element pool: blocks carved from chunks, chunks given back when their
// last block goes, from any thread.
#include <structuredb/kdb_pool.h>
#include <structuredb/kdb_valuearrays.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(KDBPool, BlocksAreDistinctAlignedAndChunksGoBack)
{
    const std::size_t before = KDBPool::mappedBytes();
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::set<uintptr_t> seen;
    // More 56-byte blocks than one chunk holds, and other sizes between them.
    for (int k = 0; k < 60000; ++k) {
        const std::size_t size = k % 3 == 0 ? 88 : k % 3 == 1 ? 56 : 24;
        void* p = KDBPool::allocate(size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        ASSERT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(p)).second);
        std::memset(p, k & 0xff, size);
        blocks.emplace_back(p, size);
    }
    EXPECT_GT(KDBPool::mappedBytes(), before + KDBPool::chunkBytes);
    for (std::size_t k = 0; k < blocks.size(); ++k)
        ASSERT_EQ(*static_cast<unsigned char*>(blocks[k].first), k & 0xff);
    for (auto& b : blocks)
        KDBPool::release(b.first, b.second);
    // Only the chunks the thread still carves from stay (one per size used).
    EXPECT_LE(KDBPool::mappedBytes(), before + 3 * KDBPool::chunkBytes);
    // Blocks beyond the largest pooled size come from the heap.
    void* large = KDBPool::allocate(KDBPool::maxBlock + 1);
    std::memset(large, 1, KDBPool::maxBlock + 1);
    KDBPool::release(large, KDBPool::maxBlock + 1);
}

// A structure read after one freed takes the pages of the chunk it was
// carved from again instead of carving on: the chunk starts over once every
// block carved from it is back, and not before.
TEST(KDBPool, TheCarvingChunkStartsOverOnceEveryBlockIsBack)
{
    constexpr std::size_t size = 200; // a size no other test carves
    std::vector<void*> blocks(1000);
    for (void*& p : blocks) {
        p = KDBPool::allocate(size);
        std::memset(p, 3, size);
    }
    const std::size_t mapped = KDBPool::mappedBytes();
    for (std::size_t k = 1; k < blocks.size(); ++k)
        KDBPool::release(blocks[k], size);
    // One block still out: carving goes on behind the others.
    void* next = KDBPool::allocate(size);
    EXPECT_NE(next, blocks[1]);
    KDBPool::release(next, size);
    KDBPool::release(blocks[0], size);
    void* again = KDBPool::allocate(size);
    EXPECT_EQ(again, blocks[0]);
    void* second = KDBPool::allocate(size);
    EXPECT_EQ(second, blocks[1]);
    EXPECT_EQ(KDBPool::mappedBytes(), mapped);
    KDBPool::release(again, size);
    KDBPool::release(second, size);
}

TEST(KDBPool, BlocksReleasedByAnotherThread)
{
    const std::size_t before = KDBPool::mappedBytes();
    std::vector<void*> blocks(50000);
    std::thread maker([&] {
        for (void*& p : blocks) {
            p = KDBPool::allocate(64);
            std::memset(p, 7, 64);
        }
    });
    maker.join();
    std::thread releaser([&] {
        for (void* p : blocks)
            KDBPool::release(p, 64);
    });
    releaser.join();
    // The maker ended: its chunks are all given back.
    EXPECT_EQ(KDBPool::mappedBytes(), before);
}

// Whether the mapping holding p is advised for large pages.
bool advisedLarge(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2)
            inside = at >= start && at < end;
        else if (inside && line.compare(0, 8, "VmFlags:") == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

// Chunks after a thread's first are backed by large pages, except the one
// that the blocks still expected leave part empty; once the expected blocks
// are carved, chunks are backed as without an expectation.
TEST(KDBPool, AChunkTheExpectedBlocksLeavePartEmptyHasNoLargePages)
{
    constexpr std::size_t plain = 232, expecting = 240; // sizes no other test carves
    const std::size_t perChunk[2] = {(KDBPool::chunkBytes - 64) / plain, (KDBPool::chunkBytes - 64) / expecting};
    std::vector<void*> blocks[2];
    std::thread carver([&] { // a thread of its own starts without chunks
        KDBPool::expectBlocks(expecting, int64_t(perChunk[1] + perChunk[1] / 2));
        for (int k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < 3 * perChunk[k]; ++i)
                blocks[k].push_back(KDBPool::allocate(k ? expecting : plain));
    });
    carver.join();
    const bool plainLarge[3] = {advisedLarge(blocks[0][0]), advisedLarge(blocks[0][perChunk[0]]),
                                advisedLarge(blocks[0][2 * perChunk[0]])};
    const bool expectingLarge[3] = {advisedLarge(blocks[1][0]), advisedLarge(blocks[1][perChunk[1]]),
                                    advisedLarge(blocks[1][2 * perChunk[1]])};
    for (void* p : blocks[0])
        KDBPool::release(p, plain);
    for (void* p : blocks[1])
        KDBPool::release(p, expecting);
    if (!plainLarge[1])
        GTEST_SKIP() << "the system takes no large-page advice";
    EXPECT_FALSE(plainLarge[0]);
    EXPECT_TRUE(plainLarge[2]);
    EXPECT_FALSE(expectingLarge[0]);
    EXPECT_FALSE(expectingLarge[1]) << "the expected blocks end in the second chunk";
    EXPECT_TRUE(expectingLarge[2]);
}

// Value arrays are released by their address alone: small ones come from
// the pool, large ones from the heap, and each goes back where it came from.
TEST(KDBValueArrays, EverySizeGoesBackWhereItCameFrom)
{
    EXPECT_EQ(KDBValueArrays::allocate(0), nullptr);
    EXPECT_EQ(KDBValueArrays::allocateZeroed(-3), nullptr);
    KDBValueArrays::release(nullptr);
    const int32_t largestPooled = int32_t(KDBPool::maxBlock / sizeof(double));
    std::vector<std::pair<double*, int32_t>> arrays;
    std::set<double*> seen;
    for (int round = 0; round < 2000; ++round)
        for (int32_t n : {1, 2, 3, largestPooled, largestPooled + 1, 100}) {
            double* values = KDBValueArrays::allocateZeroed(n);
            ASSERT_NE(values, nullptr);
            ASSERT_TRUE(seen.insert(values).second);
            for (int32_t k = 0; k < n; ++k) {
                ASSERT_EQ(values[k], 0.0);
                values[k] = double(round + k);
            }
            arrays.emplace_back(values, n);
        }
    for (const auto& a : arrays)
        for (int32_t k = 0; k < a.second; ++k)
            ASSERT_EQ(a.first[k], a.first[0] + double(k));
    // Released in another order than made.
    for (std::size_t k = arrays.size(); k > 0; --k)
        KDBValueArrays::release(arrays[k - 1].first);
    double* again = KDBValueArrays::allocate(2);
    again[1] = 1.0;
    KDBValueArrays::release(again);
}

} // namespace
