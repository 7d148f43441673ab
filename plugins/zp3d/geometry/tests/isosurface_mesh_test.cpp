// Isosurface extraction: the per-tetrahedron rules on single elements,
// analytic linear fields on meshed cubes (area, values at the vertices,
// watertightness, duplicate faces, junction outlines), and the chunked,
// threaded extraction against a plain single pass in element order. First the
// steps of chunks that its threads share, whose faults would otherwise show
// only as a hang or a crash in the extraction.

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/isosurface_mesh.h>
#include <framework/worker/worker_pool.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <tuple>

using namespace Zp3d;
using Zp5d::ChunkSteps;

namespace {

// One tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) with the given node values.
std::unique_ptr<GDBStructure> oneTetrahedron(const double values[4])
{
    std::unique_ptr<GDBStructure> g(new GDBStructure());
    new GDBRegion(g.get(), "r", 0, 3, false, 0);
    const Point3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        GDBNode* node = g->addNode(corners[i]);
        auto* set = new GDBValueSet;
        set->region = 0;
        set->values = {values[i]};
        node->valueSets.push_back(set);
    }
    auto* t = new GDBTetrahedron(0, 0);
    for (int i = 0; i < 4; ++i)
        t->nodes[i] = i;
    g->elements.push_back(t);
    g->impurities.push_back(new GDBImpurity(0, 1000, "F", QString(), false, -1));
    return g;
}

Point3d crossing(const double values[4], double c, int p, int q)
{
    const Point3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double t = (c - values[p]) / (values[q] - values[p]);
    return Point3d::add(corners[p], Point3d::scale(Point3d::subtract(corners[q], corners[p]), t));
}

void expectVertex(const IsoVertex& v, const Point3d& p)
{
    EXPECT_EQ(v.x, float(p.x));
    EXPECT_EQ(v.y, float(p.y));
    EXPECT_EQ(v.z, float(p.z));
}

double triangleArea(const std::vector<IsoVertex>& v, const IsosurfaceTriangle& t)
{
    const IsoVertex &a = v[t.a], &b = v[t.b], &c = v[t.c];
    const Point3d u{double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const Point3d w{double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const Point3d n = Point3d::cross(u, w);
    return 0.5 * std::sqrt(Point3d::dot(n, n));
}

double totalArea(const CIsosurfaceMesh& mesh)
{
    double area = 0.0;
    for (const IsosurfaceTriangle& t : mesh.triangles())
        area += triangleArea(mesh.vertices(), t);
    return area;
}

bool onCubeBoundary(const IsoVertex& v, int axis)
{
    const float c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
    return std::fabs(c) < 1e-6 || std::fabs(c - 1.0f) < 1e-6;
}

// Triangle edges that do not lie in a face of the unit cube and are not
// matched by another triangle's edge (endpoints within 1e-6).
int openInteriorEdges(const CIsosurfaceMesh& mesh)
{
    auto key = [&](uint32_t i) {
        const IsoVertex& v = mesh.vertices()[i];
        return std::make_tuple(std::llround(v.x * 1e6), std::llround(v.y * 1e6), std::llround(v.z * 1e6));
    };
    using Key = std::tuple<long long, long long, long long>;
    std::map<std::pair<Key, Key>, int> count;
    std::vector<std::pair<uint32_t, uint32_t>> interior;
    for (const IsosurfaceTriangle& t : mesh.triangles()) {
        const uint32_t e[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
        for (const auto& edge : e) {
            Key a = key(edge[0]), b = key(edge[1]);
            if (b < a)
                std::swap(a, b);
            ++count[{a, b}];
            bool boundary = false;
            for (int axis = 0; axis < 3; ++axis) {
                const IsoVertex &p = mesh.vertices()[edge[0]], &q = mesh.vertices()[edge[1]];
                const float cp = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                const float cq = axis == 0 ? q.x : axis == 1 ? q.y : q.z;
                boundary = boundary || (onCubeBoundary(p, axis) && onCubeBoundary(q, axis) && std::fabs(cp - cq) < 1e-6);
            }
            if (!boundary)
                interior.push_back({edge[0], edge[1]});
        }
    }
    int open = 0;
    for (const auto& edge : interior) {
        Key a = key(edge.first), b = key(edge.second);
        if (b < a)
            std::swap(a, b);
        if (count[{a, b}] < 2)
            ++open;
    }
    return open;
}

} // namespace

// Threads taking chunks of the same steps: each chunk of a step is handed
// out exactly once and none past its last (a chunk's number indexes the
// caller's arrays); each step closes once.
TEST(ChunkSteps, EveryChunkIsHandedOutOnceAndNoneBeyondTheLast)
{
    constexpr size_t kThreads = 4;
    constexpr size_t kMost = 64;
    const size_t chunks[3] = {1, 5, kMost};
    ChunkSteps<3> steps(chunks, 3); // none gated
    // Per step and chunk number (any past kMost counted at kMost), the times it was handed out.
    std::array<std::array<std::atomic<int>, kMost + 1>, 3> taken{};
    std::array<std::atomic<int>, 3> closed{};
    auto all = [&] {
        for (size_t step = 0; step < 3; ++step)
            steps.run(
                step, [&, step](size_t c) { ++taken[step][std::min(c, kMost)]; }, [&, step] { ++closed[step]; });
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < kThreads; ++t)
        helpers.emplace_back(all);
    all();
    for (std::thread& helper : helpers)
        helper.join();
    for (size_t step = 0; step < 3; ++step) {
        for (size_t c = 0; c <= kMost; ++c)
            EXPECT_EQ(taken[step][c].load(), c < chunks[step] ? 1 : 0) << "step " << step << ", chunk " << c;
        EXPECT_EQ(closed[step].load(), 1) << "step " << step;
    }
}

// A gated step hands out no chunk before the caller opens it, though the
// other threads came to it long before: its chunks write into output that
// the caller makes just before it opens the step (as the extraction makes
// room for its vertices and triangles).
TEST(ChunkSteps, AGatedStepWaitsForTheOutputItWrites)
{
    constexpr size_t kHelpers = 2;
    constexpr size_t kChunks = 8;
    const size_t chunks[2] = {kChunks, kChunks};
    ChunkSteps<2> steps(chunks, 1);
    std::vector<int> output;
    std::atomic<bool> outputMade{false};
    std::atomic<int> beforeTheOutput{0};
    std::atomic<size_t> atTheGate{0};
    auto write = [&](size_t c) {
        if (!outputMade)
            ++beforeTheOutput;
        else if (c < output.size())
            output[c] = 1;
    };
    std::vector<std::thread> helpers;
    for (size_t t = 0; t < kHelpers; ++t)
        helpers.emplace_back([&] {
            steps.run(0, [](size_t) {});
            ++atTheGate;
            steps.run(1, write);
        });
    steps.run(0, [](size_t) {});
    for (int wait = 0; wait < 2000 && atTheGate < kHelpers; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Time for a helper to go through a gate that did not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    output.assign(kChunks, 0);
    outputMade = true;
    steps.open(1);
    steps.run(1, write);
    for (std::thread& helper : helpers)
        helper.join();
    EXPECT_EQ(beforeTheOutput.load(), 0);
    EXPECT_EQ(output, std::vector<int>(kChunks, 1));
}

TEST(IsosurfaceTetrahedron, OneNodeBelowGivesEdgesZeroTwoThree)
{
    const double values[4] = {0.0, 1.0, 2.0, 3.0};
    auto g = oneTetrahedron(values);
    CIsosurfaceMesh mesh;
    mesh.Extract(*g, *g->impurities[0], nullptr, 0.5);
    ASSERT_EQ(mesh.vertices().size(), 3u);
    ASSERT_EQ(mesh.triangles().size(), 1u);
    expectVertex(mesh.vertices()[0], crossing(values, 0.5, 0, 1));
    expectVertex(mesh.vertices()[1], crossing(values, 0.5, 2, 0));
    expectVertex(mesh.vertices()[2], crossing(values, 0.5, 0, 3));
    const IsosurfaceTriangle& t = mesh.triangles()[0];
    EXPECT_EQ(std::make_tuple(t.a, t.b, t.c), std::make_tuple(0u, 1u, 2u));
    EXPECT_NEAR(std::sqrt(t.nx * t.nx + t.ny * t.ny + t.nz * t.nz), 1.0, 1e-6);
}

TEST(IsosurfaceTetrahedron, TwoNodesBelowMakeAQuadFromTheLastEdge)
{
    const double values[4] = {0.0, 0.0, 1.0, 1.0};
    auto g = oneTetrahedron(values);
    CIsosurfaceMesh mesh;
    mesh.Extract(*g, *g->impurities[0], nullptr, 0.5);
    ASSERT_EQ(mesh.vertices().size(), 4u);
    ASSERT_EQ(mesh.triangles().size(), 2u);
    // Order 4, 1, 2, 3: edges (1,3), (1,2), (2,0), (0,3).
    expectVertex(mesh.vertices()[0], crossing(values, 0.5, 1, 3));
    expectVertex(mesh.vertices()[1], crossing(values, 0.5, 1, 2));
    expectVertex(mesh.vertices()[2], crossing(values, 0.5, 2, 0));
    expectVertex(mesh.vertices()[3], crossing(values, 0.5, 0, 3));
    const IsosurfaceTriangle &t0 = mesh.triangles()[0], &t1 = mesh.triangles()[1];
    EXPECT_EQ(std::make_tuple(t0.a, t0.b, t0.c), std::make_tuple(0u, 1u, 2u));
    EXPECT_EQ(std::make_tuple(t1.a, t1.b, t1.c), std::make_tuple(0u, 2u, 3u));
}

TEST(IsosurfaceTetrahedron, OnSurfaceCases)
{
    struct Case {
        double values[4];
        size_t triangles;
        const char* what;
    } cases[] = {
        {{0.5 + 9e-7, 1, 1, 1}, 0, "one node within tolerance, the rest above"},
        {{0.5, 0.5, 0.5, 0.5}, 0, "all four nodes on"},
        {{0.5, 0.5, 1, 1}, 0, "an edge on the surface"},
        {{0.5, 0.5, 0.5, 1}, 1, "a face on the surface"},
        {{0.5, 0, 1, 1}, 1, "one node on, two crossing edges"},
        {{0.5, 0.5, 0, 1}, 1, "two nodes on, one crossing edge"},
        {{0.5 + 2e-6, 1, 1, 1}, 0, "a node just outside the tolerance, all above"},
    };
    for (const Case& c : cases) {
        auto g = oneTetrahedron(c.values);
        CIsosurfaceMesh mesh;
        mesh.Extract(*g, *g->impurities[0], nullptr, 0.5);
        EXPECT_EQ(mesh.triangles().size(), c.triangles) << c.what;
    }
    // The on-node comes first, then the crossing edges in edge order.
    const double values[4] = {0.0, 0.5, 1.0, 1.0};
    auto g = oneTetrahedron(values);
    CIsosurfaceMesh mesh;
    mesh.Extract(*g, *g->impurities[0], nullptr, 0.5);
    ASSERT_EQ(mesh.vertices().size(), 3u);
    expectVertex(mesh.vertices()[0], Point3d{1, 0, 0});
    expectVertex(mesh.vertices()[1], crossing(values, 0.5, 2, 0));
    expectVertex(mesh.vertices()[2], crossing(values, 0.5, 0, 3));
}

TEST(IsosurfaceTetrahedron, DegenerateTriangleKeepsZeroNormal)
{
    CIsosurfaceMesh mesh;
    const uint32_t a = mesh.AddVertex(0, 0, 0);
    const uint32_t b = mesh.AddVertex(1, 0, 0);
    const uint32_t c = mesh.AddVertex(2, 0, 0);
    mesh.AddTriangle(a, b, c);
    ASSERT_EQ(mesh.triangles().size(), 1u);
    EXPECT_EQ(mesh.triangles()[0].nx, 0.0f);
    EXPECT_EQ(mesh.triangles()[0].ny, 0.0f);
    EXPECT_EQ(mesh.triangles()[0].nz, 0.0f);
}

// Every point where elements meet on the surface is one vertex, also across
// regions whose value sets agree there; where they differ the regions keep
// their own vertices.
TEST(IsosurfaceCubeCases, CoincidentPointsAreOneVertex)
{
    auto field = [](double x, double y, double z) { return x + 0.9 * y + 0.8 * z; };
    auto extract = [&](Fixtures::CubeMesh kind, bool twoRegions, double interfaceShift, CIsosurfaceMesh& mesh) {
        Fixtures::CubeOptions o;
        o.mesh = kind;
        o.cells = 4;
        o.twoRegions = twoRegions;
        o.scalars.push_back({"F", field, false});
        auto g = Fixtures::gdbCube(o);
        for (GDBNode* node : g->nodes)
            if (node->valueSets.size() == 2)
                node->valueSets[1]->values[0] += interfaceShift;
        mesh.Extract(*g, *g->impurities[0], nullptr, 1.13);
    };
    auto distinctPoints = [](const CIsosurfaceMesh& mesh) {
        std::set<std::tuple<float, float, float>> distinct;
        for (const IsoVertex& v : mesh.vertices())
            distinct.insert(std::make_tuple(v.x, v.y, v.z));
        return distinct.size();
    };
    // Edges used by one triangle only (by vertex index), off the cube's faces.
    auto openByIndex = [](const CIsosurfaceMesh& mesh) {
        std::map<std::pair<uint32_t, uint32_t>, int> uses;
        for (const IsosurfaceTriangle& t : mesh.triangles())
            for (const auto& e : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)})
                ++uses[std::minmax(e.first, e.second)];
        int open = 0;
        for (const auto& u : uses) {
            const IsoVertex &p = mesh.vertices()[u.first.first], &q = mesh.vertices()[u.first.second];
            bool onFace = false;
            for (int axis = 0; axis < 3; ++axis) {
                const float cp = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                const float cq = axis == 0 ? q.x : axis == 1 ? q.y : q.z;
                onFace = onFace || (onCubeBoundary(p, axis) && onCubeBoundary(q, axis) && std::fabs(cp - cq) < 1e-6);
            }
            open += u.second == 1 && !onFace;
        }
        return open;
    };
    struct Case {
        Fixtures::CubeMesh mesh;
        bool twoRegions;
    } cases[] = {{Fixtures::CubeMesh::Tetrahedra, false},
                 {Fixtures::CubeMesh::Tetrahedra, true},
                 {Fixtures::CubeMesh::Prisms, false}};
    size_t agreeing = 0;
    for (const Case& c : cases) {
        CIsosurfaceMesh mesh;
        extract(c.mesh, c.twoRegions, 0.0, mesh);
        ASSERT_FALSE(mesh.triangles().empty());
        EXPECT_EQ(mesh.vertices().size(), distinctPoints(mesh)) << c.twoRegions;
        EXPECT_EQ(openByIndex(mesh), 0) << c.twoRegions;
        if (c.twoRegions)
            agreeing = mesh.vertices().size();
    }
    // Regions whose values differ at their interface keep a vertex each there.
    CIsosurfaceMesh mesh;
    extract(Fixtures::CubeMesh::Tetrahedra, true, 1e-3, mesh);
    EXPECT_EQ(mesh.vertices().size(), distinctPoints(mesh));
    EXPECT_GT(mesh.vertices().size(), agreeing);
}

TEST(IsosurfaceValues, LogarithmicTransform)
{
    EXPECT_DOUBLE_EQ(isoNodeValue(-100.0, true, 7.0), -2.0);
    EXPECT_DOUBLE_EQ(isoNodeValue(0.0, true, 7.0), 7.0);
    EXPECT_DOUBLE_EQ(isoNodeValue(1000.0, true, 7.0), 3.0);
    EXPECT_DOUBLE_EQ(isoNodeValue(-0.1, true, 7.0), 1.0) << "negative values negate the logarithm";
    EXPECT_DOUBLE_EQ(isoNodeValue(-100.0, false, 7.0), -100.0);
}

TEST(IsosurfacePrismSplit, ThroughTheSmallestGlobalNode)
{
    struct Case {
        int32_t nodes[6];
        int expected[12];
    } cases[] = {
        // m = 0; min(N1, N5) = 1 < min(N2, N4) = 2: cut along R1-R5.
        {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 5, 0, 1, 5, 4, 0, 4, 5, 3}},
        // m = 0; min(N1, N5) = 5 > min(N2, N4) = 2: cut along R2-R4.
        {{0, 9, 2, 3, 4, 5}, {0, 1, 2, 4, 0, 4, 2, 5, 0, 4, 5, 3}},
        // m = 4 (global 0): R = 4 3 5 1 0 2.
        {{10, 11, 12, 13, 0, 15}, {4, 3, 5, 0, 4, 0, 5, 2, 4, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        GDBPrism prism(0, 0);
        std::copy(c.nodes, c.nodes + 6, prism.nodes);
        int out[12];
        GDBPrismSplitTetrahedra(prism, out);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << i;
    }
}

struct LinearCase {
    const char* field;
    double value;
    double area;
    bool logarithmic;
};

class IsosurfaceCube : public ::testing::TestWithParam<Fixtures::CubeMesh> {};

TEST_P(IsosurfaceCube, LinearFieldsGiveExactPlanes)
{
    const double s3 = std::sqrt(3.0) / 2.0;
    const LinearCase cases[] = {
        {"x+y+z", 1.4, s3 * (1.4 * 1.4 - 3 * 0.4 * 0.4), false},
        {"x+y+z", 0.6, s3 * 0.36, false},
        {"z", 0.37, 1.0, false},
        {"10^(2+x)", 2.4, 1.0, true},
    };
    for (const LinearCase& c : cases) {
        Fixtures::CubeOptions o;
        o.mesh = GetParam();
        o.cells = 4;
        std::function<double(double, double, double)> f;
        const std::string name = c.field;
        if (name == "x+y+z")
            f = [](double x, double y, double z) { return x + y + z; };
        else if (name == "z")
            f = [](double, double, double z) { return z; };
        else
            f = [](double x, double, double) { return std::pow(10.0, 2.0 + x); };
        o.scalars.push_back({"F", f, c.logarithmic});
        auto g = Fixtures::gdbCube(o);
        ASSERT_EQ(g->elements[0]->kind(), GetParam() == Fixtures::CubeMesh::Prisms ? 1 : 0);
        CIsosurfaceMesh mesh;
        mesh.Extract(*g, *g->impurities[0], nullptr, c.value);
        EXPECT_NEAR(totalArea(mesh), c.area, 1e-5) << c.field << " = " << c.value;
        double worst = 0.0;
        for (const IsoVertex& v : mesh.vertices()) {
            double fv = f(v.x, v.y, v.z);
            if (c.logarithmic)
                fv = std::log10(fv);
            worst = std::max(worst, std::fabs(fv - c.value));
        }
        EXPECT_LT(worst, 1e-6) << c.field;
        EXPECT_EQ(openInteriorEdges(mesh), 0) << c.field;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, IsosurfaceCube,
                         ::testing::Values(Fixtures::CubeMesh::Tetrahedra, Fixtures::CubeMesh::Prisms));

TEST(IsosurfaceCubeCases, FacesInTheSurfaceComeTwice)
{
    Fixtures::CubeOptions o;
    o.scalars.push_back({"F", [](double, double, double z) { return z; }, false});
    auto g = Fixtures::gdbCube(o);
    CIsosurfaceMesh mesh;
    mesh.Extract(*g, *g->impurities[0], nullptr, 0.5);
    EXPECT_NEAR(totalArea(mesh), 2.0, 1e-6);
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> unique;
    double uniqueArea = 0.0;
    for (const IsosurfaceTriangle& t : mesh.triangles()) {
        uint32_t k[3] = {t.a, t.b, t.c};
        std::sort(k, k + 3);
        if (unique.insert(std::make_tuple(k[0], k[1], k[2])).second)
            uniqueArea += triangleArea(mesh.vertices(), t);
    }
    EXPECT_NEAR(uniqueArea, 1.0, 1e-6);
}

TEST(IsosurfaceCubeCases, JunctionOutlineLiesOnTheBoundary)
{
    Fixtures::CubeOptions o;
    o.scalars.push_back({"Net Doping", [](double x, double, double) { return x - 0.45; }, false});
    auto g = Fixtures::gdbCube(o);
    CIsosurfaceMesh mesh;
    mesh.Extract(*g, *g->impurities[0], nullptr, 0.0);
    std::vector<IsosurfaceEdge> edges;
    mesh.BuildOutlineEdges(edges);
    ASSERT_FALSE(edges.empty());
    // The square x = 0.45 has four sides of length 1 on the cube's faces.
    double length = 0.0;
    for (const IsosurfaceEdge& e : edges) {
        for (uint32_t i : {e.a, e.b}) {
            const IsoVertex& v = mesh.vertices()[i];
            EXPECT_TRUE(onCubeBoundary(v, 1) || onCubeBoundary(v, 2)) << v.x << " " << v.y << " " << v.z;
        }
        const IsoVertex &a = mesh.vertices()[e.a], &b = mesh.vertices()[e.b];
        length += std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y) +
                            double(b.z - a.z) * (b.z - a.z));
    }
    EXPECT_GE(length, 4.0 - 1e-5);
}

TEST(IsosurfaceCubeCases, MaterialGroups)
{
    Fixtures::CubeOptions o;
    o.twoRegions = true;
    o.emptyGroup = true;
    o.scalars.push_back({"F", [](double x, double y, double z) { return x + y + z; }, false});
    auto g = Fixtures::gdbCube(o);
    ASSERT_EQ(g->materials.size(), 3u);
    double sum = 0.0;
    for (GDBMaterial* group : g->materials) {
        CIsosurfaceMesh mesh;
        mesh.Extract(*g, *g->impurities[0], group, 1.4);
        if (group->name == "Aluminum") {
            EXPECT_TRUE(mesh.vertices().empty() && mesh.triangles().empty());
        }
        sum += totalArea(mesh);
    }
    const double s3 = std::sqrt(3.0) / 2.0;
    EXPECT_NEAR(sum, s3 * (1.4 * 1.4 - 3 * 0.4 * 0.4), 1e-5);
}

namespace {

// The extraction's definition written plainly, one element after the other:
// each tetrahedron (prisms split as the extraction splits them) asks for its
// on-nodes, then its crossing edges in edge order (a quad in its cycle from
// the last crossing edge); a vertex is new unless the same node pair already
// gave the same floats. Boundary marks come from the structure's own face test.
struct OnePass {
    std::vector<IsoVertex> vertices;
    std::vector<bool> boundary;
    std::vector<IsosurfaceTriangle> triangles;
};

OnePass onePass(const GDBStructure& g, const GDBImpurity& quantity, const GDBMaterial* group, double iso)
{
    OnePass out;
    std::map<std::tuple<int32_t, int32_t, float, float, float>, uint32_t> known;
    const double logZero = preferenceLogZero();
    const size_t nodeCount = g.nodes.size();
    auto set = [&](int32_t node, int32_t region) -> const GDBValueSet* {
        return node >= 0 && size_t(node) < nodeCount ? g.nodes[size_t(node)]->valueSet(region) : nullptr;
    };
    auto value = [&](const GDBValueSet* s) {
        return isoNodeValue(s->value(quantity.index), quantity.logarithmic, logZero);
    };
    auto side = [&](const GDBValueSet* s) {
        if (!s)
            return 3;
        const double d = value(s) - iso;
        return d < -kIsoOnTolerance  ? int(IsoSide::Below)
               : d > kIsoOnTolerance ? int(IsoSide::Above)
                                     : int(IsoSide::On);
    };
    auto vertex = [&](const GDBElement& element, const std::vector<int>& faces, int32_t lower, int32_t higher,
                      const Point3d& p) {
        const auto key = std::make_tuple(lower, higher, float(p.x), float(p.y), float(p.z));
        auto found = known.find(key);
        uint32_t v;
        if (found != known.end()) {
            v = found->second;
        } else {
            v = uint32_t(out.vertices.size());
            known[key] = v;
            out.vertices.push_back(IsoVertex{float(p.x), float(p.y), float(p.z)});
            out.boundary.push_back(false);
        }
        if (!faces.empty() && (element.kind() == 0 ? g.isPointOnTetrahedronFaces(element, faces, p)
                                                   : g.isPointOnPrismFaces(element, faces, p)))
            out.boundary[v] = true;
        return v;
    };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        CIsosurfaceMesh normal; // the extraction's own float normal
        normal.AddVertex(out.vertices[a].x, out.vertices[a].y, out.vertices[a].z);
        normal.AddVertex(out.vertices[b].x, out.vertices[b].y, out.vertices[b].z);
        normal.AddVertex(out.vertices[c].x, out.vertices[c].y, out.vertices[c].z);
        normal.AddTriangle(0, 1, 2);
        IsosurfaceTriangle t = normal.triangles()[0];
        t.a = a, t.b = b, t.c = c;
        out.triangles.push_back(t);
    };
    for (const GDBElement* element : g.elements) {
        const int32_t region = element->region();
        if (region < 0 ||
            (group && std::find(group->regionIds.begin(), group->regionIds.end(), region) == group->regionIds.end()))
            continue;
        std::vector<int> faces;
        for (int f = 0; f < element->faceCount(); ++f) {
            const int32_t n = element->neighbour(f);
            if (n < 0 || size_t(n) >= g.elements.size() || g.elements[size_t(n)]->region() != region)
                faces.push_back(f);
        }
        std::vector<std::array<int32_t, 4>> tetrahedra;
        if (element->kind() == 0) {
            tetrahedra.push_back({element->node(0), element->node(1), element->node(2), element->node(3)});
        } else {
            int split[12];
            GDBPrismSplitTetrahedra(*element, split);
            for (int k = 0; k < 3; ++k)
                tetrahedra.push_back({element->node(split[4 * k]), element->node(split[4 * k + 1]),
                                      element->node(split[4 * k + 2]), element->node(split[4 * k + 3])});
        }
        for (const auto& nodes : tetrahedra) {
            int sides[4];
            for (int i = 0; i < 4; ++i)
                sides[i] = side(set(nodes[size_t(i)], region));
            std::vector<int> crossing, on;
            for (int e = 0; e < 6; ++e) {
                const int a = sides[TetrahedronEdges[e][0]], b = sides[TetrahedronEdges[e][1]];
                if ((a == 0 && b == 2) || (a == 2 && b == 0))
                    crossing.push_back(e);
            }
            for (int i = 0; i < 4; ++i)
                if (sides[i] == 1)
                    on.push_back(i);
            auto cross = [&](int e) {
                const int32_t p = nodes[size_t(TetrahedronEdges[e][0])], q = nodes[size_t(TetrahedronEdges[e][1])];
                const double vp = value(set(p, region)), vq = value(set(q, region));
                const double t = (iso - vp) / (vq - vp);
                const Point3d& xp = g.nodes[size_t(p)]->position;
                const Point3d& xq = g.nodes[size_t(q)]->position;
                return vertex(*element, faces, std::min(p, q), std::max(p, q),
                              Point3d{xp.x + (xq.x - xp.x) * t, xp.y + (xq.y - xp.y) * t, xp.z + (xq.z - xp.z) * t});
            };
            if (on.size() + crossing.size() == 3) {
                std::vector<uint32_t> v;
                for (int i : on)
                    v.push_back(vertex(*element, faces, nodes[size_t(i)], nodes[size_t(i)],
                                       g.nodes[size_t(nodes[size_t(i)])]->position));
                for (int e : crossing)
                    v.push_back(cross(e));
                triangle(v[0], v[1], v[2]);
            } else if (on.empty() && crossing.size() == 4) {
                std::vector<int> cycle{crossing[3]};
                while (cycle.size() < 4)
                    for (int candidate : TetrahedronEdgeNeighbours[cycle.back()])
                        if (std::count(crossing.begin(), crossing.end(), candidate) &&
                            !std::count(cycle.begin(), cycle.end(), candidate)) {
                            cycle.push_back(candidate);
                            break;
                        }
                uint32_t v[4];
                for (int i = 0; i < 4; ++i)
                    v[i] = cross(cycle[size_t(i)]);
                triangle(v[0], v[1], v[2]);
                triangle(v[0], v[2], v[3]);
            }
        }
    }
    return out;
}

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every vertex, mark and triangle of the extraction is the one pass's, in its order.
void expectOnePass(const CIsosurfaceMesh& mesh, const OnePass& expected, IsoOutline outline, const char* what)
{
    ASSERT_EQ(mesh.vertices().size(), expected.vertices.size()) << what;
    ASSERT_EQ(mesh.triangles().size(), expected.triangles.size()) << what;
    size_t wrongVertices = 0, wrongMarks = 0, wrongTriangles = 0;
    for (size_t i = 0; i < expected.vertices.size(); ++i) {
        const IsoVertex &v = mesh.vertices()[i], &e = expected.vertices[i];
        wrongVertices += !sameFloat(v.x, e.x) || !sameFloat(v.y, e.y) || !sameFloat(v.z, e.z);
        wrongMarks += mesh.isBoundaryVertex(uint32_t(i)) != (outline == IsoOutline::With && expected.boundary[i]);
    }
    for (size_t i = 0; i < expected.triangles.size(); ++i) {
        const IsosurfaceTriangle &t = mesh.triangles()[i], &e = expected.triangles[i];
        wrongTriangles += t.a != e.a || t.b != e.b || t.c != e.c || !sameFloat(t.nx, e.nx) || !sameFloat(t.ny, e.ny) ||
                          !sameFloat(t.nz, e.nz);
    }
    EXPECT_EQ(wrongVertices, 0u) << what;
    EXPECT_EQ(wrongMarks, 0u) << what;
    EXPECT_EQ(wrongTriangles, 0u) << what;
}

} // namespace

// Large enough for several element chunks and, on a machine with two cores
// or more, several threads: every vertex, mark and triangle is the one pass's,
// in its order, with and without the outline marks.
TEST(IsosurfaceChunks, EqualToOnePassInElementOrder)
{
    auto sphere = [](double x, double y, double z) {
        return (x - 0.45) * (x - 0.45) + (y - 0.5) * (y - 0.5) + (z - 0.55) * (z - 0.55);
    };
    struct Case {
        const char* what;
        Fixtures::CubeMesh mesh;
        int cells;
        bool twoRegions;
        double interfaceShift; // added to the second region's values at the interface
        std::function<double(double, double, double)> field;
        bool logarithmic;
        double value;
        bool group; // the first material group only
    } cases[] = {
        {"a sphere in two regions that disagree at their interface", Fixtures::CubeMesh::Tetrahedra, 24, true, 1e-3,
         sphere, false, 0.09, false},
        {"a plane through node layers (vertices at nodes)", Fixtures::CubeMesh::Tetrahedra, 24, false, 0.0,
         [](double, double, double z) { return z; }, false, 0.5, false},
        {"a logarithmic quantity in one material group", Fixtures::CubeMesh::Tetrahedra, 24, true, 0.0,
         [](double x, double y, double) { return std::pow(10.0, 3.0 + x + 0.5 * y); }, true, 3.8, true},
        {"prisms in two regions", Fixtures::CubeMesh::Prisms, 18, true, 0.0, sphere, false, 0.12, false},
        // Enough prisms for several threads; after the larger meshes, so the
        // scratch kept from those serves a smaller one.
        {"prisms in two regions on several threads", Fixtures::CubeMesh::Prisms, 26, true, 2e-3, sphere, false, 0.1,
         false},
    };
    for (const Case& c : cases) {
        Fixtures::CubeOptions o;
        o.mesh = c.mesh;
        o.cells = c.cells;
        o.twoRegions = c.twoRegions;
        o.scalars.push_back({"F", c.field, c.logarithmic});
        auto g = Fixtures::gdbCube(o);
        for (GDBNode* node : g->nodes)
            if (node->valueSets.size() == 2)
                node->valueSets[1]->values[0] += c.interfaceShift;
        const GDBMaterial* group = c.group ? g->materials[0] : nullptr;
        const OnePass expected = onePass(*g, *g->impurities[0], group, c.value);
        ASSERT_GT(expected.triangles.size(), 100u) << c.what;
        for (IsoOutline outline : {IsoOutline::With, IsoOutline::Without}) {
            CIsosurfaceMesh mesh;
            mesh.Extract(*g, *g->impurities[0], group, c.value, outline);
            expectOnePass(mesh, expected, outline, c.what);
        }
        if (c.twoRegions && !c.group) {
            EXPECT_TRUE(std::count(expected.boundary.begin(), expected.boundary.end(), true) > 0) << c.what;
        }
    }
}

// Two extractions at once (one without the pool's helpers and the kept
// scratch while the other holds them, whichever comes first): each is the one
// pass's.
TEST(IsosurfaceChunks, TwoAtOnceEachEqualToOnePass)
{
    Fixtures::CubeOptions o;
    o.mesh = Fixtures::CubeMesh::Tetrahedra;
    o.cells = 24;
    o.twoRegions = true;
    o.scalars.push_back(
        {"F", [](double x, double y, double z) { return (x - 0.5) * (x - 0.5) + (y - 0.4) * (y - 0.4) + z * z; },
         false});
    auto g = Fixtures::gdbCube(o);
    const double values[2] = {0.1, 0.2};
    OnePass expected[2];
    for (int k = 0; k < 2; ++k)
        expected[k] = onePass(*g, *g->impurities[0], nullptr, values[k]);
    for (int round = 0; round < 3; ++round) {
        CIsosurfaceMesh meshes[2];
        std::thread other([&] { meshes[1].Extract(*g, *g->impurities[0], nullptr, values[1]); });
        meshes[0].Extract(*g, *g->impurities[0], nullptr, values[0]);
        other.join();
        expectOnePass(meshes[0], expected[0], IsoOutline::With, "the caller's");
        expectOnePass(meshes[1], expected[1], IsoOutline::With, "the other thread's");
    }
}

// The output is written only once its room is made: extracted again and
// again into one builder (its vectors emptied, their memory kept, so that a
// write before the room is made lands in that memory and is then wiped), a
// structure of two threads' worth of elements, few chunks each, gives the
// one pass's surface every time.
TEST(IsosurfaceChunks, RepeatedExtractionsEachEqualToOnePass)
{
    Fixtures::CubeOptions o;
    o.mesh = Fixtures::CubeMesh::Tetrahedra;
    o.cells = 16;
    o.scalars.push_back(
        {"F", [](double x, double y, double z) { return (x - 0.5) * (x - 0.5) + (y - 0.45) * (y - 0.45) + z * z; },
         false});
    auto g = Fixtures::gdbCube(o);
    const OnePass expected = onePass(*g, *g->impurities[0], nullptr, 0.2);
    ASSERT_GT(expected.triangles.size(), 100u);
    CIsosurfaceMesh mesh;
    for (int round = 0; round < 40; ++round) {
        mesh.vertices().clear();
        mesh.triangles().clear();
        mesh.Extract(*g, *g->impurities[0], nullptr, 0.2);
        expectOnePass(mesh, expected, IsoOutline::With, "again");
        if (::testing::Test::HasFailure())
            break;
    }
}

// A structure without nodes or elements makes steps of no chunks: the
// extraction returns at once with nothing. It runs aside and is waited for
// with a bound, so that a step that never completes fails here instead of
// hanging the tests (the thread and what it uses are then left behind).
TEST(IsosurfaceChunks, EmptyStructureGivesNothingAtOnce)
{
    const auto g = std::make_shared<GDBStructure>();
    g->impurities.push_back(new GDBImpurity(0, 1000, "F", QString(), false, -1));
    const auto mesh = std::make_shared<CIsosurfaceMesh>();
    const auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([g, mesh, done] {
        mesh->Extract(*g, *g->impurities[0], nullptr, 0.5);
        done->set_value();
    }).detach();
    ASSERT_TRUE(finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready) << "the extraction hangs";
    EXPECT_TRUE(mesh->vertices().empty());
    EXPECT_TRUE(mesh->triangles().empty());
}
