// A colour scale is read against the picture: bands that do not run up the
// column in the contour colours, labels of the wrong doping type, a vector
// key ranged over one plot while the arrows of every open mesh view share
// one scale, or a response scale that never writes back the range it shows
// all make the user read wrong values. Degenerate sets (too few steps, a
// scheme without colours, more levels than records) must draw safely.

#include <zp2d/graphics/render/contours.h>
#include <zp2d/testsupport/datalayer.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <framework/plotutils/ticks.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// The two field ids are registered in SetUpTestSuite. The doping id is not registered here, and
// its test passes the title itself.
constexpr int kFieldX = 9501;
constexpr int kFieldY = 9502;
constexpr int kNetDoping = 115;

// Works like a measuring bench: recorders collect texts and swatches while the image keeps the
// pixels. Some tests call the scale routine directly, others go through the whole legend drawing,
// which also decides whether a scale appears.
struct Scales : ::testing::Test {
    PluginFixture fixture;
    QImage image{800, 600, QImage::Format_ARGB32};
    std::unique_ptr<Plot> plot;
    LegendDrawer drawer;
    std::vector<LegendText> texts;
    std::vector<LegendSwatch> swatches;
    LegendTextRecorder previousTexts;
    LegendSwatchRecorder previousSwatches;

    static void SetUpTestSuite()
    {
        // The X entry carries the id of Y, and Y carries -1. The shared part of the two names,
        // "ScField", is what the vector key shows as its title.
        ImpurityInfo::add(kFieldX, QStringLiteral("ScField X"), QStringLiteral("V/cm"), false, kFieldY);
        ImpurityInfo::add(kFieldY, QStringLiteral("ScField Y"), QStringLiteral("V/cm"), false, -1);
    }

    void SetUp() override
    {
        image.fill(Qt::white);
        // As the lambdas capture this, TearDown must put the saved recorders back before the
        // fixture goes away.
        previousTexts = setLegendTextRecorder([this](const LegendText& t) { texts.push_back(t); });
        previousSwatches = setLegendSwatchRecorder([this](const LegendSwatch& s) { swatches.push_back(s); });
    }
    void TearDown() override
    {
        setLegendTextRecorder(previousTexts);
        setLegendSwatchRecorder(previousSwatches);
        Zp2dTest::freeAllSlots();
    }

    // Replaces both the image and the plot, so it must not be called while a painter is open on
    // the image. Slots become levels in the order given, and all legend records start switched
    // off.
    Plot& makePlot(int type, std::initializer_list<int> slots, int flags1, QSize size = QSize(800, 600))
    {
        // SetUp filled the former image. A new QImage has undefined contents, so it is filled
        // again before any pixel is compared with the background.
        image = QImage(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        plot = std::make_unique<Plot>();
        plot->setType(type);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        plot->width = image.width();
        plot->height = image.height();
        plot->flags[1] = flags1;
        for (LegendPlacement& r : plot->legends)
            r.code = LegendOff;
        return *plot;
    }

    // Draws one scale without going through legend_draw, so the contour set, the logarithmic flag
    // and the title come straight from the test. It turns the record on at the top left and then
    // leaves the resulting rectangle there.
    void scale(const QString& title, const ContourSet& set, bool logarithmic, int quantity, int record = 0)
    {
        plot->legends[size_t(record)].code = LegendTopLeft;
        QPainter painter(&image);
        legend_drawColourScale(&painter, *plot, record, title, set, logarithmic, quantity);
    }

    void draw()
    {
        QPainter painter(&image);
        legend_draw(&drawer, &painter, *plot, nullptr, nullptr);
    }

    // The corners are inclusive, so the width is right - left + 1.
    QRect placed(int record) const
    {
        const LegendPlacement& r = plot->legends[size_t(record)];
        return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    }

    // The labels drawn after the title.
    std::vector<LegendText> labels() const { return std::vector<LegendText>(texts.begin() + 1, texts.end()); }

    // A mesh slot whose vector field has the given largest components.
    int fieldSlot(double x, double y)
    {
        // The field is zero at two corners of the triangle and (x, y) at the third. Components of
        // 3 and 4 therefore give a largest magnitude of 5, and 30 and 40 give 50.
        SlotBuilder b;
        b.points({{0, 0}, {1, 0}, {0, 1}}).region(1).triangle(0, 1, 2, 0).nodes(0);
        b.quantity(kFieldX, {0.0, x, 0.0}).quantity(kFieldY, {0.0, y, 0.0});
        return b.slot();
    }
};

// Checks the labels against the tick values, then recomputes the size of the box from the same
// inputs.
TEST_F(Scales, NetDopingLabelsCarryTheDopingType)
{
    // A tall output so that no label is skipped for overlapping.
    makePlot(PlotTypeMesh, {}, 0x8, QSize(900, 2400));
    ContourSet set;
    set.quantity = kNetDoping;
    set.minValue = 14.0;
    set.maxValue = 20.0;
    // Nine steps give eight levels, spaced (20 - 14) / (9 - 2), or about 0.86 apart. The same
    // formula is used below to find the expected ticks.
    set.steps = 9;
    scale(QStringLiteral("Net Doping (cm~#)"), set, true, kNetDoping);
    ASSERT_GE(texts.size(), 3u);
    // The markup "~#" of the title is recorded as a plain 3.
    EXPECT_EQ(texts.front().text, QStringLiteral("Net Doping (cm3)"));
    EXPECT_TRUE(texts.front().fullHeight);
    // A scale title hangs a whole line below its base line.
    const int ascent = QFontMetrics(grf_scaledFont(plot->width, plot->height, TextLegend)).ascent();
    EXPECT_NEAR(texts.front().top, texts.front().height + texts.front().base - ascent, 1.0);
    // Tick labels are centred on their base line, so they hang by half their height where the
    // title hangs by all of it.
    EXPECT_NEAR(texts[1].top, 0.5 * texts[1].height + texts[1].base - ascent, 1.0);
    int p = 0;
    int n = 0;
    int junction = 0;
    // Adds up the suffixes and checks each label both ways: a leading minus sign means p-type, and
    // p-type means a leading minus sign. The sign may follow a padding space.
    for (const LegendText& t : labels()) {
        p += t.text.endsWith(QLatin1String(" (p-type)"));
        n += t.text.endsWith(QLatin1String(" (n-type)"));
        junction += t.text.endsWith(QLatin1String(" (junction)"));
        EXPECT_EQ(t.text.startsWith(QLatin1Char('-')) || t.text.startsWith(QLatin1String(" -")),
                  t.text.endsWith(QLatin1String(" (p-type)")))
            << t.text.toStdString();
    }
    EXPECT_GT(p, 0);
    EXPECT_GT(n, 0);
    // The doping changes sign once along the scale, so just one label marks the junction.
    EXPECT_EQ(junction, 1);
    // Sized as if every label ended in " (junction)".
    std::vector<double> levels;
    contourLevels(set, (set.maxValue - set.minValue) / (set.steps - 2), set.steps - 1, true, levels);
    std::vector<double> ticks = Zp5d::niceTickValues(levels.front(), levels.back(), unsigned(set.steps));
    std::sort(ticks.begin(), ticks.end());
    const QFontMetrics fm(grf_scaledFont(plot->width, plot->height, TextLegend));
    // The widest label is measured with the longest suffix, whichever suffix it really has, so the
    // width of the box does not depend on the doping types shown.
    int wl = 0;
    for (const QString& label : Zp5d::formatTickLabels(ticks))
        wl = std::max(wl, fm.horizontalAdvance(label + QStringLiteral(" (junction)")));
    const Plot::Area a = plot->plotArea();
    const int H = a.bottom - a.top + 1;
    // The margin is limited by both height and label width. With labels 100 wide and H of at least
    // 250 it is 25, and the box is about 3 * 25 + 133 = 208 wide. A title 200 wide needs 240 and
    // would win.
    const int m = std::min(H / 10, wl / 4);
    const int t = legend_markupSize(*plot, QStringLiteral("Net Doping (cm~#)")).width();
    EXPECT_EQ(placed(0).width(), std::max(int(3.0 * m + 1.33 * wl), int(1.2 * t)));
    EXPECT_EQ(placed(0).height(), 2 * H / 5);
    // One label per tick proves that the tall image really avoided skipping, which the counts
    // above rely on.
    EXPECT_EQ(labels().size(), ticks.size());
    // Evenly spaced up the column: every base line above the one before.
    for (size_t i = 1; i < labels().size(); ++i)
        EXPECT_LT(labels()[i].base, labels()[i - 1].base);
}

TEST_F(Scales, BandsRunUpTheColumnInTheContourColours)
{
    makePlot(PlotTypeMesh, {}, 0x8, QSize(800, 1200));
    ContourSet set;
    set.quantity = kFieldX;
    set.minValue = 0.0;
    set.maxValue = 28.0;
    // The range of 28 divided by 30 - 2 gives levels exactly 1 apart, with 29 bands in the column.
    set.steps = 30;
    set.colours = SchemeRainbow;
    scale(QStringLiteral("Field"), set, false, kFieldX);
    const QRect box = placed(0);
    // Repeats the layout of the scale so the test knows where to look: the column starts a tenth
    // into the box and is a third of it wide. In a box 480 high the lowest band starts 450 below
    // the top, and each band is 400 / 30, about 13.3 pixels, high.
    const int x0 = box.left() + int(box.width() / 10.0);
    const int y0 = box.top() + int(box.height() * 15 * 0.0625);
    const double bw = box.width() / 3.0;
    const double dy = (box.height() * 5 / 6) / 30.0;
    // Samples the middle of the column, clear of its left and right borders.
    const int x = int(x0 + bw / 2);
    std::vector<QColor> colours;
    contourColours(set, 0, colours);
    const QRgb contour = legend_contourColour().rgb();
    const QRgb background = legend_background().rgb();
    // Walk up: runs of one band colour, separated by contour lines.
    std::vector<std::pair<QRgb, int>> runs;
    for (int y = y0; y >= int(y0 - 29 * dy) - 1; --y) {
        const QRgb c = image.pixel(x, y);
        // Separators and background are passed over, so what is left is band colour.
        if (c == contour || c == background)
            continue;
        // A run grows just when the pixel below has the same colour too. Two bands of equal colour
        // with a contour line between them thus count as two, which matters when the palette is
        // shorter than the number of bands.
        if (!runs.empty() && runs.back().first == c && image.pixel(x, y + 1) == c)
            ++runs.back().second;
        else
            runs.push_back({c, 1});
    }
    ASSERT_EQ(runs.size(), 29u) << "box " << box.left() << "," << box.top() << " " << box.width() << "x"
                                << box.height() << " swatches " << swatches.size() << " x " << x << " y0 " << y0
                                << " first " << (swatches.empty() ? 0 : swatches[0].cell.left()) << ","
                                << (swatches.empty() ? 0 : swatches[0].cell.top()) << " px "
                                << std::hex << image.pixel(x, y0 - 3);
    for (size_t i = 0; i < runs.size(); ++i) {
        // Bands take the palette from the bottom up and start again at its first colour when it
        // runs out.
        EXPECT_EQ(runs[i].first, colours[i % colours.size()].rgb()) << "band " << i;
        // The tolerance of 2 allows for the separating line and for rounding to whole pixels.
        EXPECT_NEAR(runs[i].second, dy, 2.0) << "band " << i;
    }
    ASSERT_EQ(swatches.size(), 29u);
    EXPECT_EQ(image.pixel(swatches[3].cell.center()), colours[3].rgb());

    // Level lines: 28 of them, none at the lowest level.
    image.fill(Qt::white);
    swatches.clear();
    // Without fill the levels are drawn as lines in their colours, and no swatch is recorded.
    set.fill = 0;
    scale(QStringLiteral("Field"), set, false, kFieldX);
    int lines = 0;
    // Starts one pixel below the column so that a line at the lowest level would be counted if it
    // were drawn.
    for (int y = y0 + 1; y >= int(y0 - 29 * dy) - 1; --y) {
        const QRgb c = image.pixel(x, y);
        if (c != background && c != contour)
            ++lines;
    }
    // There are 29 levels and the lowest has no line. Each line adds one pixel to the count, so a
    // thicker line would fail here as well.
    EXPECT_EQ(lines, 28);
    EXPECT_EQ(image.pixel(x, y0), background);
    EXPECT_TRUE(swatches.empty());
}

TEST_F(Scales, OverlappingLabelsAreSkipped)
{
    // So low an image leaves too little room for all tick labels.
    makePlot(PlotTypeMesh, {}, 0x8, QSize(800, 220));
    ContourSet set;
    set.quantity = kFieldX;
    set.minValue = 0.0;
    set.maxValue = 100.0;
    set.steps = 30;
    scale(QStringLiteral("Field"), set, false, kFieldX);
    std::vector<double> levels;
    // Uses the same spacing as the scale, 100 / 28 or about 3.57, to learn which ticks would be
    // shown with enough room.
    contourLevels(set, 100.0 / 28, 29, false, levels);
    const std::vector<double> ticks = Zp5d::niceTickValues(levels.front(), levels.back(), 30);
    const std::vector<LegendText> shown = labels();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), ticks.size());
    // The lowest label is drawn first and is kept. Later ones give way to it.
    EXPECT_EQ(shown.front().text, Zp5d::formatTickLabels(ticks).front());
    const double h1 = shown.front().height;
    // Each label must clear the last one shown by a full label height. With a base of 150 and a
    // height of 12.5, the next base may be 137 at most.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i].base, int(shown[i - 1].base - h1));
}

TEST_F(Scales, DegenerateSetsDrawTheFrameOnly)
{
    // A copy of the whole registry, because the test replaces two palette services below and other
    // tests use the same registry.
    const Zp5d::Registry saved = Zp5d::registry();
    // The level spacing divides by steps - 2, so 2 would divide by zero, and smaller values would
    // give a negative spacing.
    for (int steps : {2, 0, -1}) {
        makePlot(PlotTypeMesh, {}, 0x8);
        ContourSet set;
        set.quantity = kFieldX;
        set.maxValue = 1.0;
        set.steps = steps;
        texts.clear();
        swatches.clear();
        scale(QStringLiteral("Few"), set, false, kFieldX);
        // The title is the one text left, and the box still gets a real height.
        EXPECT_EQ(texts.size(), 1u) << steps;
        EXPECT_TRUE(swatches.empty()) << steps;
        EXPECT_GT(placed(0).height(), 0);
    }
    // Stands in for a scheme without colours: the list comes back empty and the count is 0. Code
    // that takes a colour by index or modulo the count must cope with that.
    const auto noColours = [](std::vector<QColor>* colours, int, int, int) {
        colours->clear();
        return 0;
    };
    // Both services are replaced, so neither way of asking for a palette can supply colours.
    Zp5d::registry().provide<PlotPaletteColorsForKind>(noColours);
    Zp5d::registry().provide<PlotContourPaletteKind>(noColours);
    makePlot(PlotTypeMesh, {}, 0x8);
    ContourSet set;
    set.quantity = kFieldX;
    set.maxValue = 10.0;
    set.steps = 12;
    texts.clear();
    scale(QStringLiteral("No colours"), set, false, kFieldX);
    EXPECT_TRUE(swatches.empty());
    // Vector key and line scale without colours: texts, no arrows or bands.
    const int slot = fieldSlot(3.0, 4.0);
    // One plot with the vector key and the line scale switched on, so a single draw covers both
    // without colours.
    makePlot(PlotTypeMesh, {slot}, 0x80 | 0x4000);
    plot->display.mesh.vectors.quantityX = kFieldX;
    plot->display.mesh.vectors.quantityY = kFieldY;
    plot->legends[LegendVectors].code = LegendTopLeft;
    plot->legends[LegendLines].code = LegendTopRight;
    // The line scale needs at least one line in the slot to have something to show.
    ktf_slot(slot)->lines.push_back(KTFLine{});
    texts.clear();
    draw();
    // Restored ahead of the last checks, so the shared registry is right again whatever their
    // result.
    Zp5d::registry() = saved;
    EXPECT_TRUE(swatches.empty());
    EXPECT_GE(texts.size(), 4u);
}

// Two mesh views are open, the first with the small field. Its key must show the range of both, or
// arrows of equal length would be read as different values in the two views.
TEST_F(Scales, VectorKeyRangesOverEveryMeshView)
{
    const int small = fieldSlot(3.0, 4.0);
    const int large = fieldSlot(30.0, 40.0);
    auto meshPlot = [&](int slot) {
        auto p = std::make_unique<Plot>();
        p->setType(PlotTypeMesh);
        p->addLevel(slot, QString());
        p->width = 800;
        p->height = 600;
        p->flags[1] = 0x80;
        VectorSet& v = p->display.mesh.vectors;
        v.quantityX = kFieldX;
        v.quantityY = kFieldY;
        for (LegendPlacement& r : p->legends)
            r.code = LegendOff;
        p->legends[LegendVectors].code = LegendBottomRight;
        return p;
    };
    // release() gives up the pointer, so from here on the plot is reached through the object that
    // show returns.
    auto* first = fixture.show(meshPlot(small).release());
    fixture.show(meshPlot(large).release());
    Plot& shown = *first->plot();
    double lo = 0.0;
    double hi = 0.0;
    shown.vectorMagnitudeRange(kFieldX, kFieldY, &lo, &hi);
    double otherLo = 0.0;
    double otherHi = 0.0;
    // The probe is not shown as a view. It measures the range of the large field by itself,
    // without adding to the shared scale.
    Plot probe;
    probe.addLevel(large, QString());
    probe.vectorMagnitudeRange(kFieldX, kFieldY, &otherLo, &otherHi);
    // If the second field were not larger, the key would read the same with or without sharing and
    // the test would prove nothing.
    ASSERT_GT(otherHi, hi);
    {
        QPainter painter(&image);
        legend_draw(&drawer, &painter, shown, nullptr, nullptr);
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, QStringLiteral("ScField (V/cm)"));
    EXPECT_EQ(texts[1].text, QString::asprintf("%.3g", otherHi));
    // The middle arrow stands for the mean of the joint limits. With a range from 0 to 50 the
    // three labels read 50, 25 and 0.
    EXPECT_EQ(texts[2].text, QString::asprintf("%.3g", (std::min(lo, otherLo) + otherHi) / 2));
    EXPECT_EQ(texts[3].text, QString::asprintf("%.3g", std::min(lo, otherLo)));
    std::vector<QColor> colours;
    const int k = legend_palette(colours, shown.display.mesh.vectors.colours, 0, -1);
    ASSERT_GT(k, 0);
    ASSERT_EQ(swatches.size(), 3u);
    const LegendSwatch& top = swatches[0];
    // The top arrow shows the largest magnitude, so it takes the last palette colour.
    EXPECT_EQ(top.colour, colours[size_t(k - 1)]);
    int hits = 0;
    // Looks along the whole shaft and asks for at least one pixel of the colour, so the check does
    // not depend on the exact length of the arrow.
    for (int x = top.p1.x(); x <= top.p2.x(); ++x)
        hits += image.pixel(x, top.p1.y()) == colours[size_t(k - 1)].rgb();
    EXPECT_GT(hits, 0);

    // Fixed limits read "and above" / "and below"; mode 1 names both parts.
    VectorSet& v = shown.display.mesh.vectors;
    // With automatic limits off, values may lie outside the range, and the end labels say so.
    // 2500000 is written with three significant digits as 2.5e+06.
    v.autoMax = false;
    v.maxMagnitude = 2500000.0;
    v.autoMin = false;
    v.minMagnitude = 0.5;
    v.mode = 1;
    texts.clear();
    {
        QPainter painter(&image);
        legend_draw(&drawer, &painter, shown, nullptr, nullptr);
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, QStringLiteral("(ScField X,ScField Y)"));
    EXPECT_EQ(texts[1].text, QStringLiteral("2.5e+06 and above"));
    EXPECT_EQ(texts[3].text, QStringLiteral("0.5 and below"));
}

TEST_F(Scales, LineScaleOnlyForIonizationIntegrals)
{
    const int slot = fieldSlot(1.0, 1.0);
    KTFLine a;
    a.kind = 2; // maximum potential
    a.value = 1.0;
    // Copies the kind as well as the value, so both lines start as kind 2 and the slot has no
    // electric field line.
    KTFLine b = a;
    b.value = 3.0;
    ktf_slot(slot)->lines = {a, b};
    makePlot(PlotTypeMesh, {slot}, 0x4000);
    // The small rectangle is a marker: if it still holds 5, 6, 7, 8 after drawing, the scale was
    // not even laid out.
    plot->legends[LegendLines] = LegendPlacement{6, 0.0, 0.0, 5, 6, 7, 8};
    draw();
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(placed(LegendLines), QRect(QPoint(5, 6), QPoint(7, 8)));

    // One line of kind 0 is enough to bring up the scale, although the other is still of kind 2.
    ktf_slot(slot)->lines[0].kind = 0; // electric field
    draw();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, QStringLiteral("(ionization integral)"));
    EXPECT_EQ(texts[1].text, QStringLiteral("1"));
    const Plot::Area area = plot->plotArea();
    // A quarter of the plot area in whole pixels: an area 600 wide gives 150.
    EXPECT_EQ(placed(LegendLines).width(), (area.right - area.left + 1) / 4);
    EXPECT_FALSE(swatches.empty());
    EXPECT_EQ(image.pixel(swatches[0].cell.center()), swatches[0].colour.rgb());
}

TEST_F(Scales, ResponseScalesPerLevelWriteBackTheirRange)
{
    // Makes a slot that holds just a response model with its name and output limits, and returns
    // the slot number for addLevel.
    auto model = [](const char* name, double low, double high) {
        SlotBuilder b;
        b.data()->rsm = std::make_unique<KTFRsm>();
        b.data()->rsm->outputName = QLatin1String(name);
        b.data()->rsm->outputLow = low;
        b.data()->rsm->outputHigh = high;
        return b.slot();
    };
    // Braced lists are evaluated from left to right, so the levels keep this order and the titles
    // can be compared in sequence.
    makePlot(PlotTypeRsm, {model("Vt", 0.1, 0.5), model("Ion", 1.0, 2.0), model("Ioff", 0.0, 100.0)}, 0);
    plot->display.rsm.mode = 1;
    plot->display.rsm.range = 0;
    // Codes 1, 2 and 3 give each level its own place, one record per level.
    for (int i = 0; i < 3; ++i)
        plot->legends[size_t(i)].code = i + 1;
    draw();
    std::vector<QString> titles;
    for (const LegendText& t : texts)
        if (t.fullHeight)
            titles.push_back(t.text);
    EXPECT_EQ(titles, (std::vector<QString>{"Vt", "Ion", "Ioff"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(placed(i).width(), 1) << i;
    // Every scale writes its range to the same contour set, so after drawing it holds the limits
    // of the last level, 0 and 100.
    EXPECT_EQ(plot->display.rsm.contours.minValue, 0.0);
    EXPECT_EQ(plot->display.rsm.contours.maxValue, 100.0);

    plot->display.rsm.zLog = 1;
    texts.clear();
    draw();
    // The low limit of the last level is 0, which has no logarithm, so the plot's substitute value
    // takes its place. The high limit of 100 becomes 2.
    EXPECT_EQ(plot->display.rsm.contours.minValue, plot->logZeroValue());
    EXPECT_EQ(plot->display.rsm.contours.maxValue, 2.0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, QStringLiteral("Log Vt\n"));

    // One scale for all levels over the stored range.
    plot->display.rsm.zLog = 0;
    // With this range setting the stored zMin and zMax are used in place of the limits of the
    // models, and the three names share one title.
    plot->display.rsm.range = 1;
    plot->display.rsm.zMin = -1.0;
    plot->display.rsm.zMax = 4.0;
    texts.clear();
    draw();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, QStringLiteral("Vt, Ion, Ioff"));
    EXPECT_EQ(plot->display.rsm.contours.minValue, -1.0);
    EXPECT_EQ(plot->display.rsm.contours.maxValue, 4.0);

    // More levels than records: the scales stop at the last record.
    std::vector<int> slots;
    makePlot(PlotTypeRsm, {}, 0);
    // Twelve levels ask for more scales than there are legend records, and each record is switched
    // on.
    for (int i = 0; i < 12; ++i)
        plot->addLevel(model("M", 0.0, 1.0), QString());
    plot->display.rsm.mode = 2;
    plot->display.rsm.range = 0;
    for (LegendPlacement& r : plot->legends)
        r.code = LegendTopLeft;
    texts.clear();
    draw();
    int scales = 0;
    for (const LegendText& t : texts)
        scales += t.fullHeight;
    // One title per record means that the loop over the levels ended at the last record and did
    // not index past it.
    EXPECT_EQ(scales, kLegendCount);
}

} // namespace
