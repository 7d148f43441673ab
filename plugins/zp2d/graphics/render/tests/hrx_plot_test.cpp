// HRX table plots: curves and families, the lines and stitched triangles of
// the surface, the band a map pixel gets, the colour raster, the scatter
// fallback, the 3D list order and tables that would hang or read past rows.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/hrxplot.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/testsupport/paintharness.h>
#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/render/surface3dlist.h>
#include <zp2d/graphics/transform.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;

// qRgb gives an alpha of 255, so a pixel equals this only if it is opaque white; a transparent one
// counts as different.
const QRgb kWhite = qRgb(255, 255, 255);

// One table column for table(): values[r] is the cell of row r. A non-empty valid is indexed by
// the same r, so it must be at least as long as values.
struct Column {
    QString name;
    std::vector<double> values;
    std::vector<bool> valid{}; // empty: all valid
};

// One call on the 3D list. kind is 'm' marker, 't' text, 'l' line, 'p' filled polygon or 'o'
// outlined polygon; corners is the number of points passed.
struct Recorded {
    char kind;
    int corners;
};
// Stands in for the real 3D list and notes calls instead of drawing. It writes through pointers
// into the fixture, because the list itself is handed over in a unique_ptr and the notes must
// still be readable after the paint.
struct RecordingList : Surface3DList {
    std::vector<Recorded>* out;
    GRF3DTransform* drawnWith;
    RecordingList(std::vector<Recorded>* o, GRF3DTransform* t) : out(o), drawnWith(t) {}
    void addMarker(const GRF3DCoord&, const QColor&) override { out->push_back({'m', 1}); }
    void addText(const GRF3DCoord&, const QString&, const QColor&, int) override { out->push_back({'t', 1}); }
    void addLine(const GRF3DCoord&, const GRF3DCoord&, const QColor&) override { out->push_back({'l', 2}); }
    void addPolygon(const GRF3DCoord*, int count, const QColor&, bool filled) override
    {
        out->push_back({filled ? 'p' : 'o', count});
    }
    // Nothing is rendered; the transform is copied so that a test can check the noSort flag the
    // paint chose.
    void draw(QPainter*, const Plot&, const GRF3DTransform& t, bool) override { *drawnWith = t; }
};

// Each test fills a table, picks a display with surface() or curves(), and calls paint(). It then
// checks pixels of image, the recorded 3D calls, the recorded texts or the report from
// hrx_lastSurface(). That report describes the latest paint, so read it before painting again.
struct HrxPlotTest : ::testing::Test {
    PluginFixture fixture;
    Plot* plot = new Plot;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::vector<Recorded> recorded;
    GRF3DTransform drawnWith;
    Surface3DListMaker previous;
    std::vector<DrawnText> texts;
    TextRecorder previousRecorder;

    void SetUp() override
    {
        Zp5d::Settings::CProperties::instance()->font().setValue(QFont(QStringLiteral("DejaVu Sans"), 10));
        fixture.show(plot);
        plot->setType(PlotTypeHrx);
        // All drawing flags start cleared, so a test sees only the parts it switches on itself.
        plot->flags = {0, 0};
        // Every new list empties recorded, so after several paints it holds only the calls made
        // since the last list was created.
        previous = setSurface3DListMaker([this] {
            recorded.clear();
            return std::make_unique<RecordingList>(&recorded, &drawnWith);
        });
        previousRecorder = setTextRecorder([this](const DrawnText& t) { texts.push_back(t); });
    }
    void TearDown() override
    {
        // Both hooks capture this. Left installed, they would be called with a fixture that no
        // longer exists once the next test paints.
        setSurface3DListMaker(previous);
        setTextRecorder(previousRecorder);
    }

    // Puts the columns into a new slot and adds it to the plot as a further level, so a second
    // call gives a plot with two levels. A column's position in the argument is its index, which
    // filterColumn and redIndex refer to.
    int table(const std::vector<Column>& columns)
    {
        const int slot = ktf_newslot();
        KTFStructure* s = ktf_slot(slot);
        s->loadType = KTFLoadHrx;
        s->xAxisFlag = s->yAxisFlag = true;
        s->columns->columns = std::make_unique<std::vector<KTFColumn>>();
        for (size_t k = 0; k < columns.size(); ++k) {
            KTFColumn c;
            c.index = int(k);
            c.name = columns[k].name;
            for (size_t r = 0; r < columns[k].values.size(); ++r)
                c.cells.push_back({int(r), columns[k].values[r], columns[k].valid.empty() || columns[k].valid[r]});
            c.cellCount = int(c.cells.size());
            s->columns->columns->push_back(c);
        }
        plot->addLevel(slot, QString());
        return slot;
    }
    // x, y in {0, 1, 2}, z = x + 10 y, r/g/b columns.
    int grid()
    {
        std::vector<double> x, y, z, r, g, b;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // x runs fastest, so the rows of one x are not adjacent: x = 0 sits in rows 0, 3
                // and 6. Building lines has to gather them by value. z spans 0 to 22, and the
                // point (2, 1) gets z = 12 and the colour (200, 100, 7).
                x.push_back(i);
                y.push_back(j);
                z.push_back(i + 10 * j);
                r.push_back(100 * i);
                g.push_back(100 * j);
                b.push_back(7);
            }
        return table({{"x", x}, {"y", y}, {"z", z}, {"r", r}, {"g", g}, {"b", b}});
    }
    // Mode 1 is the flat map and mode 2 the 3D view. The names go into both settings, so a test
    // may later change only the mode.
    void surface(int mode)
    {
        HrxDisplay& h = plot->display.hrx;
        h.mode = mode;
        h.twoD.xName = h.threeD.xName = QStringLiteral("x");
        h.twoD.yName = h.threeD.yName = QStringLiteral("y");
        h.threeD.zName = QStringLiteral("z");
    }
    // Selects the curve display, mode 0. Only the first yCount names are set here; ys must fit
    // into yNames, as nothing checks the size.
    void curves(const QString& x, std::vector<QString> ys)
    {
        HrxDisplay& h = plot->display.hrx;
        h.mode = 0;
        h.oneD.xName = x;
        for (size_t i = 0; i < ys.size(); ++i)
            h.oneD.yNames[i] = ys[i];
        h.oneD.yCount = int(ys.size());
    }
    void paint()
    {
        // Drops the texts of earlier paints, so that counts refer to this one alone.
        texts.clear();
        Zp2dTest::paintPlot(image, *plot);
    }
    // Pixel of a world point under the plot's present layout, so call it after paint(). The map
    // tests use the default scale of 2; the curve tests pass 0.
    QPoint device(double x, double y, int scale = 2)
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, y), &d, *plot, scale);
        return d;
    }
    QColor sequenceColour(int n)
    {
        QColor c;
        plot->sequenceStyle(0, n, &c, nullptr, nullptr);
        return c;
    }
};

TEST_F(HrxPlotTest, FamiliesSplitCurvesByNearlyEqualValues)
{
    EXPECT_TRUE(hrx_sameFamily(1.0, 1.0000000001));
    EXPECT_FALSE(hrx_sameFamily(1.0, 1.001));
    EXPECT_TRUE(hrx_sameFamily(0.0, 0.0));
    // The gap is only 2e-9, yet these are different families: closeness is judged against the size
    // of the values, not by a generous fixed tolerance.
    EXPECT_FALSE(hrx_sameFamily(1e-9, -1e-9));

    // Rows 0 and 2 have nearly equal f and form the first curve, (0, 5) and (2, 7); rows 1 and 3
    // form the second.
    table({{"x", {0, 1, 2, 3}}, {"y", {5, 6, 7, 8}}, {"f", {1.0, 2.0, 1.0000000001, 2.0}}});
    curves(QStringLiteral("x"), {QStringLiteral("y")});
    plot->display.hrx.oneD.familyName = QStringLiteral("f");
    std::vector<std::vector<QPointF>> c = hrx_curve_points(*plot, 0, 0);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], (std::vector<QPointF>{{0, 5}, {2, 7}}));
    EXPECT_EQ(c[1], (std::vector<QPointF>{{1, 6}, {3, 8}}));
    for (const char* none : {"NONE", "None", ""}) {
        plot->display.hrx.oneD.familyName = QString::fromLatin1(none);
        EXPECT_EQ(hrx_curve_points(*plot, 0, 0).size(), 1u) << none;
    }
    // A missing family column draws nothing.
    plot->display.hrx.oneD.familyName = QStringLiteral("g");
    EXPECT_TRUE(hrx_curve_points(*plot, 0, 0).empty());
}

TEST_F(HrxPlotTest, CurvePointsOrderValidityAndSwitches)
{
    table({{"x", {3, 2, 1, 0}}, {"y", {30, 20, 10, 0}, {true, true, false, true}}});
    curves(QStringLiteral("x"), {QStringLiteral("y")});
    plot->display.hrx.oneD.sortPoints = false;
    // Unsorted points keep the table's order. Row 2, the point (1, 10), is missing because its y
    // is invalid, and the curve simply continues with the next valid row.
    EXPECT_EQ(hrx_curve_points(*plot, 0, 0).front(), (std::vector<QPointF>{{3, 30}, {2, 20}, {0, 0}}));
    plot->display.hrx.oneD.sortPoints = true;
    EXPECT_EQ(hrx_curve_points(*plot, 0, 0).front(), (std::vector<QPointF>{{0, 0}, {2, 20}, {3, 30}}));

    // Both flags: the level's own switches; markers only leaves the
    // stretch between points empty.
    plot->flags[1] = HrxMarkers | HrxLines;
    plot->levels[0].symbolsOn = true;
    plot->levels[0].linesOn = false;
    paint();
    // a and b are neighbours on the sorted curve, so the pixel halfway between them lies on their
    // connecting line and away from both markers.
    const QPoint a = device(2, 20, 0);
    const QPoint b = device(3, 30, 0);
    EXPECT_EQ(QColor(image.pixel(a)), sequenceColour(0));
    EXPECT_EQ(image.pixel((a + b) / 2), kWhite);
    plot->levels[0].linesOn = true;
    paint();
    EXPECT_EQ(QColor(image.pixel((a + b) / 2)), sequenceColour(0));
}

TEST_F(HrxPlotTest, OneValidPointStillGetsItsMarker)
{
    // The second row is invalid, which leaves one point and no segment; only the marker can colour
    // the pixel checked below.
    table({{"x", {1, 2}}, {"y", {4, 5}, {true, false}}});
    curves(QStringLiteral("x"), {QStringLiteral("y")});
    plot->flags[1] = HrxMarkers;
    paint();
    EXPECT_EQ(hrx_curve_points(*plot, 0, 0).front().size(), 1u);
    EXPECT_NE(image.pixel(device(1, 4, 0)), kWhite);
}

TEST_F(HrxPlotTest, MixedScalesGetASecondLogarithmicAxis)
{
    table({{"x", {1, 2, 3}}, {"a", {1, 10, 100}}, {"b", {2, 20, 200}}, {"c", {5, 6, 7}}});
    curves(QStringLiteral("x"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The axis flags are needed here, since the test recognises a second axis by its texts.
    plot->flags = {GeneralXAxis | GeneralYAxis, HrxLines};
    // Texts right of the plot area (the area as this paint laid it out).
    auto rightTexts = [&] {
        // The area is fetched on every call because a paint with a second axis may lay the plot
        // out differently.
        const Plot::Area area = plot->plotArea();
        int n = 0;
        for (const DrawnText& t : texts)
            n += t.at.x() > area.right ? 1 : 0;
        return n;
    };
    paint();
    EXPECT_EQ(rightTexts(), 0); // all linear: one axis
    // a and b become logarithmic while c stays linear, so the two kinds of scale now occur
    // together.
    plot->display.hrx.oneD.yLog[0] = 1;
    plot->display.hrx.oneD.yLog[1] = 1;
    paint();
    EXPECT_GT(rightTexts(), 0); // mixed: the logarithmic second axis
    plot->display.hrx.oneD.yLog[2] = 1;
    paint();
    EXPECT_EQ(rightTexts(), 0); // all logarithmic: one axis again
}

TEST_F(HrxPlotTest, LinesAndStitchedTriangles)
{
    grid();
    surface(1);
    HrxDrawer drawer;
    hrx_build_lines(drawer, *plot);
    ASSERT_EQ(drawer.lines.size(), 3u);
    for (size_t l = 0; l < 3; ++l) {
        // Lines come out in ascending x, and within each line the rows ascend in y.
        EXPECT_EQ(drawer.lines[l].x, double(l));
        ASSERT_EQ(drawer.lines[l].rows.size(), 3u);
        for (size_t r = 0; r < 3; ++r)
            EXPECT_EQ(drawer.lines[l].rows[r][1], double(r));
    }
    const std::vector<HrxTriangle> t = hrx_stitch(drawer);
    // Per pair of lines A, B: (A0, B0, A1), (A1, B0, B1), (A1, B1, A2), (A2, B1, B2).
    std::vector<std::array<double, 6>> expected;
    for (int a = 0; a < 2; ++a) {
        const double b = a + 1;
        // For a = 0 the first two triangles are (0,0), (1,0), (0,1) and (0,1), (1,0), (1,1), which
        // together fill one grid square. Three rows per line give four triangles per pair, eight
        // in all.
        expected.push_back({double(a), 0, b, 0, double(a), 1});
        expected.push_back({double(a), 1, b, 0, b, 1});
        expected.push_back({double(a), 1, b, 1, double(a), 2});
        expected.push_back({double(a), 2, b, 1, b, 2});
    }
    ASSERT_EQ(t.size(), expected.size());
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t[i].corners[k].x, expected[i][size_t(2 * k)]);
            EXPECT_EQ(t[i].corners[k].y, expected[i][size_t(2 * k + 1)]);
            // z must have travelled with its own row: a corner at (1, 2) has to carry 21.
            EXPECT_EQ(t[i].corners[k].z, t[i].corners[k].x + 10 * t[i].corners[k].y);
        }
    }
}

TEST_F(HrxPlotTest, InvalidRowsAndTheFilter)
{
    // x = 0 has two rows and x = 1 has three, of which row 3, the point (1, 1), has an invalid z.
    table({{"x", {0, 0, 1, 1, 1}}, {"y", {0, 1, 0, 1, 2}}, {"z", {1, 2, 3, 4, 5}, {true, true, true, false, true}},
           {"f", {7, 7, 7, 7.0000001, 7}}});
    surface(1);
    HrxDrawer drawer;
    hrx_build_lines(drawer, *plot);
    ASSERT_EQ(drawer.lines.size(), 2u);
    EXPECT_EQ(drawer.lines[1].rows.size(), 2u); // the invalid row is absent
    plot->display.hrx.filter = true;
    // Index 3 is the column f. The four valid rows all hold 7 there, so each line keeps two rows.
    plot->display.hrx.filterColumn = 3;
    plot->display.hrx.filterValue = 7;
    // The drawer is reused, so building has to replace the earlier lines; if it appended, the
    // empty result expected further down could not come about.
    hrx_build_lines(drawer, *plot);
    EXPECT_EQ(drawer.lines[0].rows.size(), 2u);
    EXPECT_EQ(drawer.lines[1].rows.size(), 2u);
    // A filter column outside the rows matches nothing (and reads nothing).
    plot->display.hrx.filterColumn = 9;
    hrx_build_lines(drawer, *plot);
    EXPECT_TRUE(drawer.lines.empty());
}

TEST_F(HrxPlotTest, OneSharedXFallsBackToColouredPoints)
{
    // A single x makes a single line, and triangles need two neighbouring lines, so the three rows
    // are drawn as points instead.
    table({{"x", {1, 1, 1}}, {"y", {0, 1, 2}}, {"z", {0, 5, 10}}});
    surface(1);
    paint();
    EXPECT_EQ(hrx_lastSurface().scatterPoints, 3);
    EXPECT_TRUE(hrx_lastSurface().triangles.empty());
    EXPECT_NE(image.pixel(device(1, 1)), kWhite);
}

TEST_F(HrxPlotTest, MapPixelsTakeTheBandOfTheirMeanZ)
{
    grid();
    surface(1);
    plot->flags[1] = HrxBands;
    plot->display.hrx.contours.fill = 1;
    // Contour outlines are switched off so that they cannot recolour a pixel whose band is being
    // checked.
    plot->display.hrx.contours.outline = false;
    paint();
    EXPECT_EQ(plot->display.hrx.zMin, 0.0);
    EXPECT_EQ(plot->display.hrx.zMax, 22.0);
    const HrxSurfaceReport& r = hrx_lastSurface();
    ASSERT_EQ(r.triangles.size(), 8u);
    int checked = 0;
    for (const HrxTriangle& t : r.triangles) {
        const double cx = (t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3;
        const double cy = (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3;
        // z = x + 10 y is a plane, so the mean of three corner heights is also the height at the
        // centroid. Corners (0,0), (1,0), (0,1) have z 0, 1, 10 and a mean of about 3.67.
        const double mean = (t.values[0] + t.values[1] + t.values[2]) / 3;
        size_t band = 0;
        bool nearLevel = false;
        for (double l : r.bandLevels) {
            // The band is the number of levels below the mean: with levels 5 and 10, a mean of 7
            // lies in band 1.
            band += l < mean ? 1 : 0;
            nearLevel |= std::fabs(l - mean) < 0.05;
        }
        // Close to a level, rounding to a whole pixel could land in the neighbouring band, so such
        // triangles are left out.
        if (nearLevel)
            continue;
        ++checked;
        EXPECT_EQ(QColor(image.pixel(device(cx, cy))), r.colours[band]) << cx << "," << cy;
    }
    // Guards against a loop that skipped nearly everything and therefore proved nothing.
    EXPECT_GE(checked, 2);
}

TEST_F(HrxPlotTest, ColourRasterCellsAndCorners)
{
    grid();
    surface(1);
    HrxDisplay& h = plot->display.hrx;
    h.useCustomColours = true;
    h.redColour = QStringLiteral("r");
    h.greenColour = QStringLiteral("g");
    h.blueColour = QStringLiteral("b");
    h.granularity = 5;
    paint();
    const Plot::Area a = plot->plotArea();
    const int width = a.right - a.left + 1;
    // The area's bounds are inclusive, hence the + 1 in width. Adding 4 before dividing by 5
    // rounds up, so a partial cell at the edge counts: 501 pixels give 101 columns.
    EXPECT_EQ(hrx_lastSurface().rasterColumns, (width + 4) / 5);
    EXPECT_EQ(hrx_lastSurface().rasterCells, (width + 4) / 5 * ((a.bottom - a.top + 1 + 4) / 5));
    // The paint looked up the column name; r is the fourth column of grid().
    EXPECT_EQ(h.redIndex, 3);
    HrxDrawer drawer;
    hrx_build_lines(drawer, *plot);
    EXPECT_EQ(hrx_customColorAt(drawer.lines, 0, 1, 2.0, 0.0, h), QColor(200, 0, 7));
    EXPECT_EQ(hrx_customColorAt(drawer.lines, 0, 1, 0.0, 2.0, h), QColor(0, 200, 7));
    // Halfway between grid points the colour is interpolated: red lies between 0 and 100 along x,
    // green likewise along y.
    EXPECT_EQ(hrx_customColorAt(drawer.lines, 0, 1, 0.5, 0.5, h), QColor(50, 50, 7));
    // The corner cell at the plot area's top left: its clamped world point.
    QPointF w;
    grf_deviceToWorld(QPoint(a.left, a.top), &w, *plot, 2, -1, false);
    // One pixel in from the corner still belongs to the first 5 by 5 cell, which is filled with
    // the colour found at its corner.
    EXPECT_EQ(QColor(image.pixel(a.left + 1, a.top + 1)),
              hrx_customColorAt(drawer.lines, 0, 1, std::clamp(w.x(), 0.0, 2.0), std::clamp(w.y(), 0.0, 2.0), h));

    // A granularity of 0 would never advance; a small image keeps it quick.
    image = QImage(160, 120, QImage::Format_ARGB32);
    h.granularity = 0; // would never advance
    paint();
    const Plot::Area small = plot->plotArea();
    // With a granularity of 0 the raster steps one pixel at a time, so there are as many columns
    // as pixels across. The area is read again because the smaller image changed the layout.
    EXPECT_EQ(hrx_lastSurface().rasterColumns, small.right - small.left + 1);

    // A missing colour column: no raster, the bands instead.
    h.blueColour = QStringLiteral("nothing");
    plot->flags[1] = HrxBands;
    paint();
    EXPECT_EQ(hrx_lastSurface().rasterCells, 0);
    EXPECT_EQ(hrx_lastSurface().triangles.size(), 8u);
}

TEST_F(HrxPlotTest, RaggedLinesAndDuplicateRowsStayInside)
{
    // Line x = 1 has fewer rows than the first line; x = 0 repeats y = 1.
    table({{"x", {0, 0, 0, 0, 1, 1}}, {"y", {0, 1, 1, 2, 0, 1}}, {"r", {10, 20, 20, 30, 40, 50}},
           {"g", {0, 0, 0, 0, 0, 0}}, {"b", {0, 0, 0, 0, 0, 0}}, {"z", {0, 0, 0, 0, 0, 0}}});
    surface(1);
    HrxDisplay& h = plot->display.hrx;
    h.useCustomColours = true;
    h.redColour = QStringLiteral("r");
    h.greenColour = QStringLiteral("g");
    h.blueColour = QStringLiteral("b");
    paint(); // ASan: no read past the short line
    EXPECT_GT(hrx_lastSurface().rasterCells, 0);
    HrxDrawer drawer;
    hrx_build_lines(drawer, *plot);
    // The point lies exactly on the line x = 1, so the red of 30 at the end of line x = 0 must not
    // be mixed in.
    const QColor c = hrx_customColorAt(drawer.lines, 0, 1, 1.0, 2.0, h);
    EXPECT_EQ(c.red(), 50); // the short line's last row stands in
    // The two rows at y = 1 enclose an interval of no height, where interpolating would divide by
    // zero. Both hold red 20, so that is the only sensible answer.
    const QColor d = hrx_customColorAt(drawer.lines, 0, 1, 0.0, 1.0, h);
    EXPECT_EQ(d.red(), 20);
}

TEST_F(HrxPlotTest, ThreeDOrderAndSorting)
{
    grid();
    surface(2);
    plot->flags[1] = HrxBands;
    // The negative y is deliberate: the paint writes the view back, with -30 turned into 30.
    plot->display.hrx.transform.view = {100, -30, 100};
    paint();
    EXPECT_EQ(plot->display.hrx.transform.view.y, 30.0);
    EXPECT_EQ(hrx_lastSurface().quadrant, 0);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front().kind, 'l');
    // With sorting off, the order of the calls counts. In this quadrant lines are added before the
    // surface; from the opposite side, tested below, they come after it.
    EXPECT_TRUE(drawnWith.noSort);
    // Keys ascend from the far corner (x min, y min) in quadrant 0.
    const std::vector<HrxTriangle>& t = hrx_lastSurface().triangles;
    // Equal keys are allowed, since triangles may be equally far from the corner.
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_LE(t[i - 1].key, t[i].key);
    EXPECT_EQ(t.front().key, 0.0);

    plot->display.hrx.transform.view = {-100, 30, -100};
    paint();
    EXPECT_EQ(hrx_lastSurface().quadrant, 1);
    size_t lastPolygon = 0;
    // One past the last index means that no line has been found yet; the first 'l' replaces it and
    // later ones leave it alone.
    size_t firstLine = recorded.size();
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (recorded[i].kind == 'p')
            lastPolygon = i;
        if (recorded[i].kind == 'l' && firstLine == recorded.size())
            firstLine = i;
    }
    EXPECT_GT(firstLine, lastPolygon);

    grid(); // a second level
    paint();
    // Each surface orders its own triangles only, so with two levels sorting is turned back on.
    EXPECT_FALSE(drawnWith.noSort);
}

TEST_F(HrxPlotTest, MeshOfLargeTablesAndDegeneratePalettes)
{
    std::vector<double> x, y, z;
    for (int k = 0; k < 5000; ++k) {
        // This gives 50 x values and 100 y values; k = 123 becomes the point (23, 2).
        x.push_back(k % 50);
        y.push_back(k / 50);
        z.push_back(k);
    }
    table({{"x", x}, {"y", y}, {"z", z}});
    surface(1);
    plot->flags[1] = HrxMesh;
    // Keeps whatever the paint writes to stderr out of the test output. The capture must be ended
    // by the matching call, whose text is ignored.
    testing::internal::CaptureStderr();
    paint();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(hrx_lastSurface().meshCapped);
    // The mesh stops at 200 cells in each direction.
    EXPECT_EQ(hrx_lastSurface().meshCells, 200 * 200);

    // One colour: nothing banded, nothing divided by zero.
    plot->display.hrx.contours.colours = SchemeFix;
    plot->flags[1] = HrxBands;
    paint();
    EXPECT_EQ(hrx_lastSurface().levelsDrawn, 0);
    // Only the mode changes; surface(1) already set the column names for the 3D view as well.
    plot->display.hrx.mode = 2;
    paint();
    EXPECT_EQ(hrx_lastSurface().levelsDrawn, 0);
}

TEST_F(HrxPlotTest, MeshOfOneRowDrawsNothing)
{
    // A single row spans no range in x or y, so there is nothing to divide into mesh cells.
    table({{"x", {1}}, {"y", {2}}, {"z", {3}}});
    surface(1);
    plot->flags[1] = HrxMesh;
    paint();
    EXPECT_EQ(hrx_lastSurface().meshCells, 0);
}

} // namespace
