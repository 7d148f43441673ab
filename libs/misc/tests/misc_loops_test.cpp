// The shared closed-loop search: what both outline builders rely on is the
// visiting order (the loop found is the plain backtracking search's), one
// loop per point set, no recursion on long rings, and a bounded amount of work
// on boundaries that branch at every point.
#include <misc/misc_loops.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

MiscAdjacency fromEdges(int n, const std::vector<std::pair<int, int>>& edges)
{
    MiscAdjacency a(static_cast<size_t>(n));
    for (const auto& e : edges) {
        a[size_t(e.first)].push_back(e.second);
        a[size_t(e.second)].push_back(e.first);
    }
    for (auto& around : a) {
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
    }
    return a;
}

TEST(MiscLoops, LoopsAreFoundOncePerPointSetInSearchOrder)
{
    // Two squares sharing point 0 (a figure eight), a dangling edge and a
    // separate triangle; the second square is first closed from point 4.
    const MiscAdjacency a = fromEdges(12, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 6}, {6, 0}, {6, 7},
                                           {8, 9}, {9, 10}, {10, 8}});
    bool stopped = true;
    EXPECT_EQ(misc_findAllClosedLoops(a, misc_loopSearchStepLimit, &stopped),
              (std::vector<std::vector<int>>{{0, 1, 2, 3, 0}, {4, 0, 6, 5, 4}, {8, 9, 10, 8}}));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(misc_findClosedLoop(7, {}, a), std::vector<int>());
    EXPECT_EQ(misc_findClosedLoop(3, {}, a), (std::vector<int>{3, 0, 1, 2, 3}));
    // A start already on the path gives nothing; a given path is the loop's beginning.
    EXPECT_TRUE(misc_findClosedLoop(1, {1}, a).empty());
    EXPECT_EQ(misc_findClosedLoop(1, {2}, a), (std::vector<int>{2, 1, 0, 3, 2}));
    // Out-of-range neighbours and starts are not followed.
    EXPECT_TRUE(misc_findClosedLoop(40, {}, a).empty());
}

TEST(MiscLoops, ALongRingNeedsNoStack)
{
    constexpr int kPoints = 200000;
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < kPoints; ++i)
        edges.push_back({i, (i + 1) % kPoints});
    const std::vector<std::vector<int>> loops = misc_findAllClosedLoops(fromEdges(kPoints, edges));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), size_t(kPoints) + 1);
    EXPECT_EQ(loops[0].front(), 0);
    EXPECT_EQ(loops[0].back(), 0);
}

TEST(MiscLoops, TheStepLimitStopsATangledSearch)
{
    // A ladder: every point branches, so each start walks most of the graph.
    constexpr int kRungs = 300;
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i + 1 < kRungs; ++i) {
        edges.push_back({2 * i, 2 * i + 2});
        edges.push_back({2 * i + 1, 2 * i + 3});
    }
    for (int i = 0; i < kRungs; ++i)
        edges.push_back({2 * i, 2 * i + 1});
    const MiscAdjacency a = fromEdges(2 * kRungs, edges);
    bool stopped = false;
    const auto all = misc_findAllClosedLoops(a, misc_loopSearchStepLimit, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(all.empty());
    const auto some = misc_findAllClosedLoops(a, 2000, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_LT(some.size(), all.size());
    EXPECT_TRUE(misc_findClosedLoop(0, {}, a, 3).empty());
}

} // namespace
