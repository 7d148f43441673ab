// The record layers of a mesh plot: arrows that must compare between views
// and follow the axes, line strips whose colours must match the line scale,
// junctions that must sit where the doping changes sign, rays, blobs,
// electrodes with their automatic labels, and overlay lines. Checked by the
// layer trace and by pixels read back at points of the plot's own mapping.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/render/meshlayers.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Tests fill the image with this before drawing, so "ink" means a pixel that differs from it. None
// of the ten test colours equals it.
const QRgb kWhite = qRgb(255, 255, 255);
// Region materials, registered in SetUpTestSuite(). The junction tests rely on kSilicon carrying
// junctions and kOxide carrying none.
constexpr int kSilicon = 1;
constexpr int kOxide = 2;
// Quantity ids for the slot builder. An arrow plot finds its components only after useField() has
// put kEx and kEy into the vector settings.
constexpr int kEx = 201;
constexpr int kEy = 202;
constexpr int kNetDirect = 149;

// Ten colours that are easy to tell apart, whatever the scheme.
std::vector<QColor> tenColours()
{
    // Entry 0 is (10, 200, 0) and entry 9 is (190, 65, 105), as 9 * 97 = 873 and 873 % 256 = 105.
    // The entries are distinct, so a pixel's colour identifies its palette index.
    std::vector<QColor> c;
    for (int i = 0; i < 10; ++i)
        c.push_back(QColor(20 * i + 10, 200 - 15 * i, (i * 97) % 256));
    return c;
}

// One call of the arrow trace. The length is in pixels, the angle in radians as seen on screen,
// and the colour is an index into the palette, so tests compare it with 0 or 9 and not with an RGB
// value.
struct Arrow {
    QPoint centre;
    int length;
    double angle;
    int colour;
    double magnitude;
};

// One call of the junction trace with its ends in device pixels. The order of a and b is not
// fixed, which is why Junctions::hasEnds() tries both.
struct Segment {
    int kind;
    int level;
    QPoint a;
    QPoint b;
};

// Shared fixture of the layer tests. SetUp() hooks the trace and swaps in the test palette,
// makePlot() builds a plot, draw() paints it, and the helpers below read the result back. The
// renderer is built from the monitor of fixture.plugin, so fixture must stay declared before
// renderer.
struct Layers : ::testing::Test {
    PluginFixture fixture;
    QImage image{400, 400, QImage::Format_ARGB32};
    // Owns a plot that is not shown in a view. The next such makePlot() destroys the earlier one,
    // so a reference to it must not be kept.
    std::unique_ptr<Plot> owned;
    // The plot made last, owned here or shown in a view. at(), pixel() and diagonal() use this
    // plot's mapping even when draw() was given another one.
    Plot* plot = nullptr;
    MeshRenderer renderer{fixture.plugin->monitor()};
    std::vector<Arrow> arrows;
    std::vector<Segment> segments;
    // The trace hooks in force before the test, put back by TearDown().
    MeshLayerTrace previousTrace;
    // The registry before the palettes are replaced.
    Zp5d::Registry previousRegistry;
    // The palette callback reads this on each call, so a test can change it between two draws.
    // More than ten still gives ten colours, and 0 gives an empty palette.
    int paletteSize = 10;

    // Runs once for each fixture class that has tests, not once for the program, so the same two
    // materials are added again for each of them.
    static void SetUpTestSuite()
    {
        MaterialInfo::add(kSilicon, QStringLiteral("Silicon"), 2);
        MaterialInfo::add(kOxide, QStringLiteral("Oxide"), 1);
    }

    void SetUp() override
    {
        // A QImage built from a size has undefined pixels, so it must be filled before pixels are
        // counted.
        image.fill(Qt::white);
        MeshLayerTrace t;
        // The hooks append to this object's vectors, and repeated draws accumulate. A test that
        // counts arrows or segments clears the vector before the draw it checks.
        t.arrow = [this](QPoint c, int l, double a, int colour, double m) {
            arrows.push_back({c, l, a, colour, m});
        };
        t.junction = [this](int kind, int level, QPoint a, QPoint b) { segments.push_back({kind, level, a, b}); };
        previousTrace = setMeshLayerTrace(t);
        // The registry is copied before the palette services are provided. A copy taken later
        // would already hold the callbacks that point to this test.
        previousRegistry = Zp5d::registry();
        // The three integers are ignored, so both palette services give the same colours for
        // whatever kind, count or scheme is asked. The return value is the number of colours
        // written.
        const auto palette = [this](std::vector<QColor>* out, int, int, int) {
            const std::vector<QColor> all = tenColours();
            out->assign(all.begin(), all.begin() + std::min<size_t>(size_t(paletteSize), all.size()));
            return int(out->size());
        };
        Zp5d::registry().provide<PlotPaletteColorsForKind>(palette);
        Zp5d::registry().provide<PlotContourPaletteKind>(palette);
    }
    void TearDown() override
    {
        // Both the trace and the palette callbacks capture this, so they must be gone before the
        // fixture is destroyed.
        setMeshLayerTrace(previousTrace);
        Zp5d::registry() = previousRegistry;
    }

    // Four triangles of the square (0..2) x (0..2) around its centre.
    SlotBuilder square()
    {
        // The centre, node 4, comes last in each triangle, so the triangles start at nodes 0, 1, 2
        // and 3. Vectors::field() puts it first instead, which moves the arrows to the centre.
        SlotBuilder b;
        b.points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}})
            .region(kSilicon)
            .triangle(0, 1, 4, 0)
            .triangle(1, 2, 4, 0)
            .triangle(2, 3, 4, 0)
            .triangle(3, 0, 4, 0)
            .nodes(0);
        return b;
    }

    // Each slot becomes one level of the plot, and flags1 picks the mesh layers to draw. Display
    // settings belong to the new plot, so a test sets them again after each call. Pass inView when
    // the test needs several plots open at once.
    Plot& makePlot(std::initializer_list<int> slots, int flags1, bool inView = false)
    {
        auto p = std::make_unique<Plot>();
        p->setType(PlotTypeMesh);
        for (int slot : slots)
            p->addLevel(slot, QString());
        p->width = image.width();
        p->height = image.height();
        p->flags[1] = flags1;
        p->flags[0] = 0;
        if (inView) {
            // The pointer is released before it goes to fixture.show(), so owned does not delete a
            // plot that a view displays. Plots made this way stay usable after the next
            // makePlot().
            plot = p.release();
            fixture.show(plot);
        } else {
            owned = std::move(p);
            plot = owned.get();
        }
        return *plot;
    }

    // Paints p, or the current plot when p is null, into the image. Neither the image nor the
    // trace vectors are cleared, so leftovers of an earlier draw stay unless the test removes
    // them.
    void draw(Plot* p = nullptr)
    {
        p = p ? p : plot;
        p->width = image.width();
        p->height = image.height();
        // The mapping must follow the size just set, and the painter needs it ready. It also makes
        // a flipped axis or a changed size take effect on the next draw.
        p->transformData();
        QPainter painter(&image);
        // Without antialiasing, edge pixels keep the exact pen or brush colour, which the exact
        // comparisons in these tests depend on.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int viewMode = ViewSolid;
        const int solidKind = SolidMaterials;
        mesh_draw(&renderer, &painter, p, &viewMode, &solidKind);
    }

    QPoint at(double x, double y) const
    {
        // Uses the mapping that transformData() set up, so call it after draw().
        QPoint p;
        grf_worldToDevicePoint(QPointF(x, y), &p, *plot, 0);
        return p;
    }
    QRgb pixel(double x, double y) const { return image.pixel(at(x, y)); }
    bool near(QPoint p, QRgb colour, int reach = 1) const
    {
        // Searches a square of 2 * reach + 1 pixels a side, 3 x 3 by default, and skips points off
        // the image. It allows for a line that rounds to the neighbouring pixel.
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour)
                    return true;
        return false;
    }
    int count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }
    int inked() const { return image.width() * image.height() - count(kWhite); }
    // Pixels of the colour in one row / column through the point.
    int runX(QPoint p, QRgb colour) const
    {
        // Counts matching pixels in the whole row, not one unbroken run. Another shape of the same
        // colour in that row adds to the result.
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, p.y()) == colour;
        return n;
    }
    int runY(QPoint p, QRgb colour) const
    {
        // Counts the whole column as well. For a horizontal line whose colour is unique in the
        // column, the result is its width in pixels.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixel(p.x(), y) == colour;
        return n;
    }
    double diagonal() const
    {
        // The bounds of the plot area are inclusive, hence the + 1. Arrow lengths scale with this
        // diagonal: at 500 pixels the shortest is 10 and the longest 30.
        const Plot::Area a = plot->plotArea();
        return std::hypot(double(a.right - a.left + 1), double(a.bottom - a.top + 1));
    }
};

// ---------------------------------------------------------------- vectors

struct Vectors : Layers {
    // A field (ex, ey) at every node of the square; every triangle starts
    // at the centre, so every arrow stands there.
    int field(double ex, double ey)
    {
        // The same values at all five nodes give four arrows of equal magnitude, so the magnitude
        // range found automatically is empty unless another open view widens it.
        SlotBuilder b;
        b.points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}})
            .region(kSilicon)
            .triangle(4, 0, 1, 0)
            .triangle(4, 1, 2, 0)
            .triangle(4, 2, 3, 0)
            .triangle(4, 3, 0, 0)
            .nodes(0);
        b.quantity(kEx, std::vector<double>(5, ex)).quantity(kEy, std::vector<double>(5, ey));
        return b.slot();
    }
    // Refers to the current plot, so a reference taken before makePlot() would address the old
    // plot's settings.
    VectorSet& vectors() { return plot->display.mesh.vectors; }
    void useField() { vectors().quantityX = kEx, vectors().quantityY = kEy; }
};

// With a fixed range of 1 to 10, magnitude 50 lies above it and must give the longest arrow in
// colour 9, and 0.5 lies below it and must give the shortest in colour 0.
TEST_F(Vectors, FixedRangeClampsLengthAndColourAndTheInkFollows)
{
    struct Case {
        double ex;
        bool longest;
    } cases[] = {{50.0, true}, {0.5, false}};
    for (const Case& c : cases) {
        arrows.clear();
        image.fill(Qt::white);
        makePlot({field(c.ex, 0.0)}, MeshShowVectors);
        useField();
        vectors().autoMin = vectors().autoMax = false;
        vectors().minMagnitude = 1.0;
        vectors().maxMagnitude = 10.0;
        draw();
        ASSERT_EQ(arrows.size(), 4u);
        // Lengths are truncated to whole pixels, as in the drawing, so the traced length can be
        // compared exactly.
        const int lmin = int(diagonal() / 500 * 10);
        const int lmax = int(diagonal() / 500 * 30);
        for (const Arrow& a : arrows) {
            EXPECT_EQ(a.length, c.longest ? lmax : lmin) << c.ex;
            EXPECT_EQ(a.colour, c.longest ? 9 : 0);
            EXPECT_DOUBLE_EQ(a.angle, 0.0);
        }
        // The ink of the shaft left of the centre is half the arrow.
        const QRgb colour = tenColours()[c.longest ? 9 : 0].rgb();
        const QPoint centre = arrows[0].centre;
        EXPECT_EQ(centre, at(1, 1));
        int left = 0;
        // Walks left from the centre while the pixels keep the arrow's colour. The arrow is
        // horizontal and centred on its point, so a length of 30 gives 15 pixels plus the centre
        // one, give or take one.
        for (int x = centre.x(); x >= 0 && image.pixel(x, centre.y()) == colour; --x)
            ++left;
        EXPECT_NEAR(left, (c.longest ? lmax : lmin) / 2 + 1, 1) << c.ex;
    }
}

TEST_F(Vectors, EmptyRangesGiveMiddleLengthsAndMinLengthZeroIsProportional)
{
    // A uniform field has equal minimum and maximum, which would divide by zero when scaled. The
    // range is widened around the value, so 5 falls halfway and the length is 10 + 0.5 * 20 = 20
    // parts of 500.
    makePlot({field(3.0, 4.0)}, MeshShowVectors);
    useField();
    const double middle = diagonal() / 500 * 20;
    draw();
    ASSERT_EQ(arrows.size(), 4u);
    for (const Arrow& a : arrows) {
        EXPECT_NEAR(a.length, middle, 1.0); // magnitude 5 in 4.5 .. 5.5
        EXPECT_NEAR(a.angle, std::atan2(4.0, 3.0), 1e-12);
    }

    arrows.clear();
    makePlot({field(0.0, 0.0)}, MeshShowVectors);
    useField();
    draw();
    ASSERT_EQ(arrows.size(), 4u);
    for (const Arrow& a : arrows) {
        EXPECT_NEAR(a.length, middle, 1.0); // range -1 .. 1
        // A zero vector has no direction. It still gets an arrow, pointing along angle 0.
        EXPECT_EQ(a.angle, 0.0);
    }

    // With minLength 0 the low end is 0: length = lmax * m / f.
    SlotBuilder b = square();
    // The arrows stand at the first corner of each triangle, so their magnitudes are 1, 2, 3 and
    // 4, and f is 4. Magnitude 2 must then give half of lmax.
    b.quantity(kEx, {1, 2, 3, 4, 0}).quantity(kEy, std::vector<double>(5, 0.0));
    arrows.clear();
    makePlot({b.slot()}, MeshShowVectors);
    useField();
    vectors().minLength = 0;
    draw();
    ASSERT_EQ(arrows.size(), 4u);
    const double lmax = diagonal() / 500 * 30;
    for (const Arrow& a : arrows)
        EXPECT_NEAR(a.length, lmax * a.magnitude / 4.0, 1.0) << a.magnitude;
}

// Flipping an axis mirrors the picture, so arrows must turn with it. A vertical field changes the
// sign of its angle under a y flip, and a horizontal one points left under an x flip.
TEST_F(Vectors, ReversedAxesTurnTheArrowOnScreen)
{
    makePlot({field(0.0, 2.0)}, MeshShowVectors);
    useField();
    draw();
    ASSERT_FALSE(arrows.empty());
    const double plain = arrows[0].angle;
    arrows.clear();
    // Toggled rather than set, so the check holds whichever way the y axis points by default. For
    // the same reason only the size of the plain angle is compared with pi / 2.
    plot->axisFlipped[1] = !plot->axisFlipped[1];
    draw();
    ASSERT_FALSE(arrows.empty());
    EXPECT_NEAR(arrows[0].angle, -plain, 1e-12);
    EXPECT_NEAR(std::fabs(plain), M_PI / 2, 1e-12);

    arrows.clear();
    makePlot({field(2.0, 0.0)}, MeshShowVectors);
    useField();
    plot->axisFlipped[0] = true;
    draw();
    ASSERT_FALSE(arrows.empty());
    // Pi and -pi are the same direction, so the sign is dropped.
    EXPECT_NEAR(std::fabs(arrows[0].angle), M_PI, 1e-12);
}

// With interpolation on, arrows stand at grid samples instead of triangle corners. Samples outside
// the mesh must be dropped, not given a made-up value.
TEST_F(Vectors, GridSamplesOnlyInsideTheMeshAndNeverForAnEmptyGrid)
{
    // One triangle of the lower-left half: samples of the upper right miss it.
    SlotBuilder b;
    b.points({{0, 0}, {2, 0}, {0, 2}}).region(kSilicon).triangle(0, 1, 2, 0).nodes(0);
    b.quantity(kEx, {1, 3, 1}).quantity(kEy, {0, 0, 2});
    makePlot({b.slot()}, MeshShowVectors);
    useField();
    vectors().linearInterpolation = true;
    draw();
    // Of the 5 x 5 samples only those with x + y <= 2 lie in the triangle.
    EXPECT_LE(arrows.size(), 25u);
    EXPECT_GE(arrows.size(), 5u);
    WorldPoint lo, hi;
    plot->worldLimits(&lo, &hi, nullptr, 2, 0, false);
    for (const Arrow& a : arrows) {
        // Maps the arrow's pixel back to world coordinates to work out the field expected there.
        // The tolerance of 0.05 absorbs the rounding to whole pixels.
        QPointF w;
        grf_deviceToWorld(a.centre, &w, *plot, 2, 0, false);
        EXPECT_LE(w.x() + w.y(), 2.0 + 0.05);
        // Interpolated: Ex = 1 + x, Ey = y.
        EXPECT_NEAR(a.magnitude, std::hypot(1 + w.x(), w.y()), 0.05);
    }

    // A zero or negative count in either direction means no samples, so neither arrows nor ink may
    // appear.
    for (auto grid : {std::make_pair(0, 5), std::make_pair(5, -1)}) {
        arrows.clear();
        image.fill(Qt::white);
        vectors().gridX = grid.first;
        vectors().gridY = grid.second;
        draw();
        EXPECT_TRUE(arrows.empty());
        EXPECT_EQ(inked(), 0);
    }
}

// Arrows can be compared between views only if one magnitude range serves them all. Two equal
// fields give equal lengths, and adding a field four times as strong pushes the weak arrows to the
// bottom of the range.
TEST_F(Vectors, OpenViewsShareOneMagnitudeRange)
{
    const int weak = field(1.0, 0.0);
    const int strong = field(4.0, 0.0);
    Plot& a = makePlot({weak}, MeshShowVectors, true);
    a.display.mesh.vectors.quantityX = kEx;
    a.display.mesh.vectors.quantityY = kEy;
    Plot& same = makePlot({weak}, MeshShowVectors, true);
    same.display.mesh.vectors = a.display.mesh.vectors;
    draw(&a);
    draw(&same);
    ASSERT_EQ(arrows.size(), 8u);
    for (const Arrow& x : arrows)
        EXPECT_EQ(x.length, arrows[0].length);

    // A third view with a stronger field makes the weak arrows the shortest.
    Plot& b = makePlot({strong}, MeshShowVectors, true);
    b.display.mesh.vectors = a.display.mesh.vectors;
    arrows.clear();
    // Plot b is already shown but this test has not drawn it yet, so the range used for a has to
    // come from the open plots and not from what was drawn before.
    draw(&a);
    draw(&b);
    ASSERT_EQ(arrows.size(), 8u);
    const int lmin = int(diagonal() / 500 * 10);
    const int lmax = int(diagonal() / 500 * 30);
    // Plot a is drawn first, so its four arrows are entries 0 to 3 and those of b are entries 4 to
    // 7.
    EXPECT_EQ(arrows[0].length, lmin);
    EXPECT_EQ(arrows[4].length, lmax);
}

// Covers an empty palette, a component that is not set and one that the slot does not hold. The
// image is not refilled between the draws, so the last check covers all three.
TEST_F(Vectors, NothingWithoutColoursOrComponents)
{
    makePlot({field(1.0, 1.0)}, MeshShowVectors);
    useField();
    paletteSize = 0;
    draw();
    EXPECT_TRUE(arrows.empty());
    paletteSize = 10;
    vectors().quantityY = -1;
    draw();
    vectors().quantityY = 999;
    draw();
    EXPECT_TRUE(arrows.empty());
    EXPECT_EQ(inked(), 0);
}

// ---------------------------------------------------------------- line records

struct Lines : Layers {
    LinesSet& lines() { return plot->display.mesh.lines; }
    // Horizontal lines across the square (0..2)^2 at the given heights.
    int records(std::vector<std::pair<double, double>> yAndValue, int maskAt = -1)
    {
        // Each pair becomes one line of five points from x = 0 to 2. Heights should be given in
        // order, since a strip fills the space between neighbouring records. Record maskAt gets
        // kind 3, and the default of -1 matches no record.
        SlotBuilder b = square();
        KTFStructure* s = b.data();
        for (size_t i = 0; i < yAndValue.size(); ++i) {
            KTFLine l;
            l.kind = int(i) == maskAt ? 3 : 0;
            l.value = yAndValue[i].second;
            for (double x : {0.0, 0.5, 1.0, 1.5, 2.0})
                l.points.push_back({x, yAndValue[i].first});
            l.pointCount = int(l.points.size());
            s->lines.push_back(l);
        }
        return b.slot();
    }
    // Valid for 0 to 9 only, as the index is not checked.
    QRgb colour(int i) const { return tenColours()[size_t(i)].rgb(); }
};

TEST_F(Lines, ModesDrawLinesStripsOrBoth)
{
    // Values 0.3, 0.5, 1.0: indices 2 and 4 for the first strip, colour
    // numbers 2, 4 and 9 for the lines.
    const int slot = records({{0.2, 0.3}, {1.0, 0.5}, {1.8, 1.0}});
    makePlot({slot}, MeshShowLineRecords);
    // Mode 0 draws the lines in their own colours, mode 1 the filled strips, and mode 2 the strips
    // with white lines over them.
    struct Case {
        int mode;
        bool strips;
        bool lines;
        bool white;
    } cases[] = {{0, false, true, false}, {1, true, false, false}, {2, true, true, true}};
    for (const Case& c : cases) {
        image.fill(Qt::white);
        lines().mode = c.mode;
        draw();
        // x = 1.25 lies between the recorded points at 1.0 and 1.5, away from the line vertices.
        const QPoint onLine = at(1.25, 1.0);
        const QPoint lower = at(1.25, 0.4);  // a quarter into the first strip: index 2.5
        const QPoint upper = at(1.25, 0.8);  // three quarters in: index 3.5
        EXPECT_EQ(image.pixel(lower), c.strips ? colour(2) : kWhite) << c.mode;
        EXPECT_EQ(image.pixel(upper), c.strips ? colour(3) : kWhite) << c.mode;
        if (c.lines) {
            EXPECT_EQ(image.pixel(onLine), c.white ? kWhite : colour(4)) << c.mode;
        } else {
            // With strips alone the pixel on the record belongs to one of the two strips that meet
            // there. Which one is left open, so the test only asks that no gap shows.
            EXPECT_NE(image.pixel(onLine), kWhite);
        }
        if (c.white) { // a white line across the filled strips: band 3 above it, band 4 below
            EXPECT_EQ(image.pixel(onLine + QPoint(0, -2)), colour(3));
            EXPECT_EQ(image.pixel(onLine + QPoint(0, 2)), colour(4));
        }
    }

    // One record has no pair to fill.
    image.fill(Qt::white);
    makePlot({records({{1.0, 1.0}})}, MeshShowLineRecords);
    lines().mode = 1;
    draw();
    EXPECT_EQ(inked(), 0);
}

// The highlight counts from 1, so 3 selects the line at y = 1.5, which is drawn 2 pixels wide. The
// mask line takes its width from the monitor. The four values map to different colours, so runY()
// measures one line at a time.
TEST_F(Lines, HighlightAndMaskWidthsAndABadLineIsSkippedOnce)
{
    const int slot = records({{0.3, 0.2}, {0.9, 0.4}, {1.5, 0.6}, {1.8, 1.0}}, 3);
    fixture.plugin->monitor()->masklineWidth = 4;
    makePlot({slot}, MeshShowLineRecords);
    lines().highlight = 3;
    draw();
    const QRgb third = colour(5);  // trunc(0.6 * 10) - 1
    const QRgb second = colour(3); // trunc(0.4 * 10) - 1
    EXPECT_EQ(runY(at(1.0, 1.5), third), 2);
    EXPECT_EQ(runY(at(1.0, 0.9), second), 1);
    EXPECT_EQ(runY(at(1.0, 1.8), colour(9)), 4);

    // A line whose value lies above the scale: one message, the others drawn.
    KTFStructure* s = ktf_slot(slot);
    // The value is NaN, which compares false against any bound. ktf_slot() gives the structure the
    // plot reads, so the change takes effect without building a new plot.
    s->lines[1].value = std::nan("");
    image.fill(Qt::white);
    testing::internal::CaptureStderr();
    draw();
    const std::string errors = testing::internal::GetCapturedStderr();
    // An exact match proves that the message comes once per draw here and that nothing else is
    // printed.
    EXPECT_EQ(errors, "Zephrane: bad line?\n");
    EXPECT_EQ(runY(at(1.0, 0.9), second), 0);
    EXPECT_EQ(runY(at(1.0, 1.5), third), 2);
}

// A line of one point has no segments, so the strip towards it becomes a fan from that point to
// the full line. A line without points must be left out in either mode.
TEST_F(Lines, OnePointLineFansAndNoPointLinesAreSkipped)
{
    const int slot = records({{0.2, 0.3}, {1.8, 1.0}});
    KTFStructure* s = ktf_slot(slot);
    s->lines[1].points = {{1.0, 1.8}};
    s->lines[1].pointCount = 1;
    makePlot({slot}, MeshShowLineRecords);
    lines().mode = 1;
    draw();
    // The fan covers the triangle under (1, 1.8) but not the corners beside it.
    EXPECT_NE(pixel(1.0, 1.0), kWhite);
    EXPECT_EQ(pixel(0.2, 1.6), kWhite);
    EXPECT_EQ(pixel(1.8, 1.6), kWhite);

    // The strip fill must go by the points present and not by pointCount, or it would read past
    // the end of the list.
    s->lines[1].points.clear();
    s->lines[1].pointCount = 5; // a count the list does not hold
    image.fill(Qt::white);
    draw();
    EXPECT_EQ(inked(), 0);
    lines().mode = 0;
    draw();
    EXPECT_GT(inked(), 0); // the first line still draws
}

// Random triangles check what must hold for any split: the pieces cover the triangle's area, their
// bands rise strictly, and indices outside the palette end up in the first or last band.
TEST_F(Lines, SplitPiecesTileTheTriangleInAscendingBands)
{
    // A fixed seed keeps the 500 triangles the same on each run with a given standard library, so
    // a failure can be repeated. The round number is printed with it.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-300, 300);
    // The range deliberately passes both ends of the ten colours, so bands must be clamped to 0 to
    // 9.
    std::uniform_real_distribution<double> index(-2.0, 12.0);
    std::vector<LinePiece> pieces;
    // Twice the polygon's area by the shoelace sum. Taking the absolute value makes the result
    // independent of the winding order.
    auto area2 = [](const std::vector<QPoint>& p) {
        double a = 0.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const QPoint& u = p[i];
            const QPoint& v = p[(i + 1) % p.size()];
            a += double(u.x()) * v.y() - double(v.x()) * u.y();
        }
        return std::fabs(a);
    };
    for (int round = 0; round < 500; ++round) {
        const QPoint c[3] = {{coordinate(random), coordinate(random)},
                             {coordinate(random), coordinate(random)},
                             {coordinate(random), coordinate(random)}};
        const double idx[3] = {index(random), index(random), index(random)};
        const int n = mesh_splitByColourIndex(c, idx, 10, pieces);
        ASSERT_GE(n, 1);
        double sum = 0.0;
        double perimeter = 0.0;
        // Only the first n entries count as the result. The vector is reused from round to round,
        // so the loop goes by the returned count and not by its size.
        for (int i = 0; i < n; ++i) {
            sum += area2(pieces[size_t(i)].points);
            if (i > 0) {
                EXPECT_GT(pieces[size_t(i)].band, pieces[size_t(i - 1)].band);
            }
            EXPECT_GE(pieces[size_t(i)].band, 0);
            EXPECT_LE(pieces[size_t(i)].band, 9);
        }
        for (int k = 0; k < 3; ++k)
            perimeter += std::hypot(double(c[k].x() - c[(k + 1) % 3].x()), double(c[k].y() - c[(k + 1) % 3].y()));
        // Each cut point moves by under a pixel when truncated.
        EXPECT_NEAR(sum, area2({c[0], c[1], c[2]}), 4.0 * perimeter * n + 4.0) << round;
    }
    // Indices 2 and 4 of ten colours: a piece in band 2 and one in band 3.
    const QPoint c[3] = {{0, 0}, {0, 100}, {100, 0}};
    const double idx[3] = {2.0, 4.0, 2.0};
    ASSERT_EQ(mesh_splitByColourIndex(c, idx, 10, pieces), 2);
    EXPECT_EQ(pieces[0].band, 2);
    EXPECT_EQ(pieces[1].band, 3);
    // Index 3 is reached halfway along both edges from the corner with index 4. The part cut off
    // there is a quarter of the triangle, which leaves three quarters, 7500 of the doubled area
    // 10000, in band 2.
    EXPECT_NEAR(area2(pieces[0].points), 0.75 * 10000, 200);
}

// ---------------------------------------------------------------- junctions

struct Junctions : Layers {
    // One triangle (0,0) (2,0) (0,2) of the material with direct net doping n.
    int single(std::vector<double> n, int material = kSilicon)
    {
        // The nodes keep the order of n, so n[1] belongs to (2, 0) and n[2] to (0, 2).
        SlotBuilder b;
        b.points({{0, 0}, {2, 0}, {0, 2}}).region(material).triangle(0, 1, 2, 0).nodes(0);
        b.quantity(kNetDirect, n);
        return b.slot();
    }
    QRgb junctionColour() const
    {
        // Read from the settings, so the tests follow the configured colour instead of fixing one.
        return Zp5d::Settings::CProperties::instance()->junctionColor().value().rgb();
    }
    // Allows one pixel in each direction, since crossing points are rounded to the device.
    static bool close(QPoint p, QPoint q) { return std::abs(p.x() - q.x()) <= 1 && std::abs(p.y() - q.y()) <= 1; }
    bool hasEnds(const Segment& s, QPoint p, QPoint q) const
    {
        return (close(s.a, p) && close(s.b, q)) || (close(s.a, q) && close(s.b, p));
    }
};

// The junction is the line where the doping, taken as linear across the triangle, is zero. The
// cases cover a zero at one corner, one sign throughout, and zeros at two corners.
TEST_F(Junctions, SegmentsFollowTheSignOfTheNetDoping)
{
    struct Case {
        std::vector<double> n;
        int segments;
        QPointF from;
        QPointF to;
    } cases[] = {
        {{-1, 0, 2}, 1, {2, 0}, {0, 2.0 / 3}}, // zero corner to 1/3 from -1 to 2
        {{-1, -2, -3}, 0, {}, {}},
        {{1, 2, 3}, 0, {}, {}},
        {{0, 0, -1}, 1, {0, 0}, {2, 0}},        // the edge between the zeros
    };
    for (const Case& c : cases) {
        segments.clear();
        image.fill(Qt::white);
        makePlot({single(c.n)}, MeshShowJunctions);
        draw();
        ASSERT_EQ(int(segments.size()), c.segments);
        if (!c.segments)
            continue;
        const QPoint p = at(c.from.x(), c.from.y());
        const QPoint q = at(c.to.x(), c.to.y());
        EXPECT_TRUE(hasEnds(segments[0], p, q)) << c.n[0] << c.n[1] << c.n[2];
        // Checks the ink as well as the trace, at the middle of the segment.
        EXPECT_TRUE(near((p + q) / 2, junctionColour()));
    }

    // An insulator carries none.
    segments.clear();
    makePlot({single({-1, 0, 2}, kOxide)}, MeshShowJunctions);
    draw();
    EXPECT_TRUE(segments.empty());
}

TEST_F(Junctions, AcceptorDonorPairWinsAndOverlaysTakeSequenceColours)
{
    SlotBuilder b;
    b.points({{0, 0}, {2, 0}, {0, 2}}).region(kSilicon).triangle(0, 1, 2, 0).nodes(0);
    // Quantity 72 minus 71 is -1, 0, 2, the same doping as in the first case of the sign test, so
    // the same segment is expected. Quantity 5 has no change of sign and could not give it.
    b.quantity(5, {5, 5, 5}).quantity(71, {1, 1, 1}).quantity(72, {0, 1, 3});
    int plus1, minus1, minus2, minus3, plus2, minus4, direct;
    EXPECT_EQ(netDopingQuantities(b.slot(), &plus1, &minus1, &minus2, &minus3, &plus2, &minus4, &direct), 0);
    EXPECT_EQ(plus2, 72);
    EXPECT_EQ(minus4, 71);
    EXPECT_EQ(plus1, 0);
    makePlot({b.slot()}, MeshShowJunctions);
    draw();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_TRUE(hasEnds(segments[0], at(2, 0), at(0, 2.0 / 3)));

    SlotBuilder none;
    // A slot with none of the recognised doping quantities returns 3, against 0 when the pair was
    // found.
    none.points({{0, 0}}).quantity(7, {1});
    EXPECT_EQ(netDopingQuantities(none.slot(), &plus1, &minus1, &minus2, &minus3, &plus2, &minus4, &direct), 3);

    segments.clear();
    image.fill(Qt::white);
    // Two levels in one plot take sequence colours by level instead of the junction colour. The
    // second field crosses zero at y = 4/3 on the left edge and not 2/3, so the segment midpoints
    // lie apart and each colour can be checked alone.
    makePlot({single({-1, 0, 2}), single({2, 0, -1})}, MeshShowJunctions);
    draw();
    ASSERT_EQ(segments.size(), 2u);
    const Zp5d::Settings::CSequenceColors& sequence = Zp5d::Settings::CSequenceColors::instance();
    EXPECT_TRUE(near((segments[0].a + segments[0].b) / 2, sequence.colorFor(0).rgb()));
    EXPECT_TRUE(near((segments[1].a + segments[1].b) / 2, sequence.colorFor(1).rgb()));
}

// Here the line is drawn where the carriers reach half of the doping, not where the doping changes
// sign. The doping is uniform, so an ordinary junction could not produce the segment.
TEST_F(Junctions, DepletionEdgeAtTheFactorAndOnlyWithBothDensities)
{
    SlotBuilder b;
    b.points({{0, 0}, {2, 0}, {0, 2}}).region(kSilicon).triangle(0, 1, 2, 0).nodes(0);
    // The densities are 0.4, 0.6 and 0.4 of the doping. Less one half, that gives the -0.1, 0.1
    // and -0.1 used below.
    b.quantity(kNetDirect, {-1e16, -1e16, -1e16}).quantity(106, {4e15, 6e15, 4e15});
    makePlot({b.slot()}, MeshShowJunctions);
    plot->display.mesh.junctions.show = 2;
    draw();
    EXPECT_TRUE(segments.empty()); // 107 missing
    // Quantity 107 is zero and adds nothing to the balance, but it has to exist. The builder still
    // edits the slot that the plot uses, so the next draw finds it.
    b.quantity(107, {0, 0, 0});
    draw();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].kind, 1);
    // W = -0.1, 0.1, -0.1: the edge crosses the middle of both edges of corner 1.
    EXPECT_TRUE(hasEnds(segments[0], at(1, 0), at(1, 1)));
    // (1, 0.5) is the middle of the segment from (1, 0) to (1, 1).
    EXPECT_TRUE(near(at(1, 0.5), Zp5d::Settings::CProperties::instance()->depletionColor().value().rgb()));
}

// ---------------------------------------------------------------- rays, blobs

struct Records : Layers {
    // Horizontal ray strips of beams 1..3 at y = 0.3, 0.9, 1.5, power 0, 5, 10.
    int rays()
    {
        // Each ray is 0.3 high and 1.5 wide from x = 0.2, so beam 1 covers y = 0.3 to 0.6, beam 2
        // 0.9 to 1.2 and beam 3 1.5 to 1.8. The gaps keep them apart, and their centres are 0.45,
        // 1.05 and 1.65. The structure owns the rays.
        SlotBuilder b = square();
        KTFStructure* s = b.data();
        for (int beam = 1; beam <= 3; ++beam) {
            auto r = std::make_unique<KTFRay>();
            r->number = beam;
            r->order = beam - 1;
            r->wavelength = 0.55;
            r->intensity = (beam - 1) * 5.0;
            r->x0 = 0.2;
            r->y0 = 0.6 * beam - 0.3;
            r->x1 = 0.2;
            r->y1 = r->y0 + 0.3;
            r->width0 = r->width1 = 1.5;
            r->angle = 0.0;
            s->rays.push_back(std::move(r));
        }
        return b.slot();
    }
    LightSet& light() { return plot->display.mesh.light; }
};

TEST_F(Records, RaysByBeamPowerAndStyle)
{
    makePlot({rays()}, MeshShowLight);
    // The beams are chosen by bits: 5 is binary 101, which shows beams 1 and 3 and leaves out beam
    // 2. The 7 below shows all three.
    light().beams = 5;
    light().function = 2; // beam number modulo the colours
    draw();
    EXPECT_EQ(pixel(1.0, 0.45), tenColours()[1].rgb());
    EXPECT_EQ(pixel(1.0, 1.05), kWhite);
    EXPECT_EQ(pixel(1.0, 1.65), tenColours()[3].rgb());

    // Power: weakest colour 0, middle 5, strongest 10 mod 10 = 0.
    image.fill(Qt::white);
    light().beams = 7;
    light().function = 1;
    draw();
    EXPECT_EQ(pixel(1.0, 0.45), tenColours()[0].rgb());
    EXPECT_EQ(pixel(1.0, 1.05), tenColours()[5].rgb());
    EXPECT_EQ(pixel(1.0, 1.65), tenColours()[0].rgb());

    // Centre lines only; no colours for a colouring by number: nothing.
    image.fill(Qt::white);
    light().style = 1;
    draw();
    // Beams 1 and 3 both have colour 0 by power, and runY() counts the whole column, so two lines
    // of one pixel give 2.
    EXPECT_EQ(runY(at(1.0, 0.45), tenColours()[0].rgb()), 2); // beams 1 and 3
    EXPECT_EQ(runY(at(1.0, 0.45), tenColours()[5].rgb()), 1);
    // y = 0.35 lies inside the first strip but off its centre line, so it shows that the strip is
    // no longer filled.
    EXPECT_EQ(pixel(1.0, 0.35), kWhite);
    image.fill(Qt::white);
    paletteSize = 0;
    draw();
    EXPECT_EQ(inked(), 0);
}

// A blob of size 0 must stay visible, a hollow one must leave its centre untouched, and a colour
// number outside the palette falls back to the foreground colour.
TEST_F(Records, BlobsSolidHollowAndOutOfPaletteColours)
{
    SlotBuilder b = square();
    KTFStructure* s = b.data();
    s->circles.push_back({0.5, 0.5, 0.0, 2, 1});   // size 0: 3 x 3
    s->circles.push_back({1.5, 1.5, 0.25, 2, 0});  // hollow
    s->circles.push_back({1.5, 0.5, 0.25, 200, 1}); // no such palette colour
    makePlot({b.slot()}, MeshShowEdges);
    draw();
    QColor two;
    // Blob colours come from paletteColour() and not from the ten test colours. Without this entry
    // the comparisons below would mean nothing, so the test stops here.
    ASSERT_TRUE(paletteColour(2, &two));
    const QPoint small = at(0.5, 0.5);
    int ink = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            ink += image.pixel(small + QPoint(dx, dy)) == two.rgb();
    // The bounds are loose around 3 x 3 = 9 pixels, as the exact shape depends on how the small
    // blob is rasterised.
    EXPECT_GE(ink, 4);
    EXPECT_LE(ink, 16);
    EXPECT_EQ(image.pixel(at(1.5, 1.5)), kWhite);
    const QPoint hollow = at(1.5, 1.5);
    // The row through the centre crosses the outline on the left and on the right, hence at least
    // two pixels.
    EXPECT_EQ(runX(hollow, two.rgb()) >= 2, true);
    const QRgb foreground = Zp5d::Settings::CProperties::instance()->foregroundColor().value().rgb();
    EXPECT_EQ(pixel(1.5, 0.5), foreground);
}

// ---------------------------------------------------------------- electrodes

struct Electrodes : Layers {
    // Two electrode regions: a strip along the top-left and one at the
    // bottom-right of the square, plus the silicon body.
    int device()
    {
        SlotBuilder b;
        b.points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0.1, 0.1}, {0.5, 0.1}, {1.9, 1.9}, {1.5, 1.9}})
            .region(kSilicon)
            .region(50)
            .region(50)
            .triangle(0, 1, 2, 0)
            .triangle(0, 2, 3, 0);
        KTFStructure* s = b.data();
        // Turns region r into an electrode. Entries of parameterIds and parameters belong together
        // by position, so both lists must grow together: 42 goes with the integer and 43 with the
        // name. An empty name leaves 43 out, which tests the fallback label.
        auto electrode = [&](int r, std::vector<int> ids, const QString& name) {
            KTFRegion& region = s->regions[size_t(r)];
            region.pointIds = ids;
            region.pointIdCount = int(ids.size());
            region.closed = true;
            region.parameterIds = {42};
            region.parameters.resize(1);
            region.parameters[0].intValue = 1;
            if (!name.isEmpty()) {
                region.parameterIds.push_back(43);
                KTFParameter p;
                p.text = name;
                region.parameters.push_back(p);
            }
        };
        // Each outline returns to its first node, which closes the contour.
        electrode(1, {4, 5, 4}, QStringLiteral("gate"));
        electrode(2, {6, 7, 6}, QString());
        s->edges = {{4, 5, 0}, {6, 7, 0}, {0, 1, 0}};
        s->edgeCount = 3;
        return b.slot();
    }
    std::vector<const ZPLabel*> automatic() const
    {
        // Labels made by the drawing carry a nonzero link, while a user's label keeps 0. The
        // pointers lead into plot->labels, so fetch them again after a draw, which can add or
        // remove labels.
        std::vector<const ZPLabel*> out;
        for (const ZPLabel& l : plot->labels)
            if (l.link != 0)
                out.push_back(&l);
        return out;
    }
};

// Follows automatic labels through their life: created by a draw, kept on repaint with the user's
// edits, removed when the preference or the layer is switched off, and created again when it
// returns. The user's own label must survive all of it.
TEST_F(Electrodes, LabelsAnchoredByCornerAndKeptInStepWithThePreferences)
{
    makePlot({device()}, MeshShowElectrodes);
    ZPLabel user;
    user.text = QStringLiteral("mine");
    plot->addLabel(user);
    // The preference sits in a shared settings instance and not in the plot, so each test that
    // depends on it sets it itself.
    Zp5d::Settings::C1D2DDraw::instance().electrodeNames().setValue(true);
    draw();
    std::vector<const ZPLabel*> labels = automatic();
    ASSERT_EQ(labels.size(), 2u);
    // Looked up by link, so the test does not depend on the order of the labels. In this device,
    // region index 1 has link 4 and index 2 has link 5.
    std::map<std::uint64_t, const ZPLabel*> byLink;
    for (const ZPLabel* l : labels)
        byLink[l->link] = l;
    ASSERT_TRUE(byLink.count(4) && byLink.count(5));
    EXPECT_EQ(byLink[4]->text, QStringLiteral("gate"));
    EXPECT_EQ(byLink[4]->align, 2); // up-left of the centre (y grows downward)
    // The second electrode has no name, so its label uses the region's number counted from 1:
    // index 2 becomes "Region 3".
    EXPECT_EQ(byLink[5]->text, QStringLiteral("Region 3"));
    EXPECT_EQ(byLink[5]->align, 3);
    EXPECT_EQ(byLink[4]->scale, 1);
    EXPECT_NEAR(byLink[4]->fromX, 0.1, 0.02);
    EXPECT_NEAR(byLink[4]->fromY, 0.1, 0.02);
    // The edge inside the gate is drawn 2 pixels wide in the electrode colour.
    const QRgb colour = Zp5d::Settings::CProperties::instance()->electrodeColor().value().rgb();
    EXPECT_EQ(runY(at(0.3, 0.1), colour), 2);

    draw(); // a repaint keeps one label per electrode
    EXPECT_EQ(automatic().size(), 2u);

    // What the labels tool changes in an automatic label stays: text, size,
    // colour and a placement by drag (the labels tool's masks).
    for (size_t n = 0; n < plot->labels.size(); ++n) {
        if (plot->labels[n].link != 4)
            continue;
        ZPLabel edited = plot->labels[n];
        edited.text = QStringLiteral("G1");
        edited.scale = 2;
        edited.colour = Qt::darkGreen;
        plot->setLabel(int(n), edited, 0x41F);
        // A fresh label with only the placement filled in. The two masks share no bits, so this
        // call leaves the text, size and colour set just above alone.
        ZPLabel placed;
        placed.visible = true;
        placed.fromX = placed.toX = 1.0;
        placed.fromY = placed.toY = 1.25;
        placed.align = 5;
        plot->setLabel(int(n), placed, 0x3C0);
    }
    draw();
    labels = automatic();
    ASSERT_EQ(labels.size(), 2u);
    byLink.clear();
    for (const ZPLabel* l : labels)
        byLink[l->link] = l;
    ASSERT_TRUE(byLink.count(4));
    EXPECT_EQ(byLink[4]->text, QStringLiteral("G1"));
    EXPECT_EQ(byLink[4]->scale, 2);
    EXPECT_EQ(byLink[4]->colour, QColor(Qt::darkGreen));
    EXPECT_EQ(byLink[4]->fromX, 1.0);
    EXPECT_EQ(byLink[4]->fromY, 1.25);
    EXPECT_EQ(byLink[4]->align, 5);
    // The label that was not edited keeps its generated text.
    EXPECT_EQ(byLink[5]->text, QStringLiteral("Region 3"));

    Zp5d::Settings::C1D2DDraw::instance().electrodeNames().setValue(false);
    draw();
    EXPECT_TRUE(automatic().empty());
    Zp5d::Settings::C1D2DDraw::instance().electrodeNames().setValue(true);
    draw();
    EXPECT_EQ(automatic().size(), 2u);
    // Hiding the electrode layer removes the automatic labels too, even with the preference still
    // on.
    plot->flags[1] = 0;
    draw();
    EXPECT_TRUE(automatic().empty());
    ASSERT_EQ(plot->labels.size(), 1u);
    EXPECT_EQ(plot->labels[0].text, QStringLiteral("mine"));
}

// A contact along the bottom from the structure's left edge (a substrate):
// its name, written rightward from the contact's corner, began on the plot
// area's left edge, where the frame drawn last covered its first letter.
TEST_F(Electrodes, ANameOnThePlotsLeftEdgeStartsInsideTheFrame)
{
    // The contact runs from (0, 1.9) to (0.8, 1.9), so its first corner lies on the structure's
    // left edge.
    SlotBuilder b;
    b.points({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1.9}, {0.8, 1.9}})
        .region(kSilicon)
        .region(50)
        .triangle(0, 1, 2, 0)
        .triangle(0, 2, 3, 0);
    KTFStructure* s = b.data();
    KTFRegion& region = s->regions[1];
    region.pointIds = {4, 5, 4};
    region.pointIdCount = 3;
    region.closed = true;
    region.parameterIds = {42, 43};
    region.parameters.resize(2);
    region.parameters[0].intValue = 1;
    region.parameters[1].text = QStringLiteral("substrate");
    s->edges = {{4, 5, 0}};
    s->edgeCount = 1;
    makePlot({b.slot()}, MeshShowElectrodes);
    Zp5d::Settings::C1D2DDraw::instance().electrodeNames().setValue(true);
    draw();
    const std::vector<const ZPLabel*> labels = automatic();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->align / 3, 0); // written rightward from its point
    const int left = plot->plotArea().left;
    // The test means something only if the contact really begins at the edge of the plot area, so
    // it stops here otherwise.
    ASSERT_LE(at(0, 1.9).x(), left + 1); // the contact starts on the edge
    // The label point must be moved at least 3 pixels inward, clear of the frame. Its height must
    // stay that of the contact, as checked next.
    EXPECT_GE(at(labels[0]->fromX, labels[0]->fromY).x(), left + 3);
    EXPECT_NEAR(labels[0]->fromY, 1.9, 0.02);
}

// The first index selects a level whose plain segments are drawn in any mode. The second selects
// one whose grid and edge segments depend on the mode: 1 draws both, 2 only the grid, 4 only the
// edges.
TEST_F(Electrodes, OverlayLinesByModeAndIndex)
{
    SlotBuilder b = square();
    KTFStructure* s = b.data();
    // Three horizontal lines at y = 0.5, 1.0 and 1.5, one for each kind, so a single pixel tells
    // whether that kind was drawn.
    s->levelSegments.resize(2);
    s->levelSegments[0].segments = std::make_unique<std::vector<KTFSegment>>(1, KTFSegment{0.2, 0.5, 1.8, 0.5});
    s->levelSegments[1].gridSegments =
        std::make_unique<std::vector<KTFSegment>>(1, KTFSegment{0.2, 1.0, 1.8, 1.0});
    s->levelSegments[1].edgeSegments =
        std::make_unique<std::vector<KTFSegment>>(1, KTFSegment{0.2, 1.5, 1.8, 1.5});
    // No mesh layer is switched on, so the overlay lines must not depend on those flags.
    makePlot({b.slot()}, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb pink = qRgb(229, 183, 183);
    struct Case {
        int first, second, mode;
        // An index of -1 selects nothing, and 2 is one past the two levels present, so both must
        // draw nothing rather than read outside the list.
        bool first_, grid, edge;
    } cases[] = {{-1, 1, 2, false, true, false}, {0, 1, 1, true, true, true}, {0, 1, 4, true, false, true},
                 {-1, -1, 1, false, false, false}, {2, 2, 1, false, false, false}};
    for (const Case& c : cases) {
        image.fill(Qt::white);
        plot->cuboidLevel = c.first;
        plot->resolutionLevel = c.second;
        plot->resolutionStyle = c.mode;
        draw();
        // Compares the pixel test with the expected flag, so a line that should be absent is
        // checked as strictly as one that should be there.
        EXPECT_EQ(pixel(1.0, 0.5) == red, c.first_) << c.mode;
        EXPECT_EQ(pixel(1.0, 1.0) == pink, c.grid) << c.mode;
        EXPECT_EQ(pixel(1.0, 1.5) == red, c.edge) << c.mode;
    }
}

} // namespace
