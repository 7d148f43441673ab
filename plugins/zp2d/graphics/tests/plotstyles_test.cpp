// Titles, curve styles and placements decide what a plot says about its
// data: a title naming the wrong file, two curves of one overlay level in
// different colours, a legend range that misses a line, or a highlighted
// stretch read from the wrong column is a plainly wrong picture. A quantity
// the data set lacks, or a point without node records, must not be read.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/utils.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/statictables.h>

#include <framework/settings/drawing.h>
#include <framework/plotutils/palettes.h>
#include <framework/settings/sequences.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Checks the titles, curve styles, palettes, label and snapping positions and highlighted points a
// plot derives from its levels. Tests fill slots through SlotBuilder, turn them into plots with
// plotOf and compare the answers; those that convert between device and world units first provide
// their own converters in the registry. The registry is copied before the plugin fixture is built
// and put back in TearDown, so these converters don't reach later tests. Several tests edit a slot
// or a setting halfway, which makes the order of their lines matter.
struct PlotStyles : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    // Takes the converters some tests provide out of the registry again before the fixture is
    // destroyed.
    void TearDown() override { Zp5d::registry() = savedRegistry; }
    std::unique_ptr<Plot> plotOf(int type, std::initializer_list<int> slots)
    {
        // Levels are added in the order of the list, so the first slot is level 0. A slot given
        // twice makes two levels over one data set, which the title tests use to tell several
        // curves from several files. An empty list gives a plot without data.
        auto plot = std::make_unique<Plot>();
        plot->setType(type);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        return plot;
    }
    // Declared after savedRegistry so that the copy is made before the fixture can change the
    // registry.
    PluginFixture fixture;
};

TEST_F(PlotStyles, PlaneInterpolationAndCollinearCorners)
{
    // The three corners lie on the plane z = x + 2y, which gives 0.5 + 1 = 1.5 at this point.
    GRF3DCoord p{0.5, 0.5, 0.0};
    p.find_z({0, 0, 0}, {1, 0, 1}, {0, 1, 2});
    EXPECT_DOUBLE_EQ(p.z, 1.5);
    // Three identical corners span no plane, but their common height 7 is still a usable answer.
    p.find_z({0, 0, 7}, {0, 0, 7}, {0, 0, 7});
    EXPECT_EQ(p.z, 7.0);

    testing::internal::CaptureStderr();
    // Corners on one line leave the plane undefined: a division by a zero area is reported and z
    // becomes 1, the height of the first corner, not an infinity that would spread through later
    // drawing.
    p.find_z({0, 0, 1}, {1, 1, 2}, {2, 2, 3});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Divide by Zero error in find_z().\n");
    EXPECT_TRUE(std::isfinite(p.z));
    EXPECT_EQ(p.z, 1.0);
}

TEST_F(PlotStyles, DefaultTitles)
{
    EXPECT_EQ(plotOf(PlotTypeMesh, {})->defaultTitle(), QStringLiteral("Empty Plot"));

    // Taken from the package table itself, so the id given to the slots and the name expected in
    // the titles belong together whatever the table holds.
    PackageInfo package = PackageInfo::at(0);
    SlotBuilder titled;
    titled.title(QStringLiteral("T")).file(QStringLiteral("/d/a.str")).producer(package.id);
    SlotBuilder untitled;
    untitled.file(QStringLiteral("/d/b.str")).producer(package.id);
    EXPECT_EQ(plotOf(PlotTypeMesh, {titled.slot()})->defaultTitle(), QStringLiteral("T"));
    EXPECT_EQ(plotOf(PlotTypeMesh, {untitled.slot()})->defaultTitle(), package.name);
    // The untitled data set comes first and the titled one second. With two files the title "T"
    // would name only one of them, so the package name with OVERLAY is used instead.
    std::unique_ptr<Plot> overlay = plotOf(PlotTypeMesh, {untitled.slot(), titled.slot()});
    EXPECT_EQ(overlay->defaultTitle(), QStringLiteral("%1 OVERLAY").arg(package.name));
    EXPECT_EQ(overlay->defaultSubTitle(), QStringLiteral("Data from multiple files"));

    // A producer id that isn't in the table still gives a readable title.
    SlotBuilder unknown;
    unknown.producer(-7);
    EXPECT_EQ(plotOf(PlotTypeMesh, {unknown.slot()})->defaultTitle(), QStringLiteral("(unknown package)"));

    SlotBuilder hrx;
    hrx.producer(98);
    EXPECT_EQ(plotOf(PlotTypeHrx, {hrx.slot()})->defaultTitle(), QStringLiteral("HRX"));
    // Two levels don't add OVERLAY here, unlike the mesh plot above.
    EXPECT_EQ(plotOf(PlotTypeHrx, {hrx.slot(), hrx.slot()})->defaultTitle(), QStringLiteral("HRX"));

    SlotBuilder rsm;
    rsm.producer(95);
    PackageInfo rsmPackage;
    rsmPackage.id = 95;
    // Only the id is set by hand; resolve looks up the name the title has to start with.
    rsmPackage.resolve(ById);
    fixture.plugin->technology()->title = QStringLiteral("Process A");
    EXPECT_EQ(plotOf(PlotTypeRsm, {rsm.slot()})->defaultTitle(), QStringLiteral("%1 (Process A)").arg(rsmPackage.name));

    SlotBuilder iv;
    iv.file(QStringLiteral("/d/iv.log"));
    EXPECT_EQ(plotOf(PlotTypeXY, {iv.slot()})->defaultSubTitle(), QStringLiteral("Data from iv.log"));
    // A comment in the data set replaces the "Data from" line, which otherwise shows the file name
    // without its directory.
    iv.data()->comment = QStringLiteral("wafer 7");
    EXPECT_EQ(plotOf(PlotTypeXY, {iv.slot()})->defaultSubTitle(), QStringLiteral("wafer 7"));

    // The curves of one user data file are a level per table of one data
    // set: one file, no overlay.
    SlotBuilder family;
    family.file(QStringLiteral("/d/idvd.dat")).producer(package.id);
    std::unique_ptr<Plot> curves = plotOf(PlotTypeXY, {family.slot(), family.slot(), family.slot()});
    EXPECT_EQ(curves->defaultSubTitle(), QStringLiteral("Data from idvd.dat"));
    EXPECT_EQ(curves->defaultTitle(), package.name);
    // Three levels but two files, which is what counts. The comment "wafer 7" of the second file
    // no longer shows, as it would describe only part of the plot.
    std::unique_ptr<Plot> mixed = plotOf(PlotTypeXY, {family.slot(), family.slot(), iv.slot()});
    EXPECT_EQ(mixed->defaultSubTitle(), QStringLiteral("Data from multiple files"));
    EXPECT_EQ(mixed->defaultTitle(), QStringLiteral("%1 OVERLAY").arg(package.name));

    // Curves of blocks with titles of their own: a data set titled after
    // its first block names one curve, so the kind of data titles the plot;
    // one titled after none of its blocks names them all and titles it.
    const struct {
        const char* title;
        QString shown;
    } blockTitled[] = {{"Vg = 0.6 V", package.name}, {"Output characteristics", QStringLiteral("Output characteristics")}};
    for (const auto& row : blockTitled) {
        SCOPED_TRACE(row.title);
        SlotBuilder blocks;
        blocks.title(QString::fromLatin1(row.title)).file(QStringLiteral("/d/blocks.dat")).producer(package.id);
        // Two calls add two tables to one data set, and each then gets a block title of its own.
        blocks.biasSet({1, 2}, {{0, 1}, {0, 1}}).biasSet({1, 2}, {{0, 1}, {0, 2}});
        blocks.data()->tables[0]->title = QStringLiteral("Vg = 0.6 V");
        blocks.data()->tables[1]->title = QStringLiteral("Vg = 1.2 V");
        std::unique_ptr<Plot> both = plotOf(PlotTypeXY, {blocks.slot(), blocks.slot()});
        // Points the second level at the second table. The first row's data set title equals the
        // title of table 0, so the plot falls back to the package name; the second row's title
        // matches neither table and is shown as it is.
        both->levels[1].biasSet = 1;
        EXPECT_EQ(both->defaultTitle(), row.shown);
        // One block alone is named by either title.
        EXPECT_EQ(plotOf(PlotTypeXY, {blocks.slot()})->defaultTitle(), QString::fromLatin1(row.title));
    }
}

TEST_F(PlotStyles, SectionTitlesNameTheSourceFileAndTheLine)
{
    SlotBuilder mesh;
    mesh.file(QStringLiteral("/d/nmos.str"));
    std::unique_ptr<Plot> source = plotOf(PlotTypeMesh, {mesh.slot()});
    SlotBuilder cut;
    cut.title(QStringLiteral("Cutline"));
    std::unique_ptr<Plot> section = plotOf(PlotTypeXSection, {cut.slot()});
    // A plain pointer to a plot the test owns. The source is declared before the section, so it is
    // destroyed after it.
    section->display.xsection.source = source.get();
    section->display.xsection.sourceIndex = 0;
    section->display.xsection.cutStart = {0.0, 1.25};
    section->display.xsection.cutEnd = {3.0, 1.25};
    // sourceIndex counts from 0 and the title from 1, so 0 shows as "Section 1" and 2 below as
    // "Interface Section 3". The section's own title "Cutline" is not used when there is a source.
    EXPECT_EQ(section->defaultTitle(), QStringLiteral("Section 1 from nmos.str"));
    EXPECT_EQ(section->defaultSubTitle(), QStringLiteral("(0.000 , 1.250) to (3.000 , 1.250)"));
    section->display.xsection.interfaceCut = true;
    section->display.xsection.sourceIndex = 2;
    EXPECT_EQ(section->defaultTitle(), QStringLiteral("Interface Section 3 from nmos.str"));
}

TEST_F(PlotStyles, LineLegendValuesSpanEveryLevel)
{
    SlotBuilder a;
    SlotBuilder b;
    // The smallest value, -1, is in the first level and the largest, 5, in the second, so a range
    // taken from one level alone would be wrong.
    for (auto [builder, kind, value] : {std::make_tuple(&a, 2, 2.0), std::make_tuple(&a, 0, -1.0),
                                        std::make_tuple(&b, 1, 5.0)}) {
        KTFLine line;
        line.kind = kind;
        line.value = value;
        builder->data()->lines.push_back(line);
    }
    std::unique_ptr<Plot> plot = plotOf(PlotTypeMesh, {a.slot(), b.slot()});
    QString title;
    // Four values with both ends included leave three steps: (5 - (-1)) / 3 = 2, which gives -1,
    // 1, 3, 5.
    EXPECT_EQ(plot->linesLegendTitle(4, title), (std::vector<double>{-1, 1, 3, 5}));
    EXPECT_EQ(title, QStringLiteral("Max Potential:"));
    QString kept = QStringLiteral("mine");
    // One value can't span a range, as there would be zero steps to divide by. The list is empty
    // and the caller's title stays untouched.
    EXPECT_TRUE(plot->linesLegendTitle(1, kept).empty());
    EXPECT_EQ(kept, QStringLiteral("mine"));
}

TEST_F(PlotStyles, CurvesCycleColoursMarksAndLinesTogether)
{
    using namespace Zp5d::Settings;
    SlotBuilder s;
    std::unique_ptr<Plot> one = plotOf(PlotTypeXY, {s.slot()});
    for (int i = 0; i < CSequenceLines::kCount; ++i)
        CSequenceLines::instance().item(i).setValue(i);
    QColor colour;
    int marker = -1;
    int line = -1;
    // In a plot with one level the curve index picks colour, mark and line together. Index 31
    // wraps round to item 1 in all three sequences, and the returned index is 1 as well. The line
    // code is the stored value plus one, so item 1, set to 1 above, gives 2.
    EXPECT_EQ(one->sequenceStyle(0, 31, &colour, &marker, &line), 1);
    EXPECT_EQ(colour, CSequenceColors::instance().item(1).value());
    EXPECT_EQ(marker, CSequenceMarks::instance().item(1).value());
    EXPECT_EQ(line, 2); // sequence line value 1: dash

    std::unique_ptr<Plot> three = plotOf(PlotTypeXY, {s.slot(), s.slot(), s.slot()});
    three->sequenceStyle(2, 0, &colour, &marker, &line);
    EXPECT_EQ(colour, CSequenceColors::instance().item(2).value());
    EXPECT_EQ(marker, CSequenceMarks::instance().item(0).value());
    EXPECT_EQ(line, 1); // value 0: solid
    // Null is allowed for the outputs a caller doesn't need. Curve 4 reads line item 4, whose
    // value 4 becomes code 5.
    three->sequenceStyle(2, 4, nullptr, nullptr, &line);
    EXPECT_EQ(line, 5);

    std::unique_ptr<Plot> empty = plotOf(PlotTypeXY, {});
    testing::internal::CaptureStderr();
    // The three variables still hold earlier results, so the checks below prove that they are
    // overwritten with an invalid colour and zeros, not left alone.
    empty->sequenceStyle(0, 0, &colour, &marker, &line);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Write me! ", 0), 0u);
    EXPECT_FALSE(colour.isValid());
    EXPECT_EQ(marker, 0);
    EXPECT_EQ(line, 0);
}

TEST_F(PlotStyles, PalettesAndLimitLines)
{
    std::vector<QColor> out;
    // Kind 8 gives a single sequence colour, whatever count is asked for: 10 goes in and 1 comes
    // out.
    EXPECT_EQ(paletteColorsFor(out, 8, 4, 10), 1);
    EXPECT_EQ(out, std::vector<QColor>{Zp5d::Settings::CSequenceColors::instance().item(1).value()});
    // The setting is used when the count is -1, as in the next call. An explicit count of 5
    // further down is taken over it.
    Zp5d::Settings::C1D2DPlot::instance().contNumColors().setValue(12);
    EXPECT_EQ(paletteColorsFor(out, 7, 5, -1), 12);
    EXPECT_EQ(out, Zp5d::makePalette(6, 12));
    EXPECT_EQ(paletteColorsFor(out, 3, 0, 5), 5);
    EXPECT_EQ(out, Zp5d::makePalette(3, 5));
    // The result is not the size of the list here: an unknown palette returns 5 and leaves the
    // list empty, so callers must not index it by the returned count.
    EXPECT_EQ(paletteColorsFor(out, 9, 0, 5), 5);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(contourColorCount(7), 1);
    EXPECT_EQ(contourColorCount(8), 1);
    EXPECT_EQ(contourColorCount(9), 6);
    EXPECT_EQ(contourColorCount(2), 12);

    // One state object is passed through all calls, while name, style and width are fresh on each
    // pass. The "LSL" of number 5 can't be a leftover in the caller's string.
    SpcLimitLineState state;
    struct Case {
        int number;
        const char* name;
        int style, width;
    };
    const Case cases[] = {{0, "USL", 1, 2}, {1, "UCL", 0, 1}, {2, "CS", 2, 2}, {3, "LCL", 0, 1}, {4, "LSL", 1, 2}, {5, "LSL", 0, 0}};
    for (const Case& c : cases) {
        QString name;
        int style = -1;
        int width = -1;
        EXPECT_EQ(spcLimitLineStyle(&state, c.number, &name, &style, &width), 0);
        EXPECT_EQ(name, QLatin1String(c.name)) << c.number;
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(width, c.width);
    }
}

TEST_F(PlotStyles, LabelAnchorsAndPositions)
{
    // Rows follow the sign of dx and columns the sign of dy, from -1 to 1. The offsets are
    // multiplied by 3 and 2 because only the sign may matter: (3, -2) is row 2, column 0, which is
    // code 5.
    const int expected[3][3] = {{2, 1, 0}, {8, 7, 6}, {5, 4, 3}};
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_EQ(labelAnchorCode(dx * 3, dy * 2), expected[dx + 1][dy + 1]) << dx << dy;
    EXPECT_EQ(labelAnchorCode(3, -2), 5);
    EXPECT_EQ(labelAnchorCode(0, 0), 7);

    int x = 0;
    int y = 0;
    // The area is 400 pixels wide and high with inclusive edges. The first label sits 20 pixels in
    // from the left at 120 and at 10 + 380 = 390 from the top; index 2 is 40 pixels higher, at
    // 350, so labels stack upwards without covering each other.
    defaultLabelDevicePoint(100, 10, 499, 409, 0, &x, &y);
    EXPECT_EQ(QPoint(x, y), QPoint(120, 390));
    defaultLabelDevicePoint(100, 10, 499, 409, 2, &x, &y);
    EXPECT_EQ(QPoint(x, y), QPoint(120, 350));

    // The plot maps the device point of its own area into world units.
    Zp5d::registry().provide<PlotDeviceToWorldKind>([](const Plot&, QPointF device) { return device * 0.5; });
    SlotBuilder s;
    std::unique_ptr<Plot> plot = plotOf(PlotTypeXY, {s.slot()});
    plot->width = 800;
    plot->height = 600;
    // The expected point is built from the plot's own area and not from fixed numbers, so this
    // check doesn't depend on the margins.
    const Plot::Area area = plot->plotArea();
    defaultLabelDevicePoint(area.left, area.top, area.right, area.bottom, 0, &x, &y);
    QPointF a;
    // Starts at a value the answer can't have, which proves that the second point is written too
    // and equals the first.
    QPointF b(-1, -1);
    plot->defaultLabelPosition(&a, &b);
    EXPECT_EQ(a, QPointF(x, y) * 0.5);
    EXPECT_EQ(b, a);
}

TEST_F(PlotStyles, SnappingMovesOntoTheNearestMeshPoint)
{
    // This converter and the next are each other's inverse, 100 pixels per unit with no flipped
    // axis, so mesh point (0.5, 0.5) is pixel (50, 50).
    Zp5d::registry().provide<PlotDeviceToWorldKind>([](const Plot&, QPointF device) { return device / 100.0; });
    Zp5d::registry().provide<PlotWorldToDeviceKind>(
        [](const Plot&, QPointF world) { return (world * 100.0).toPoint(); });
    SlotBuilder mesh;
    mesh.points({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}});
    KTFEdge edge;
    edge.point0 = 0;
    edge.point1 = 1;
    mesh.data()->edges = {edge};
    mesh.data()->edgeCount = 1;
    std::unique_ptr<Plot> plot = plotOf(PlotTypeMesh, {mesh.slot()});

    int x = 60;
    int y = 45;
    // Mode 1 looks at all points. From (60, 45) the centre is nearest, with a squared distance of
    // 100 + 25 = 125. x and y are both input and output, so they have to be set again before each
    // call.
    EXPECT_EQ(snapToMesh(*plot, x, y, 1), 4);
    EXPECT_EQ(QPoint(x, y), QPoint(50, 50));
    x = 60;
    y = 45;
    // Mode 2 considers only points that belong to an edge, here 0 and 1. Their squared distances
    // are 5625 and 3625, so point 1 wins although the centre is much closer.
    EXPECT_EQ(snapToMesh(*plot, x, y, 2), 1);
    EXPECT_EQ(QPoint(x, y), QPoint(100, 0));
    // Equally near points: the lowest index.
    x = 50;
    y = 0;
    EXPECT_EQ(snapToMesh(*plot, x, y, 1), 0);
    for (int mode : {0, 3}) {
        x = 60;
        y = 45;
        EXPECT_EQ(snapToMesh(*plot, x, y, mode), -1);
        EXPECT_EQ(QPoint(x, y), QPoint(60, 45));
    }
    // Snapping needs a mesh plot: the same data in a cross section gives -1 even in mode 1, and
    // the position left by the last pass of the loop is unchanged.
    std::unique_ptr<Plot> section = plotOf(PlotTypeXSection, {mesh.slot()});
    EXPECT_EQ(snapToMesh(*section, x, y, 1), -1);
    EXPECT_EQ(QPoint(x, y), QPoint(60, 45));
}

TEST_F(PlotStyles, HighlightedStretchesOfCurves)
{
    ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
    SlotBuilder profile;
    profile.points({{0, 0}, {1, 0}, {2, 0}}).region(1).region(2).nodes(0).quantity(5, {1e16, 1e17, 1e18});
    // Point 1 lies on an interface: a second record.
    KTFNodeValues second;
    // With this record the interface point has two values, 1e17 and 1e15. Both must be kept so
    // that the curve shows a vertical step.
    second.material = 2;
    second.region = 1;
    second.values = {1e15};
    profile.data()->nodeValues[1].push_back(second);
    std::unique_ptr<Plot> section = plotOf(PlotTypeXSection, {profile.slot()});
    const std::vector<QPointF> points = section->crossSectionPoints(5, 0, 2);
    // Stops the test here if the count is wrong, since the lines below index up to 3. Point 1
    // counts twice: 1 + 2 + 1 = 4. The heights are logarithms, so 1e17 becomes 17.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1], QPointF(1, 17));
    EXPECT_EQ(points[2], QPointF(1, 15));
    EXPECT_EQ(points[3], QPointF(2, 18));
    // A quantity the data set lacks gives no points; so does a point without
    // node records.
    EXPECT_TRUE(section->crossSectionPoints(6, 0, 2).empty());
    // The section was built before this edit and still sees it, because values are read from the
    // slot at each query. Point 2 drops out, leaving 1 + 2 = 3.
    profile.data()->nodeValues[2].clear();
    EXPECT_EQ(section->crossSectionPoints(5, 0, 2).size(), 3u);
    testing::internal::CaptureStderr();
    // A range from -5 to 50 is cut to the points that exist and gives the same three. Whatever is
    // written to stderr is captured to keep the test output clean and is not compared.
    EXPECT_EQ(section->crossSectionPoints(5, -5, 50).size(), 3u);
    testing::internal::GetCapturedStderr();

    ElectricalInfo::add(1000001, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
    ElectricalInfo::add(1004001, QStringLiteral("Drain Current"), QStringLiteral("A"));
    SlotBuilder iv;
    // Each inner list is a column, in the order of the ids, so row 1 is the pair (1, 11).
    iv.biasSet({1000001, 1004001}, {{0, 1, 2}, {10, 11, 12}});
    std::unique_ptr<Plot> xy = plotOf(PlotTypeXY, {iv.slot()});
    xy->display.xy.cart.xQuantity = 1000001;
    // Both ends of the range are included: 1 to 2 gives two points, and 0 to 0 in the last check
    // gives one.
    EXPECT_EQ(xy->curvePoints(1004001, 1, 2), (std::vector<QPointF>{{1, 11}, {2, 12}}));
    // This plot isn't an xy graph and has no x quantity set, yet row 0 still yields the point (0,
    // 10).
    std::unique_ptr<Plot> stats = plotOf(PlotTypeMesh, {iv.slot()});
    EXPECT_EQ(stats->curvePoints(1004001, 0, 0), (std::vector<QPointF>{{0, 10}}));
}

} // namespace
