// Region outlines are what the mesh plot draws and fills, and the interface
// cutline walks along them. A chain in the wrong order draws a star instead
// of a boundary, a wrong closed flag fills an open line, a path that runs past
// the outline's end crashes the cutline tool, and a boundary of tens of
// thousands of points must not take minutes or the stack.

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/regions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>

namespace {

using Edges = std::vector<std::pair<int, int>>;

// A data set of n points whose region 0 has the given boundary edges.
KTFStructure* withRegion(KTFStructure& s, int points, const Edges& edges)
{
    // Points lie on the parabola y = x * x, point 3 at (3, 9), so no two share an x and a test can
    // tell from a coordinate which point it got.
    s.points.resize(size_t(points));
    for (int i = 0; i < points; ++i)
        s.points[size_t(i)] = {double(i), double(i) * i};
    s.pointCount = points;
    s.edges.clear();
    // The smaller end goes first, so {3, 0} is stored as {0, 3}. The direction in which a test
    // writes an edge is lost, but its place in the list is kept and becomes its id.
    for (const auto& e : edges)
        s.edges.push_back({std::min(e.first, e.second), std::max(e.first, e.second), 0});
    s.edgeCount = int(s.edges.size());
    s.regions.assign(1, KTFRegion());
    KTFRegion& r = s.regions[0];
    r.edgeIds.resize(edges.size());
    std::iota(r.edgeIds.begin(), r.edgeIds.end(), 0);
    r.edgeIdCount = int(edges.size());
    return &s;
}

// Keys and values are parallel vectors, so both grow together and the count follows. Nothing looks
// for a key that is already there, which lets a test give the same key twice.
void addParameter(KTFRegion& r, int key, int value)
{
    KTFParameter p;
    p.intValue = value;
    r.parameterIds.push_back(key);
    r.parameters.push_back(p);
    r.parameterCount = int(r.parameterIds.size());
}

TEST(RegionOutline, TheChainingCasesOfTheOutline)
{
    struct Case {
        const char* name;
        Edges edges;
        std::vector<int> outline;
        bool closed;
    };
    // The list returns to its first point after each piece, even an open one: 0, 1, 2, 0 for the
    // open chain, and 0, 1, 0, 5, 6, 7, 0 for two pieces. So only the closed flag tells a boundary
    // from a line. With {1, 2} ahead of {0, 1} the chain starts at 2, because 1 is the end that
    // the next edge joins.
    const Case cases[] = {
        {"shuffled square", {{0, 1}, {2, 3}, {1, 2}, {3, 0}}, {0, 1, 2, 3, 0}, true},
        {"open chain", {{0, 1}, {1, 2}}, {0, 1, 2, 0}, false},
        {"outer and inner square",
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}},
         {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 0},
         true},
        {"chain with its free end first", {{1, 2}, {0, 1}}, {2, 1, 0, 2}, false},
        {"two pieces without a common start", {{0, 1}, {5, 6}, {6, 7}}, {0, 1, 0, 5, 6, 7, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTFStructure s;
        withRegion(s, 10, c.edges);
        ktf_regionoutline(&s, 0);
        EXPECT_EQ(s.regions[0].pointIds, c.outline);
        EXPECT_EQ(s.regions[0].pointIdCount, int(c.outline.size()));
        EXPECT_EQ(s.regions[0].closed, c.closed);
    }

    KTFStructure single;
    withRegion(single, 10, {{5, 9}});
    // Set beforehand, so that a write to the flag would show. A single edge also gets no return to
    // its start.
    single.regions[0].closed = true;
    ktf_regionoutline(&single, 0);
    EXPECT_EQ(single.regions[0].pointIds, (std::vector<int>{5, 9}));
    EXPECT_TRUE(single.regions[0].closed); // left as it was

    KTFStructure none;
    withRegion(none, 3, {});
    ktf_regionoutline(&none, 0);
    EXPECT_TRUE(none.regions[0].pointIds.empty());
}

TEST(RegionOutline, ParametersOverrideTheClosedFlagWithTheirWarnings)
{
    KTFStructure square;
    withRegion(square, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    // Key 62 with value 1 opens a region whose edges form a ring. It is given twice, yet the
    // warning is expected once.
    addParameter(square.regions[0], 62, 1);
    addParameter(square.regions[0], 62, 1);
    testing::internal::CaptureStderr();
    ktf_regionoutline(&square, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: non-linear flag set but region is closed\n");
    EXPECT_FALSE(square.regions[0].closed);

    KTFStructure open;
    withRegion(open, 3, {{0, 1}, {1, 2}});
    addParameter(open.regions[0], 62, 0);
    testing::internal::CaptureStderr();
    ktf_regionoutline(&open, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: non-linear flag set to false but region is non-closed\n");

    KTFStructure electrode;
    withRegion(electrode, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    // Key 42 with value 2 opens the ring without a warning. The order of these two calls matters:
    // with 62 first, the warning of the square above would be due.
    addParameter(electrode.regions[0], 42, 2);
    addParameter(electrode.regions[0], 62, 1); // not reached: the scan stopped
    testing::internal::CaptureStderr();
    ktf_regionoutline(&electrode, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(electrode.regions[0].closed);
}

TEST(RegionLoops, FindLoopAndTheSeparateLoopsOfARegion)
{
    // Entry p lists the neighbours of point p. A loop comes back with its start at both ends, and
    // an empty result means that no way leads back to the start.
    KTFAdjacency triangle = {{1, 2}, {0, 2}, {0, 1}};
    EXPECT_EQ(ktf_findloop(0, {}, triangle), (std::vector<int>{0, 1, 2, 0}));
    KTFAdjacency chain = {{1}, {0, 2}, {1}};
    EXPECT_TRUE(ktf_findloop(0, {}, chain).empty());
    EXPECT_TRUE(ktf_findloop(1, {1}, triangle).empty()); // already on the path

    // Two squares sharing point 0 (a figure eight), a dangling edge, and a
    // separate triangle. The second square is first closed from point 4.
    KTFStructure s;
    // From 0 the lowest neighbour leads round the first square. From 4 the search enters 0, finds
    // that 1, 2, 3 only lead back to 0, and goes on through 6 and 5 to 4. Point 7 hangs on one
    // edge and 11 on none, so neither gives a loop.
    withRegion(s, 12, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 6}, {6, 0}, {6, 7}, {8, 9}, {9, 10}, {10, 8}});
    ktf_regionloops(&s, 0);
    std::vector<std::vector<int>> loops;
    for (const KTFLoop& l : s.regions[0].outlines) {
        loops.push_back(l.points);
        EXPECT_TRUE(l.closed);
    }
    EXPECT_EQ(loops, (std::vector<std::vector<int>>{{0, 1, 2, 3, 0}, {4, 0, 6, 5, 4}, {8, 9, 10, 8}}));

    addParameter(s.regions[0], 62, 1);
    testing::internal::CaptureStderr();
    // The second call has to rebuild the outlines: loops left over from the first call would still
    // be marked closed and fail the check below. One warning covers all three loops.
    ktf_regionloops(&s, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: non-linear flag set but region is closed\n");
    for (const KTFLoop& l : s.regions[0].outlines)
        EXPECT_FALSE(l.closed);
}

// The plain recursive search of the outline rules, as an oracle for the
// iterative one on graphs that are not rings.
std::vector<int> recursiveLoop(int p, std::vector<int> path, const KTFAdjacency& adjacency)
{
    // Meeting a point already on the path is a dead end. This also bounds the depth by the number
    // of points.
    if (std::find(path.begin(), path.end(), p) != path.end())
        return {};
    path.push_back(p);
    for (int q : adjacency[size_t(p)]) {
        // Going straight back along the same edge is no loop; without this test the single edge
        // 0-1 would give 0, 1, 0.
        if (path.size() >= 2 && q == path[path.size() - 2])
            continue;
        // Only a return to the start closes the loop. Another point of the path is passed on and
        // refused by the check at the top of the next call.
        if (q == path.front()) {
            path.push_back(q);
            return path;
        }
        // The path is passed by value, so a failed branch leaves nothing behind for the next
        // neighbour.
        std::vector<int> r = recursiveLoop(q, path, adjacency);
        if (!r.empty())
            return r;
    }
    return {};
}

TEST(RegionLoops, TheIterativeSearchFindsTheLoopsOfTheRecursiveOne)
{
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        // Graphs have 3 to 11 points, small enough for the recursive search, which may try very
        // many paths. The fixed seed repeats the same graphs on each run.
        const int n = 3 + int(random() % 9);
        KTFAdjacency adjacency(static_cast<size_t>(n));
        const int edges = int(random() % (2 * n));
        for (int k = 0; k < edges; ++k) {
            const int a = int(random() % unsigned(n));
            const int b = int(random() % unsigned(n));
            if (a == b)
                continue;
            adjacency[size_t(a)].push_back(b);
            adjacency[size_t(b)].push_back(a);
        }
        // Both searches take neighbours in list order, and that order decides which of several
        // loops is found first.
        for (auto& around : adjacency) {
            std::sort(around.begin(), around.end());
            around.erase(std::unique(around.begin(), around.end()), around.end());
        }
        for (int p = 0; p < n; ++p)
            ASSERT_EQ(ktf_findloop(p, {}, adjacency), recursiveLoop(p, {}, adjacency)) << "round " << round;
    }
}

// Quadratic work would take hours on this ring: the test's time limit shows it.
TEST(RegionLoops, ALongRingWithoutTrianglesClosesInOneLoop)
{
    constexpr int kPoints = 50000;
    Edges edges;
    for (int i = 0; i < kPoints; ++i)
        edges.push_back({i, (i + 1) % kPoints});
    // In shuffled order the next edge of the chain can be anywhere in the list, so chaining cannot
    // lean on neighbouring ids.
    std::shuffle(edges.begin(), edges.end(), std::mt19937(5));
    KTFStructure s;
    withRegion(s, kPoints, edges);
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        s.points[size_t(i)] = {std::cos(a), std::sin(a)};
    }
    ktf_regionoutline(&s, 0);
    ktf_regionloops(&s, 0);
    const KTFRegion& r = s.regions[0];
    ASSERT_EQ(r.pointIds.size(), size_t(kPoints) + 1);
    // The outline starts wherever the first shuffled edge lies, so only its two ends are compared.
    // The loop search starts at point 0 and takes 1 before 49999, so its first points can be
    // fixed.
    EXPECT_EQ(r.pointIds.front(), r.pointIds.back());
    EXPECT_TRUE(r.closed);
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_EQ(r.outlines[0].points.size(), size_t(kPoints) + 1);
    EXPECT_EQ(r.outlines[0].points[0], 0);
    EXPECT_EQ(r.outlines[0].points[1], 1);
}

TEST(RegionPath, PickedPointsAndThePathBetweenThem)
{
    KTFStructure s;
    withRegion(s, 10, {});
    KTFRegion& r = s.regions[0];
    // The outline is set by hand with no repeated start, so here a point's id is also its
    // position.
    r.pointIds = {0, 1, 2, 3, 4, 5, 6, 7};
    r.pointIdCount = 8;
    std::vector<KTFPoint> points;
    std::vector<int> ids;

    ktf_pickednodes[0] = 2;
    ktf_pickednodes[1] = 5;
    // The result is the index of the first picked node that lies on the outline: 0 here, 1 further
    // down when only the second does, and -1 when neither does.
    EXPECT_EQ(ktf_regionpickednode(&s, 0), 0);
    EXPECT_EQ(ktf_regionpath(&s, 0, 1, &points, &ids), 4);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(points[1].x, 3.0);
    // Backwards from 2 the walk wraps from position 0 to position 7. A direction other than 1 or
    // -1 gives no path and empties the list.
    EXPECT_EQ(ktf_regionpath(&s, 0, -1, &points, &ids), 6);
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 0, 7, 6, 5}));
    EXPECT_EQ(ktf_regionpath(&s, 0, 2, &points, &ids), 0);
    EXPECT_TRUE(ids.empty());

    // Paths that end at the first or last position stop there.
    ktf_pickednodes[0] = 6;
    ktf_pickednodes[1] = 0;
    EXPECT_EQ(ktf_regionpath(&s, 0, 1, &points, &ids), 3);
    EXPECT_EQ(ids, (std::vector<int>{6, 7, 0}));
    ktf_pickednodes[0] = 1;
    ktf_pickednodes[1] = 7;
    EXPECT_EQ(ktf_regionpath(&s, 0, -1, &points, &ids), 3);
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 7}));

    // Point 9 exists in the data set but not on the outline, so there is no position to start
    // from.
    ktf_pickednodes[0] = 9;
    EXPECT_EQ(ktf_regionpickednode(&s, 0), 1);
    EXPECT_EQ(ktf_regionpath(&s, 0, 1, &points, &ids), 0);
    ktf_pickednodes[1] = 9;
    EXPECT_EQ(ktf_regionpickednode(&s, 0), -1);

    // A closed outline holds its start twice: the last position counts.
    KTFStructure closed;
    withRegion(closed, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    ktf_regionoutline(&closed, 0);
    ktf_pickednodes[0] = 0;
    ktf_pickednodes[1] = 2;
    // The outline is 0, 1, 2, 3, 0. The walk starts at position 4 and wraps to position 0, which
    // holds the same point, so 0 appears twice in the path.
    EXPECT_EQ(ktf_regionpath(&closed, 0, 1, &points, &ids), 4);
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 2}));
    // The picked nodes are global and outlive this test, so they are reset for whatever runs next.
    ktf_pickednodes[0] = ktf_pickednodes[1] = -1;

    EXPECT_EQ(ktf_regionmaterial(&s, 0), 0);
    s.regions[0].material = 7;
    EXPECT_EQ(ktf_regionmaterial(&s, 0), 7);
    // A region index outside the data set gives material 0, the same answer as for a region with
    // no material set.
    EXPECT_EQ(ktf_regionmaterial(&s, 1), 0);
    EXPECT_EQ(ktf_regionmaterial(&s, -1), 0);
}

} // namespace
