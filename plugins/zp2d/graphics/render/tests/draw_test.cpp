// The primitives every 2D picture is made of: a wrong entity or font size
// shows in every legend, a marker or tick a pixel off no longer sits on its
// data, a grid that never ends hangs the view, and an XOR pen on a printer
// is not supported at all. Pictures are checked by reading pixels back.

#include <zp2d/graphics/render/axis.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/utils/coordshifttable.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/qtzpktf/statictables.h>
#include <zp2d/graphics/transform.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// The background of the test images; a pixel of another colour counts as ink.
const QRgb kWhite = qRgb(255, 255, 255);

// Collects drawn texts while it lives and puts the previous recorder back at its end. The recorder
// holds a pointer to this object, so the object must stay where it was built.
struct TextLog {
    TextLog()
    {
        previous = setTextRecorder([this](const DrawnText& t) { texts.push_back(t); });
    }
    ~TextLog() { setTextRecorder(previous); }
    std::vector<DrawnText> texts;
    TextRecorder previous;
};

struct DrawTest : ::testing::Test {
    PluginFixture fixture;
    QImage image{800, 600, QImage::Format_ARGB32};

    void SetUp() override
    {
        // Text sizes and margins depend on this preference, so the font is pinned down for each
        // test.
        Zp5d::Settings::CProperties::instance()->font().setValue(QFont(QStringLiteral("DejaVu Sans"), 10));
        image.fill(Qt::white);
    }

    // A mesh plot of the image's size over the world box.
    std::unique_ptr<Plot> meshPlot(double x0, double y0, double x1, double y1)
    {
        // The slot needs some points, but the world box comes from the limits written into the
        // data. The plot takes the image's size, so that its device coordinates are pixels of the
        // image.
        SlotBuilder b;
        b.points({{x0, y0}, {x1, y1}});
        KTFStructure* s = b.data();
        s->xMin = x0;
        s->yMin = y0;
        s->xMax = x1;
        s->yMax = y1;
        auto plot = std::make_unique<Plot>();
        plot->setType(PlotTypeMesh);
        plot->addLevel(b.slot(), QString());
        plot->width = image.width();
        plot->height = image.height();
        return plot;
    }

    bool inked(int x, int y) const { return image.pixel(x, y) != kWhite; }
    // Allows one pixel of rounding in each direction. The point must lie at least one pixel inside
    // the image, since the neighbours are read without a range check.
    bool inkedNear(int x, int y, QRgb colour) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // The bounding box of every non-white pixel, or an empty rect.
    QRect ink() const
    {
        // Uniting with a null rectangle gives the other one, so the box starts with the first
        // inked pixel and stays empty on a blank image.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (inked(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

// ---- texts

TEST(Entities, EveryEntityInTableOrderAndTheTildeCodes)
{
    const std::pair<const char*, char16_t> table[] = {
        {"alpha", 0x3B1}, {"beta", 0x3B2}, {"gamma", 0x3B3}, {"delta", 0x3B4}, {"epsilon", 0x3B5},
        {"zeta", 0x3B6}, {"eta", 0x3B7}, {"theta", 0x3B8}, {"iota", 0x3B9}, {"kappa", 0x3BA},
        {"lambda", 0x3BB}, {"mu", 0x3BC}, {"nu", 0x3BD}, {"xi", 0x3BE}, {"omicron", 0x3BF},
        {"pi", 0x3C0}, {"rho", 0x3C1}, {"sigma", 0x3C3}, {"tau", 0x3C4}, {"upsilon", 0x3C5},
        {"phi", 0x3C6}, {"chi", 0x3C7}, {"psi", 0x3C8}, {"omega", 0x3C9}, {"angstrom", 0xE5},
        {"not", 0xAC}, {"plusmn", 0xB1}, {"middot", 0xB7}, {"rarr", 0x2192}, {"forall", 0x2200},
        {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205}, {"nabla", 0x2207}, {"isin", 0x2208},
        {"notin", 0x2209}, {"prod", 0x220F}, {"sum", 0x2211}, {"radic", 0x221A}, {"infin", 0x221E},
        {"and", 0x2227}, {"or", 0x2228}, {"cap", 0x2229}, {"cup", 0x222A}, {"int", 0x222B},
        {"asymp", 0x2248}, {"ne", 0x2260}, {"equiv", 0x2261}, {"le", 0x2264}, {"ge", 0x2265},
        {"subset", 0x2282}, {"supset", 0x2283}, {"deg", 0xB0}, {"times", 0xD7}, {"lfloor", 0x230A},
        {"rfloor", 0x230B}, {"lceil", 0x2308}, {"rceil", 0x2309}, {"Alpha", 0x391}, {"Beta", 0x392},
        {"Gamma", 0x393}, {"Delta", 0x394}, {"Epsilon", 0x395}, {"Zeta", 0x396}, {"Eta", 0x397},
        {"Theta", 0x398}, {"Iota", 0x399}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C},
        {"Nu", 0x39D}, {"Xi", 0x39E}, {"Omicron", 0x39F}, {"Pi", 0x3A0}, {"Rho", 0x3A1},
        {"Sigma", 0x3A3}, {"Tau", 0x3A4}, {"Upsilon", 0x3A5}, {"Phi", 0x3A6}, {"Chi", 0x3A7},
        {"Psi", 0x3A8}, {"Omega", 0x3A9}, {"Angstrom", 0x212B},
    };
    // Guards the table itself: an entry lost in editing would otherwise go unnoticed, as the loop
    // just tests what is there.
    ASSERT_EQ(sizeof(table) / sizeof(table[0]), 83u);
    for (const auto& [name, code] : table) {
        // The letters on both sides show that the name and its angle brackets are replaced
        // together and nothing next to them is touched.
        QString text = QStringLiteral("a<%1>b").arg(QLatin1String(name));
        grf_replaceEntities(text);
        EXPECT_EQ(text, QStringLiteral("a") + QChar(code) + QStringLiteral("b")) << name;
    }
    // Entity names are case-sensitive, so these spellings stay. The superscript tag has to survive
    // as well, because the text layout interprets it later.
    for (const char* kept : {"<ALPHA>", "<Deg>", "<unknown>", "<sup>3</sup>"}) {
        QString text = QLatin1String(kept);
        grf_replaceEntities(text);
        EXPECT_EQ(text, QLatin1String(kept));
    }
    // A tilde code stands for one character: ~m gives the Greek mu, ~V the degree sign, ~@ a 2 and
    // ~# a 3. The doubled tilde in ~~! leaves just a 1.
    EXPECT_EQ(grf_plotText(QStringLiteral("~mm")), QStringLiteral("\u03bcm"));
    EXPECT_EQ(grf_plotText(QStringLiteral("90~V")), QStringLiteral("90\u00b0"));
    EXPECT_EQ(grf_plotText(QStringLiteral("cm~@/Vs ~~! /cm~#")), QStringLiteral("cm2/Vs 1 /cm3"));
}

TEST_F(DrawTest, FontSizesOfTheTextKinds)
{
    // Indexed by text kind, for a plot of 600 by 400.
    const double expected[] = {5.0, 6.8, 5.0, 5.0, 5.0, 9.6, 6.0, 8.0, 5.0};
    for (int kind = 0; kind < 9; ++kind)
        EXPECT_NEAR(grf_scaledFont(600, 400, kind).pointSizeF(), expected[kind], 1e-5) << kind;
    // A kind outside 0 to 8 yields the default font, not the preferred family at some size.
    EXPECT_EQ(grf_scaledFont(600, 400, 9), QFont());
    EXPECT_EQ(grf_scaledFont(600, 400, 1).family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(DrawTest, AnchorsRotationsAndTheTextRecorder)
{
    TextLog log;
    {
        QPainter p(&image);
        grf_drawText(&p, QStringLiteral("Wide text"), 400, 300, 800, 600, 4, 0, TextTitle);
    }
    const QRect box = ink();
    ASSERT_FALSE(box.isEmpty());
    // Anchor 4 puts the end of the text at the point, so the ink stops at x = 400 or up to two
    // pixels before it, where the last letter has its side bearing.
    EXPECT_LE(box.right(), 400);
    EXPECT_GE(box.right(), 398);
    EXPECT_GT(box.width(), box.height());
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].text, QStringLiteral("Wide text"));
    // The recorder reports the anchor point that was passed in, not the corner the text was moved
    // to.
    EXPECT_EQ(log.texts[0].at, QPoint(400, 300));

    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawText(&p, QStringLiteral("Wide text"), 400, 300, 800, 600, 1, 1, TextTitle);
    }
    const QRect up = ink();
    // Rotation 1 turns the text upright, so a line that was wider than high becomes much higher
    // than wide.
    EXPECT_GT(up.height(), 2 * up.width());

    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawText(&p, QStringLiteral("Wide text"), 400, 300, 800, 600, 0, 3, TextTitle);
    }
    // Rotation 3 is not a known rotation, and the text is left out.
    EXPECT_TRUE(ink().isEmpty());

    // Superscripts are laid out, not shown as tags.
    const QSize plain = grf_textSize(QStringLiteral("103"), 800, 600, TextTitle);
    const QSize power = grf_textSize(QStringLiteral("10<sup>3</sup>"), 800, 600, TextTitle);
    // The raised 3 is set smaller, so the result is narrower than 103; tags printed as letters
    // would make it wider.
    EXPECT_LT(power.width(), plain.width());
    EXPECT_GT(power.width(), plain.width() / 2);
}

// A text without markup is laid out as plain text, which must give the
// pixels and size of the rich layout; a text that HTML reads differently
// (folded or edge spaces, tabs, breaks, character references) must not.
// The same text inside an empty span is the rich layout's reference. In a
// font with line leading (whose lines are taller than ascent and descent)
// as well.
TEST_F(DrawTest, PlainTextsDrawAsTheirRichLayout)
{
    struct Case {
        const char* text;
        int anchor;
        int rotation;
        int kind;
    } cases[] = {
        {"L123", 0, 0, TextLabelSmall},
        {"Drain voltage Vd (V)", 4, 0, TextAxisTitle},
        {"~mm 90~V", 8, 0, TextLabelMedium},
        {"<Delta>V = 3<times>10", 7, 1, TextLabelLarge},
        {"WAVAW fi ffl", 2, 1, TextTitle},
        {"x-y_z/2", 3, 2, TextLabelMedium},
        {"a   b", 0, 0, TextTitle},
        {" lead", 0, 0, TextTitle},
        {"trail ", 4, 0, TextTitle},
        {"tab\tx", 0, 0, TextTitle},
        {"line\nbreak", 5, 2, TextTitle},
        {"a&amp;b", 0, 0, TextTitle},
    };
    for (const char* family : {"DejaVu Sans", "DejaVu Math TeX Gyre"}) {
        const QFont font(QLatin1String(family), 10);
        // Qt silently substitutes a font that is not installed. Without this check the test could
        // pass while measuring another family.
        ASSERT_EQ(QFontInfo(font).family(), QLatin1String(family));
        Zp5d::Settings::CProperties::instance()->font().setValue(font);
        // The second family is there for its line leading, so the test insists that it really has
        // some at the size used.
        if (std::strcmp(family, "DejaVu Sans") != 0) {
            ASSERT_GT(QFontMetrics(grf_scaledFont(800, 600, TextTitle)).leading(), 0);
        }
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            // The span changes nothing in the look but makes the text count as markup, which
            // forces the rich layout.
            const QString rich = QStringLiteral("<span>") + text + QStringLiteral("</span>");
            EXPECT_EQ(grf_textSize(text, 800, 600, c.kind), grf_textSize(rich, 800, 600, c.kind))
                << family << ": " << c.text;
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setPen(QPen(Qt::darkGreen, 0));
                grf_drawText(&p, rich, 400, 300, 800, 600, c.anchor, c.rotation, c.kind);
            }
            const QImage expected = image;
            // Two blank images would be equal as well, so the reference has to show ink before it
            // is compared.
            ASSERT_FALSE(ink().isEmpty()) << c.text;
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setPen(QPen(Qt::darkGreen, 0));
                grf_drawText(&p, text, 400, 300, 800, 600, c.anchor, c.rotation, c.kind);
            }
            EXPECT_EQ(image, expected) << family << ": " << c.text;
        }
    }
}

// ---- markers and lines

TEST_F(DrawTest, MarkerShapes)
{
    struct Case {
        int shape;
        // Pixels that must be inked and pixels that must stay white. Together they tell the shapes
        // apart: a cross inks the corners and a plus the middles of the sides.
        std::vector<QPoint> on;
        std::vector<QPoint> off;
    } cases[] = {
        {MarkerCross, {{97, 97}, {103, 103}, {100, 100}}, {{100, 97}, {97, 100}}},
        {MarkerDiamond, {{100, 97}, {97, 100}, {103, 100}}, {{97, 97}, {100, 100}}},
        {MarkerPlus, {{100, 97}, {97, 100}, {100, 100}}, {{97, 97}, {103, 103}}},
        {MarkerTriangle, {{97, 103}, {103, 103}, {100, 97}}, {{97, 97}, {103, 97}}},
        {MarkerSquare, {{97, 97}, {103, 97}, {97, 103}, {103, 100}}, {{100, 100}}},
        {MarkerStar, {{97, 97}, {100, 97}, {97, 100}, {100, 100}}, {{98, 97}}},
        {MarkerNone, {}, {{100, 100}, {97, 97}}},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setPen(QPen(Qt::black, 0));
            // A size of 7 around (100, 100) reaches 3 pixels each way, from 97 to 103, which is
            // where the points of the table lie.
            grf_drawmark(c.shape, &p, QPoint(100, 100), QSize(7, 7));
        }
        for (const QPoint& q : c.on)
            EXPECT_TRUE(inked(q.x(), q.y())) << c.shape << " at " << q.x() << "," << q.y();
        for (const QPoint& q : c.off)
            EXPECT_FALSE(inked(q.x(), q.y())) << c.shape << " at " << q.x() << "," << q.y();
        if (c.shape == MarkerSquare) {
            // The outline must fill the box exactly; one pixel more on the right or bottom is the
            // usual slip when a rectangle is drawn with a pen.
            EXPECT_EQ(ink(), QRect(97, 97, 7, 7));
        }
    }
    image.fill(Qt::white);
    testing::internal::CaptureStderr();
    {
        QPainter p(&image);
        grf_drawmark(9, &p, QPoint(100, 100), QSize(7, 7));
    }
    // An unknown shape is reported with its code and draws nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "grf_drawmark: unknown shape code 9\n");
    EXPECT_TRUE(ink().isEmpty());
}

TEST_F(DrawTest, PolylinesArrowsAndXorPens)
{
    QPolygon square({QPoint(10, 10), QPoint(50, 10), QPoint(50, 50)});
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        // The closing line from (50, 50) back to (10, 10) passes through (30, 30). Points past the
        // end read as zeros would carry that same diagonal on through (5, 5) to the origin, so
        // those pixels must stay white.
        grf_drawPolyline(&p, square, 40, false); // more than it has: no line to the origin
    }
    EXPECT_TRUE(inked(30, 30)) << "closed back to the first point";
    EXPECT_FALSE(inked(5, 5));
    EXPECT_FALSE(inked(0, 0));

    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::black);
        // Both points are equal, so the head has no direction and must be left out.
        grf_drawArrowHead(&p, QPoint(100, 100), QPoint(100, 100), 10, 10);
    }
    EXPECT_TRUE(ink().isEmpty());
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::black);
        // The head points right with its tip at (100, 100). The last argument is its length: 20
        // pixels reach back to x = 80, so there is ink at 85 and none at 70.
        grf_drawArrowHead(&p, QPoint(0, 100), QPoint(100, 100), 10, 20);
        // The arrow is centred on its point: 40 pixels long at angle 0, it covers x from 280 to
        // 320.
        grf_drawArrow(&p, 40, 0.0, QPoint(300, 300));
    }
    EXPECT_TRUE(inked(95, 100));
    EXPECT_TRUE(inked(85, 103));
    EXPECT_FALSE(inked(70, 100));
    EXPECT_TRUE(inked(319, 300));
    EXPECT_TRUE(inked(281, 300));

    QPainter p(&image);
    const QRgb value = grf_setXorPen(&p, Qt::red);
    // The pen colour is red combined with white by exclusive or, so drawing on a white ground
    // shows red and drawing a second time brings the white back.
    EXPECT_EQ(value, qRgb(0, 255, 255));
    EXPECT_EQ(p.compositionMode(), QPainter::RasterOp_SourceXorDestination);
    grf_resetPen(&p);
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_SourceOver);
    p.end();
    QPicture picture;
    QPainter onPicture(&picture);
    grf_setXorBrush(&onPicture, Qt::red, Qt::SolidPattern);
    // A picture device does not take raster operations, so the brush must leave the normal
    // composition mode in place.
    EXPECT_EQ(onPicture.compositionMode(), QPainter::CompositionMode_SourceOver);
}

TEST_F(DrawTest, CurvesMarkEveryTwoToTheKthPoint)
{
    Zp5d::Settings::C1D2DDraw::instance().markFreq().setValue(2);
    auto plot = meshPlot(0, 0, 9, 9);
    std::vector<QPointF> points;
    // The points zigzag between 6 and 2, which keeps a marker from touching its neighbour's pixel.
    for (int i = 0; i < 10; ++i)
        points.emplace_back(i, i % 2 ? 2.0 : 6.0);
    // The plus inks its own centre, so a single pixel tells whether a point is marked.
    fixture.plugin->monitor()->shiftTable->markerShape = MarkerPlus;
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::red, 0));
        // Markers without the line, because the line would ink every point. A mark frequency of 2
        // means every fourth point, so 0, 4 and 8 are marked.
        grf_drawCurve(fixture.plugin->monitor(), &p, *plot, points.data(), int(points.size()), 2, false, true, -1);
    }
    for (int i = 0; i < 10; ++i) {
        QPoint d;
        grf_worldToDevicePoint(points[size_t(i)], &d, *plot, 2);
        EXPECT_EQ(inked(d.x(), d.y()), i % 4 == 0) << i;
    }
    // Two to the power of 40 does not fit into an int. The curve must still be drawn with such a
    // preference.
    Zp5d::Settings::C1D2DDraw::instance().markFreq().setValue(40);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawCurve(fixture.plugin->monitor(), &p, *plot, points.data(), int(points.size()), 2, true, true, -1);
    }
    QPoint mid;
    // Halfway between the first two points, (0, 6) and (1, 2), where the line is the sole thing
    // that can leave ink.
    grf_worldToDevicePoint(QPointF(0.5, 4.0), &mid, *plot, 2);
    EXPECT_TRUE(inkedNear(mid.x(), mid.y(), qRgb(0, 0, 0)) || inked(mid.x(), mid.y()));
}

TEST_F(DrawTest, LabelsWithAndWithoutAnArrow)
{
    auto plot = meshPlot(0, 0, 10, 10);
    ZPLabel label;
    label.text = QStringLiteral("L");
    // Start and end are the same point, so an arrow has no length; asking for one must give the
    // same picture as not asking.
    label.fromX = label.toX = 5;
    label.fromY = label.toY = 5;
    label.arrow = true;
    label.colour = Qt::blue;
    {
        QPainter p(&image);
        grf_drawLabel(&p, *plot, label, QColor());
    }
    const QImage withArrow = image;
    label.arrow = false;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawLabel(&p, *plot, label, QColor());
    }
    EXPECT_EQ(image, withArrow) << "no line and no arrowhead without a second point";
    EXPECT_FALSE(ink().isEmpty());

    label.toX = 8;
    label.arrow = true;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // A valid colour passed in takes the place of the label's own blue, which the red pixels
        // below confirm.
        grf_drawLabel(&p, *plot, label, Qt::red);
    }
    QPoint a;
    QPoint b;
    grf_worldToDevicePoint(QPointF(6.5, 5), &a, *plot, 2);
    grf_worldToDevicePoint(QPointF(7.9, 5), &b, *plot, 2);
    EXPECT_EQ(image.pixel(a), qRgb(255, 0, 0));
    // The point at x = 7.9 lies just before the tip at 8. Ink two pixels below the line can come
    // from the head but not from the thin line.
    EXPECT_EQ(image.pixel(b.x(), b.y() + 2), qRgb(255, 0, 0)) << "the arrowhead is wider than the line";

    label.visible = false;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawLabel(&p, *plot, label, Qt::red);
    }
    EXPECT_TRUE(ink().isEmpty());
}

// A plot's label list is drawn in one pass that skips texts which cannot
// reach the plot area and lays out equal neighbouring texts once: it must
// give the picture and the recorded texts of drawing each label alone.
TEST_F(DrawTest, LabelListsDrawAsEachLabelAlone)
{
    auto plot = meshPlot(0, 0, 10, 10);
    std::vector<ZPLabel> labels;
    // The returned pointer goes into the vector and is good until the next add, which may move the
    // labels. Callers therefore finish changing a label at once.
    const auto add = [&](const char* text, double x, double y, QColor colour, int align, int rotation, int scale) {
        ZPLabel l;
        l.text = QString::fromUtf8(text);
        l.fromX = l.toX = x;
        l.fromY = l.toY = y;
        l.colour = colour;
        l.align = align;
        l.rotation = rotation;
        l.scale = scale;
        labels.push_back(l);
        return &labels.back();
    };
    // Four neighbours share one text but differ in colour, anchor, rotation or scale, so a layout
    // kept from the label before must not bring these along.
    add("L1", 1, 1, Qt::blue, 0, 0, 0);
    add("L1", 2, 2, Qt::red, 4, 1, 0);
    add("L1", 3, 3, QColor(), 7, 2, 0);
    add("L1", 3.5, 3.5, Qt::blue, 7, 0, 2);
    add("L2", 4, 2, Qt::blue, 8, 0, 1)->visible = false;
    ZPLabel* arrow = add("Arrow", 5, 5, Qt::magenta, 1, 0, 1);
    arrow->toX = 8;
    arrow->toY = 7;
    arrow->arrow = true;
    add("10<sup>3</sup> cm", 6, 8, Qt::darkCyan, 3, 0, 2);
    add("10<sup>3</sup> cm", 2, 8, Qt::darkCyan, 3, 1, 2);
    // At x = 60 in a world that ends at 10, this label leaves no ink, yet its text must still be
    // recorded as if it had been drawn alone.
    add("far", 60, 5, Qt::blue, 0, 0, 0);
    add("bad rotation", 5, 1, Qt::blue, 0, 3, 0);

    TextLog alone;
    {
        QPainter p(&image);
        for (const ZPLabel& l : labels) {
            // Each label starts from the same painter state, so the reference does not depend on
            // what the label before it left behind.
            p.save();
            grf_drawLabel(&p, *plot, l, QColor());
            p.restore();
        }
    }
    const QImage expected = image;
    // The same log serves both passes, so the first result is copied and the log emptied before
    // the list is drawn.
    const std::vector<DrawnText> expectedTexts = alone.texts;
    alone.texts.clear();
    image.fill(Qt::white);
    {
        QPainter p(&image);
        grf_drawLabels(&p, *plot, labels, QColor());
        EXPECT_FALSE(p.hasClipping()) << "the painter's state is kept";
    }
    EXPECT_EQ(image, expected);
    ASSERT_EQ(alone.texts.size(), expectedTexts.size());
    // Ten labels were added; the invisible one and the one with rotation 3 are not recorded.
    EXPECT_EQ(alone.texts.size(), 8u) << "every label but the hidden one and the bad rotation, the far one too";
    for (size_t i = 0; i < expectedTexts.size(); ++i) {
        EXPECT_EQ(alone.texts[i].text, expectedTexts[i].text);
        EXPECT_EQ(alone.texts[i].at, expectedTexts[i].at);
    }

    // A label outside the plot area whose text reaches into it, by up to
    // its whole length, is drawn as its text alone would be; one far
    // outside leaves no ink.
    const QString text = QStringLiteral("Drain voltage Vd (V)");
    // Measured with the same kind that scale 2 selects, so the offsets below are right to the
    // pixel.
    const QSize box = grf_textSize(text, plot->width, plot->height, TextLabelLarge);
    const int w = box.width();
    const int h = box.height();
    const int ascent = grf_textAscent(plot->width, plot->height, TextLabelLarge);
    const Plot::Area a = plot->plotArea();
    const int midX = (a.left + a.right) / 2;
    const int midY = (a.top + a.bottom) / 2;
    struct Edge {
        // Chosen from the text's own size so that it just reaches in. In the first case the text
        // ends at its anchor, w - 20 pixels beyond the right edge, so 20 pixels of it lie inside.
        QPoint device;
        int align;
        int rotation;
        bool inked;
    } edges[] = {
        {{a.right + w - 20, midY}, 4, 0, true},
        {{a.left - w + 20, midY}, 0, 0, true},
        {{midX, a.bottom + 2 * w + ascent - 20}, 4, 1, true},
        {{midX, a.top - w / 2 - h + ascent + 10}, 2, 2, true},
        {{a.right + 3 * h / 2 - 10, midY}, 3, 1, true},
        {{a.left - h + 10, midY}, 8, 2, true},
        {{a.right + 3000, midY}, 4, 0, false},
        {{midX, a.bottom + 3000}, 0, 1, false},
    };
    for (const Edge& e : edges) {
        QPointF world;
        // Labels hold world coordinates, so the wanted pixel is turned into a world point first.
        grf_deviceToWorld(e.device, &world, *plot, 2, 0, false);
        ZPLabel l;
        l.text = text;
        l.fromX = l.toX = world.x();
        l.fromY = l.toY = world.y();
        l.colour = Qt::blue;
        l.align = e.align;
        l.rotation = e.rotation;
        l.scale = 2;
        QPoint from;
        // Mapped back because the round trip may land on a neighbouring pixel; the reference text
        // has to stand where the label will.
        grf_worldToDevicePoint(world, &from, *plot, 2);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            // The label list clips to the plot area, so the reference text is clipped in the same
            // way.
            p.setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
            p.setPen(QPen(Qt::blue, 0));
            grf_drawText(&p, l.text, from.x(), from.y(), plot->width, plot->height, l.align, l.rotation,
                         TextLabelLarge);
        }
        const QImage text = image;
        // Makes sure that the case is what the table says, text reaching in or not, before the two
        // pictures are compared.
        EXPECT_EQ(!ink().isEmpty(), e.inked) << e.device.x() << "," << e.device.y();
        image.fill(Qt::white);
        {
            QPainter p(&image);
            grf_drawLabels(&p, *plot, {l}, QColor());
        }
        EXPECT_EQ(image, text) << e.device.x() << "," << e.device.y();
    }
}

TEST_F(DrawTest, TargetMark)
{
    auto plot = meshPlot(0, 0, 10, 10);
    TextLog log;
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        grf_drawTarget(&p, *plot, QPoint(400, 300), QStringLiteral("~mm"));
    }
    const Plot::Area a = plot->plotArea();
    // The mark's size is a fifteenth of the shorter side of the plot area, and the text sits half
    // that distance to the right of and above the centre.
    const int g = std::min(a.right - a.left + 1, a.bottom - a.top + 1) / 15;
    EXPECT_TRUE(inked(400 + g, 300));
    EXPECT_TRUE(inked(400, 300 - g));
    // The mark also reaches down to the bottom axis and across to the left edge, so that the
    // position can be read off both axes.
    EXPECT_TRUE(inked(400, a.bottom + 1));
    EXPECT_TRUE(inked(a.left, 300));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].text, QStringLiteral("\u03bcm"));
    EXPECT_EQ(log.texts[0].at, QPoint(400 + g / 2, 300 - g / 2));
    EXPECT_EQ(log.texts[0].kind, TextTarget);
    // Anchor 0: the point is the text's left end on its baseline, so the
    // text's top-left corner lies one ascent above it.
    EXPECT_EQ(log.texts[0].anchor, 0);
}

// ---- ticks

TEST(Ticks, NiceStepsAndLinearTicks)
{
    struct Case {
        double a, b, step;
    } cases[] = {{0, 7, 1}, {0, 3, 0.4}, {0, 25, 4}, {0, 100, 10}, {0, 0.0007, 0.0001}, {5, 5, 0}};
    for (const Case& c : cases) {
        AxisTicker ticker;
        // The steps divide the range into 4 to 10 parts: 7 / 1 is 7, 3 / 0.4 is 7.5 and 100 / 10
        // is 10. For an empty range the tolerance is zero as well, so the step must be exactly 0.
        EXPECT_NEAR(Axis::niceStep(ticker, c.a, c.b, 0), c.step, c.step * 1e-9) << c.b;
        EXPECT_EQ(ticker.minTicks, 4);
        EXPECT_EQ(ticker.maxTicks, 10);
    }
    AxisTicker ticker;
    EXPECT_EQ(Axis::niceStep(ticker, 0, 7, 1), 1.0);
    // An infinite range has no usable step; 0 tells the caller so.
    EXPECT_EQ(Axis::niceStep(ticker, 0, HUGE_VAL, 0), 0.0);

    Axis axis;
    axis.min = -0.3;
    axis.max = 1.7;
    std::vector<double> v;
    // Ticks are multiples of the step inside the range. From -0.3 to 1.7 with step 0.2 the first
    // is -0.2 and the last 1.6, ten in all.
    ASSERT_EQ(axis.linearTicks(ticker, v), 10);
    EXPECT_NEAR(axis.step, 0.2, 1e-12);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(v[size_t(i)], -0.2 + 0.2 * i, 1e-12);

    axis.step = 2.0; // equal to the range: the two ends
    EXPECT_EQ(axis.linearTicks(ticker, v), 2);
    EXPECT_EQ(v, (std::vector<double>{-0.3, 1.7}));
    axis.step = 5.0; // larger: computed again
    EXPECT_EQ(axis.linearTicks(ticker, v), 10);
    axis.step = 1e-9; // a user step that would make millions of ticks
    EXPECT_EQ(axis.linearTicks(ticker, v), 10);

    // A reversed range and a limit that is not a number must both end with a message and no ticks,
    // not in a loop without end.
    testing::internal::CaptureStderr();
    axis.min = 2;
    axis.max = 1;
    EXPECT_EQ(axis.linearTicks(ticker, v), 0);
    axis.min = 0;
    axis.max = std::nan("");
    EXPECT_EQ(axis.linearTicks(ticker, v), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't draw axes: min=2 max=1\ncan't draw axes: min=0 max=nan\n");

    axis.minor = 4;
    axis.log = 0;
    axis.step = 1;
    std::vector<double> minors;
    EXPECT_EQ(axis.minorTicks(minors), 4);
    // Minor ticks are offsets from a major tick, and the first is the major tick itself: step 1 in
    // four parts gives 0, 0.25, 0.5 and 0.75.
    EXPECT_EQ(minors, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    axis.log = 1;
    axis.minor = 8;
    EXPECT_EQ(axis.minorTicks(minors), 8);
    // On a logarithmic axis the eight minors of a decade are the logarithms of 2 to 9.
    EXPECT_NEAR(minors[0], std::log10(2.0), 1e-12);
    EXPECT_NEAR(minors[7], std::log10(9.0), 1e-12);
    axis.minor = 99;
    // A count of 99 is cut down to 19.
    EXPECT_EQ(axis.minorTicks(minors), 19);
}

TEST_F(DrawTest, LogarithmicNumbersByPreference)
{
    struct Case {
        int pref;
        const char* text;
    } cases[] = {{0, "3"}, {1, "10<sup>3</sup>"}, {2, "1e3"}, {5, ""}};
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Zp5d::Settings::C1D2DDraw::instance().logAxisNbrs().setValue(c.pref);
        EXPECT_EQ(changeToLog(QStringLiteral("3")), QLatin1String(c.text)) << c.pref;
    }
    // One message for four calls: the three known settings stay silent, and the value 5 is
    // reported and yields an empty text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "changeToLog outside of range\n");
    Zp5d::Settings::C1D2DDraw::instance().logAxisNbrs().setValue(0);
    auto plot = meshPlot(0, 0, 1, 1);
    // The width reserved for numbers is that of a sample text measured at the plot's size, so it
    // follows the font preference.
    EXPECT_EQ(Axis::numberWidth(*plot, 0), grf_textSize(QStringLiteral("0.14225"), 800, 600, 0).width());
    EXPECT_GT(plot->leftMargin(), 15 + 800 / 30) << "the margin measures the axis numbers";
}

// Ticks and numbers sit where the mapping puts their values.
TEST_F(DrawTest, AxisTicksAtTheMappedValues)
{
    auto plot = meshPlot(0, -30, 7, 30);
    plot->flags[0] = kDefaultGeneralFlags;
    const Plot::Area a = plot->plotArea();
    Axis x;
    x.min = 0;
    x.max = 7;
    x.log = 0;
    x.title = QStringLiteral("X (<mu>m)");
    Axis y;
    y.min = -30;
    y.max = 30;
    y.log = 1;
    y.title = QStringLiteral("Y");
    TextLog log;
    {
        QPainter p(&image);
        AxisTicker ticker;
        Axis::drawTexts(ticker, &p, *plot, &x, &y, nullptr, plot->flags[0]);
    }
    std::vector<QPointF> values;
    // One point for each expected tick of the x axis. Just the x coordinate of the mapped point is
    // used; the y value has no part in the check.
    for (int v = 0; v <= 7; ++v)
        values.emplace_back(v, v);
    QPolygon device;
    grf_worldToDevicePolygon(values, device, *plot, 0, -1);
    // Two pixels below the plot area there is nothing but the tick marks, so ink there proves a
    // tick at this x.
    for (const QPoint& d : device)
        EXPECT_TRUE(inked(d.x(), a.bottom + 2)) << d.x();
    QStringList xNumbers;
    QStringList yNumbers;
    QStringList titles;
    for (const DrawnText& t : log.texts) {
        // The numbers of both axes share one text kind, so the anchor tells them apart: 8 for the
        // x axis and 4 for the y axis.
        if (t.kind == TextAxisNumbers && t.anchor == 8)
            xNumbers << t.text;
        else if (t.kind == TextAxisNumbers && t.anchor == 4)
            yNumbers << t.text;
        else if (t.kind == TextAxisTitle)
            titles << t.text + QStringLiteral("/%1").arg(t.rotation);
    }
    EXPECT_EQ(xNumbers, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
    // Numbers of both signs are formatted with room for the sign.
    EXPECT_EQ(yNumbers, (QStringList{"-30", "-24", "-18", "-12", "-6", " 0", " 6", " 12", " 18", " 24", " 30"}));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("X (\u03bcm)/0"), QStringLiteral("Y/1")}));

    // Without the axis-text flags of the data, nothing is drawn.
    KTFStructure* data = ktf_slot(plot->levels[0].slot);
    // These flags sit in the data set of the first level, while the plot's general flags stay
    // switched on, so both have to agree before axis texts appear.
    data->xAxisFlag = data->yAxisFlag = false;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        AxisTicker ticker;
        Axis::drawTexts(ticker, &p, *plot, &x, &y, nullptr, plot->flags[0]);
    }
    EXPECT_TRUE(ink().isEmpty());
}

// ---- grids

TEST_F(DrawTest, PolarGridSpokesAndCircles)
{
    auto plot = std::make_unique<Plot>();
    plot->setType(PlotTypeXY);
    plot->width = 800;
    plot->height = 600;
    plot->display.xy.coordinates = 1;
    // The steps 400, 0 and -5 cannot divide a circle and are replaced by one that gives 8 spokes;
    // 90 is used as it is and gives 4.
    for (int step : {400, 0, -5, 90}) {
        plot->display.xy.polar.angleStep = step;
        TextLog log;
        image.fill(Qt::white);
        {
            QPainter p(&image);
            Axis::drawPolarGrid(&p, *plot, 0.25);
        }
        std::set<QString> spokes;
        // Texts with anchor 0 are not spoke labels and are left out; the set then counts the
        // different labels of the spokes.
        for (const DrawnText& t : log.texts)
            if (t.anchor != 0)
                spokes.insert(t.text);
        EXPECT_EQ(spokes.size(), step == 90 ? 4u : 8u) << step;
    }
    // The angle step is still 90 from the last round of the loop, so a spoke labelled in degrees
    // must read 90.
    plot->display.xy.polar.show = 2;
    TextLog log;
    {
        QPainter p(&image);
        Axis::drawPolarGrid(&p, *plot, 0.25);
        Axis::drawPolarGrid(&p, *plot, 0.0); // returns at once
    }
    bool degrees = false;
    for (const DrawnText& t : log.texts)
        degrees = degrees || t.text == QStringLiteral("90\u00b0");
    EXPECT_TRUE(degrees);
    QPoint r;
    // With rings 0.25 apart, the second ring crosses the horizontal axis at x = 0.5.
    grf_worldToDevicePoint(QPointF(0.5, 0.0), &r, *plot, 2);
    EXPECT_TRUE(inkedNear(r.x(), r.y(), qRgb(0, 0, 255))) << "the circle of radius 0.5";
}

TEST_F(DrawTest, SmithChartLinesAtTheMappedPoints)
{
    auto plot = std::make_unique<Plot>();
    plot->setType(PlotTypeXY);
    plot->width = 600;
    plot->height = 600;
    image = QImage(600, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    plot->display.xy.coordinates = 2;
    TextLog log;
    {
        QPainter p(&image);
        Axis::drawSmithGrid(&p, *plot);
    }
    const QRgb grid = qRgb(0, 0, 255);
    // (The chart fills the area exactly, so the world's lower edge maps one
    // pixel below the clipped area: points just above it are checked.)
    const double t = 250.0 * M_PI / 180.0;
    // Each point lies on a known line of the chart. For example, (1/3, 2/3) is the top of the
    // circle about (1/3, 0) with radius 2/3, (0.2, 0) is on the horizontal axis, and the point at
    // 250 degrees is on the outer circle.
    for (const QPointF& w : {QPointF(0.5, 0.5), QPointF(0, 1), QPointF(std::cos(t), std::sin(t)), QPointF(-1, 0),
                             QPointF(0.2, 0), QPointF(1.0 / 3, 2.0 / 3)}) {
        QPoint d;
        grf_worldToDevicePoint(w, &d, *plot, 2);
        EXPECT_TRUE(inkedNear(d.x(), d.y(), grid)) << w.x() << "," << w.y();
    }
    // The arcs stop short of (1, 0): the circle of x = 1 at 260 degrees
    // about its centre (1, 1) is not drawn, the part at 200 degrees is.
    for (const auto& [angle, drawn] : {std::pair<double, bool>{260.0, false}, {200.0, true}}) {
        const double t = angle * M_PI / 180.0;
        QPoint d;
        // A point on the circle of radius 1 about (1, 1). At 260 degrees it is about (0.83, 0.02),
        // close to (1, 0) where all arcs meet; at 200 degrees it is about (0.06, 0.66), well
        // inside the chart.
        grf_worldToDevicePoint(QPointF(1.0 + std::cos(t), 1.0 + std::sin(t)), &d, *plot, 2);
        EXPECT_EQ(inkedNear(d.x(), d.y(), grid), drawn) << angle;
    }
    QStringList labels;
    for (const DrawnText& t : log.texts)
        labels << t.text;
    EXPECT_EQ(labels.count(QStringLiteral("4")), 2);
    EXPECT_EQ(labels.count(QStringLiteral("-0.5")), 1);
    // Five labels plus four that come with both signs make thirteen.
    EXPECT_EQ(labels.size(), 5 + 4 * 2);
}

} // namespace
