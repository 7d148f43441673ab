// The pseudo-3D views: the object list must land every corner where the two
// turns put it (set files store view points for exactly these turns), paint
// back to front, and undo its XOR preview bit for bit; the relief must band,
// clip and box the mesh data without overrunning or dividing by zero.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/grf3d.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/render/surface3d.h>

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

// Records what the 3D painter puts on the screen and checks it in three layers: the object list
// alone, the clipping of single triangles, and the relief of a whole mesh. An observer installed
// by the list fixture copies each painted object into this record, with its device points and its
// corners before the turns. The relief fixture builds on that one, makes a small mesh with known
// heights, draws it and searches the same record. The record grows with each paint, so a test that
// paints directly must clear it between pictures.
struct Painted {
    int kind;
    bool filled;
    QColor colour;
    std::vector<QPoint> points;
    QString text;
    std::vector<GRF3DCoord> corners; // normalised list space, before the turns
};

struct List3d : ::testing::Test {
    PluginFixture fixture;
    // The odd size gives a centre of 347 / 2 = 173 after truncation.
    QImage image{347, 347, QImage::Format_ARGB32};
    Plot plot;
    std::vector<Painted> painted;
    Grf3dPaintObserver previous;

    void SetUp() override
    {
        image.fill(Qt::white);
        plot.width = image.width();
        plot.height = image.height();
        // The observer captures this, so TearDown has to put the previous one back before the
        // fixture goes away.
        previous = setGrf3dPaintObserver([this](const grf3d_object& o, const QPoint* p, int n) {
            painted.push_back({o.kind, o.filled, o.colour, std::vector<QPoint>(p, p + n), o.text,
                               std::vector<GRF3DCoord>(o.corners, o.corners + o.cornerCount)});
        });
    }
    void TearDown() override { setGrf3dPaintObserver(previous); }

    // Paints to the fixture's image unless a target is given. Antialiasing is off so that pixels
    // can be compared exactly.
    void paint(grf3d_list& list, const GRF3DTransform& t, QImage* target = nullptr)
    {
        QImage& img = target ? *target : image;
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing, false);
        grf3d_draw(&list, &painter, plot, QRect(0, 0, 347, 347), t, false);
    }
};

TEST_F(List3d, OriginMapsToTheCentreAndAPlanViewPutsCornersWhereTheTurnsSay)
{
    grf3d_list single;
    grf3d_addMarker(&single, {5, 5, 5}, Qt::black);
    GRF3DTransform t;
    paint(single, t);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].points[0], QPoint(173, 173)); // a flat list maps to the origin

    painted.clear();
    grf3d_list list;
    // The extents are 10, 10 and 5. The list scales each axis to -100..100 on its own, hence the
    // factors 20, 20 and 40 below.
    const GRF3DCoord inputs[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 5}};
    for (const GRF3DCoord& c : inputs)
        grf3d_addMarker(&list, c, Qt::black);
    t.view = {0, 100, 0};
    paint(list, t);
    ASSERT_EQ(painted.size(), 4u);
    // Half the space diagonal of the scaled cube, sqrt(3 * 100 * 100) = 173.2. Scaling by it keeps
    // the cube inside the picture however it is turned.
    const double s = std::sqrt(30000.0);
    // Looking straight down gives a quarter turn, so vv becomes -d and the height v drops out of
    // the picture.
    const double a2 = std::atan2(100.0, 0.0);
    for (int i = 0; i < 4; ++i) {
        const double h = 20.0 * inputs[i].x - 100;
        const double d = 20.0 * inputs[i].y - 100;
        const double v = 40.0 * inputs[i].z - 100;
        const double vv = v * std::cos(a2) - d * std::sin(a2);
        // Maps -s..s to 0..347 and flips the vertical axis. Corner (0, 0, 0) has h = -100 and vv =
        // 100 and lands at (73, 73).
        const QPoint expected(int(0 + (h + s) * 347 / (2 * s)), int(0 + 347 - (vv + s) * 347 / (2 * s)));
        // One pixel in total is allowed for different rounding in the painter.
        EXPECT_LE((painted[size_t(i)].points[0] - expected).manhattanLength(), 1) << i;
    }
    // Seen from above, input y runs down the screen and x to the right.
    EXPECT_LT(painted[0].points[0].x(), painted[1].points[0].x());
    EXPECT_GT(painted[2].points[0].y(), painted[0].points[0].y());
}

TEST_F(List3d, OnlyPerspectiveOneChangesThePictureAndAnEmptyListIsSilent)
{
    auto render = [this](int perspective) {
        QImage img(347, 347, QImage::Format_ARGB32);
        img.fill(Qt::white);
        grf3d_list list;
        const GRF3DCoord square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
        grf3d_addPolygon(&list, square, 4, Qt::red, true);
        GRF3DTransform t;
        t.perspective = perspective;
        paint(list, t, &img);
        return img;
    };
    // Value 2 must behave like 0; only 1 turns the perspective on.
    EXPECT_EQ(render(0), render(2));
    EXPECT_NE(render(0), render(1));

    grf3d_list empty;
    painted.clear();
    testing::internal::CaptureStderr();
    // QImage shares its pixels until one copy is written to, so this keeps the state before the
    // paint.
    QImage before = image;
    paint(empty, GRF3DTransform());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(image, before);
    EXPECT_TRUE(painted.empty());
}

TEST_F(List3d, DepthOrderFillsFirstAtEqualKeysAndNoSortKeepsInsertion)
{
    auto order = [this](bool noSort, bool withNaN) {
        painted.clear();
        grf3d_list list;
        // Three equal corners are enough here, since only the depth key of this polygon matters.
        const GRF3DCoord near[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        const GRF3DCoord far[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        grf3d_addLine(&list, {0, 0, 0}, {1, 0, 0}, Qt::blue);        // key of the far corner
        grf3d_addPolygon(&list, far, 3, Qt::red, true);              // same key, filled
        grf3d_addPolygon(&list, near, 3, Qt::green, false);          // nearest
        // Comparisons with NaN are false both ways, which would break the ordering a sort relies
        // on; the list has to give such a key a definite place.
        if (withNaN)
            grf3d_addMarker(&list, {std::nan(""), 0, 0}, Qt::black);
        GRF3DTransform t;
        t.noSort = noSort;
        paint(list, t);
        std::vector<int> kinds;
        // Packs kind and fill into one number: 20 is a line, 31 a filled polygon, 30 an outline
        // and 0 a marker.
        for (const Painted& p : painted)
            kinds.push_back(p.kind * 10 + p.filled);
        return kinds;
    };
    EXPECT_EQ(order(true, false), (std::vector<int>{20, 31, 30}));
    // The line and the filled polygon share a key, and the fill goes first so that it does not
    // cover the line.
    EXPECT_EQ(order(false, false), (std::vector<int>{31, 20, 30}));
    const std::vector<int> withNaN = order(false, true);
    ASSERT_EQ(withNaN.size(), 4u);
    EXPECT_EQ(withNaN[0], 0); // a NaN key has its fixed place first
}

TEST_F(List3d, PreviewCubeTwiceRestoresTheImage)
{
    // The fixed seed gives the same noise in each run. Noise shows a wrongly restored pixel that a
    // plain background could hide.
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random() & 0xffffffu));
    const QImage original = image;
    GRF3DTransform t;
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&image);
        grf3d_list list;
        grf3d_drawPreviewCube(&list, &painter, plot, QRect(0, 0, 347, 347), t);
    }
    ASSERT_EQ(painted.size(), 6u);
    EXPECT_EQ(painted[0].colour, QColor(255, 0, 0));
    const QPoint a = painted[0].points[0];
    const QPoint b = painted[0].points[1];
    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    bool changed = false;
    // The middle of the edge is computed by integer division and may miss the drawn line by a
    // pixel, so the eight neighbours are searched too.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            changed = changed || image.pixel(mid + QPoint(dx, dy)) != original.pixel(mid + QPoint(dx, dy));
    EXPECT_TRUE(changed);
    EXPECT_NE(image, original);
    {
        // The second pass needs the same transform and rectangle: XOR with the same colour on the
        // same pixels gives back the old value.
        QPainter painter(&image);
        grf3d_list list;
        grf3d_drawPreviewCube(&list, &painter, plot, QRect(0, 0, 347, 347), t);
    }
    EXPECT_EQ(image, original);
}

// ---------------------------------------------------------------- clipping

TEST(Surface3dClip, CrossingsAndSplitTriangles)
{
    const ClipBox box{0, 0, 100, 100};
    double v = 0;
    struct Case {
        GRF3DCoord p0, p1;
        QPoint expected;
    } cases[] = {
        {{50, 50, 0}, {150, 50, 0}, {100, 50}},   // horizontal edge
        {{50, 50, 0}, {50, -20, 0}, {50, 0}},     // vertical edge
        {{50, 50, 0}, {80, 150, 0}, {65, 100}},   // leaves through the bottom
        {{50, 50, 0}, {150, 75, 0}, {100, 62}},   // through the side, truncated
        {{90, 90, 0}, {130, 110, 0}, {100, 100}}, // outside both ways: the corner
    };
    for (const Case& c : cases) {
        // The cast truncates. The edge to (150, 75) meets x = 100 halfway, at y = 62.5, and counts
        // as 62.
        const GRF3DCoord p = surface3d_crossing(c.p0, c.p1, box, 0.0, 10.0, &v);
        EXPECT_EQ(QPoint(int(p.x), int(p.y)), c.expected) << c.p1.x << "," << c.p1.y;
    }
    const GRF3DCoord p = surface3d_crossing({50, 50, 2}, {150, 50, 4}, box, 1.0, 3.0, &v);
    // The edge leaves the box halfway, so the value is 1 + (3 - 1) / 2 = 2 and the height 2 + (4 -
    // 2) / 2 = 3.
    EXPECT_DOUBLE_EQ(v, 2.0);
    EXPECT_DOUBLE_EQ(p.z, 3.0);

    // Clipping yields at most two triangles, stored as consecutive groups of three corners with
    // matching values.
    GRF3DCoord out[6];
    double values[6];
    const GRF3DCoord one[3] = {{50, 50, 0}, {150, 50, 0}, {50, 80, 0}}; // corner 1 outside
    const double vals[3] = {0.0, 10.0, 0.0};
    // With one corner outside, a four-sided piece remains, which takes two triangles.
    ASSERT_EQ(surface3d_clipTriangle(one, vals, box, out, values), 2);
    EXPECT_EQ(out[0].x, 50); // B kept, A replaced by P on B-A
    EXPECT_EQ(out[1].x, 100);
    EXPECT_EQ(out[1].y, 50);
    EXPECT_DOUBLE_EQ(values[1], 5.0);
    EXPECT_EQ(out[3].x, out[1].x); // then P, Q, C
    // Q lies halfway along the edge from (150, 50) to (50, 80).
    EXPECT_EQ(out[4].x, 100);
    EXPECT_EQ(out[5].y, 80);
    EXPECT_GT(values[4], 0.0);
    const GRF3DCoord two[3] = {{50, 50, 0}, {150, 50, 0}, {50, 150, 0}};
    // With two corners outside, the remaining tip is a single triangle with its new corners at
    // (100, 50) and (50, 100).
    ASSERT_EQ(surface3d_clipTriangle(two, vals, box, out, values), 1);
    EXPECT_EQ(out[1].x, 100);
    EXPECT_EQ(out[2].y, 100);
    const GRF3DCoord none[3] = {{150, 50, 0}, {250, 50, 0}, {150, 150, 0}};
    EXPECT_EQ(surface3d_clipTriangle(none, vals, box, out, values), 0);
}

// ---------------------------------------------------------------- relief

constexpr int kHeight = 301;

struct Relief : List3d {
    // The registry before the palettes are replaced.
    Zp5d::Registry previousRegistry;
    std::unique_ptr<Plot> mesh;
    MeshRenderer renderer{fixture.plugin->monitor()};

    void SetUp() override
    {
        // The base setup comes first because it installs the observer; its image is then replaced
        // by a larger one.
        List3d::SetUp();
        image = QImage(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        MaterialInfo::add(1, QStringLiteral("Silicon"), 2);
        // Taken before the palettes are provided, so that TearDown can put back the registry as it
        // was.
        previousRegistry = Zp5d::registry();
        const auto palette = [](std::vector<QColor>* out, int, int, int count) {
            out->clear();
            for (int i = 0; i < std::max(count, 2); ++i)
                out->push_back(QColor(i * 7 % 256, 255 - i * 5 % 256, 40 + i));
            return int(out->size());
        };
        Zp5d::registry().provide<PlotPaletteColorsForKind>(palette);
        Zp5d::registry().provide<PlotContourPaletteKind>(palette);
    }
    void TearDown() override
    {
        Zp5d::registry() = previousRegistry;
        List3d::TearDown();
    }

    // A 2 x 2 cell mesh over 0..14 with height x + y + shift.
    Plot& make(double shift, int cells = 2, double scale = 1.0)
    {
        // Each call builds a new slot and replaces the plot, so settings made on the earlier mesh,
        // and references to it, are gone afterwards.
        SlotBuilder b;
        std::vector<KTFPoint> pts;
        const double step = 14.0 / cells;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
                pts.push_back({i * step, j * step});
        KTFStructure* s = b.data();
        b.region(1);
        s->points = pts;
        s->pointCount = int(pts.size());
        ktf_setextent(s);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // Points are numbered row by row. With 2 cells a side, cell (1, 1) starts at p = 4
                // and splits into (4, 5, 8) and (4, 8, 7), which share the diagonal.
                const int p = j * (cells + 1) + i;
                b.triangle(p, p + 1, p + cells + 2, 0).triangle(p, p + cells + 2, p + cells + 1, 0);
            }
        b.nodes(0);
        std::vector<double> h;
        for (const KTFPoint& p : pts)
            h.push_back((p.x + p.y) * scale + shift);
        b.quantity(kHeight, h);
        mesh = std::make_unique<Plot>();
        mesh->setType(PlotTypeMesh);
        mesh->addLevel(b.slot(), QString());
        mesh->flags[0] = 0;
        mesh->flags[1] = MeshShowThreeD | MeshShowContours;
        mesh->display.mesh.threeD.quantity = kHeight;
        ContourSet& c = mesh->display.mesh.contours[0];
        c.quantity = kHeight;
        // A fixed range keeps the contour levels independent of shift and scale; 0..28 is the
        // height range of the default mesh.
        c.autoMin = c.autoMax = false;
        c.minValue = 0;
        c.maxValue = 28;
        c.steps = 30;
        return *mesh;
    }
    // Clears the record but not the image. The plot size is set before transformData and the
    // drawing, so both work with the size of the current image.
    void draw()
    {
        painted.clear();
        mesh->width = image.width();
        mesh->height = image.height();
        mesh->transformData();
        QPainter painter(&image);
        const int viewMode = ViewSolid, solidKind = SolidMaterials;
        mesh_draw(&renderer, &painter, mesh.get(), &viewMode, &solidKind);
    }
    QColor background() const { return Zp5d::Settings::CProperties::instance()->backgroundColor().value(); }
    // The box walls are filled with the background colour, which tells them apart from the surface
    // pieces in palette colours.
    int walls() const
    {
        int n = 0;
        for (const Painted& p : painted)
            n += p.kind == Grf3dPolygon && p.filled && p.colour == background();
        return n;
    }
};

TEST_F(Relief, BandsLevelsAndTheViewPointWrittenBack)
{
    make(-1.0, 2, 30.0 / 28.0); // values -1 .. 29: every band from below 0 to above 28 is met
    mesh->display.mesh.threeD.transform.view = {50, -80, 50};
    draw();
    // As with the response surface, a negative view height comes back positive.
    EXPECT_EQ(mesh->display.mesh.threeD.transform.view.y, 80.0);
    std::set<QRgb> bands;
    for (const Painted& p : painted)
        if (p.kind == Grf3dPolygon && p.filled && p.colour != background())
            bands.insert(p.colour.rgb());
    EXPECT_EQ(bands.size(), 30u); // 29 levels make 30 bands
    EXPECT_EQ(walls(), 9);        // frame, side and back: 3 polygons each
    // Nothing outside the plot area.
    const Plot::Area a = mesh->plotArea();
    // SetUp filled the image with white, so any other colour out here means that something was
    // painted past the plot area.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < a.left || x > a.right || y < a.top || y > a.bottom) {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
}

TEST_F(Relief, BoxFlagsAndTheFloorMesh)
{
    make(0.0);
    mesh->display.mesh.threeD.boxFlags = 0;
    draw();
    EXPECT_EQ(walls(), 0);
    ASSERT_FALSE(painted.empty());

    mesh->display.mesh.threeD.boxFlags = 0x10;
    draw();
    ASSERT_FALSE(painted.empty());
    // 8 triangles on the floor come first, as 3-corner outlines.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(painted[size_t(i)].kind, Grf3dPolygon) << i;
        EXPECT_FALSE(painted[size_t(i)].filled) << i;
        EXPECT_EQ(painted[size_t(i)].points.size(), 3u) << i;
    }
    EXPECT_TRUE(painted[8].filled);

    // An all-negative surface: the box reaches up to 0.
    make(-100.0);
    // The heights are now -100..-72, and the fixed contour range has to move with them.
    mesh->display.mesh.contours[0].minValue = -100;
    mesh->display.mesh.contours[0].maxValue = -72;
    draw();
    bool zeroTick = false;
    for (const Painted& p : painted)
        zeroTick = zeroTick || (p.kind == Grf3dText && p.text == QStringLiteral("0"));
    EXPECT_TRUE(zeroTick);
}

TEST_F(Relief, FarQuadrantsVisitTheTrianglesBackward)
{
    make(0.0);
    mesh->display.mesh.threeD.boxFlags = 0;
    // Every value below the first level: one piece per triangle, in the
    // order the triangles are visited.
    mesh->display.mesh.contours[0].minValue = 100;
    mesh->display.mesh.contours[0].maxValue = 200;
    // Returns the surface pieces in painting order. Their corners are in list space, before the
    // turns, so pieces from different view points can be compared directly.
    auto pieces = [this](GRF3DCoord view) {
        mesh->display.mesh.threeD.transform.view = view;
        draw();
        std::vector<std::vector<GRF3DCoord>> out;
        for (const Painted& p : painted)
            if (p.kind == Grf3dPolygon && p.filled)
                out.push_back(p.corners);
        return out;
    };
    const auto forward = pieces({50, 100, 50});
    const auto backward = pieces({-50, 100, -50});
    const auto third = pieces({50, 100, -50});
    ASSERT_EQ(forward.size(), 8u);
    ASSERT_EQ(backward.size(), 8u);
    ASSERT_EQ(third.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            // Exact equality holds because only the visiting order may change, not the corners or
            // their order within a piece.
            EXPECT_EQ(backward[7 - i][c], forward[i][c]) << i;
            EXPECT_EQ(third[7 - i][c], forward[i][c]) << i;
        }
    }
    // Guards against pieces that are all alike, for which the reversed order would match without
    // proving anything.
    EXPECT_NE(backward[0][0], forward[0][0]);
}

TEST_F(Relief, ManyClippedTrianglesAndFlatOrStepLessSurfaces)
{
    make(0.0, 40); // 3200 triangles
    // User limits inside the mesh: the triangles on their edges are clipped.
    for (int axis : {0, 1}) {
        mesh->limitsOn[size_t(axis)] = true;
        // Nodes are 14 / 40 = 0.35 apart, so 3.6 and 10.6 fall between them and cut through
        // triangles.
        mesh->limitMin[size_t(axis)] = 3.6;
        mesh->limitMax[size_t(axis)] = 10.6;
    }
    draw();
    EXPECT_GT(painted.size(), 100u);

    make(0.0);
    // A flat surface: no height extent, finite device points.
    KTFStructure* s = ktf_slot(mesh->levels[0].slot);
    for (auto& records : s->nodeValues)
        for (KTFNodeValues& r : records)
            r.values[0] = 3.0;
    // Automatic limits now give an equal minimum and maximum of 3, the case where a division by
    // the range would fail.
    mesh->display.mesh.contours[0].autoMin = mesh->display.mesh.contours[0].autoMax = true;
    draw();
    ASSERT_FALSE(painted.empty());
    for (const Painted& p : painted)
        for (const QPoint& q : p.points)
            ASSERT_TRUE(std::abs(q.x()) < 16385 && std::abs(q.y()) < 16385);

    make(0.0);
    // Two steps are too few for a banded surface, so no coloured piece may appear while the box is
    // still drawn.
    mesh->display.mesh.contours[0].steps = 2;
    draw();
    EXPECT_EQ(walls(), 9); // the box only
    for (const Painted& p : painted)
        EXPECT_FALSE(p.filled && p.colour != background());

    make(0.0);
    // Without the contour flag the 3D view paints nothing at all, not even the box.
    mesh->flags[1] = MeshShowThreeD;
    image.fill(Qt::white);
    draw();
    EXPECT_TRUE(painted.empty());
}

} // namespace
