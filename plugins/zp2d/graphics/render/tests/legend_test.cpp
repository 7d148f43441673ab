// A legend is only useful where the user expects it and as the key to the
// colours actually drawn: a box placed by the wrong rule covers the data, a
// frame without its groove disappears on a busy plot, the wrong overlapping
// legend picked under the mouse moves the wrong box, and a swatch whose
// colour or row is off misnames a material. Pixels are read back from the
// placed rectangles the legends write into the plot.

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/render/legend.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Exercises legend placing, frames, dispatch, hit testing and the region and material keys on an
// 800 x 600 image. A test builds a slot from material ids, makes a plot with all legends off,
// switches on the one it needs and calls draw(), which goes through legend_draw. Results come back
// by three ways: the rectangle written into plot.legends, the texts and swatches collected by
// recorders, and pixels of the image. Material settings, background type, routine table and
// registry are shared by the whole process, so a test that changes one puts it back before it
// ends.
constexpr int kLgSilicon = 9401;
constexpr int kLgOxide = 9402;
constexpr int kLgHidden = 9403;
constexpr int kLgMetal = 9404;
constexpr int kLgContact = 57; // an electrode material

// Returns the entry by reference, so setting its onkey changes what later tests draw until it is
// set back.
Zp5d::Settings::CMaterialEntry& material(const char* name)
{
    return Zp5d::Settings::CMaterials::instance().findOrAddMaterial(QLatin1String(name));
}

// The frame test shows what the numbers give: 0 an opaque background, 1 a half blend, 2 none at
// all. The setting outlives the test; those that change it finish with 1.
void setOpacity(int type)
{
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::BackgroundType(type));
}

// Both corners belong to the rectangle: QRect counts them in, so left 3 and right 102 make a width
// of 100. Heights compared with whole cells below rely on this.
QRect placed(const Plot& plot, int record)
{
    const LegendPlacement& r = plot.legends[size_t(record)];
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// The recorders append to texts and swatches at each draw and nothing empties them between draws,
// so a test that draws more than once clears them itself or reads the sum of all its draws.
struct Legends : ::testing::Test {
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
        MaterialInfo::add(kLgSilicon, QStringLiteral("LgSilicon"), 2);
        MaterialInfo::add(kLgOxide, QStringLiteral("LgOxide"), 1);
        MaterialInfo::add(kLgHidden, QStringLiteral("LgHidden"), 1);
        MaterialInfo::add(kLgMetal, QStringLiteral("LgMetal"), 3);
        MaterialInfo::add(kLgContact, QStringLiteral("LgContact"), 3);
    }

    void SetUp() override
    {
        image.fill(Qt::white);
        // Setting a recorder hands back the one it replaces, which is kept for TearDown.
        previousTexts = setLegendTextRecorder([this](const LegendText& t) { texts.push_back(t); });
        previousSwatches = setLegendSwatchRecorder([this](const LegendSwatch& s) { swatches.push_back(s); });
    }
    // The recorders hold this fixture's address. Left installed, they would write into a destroyed
    // object at the next legend drawn by another test.
    void TearDown() override
    {
        setLegendTextRecorder(previousTexts);
        setLegendSwatchRecorder(previousSwatches);
        Zp2dTest::freeAllSlots();
    }

    // Replaces the plot of an earlier call, so a reference obtained from that call dangles
    // afterwards. The size is taken from the image, which makes plot coordinates and image pixels
    // the same.
    Plot& makePlot(int type, std::initializer_list<int> slots, int flags1)
    {
        plot = std::make_unique<Plot>();
        plot->setType(type);
        for (int slot : slots)
            plot->addLevel(slot, QString());
        plot->width = image.width();
        plot->height = image.height();
        plot->flags[1] = flags1;
        // With every place off, a test switches on just the legend it examines. Being off does not
        // stop the dispatch: the dispatch test leaves all places off and still expects the
        // routines to be called.
        for (LegendPlacement& r : plot->legends)
            r.code = LegendOff;
        return *plot;
    }

    // The painter ends with the call, so pixels may be read right after it. The image is not wiped
    // here; a test that reads pixels after several draws fills it first.
    void draw(int viewMode = ViewSolid, int solidKind = SolidMaterials)
    {
        QPainter painter(&image);
        legend_draw(&drawer, &painter, *plot, &viewMode, &solidKind);
    }

    // A slot with one region per material (no mesh: the keys read regions).
    int regionsOf(std::initializer_list<int> materials)
    {
        SlotBuilder b;
        for (int m : materials)
            b.region(m);
        KTFStructure* s = b.data();
        // One id per region, repeats included: two contact regions give two ids, which the
        // electrode test then cuts down to one.
        for (int m : materials)
            s->materialIds.push_back(m);
        s->materialCount = int(s->materialIds.size());
        return b.slot();
    }

    // Texts in the order drawn, so comparing the whole list also proves that no title and no
    // repeated entry was written.
    std::vector<QString> textList() const
    {
        std::vector<QString> out;
        for (const LegendText& t : texts)
            out.push_back(t.text);
        return out;
    }
};

TEST_F(Legends, PlacementFollowsTheCodeTable)
{
    // Both ends count: 549 - 50 + 1 = 500 and 429 - 30 + 1 = 400.
    const Plot::Area area{50, 30, 549, 429}; // 500 x 400, cells 20 x 16
    const QRect margin(0, 0, 20, 16);
    struct Case {
        int code;
        double ux;
        double uy;
        int left;
        int top;
    };
    // The box is 100 x 60 and keeps half a cell, 10 x 8, from the area's edges. Left is 50 + 10 =
    // 60, right is 549 - 10 - 99 = 440, top is 30 + 8 = 38, bottom is 429 - 8 - 59 = 362, and the
    // middle is 30 + (400 - 60) / 2 = 200. Code 7 takes fractions of the area: 50 + 0.5 x 500 =
    // 300 and 30 + 0.25 x 400 = 130. The limit of 16384 applies to the offset, before the area's
    // corner is added.
    const Case cases[] = {
        {0, 0.0, 0.0, 3, 4},          {1, 0.0, 0.0, 60, 38},     {2, 0.0, 0.0, 60, 200},
        {3, 0.0, 0.0, 60, 362},       {4, 0.0, 0.0, 440, 362},   {5, 0.0, 0.0, 440, 200},
        {6, 0.0, 0.0, 440, 38},       {7, 0.5, 0.25, 300, 130},  {7, 10.0, 10.0, 5050, 4030},
        // A user place from a hostile set file stays within the device range.
        {7, 1e12, -1e12, 50 + 16384, 30 - 16384},
    };
    for (const Case& c : cases) {
        LegendPlacement r;
        r.code = c.code;
        r.userX = c.ux;
        r.userY = c.uy;
        // A start that no other case expects: code 0 must leave it at 3, 4, the other codes must
        // move it without changing its size.
        r.left = 3;
        r.top = 4;
        r.right = 3 + 99;
        r.bottom = 4 + 59;
        EXPECT_EQ(legend_place(r, area, margin), 1);
        EXPECT_EQ(r.left, c.left) << "code " << c.code << " at " << c.ux;
        EXPECT_EQ(r.top, c.top) << "code " << c.code << " at " << c.ux;
        EXPECT_EQ(r.right - r.left, 99);
        EXPECT_EQ(r.bottom - r.top, 59);
    }
    EXPECT_EQ(legendPlaceName(0), QStringLiteral("Off"));
    EXPECT_EQ(legendPlaceName(4), QStringLiteral("Bottom Right"));
    EXPECT_EQ(legendPlaceName(6), QStringLiteral("Top Right"));
}

TEST_F(Legends, FrameIsGroovedAndBackgroundFollowsOpacity)
{
    const QRect box(QPoint(200, 150), QPoint(299, 209));
    const QColor frame(0, 0, 0);
    const QColor background(255, 255, 255);
    // Halfway between frame and background, (0 + 255) / 2 = 127. The groove's light side is about
    // 190 and its dark side about 63.
    const QColor m(127, 127, 127);
    struct Case {
        int type;
        QRgb inside;
    };
    // Over a red picture: opaque white, a half blend, and red seen through.
    const Case cases[] = {{0, qRgb(255, 255, 255)}, {1, qRgb(255, 128, 128)}, {2, qRgb(255, 0, 0)}};
    for (const Case& c : cases) {
        setOpacity(c.type);
        image.fill(Qt::red);
        {
            QPainter painter(&image);
            painter.setClipRect(QRect(0, 0, 10, 10)); // the frame draws outside any clip
            legend_drawFrame(&painter, box, frame, background);
        }
        const QColor in = QColor(image.pixel(box.center()));
        const QColor want(c.inside);
        // Two steps of tolerance for the rounding of the blend; the half blend of white over red
        // leaves green and blue near 128.
        EXPECT_NEAR(in.red(), want.red(), 2) << "type " << c.type;
        EXPECT_NEAR(in.green(), want.green(), 2) << "type " << c.type;
        EXPECT_NEAR(in.blue(), want.blue(), 2) << "type " << c.type;
        const int L = box.left();
        const int T = box.top();
        const int R = box.right();
        const int B = box.bottom();
        // The outer groove is light on the left and top, 3 pixels out, and dark on the right and
        // bottom, 4 pixels out. The frame thus needs one pixel more room on its far sides.
        EXPECT_EQ(image.pixel(L - 3, T + 5), m.lighter(150).rgb());
        EXPECT_EQ(image.pixel(L + 5, T - 3), m.lighter(150).rgb());
        EXPECT_EQ(image.pixel(R + 4, T + 5), m.darker(200).rgb());
        EXPECT_EQ(image.pixel(L + 5, B + 4), m.darker(200).rgb());
        // Between the two grooves lies the plain middle colour, at 2 pixels out on either side.
        EXPECT_EQ(image.pixel(L - 2, T - 2), m.rgb());
        EXPECT_EQ(image.pixel(R + 2, B + 2), m.rgb());
        // The inner groove: dark at the box's own top and left edge, light
        // just outside its bottom and right edge; the gap keeps the picture.
        EXPECT_EQ(image.pixel(L, T + 5), m.darker(200).rgb());
        EXPECT_EQ(image.pixel(L + 5, T), m.darker(200).rgb());
        EXPECT_EQ(image.pixel(R + 1, T + 5), m.lighter(150).rgb());
        EXPECT_EQ(image.pixel(L + 5, B + 1), m.lighter(150).rgb());
        EXPECT_EQ(image.pixel(L - 1, T + 5), qRgb(255, 0, 0));
    }
    setOpacity(1);
}

TEST_F(Legends, DispatchChoosesLegendsByTypeAndView)
{
    // A copy of the shared table, put back at the end of the test. An ASSERT in between would
    // return early and leave the stubs in place for later tests, hence EXPECT throughout.
    LegendRoutines saved = legendRoutines();
    std::vector<std::string> calls;
    // Each stub notes its name and draws nothing, so plots whose levels hold no data will do.
    auto stub = [&calls](const char* name) {
        return [&calls, name](LegendDrawer*, QPainter*, Plot&) {
            calls.push_back(name);
            return 1;
        };
    };
    LegendRoutines& r = legendRoutines();
    r.regions = stub("regions");
    r.crossSectionMaterials = stub("xsecMaterials");
    r.crossSection = stub("xsecKey");
    r.contourScales = stub("contours");
    r.vectors = stub("vectors");
    r.linesScale = stub("lines");
    r.cartesian = stub("cartesian");
    r.polar = stub("polar");
    r.smith = stub("smith");
    r.histogram = stub("histogram");
    r.pie = stub("pie");
    r.scatter = stub("scatter");
    r.boxChart = stub("box");
    r.sunRay = stub("sunray");
    r.responses = stub("responses");
    r.responseScales = stub("responseScales");
    r.hrxScales = stub("hrxScales");
    r.levels = stub("levels");

    struct Case {
        const char* what;
        int type;
        int flags1;
        int levels;
        int viewMode;
        int solidKind;
        // Runs once type, flags and levels are set and before drawing, so it has the last word on
        // the display settings.
        std::function<void(Plot&)> adjust;
        std::vector<std::string> expected;
        bool unknown;
    };
    // Expected names are compared in order, so a case also fixes which legend is painted over
    // which. Two levels bring in the level key for a mesh and for the unknown type, but not for
    // the response plot. A meshed or point cloud view calls the region key with no flag set,
    // unless the kind is contours.
    const std::vector<Case> cases = {
        {"mesh meshed view", PlotTypeMesh, 0, 1, ViewMeshed, SolidMaterials, nullptr, {"regions"}, false},
        {"mesh meshed contours", PlotTypeMesh, 0, 1, ViewMeshed, SolidContours, nullptr, {}, false},
        {"mesh point cloud", PlotTypeMesh, 0, 1, ViewPointCloud, SolidRegions, nullptr, {"regions"}, false},
        {"mesh all", PlotTypeMesh, 0x4 | 0x8 | 0x80 | 0x4000, 2, ViewSolid, SolidContours, nullptr,
         {"contours", "regions", "vectors", "lines", "levels"}, false},
        {"section", PlotTypeXSection, 0x4, 1, ViewSolid, 0,
         [](Plot& p) { p.display.xsection.quantityCount = 1; }, {"xsecMaterials", "xsecKey"}, false},
        {"polar", PlotTypeXY, 0, 1, 0, 0,
         [](Plot& p) {
             // A curve is needed to get as far as the choice of coordinates: with a count of 0, as
             // in the next case, nothing is called.
             p.display.xy.cart.yCount = 1;
             p.display.xy.coordinates = 1;
         },
         {"polar"}, false},
        {"xy without curves", PlotTypeXY, 0, 1, 0, 0, [](Plot& p) { p.display.xy.cart.yCount = 0; }, {}, false},
        {"box chart", PlotTypeStats, 0, 1, 0, 0, [](Plot& p) { p.display.stats.chart = 3; }, {"box"}, false},
        {"chart 5", PlotTypeStats, 0, 1, 0, 0, [](Plot& p) { p.display.stats.chart = 5; }, {}, false},
        {"rsm two levels", PlotTypeRsm, 0, 2, 0, 0, [](Plot& p) { p.display.rsm.mode = 1; }, {"responseScales"},
         false},
        {"rsm one input", PlotTypeRsm, 0, 2, 0, 0,
         [](Plot& p) {
             p.display.rsm.mode = 0;
             p.display.rsm.oneD.yCount = 0;
         },
         {}, false},
        {"hrx custom colours", PlotTypeHrx, 0, 1, 0, 0,
         [](Plot& p) {
             p.display.hrx.mode = 1;
             // Custom colours suppress the scales that the 3d case below gets.
             p.display.hrx.useCustomColours = true;
         },
         {}, false},
        {"hrx 3d", PlotTypeHrx, 0, 1, 0, 0, [](Plot& p) { p.display.hrx.mode = 2; }, {"hrxScales"}, false},
        {"type 1", PlotTypeNone, 0, 2, 0, 0, nullptr, {"levels"}, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        makePlot(c.type, {}, c.flags1);
        plot->levels.resize(size_t(c.levels));
        plot->levelCount = c.levels;
        if (c.adjust)
            c.adjust(*plot);
        testing::internal::CaptureStderr();
        draw(c.viewMode, c.solidKind);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, c.expected) << c.what;
        const std::string prefix = "Unknown plot type: plugins\\zp2d\\graphics\\legends:";
        // Searching backwards from position 0 can match just the start of the text. The comparison
        // works both ways: the unknown type must print the message and the known ones must not.
        EXPECT_EQ(err.rfind(prefix, 0) == 0, c.unknown) << c.what << ": " << err;
    }
    // A plot area without legend cells draws none (the legends divide by them).
    calls.clear();
    makePlot(PlotTypeMesh, {}, 0x4);
    // The flag still asks for the region key, so the size alone is what keeps it from being
    // called.
    plot->width = 60;
    plot->height = 40;
    draw();
    EXPECT_TRUE(calls.empty());
    legendRoutines() = saved;
}

TEST_F(Legends, HitTestFollowsItsOrder)
{
    makePlot(PlotTypeMesh, {}, 0x4 | 0x8 | 0x80 | 0x4000);
    plot->levels.resize(2);
    plot->levelCount = 2;
    // All legends share one rectangle, so the answer depends purely on the order of asking.
    // Switching off the current winner step by step uncovers the mesh order 7, 0, 1, 4, 8, 5.
    for (LegendPlacement& r : plot->legends) {
        r.code = LegendTopLeft;
        r.left = 100;
        r.top = 100;
        r.right = 200;
        r.bottom = 150;
    }
    const QPoint inside(150, 120);
    EXPECT_EQ(legend_at(inside, *plot), 7);
    EXPECT_EQ(legend_at(QPoint(100, 100), *plot), 7); // borders included
    EXPECT_EQ(legend_at(QPoint(200, 150), *plot), 7);
    EXPECT_EQ(legend_at(QPoint(201, 150), *plot), -1);
    plot->flags[1] &= ~0x4;
    EXPECT_EQ(legend_at(inside, *plot), 0);
    plot->legends[0].code = LegendOff; // a stale rectangle is never hit
    EXPECT_EQ(legend_at(inside, *plot), 1);
    plot->flags[1] &= ~0x8;
    EXPECT_EQ(legend_at(inside, *plot), 4);
    plot->flags[1] &= ~0x80;
    EXPECT_EQ(legend_at(inside, *plot), 8);
    plot->flags[1] &= ~0x4000;
    // Legend 5 is hit with all four flags cleared; the plot still has its two levels.
    EXPECT_EQ(legend_at(inside, *plot), 5);
    plot->legends[5].code = LegendOff;
    EXPECT_EQ(legend_at(inside, *plot), -1);
    plot->type = PlotTypeXY;
    EXPECT_EQ(legend_at(inside, *plot), 3);
    // Legend 8 answers here although 0x4000 is cleared: that flag governs it for the mesh, not for
    // this type.
    plot->type = PlotTypeStats;
    EXPECT_EQ(legend_at(inside, *plot), 8);
    plot->type = PlotTypeRsm;
    EXPECT_EQ(legend_at(inside, *plot), 3);
}

TEST_F(Legends, RegionKeyHidesOffKeyMaterialsOnlyForMaterials)
{
    material("LgHidden").onkey().setValue(false);
    const int slot = regionsOf({kLgSilicon, kLgOxide, kLgHidden});
    // Draws the key on a fresh plot and leaves that plot, its swatches and the image behind for
    // the checks that follow a call.
    auto heightFor = [&](int selector) {
        makePlot(PlotTypeMesh, {slot}, 0x4);
        plot->display.mesh.regions.selector = selector;
        plot->legends[LegendRegions].code = LegendBottomRight;
        swatches.clear();
        image.fill(Qt::white);
        draw();
        return placed(*plot, LegendRegions).height();
    };
    const int ch = legend_cell(makePlot(PlotTypeMesh, {}, 0)).height();
    const int materials = heightFor(-101);
    // Two listed materials plus two further rows, the title among them. The regions selector lists
    // the hidden one as well and so is one cell taller.
    EXPECT_EQ(materials, ch * (2 + 2));
    EXPECT_EQ(swatches.size(), 2u);
    const int regions = heightFor(-102);
    EXPECT_EQ(regions, ch * (3 + 2));
    EXPECT_EQ(swatches.size(), 3u);
    EXPECT_EQ(heightFor(-104), materials);
    // Entries are placed from the cell size and the placed rectangle, rows
    // ch - 1 apart below a title row; each swatch centre holds its colour.
    heightFor(-101);
    const QSize cell = legend_cell(*plot);
    const QRect box = placed(*plot, LegendRegions);
    ASSERT_EQ(swatches.size(), 2u);
    const char* names[] = {"LgSilicon", "LgOxide"};
    for (int i = 0; i < 2; ++i) {
        const int x1 = box.left() + cell.width() / 2;
        // The first row starts half a cell plus one row pitch below the box's top: with a cell
        // height of 16 that is 8 + 15 = 23, and the second starts at 8 + 30 = 38.
        const int y1 = box.top() + cell.height() / 2 + (i + 1) * (cell.height() - 1);
        const QPoint centre(x1 + (cell.width() - 1) / 2, y1 + (cell.height() - 2) / 2);
        EXPECT_EQ(swatches[size_t(i)].name, QLatin1String(names[i]));
        EXPECT_EQ(image.pixel(centre), material(names[i]).color().value().rgb()) << names[i];
    }
    // Texts of all the draws above are still in the list, so the front one is the title of the
    // first draw, made with selector -101.
    EXPECT_EQ(texts.front().text, QStringLiteral("Materials"));
    material("LgHidden").onkey().setValue(true);
}

TEST_F(Legends, RegionKeyTitlesAndHatchedElectrodes)
{
    const int slot = regionsOf({kLgSilicon});
    const std::map<int, QString> titles = {{-101, "Materials"}, {-102, "Regions"}, {-103, "User Data"},
                                           {-104, "Materials"}, {-999, "(unknown regparam)"}};
    // The map runs in ascending order, so -101 comes last, and its plot and texts are what the
    // font and base line checks below work on.
    for (const auto& [selector, title] : titles) {
        texts.clear();
        makePlot(PlotTypeMesh, {slot}, 0x4);
        plot->display.mesh.regions.selector = selector;
        plot->legends[LegendRegions].code = LegendTopLeft;
        draw();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().text, title);
    }
    // Key texts are centred on their base line: top = 0.5 h + b - ascent
    // (a whole line lower would be h + b - ascent).
    const int ascent = QFontMetrics(grf_scaledFont(plot->width, plot->height, TextLegend)).ascent();
    for (const LegendText& t : texts) {
        EXPECT_FALSE(t.fullHeight);
        EXPECT_NEAR(t.top, 0.5 * t.height + t.base - ascent, 1.0) << t.text.toStdString();
    }
    // The flag 0x400 adds an electrodes entry after the regions: one region gives two swatches,
    // though the slot holds no contact.
    makePlot(PlotTypeMesh, {slot}, 0x4 | 0x400);
    plot->legends[LegendRegions].code = LegendTopLeft;
    swatches.clear();
    image.fill(Qt::white);
    setOpacity(0);
    draw();
    ASSERT_EQ(swatches.size(), 2u);
    const LegendSwatch& e = swatches.back();
    EXPECT_EQ(e.name, QStringLiteral("Electrodes"));
    const QRgb colour = e.colour.rgb();
    int coloured = 0;
    int plain = 0;
    // Leaves out the cell's border, whose pixels would count as plain or coloured whatever the
    // filling. A solid fill would give no plain pixel and an empty cell no coloured one, so both
    // counts above zero mean a hatch.
    for (int y = e.cell.top() + 1; y < e.cell.bottom(); ++y)
        for (int x = e.cell.left() + 1; x < e.cell.right(); ++x)
            (image.pixel(x, y) == colour ? coloured : plain)++;
    EXPECT_GT(coloured, 0);
    EXPECT_GT(plain, 0);
    setOpacity(1);
}

TEST_F(Legends, CrossSectionKeyListsEachMaterialOnceAndElectrodesByLastRegion)
{
    const int a = regionsOf({kLgSilicon, kLgOxide});
    const int b = regionsOf({kLgOxide, kLgMetal});
    makePlot(PlotTypeXSection, {a, b}, 0x4);
    plot->legends[LegendRegions].code = LegendBottomRight;
    draw();
    // The oxide lies in both slots and is listed where it is first met. There is no title, so the
    // height is three entries plus one cell.
    EXPECT_EQ(textList(), (std::vector<QString>{"LgSilicon", "LgOxide", "LgMetal"}));
    const QSize cell = legend_cell(*plot);
    EXPECT_EQ(placed(*plot, LegendRegions).height(), cell.height() * 4);
    // Cells share their border rows: each next top is the last bottom.
    ASSERT_EQ(swatches.size(), 3u);
    EXPECT_EQ(swatches[1].cell.top(), swatches[0].cell.bottom());
    EXPECT_EQ(image.pixel(swatches[2].cell.center()), material("LgMetal").color().value().rgb());

    // Two regions of one electrode material: the later region's description.
    const Zp5d::Registry saved = Zp5d::registry();
    // Text and colour are each checked for null, so a caller may ask for one without the other.
    Zp5d::registry().provide<PlotDescribeRegionKind>([](KTFRegion* region, int, QString* text, QColor* colour) {
        if (text)
            *text = QStringLiteral("LgContact%1").arg(region->index);
        if (colour)
            *colour = region->index == 1 ? QColor(0, 200, 0) : QColor(200, 0, 0);
    });
    const int c = regionsOf({kLgContact, kLgContact});
    // One material id with two regions behind it: the key has a single entry to draw and must
    // choose which region describes it.
    ktf_slot(c)->materialIds = {kLgContact};
    ktf_slot(c)->materialCount = 1;
    // The description is built from the index, so this makes the second region LgContact1 and
    // green, against red for any other index.
    ktf_slot(c)->regions[1].index = 1;
    makePlot(PlotTypeXSection, {c}, 0x4);
    plot->legends[LegendRegions].code = LegendBottomRight;
    texts.clear();
    swatches.clear();
    image.fill(Qt::white);
    draw();
    // Put back before the checks, because the ASSERT below may leave the test early.
    Zp5d::registry() = saved;
    EXPECT_EQ(textList(), (std::vector<QString>{"LgContact1"}));
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_EQ(image.pixel(swatches[0].cell.center()), qRgb(0, 200, 0));
}

TEST_F(Legends, HiddenOrEmptyKeysKeepTheirRectangle)
{
    material("LgHidden").onkey().setValue(false);
    const int slot = regionsOf({kLgHidden});
    makePlot(PlotTypeMesh, {slot}, 0x4);
    // The rectangle 1, 2, 3, 4 is a mark: placing the key at the bottom right would overwrite it.
    // It stays, since the single material is kept off the key and no entry remains to place.
    plot->legends[LegendRegions] = LegendPlacement{LegendBottomRight, 0.0, 0.0, 1, 2, 3, 4};
    draw();
    EXPECT_EQ(placed(*plot, LegendRegions), QRect(QPoint(1, 2), QPoint(3, 4)));
    makePlot(PlotTypeXSection, {slot}, 0x4);
    plot->legends[LegendRegions] = LegendPlacement{LegendBottomRight, 0.0, 0.0, 1, 2, 3, 4};
    draw();
    EXPECT_EQ(placed(*plot, LegendRegions), QRect(QPoint(1, 2), QPoint(3, 4)));
    // Covers both draws, as the list was not cleared between the mesh and the cross section.
    EXPECT_TRUE(swatches.empty());
    material("LgHidden").onkey().setValue(true);
}

} // namespace
