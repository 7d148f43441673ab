// A key row must repeat its curve: a line shown for a level drawn without
// lines, a marker the curve does not have, a colour other than the one the
// user's data file asked for, or a curve listed under the wrong scale group
// all mislead. Long lists (more quantities or levels than a fixed key held)
// must draw without overrunning anything.

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace LegendTest {
// graphfunctions.cpp
void setGraphFunction(const QString& name, const QString& definition, const QString& units);
// Both functions change state that outlives a single test, so a test that calls setGraphFunction
// must call this before it ends, or later tests would see its definition.
void restoreGraphFunctions();
} // namespace LegendTest

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// These ids get their names and units in SetUpTestSuite. The expected strings below depend on
// those registrations, so a changed name or unit there must be followed in the tests.
constexpr int kKeyVoltage = 9601;
constexpr int kKeyCurrent = 9602;
constexpr int kKeyPlain = 9603;
constexpr int kKeyNoUnits = 9604;
constexpr int kKeyS21 = 897;
constexpr int kKeyAngle = 9605;

// Each test draws into a real image and listens through the two recorders, so it can check both
// what the drawing code reports (texts, end points, colours) and which pixels were painted.
struct Keys : ::testing::Test {
    PluginFixture fixture;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::unique_ptr<Plot> plot;
    // The initializer uses fixture.plugin, and members are built in declaration order, so fixture
    // must stay declared above drawer.
    LegendDrawer drawer{fixture.plugin->monitor(), nullptr};
    // Both vectors grow with every draw. A test that draws twice clears them first when it counts
    // or indexes the second result.
    std::vector<LegendText> texts;
    std::vector<LegendSwatch> swatches;
    LegendTextRecorder previousTexts;
    LegendSwatchRecorder previousSwatches;

    // Runs once before the first test of the suite. The entries cover real units, the "---"
    // placeholder and an empty unit string, because the last two must both give a text without
    // parentheses.
    static void SetUpTestSuite()
    {
        ElectricalInfo::add(kKeyVoltage, QStringLiteral("KeyVoltage"), QStringLiteral("V"));
        ElectricalInfo::add(kKeyCurrent, QStringLiteral("KeyCurrent"), QStringLiteral("A"));
        ElectricalInfo::add(kKeyPlain, QStringLiteral("KeyPlain"), QStringLiteral("---"));
        ElectricalInfo::add(kKeyNoUnits, QStringLiteral("KeyNoUnits"), QString());
        ElectricalInfo::add(kKeyS21, QStringLiteral("Real(S21)"), QStringLiteral("---"));
        ElectricalInfo::add(kKeyAngle, QStringLiteral("KeyAngle"), QStringLiteral("deg"));
    }

    void SetUp() override
    {
        image.fill(Qt::white);
        // The lambdas capture this, so they must not stay installed after the fixture is gone. The
        // recorders they replace are kept for TearDown.
        previousTexts = setLegendTextRecorder([this](const LegendText& t) { texts.push_back(t); });
        previousSwatches = setLegendSwatchRecorder([this](const LegendSwatch& s) { swatches.push_back(s); });
    }
    // Puts the old recorders back before the captured vectors are destroyed, then frees the data
    // slots the test created.
    void TearDown() override
    {
        setLegendTextRecorder(previousTexts);
        setLegendSwatchRecorder(previousSwatches);
        Zp2dTest::freeAllSlots();
    }

    // Builds a fresh plot with every legend record off, so a test sees output just from the
    // records it turns on. Each call destroys the previous plot, which invalidates references to
    // it or to its display data.
    Plot& makePlot(int type, int flags1, int levels = 1)
    {
        plot = std::make_unique<Plot>();
        plot->setType(type);
        // The level list and levelCount are set together, because the drawing code is given the
        // count as well as the list. These levels have no data slot unless a test assigns one.
        plot->levels.resize(size_t(levels));
        plot->levelCount = levels;
        plot->width = image.width();
        plot->height = image.height();
        plot->flags[1] = flags1;
        for (LegendPlacement& r : plot->legends)
            r.code = LegendOff;
        return *plot;
    }

    // The painter ends with this function, so the pixels can be read straight afterwards. Nothing
    // is erased: old pixels and recorded entries remain until the test clears them.
    void draw()
    {
        QPainter painter(&image);
        legend_draw(&drawer, &painter, *plot, nullptr, nullptr);
    }

    // Reads back the rectangle that drawing stored in the record. A QRect made from two corner
    // points includes both of them, so top 10 and bottom 49 give a height of 40.
    QRect placed(int record) const
    {
        const LegendPlacement& r = plot->legends[size_t(record)];
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }

    // Whether any pixel within `reach` of the point has the colour.
    bool near(QPoint p, QRgb colour, int reach = 1) const
    {
        // Searches a square of 2 * reach + 1 pixels a side: 9 pixels for the default reach, 49 for
        // a reach of 3. Points outside the image are skipped, so a symbol at the edge can be
        // tested too.
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour)
                    return true;
        return false;
    }
    // Takes the height of p1, which suits a horizontal symbol. Markers sit at the two ends, so the
    // curve colour at this point means that a line was drawn.
    static QPoint midway(const LegendSwatch& s) { return QPoint((s.p1.x() + s.p2.x()) / 2, s.p1.y()); }
};

// Two levels differ in one switch, so the same key must show a line in the first row and bare end
// markers in the second.
TEST_F(Keys, LevelKeyHonoursEachLevelsSwitches)
{
    makePlot(PlotTypeXY, 0, 2);
    plot->levels[0].name = QStringLiteral("first");
    plot->levels[1].name = QStringLiteral("second");
    plot->levels[1].linesOn = false;
    plot->legends[LegendOverlay].code = LegendMiddleLeft;
    draw();
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("first"));
    EXPECT_EQ(texts[1].text, QStringLiteral("second"));
    const QRgb c0 = swatches[0].colour.rgb();
    const QRgb c1 = swatches[1].colour.rgb();
    // The pixel checks below tell the rows apart by colour, so they would prove little if both
    // levels had the same one.
    EXPECT_NE(c0, c1);
    EXPECT_EQ(image.pixel(midway(swatches[0])), c0);
    EXPECT_TRUE(near(swatches[1].p1, c1));
    EXPECT_TRUE(near(swatches[1].p2, c1));
    // Both end points carry the colour while the middle does not: markers without a line.
    EXPECT_NE(image.pixel(midway(swatches[1])), c1);
    const QSize cell = legend_cell(*plot);
    // Two rows plus one extra cell for the margins give three cells.
    EXPECT_EQ(placed(LegendOverlay).height(), cell.height() * 3);
    // The text sits half a symbol width right of the symbol (x2 + 1 + (cw - 1) / 2).
    EXPECT_EQ(texts[0].x, swatches[0].p2.x() + (cell.width() - 1) / 2);
}

TEST_F(Keys, LevelColourFromTheDataFileIsRgb)
{
    SlotBuilder b;
    b.biasSet({kKeyVoltage, kKeyCurrent}, {{0.0, 1.0}, {0.0, 2.0}});
    // 16711680 is 255 * 65536, so red sits in the high byte. Reading the bytes in the opposite
    // order would give blue. The table exists because biasSet was called first.
    b.data()->tables.front()->colour = 16711680;
    makePlot(PlotTypeXY, 0, 2);
    // The second level gets no slot and so has no colour from a file. It shows that the red of the
    // first level does not spread to its neighbour.
    plot->levels[0].slot = b.slot();
    plot->legends[LegendOverlay].code = LegendTopLeft;
    draw();
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(image.pixel(midway(swatches[0])), qRgb(255, 0, 0));
    EXPECT_NE(swatches[1].colour, QColor(255, 0, 0));
}

TEST_F(Keys, KeyListSymbolsFollowTheFlags)
{
    makePlot(PlotTypeXSection, 0);
    plot->legends[LegendMain].code = LegendTopLeft;
    const QStringList names{QStringLiteral("none"), QStringLiteral("cross"), QStringLiteral("blank")};
    const std::vector<QColor> colours{QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 255, 255)};
    // A mark of -1 means no marker, and 0 is a real marker. With KeyMarkers there is no line
    // either, so the first entry must leave no blue at all.
    const std::vector<int> marks{-1, 0, 0};
    {
        // The inner scope ends the painter before the pixels are read and before another painter
        // opens on the same image.
        QPainter painter(&image);
        legend_drawKeyList(&drawer, &painter, *plot, LegendMain, names, colours, &marks, 3, KeyMarkers, nullptr);
    }
    ASSERT_EQ(swatches.size(), 2u); // the opaque white entry has no symbol
    // The entry still records a swatch, although nothing is painted for it. The wider reach of 3
    // makes sure that no part of a marker is missed.
    EXPECT_FALSE(near(swatches[0].p1, qRgb(0, 0, 255), 3));
    EXPECT_TRUE(near(swatches[1].p1, qRgb(0, 128, 0)));
    EXPECT_TRUE(near(swatches[1].p2, qRgb(0, 128, 0)));
    EXPECT_NE(image.pixel(midway(swatches[1])), qRgb(0, 128, 0));
    // The white entry loses its symbol but keeps its text, so there are three texts for two
    // swatches.
    EXPECT_EQ(texts.size(), 3u);

    // Swatches: the cell filled in the entry colour, outlined.
    image.fill(Qt::white);
    swatches.clear();
    {
        QPainter painter(&image);
        legend_drawKeyList(&drawer, &painter, *plot, LegendMain, names, colours, nullptr, 2, KeySwatch, nullptr);
    }
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(image.pixel(swatches[1].cell.center()), qRgb(0, 128, 0));
    // The corner lies on the outline, so it has the foreground colour, while the centre has the
    // entry colour.
    EXPECT_EQ(image.pixel(swatches[1].cell.topLeft()), legend_foreground().rgb());
    // A count beyond the lists draws only what the lists hold; 0 draws none.
    swatches.clear();
    {
        QPainter painter(&image);
        legend_drawKeyList(&drawer, &painter, *plot, LegendMain, names, colours, &marks, 99, KeyLine, nullptr);
        legend_drawKeyList(&drawer, &painter, *plot, LegendMain, names, colours, &marks, 0, KeyLine, nullptr);
    }
    // The count of 99 is cut to the three stored entries, and the white one has no symbol, which
    // leaves two. The call with 0 adds none.
    EXPECT_EQ(swatches.size(), 2u);
    // Three rows plus one cell. The call with a count of 0 came last, so this also shows that it
    // leaves the stored rectangle alone.
    EXPECT_EQ(placed(LegendMain).height(), legend_cell(*plot).height() * 4);
}

TEST_F(Keys, PolarAndSmithTexts)
{
    // The returned id differs in role from 812: it gets its own name, and the text is derived from
    // that name, "Imag(S12) user", down to "S12".
    const int registered = ktf_registerquantity(812, QStringLiteral("Imag(S12) user"));
    ElectricalInfo::add(registered, QStringLiteral("Imag(S12) user"), QStringLiteral("---"));
    struct Case {
        int r;
        int q;
        bool smith;
        const char* text;
    };
    // A radius named after an S-parameter gives just that parameter, with or without Smith.
    // Otherwise the flag picks the r/~Q or the R/X form, and units appear in the polar form unless
    // they are "---".
    const Case cases[] = {
        {kKeyS21, kKeyAngle, false, "S21"},
        {kKeyS21, kKeyAngle, true, "S21"},
        {registered, kKeyAngle, false, "S12"},
        {kKeyVoltage, kKeyAngle, false, "r=KeyVoltage/V ~Q=KeyAngle"},
        {kKeyPlain, kKeyAngle, false, "r=KeyPlain ~Q=KeyAngle"},
        {kKeyVoltage, kKeyCurrent, true, "R=KeyVoltage X=KeyCurrent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(legend_polarText(c.r, c.q, c.smith), QLatin1String(c.text)) << c.text;

    // A curve whose quantities do not resolve is left out; the others keep
    // the style of their own curve number.
    makePlot(PlotTypeXY, 0x10);
    plot->display.xy.cart.yCount = 1;
    // The radius and angle lists are used with this setting, so yCount of 1 does not limit the key
    // to one row.
    plot->display.xy.coordinates = 1;
    Polar& polar = plot->display.xy.polar;
    // Curve 1 has an unknown radius and curve 3 an unknown angle, so curves 0 and 2 remain.
    polar.radius = {kKeyVoltage, -77, kKeyPlain, 0};
    polar.angle = {kKeyAngle, kKeyAngle, kKeyAngle, -78};
    plot->legends[LegendMain].code = LegendTopRight;
    draw();
    ASSERT_EQ(texts.size(), 2u);
    // The markup "~Q" of the source text is recorded as a plain "Q".
    EXPECT_EQ(texts[1].text, QStringLiteral("r=KeyPlain Q=KeyAngle"));
    QColor third;
    // The second row belongs to curve number 2, so the style is looked up with 2 and not with the
    // row number 1. Using the row number would show the colour of the dropped curve.
    legend_sequenceStyle(*plot, 0, 2, &third, nullptr, nullptr);
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[1].colour, third);
}

TEST_F(Keys, CartesianKeyGroupsByScale)
{
    makePlot(PlotTypeXY, 0x20 | 0x10);
    Cart& cart = plot->display.xy.cart;
    cart.yCount = 3;
    cart.yQuantity[0] = kKeyVoltage;
    cart.yQuantity[1] = kKeyCurrent;
    cart.yQuantity[2] = kKeyPlain;
    // With this scale setting each curve follows its own yLog entry. Clearing the array first
    // leaves curve 1 as the one logarithmic curve.
    cart.yScale = 2;
    cart.yLog = {};
    cart.yLog[1] = 1;
    plot->legends[LegendMain].code = LegendTopRight;
    draw();
    const QSize cell = legend_cell(*plot);
    const QRect box = placed(LegendMain);
    // Two headings, three curves and one extra cell make six.
    EXPECT_EQ(box.height(), cell.height() * 6);
    ASSERT_EQ(texts.size(), 5u);
    // Rows count down from here in cells: linear heading 0, voltage 1, plain 2, log heading 3,
    // current 4. Texts arrive in another order, both headings first and then the curves by number,
    // so texts[4] stands above texts[3].
    const int y1 = box.top() + cell.height();
    const int ch = cell.height();
    EXPECT_EQ(texts[0].text, QStringLiteral("Linear scale:"));
    EXPECT_EQ(texts[0].base, y1);
    EXPECT_EQ(texts[1].text, QStringLiteral("Log. scale:"));
    EXPECT_EQ(texts[1].base, y1 + 3 * ch);
    EXPECT_EQ(texts[2].text, QStringLiteral("KeyVoltage (V)"));
    // Curve texts are lifted 5 pixels above the row line, while headings sit on it.
    EXPECT_EQ(texts[2].base, y1 + ch - 5);
    EXPECT_EQ(texts[3].text, QStringLiteral("KeyCurrent (A)"));
    EXPECT_EQ(texts[3].base, y1 + 4 * ch - 5);
    EXPECT_EQ(texts[4].text, QStringLiteral("KeyPlain"));
    EXPECT_EQ(texts[4].base, y1 + 2 * ch - 5);
    // Each row's line and markers in the curve's own colour.
    ASSERT_EQ(swatches.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        QColor c;
        legend_sequenceStyle(*plot, 0, i, &c, nullptr, nullptr);
        EXPECT_EQ(swatches[size_t(i)].colour, c);
        EXPECT_TRUE(near(swatches[size_t(i)].p1, c.rgb())) << i;
    }
    // The symbol stays on the row line without the 5 pixel lift of its text.
    EXPECT_EQ(swatches[1].p1.y(), y1 + 4 * ch);

    // All linear: a plain list of n + 1 cells; markers only without 0x20.
    cart.yScale = 0;
    plot->flags[1] = 0x10;
    texts.clear();
    swatches.clear();
    image.fill(Qt::white);
    draw();
    EXPECT_EQ(placed(LegendMain).height(), cell.height() * 4);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, QStringLiteral("KeyVoltage (V)"));
    ASSERT_EQ(swatches.size(), 3u);
    EXPECT_TRUE(near(swatches[0].p1, swatches[0].colour.rgb()));
    // With flag 0x20 gone the end markers stay, but the middle no longer has the curve colour.
    EXPECT_NE(image.pixel(midway(swatches[0])), swatches[0].colour.rgb());
}

TEST_F(Keys, CartesianTextsAndFunctionLabels)
{
    using Zp5d::Settings::CLegend;
    EXPECT_EQ(legend_cartesianText(kKeyVoltage), QStringLiteral("KeyVoltage (V)"));
    EXPECT_EQ(legend_cartesianText(kKeyPlain), QStringLiteral("KeyPlain"));
    EXPECT_EQ(legend_cartesianText(kKeyNoUnits), QStringLiteral("KeyNoUnits"));

    LegendTest::setGraphFunction(QStringLiteral("gain"), QStringLiteral("I1/I2"), QString());
    // The quantity has the same id as the graph function, so its text can come from either the
    // name or the definition, as the setting decides.
    ElectricalInfo::add(kFirstGraphFunctionId, QStringLiteral("gain"), QStringLiteral("---"));
    const int registered = ktf_registerquantity(kFirstGraphFunctionId, QStringLiteral("gain copy"));
    ElectricalInfo::add(registered, QStringLiteral("gain copy"), QStringLiteral("---"));
    CLegend::instance().functionLabel().setValue(CLegend::ByName);
    EXPECT_EQ(legend_cartesianText(kFirstGraphFunctionId), QStringLiteral("gain"));
    CLegend::instance().functionLabel().setValue(CLegend::ByDefinition);
    EXPECT_EQ(legend_cartesianText(kFirstGraphFunctionId), QStringLiteral("I1/I2"));
    // A registered copy is no function number: it keeps its name.
    EXPECT_EQ(legend_cartesianText(registered), QStringLiteral("gain copy"));
    // The setting belongs to a shared instance, so it is put back to names before the test ends,
    // like the function table below.
    CLegend::instance().functionLabel().setValue(CLegend::ByName);
    LegendTest::restoreGraphFunctions();
}

TEST_F(Keys, ResponseKeyUsesLevelStylesAndNames)
{
    makePlot(PlotTypeRsm, 0x20, 1);
    RsmDisplay& rsm = plot->display.rsm;
    rsm.mode = 0;
    rsm.oneD.yCount = 2;
    rsm.oneD.yNames[0] = QStringLiteral("Vt");
    rsm.oneD.yNames[1] = QStringLiteral("Ion");
    // One linear and one logarithmic curve need both group headings. These take texts 0 and 1, so
    // the curve names start at index 2.
    rsm.oneD.yLog[1] = 1;
    plot->legends[LegendMain].code = LegendTopLeft;
    draw();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].text, plot->yName(0));
    EXPECT_EQ(texts[3].text, plot->yName(1));
    // The response key writes its texts on the row itself.
    ASSERT_EQ(swatches.size(), 2u);
    // Unlike the Cartesian key, there is no 5 pixel lift here.
    EXPECT_EQ(texts[2].base, swatches[0].p1.y());
}

TEST_F(Keys, LongListsDrawSafely)
{
    makePlot(PlotTypeXSection, 0x30);
    XSectionDisplay& x = plot->display.xsection;
    x.quantityCount = 25;
    // Rows 20 to 24 have no stored quantity. They must still give a text each, without a read past
    // the end of the list.
    x.quantities.assign(20, kKeyPlain); // fewer stored than counted
    plot->legends[LegendMain].code = LegendTopLeft;
    draw();
    EXPECT_EQ(texts.size(), 25u);

    makePlot(PlotTypeXY, 0, 70);
    plot->legends[LegendOverlay].code = LegendTopLeft;
    // Without this the second count would be 25 + 70 = 95.
    texts.clear();
    draw();
    EXPECT_EQ(texts.size(), 70u);

    makePlot(PlotTypeStats, 0, 1);
    StatsDisplay& s = plot->display.stats;
    s.chart = 1;
    plot->levels[0].values.resize(3);
    plot->levels[0].values[1].edge = 0.125;
    // The level holds three values, so three texts are expected and not 40.
    plot->levels[0].binCount = 40; // more than the level holds
    plot->legends[LegendLines].code = LegendTopLeft;
    texts.clear();
    draw();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, QStringLiteral("0.125"));
    s.chart = 2;
    // The count is capped at kMaxStatsColumns, so 99 gives that many texts.
    s.yColumnCount = 99;
    texts.clear();
    draw();
    EXPECT_EQ(texts.size(), size_t(kMaxStatsColumns));
}

} // namespace
