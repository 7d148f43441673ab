// The band cut is the heart of every banded picture: a piece too many or too
// few shows as a gap or an overlap between bands, a piece whose first two
// points are not on the lower level puts junction lines and level lines in
// the wrong place, and a level rule confused between the inner and the outer
// bands paints whole regions in the wrong colour.

#include <zp2d/graphics/render/bands.h>
#include <zp2d/graphics/render/contours.h>
#include <zp2d/testsupport/fakes.h>
#include <framework/settings/settings.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Zp2d;

// Shoelace sum over the closed outline; the modulo joins the last corner to the first. The
// absolute value makes the result independent of the winding. For (0,0), (4,0), (0,4) the terms
// are 0, 16 and 0, so the area is 8.
double area(const GRF3DCoord* p, int n)
{
    double a = 0.0;
    for (int i = 0; i < n; ++i) {
        const GRF3DCoord& q = p[i];
        const GRF3DCoord& r = p[(i + 1) % n];
        a += q.x * r.y - r.x * q.y;
    }
    return std::fabs(a) / 2.0;
}

// The linear interpolant of the corner values at a point of the triangle.
double valueAt(const GRF3DCoord c[3], const double v[3], const GRF3DCoord& p)
{
    // The determinant is twice the signed area of the triangle, and l0 and l1 are the weights of
    // corners 0 and 1; corner 2 gets the rest, so the weights add up to 1. A flat triangle would
    // divide by zero, so callers must leave those out.
    const double det = (c[1].y - c[2].y) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].y - c[2].y);
    const double l0 = ((c[1].y - c[2].y) * (p.x - c[2].x) + (c[2].x - c[1].x) * (p.y - c[2].y)) / det;
    const double l1 = ((c[2].y - c[0].y) * (p.x - c[2].x) + (c[0].x - c[2].x) * (p.y - c[2].y)) / det;
    return l0 * v[0] + l1 * v[1] + (1.0 - l0 - l1) * v[2];
}

// What grf_fillBands handed to the callbacks, in call order.
struct Call {
    char kind = 'f'; // f fill, b boundary, m mesh
    std::vector<GRF3DCoord> points;
    QColor colour;
    // Set for boundary calls; fills and mesh calls store 0 here.
    double level = 0.0;
};
// The band callbacks are plain functions without a user argument, so they reach the running test's
// list through this pointer. SetUp must set it before a fill, since the recorders use it without a
// null check.
std::vector<Call>* g_calls = nullptr;

// Copies the polygon, so the record stays valid however long the caller keeps its array.
void recordFill(QPainter*, const Plot*, const GRF3DCoord* p, int n, const QColor& colour)
{
    g_calls->push_back({'f', std::vector<GRF3DCoord>(p, p + n), colour, 0.0});
}
// A boundary is one straight level line, so there are two points and no count.
void recordBoundary(QPainter*, const Plot*, const GRF3DCoord* p, const QColor& colour, double level)
{
    g_calls->push_back({'b', std::vector<GRF3DCoord>(p, p + 2), colour, level});
}
void recordMesh(QPainter*, const Plot*, const GRF3DCoord* p, const QColor& colour)
{
    g_calls->push_back({'m', std::vector<GRF3DCoord>(p, p + 3), colour, 0.0});
}

// Runs the band fill on a tiny image that merely gives the painter a device: the tests look at the
// recorded callbacks or at the painter's pen, not at pixels.
struct Bands : ::testing::Test {
    QImage image{4, 4, QImage::Format_ARGB32};
    QPainter painter{&image};
    std::vector<Call> calls;

    void SetUp() override
    {
        Zp2dTest::resetPreferences();
        g_calls = &calls;
    }
    void TearDown() override
    {
        // The pointer must not outlive the list it points to. The minimum-contour preference
        // belongs to a shared settings object, so it goes back to 0 for the tests that expect the
        // lowest band to be filled.
        g_calls = nullptr;
        Zp5d::Settings::C1D2DDraw::instance().minContour().setValue(0);
    }

    // Wraps a single triangle in the pointer arrays grf_fillBands takes. Mesh flags are 0 and the
    // mesh callback is null, so the record holds fills and boundaries alone.
    void fillOne(const GRF3DCoord c[3], const double v[3], const std::vector<double>& levels,
                 const std::vector<QColor>& colours, bool withFill = true)
    {
        const GRF3DCoord* t[] = {c};
        const double* values[] = {v};
        grf_fillBands(&painter, nullptr, t, values, 1, levels.data(), int(levels.size()), colours.data(),
                      int(colours.size()), withFill ? recordFill : nullptr, recordBoundary, nullptr, 0);
    }

    // The red part equals the index, so a recorded colour tells which band it came from. That
    // holds up to index 235, where the blue part reaches 255.
    std::vector<QColor> distinct(int n)
    {
        std::vector<QColor> c;
        for (int i = 0; i < n; ++i)
            c.push_back(QColor(i, 10 + i, 20 + i));
        return c;
    }
};

TEST(BandCodes, CrossingCodesAreExactlyTheListedOnes)
{
    // These are the codes with at least one corner below the lower level (digit 1) and at least
    // one above it (digit 3, 4 or 5). Of 125 codes, 64 have no 1 and 7 consist of 1s and 2s with a
    // 1 among them, which leaves 54.
    const std::set<int> listed = {113, 114, 115, 123, 124, 125, 131, 132, 133, 134, 135, 141, 142, 143, 144,
                                  145, 151, 152, 153, 154, 155, 213, 214, 215, 231, 241, 251, 311, 312, 313,
                                  314, 315, 321, 331, 341, 351, 411, 412, 413, 414, 415, 421, 431, 441, 451,
                                  511, 512, 513, 514, 515, 521, 531, 541, 551};
    // A set swallows repeated entries, so the size check shows a code that was typed twice.
    ASSERT_EQ(listed.size(), 54u);
    std::set<int> found;
    for (int a = 1; a <= 5; ++a)
        for (int b = 1; b <= 5; ++b)
            for (int c = 1; c <= 5; ++c)
                if (isCrossingCode(100 * a + 10 * b + c))
                    found.insert(100 * a + 10 * b + c);
    EXPECT_EQ(found, listed);
    // Codes with a digit outside 1 to 5 must be refused rather than taken for a crossing.
    EXPECT_FALSE(isCrossingCode(106));
    EXPECT_FALSE(isCrossingCode(0));
}

TEST(BandCodes, CornerClassesInTheirOrder)
{
    // value - lower against width 2; with width 0 a corner is 5, 4 or 1.
    const struct {
        // Here d is the corner's value minus the lower level and t is the band width. With width 0
        // both levels coincide, and a corner on them counts as on the upper one, hence 4 and not
        // 2.
        double d;
        double t;
        int cls;
    } rows[] = {{3, 2, 5}, {2, 2, 4}, {1, 2, 3}, {0, 2, 2}, {-1, 2, 1}, {1, 0, 5}, {0, 0, 4}, {-1, 0, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(bandCornerClass(r.d, r.t), r.cls) << r.d << " " << r.t;
    // Corner 0 gives the hundreds digit. Against width 1 the differences -1, 0.5 and 3 are below,
    // inside and above, classes 1, 3 and 5, which makes 135.
    const double d[3] = {-1.0, 0.5, 3.0};
    EXPECT_EQ(bandCornerCode(d, 1.0), 135);
}

TEST(BandCut, SpecCases)
{
    // Both legs are 4 long so that the cuts fall on round coordinates. All differences below are
    // taken from the lower level, so the lower level itself is 0 and the upper one is the width.
    const GRF3DCoord c[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    GRF3DCoord out[kBandPolygonSize];
    auto near = [](const GRF3DCoord& a, double x, double y) {
        return std::fabs(a.x - x) < 1e-12 && std::fabs(a.y - y) < 1e-12;
    };

    // Corners 0 and 1 below, 2 above the band [0, 1]: L02, L12, U12, U02.
    const double below[3] = {-1.0, -1.0, 3.0};
    // Along edge 0-2 the value runs from -1 to 3, so 0 lies a quarter of the way up, at (0, 1),
    // and 1 lies halfway, at (0, 2). The two lower-level points must come first, because the level
    // line is drawn between them.
    ASSERT_EQ(set_banded_area(out, c, bandCornerCode(below, 1.0), below, 1.0), 4);
    EXPECT_TRUE(near(out[0], 0, 1));   // value 0 on edge 0-2
    EXPECT_TRUE(near(out[1], 3, 1));   // on edge 1-2
    EXPECT_TRUE(near(out[2], 2, 2));   // value 1 on edge 1-2
    EXPECT_TRUE(near(out[3], 0, 2));   // on edge 0-2

    // Corner 0 on the lower level, 1 on the upper, 2 above: C0, C1, U02.
    const double onLevels[3] = {0.0, 1.0, 2.0};
    ASSERT_EQ(bandCornerCode(onLevels, 1.0), 245);
    // Corners that lie exactly on a level are used as they are; the one interpolated point is
    // halfway along edge 0-2, where the value goes from 0 to 2.
    ASSERT_EQ(set_banded_area(out, c, 245, onLevels, 1.0), 3);
    EXPECT_TRUE(near(out[0], 0, 0));
    EXPECT_TRUE(near(out[1], 4, 0));
    EXPECT_TRUE(near(out[2], 0, 2));

    // Width 0, values -1, 0, 2 (code 145): C1 and the zero of edge 0-2 first.
    const double zero[3] = {-1.0, 0.0, 2.0};
    ASSERT_EQ(bandCornerCode(zero, 0.0), 145);
    // A band of width 0 has no area worth checking, so the test asks for at least two points and
    // looks at the level line they form. On edge 0-2 the zero is one third of the way from -1 to
    // 2, at y = 4/3.
    ASSERT_GE(set_banded_area(out, c, 145, zero, 0.0), 2);
    EXPECT_TRUE(near(out[0], 4, 0));
    EXPECT_TRUE(near(out[1], 0, 4.0 / 3.0));

    // Every corner on or above the upper level, one above: nothing.
    for (int code : {445, 454, 455, 544, 545, 554, 555})
        EXPECT_EQ(set_banded_area(out, c, code, onLevels, 1.0), 0) << code;
}

TEST(BandCut, UnknownCodeIsReportedAndLeavesThePolygon)
{
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double d[3] = {0, 0, 0};
    GRF3DCoord out[kBandPolygonSize];
    out[0] = {7, 8, 9};
    testing::internal::CaptureStderr();
    // The digit 6 names no corner class. The call reports it, still returns 3 and writes nothing
    // into the polygon, so the marker values put there beforehand survive.
    EXPECT_EQ(set_banded_area(out, c, 161, d, 1.0), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "set_banded_area: triangle type 161 not known\n");
    EXPECT_EQ(out[0].x, 7.0);
}

TEST(BandCut, EqualDifferencesGiveTheFirstPoint)
{
    GRF3DCoord out;
    // Equal differences would divide by zero, and a difference that is not a number has no usable
    // quotient. Both cases fall back to the first point.
    bandEdgePoint(&out, {1, 2, 3}, {4, 5, 6}, 2.0, 2.0);
    EXPECT_EQ(out.x, 1.0);
    bandEdgePoint(&out, {1, 2, 3}, {4, 5, 6}, std::nan(""), 1.0);
    EXPECT_EQ(out.y, 2.0);
}

// Differences so large that the quotient's products pass the largest
// double: the point is still the edge's at the fraction dp / (dp - dq).
TEST(BandCut, HugeDifferencesGiveAPointOnTheEdge)
{
    const double largest = std::numeric_limits<double>::max();
    const GRF3DCoord p{150, 120, 0}, q{152, -121, 7};
    const double rows[][2] = {{-1e308, 1.0}, {1e308, -0.5}, {0.25, -largest}, {-largest, 2.0}, {3e306, -1e306}};
    for (const auto& row : rows) {
        const double dp = row[0], dq = row[1];
        // The fraction is formed before it meets a coordinate, so the expected value cannot
        // overflow. For 3e306 and -1e306 it is 0.75, giving x = 151.5, while a product such as
        // 3e306 times 241 would already be infinite.
        const double along = dp / (dp - dq);
        GRF3DCoord out;
        bandEdgePoint(&out, p, q, dp, dq);
        EXPECT_NEAR(out.x, p.x + (q.x - p.x) * along, 1e-9) << dp << " " << dq;
        EXPECT_NEAR(out.y, p.y + (q.y - p.y) * along, 1e-9) << dp << " " << dq;
        EXPECT_NEAR(out.z, p.z + (q.z - p.z) * along, 1e-9) << dp << " " << dq;
    }
}

// The pieces of all bands tile the triangle: their areas add up, each piece
// lies within its band, and every level line starts on its level.
TEST_F(Bands, PiecesTileEveryTriangle)
{
    // A fixed seed makes a failure repeatable; the round number printed with it identifies the
    // triangle.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (int round = 0; round < 2000; ++round) {
        GRF3DCoord c[3];
        double v[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = {coord(random), coord(random), 0.0};
            v[i] = value(random);
        }
        const double whole = area(c, 3);
        // Slivers are skipped because valueAt divides by twice the area, and rounding errors would
        // then exceed the tolerances.
        if (whole < 1e-3)
            continue;
        std::vector<double> levels(size_t(1 + round % 6));
        for (double& l : levels)
            l = value(random);
        // The checks below read each band's limits from neighbouring levels, which needs them in
        // rising order.
        std::sort(levels.begin(), levels.end());
        const int colourCount = int(levels.size()) + 1;
        calls.clear();
        fillOne(c, v, levels, distinct(colourCount));

        double sum = 0.0;
        for (size_t k = 0; k < calls.size(); ++k) {
            const Call& call = calls[k];
            // Boundary lines have no area and belong to no band interval; both ends just have to
            // carry the value of the level they were reported with.
            if (call.kind == 'b') {
                for (int i = 0; i < 2; ++i)
                    EXPECT_NEAR(valueAt(c, v, call.points[size_t(i)]), call.level, 1e-9) << round;
                continue;
            }
            const int band = call.colour.red(); // 0 lowest, k + 1 band k
            // The lowest band is open downwards and the highest upwards, so they get limits no
            // value reaches. With three levels there are four colours, and red 2 means the band
            // from levels[1] to levels[2].
            const double lo = band == 0 ? -1e300 : levels[size_t(band - 1)];
            const double hi = band == colourCount - 1 ? 1e300 : levels[size_t(band)];
            sum += area(call.points.data(), int(call.points.size()));
            for (const GRF3DCoord& p : call.points) {
                const double at = valueAt(c, v, p);
                EXPECT_GE(at, lo - 1e-9) << round;
                EXPECT_LE(at, hi + 1e-9) << round;
            }
        }
        // A gap between pieces makes the sum too small and an overlap makes it too large, so one
        // comparison finds both. The tolerance scales with the triangle.
        EXPECT_NEAR(sum, whole, 1e-9 * whole) << round;
    }
}

TEST_F(Bands, OneLevelTwoColours)
{
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double v[3] = {-1.0, 1.0, 2.0};
    // The level 0 separates the corner at -1 from those at 1 and 2, so the lowest and the highest
    // band must both paint a part even though there is no band between two levels.
    fillOne(c, v, {0.0}, distinct(2));
    std::set<int> used;
    for (const Call& call : calls)
        if (call.kind == 'f')
            used.insert(call.colour.red());
    EXPECT_EQ(used, (std::set<int>{0, 1}));
}

TEST_F(Bands, TriangleInsideOneBandAndOneCornerBelow)
{
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<double> levels{0.0, 1.0, 2.0};
    const double inside[3] = {1.2, 1.5, 1.8};
    fillOne(c, inside, levels, distinct(4));
    // All values lie between levels 1 and 2, so the triangle comes through whole as a single fill
    // in colour 2, and no level line is drawn.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 'f');
    EXPECT_EQ(calls[0].colour.red(), 2);
    EXPECT_EQ(calls[0].points.size(), 3u);

    calls.clear();
    // Corner 0 at 0.5 drops below level 1. The line of that level must be handed over once, by the
    // band above it; the band below has level 1 as its upper limit and does not repeat it.
    const double oneBelow[3] = {0.5, 1.5, 1.8};
    fillOne(c, oneBelow, levels, distinct(4));
    int fillsInBand1 = 0;
    std::vector<double> boundaries;
    for (const Call& call : calls) {
        if (call.kind == 'f' && call.colour.red() == 2)
            ++fillsInBand1;
        if (call.kind == 'b')
            boundaries.push_back(call.level);
    }
    EXPECT_EQ(fillsInBand1, 1);
    EXPECT_EQ(boundaries, std::vector<double>{1.0});
}

TEST_F(Bands, LinesTakeTheContourColourOnlyWithAFill)
{
    // Level 0 crosses the triangle: the lowest and the highest band each
    // draw its line, with the pen grf_fillBands set for the band.
    struct Pen {
        // Reads the pen from the painter instead of the colour argument, because the pen is what
        // this test is about. The list sits in a function, since a class local to a function
        // cannot have static data members.
        static void boundary(QPainter* p, const Plot*, const GRF3DCoord*, const QColor&, double)
        {
            seen().push_back(p->pen().color());
        }
        static std::vector<QColor>& seen()
        {
            static std::vector<QColor> s;
            return s;
        }
    };
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double v[3] = {-1.0, 1.0, 1.5};
    const GRF3DCoord* t[] = {c};
    const double* values[] = {v};
    const double level = 0.0;
    const std::vector<QColor> colours = distinct(2);
    const QColor contour = Zp5d::Settings::CProperties::instance()->contourColor().value();
    // The first call fills, so both lines take the contour colour. The second has no fill
    // callback, so each line takes its band's own colour: colours[0] for the lowest band,
    // colours[1] for the highest.
    grf_fillBands(&painter, nullptr, t, values, 1, &level, 1, colours.data(), 2, recordFill, Pen::boundary, nullptr, 0);
    grf_fillBands(&painter, nullptr, t, values, 1, &level, 1, colours.data(), 2, nullptr, Pen::boundary, nullptr, 0);
    EXPECT_EQ(Pen::seen(), (std::vector<QColor>{contour, contour, colours[0], colours[1]}));
}

TEST_F(Bands, MinContourLeavesTheLowestBandUnfilledButKeepsItsLine)
{
    Zp5d::Settings::C1D2DDraw::instance().minContour().setValue(1);
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double v[3] = {-1.0, 1.0, 2.0};
    fillOne(c, v, {0.0, 1.5}, distinct(3));
    bool lowestFilled = false;
    bool levelZeroLine = false;
    for (const Call& call : calls) {
        // The line of level 0 can come from the lowest band or from the one above it, which starts
        // at the same level; one arrival is enough here.
        lowestFilled |= call.kind == 'f' && call.colour.red() == 0;
        levelZeroLine |= call.kind == 'b' && call.level == 0.0;
    }
    EXPECT_FALSE(lowestFilled);
    EXPECT_TRUE(levelZeroLine);
}

TEST_F(Bands, FloorMeshBeforeTheBandsSurfaceMeshAfter)
{
    const GRF3DCoord a[3] = {{0, 0, 1}, {1, 0, -3}, {0, 1, 2}};
    const GRF3DCoord b[3] = {{1, 1, 5}, {2, 1, 4}, {1, 2, 0}};
    const double va[3] = {0.0, 1.0, 2.0};
    const double vb[3] = {2.0, 1.0, 0.5};
    // The band values are separate from the corners' z: the values decide how the triangles are
    // cut, while z places the meshes.
    const GRF3DCoord* t[] = {a, b};
    const double* values[] = {va, vb};
    const std::vector<double> levels{0.5, 1.5};
    const std::vector<QColor> colours = distinct(3);
    grf_fillBands(&painter, nullptr, t, values, 2, levels.data(), 2, colours.data(), 3, recordFill, nullptr, recordMesh,
                  BandMeshFloor | BandMeshSurface);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, 'm');
    EXPECT_EQ(calls[1].kind, 'm');
    // The floor lies at the lowest z of all triangles together, here -3 from the second corner of
    // a, so the mesh of b is flattened to -3 as well.
    for (int i = 0; i < 2; ++i)
        for (const GRF3DCoord& p : calls[size_t(i)].points)
            EXPECT_EQ(p.z, -3.0);
    EXPECT_EQ(calls[2].kind, 'f');
    EXPECT_EQ(calls[calls.size() - 1].kind, 'm');
    // The last call is the surface mesh of b, whose first corner has z = 5. It must follow the
    // fills, or they would paint over it.
    EXPECT_EQ(calls[calls.size() - 1].points[0].z, 5.0);
    EXPECT_EQ(calls[calls.size() - 1].colour, Zp5d::Settings::CProperties::instance()->meshColor().value());
}

TEST_F(Bands, NoLevelOrNoColourDrawsNothing)
{
    const GRF3DCoord c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double v[3] = {0.0, 1.0, 2.0};
    const GRF3DCoord* t[] = {c};
    const double* values[] = {v};
    const double level = 1.0;
    const QColor colour(Qt::red);
    // The values do cross level 1, so it is the zero level count here, and the zero colour count
    // below, that stops the fill. Both calls return 1.
    EXPECT_EQ(grf_fillBands(&painter, nullptr, t, values, 1, &level, 0, &colour, 1, recordFill, recordBoundary,
                            nullptr, 0),
              1);
    EXPECT_EQ(grf_fillBands(&painter, nullptr, t, values, 1, &level, 1, &colour, 0, recordFill, recordBoundary,
                            nullptr, 0),
              1);
    EXPECT_TRUE(calls.empty());
}

// Kept pieces, each triangle's found once and drawn where the triangle is,
// give exactly the pieces, points, colours and level lines a fresh fill of
// the same triangles hands its callbacks, call for call, when put in the
// fill's order (band by band, triangles in turn), whatever the levels
// (rising, repeated, falling, one), with values on the levels or not
// numbers, and with some triangles culled.
TEST_F(Bands, KeptPiecesAreWhatTheFreshFillHands)
{
    struct LevelCase {
        const char* name;
        std::vector<double> levels;
    };
    const LevelCase cases[] = {
        {"rising", {-2.0, -1.0, 0.0, 0.5, 1.0, 2.0}},
        {"repeated", {-1.0, 0.0, 0.0, 1.0, 1.0, 2.0}},
        {"falling", {2.0, 1.0, 0.0, -1.0}},
        {"one", {0.5}},
    };
    std::mt19937 random(2468);
    // Values from a small set holding the levels, so that corners fall on them.
    const double choices[] = {-2.5, -2.0, -1.0, -0.3, 0.0, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0};
    std::uniform_int_distribution<int> pick(0, int(std::size(choices)) - 1);
    std::uniform_int_distribution<int> coordinate(0, 40);
    constexpr int kPoints = 60;
    constexpr int kTriangles = 900;
    std::vector<QPoint> points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back(QPoint(coordinate(random), coordinate(random)));
    std::vector<qint32> ids;
    std::vector<double> values;
    std::uniform_int_distribution<int> point(0, kPoints - 1);
    for (int t = 0; t < kTriangles; ++t) {
        for (int c = 0; c < 3; ++c) {
            ids.push_back(point(random));
            // Every 97th triangle from number 5 on gets a middle corner that is not a number, so
            // the kept and the fresh path must agree on those too.
            values.push_back(t % 97 == 5 && c == 1 ? std::nan("") : choices[pick(random)]);
        }
    }
    // Triangles lying flat on a level, the first, a middle and the last.
    const double flats[] = {-2.0, 0.0, 0.5, 1.0, 2.0};
    for (size_t k = 0; k < std::size(flats); ++k)
        for (size_t c = 0; c < 3; ++c)
            values[(20 + k) * 3 + c] = flats[k];
    // Every seventh triangle culled.
    auto culled = [](int t) { return t % 7 == 3; };

    for (const LevelCase& c : cases) {
        const int levelCount = int(c.levels.size());
        const bool rising = bandLevelsRise(c.levels.data(), levelCount);
        // Levels count as rising only if each is greater than the one before, so the repeated list
        // does not qualify, while a single level does.
        EXPECT_EQ(rising, std::string(c.name) == "rising" || levelCount == 1) << c.name;
        // Each triangle's pieces, found once.
        std::vector<std::vector<quint32>> kept(kTriangles);
        // Finding pieces takes values and levels but no coordinates, so the result can be reused
        // wherever the corners are drawn.
        for (int t = 0; t < kTriangles; ++t)
            grf_bandPieces(&values[size_t(t) * 3], c.levels.data(), levelCount, rising, kept[size_t(t)]);
        for (int lines = 0; lines < 2; ++lines) {
            for (bool minContour : {false, true}) {
                const BandPreferences prefs{QColor(Qt::gray), QColor(Qt::black), QColor(Qt::blue), minContour};
                const std::vector<QColor> colours = distinct(levelCount + 1);
                const BandBoundaryCallback boundary = lines ? recordBoundary : nullptr;

                std::vector<GRF3DCoord> corners;
                std::vector<const GRF3DCoord*> cornerPointers;
                std::vector<const double*> valuePointers;
                // Sized once, before any address is taken, because the pointers handed to the fill
                // point into this vector and growing it would leave them dangling.
                corners.resize(size_t(kTriangles) * 3);
                for (int t = 0; t < kTriangles; ++t) {
                    for (int k = 0; k < 3; ++k) {
                        const QPoint& q = points[size_t(ids[size_t(t * 3 + k)])];
                        corners[size_t(t * 3 + k)] = {double(q.x()), double(q.y()), 0.0};
                    }
                    if (culled(t))
                        continue;
                    // Culled triangles keep their place in corners and values, so index t still
                    // fits the kept pieces; they are merely absent from the pointer lists the
                    // fresh fill sees.
                    cornerPointers.push_back(&corners[size_t(t) * 3]);
                    valuePointers.push_back(&values[size_t(t) * 3]);
                }
                calls.clear();
                grf_fillBandsWith(prefs, &painter, nullptr, cornerPointers.data(), valuePointers.data(),
                                  int(cornerPointers.size()), c.levels.data(), levelCount, colours.data(),
                                  int(colours.size()), recordFill, boundary, nullptr, 0);
                const std::vector<Call> fresh = calls;

                // The kept pieces in the fill's order.
                std::vector<Call> drawn;
                // There is one band more than there are levels: band 0 below the first and band b
                // from levels[b - 1] upwards.
                for (int b = 0; b <= levelCount; ++b) {
                    const QColor& colour =
                        b == 0 ? colours[0] : colours[size_t(std::min(b, int(colours.size()) - 1))];
                    for (int t = 0; t < kTriangles; ++t) {
                        if (culled(t))
                            continue;
                        for (quint32 piece : kept[size_t(t)]) {
                            if (bandOfPiece(piece) != b)
                                continue;
                            GRF3DCoord polygon[kBandPolygonSize];
                            // A piece holds no points. Its polygon is rebuilt from the corners, so
                            // the values and levels passed here must be the ones it was found
                            // with.
                            const int n = grf_bandPiecePolygon(polygon, &corners[size_t(t) * 3], piece,
                                                               &values[size_t(t) * 3], c.levels.data(), levelCount);
                            // The minimum-contour preference drops the fill of the lowest band but
                            // not its line, which is why the line check below does not look at it.
                            if (b != 0 || !minContour)
                                drawn.push_back({'f', std::vector<GRF3DCoord>(polygon, polygon + n), colour, 0.0});
                            if (lines && grf_bandPieceCrosses(piece))
                                drawn.push_back({'b', std::vector<GRF3DCoord>(polygon, polygon + 2), colour,
                                                 b == 0 ? c.levels[0] : c.levels[size_t(b - 1)]});
                        }
                    }
                }

                // Equal counts are required first, because the loop indexes both lists together.
                ASSERT_EQ(drawn.size(), fresh.size()) << c.name << " " << lines << " " << minContour;
                ASSERT_FALSE(fresh.empty());
                for (size_t i = 0; i < fresh.size(); ++i) {
                    const Call& a = drawn[i];
                    const Call& b = fresh[i];
                    ASSERT_EQ(a.kind, b.kind) << c.name << " call " << i;
                    ASSERT_EQ(a.colour, b.colour) << c.name << " call " << i;
                    ASSERT_EQ(a.level, b.level) << c.name << " call " << i;
                    ASSERT_EQ(a.points.size(), b.points.size()) << c.name << " call " << i;
                    for (size_t k = 0; k < a.points.size(); ++k) {
                        // Compared exactly and not within a tolerance: pixels rounded differently
                        // would open seams between a kept and a fresh picture.
                        ASSERT_EQ(a.points[k].x, b.points[k].x) << c.name << " call " << i;
                        ASSERT_EQ(a.points[k].y, b.points[k].y) << c.name << " call " << i;
                    }
                }
            }
        }
    }
}

TEST(ContourLevels, LinearAndSignedLogarithmic)
{
    ContourSet set;
    set.quantity = 2;
    set.minValue = 0.0;
    set.maxValue = 28.0;
    std::vector<double> levels;
    // With a step of 1 from 0, the 29 levels are the whole numbers 0 to 28, which doubles hold
    // exactly.
    contourLevels(set, 1.0, 29, false, levels);
    ASSERT_EQ(levels.size(), 29u);
    for (int j = 0; j < 29; ++j)
        EXPECT_EQ(levels[size_t(j)], double(j));

    set.quantity = 115;
    set.minValue = 14.0;
    set.maxValue = 20.0;
    // The signed form mirrors the range around 0. Nine levels leave four on each side, spaced 6 /
    // 3 = 2 between 14 and 20.
    contourLevels(set, 6.0 / 8.0, 9, true, levels);
    EXPECT_EQ(levels, (std::vector<double>{-20, -18, -16, -14, 0, 14, 16, 18, 20}));
    // Of eight levels one is 0 and seven remain: three negative ones spaced 3 apart and four
    // positive ones spaced 2 apart. The positive side gets the odd one.
    contourLevels(set, 6.0 / 7.0, 8, true, levels);
    EXPECT_EQ(levels, (std::vector<double>{-20, -17, -14, 0, 14, 16, 18, 20}));
    set.quantity = 150;
    contourLevels(set, 6.0 / 8.0, 9, false, levels); // not logarithmic: linear
    EXPECT_EQ(levels.front(), 14.0);
    // With few levels a side may hold one level or none, which leaves no gap to divide the range
    // by. The levels must still be finite.
    for (int n : {1, 2, 3, 4, 5}) {
        contourLevels(set, 1.0, n, true, levels);
        for (double l : levels)
            EXPECT_TRUE(std::isfinite(l)) << n;
    }
}

} // namespace
