// A 2D mesh picture is where a user first sees a structure: a region in the
// wrong colour, a hole filled in, the mesh lost under the fill, overlays in
// one colour or a node index from a bad file read out of bounds are all
// wrong in a way the user cannot see through. Checked by reading pixels back
// at points mapped with the plot's own mapping.

#include <zp2d/graphics/render/contours.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/testsupport/datalayer.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <testsupport/cpu_growth.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

const QRgb kWhite = qRgb(255, 255, 255);
constexpr int kSilicon = 1;
constexpr int kOxide = 2;
constexpr int kContact = 50;

QRgb materialColour(const char* name)
{
    return Zp5d::Settings::CMaterials::instance().findOrAddMaterial(QLatin1String(name)).color().value().rgb();
}

struct MeshDraw : ::testing::Test {
    PluginFixture fixture;
    QImage image{400, 400, QImage::Format_ARGB32};
    std::unique_ptr<Plot> plot;
    MeshRenderer renderer{fixture.plugin->monitor()};

    static void SetUpTestSuite()
    {
        MaterialInfo::add(kSilicon, QStringLiteral("Silicon"), 2);
        MaterialInfo::add(kOxide, QStringLiteral("Oxide"), 1);
        MaterialInfo::add(kContact, QStringLiteral("Contact"), 3);
    }

    void SetUp() override { image.fill(Qt::white); }

    // The unit square cut by its diagonals into 4 triangles: bottom and right
    // silicon, top and left oxide; a contact along the bottom and right edges
    // that is not an area.
    int unitSquare()
    {
        SlotBuilder b;
        b.points({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}})
            .region(kSilicon)
            .region(kOxide)
            .region(kContact)
            .triangle(0, 1, 4, 0)
            .triangle(1, 2, 4, 0)
            .triangle(2, 3, 4, 1)
            .triangle(3, 0, 4, 1);
        KTFStructure* s = b.data();
        s->regions[0].pointIds = {0, 1, 2, 4, 0};
        s->regions[1].pointIds = {2, 3, 0, 4, 2};
        s->regions[2].pointIds = {0, 1, 2};
        for (KTFRegion& r : s->regions) {
            r.pointIdCount = int(r.pointIds.size());
            r.closed = r.material != kContact;
        }
        for (int i = 0; i < 4; ++i) {
            s->triangles[size_t(i)].mark = i;
            s->trianglesAlt[size_t(i)].mark = i;
        }
        return b.slot();
    }

    Plot& makePlot(std::initializer_list<int> slots, int flags1)
    {
        plot = std::make_unique<Plot>();
        plot->setType(PlotTypeMesh);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        plot->width = image.width();
        plot->height = image.height();
        plot->flags[1] = flags1;
        return *plot;
    }

    void draw(int viewMode = ViewSolid, int solidKind = SolidMaterials)
    {
        plot->transformData();
        QPainter painter(&image);
        mesh_draw(&renderer, &painter, plot.get(), &viewMode, &solidKind);
    }

    QPoint at(double x, double y) const
    {
        QPoint p;
        grf_worldToDevicePoint(QPointF(x, y), &p, *plot, 0);
        return p;
    }
    QRgb pixel(double x, double y) const { return image.pixel(at(x, y)); }
    // Whether the colour is found within one pixel of the mapped point.
    bool near(double x, double y, QRgb colour, int reach = 1) const
    {
        const QPoint p = at(x, y);
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                if (image.pixel(p.x() + dx, p.y() + dy) == colour)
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
    QRgb meshColour() const { return Zp5d::Settings::CProperties::instance()->meshColor().value().rgb(); }
};

TEST_F(MeshDraw, RegionsInTheirMaterialColoursAndTheContactAsAnOpenThickLine)
{
    // Colours of the test's own: the ones a material takes when first met
    // depend on what the tests before this one met.
    const std::pair<const char*, QColor> colours[] = {
        {"Silicon", QColor(200, 40, 40)}, {"Oxide", QColor(40, 200, 40)}, {"Contact", QColor(40, 40, 200)}};
    for (const auto& [name, colour] : colours)
        Zp5d::Settings::CMaterials::instance().findOrAddMaterial(QLatin1String(name)).color().setValue(colour);
    makePlot({unitSquare()}, MeshShowMaterials);
    draw();
    const QRgb silicon = materialColour("Silicon");
    const QRgb oxide = materialColour("Oxide");
    const QRgb contact = materialColour("Contact");
    ASSERT_NE(silicon, oxide);
    ASSERT_NE(contact, silicon);
    EXPECT_EQ(pixel(0.5, 1.0 / 6), silicon); // centroid of the bottom triangle
    EXPECT_EQ(pixel(5.0 / 6, 0.5), silicon);
    EXPECT_EQ(pixel(0.5, 5.0 / 6), oxide);
    EXPECT_EQ(pixel(1.0 / 6, 0.5), oxide);
    // The contact runs along the bottom edge, 3 pixels wide, and is not closed
    // back along the diagonal.
    const QPoint bottom = at(0.5, 0.0);
    EXPECT_EQ(image.pixel(bottom), contact);
    EXPECT_EQ(image.pixel(bottom + QPoint(0, -1)), contact);
    EXPECT_NE(image.pixel(bottom + QPoint(0, -3)), contact);
    EXPECT_FALSE(near(0.25, 0.25, contact));
}

TEST_F(MeshDraw, MeshAboveOrBelowTheFillByPreference)
{
    for (bool under : {false, true}) {
        Zp5d::Settings::C1D2DDraw::instance().meshUnder().setValue(under);
        image.fill(Qt::white);
        makePlot({unitSquare()}, MeshShowMaterials | MeshShowMesh);
        draw();
        // The edge from (1, 0) to the centre lies inside silicon.
        EXPECT_EQ(near(0.75, 0.25, meshColour()), !under) << under;
        EXPECT_EQ(pixel(0.5, 1.0 / 6), materialColour("Silicon"));
    }
    Zp5d::Settings::C1D2DDraw::instance().meshUnder().setValue(false);
}

TEST_F(MeshDraw, OverlaidLevelsInSequenceColoursAndThreeDDrawsNothingFlat)
{
    SlotBuilder second;
    second.points({{0, 0}, {1, 0}, {1, 1}}).region(kSilicon).triangle(0, 1, 2, 0);
    makePlot({unitSquare(), second.slot()}, MeshShowMesh);
    draw();
    const Zp5d::Settings::CSequenceColors& sequence = Zp5d::Settings::CSequenceColors::instance();
    EXPECT_TRUE(near(0.75, 0.25, sequence.colorFor(0).rgb()));  // only level 0 has this edge
    EXPECT_TRUE(near(0.25, 0.25, sequence.colorFor(1).rgb()));  // both have this one; level 1 is drawn last
    EXPECT_FALSE(near(0.75, 0.25, meshColour()) && meshColour() != sequence.colorFor(0).rgb());

    image.fill(Qt::white);
    makePlot({unitSquare()}, MeshShowMaterials | MeshShowMesh | MeshShowEdges | MeshShowThreeD);
    draw();
    EXPECT_EQ(count(kWhite), image.width() * image.height());
}

TEST_F(MeshDraw, OutlinesInRegionColoursWhenMeshedAndInTheMeshColourWhenSolidAndMeshed)
{
    makePlot({unitSquare()}, MeshShowMesh);
    draw(ViewMeshed, SolidMaterials);
    EXPECT_TRUE(near(0.75, 0.25, materialColour("Silicon"))); // between the two silicon triangles
    EXPECT_TRUE(near(0.25, 0.75, materialColour("Oxide")));
    EXPECT_FALSE(near(0.75, 0.25, meshColour()));

    image.fill(Qt::white);
    draw(ViewSolidMeshed, SolidMaterials);
    EXPECT_TRUE(near(0.75, 0.25, meshColour()));
    EXPECT_TRUE(near(0.25, 0.75, meshColour()));
    EXPECT_EQ(count(materialColour("Silicon")), 0);

    // Without a view (printing) the modes read as 0: the mesh colour.
    image.fill(Qt::white);
    plot->transformData();
    QPainter painter(&image);
    mesh_draw(&renderer, &painter, plot.get(), nullptr, nullptr);
    painter.end();
    EXPECT_EQ(renderer.viewMode, 0);
    EXPECT_EQ(renderer.solidKind, 0);
    EXPECT_TRUE(near(0.25, 0.75, meshColour()));
}

TEST_F(MeshDraw, UserDataSelectorFillsEachTriangleInItsSequenceColour)
{
    const int slot = unitSquare();
    KTFStructure* s = ktf_slot(slot);
    for (auto* list : {&s->triangles, &s->trianglesAlt})
        (*list)[3].mark = -3; // a negative number from a file wraps to 27
    makePlot({slot}, MeshShowMaterials);
    plot->display.mesh.regions.selector = kSelectorUserData;
    draw();
    const Zp5d::Settings::CSequenceColors& sequence = Zp5d::Settings::CSequenceColors::instance();
    EXPECT_EQ(pixel(0.5, 1.0 / 6), sequence.colorFor(0).rgb());
    EXPECT_EQ(pixel(5.0 / 6, 0.5), sequence.colorFor(1).rgb());
    EXPECT_EQ(pixel(0.5, 5.0 / 6), sequence.colorFor(2).rgb());
    EXPECT_EQ(pixel(1.0 / 6, 0.5), sequence.colorFor(27).rgb());
    std::set<QRgb> used;
    for (int i : {0, 1, 2, 27})
        used.insert(sequence.colorFor(i).rgb());
    if (!used.count(meshColour())) {
        EXPECT_EQ(count(meshColour()), 0);
    }

    image.fill(Qt::white);
    plot->flags[1] |= MeshShowMesh;
    draw();
    if (!used.count(meshColour())) {
        EXPECT_GT(count(meshColour()), 0);
    }
}

TEST_F(MeshDraw, RegionMarkersTakeTheLevelsShape)
{
    makePlot({unitSquare()}, MeshShowMaterials);
    plot->display.mesh.regions.style = 2;
    draw();
    ASSERT_TRUE(fixture.plugin->monitor()->shiftTable);
    EXPECT_EQ(fixture.plugin->monitor()->shiftTable->markerShape, MarkerCross);
    // A cross has ink on its diagonals, away from the outline.
    const QPoint c = at(0.5, 0.5);
    const Plot::Area a = plot->plotArea();
    const int half = (a.right - a.left + 1) / 70 / 2;
    EXPECT_NE(image.pixel(c + QPoint(half - 1, half - 1)), kWhite);

    QPainter painter(&image);
    mesh_draw_regionPolygon(&renderer, &painter, *plot, 7, QPolygon(QVector<QPoint>{QPoint(50, 50), QPoint(60, 50)}), 2, true,
                            Qt::red);
    EXPECT_EQ(fixture.plugin->monitor()->shiftTable->markerShape, MarkerDiamond);
}

TEST_F(MeshDraw, BadIndicesFromAFileAreSkipped)
{
    const int slot = unitSquare();
    KTFStructure* s = ktf_slot(slot);
    for (auto* list : {&s->triangles, &s->trianglesAlt}) {
        (*list)[0].point1 = 1000000;
        (*list)[1].region = 77;
        (*list)[2].mark = -2147483647;
    }
    s->regions[0].pointIds.push_back(-5);
    s->regions[0].pointIdCount = 99;
    s->edges = {{0, 1000000, 0}, {0, 2, 0}};
    s->edgeCount = 2;
    for (int selector : {-101, kSelectorUserData, kSelectorTriangle}) {
        makePlot({slot}, MeshShowMaterials | MeshShowMesh | MeshShowEdges | MeshShowPointCloud);
        plot->display.mesh.regions.selector = selector;
        testing::internal::CaptureStderr();
        draw(ViewMeshed);
        testing::internal::GetCapturedStderr();
    }
    // A device list left empty by a failed transform: nothing is read.
    plot->levels[0].devicePoints.clear();
    QPainter painter(&image);
    int mode = ViewMeshed;
    int kind = SolidMaterials;
    testing::internal::CaptureStderr();
    mesh_draw(&renderer, &painter, plot.get(), &mode, &kind);
    testing::internal::GetCapturedStderr();
}

// A mesh of a region for every cell, each of another name: the material
// fill finds each region's legend entry at once, not by a walk over the
// entries. (The regions have no outlines, so the fill draws nothing and
// only the finding is timed.)
TEST_F(MeshDraw, TheMaterialFillFindsTheLegendEntriesOfManyRegionsInLinearTime)
{
    const Zp5d::Registry saved = Zp5d::registry();
    Zp5d::registry().provide<PlotDescribeRegionKind>([](KTFRegion* region, int, QString* text, QColor* colour) {
        *text = QString::number(region->material);
        *colour = QColor(Qt::red);
    });
    constexpr int64_t kSmall = 2000, kFactor = 8;
    std::unique_ptr<Plot> plots[2];
    for (int k = 0; k < 2; ++k) {
        SlotBuilder b;
        b.points({{0, 0}, {1, 0}, {0, 1}});
        for (int64_t r = 0; r < (k == 0 ? kSmall : kSmall * kFactor); ++r)
            b.region(int(r)).triangle(0, 1, 2, int(r));
        makePlot({b.slot()}, MeshShowMaterials);
        plots[k] = std::move(plot);
    }
    std::string unmatched;
    auto fill = [&](int64_t regions) {
        plot = std::move(plots[regions == kSmall ? 0 : 1]);
        testing::internal::CaptureStderr();
        draw();
        unmatched += testing::internal::GetCapturedStderr();
        plots[regions == kSmall ? 0 : 1] = std::move(plot);
    };
    EXPECT_LT(ZpTest::cpuGrowth(fill, kSmall, kFactor), kFactor * ZpTest::kNearLinearMargin);
    EXPECT_EQ(unmatched, ""); // every region found its entry
    Zp5d::registry() = saved;
}

TEST_F(MeshDraw, NoMeshAndUnknownRegionMessages)
{
    SlotBuilder b;
    b.points({{0, 0}, {1, 0}, {0, 1}}).region(kSilicon);
    makePlot({b.slot()}, MeshShowMesh);
    testing::internal::CaptureStderr();
    draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No mesh present!\n");

    const int slot = unitSquare();
    makePlot({slot}, MeshShowMaterials);
    ktf_slot(slot)->regions[1].material = 9999; // described as "(unknown material)"
    const Zp5d::Registry saved = Zp5d::registry();
    Zp5d::registry().provide<PlotDescribeRegionKind>([](KTFRegion* region, int, QString* text, QColor* colour) {
        *text = QStringLiteral("m%1").arg(region->material);
        *colour = QColor(Qt::red);
    });
    plot->transformData();
    QStringList names;
    std::vector<QColor> colours;
    ASSERT_GT(plot->regionLegendItems(names, colours), 0);
    // A region described differently at drawing time than in the legend
    // (the legend asks first, once per region).
    static int calls;
    calls = 0;
    Zp5d::registry().provide<PlotDescribeRegionKind>([](KTFRegion* region, int, QString* text, QColor*) {
        const bool legend = calls++ < 3;
        *text = region->material == 9999 && !legend ? QStringLiteral("other")
                                                    : QStringLiteral("m%1").arg(region->material);
    });
    testing::internal::CaptureStderr();
    draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't get color for region 'other'\n");
    Zp5d::registry() = saved;
}

TEST_F(MeshDraw, ReversedXAxisNumbersRunRightToLeft)
{
    makePlot({unitSquare()}, 0);
    plot->flags[0] = GeneralXAxis | GeneralYAxis;
    std::vector<std::pair<int, double>> forward;
    std::vector<std::pair<int, double>> reversed;
    for (bool flip : {false, true}) {
        plot->axisFlipped[0] = flip;
        ASSERT_EQ(plot->isAxisReversed(0), flip);
        std::vector<std::pair<int, double>>& out = flip ? reversed : forward;
        const Plot::Area a = plot->plotArea();
        const TextRecorder previous = setTextRecorder([&](const DrawnText& t) {
            if (t.kind == TextAxisNumbers && t.at.y() > a.bottom)
                out.push_back({t.at.x(), t.text.toDouble()});
        });
        QPainter painter(&image);
        mesh_draw_axes(&painter, *plot);
        setTextRecorder(previous);
    }
    ASSERT_GE(forward.size(), 2u);
    ASSERT_EQ(forward.size(), reversed.size());
    std::sort(forward.begin(), forward.end());
    std::sort(reversed.begin(), reversed.end());
    EXPECT_LT(forward.front().second, forward.back().second);
    EXPECT_GT(reversed.front().second, reversed.back().second);
    EXPECT_EQ(forward.front().second, reversed.back().second);
    EXPECT_EQ(forward.back().second, reversed.front().second);
}

// A ramp 0 .. 10 along x over a ribbon of triangles.
int ramp(int columns)
{
    SlotBuilder b;
    std::vector<KTFPoint> points;
    for (int i = 0; i <= columns; ++i) {
        points.push_back({10.0 * i / columns, 0.0});
        points.push_back({10.0 * i / columns, 1.0});
    }
    KTFStructure* s = b.data();
    b.region(kSilicon);
    s->points = points;
    s->pointCount = int(points.size());
    ktf_setextent(s);
    for (int i = 0; i < columns; ++i) {
        b.triangle(2 * i, 2 * i + 2, 2 * i + 3, 0);
        b.triangle(2 * i, 2 * i + 3, 2 * i + 1, 0);
    }
    b.nodes(0);
    std::vector<double> values;
    for (const KTFPoint& p : points)
        values.push_back(p.x);
    b.quantity(9001, values);
    return b.slot();
}

TEST_F(MeshDraw, BandsOfARampAndTheLevelLinesAlone)
{
    makePlot({ramp(7)}, MeshShowContours);
    ContourSet& set = plot->display.mesh.contours[0];
    set.quantity = 9001;
    set.autoMin = set.autoMax = false;
    set.minValue = 0.0;
    set.maxValue = 10.0;
    set.steps = 12;
    set.fill = 1;
    set.colours = SchemeBlueToRed;
    draw();
    std::vector<QColor> colours;
    ASSERT_EQ(contourColours(set, 0, colours), 12);
    EXPECT_EQ(pixel(4.5, 0.5), colours[5].rgb());
    EXPECT_EQ(pixel(0.5, 0.5), colours[1].rgb());
    EXPECT_EQ(pixel(9.7, 0.2), colours[10].rgb());

    image.fill(Qt::white);
    set.fill = 0;
    draw();
    EXPECT_EQ(pixel(4.5, 0.5), kWhite);
    EXPECT_TRUE(near(4.0, 0.5, colours[5].rgb()) || near(4.0, 0.5, colours[4].rgb()));
    // One line per level inside the ribbon: at 4.0 inked, half way not.
    for (int k = 1; k < 10; ++k)
        EXPECT_NE(pixel(k + 0.5, 0.5), colours[size_t(k + 1)].rgb()) << k;
}

TEST_F(MeshDraw, TooFewStepsDrawNothing)
{
    makePlot({ramp(3)}, MeshShowContours);
    ContourSet& set = plot->display.mesh.contours[0];
    set.quantity = 9001;
    for (int steps : {2, 1, 0, -4}) {
        set.steps = steps;
        image.fill(Qt::white);
        testing::internal::CaptureStderr();
        draw();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(kWhite), image.width() * image.height()) << steps;
    }
}

// A field over a grid of n x n squares cut in two, the points shaken a
// little (a fixed seed) so that band pieces take every shape; shuffled, the
// triangles come in no order of place (a file may list them so).
// A grid of n x n squares, its inner points moved by up to `shake` of a
// square, with a smooth field; with a step, the field is rounded to the
// nearest of 0.1 + k x step (the levels of a set from 0.1 up by the step).
// With edges, every seventh point's value is the next of them in turn.
int shakenGrid(int n, double shake, bool shuffled = false, double step = 0.0, double shift = 0.0,
               const std::vector<double>& edges = {})
{
    SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kSilicon);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-shake, shake);
    std::vector<double> values;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const bool edge = i == 0 || j == 0 || i == n || j == n;
            const double x = (i + (edge ? 0.0 : offset(random))) / n;
            const double y = (j + (edge ? 0.0 : offset(random))) / n;
            s->points.push_back({x, y});
            const double v = std::sin(3.0 * x) * std::cos(2.0 * y) + x * y;
            values.push_back(step > 0.0 ? 0.1 + (double(std::lround((v - 0.1) / step - shift)) + shift) * step : v);
            if (!edges.empty() && values.size() % 7 == 0)
                values.back() = edges[values.size() / 7 % edges.size()];
        }
    }
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            triangles.push_back({a, a + 1, a + n + 2});
            triangles.push_back({a, a + n + 2, a + n + 1});
        }
    }
    if (shuffled)
        std::shuffle(triangles.begin(), triangles.end(), random);
    for (const std::array<int, 3>& t : triangles)
        b.triangle(t[0], t[1], t[2], 0);
    b.nodes(0);
    b.quantity(9002, values);
    return b.slot();
}

// Slivers a fraction of the plot long whose tips lie on the mesh's right
// edge or on its lower and upper edges, their bases a few pixels to one
// side of the tip: Qt's outline of such a sliver inks one pixel past the
// tip (right of it, or below it). Fillers are triangles of no area at the
// top left corner, enough of them to band the layer in strips.
int slivers(int fillers = 0)
{
    SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kSilicon);
    std::vector<double> values;
    auto add = [&](KTFPoint tip, KTFPoint base, KTFPoint across) {
        const int at = int(s->points.size());
        s->points.push_back(tip);
        s->points.push_back(base);
        s->points.push_back({base.x + across.x, base.y + across.y});
        for (int c = 0; c < 3; ++c)
            values.push_back(0.3 + 0.02 * (at / 3 % 40));
        b.triangle(at, at + 1, at + 2, 0);
    };
    for (double length : {0.1, 0.15}) {
        for (int j = -12; j <= 12; ++j) {
            const double side = 0.0025 * j;
            add({1.0, 0.5}, {1.0 - length, 0.5 + side}, {0.0, 0.005});
            add({0.5, 0.0}, {0.5 + side, length}, {0.005, 0.0});
            add({0.5, 1.0}, {0.5 + side, 1.0 - length}, {0.005, 0.0});
        }
    }
    // A corner for the extent, so that the slivers' tips lie on its edges.
    s->points.push_back({0.0, 0.0});
    values.push_back(0.0);
    s->points.push_back({0.0, 1.0});
    values.push_back(0.5);
    for (int i = 0; i < fillers; ++i)
        b.triangle(int(s->points.size()) - 1, int(s->points.size()) - 1, int(s->points.size()) - 1, 0);
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    b.nodes(0);
    b.quantity(9002, values);
    return b.slot();
}

struct ContourPaint : MeshDraw {
    int viewMode = ViewSolid;
    int solidKind = SolidMaterials;

    ContourSet& bands(int slot)
    {
        makePlot({slot}, MeshShowContours);
        ContourSet& set = plot->display.mesh.contours[0];
        set.quantity = 9002;
        set.steps = 31;
        set.fill = 1;
        set.colours = SchemeBlueToRed;
        // A range inside the field's, so that both outer bands show.
        set.autoMin = set.autoMax = false;
        set.minValue = 0.1;
        set.maxValue = 1.2;
        return set;
    }

    // The picture as the view paints it into an image of the size.
    QImage painted(QSize size)
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        plot->width = size.width();
        plot->height = size.height();
        plot->transformData();
        QPainter painter(&picture);
        mesh_draw(&renderer, &painter, plot.get(), &viewMode, &solidKind);
        return picture;
    }

    // The world coordinate in the middle of those the mapping puts on
    // device coordinate d along the axis (of a mesh whose extent is the
    // unit square).
    static double worldAt(const GrfMapping& mapping, int axis, int d)
    {
        auto device = [&](double w) {
            return axis == 0 ? mapping.polygonPoint(w, 0.5).x() : mapping.polygonPoint(0.5, w).y();
        };
        const bool rising = device(1.0) > device(0.0);
        auto first = [&](int target) { // the least (rising) or greatest w mapping at or past target
            double before = rising ? -1.0 : 2.0, past = rising ? 2.0 : -1.0;
            for (int step = 0; step < 60; ++step) {
                const double middle = (before + past) / 2.0;
                (device(middle) < target ? before : past) = middle;
            }
            return past;
        };
        return (first(d) + first(d + 1)) / 2.0;
    }

    // The same picture in one direct pass: drawn through a painter moved by
    // whole pixels, where no kept layer and no strips are used.
    QImage onePass(QSize size)
    {
        constexpr int kShift = 3;
        QImage wide(size.width() + kShift, size.height(), QImage::Format_ARGB32);
        wide.fill(Qt::white);
        plot->width = size.width();
        plot->height = size.height();
        plot->transformData();
        {
            QPainter painter(&wide);
            painter.translate(kShift, 0);
            mesh_draw(&renderer, &painter, plot.get(), &viewMode, &solidKind);
        }
        return wide.copy(kShift, 0, size.width(), size.height());
    }
};

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    // Rows of the painted pictures' format, whose words are the pixels,
    // compared in place: a pan row compares hundreds of thousands of pixels
    // dozens of times, and pixel() by pixel() took most of its time.
    const bool wordRows = a.format() == QImage::Format_ARGB32 && b.format() == QImage::Format_ARGB32;
    const size_t rowBytes = size_t(a.width()) * sizeof(QRgb);
    for (int y = 0; y < a.height(); ++y) {
        if (wordRows) {
            const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            if (std::memcmp(ra, rb, rowBytes) == 0)
                continue;
            for (int x = 0; x < a.width(); ++x)
                n += ra[x] != rb[x];
            continue;
        }
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

// After a paint, every kind of change shows in the repaint, which is the
// picture a single direct pass paints: nothing of the earlier paint survives
// that the change touches.
TEST_F(ContourPaint, RepaintAfterAChangeIsTheFreshPicture)
{
    struct Case {
        const char* name;
        std::function<void(ContourPaint&, ContourSet&, QSize&)> change;
    };
    const Case cases[] = {
        {"data",
         [](ContourPaint& t, ContourSet&, QSize&) {
             KTFStructure* s = ktf_slot(t.plot->levels[0].slot);
             for (auto& records : s->nodeValues)
                 for (KTFNodeValues& r : records)
                     r.values.back() = 1.5 - r.values.back();
         }},
        // The automatic range taken again from the changed data, not kept.
        {"data of the automatic range",
         [](ContourPaint& t, ContourSet& set, QSize&) {
             set.autoMin = set.autoMax = true;
             t.painted(QSize(400, 400));
             KTFStructure* s = ktf_slot(t.plot->levels[0].slot);
             for (auto& records : s->nodeValues)
                 for (KTFNodeValues& r : records)
                     r.values.back() = 2.0 * r.values.back() + 0.5;
         }},
        {"levels", [](ContourPaint&, ContourSet& set, QSize&) { set.steps = 12; }},
        {"range",
         [](ContourPaint&, ContourSet& set, QSize&) {
             set.minValue = 0.2;
             set.maxValue = 0.9;
         }},
        {"colours", [](ContourPaint&, ContourSet& set, QSize&) { set.colours = SchemeGreens; }},
        // Not opaque: drawn from the kept cut straight onto the picture.
        {"translucent colours",
         [](ContourPaint&, ContourSet& set, QSize&) {
             set.colours = SchemeCustom;
             set.customColours = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 100), QColor(0, 0, 255, 160)};
         }},
        {"lines only", [](ContourPaint&, ContourSet& set, QSize&) { set.fill = 0; }},
        {"lowest band unfilled",
         [](ContourPaint&, ContourSet&, QSize&) { Zp5d::Settings::C1D2DDraw::instance().minContour().setValue(1); }},
        {"size", [](ContourPaint&, ContourSet&, QSize& size) { size = QSize(330, 270); }},
        {"pan",
         [](ContourPaint& t, ContourSet&, QSize&) {
             t.plot->setZoom(XYPair{t.plot->zoomOffset.x + 0.1, t.plot->zoomOffset.y + 0.05}, t.plot->zoomFactor);
         }},
        {"zoom",
         [](ContourPaint& t, ContourSet&, QSize&) {
             t.plot->setZoom(t.plot->zoomOffset, XYPair{t.plot->zoomFactor.x * 1.3, t.plot->zoomFactor.y * 1.3});
         }},
        // The kept cut drawn where the view now puts it: part of the mesh
        // beyond the plot's edges, and the whole mesh small.
        {"pan past the edge",
         [](ContourPaint& t, ContourSet&, QSize&) {
             t.plot->setZoom(XYPair{t.plot->zoomOffset.x - 0.45, t.plot->zoomOffset.y + 0.3}, t.plot->zoomFactor);
         }},
        {"zoom in on a corner",
         [](ContourPaint& t, ContourSet&, QSize&) {
             t.plot->setZoom(XYPair{t.plot->zoomOffset.x + 0.37, t.plot->zoomOffset.y + 0.21},
                             XYPair{t.plot->zoomFactor.x * 4.0, t.plot->zoomFactor.y * 4.0});
         }},
        {"zoom out",
         [](ContourPaint& t, ContourSet&, QSize&) {
             t.plot->setZoom(t.plot->zoomOffset, XYPair{t.plot->zoomFactor.x * 0.4, t.plot->zoomFactor.y * 0.4});
         }},
        // Data and view changed together.
        {"data and pan",
         [](ContourPaint& t, ContourSet&, QSize&) {
             KTFStructure* s = ktf_slot(t.plot->levels[0].slot);
             for (auto& records : s->nodeValues)
                 for (KTFNodeValues& r : records)
                     r.values.back() = 1.5 - r.values.back();
             t.plot->setZoom(XYPair{t.plot->zoomOffset.x + 0.1, t.plot->zoomOffset.y}, t.plot->zoomFactor);
         }},
    };
    auto& minContour = Zp5d::Settings::C1D2DDraw::instance().minContour();
    const int savedMinContour = minContour.value();
    const int slot = shakenGrid(24, 0.3);
    for (const Case& c : cases) {
        minContour.setValue(0);
        ContourSet& set = bands(slot);
        QSize size(400, 400);
        const QImage before = painted(size);
        EXPECT_EQ(differingPixels(painted(size), before), 0) << c.name << ": a repaint with nothing changed";
        c.change(*this, set, size);
        const QImage after = painted(size);
        const QImage fresh = onePass(size);
        EXPECT_EQ(differingPixels(after, fresh), 0) << c.name;
        EXPECT_NE(differingPixels(after, before), 0) << c.name << ": the change does not show";
        // Data changed in place is put back for the next case.
        if (c.change && std::strcmp(c.name, "data") == 0)
            c.change(*this, set, size);
        if (c.change && std::strcmp(c.name, "data of the automatic range") == 0) {
            KTFStructure* s = ktf_slot(plot->levels[0].slot);
            for (auto& records : s->nodeValues)
                for (KTFNodeValues& r : records)
                    r.values.back() = (r.values.back() - 0.5) / 2.0;
        }
        if (c.change && std::strcmp(c.name, "data and pan") == 0) {
            KTFStructure* s = ktf_slot(plot->levels[0].slot);
            for (auto& records : s->nodeValues)
                for (KTFNodeValues& r : records)
                    r.values.back() = 1.5 - r.values.back();
        }
    }
    minContour.setValue(savedMinContour);
    ktf_freeslot(slot);
}


// Paints after a move of the view alone reuse the digest of the data an
// earlier paint made; data written in place meanwhile are found by the check
// that follows such paints, and a plain paint then shows them. Data replaced
// (arrays of another place or size) show at once.
TEST_F(ContourPaint, DataWrittenInPlaceDuringMovesAreFoundByTheCheck)
{
    const int slot = shakenGrid(24, 0.3);
    bands(slot);
    const QSize size(400, 400);
    auto flip = [&] {
        for (auto& records : ktf_slot(slot)->nodeValues)
            for (KTFNodeValues& r : records)
                r.values.back() = 1.5 - r.values.back();
    };
    auto pan = [&](double dx) {
        plot->setZoom(XYPair{plot->zoomOffset.x + dx, plot->zoomOffset.y}, plot->zoomFactor);
    };
    const QImage before = painted(size);
    std::vector<ContourViewMove::Trusted> trusted;
    {
        const ContourViewMove moving(&trusted);
        pan(0.1);
        EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << "a move alone";
    }
    EXPECT_EQ(trusted.size(), 1u) << "one digest taken on trust";
    EXPECT_FALSE(mesh_contoursDataChanged(trusted)) << "a move writes nothing";

    flip();
    {
        const ContourViewMove moving(&trusted);
        pan(-0.1);
        painted(size);
    }
    EXPECT_TRUE(mesh_contoursDataChanged(trusted)) << "written in place";
    trusted.clear();
    const QImage checked = painted(size);
    EXPECT_EQ(differingPixels(checked, onePass(size)), 0) << "the plain paint after the check";
    EXPECT_NE(differingPixels(checked, before), 0) << "the change does not show";
    EXPECT_TRUE(trusted.empty()) << "a plain paint takes nothing on trust";

    // Replaced by arrays of their own: not trusted even while moving.
    {
        std::vector<std::vector<KTFNodeValues>> copy = ktf_slot(slot)->nodeValues;
        for (auto& records : copy)
            for (KTFNodeValues& r : records)
                r.values.back() = 1.5 - r.values.back();
        ktf_slot(slot)->nodeValues = std::move(copy);
        const ContourViewMove moving(&trusted);
        pan(0.05);
        const QImage replaced = painted(size);
        EXPECT_EQ(differingPixels(replaced, onePass(size)), 0) << "replaced data while moving";
        pan(-0.05);
        EXPECT_EQ(differingPixels(painted(size), before), 0) << "back where it began, with the first data";
    }
    EXPECT_FALSE(mesh_contoursDataChanged(trusted));
    ktf_freeslot(slot);
}

// Two plots of the same data; data written in place, then a move of the
// second: what that paint reads of the new data (its automatic range, its
// cut) must not be kept for the digest of the old data it took on trust,
// which the data have again once written back.
TEST_F(ContourPaint, WhatAPaintOnTrustReadsIsNotKeptForTheOldData)
{
    struct Case {
        const char* name;
        bool automaticRange;
    };
    const QSize size(400, 400);
    // The automatic range of the first data, scanned from a twin of them
    // (kept in its own slot, so that its data's digest is another).
    const int twin = shakenGrid(24, 0.3);
    double firstMin = 0.0;
    double firstMax = 0.0;
    {
        ContourSet& set = bands(twin);
        set.autoMin = set.autoMax = true;
        painted(size);
        firstMin = set.minValue;
        firstMax = set.maxValue;
    }
    for (const Case& c : {Case{"automatic range", true}, Case{"range by hand", false}}) {
        const int slot = shakenGrid(24, 0.3);
        bands(slot);
        std::unique_ptr<Plot> other = std::move(plot);
        ContourSet& set = bands(slot);
        set.autoMin = set.autoMax = c.automaticRange;
        KTFStructure* s = ktf_slot(slot);
        std::vector<double> first;
        for (auto& records : s->nodeValues)
            for (KTFNodeValues& r : records)
                first.push_back(r.values.back());
        auto write = [&](bool back) {
            size_t k = 0;
            for (auto& records : s->nodeValues)
                for (KTFNodeValues& r : records) {
                    r.values.back() = back ? first[k] : 2.0 * first[k] + 0.5;
                    ++k;
                }
        };
        std::swap(plot, other);
        painted(size); // the other plot digests the first data
        std::swap(plot, other);

        write(false);
        std::vector<ContourViewMove::Trusted> trusted;
        {
            const ContourViewMove moving(&trusted);
            plot->setZoom(XYPair{plot->zoomOffset.x + 0.1, plot->zoomOffset.y}, plot->zoomFactor);
            painted(size);
        }
        write(true); // back, exactly
        EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << c.name << ": the first data again";
        if (c.automaticRange) {
            EXPECT_EQ(set.minValue, firstMin) << "the range of the written data kept for the first";
            EXPECT_EQ(set.maxValue, firstMax) << "the range of the written data kept for the first";
        }
        EXPECT_FALSE(mesh_contoursDataChanged(trusted)) << c.name << ": nothing for the check to find";
        ktf_freeslot(slot);
    }
    ktf_freeslot(twin);
}

// A level whose count of points stops short of its list: the triangles
// with a corner past the count have no device point there and are left
// out, as one pass leaves them out, inside the plot as at its edges.
TEST_F(ContourPaint, CornersPastTheLevelsPointCountAreLeftOut)
{
    const int n = 40;
    const int slot = shakenGrid(n, 0.3);
    ktf_slot(slot)->pointCount -= 3 * (n + 1); // the top three rows of points
    bands(slot);
    for (const QSize size : {QSize(400, 400), QSize(900, 700)}) {
        const QImage picture = painted(size);
        EXPECT_EQ(differingPixels(picture, onePass(size)), 0) << size.width();
        // The rows left out leave the plot's top white.
        const GrfMapping m(*plot, 0, 0);
        const QPoint top = m.polygonPoint(0.5, 0.99);
        EXPECT_EQ(picture.pixel(top), kWhite) << size.width();
    }
    ktf_freeslot(slot);
}

// Triangles that share no corner: a block of the cut has three corners
// to a triangle, as many as a block may have.
TEST_F(ContourPaint, TrianglesSharingNoCornerPaintWhatOnePassPaints)
{
    SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kSilicon);
    const int n = 60;
    std::vector<double> values;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(0.0, 0.3);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = double(i) / n, y = double(j) / n, d = 0.9 / n;
            const KTFPoint p[3] = {{x + jitter(random) * d, y}, {x + d, y + jitter(random) * d}, {x, y + d}};
            for (const KTFPoint& q : p) {
                s->points.push_back(q);
                values.push_back(std::sin(3.0 * q.x) * std::cos(2.0 * q.y) + q.x * q.y);
            }
        }
    s->pointCount = int(s->points.size());
    ktf_setextent(s);
    for (int k = 0; k < n * n; ++k)
        b.triangle(3 * k, 3 * k + 1, 3 * k + 2, 0);
    b.nodes(0);
    b.quantity(9002, values);
    bands(b.slot());
    for (const QSize size : {QSize(400, 400), QSize(1200, 1100)}) {
        EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << size.width();
        plot->setZoom(XYPair{plot->zoomOffset.x + 0.01, plot->zoomOffset.y}, plot->zoomFactor);
        EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << size.width() << " moved";
    }
    ktf_freeslot(b.slot());
}

// A pan by whole pixels moves the kept layer with the view and inks again
// only what the view uncovered and the shapes the move may change (near the
// image's edges, across the plot's, with a corner truncated otherwise): the
// picture is, pixel for pixel, what one pass paints, for steps of every
// size and direction, one after another, on axes reversed or not, past the
// plot's edges and back, on a mesh finer than the pixels, a coarse one and
// one whose triangles come in no order, with bands and with lines.
TEST_F(ContourPaint, WholePixelPansPaintWhatOnePassPaints)
{
    struct Mesh {
        int n;
        double shake;
        bool shuffled;
        QSize size;
    };
    const Mesh meshes[] = {{110, 0.4, false, QSize(420, 380)},
                           {110, 0.4, true, QSize(420, 380)},
                           {7, 0.3, false, QSize(400, 360)},
                           {260, 0.4, false, QSize(300, 260)}};
    const QPoint steps[] = {{1, 0},    {0, 1},   {-1, -1}, {17, 0},  {-17, 5},  {0, -40},
                            {150, 0},  {-3, 90}, {13, -7}, {-250, 0}, {600, 0}, {-600, 30},
                            {40, 40},  {-2, 0}};
    // Moves the view by whole pixels of the plot at the size.
    auto pan = [&](QPoint step, QSize size) {
        plot->width = size.width();
        plot->height = size.height();
        const GrfMapping mapping(*plot, 0, 0);
        plot->setZoom(XYPair{plot->zoomOffset.x + step.x() / (mapping.width * mapping.zoomX),
                             plot->zoomOffset.y + step.y() / (mapping.height * mapping.zoomY)},
                      plot->zoomFactor);
    };
    for (const Mesh& mesh : meshes) {
        const int slot = shakenGrid(mesh.n, mesh.shake, mesh.shuffled);
        ContourSet& set = bands(slot);
        for (const bool reversed : {false, true}) {
            for (const int fill : {1, 0}) {
                if (fill == 0 && mesh.n != 110)
                    continue;
                set.fill = fill;
                plot->axisFlipped[0] = plot->axisFlipped[1] = reversed;
                plot->resetZoom();
                plot->setZoom(XYPair{0.2, 0.25}, XYPair{1.8, 1.8});
                QImage before = painted(mesh.size);
                for (const QPoint& step : steps) {
                    pan(step, mesh.size);
                    const QImage after = painted(mesh.size);
                    const std::string name = std::to_string(mesh.n) + (mesh.shuffled ? " shuffled" : "")
                                             + (reversed ? " reversed" : "") + (fill ? "" : " lines") + " step "
                                             + std::to_string(step.x()) + "," + std::to_string(step.y());
                    EXPECT_EQ(differingPixels(after, onePass(mesh.size)), 0) << name;
                    EXPECT_NE(differingPixels(after, before), 0) << name << ": the pan does not show";
                    before = after;
                }
            }
        }
        plot->axisFlipped[0] = plot->axisFlipped[1] = false;
        ktf_freeslot(slot);
    }
}

// A plot of many triangles is cut in parts, kept in blocks of neighbours and
// banded in strips of rows at once; the strips paint, pixel for pixel, what
// one pass paints, with pieces of every size crossing the strips' edges and
// overlapping in every order, whatever the order the triangles come in, and
// so do they after a pan or a zoom, drawing the kept cut where the view now
// puts it.
TEST_F(ContourPaint, StripsPaintWhatOnePassPaints)
{
    const struct {
        double shake;
        bool shuffled;
    } meshes[] = {{0.0, false}, {0.4, false}, {0.4, true}};
    for (const auto& mesh : meshes) {
        const int slot = shakenGrid(110, mesh.shake, mesh.shuffled); // 24,200 triangles
        ContourSet& set = bands(slot);
        for (int fill : {1, 0}) {
            set.fill = fill;
            const QSize size(420, 380);
            plot->resetZoom();
            const QImage strips = painted(size);
            const std::string name =
                std::to_string(mesh.shake) + (mesh.shuffled ? " shuffled " : " ") + std::to_string(fill);
            EXPECT_EQ(differingPixels(strips, onePass(size)), 0) << name;
            EXPECT_NE(differingPixels(strips, QImage(size, QImage::Format_ARGB32)), 0);
            plot->setZoom(XYPair{plot->zoomOffset.x + 0.0625, plot->zoomOffset.y - 0.03}, plot->zoomFactor);
            const QImage panned = painted(size);
            EXPECT_EQ(differingPixels(panned, onePass(size)), 0) << name << " pan";
            EXPECT_NE(differingPixels(panned, strips), 0);
            plot->setZoom(plot->zoomOffset, XYPair{plot->zoomFactor.x * 1.25, plot->zoomFactor.y * 1.25});
            const QImage zoomed = painted(size);
            EXPECT_EQ(differingPixels(zoomed, onePass(size)), 0) << name << " zoom";
            EXPECT_NE(differingPixels(zoomed, panned), 0);
        }
        ktf_freeslot(slot);
    }
    // Big pieces too: a coarse mesh drawn large.
    const int slot = shakenGrid(6, 0.3);
    bands(slot);
    EXPECT_EQ(differingPixels(painted(QSize(600, 500)), onePass(QSize(600, 500))), 0);
    ktf_freeslot(slot);
    // And pieces of a pixel or two, as a mesh denser than the pixels gives,
    // at the plot's edges as well.
    const int fine = shakenGrid(260, 0.4); // 135,200 triangles
    bands(fine);
    const QSize small(300, 260);
    EXPECT_EQ(differingPixels(painted(small), onePass(small)), 0);
    plot->setZoom(XYPair{plot->zoomOffset.x + 0.13, plot->zoomOffset.y + 0.07},
                  XYPair{plot->zoomFactor.x * 1.6, plot->zoomFactor.y * 1.6});
    EXPECT_EQ(differingPixels(painted(small), onePass(small)), 0) << "zoomed";
    ContourSet& set = plot->display.mesh.contours[0];
    set.colours = SchemeCustom;
    set.customColours = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 100), QColor(0, 0, 255, 160)};
    EXPECT_EQ(differingPixels(painted(small), onePass(small)), 0) << "translucent";
    ktf_freeslot(fine);
    // And a mesh wholly left of or above the plot area, its far edge on the
    // column or row just outside it, whose slivers ink one pixel past their
    // tips into the area: its blocks are not culled and reach the first
    // strip. Then, banded in strips, the mesh's lower edge on every row of
    // the area in turn, so on the last row of each strip but the last: the
    // blocks ending there reach the next strip, which their slivers ink.
    //
    // Puts the mesh's right (axis 0) or lower (axis 1) edge on the device
    // coordinate by moving the view along the axis; false if none does.
    auto placeEdge = [&](int axis, int edge, XYPair zoom) {
        auto edgeAt = [&](double offset) {
            plot->resetZoom();
            plot->setZoom(axis == 0 ? XYPair{offset, 0.0} : XYPair{0.0, offset}, zoom);
            plot->transformData();
            int far = std::numeric_limits<int>::min();
            for (const QPoint& p : plot->levels[0].devicePoints)
                far = std::max(far, axis == 0 ? p.x() : p.y());
            return far;
        };
        double below = -3.0, above = 3.0;
        if (edgeAt(below) > edgeAt(above))
            std::swap(below, above);
        if (edgeAt(below) >= edge || edgeAt(above) < edge)
            return false;
        for (int step = 0; step < 60; ++step) {
            const double middle = (below + above) / 2.0;
            (edgeAt(middle) < edge ? below : above) = middle;
        }
        return edgeAt(above) == edge;
    };
    for (int axis : {0, 1}) {
        const char* name = axis == 0 ? "left of the area" : "above the area";
        const int beside = slivers();
        bands(beside);
        const QSize size(400, 400);
        plot->width = size.width();
        plot->height = size.height();
        const Plot::Area area = plot->plotArea();
        ASSERT_TRUE(placeEdge(axis, (axis == 0 ? area.left : area.top) - 1, XYPair{1.0, 1.0})) << name;
        const QImage kept = painted(size);
        const QImage reference = onePass(size);
        int inked = 0;
        for (int k = axis == 0 ? area.top : area.left; k <= (axis == 0 ? area.bottom : area.right); ++k)
            inked += reference.pixel(axis == 0 ? QPoint(area.left, k) : QPoint(k, area.top)) != kWhite;
        EXPECT_GT(inked, 0) << name << ": no sliver inks past its tip, the case shows nothing";
        EXPECT_EQ(differingPixels(kept, reference), 0) << name;
        ktf_freeslot(beside);
    }
    {
        const int striped = slivers(20000); // enough triangles that the layer is banded in strips
        bands(striped);
        const QSize size(200, 120);
        plot->width = size.width();
        plot->height = size.height();
        // The bands are clipped to the frame.
        const Plot::Area area = plot->frameArea();
        for (int row = area.top + 16; row < area.bottom; ++row) {
            ASSERT_TRUE(placeEdge(1, row, XYPair{1.0, 4.0})) << row;
            const QImage kept = painted(size);
            const QImage reference = onePass(size);
            int inked = 0;
            for (int x = area.left; x <= area.right; ++x)
                inked += reference.pixel(x, row + 1) != kWhite;
            EXPECT_GT(inked, 0) << "no sliver inks past its tip below row " << row;
            EXPECT_EQ(differingPixels(kept, reference), 0) << "lower edge on row " << row;
        }
        ktf_freeslot(striped);
    }
}

// One block of tiny triangles with more distinct corners than the loop
// sixteen at a time holds in its registers (64): ribbons of triangles two
// pixels tall, 80 corners in all. Such a block is inked by the loops that
// read its corners from memory, and paints what one pass paints.
TEST_F(ContourPaint, ABlockOfMoreCornersThanTheWidestLoopHoldsPaintsWhatOnePassPaints)
{
    SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kSilicon);
    b.points({{0.0, 0.0}, {1.0, 1.0}}); // the extent, and so the mapping
    bands(b.slot());
    const QSize size(200, 200);
    plot->width = size.width();
    plot->height = size.height();
    plot->transformData();
    const GrfMapping mapping(*plot, 2, -1);
    const Plot::Area area = plot->plotArea();
    // Eight ribbons of eight triangles (ten corners each), each ribbon in a
    // band of its own; 64 triangles, the most of one block.
    constexpr int kRibbons = 8;
    constexpr int kRibbonTriangles = 8;
    std::vector<double> values(2, 0.0);
    std::vector<QPoint> device;
    for (int ribbon = 0; ribbon < kRibbons; ++ribbon) {
        const QPoint origin(area.left + 40 + ribbon % 2 * 9, area.top + 40 + ribbon * 3);
        const int first = int(s->points.size());
        for (int k = 0; k < kRibbonTriangles + 2; ++k) {
            const QPoint p = origin + QPoint(k / 2, k % 2);
            device.push_back(p);
            s->points.push_back({worldAt(mapping, 0, p.x()), worldAt(mapping, 1, p.y())});
            values.push_back(0.15 + 0.13 * ribbon);
        }
        for (int k = 0; k < kRibbonTriangles; ++k)
            b.triangle(first + k, first + k + 1, first + k + 2, 0);
    }
    s->pointCount = int(s->points.size());
    ASSERT_EQ(s->pointCount - 2, 80);
    b.nodes(0);
    b.quantity(9002, values);
    plot->transformData();
    for (size_t i = 0; i < device.size(); ++i)
        ASSERT_EQ(plot->levels[0].devicePoints[int(i) + 2], device[i]) << i;
    const QImage reference = onePass(size);
    int inked = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            inked += reference.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, kRibbons * kRibbonTriangles);
    EXPECT_EQ(differingPixels(painted(size), reference), 0);
    ktf_freeslot(b.slot());
}

// A mesh finer than the pixels: most triangles lie within two pixels each
// way and take the quick path of such triangles, which must ink what Qt
// inks for them, where the strips meet, along the plot area's edges (the
// mesh panned across each), with the lowest band unfilled and in every
// image size the strips divide differently.
TEST_F(ContourPaint, TrianglesFinerThanThePixelsPaintWhatOnePassPaints)
{
    struct View {
        const char* name;
        double dx, dy, zoom;
    };
    const View views[] = {
        {"whole", 0.0, 0.0, 1.0},
        {"across the left and top edges", -0.31, -0.23, 1.0},
        {"across the right and bottom edges", 0.27, 0.35, 1.0},
        {"zoomed off the centre", 0.11, -0.07, 1.7},
        {"zoomed out", 0.0, 0.0, 0.55},
    };
    auto& minContour = Zp5d::Settings::C1D2DDraw::instance().minContour();
    const int savedMinContour = minContour.value();
    const int slot = shakenGrid(240, 0.45); // 115,200 triangles
    bands(slot);
    for (const QSize size : {QSize(230, 190), QSize(263, 241)}) {
        for (int unfilled : {0, 1}) {
            minContour.setValue(unfilled);
            for (const View& v : views) {
                plot->resetZoom();
                plot->setZoom(XYPair{plot->zoomOffset.x + v.dx, plot->zoomOffset.y + v.dy},
                              XYPair{plot->zoomFactor.x * v.zoom, plot->zoomFactor.y * v.zoom});
                const QImage strips = painted(size);
                EXPECT_EQ(differingPixels(strips, onePass(size)), 0)
                    << v.name << ", " << size.width() << "x" << size.height() << (unfilled ? ", lowest unfilled" : "");
            }
        }
    }
    minContour.setValue(savedMinContour);
    ktf_freeslot(slot);

    // Values on the levels, filled with level lines: a triangle with a
    // corner on a level is a whole piece that draws a line as well. And
    // values halfway between the levels: a level crosses an edge at its
    // middle, which rounds to one end or the other only by the polygon's
    // own arithmetic.
    for (const double shift : {0.0, 0.5}) {
        const int onLevels = shakenGrid(240, 0.45, false, (1.2 - 0.1) / (31 - 2), shift);
        ContourSet& set = bands(onLevels);
        set.outline = 1;
        const QSize size(230, 190);
        for (const View& v : views) {
            plot->resetZoom();
            plot->setZoom(XYPair{plot->zoomOffset.x + v.dx, plot->zoomOffset.y + v.dy},
                          XYPair{plot->zoomFactor.x * v.zoom, plot->zoomFactor.y * v.zoom});
            EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0)
                << v.name << (shift == 0.0 ? ", values on the levels" : ", values halfway between the levels");
        }
        ktf_freeslot(onLevels);
    }

    // Values at the edges of what a double holds among the fine mesh's:
    // not numbers, infinite, denormal, signed zeros, the range's own ends,
    // huge ones, and ones whose edge arithmetic's products pass the largest
    // double.
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double denormal = std::numeric_limits<double>::denorm_min();
        const double largest = std::numeric_limits<double>::max();
        const int edgy = shakenGrid(120, 0.45, false, 0.0, 0.0,
                                    {std::nan(""), inf, -inf, denormal, -denormal, 0.0, -0.0, 0.1, 1.2, 1e300,
                                     -1e300, 1e308, -1e308, largest, -largest});
        bands(edgy);
        const QSize size(230, 190);
        for (const View& v : {views[0], views[3]}) {
            plot->resetZoom();
            plot->setZoom(XYPair{plot->zoomOffset.x + v.dx, plot->zoomOffset.y + v.dy},
                          XYPair{plot->zoomFactor.x * v.zoom, plot->zoomFactor.y * v.zoom});
            EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << v.name << ", values at the edges";
        }
        ktf_freeslot(edgy);
    }

    // And every placement of three corners in a box of 2 x 2 pixels, well
    // inside the area and across each of its edges: the box on the area's
    // last column or row, half out of it, and half out on the left and top.
    SlotBuilder b;
    KTFStructure* s = b.data();
    b.region(kSilicon);
    b.points({{0.0, 0.0}, {1.0, 1.0}}); // the extent, and so the mapping
    const int tiny = b.slot();
    bands(tiny);
    const QSize size(400, 400);
    plot->width = size.width();
    plot->height = size.height();
    plot->transformData();
    // The world coordinate in the middle of those the mesh's mapping puts on
    // device coordinate d along the axis.
    const GrfMapping mapping(*plot, 2, -1);
    auto worldOf = [&](int axis, int d) { return worldAt(mapping, axis, d); };
    const Plot::Area area = plot->plotArea();
    // Each placement (two bits of corner offsets a corner) in seven boxes:
    // inside, at the right edge (ending on the last column, and half out),
    // half out on the left, likewise at the bottom and the top. Where two
    // boxes meet, the later one's band is higher and so is what shows.
    struct Box {
        QPoint at;
        int code;
        int kind;
    };
    std::vector<Box> boxes;
    for (int code = 0; code < 64; ++code) {
        const int along = 3 * code;
        int kind = 0;
        boxes.push_back({{area.left + 20 + code % 16 * 5, area.top + 20 + code / 16 * 5}, code, kind++});
        for (int x0 : {area.right - 1, area.right, area.left - 1})
            boxes.push_back({{x0, area.top + 2 + along}, code, kind++});
        for (int y0 : {area.bottom - 1, area.bottom, area.top - 1})
            boxes.push_back({{area.left + 2 + along, y0}, code, kind++});
    }
    ASSERT_LT(area.top + 2 + 3 * 63 + 1, area.bottom - 1);
    ASSERT_LT(area.left + 2 + 3 * 63 + 1, area.right - 1);
    auto offset = [](const Box& box, int c) { return QPoint(box.code >> (2 * c) & 1, box.code >> (2 * c + 1) & 1); };
    std::vector<double> values(2, 0.0);
    for (const Box& box : boxes) {
        for (int c = 0; c < 3; ++c) {
            const QPoint p = box.at + offset(box, c);
            s->points.push_back({worldOf(0, p.x()), worldOf(1, p.y())});
            values.push_back(0.15 + 0.15 * box.kind);
        }
        b.triangle(int(s->points.size()) - 3, int(s->points.size()) - 2, int(s->points.size()) - 1, 0);
    }
    s->pointCount = int(s->points.size());
    b.nodes(0);
    b.quantity(9002, values);
    plot->transformData();
    for (size_t i = 0; i < boxes.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(plot->levels[0].devicePoints[int(2 + 3 * i) + c], boxes[i].at + offset(boxes[i], c)) << i;
    EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << "every placement in a 2 x 2 box";
    ktf_freeslot(tiny);

    // The same triangles inside, with values so far from the levels that an
    // edge point's arithmetic overflows (a product past the largest double,
    // the difference across the edge finite): drawn as the direct pass
    // draws them, not from the triangle's corners.
    {
        SlotBuilder h;
        KTFStructure* hs = h.data();
        h.region(kSilicon);
        h.points({{0.0, 0.0}, {1.0, 1.0}});
        std::vector<double> huge(2, 0.0);
        for (const Box& box : boxes) {
            if (box.kind != 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                const QPoint p = box.at + offset(box, c);
                hs->points.push_back({worldOf(0, p.x()), worldOf(1, p.y())});
                huge.push_back(c == 1 ? -5e307 : 1e308);
            }
            h.triangle(int(hs->points.size()) - 3, int(hs->points.size()) - 2, int(hs->points.size()) - 1, 0);
        }
        hs->pointCount = int(hs->points.size());
        h.nodes(0);
        h.quantity(9002, huge);
        const int overflowing = h.slot();
        bands(overflowing);
        EXPECT_EQ(differingPixels(painted(size), onePass(size)), 0) << "values that overflow the edge arithmetic";
        ktf_freeslot(overflowing);
    }
}

} // namespace
