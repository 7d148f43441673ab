// Response-surface maps and 3D surfaces: the sampling triangles, the band a
// map pixel gets, the band range, the order the 3D list receives its pieces
// and axes in, and degenerate palettes and input ranges.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/render/rsmcurves.h>
#include <zp2d/graphics/render/rsmsurface.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/render/surface3dlist.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;

// Loads small polynomial models from text, paints them on a plot and checks the pixels, the ranges
// written back to the display and the report of the last surface. For the 3D view the fixture
// swaps the object list for one that records its pieces, so their order can be checked without
// drawing. A test loads models, adjusts the display, calls paint and only then reads the results.
// This first model scales its inputs to 0..1, so LINEAR 20 1 means 20 * A / 10 + B = 2 A + B,
// running from 0 to 21 despite the declared output range 0..1.
const char* const kLinear = "RSMFILE lin\n"
                            "OUTPUT y 0 1\n"
                            "INPUT A 0 10 5\n"
                            "INPUT B 0 1 0.5\n"
                            "MODEL POLY\n"
                            "LINEAR 20 1\n";
// y = 4 A + 2 B over the same inputs, reported output range -5 .. 50.
const char* const kWide = "RSMFILE wide\n"
                          "OUTPUT w -5 50\n"
                          "INPUT A 0 10 5\n"
                          "INPUT B 0 1 0.5\n"
                          "MODEL POLY\n"
                          "CONSTANT 0.0909090909090909\n"
                          "LINEAR 0.727272727272727 0.0363636363636364\n";

// What a 3D object list receives, in order.
struct Recorded {
    char kind; // 'm' marker, 't' text, 'l' line, 'p' filled polygon, 'o' outline
    // 1 for a marker or text, 2 for a line, the corner count for a polygon.
    int corners;
    QString text;
};
// Stands in for the real 3D list and paints nothing. It writes through pointers to the fixture's
// members, because the surface code owns the list and the test needs the results after the list is
// gone.
struct RecordingList : Surface3DList {
    std::vector<Recorded>* out;
    GRF3DTransform* drawnWith;
    RecordingList(std::vector<Recorded>* o, GRF3DTransform* t) : out(o), drawnWith(t) {}
    void addMarker(const GRF3DCoord&, const QColor&) override { out->push_back({'m', 1, {}}); }
    void addText(const GRF3DCoord&, const QString& text, const QColor&, int) override
    {
        out->push_back({'t', 1, text});
    }
    void addLine(const GRF3DCoord&, const GRF3DCoord&, const QColor&) override { out->push_back({'l', 2, {}}); }
    void addPolygon(const GRF3DCoord* corners, int count, const QColor&, bool filled) override
    {
        // Degenerate input ranges could turn a height into NaN, so each polygon corner is checked
        // on arrival.
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(std::isnan(corners[i].z));
        out->push_back({filled ? 'p' : 'o', count, {}});
    }
    // Keeps a copy of the transform, the only way a test can see which noSort setting the surface
    // code passed on.
    void draw(QPainter*, const Plot&, const GRF3DTransform& transform, bool) override { *drawnWith = transform; }
};

struct RsmSurfaceTest : ::testing::Test {
    PluginFixture fixture;
    Plot* plot = new Plot;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::vector<Recorded> recorded;
    GRF3DTransform drawnWith;
    Surface3DListMaker previous;

    void SetUp() override
    {
        fixture.show(plot);
        plot->setType(PlotTypeRsm);
        // The second word holds the band and mesh flags that the tests change.
        plot->flags = {0, RsmBands};
        RsmDisplay& r = plot->display.rsm;
        // The map and the 3D view have separate axis names, so both are set and a test can switch
        // mode without further setup.
        r.twoD.xName = r.threeD.xName = QStringLiteral("A");
        r.twoD.yName = r.threeD.yName = QStringLiteral("B");
        r.increment = 0;
        r.range = 1;
        r.contours.fill = 1;
        r.contours.outline = false;
        r.contours.colours = SchemeRainbow;
        // The maker clears the record whenever a new list is made, so recorded describes the
        // latest 3D paint only.
        previous = setSurface3DListMaker([this] {
            recorded.clear();
            return std::make_unique<RecordingList>(&recorded, &drawnWith);
        });
    }
    // The installed maker captures this, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { setSurface3DListMaker(previous); }

    // Parses the text through an in-memory device and adds the slot as a new level. The order of
    // the load calls sets the level order, which matters where the first model decides the range.
    int load(const std::string& text)
    {
        const int slot = ktf_newslot();
        QBuffer buffer;
        buffer.setData(text.data(), int(text.size()));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ktfrsm_load(ktf_slot(slot), &buffer), 0);
        ktf_slot(slot)->loadType = KTFLoadResponseSurface;
        plot->addLevel(slot, QString());
        return slot;
    }
    // Mode 1 paints the map, mode 2 the 3D surface.
    void paint(int mode)
    {
        plot->display.rsm.mode = mode;
        Zp2dTest::paintPlot(image, *plot);
    }
    QPoint device(double x, double y)
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, y), &d, *plot, 2);
        return d;
    }
    // Returns recorded.size() when the kind is absent, so comparing with the size tests that
    // nothing of that kind was added.
    size_t firstOf(char kind) const
    {
        for (size_t i = 0; i < recorded.size(); ++i)
            if (recorded[i].kind == kind)
                return i;
        return recorded.size();
    }
    size_t lastOf(char kind) const
    {
        size_t last = recorded.size();
        for (size_t i = 0; i < recorded.size(); ++i)
            if (recorded[i].kind == kind)
                last = i;
        return last;
    }
};

TEST_F(RsmSurfaceTest, SampleGridOfEachIncrement)
{
    load(kLinear);
    // A grid of n x n cells gives 2 n n triangles: 4, 9, 19 and 49 cells a side make 32, 162, 722
    // and 4802. Increment 4 has no grid and must yield no triangles.
    for (const auto& [increment, triangles] : {std::pair{0, 32}, {1, 162}, {2, 722}, {3, 4802}, {4, 0}}) {
        SCOPED_TRACE(increment);
        plot->display.rsm.increment = increment;
        paint(1);
        EXPECT_EQ(rsm_lastSurface().triangles, triangles);
    }
}

TEST_F(RsmSurfaceTest, MapPixelsTakeTheBandOfTheirValue)
{
    load(kLinear);
    paint(1);
    const RsmSurfaceReport& report = rsm_lastSurface();
    ASSERT_EQ(report.levelsDrawn, 1);
    EXPECT_DOUBLE_EQ(plot->display.rsm.zMin, 0.0);
    EXPECT_DOUBLE_EQ(plot->display.rsm.zMax, 21.0);
    const std::vector<double>& levels = report.bandLevels;
    ASSERT_GE(levels.size(), 2u);
    // Levels separate the bands, so there is one more colour than levels: one below the first and
    // one above the last.
    EXPECT_EQ(report.colours.size(), levels.size() + 1);
    int checked = 0;
    // The centroids of both triangles of every cell of the 5 x 5 grid.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const double x0 = c * 2.5;
            const double y0 = r * 0.25;
            // Cells are split along the diagonal from (x0, y0) to the opposite corner, which puts
            // the centroids at (2/3, 1/3) and (1/3, 2/3) of a cell.
            const QPointF centres[2] = {{x0 + 2.5 * 2 / 3, y0 + 0.25 / 3}, {x0 + 2.5 / 3, y0 + 0.25 * 2 / 3}};
            for (const QPointF& p : centres) {
                // The model is linear, so interpolation inside a triangle is exact. The first
                // centroid, (1.667, 0.083), has the value 3.417.
                const double v = 2 * p.x() + p.y();
                bool nearLevel = false;
                size_t band = 0;
                for (double l : levels) {
                    // Rounding to a whole pixel can move a point across a nearby level, so such
                    // points are skipped.
                    nearLevel |= std::fabs(v - l) < 0.05;
                    // The number of levels below the value is the index of its colour; a value
                    // under the first level gets 0.
                    band += l < v ? 1 : 0;
                }
                if (nearLevel)
                    continue;
                ++checked;
                EXPECT_EQ(QColor(image.pixel(device(p.x(), p.y()))), report.colours[band])
                    << p.x() << "," << p.y() << " v=" << v;
            }
        }
    }
    // At least half of the 32 centroids must survive the skipping, or the test would prove little.
    EXPECT_GE(checked, 16);
}

TEST_F(RsmSurfaceTest, GridOfTheMeshFlag)
{
    load(kLinear);
    Zp5d::Settings::CProperties::instance()->meshColor().setValue(QColor(1, 2, 3));
    plot->flags[1] = RsmBands | RsmMesh;
    paint(1);
    // A point on the diagonal of cell (0, 0) and on the grid's left edge.
    const QPoint diagonal = device(1.25, 0.125);
    bool found = false;
    // The slanted line may be rasterised one row off the computed point, so its neighbours above
    // and below count too.
    for (int dy = -1; dy <= 1; ++dy)
        found |= QColor(image.pixel(diagonal.x(), diagonal.y() + dy)) == QColor(1, 2, 3);
    EXPECT_TRUE(found);
    // B = 0.6 lies between the grid rows 0.5 and 0.75, so only the vertical edge line can colour
    // this pixel.
    EXPECT_EQ(QColor(image.pixel(device(0.0, 0.6))), QColor(1, 2, 3));
}

TEST_F(RsmSurfaceTest, RangeZeroTakesTheFirstModelsOutputRange)
{
    load(kLinear);
    load(kWide);
    plot->display.rsm.range = 0;
    paint(1);
    EXPECT_DOUBLE_EQ(plot->display.rsm.zMin, 0.0);
    EXPECT_DOUBLE_EQ(plot->display.rsm.zMax, 1.0);
    plot->display.rsm.range = 1;
    paint(1);
    // Range 1 spans the computed values of both levels, 0..21 and 0..42. The tolerance is needed
    // because the second model's coefficients are rounded decimals.
    EXPECT_NEAR(plot->display.rsm.zMin, 0.0, 1e-9);
    EXPECT_NEAR(plot->display.rsm.zMax, 42.0, 1e-6);

    // The calibration offset moves the map as it moves the curves.
    ktf_slot(plot->levels[0].slot)->rsm->measuredShift = 100.0;
    paint(1);
    // The shift lifts the first model to 100..121, which now exceeds the second model's 42.
    EXPECT_NEAR(plot->display.rsm.zMax, 121.0, 1e-6);
}

TEST_F(RsmSurfaceTest, ThreeDViewStateAxesAndSorting)
{
    load(kLinear);
    plot->display.rsm.transform.view = {100.0, -50.0, 100.0};
    plot->display.rsm.noSortSingle = true;
    paint(2);
    // The negative view height is replaced by its absolute value and written back to the display.
    EXPECT_EQ(plot->display.rsm.transform.view.y, 50.0);
    EXPECT_EQ(rsm_lastSurface().state, 0);
    EXPECT_TRUE(rsm_lastSurface().sorted);
    // Axes first, with their nine texts in order.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded[0].kind, 'l');
    std::vector<QString> texts;
    for (const Recorded& r : recorded)
        if (r.kind == 't')
            texts.push_back(r.text);
    // Each axis adds its name, then its upper and its lower bound.
    EXPECT_EQ(texts, (std::vector<QString>{"A", "10", "0", "B", "1", "0", "Response", "21", "0"}));
    EXPECT_LT(lastOf('l'), firstOf('p'));
    EXPECT_TRUE(drawnWith.noSort); // one level: noSortSingle

    // State 1 (x and z negative) adds the axes after the surface.
    plot->display.rsm.transform.view = {-100.0, 50.0, -100.0};
    paint(2);
    EXPECT_EQ(rsm_lastSurface().state, 1);
    EXPECT_GT(firstOf('l'), lastOf('p'));

    struct Case {
        double x, z;
        int state;
    };
    // The signs of x and z alone pick the state; here only one of them is negative.
    for (const Case c : {Case{-1, 1, 2}, Case{1, -1, 3}}) {
        plot->display.rsm.transform.view = {c.x, 1.0, c.z};
        paint(2);
        EXPECT_EQ(rsm_lastSurface().state, c.state);
    }

    // Without the band flag: only band lines, and axes without texts.
    plot->flags[1] = 0;
    paint(2);
    EXPECT_EQ(firstOf('t'), recorded.size());
    EXPECT_EQ(firstOf('p'), recorded.size());
    EXPECT_LT(firstOf('o'), recorded.size());

    // Two levels are always depth-sorted.
    plot->flags[1] = RsmBands;
    load(kWide);
    paint(2);
    EXPECT_FALSE(drawnWith.noSort);
}

TEST_F(RsmSurfaceTest, DepthKeysPutTheFarthestFirst)
{
    RsmTriangle near;
    RsmTriangle far;
    for (int k = 0; k < 3; ++k) {
        near.normalised[k] = {0.1 * k, 0.0, 0.0};
        far.normalised[k] = {0.9, 0.9, 0.0};
    }
    // A result of -1 puts the first argument earlier, so far triangles are painted before near
    // ones.
    EXPECT_EQ(rsm_compare_depth(far, near), -1);
    EXPECT_EQ(rsm_compare_depth(near, far), 1);
    EXPECT_EQ(rsm_compare_depth(near, near), 0);
    EXPECT_DOUBLE_EQ(near.key, 0.0);
    // The comparisons above fill in the keys, so they must run first. The key is a squared
    // distance from the origin: 0.81 + 0.81 = 1.62 for far, and 0 for near, whose corner 0 lies on
    // the origin.
    EXPECT_DOUBLE_EQ(far.key, 1.62);
}

TEST_F(RsmSurfaceTest, DegenerateInputsDrawNothing)
{
    load(kLinear);
    // One colour: no band lies between levels.
    plot->display.rsm.contours.colours = SchemeFix;
    paint(1);
    EXPECT_EQ(rsm_lastSurface().levelsDrawn, 0);
    paint(2);
    EXPECT_EQ(rsm_lastSurface().levelsDrawn, 0);

    // Equal input bounds: no cells, no NaN.
    plot->display.rsm.contours.colours = SchemeRainbow;
    // The range is changed in the shared technology data, not in the model, so it has to be set
    // back before the next case.
    ktf_technology()->setInputRange(QStringLiteral("A"), 5.0, 5.0);
    paint(1);
    EXPECT_EQ(rsm_lastSurface().levelsDrawn, 0);
    paint(2);
    EXPECT_EQ(rsm_lastSurface().levelsDrawn, 0);

    // Both axes naming one input stop the surface.
    ktf_technology()->setInputRange(QStringLiteral("A"), 0.0, 10.0);
    plot->display.rsm.twoD.yName = QStringLiteral("A");
    paint(1);
    EXPECT_EQ(rsm_lastSurface().levelsDrawn, 0);
}

} // namespace
