// A cross-section is read at its interfaces: a curve that takes one region's
// value on both sides of an interface loses the step the user looks for, a
// band in the wrong material colour misreads the layer stack, and a cut node
// in no region (an empty value list) must neither crash nor be bridged by a
// curve. Pixels are found with the plot's own mapping.

#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/render/xsection.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Builds small cuts in data slots, paints them through the cross-section drawer into an image and
// reads single pixels back. A test goes through cut(), makePlot() and draw() in that order, and
// only then asks at() or nodeX() for positions, because draw() runs the transform before it
// paints. The image and the current plot are shared fixture state: a new plot replaces the old
// one, while the image keeps its ink until a test fills it white again.
const QRgb kWhite = qRgb(255, 255, 255);
constexpr int kSilicon = 9101;
constexpr int kOxide = 9102;
constexpr int kNitride = 9103;
constexpr int kNewMaterial = 9104;
constexpr int kBoron = 9201;
constexpr int kPotential = 100;

QRgb materialColour(const char* name)
{
    // Looking a colour up adds the material to the settings if it is not there yet, so the name of
    // kNewMaterial must not be passed here: its test needs that entry to be absent.
    return Zp5d::Settings::CMaterials::instance().findOrAddMaterial(QLatin1String(name)).color().value().rgb();
}

struct XSection : ::testing::Test {
    PluginFixture fixture;
    QImage image{600, 400, QImage::Format_ARGB32};
    std::unique_ptr<Plot> plot;
    XSectionDrawer drawer{fixture.plugin->monitor()};

    static void SetUpTestSuite()
    {
        MaterialInfo::add(kSilicon, QStringLiteral("XsSilicon"), 2);
        MaterialInfo::add(kOxide, QStringLiteral("XsOxide"), 1);
        MaterialInfo::add(kNitride, QStringLiteral("XsNitride"), 1);
        MaterialInfo::add(kNewMaterial, QStringLiteral("XsNeverSeenBefore"), 1);
        ImpurityInfo::add(kBoron, QStringLiteral("XsBoron"), QStringLiteral("/cm~#"), true, -1);
    }

    // A QImage built from a size has uninitialised pixels, so without this fill the comparisons
    // with white would mean nothing.
    void SetUp() override { image.fill(Qt::white); }

    // Nodes at 0, 1, 2, 3: silicon, the silicon/oxide interface, oxide,
    // oxide. Boron 1e18 in silicon, 1e14 in oxide; potential 0.5 per node.
    int cut(std::vector<std::vector<int>> materials = {{kSilicon}, {kSilicon, kOxide}, {kOxide}, {kOxide}})
    {
        SlotBuilder b;
        KTFStructure* s = b.data();
        for (size_t i = 0; i < materials.size(); ++i)
            s->points.push_back({double(i), 0.0});
        s->pointCount = int(s->points.size());
        ktf_setextent(s);
        // The order of the regions matters: the node values below refer to silicon as region 0 and
        // to every other material as region 1.
        b.region(kSilicon).region(kOxide);
        // Each node's value list follows this order, boron first and potential second.
        s->quantityIds = {kBoron, kPotential};
        // One list per point, even for a node without materials: its list stays empty but keeps
        // its place, so the indexes still match the points.
        s->nodeValues.assign(materials.size(), {});
        for (size_t i = 0; i < materials.size(); ++i)
            for (int m : materials[i])
                s->nodeValues[i].push_back({m, m == kSilicon ? 0 : 1, {m == kSilicon ? 1e18 : 1e14, 0.5 * double(i)}});
        return b.slot();
    }

    // Destroys the plot of an earlier call, so a reference returned before is dead afterwards. The
    // plot takes the image's size, which makes its device coordinates the image's pixel
    // coordinates.
    Plot& makePlot(std::initializer_list<int> slots, int flags1, std::vector<int> quantities = {kBoron})
    {
        plot = std::make_unique<Plot>();
        plot->setType(PlotTypeXSection);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        plot->width = image.width();
        plot->height = image.height();
        // Clears the general switches, axes included; a test that wants axes sets them after this
        // call.
        plot->flags[0] = 0;
        plot->flags[1] = flags1;
        plot->display.xsection.quantities = quantities;
        plot->display.xsection.quantityCount = int(quantities.size());
        return *plot;
    }

    // Paints over whatever the image holds. A test that draws a second plot and looks for white or
    // for a missing curve has to fill the image first.
    void draw()
    {
        plot->transformData();
        QPainter painter(&image);
        xsec_draw(&drawer, &painter, *plot);
    }

    // With scale 1, as the tests use it for boron, y is the decimal exponent: 1e18 is asked for as
    // 18.0.
    QPoint at(double x, double y, int scale) const { return GrfMapping(*plot, scale, -1).polygonPoint(x, y); }
    int nodeX(int level, int node) const { return plot->levels[size_t(level)].devicePoints[node].x(); }
    // Accepts an exact colour match at x - 1, x or x + 1 in the one row y, which allows for a
    // pixel of rounding in the curve's position.
    bool columnHas(int x, int y, QRgb colour) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixel(x + dx, y) == colour)
                return true;
        return false;
    }
    QRgb curveColour() const { return Zp5d::Settings::CSequenceColors::instance().colorFor(0).rgb(); }
    // The row is three pixels below the top of the plot area, not in its middle. Band checks go
    // ten rows further down.
    int midY() const
    {
        const Plot::Area a = plot->plotArea();
        return a.top + 3;
    }
};

TEST_F(XSection, VerticalStepAtTheInterfaceNode)
{
    makePlot({cut()}, XSectionLines);
    draw();
    const int x = nodeX(0, 1);
    const int top = at(1.0, 18.0, 1).y();
    const int bottom = at(1.0, 14.0, 1).y();
    // Device y grows downwards, so the value 14 lies below 18. The margin makes sure that the loop
    // has rows to look at.
    ASSERT_GT(bottom - top, 20);
    for (int y = top + 2; y < bottom - 1; y += 3)
        EXPECT_TRUE(columnHas(x, y, curveColour())) << y;
    // Nothing joins silicon's value straight to the oxide node.
    const QPoint half = at(1.5, 16.0, 1);
    // A straight line from (1, 18) to (2, 14) would pass exactly here, since (18 + 14) / 2 = 16.
    EXPECT_FALSE(columnHas(half.x(), half.y(), curveColour()));
}

TEST_F(XSection, MaterialBackgroundBandsAndAnEmptyNodeList)
{
    makePlot({cut()}, XSectionMaterials | XSectionLines);
    draw();
    const int y = midY() + 10;
    EXPECT_EQ(image.pixel((nodeX(0, 0) + nodeX(0, 1)) / 2, y), materialColour("XsSilicon"));
    // Node 1 lists silicon first, but oxide is the only material it shares with node 2, so the
    // band must be oxide.
    EXPECT_EQ(image.pixel((nodeX(0, 1) + nodeX(0, 2)) / 2, y), materialColour("XsOxide"));
    EXPECT_EQ(image.pixel((nodeX(0, 2) + nodeX(0, 3)) / 2, y), materialColour("XsOxide"));

    // Node 2 lies in no region: no band on either side, no curve through it.
    image.fill(Qt::white);
    makePlot({cut({{kSilicon}, {kSilicon, kOxide}, {}, {kOxide}})}, XSectionMaterials | XSectionLines);
    draw();
    EXPECT_EQ(image.pixel((nodeX(0, 1) + nodeX(0, 2)) / 2, y), kWhite);
    EXPECT_EQ(image.pixel((nodeX(0, 2) + nodeX(0, 3)) / 2, y), kWhite);
    // Node 3 still has oxide's 1e14, so a curve that bridged the empty node would run at 14 here.
    const QPoint oxide = at(2.5, 14.0, 1);
    EXPECT_FALSE(columnHas(oxide.x(), oxide.y(), curveColour()));
    // The gap must not cost the intact part: nodes 0 and 1 share silicon at 1e18 and stay joined.
    const QPoint silicon = at(0.5, 18.0, 1);
    EXPECT_TRUE(columnHas(silicon.x(), silicon.y(), curveColour()));
}

TEST_F(XSection, BandMaterialPrefersAChangeFromThePreviousBand)
{
    // Both middle nodes on silicon and oxide, silicon first: after a silicon
    // band the band is oxide; after an oxide band it is silicon.
    for (int first : {kSilicon, kOxide}) {
        image.fill(Qt::white);
        makePlot({cut({{first}, {first, kSilicon == first ? kOxide : kSilicon}, {kSilicon, kOxide}, {kOxide}})},
                 XSectionMaterials);
        // cut() lists node 1's materials with the first one in front. Overwriting both middle
        // nodes before drawing gives them the same order in both rounds, so only node 0, and with
        // it the first band, can change the result.
        ktf_slot(plot->levels[0].slot)->nodeValues[2] = {{kSilicon, 0, {1, 0}}, {kOxide, 1, {1, 0}}};
        ktf_slot(plot->levels[0].slot)->nodeValues[1] = {{kSilicon, 0, {1, 0}}, {kOxide, 1, {1, 0}}};
        draw();
        const QRgb expected = first == kSilicon ? materialColour("XsOxide") : materialColour("XsSilicon");
        EXPECT_EQ(image.pixel((nodeX(0, 1) + nodeX(0, 2)) / 2, midY() + 10), expected) << first;
    }
}

TEST_F(XSection, LineFlagsAndLevelColours)
{
    const QRgb edge = Zp5d::Settings::CProperties::instance()->edgeColor().value().rgb();
    const QRgb mesh = Zp5d::Settings::CProperties::instance()->meshColor().value().rgb();
    makePlot({cut()}, 0x32);
    draw();
    EXPECT_EQ(image.pixel(nodeX(0, 1), midY()), edge);
    // Node 2 lies in oxide alone, so it is no interface and gets no line under these flags.
    EXPECT_EQ(image.pixel(nodeX(0, 2), midY()), kWhite);

    image.fill(Qt::white);
    makePlot({cut()}, XSectionNodeLines);
    draw();
    EXPECT_EQ(image.pixel(nodeX(0, 2), midY()), mesh);

    image.fill(Qt::white);
    SlotBuilder shifted;
    // Nodes at 0.5 and 2.5 fall between those of the first level, so no node line of one level
    // covers a line of the other.
    shifted.points({{0.5, 0.0}, {2.5, 0.0}});
    shifted.region(kSilicon).nodes(0);
    makePlot({cut(), shifted.slot()}, XSectionNodeLines);
    draw();
    // With one level the node lines had the mesh colour; with two, each level's lines take its own
    // sequence colour.
    EXPECT_EQ(image.pixel(nodeX(1, 0), midY()), Zp5d::Settings::CSequenceColors::instance().colorFor(1).rgb());
    EXPECT_EQ(image.pixel(nodeX(0, 2), midY()), Zp5d::Settings::CSequenceColors::instance().colorFor(0).rgb());
}

TEST_F(XSection, BackgroundFromTheFirstLevelOnly)
{
    SlotBuilder other;
    other.points({{0.0, 0.0}, {3.0, 0.0}});
    other.region(kNitride).nodes(0);
    makePlot({cut(), other.slot()}, XSectionMaterials);
    draw();
    int nitride = 0;
    const QRgb colour = materialColour("XsNitride");
    // The second level spans the same 0 to 3 as the first, so a nitride band could show anywhere;
    // the whole row is counted.
    for (int x = 0; x < image.width(); ++x)
        nitride += image.pixel(x, midY() + 10) == colour;
    EXPECT_EQ(nitride, 0);
}

TEST_F(XSection, SingleNode)
{
    const QRgb edge = Zp5d::Settings::CProperties::instance()->edgeColor().value().rgb();
    // One node in two materials has two values at the same x but no neighbour, so lines and marks
    // are switched on and must still leave no ink in the curve colour.
    makePlot({cut({{kSilicon, kOxide}})}, XSectionLines | XSectionMarks | XSectionNodeLines | XSectionInterfaceLines);
    draw();
    EXPECT_EQ(image.pixel(nodeX(0, 0), midY()), edge); // the interface line is drawn over the node line
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) == curveColour();
    EXPECT_EQ(inked, 0);
}

TEST_F(XSection, NewMaterialNamesAddOneEntryAcrossRepaints)
{
    Zp5d::Settings::CMaterials& materials = Zp5d::Settings::CMaterials::instance();
    ASSERT_EQ(materials.findMaterial(QStringLiteral("XsNeverSeenBefore")), nullptr);
    const size_t before = materials.count();
    makePlot({cut({{kNewMaterial}, {kNewMaterial}, {kNewMaterial}})}, XSectionMaterials);
    draw();
    // The second paint has to find the entry that the first one added. Within a paint, the two
    // bands between the three nodes share it as well.
    draw();
    EXPECT_EQ(materials.count(), before + 1);
}

TEST_F(XSection, YAxesByTheScalesOfTheQuantities)
{
    // Boron is drawn on a log scale and potential on a linear one. Both together need two axes, a
    // single scale of either kind goes to the left, and no quantities give no y axis.
    struct Row {
        std::vector<int> quantities;
        bool left;
        bool right;
    } rows[] = {{{kBoron, kPotential}, true, true}, {{kBoron}, true, false}, {{kPotential}, true, false}, {{}, false, false}};
    for (const Row& r : rows) {
        makePlot({cut()}, 0x32, r.quantities);
        plot->flags[0] = GeneralXAxis | GeneralYAxis;
        plot->transformData();
        const Plot::Area a = plot->plotArea();
        std::vector<DrawnText> left;
        std::vector<DrawnText> right;
        const TextRecorder previous = setTextRecorder([&](const DrawnText& t) {
            // Numbers below the plot area belong to the x axis and would otherwise be counted as
            // left or right ones.
            if (t.kind != TextAxisNumbers || t.at.y() > a.bottom)
                return;
            (t.at.x() < a.left ? left : right).push_back(t);
        });
        QPainter painter(&image);
        xsec_draw_axes(&painter, *plot);
        // The recorder writes to this round's local vectors, so it has to be replaced before they
        // go out of scope.
        setTextRecorder(previous);
        EXPECT_EQ(!left.empty(), r.left) << r.quantities.size();
        EXPECT_EQ(!right.empty(), r.right) << r.quantities.size();
        if (r.left && r.right) {
            // The left axis is the linear potential, 0 .. 1.5 V.
            for (const DrawnText& t : left) {
                bool ok = false;
                const double v = t.text.toDouble(&ok);
                EXPECT_TRUE(ok) << qPrintable(t.text);
                // Boron's numbers, whether written as 1e14 to 1e18 or as exponents 14 to 18, would
                // exceed this bound, so swapped axes fail here.
                EXPECT_LE(std::fabs(v), 2.0) << qPrintable(t.text);
            }
        }
    }
}

} // namespace
