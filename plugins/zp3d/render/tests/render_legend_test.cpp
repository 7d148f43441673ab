// The legend renderer and the rubber-band line: the painted legend images
// (frame by border width, background opacity, swatches, label thinning and
// tidying), the placement of the rectangles, and the quads read back from
// the framebuffer through the texture program.

#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/render_legend.h>
#include <zp3d/render/render_rubber_band.h>

#include <zp3d/objects/object_legend.h>

#include <zp3d/geometry/gdb_records.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/settings/viewprefs.h>

#include <QFontMetrics>
#include <QOpenGLTexture>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// A region legend with a size, colours and entries set outright.
class TestLegend : public CRegionLegendObject {
public:
    // Width, height, availability and font are written straight into the inherited members, so a
    // test knows the exact inner size without running a layout. The size excludes the border: a
    // painted image measures w + 2 * B by h + 2 * B.
    TestLegend(int w, int h, std::vector<LegendEntry> list = {}) : CRegionLegendObject(nullptr, 3, nullptr)
    {
        mWidth = w;
        mHeight = h;
        mAvailable = true;
        mFont = QFont(QStringLiteral("DejaVu Sans"), 10);
        setBackgroundColor(kWhite);
        setForegroundColor(kBlack);
        mEntries = std::move(list);
    }
    // Overriding this hands the painter the list given by the test, in the same order, so swatch
    // colours can be predicted.
    const std::vector<LegendEntry>& entries() const override { return mEntries; }

    std::vector<LegendEntry> mEntries;
};

// Painting into a QImage needs no GL context, so this fixture only manages the settings. They are
// reset before and after each test, because they are shared by the whole process and a changed
// value would otherwise carry over into the next test.
struct LegendImageTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }
};

// The mid grey from which the tests derive the bevel: lighter(150) gives about 190 and darker(200)
// about 63. The three greys are far enough apart that a swapped edge cannot pass for the right
// one.
QColor frameColour() { return QColor(127, 127, 127); }

} // namespace

TEST_F(LegendImageTest, BorderWidthChoosesTheFrameLinesAndBand)
{
    TestLegend legend(40, 30);
    const QColor light = frameColour().lighter(150);
    const QColor dark = frameColour().darker(200);
    const QColor band = frameColour();
    // rgb() reports an opaque alpha whatever the pixel holds, so these comparisons check colour
    // alone; alpha has its own test.
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).rgb(); };

    const QImage none = paintLegendImage(legend, 0, 0);
    EXPECT_EQ(none.size(), QSize(40, 30));
    EXPECT_EQ(none.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(at(none, 0, 0), kWhite.rgb());
    EXPECT_EQ(at(none, 39, 29), kWhite.rgb());

    // One pixel of border on each side turns 40 x 30 into 42 x 32, so the last column is 41 and
    // the last row 31. Only two corners are checked, the ones where both meeting edges have the
    // same shade.
    const QImage one = paintLegendImage(legend, 1, 0);
    EXPECT_EQ(one.size(), QSize(42, 32));
    EXPECT_EQ(at(one, 0, 0), light.rgb());
    EXPECT_EQ(at(one, 0, 20), light.rgb());
    EXPECT_EQ(at(one, 20, 0), light.rgb());
    EXPECT_EQ(at(one, 41, 31), dark.rgb());
    EXPECT_EQ(at(one, 41, 10), dark.rgb());
    EXPECT_EQ(at(one, 10, 31), dark.rgb());
    EXPECT_EQ(at(one, 1, 1), kWhite.rgb());

    // The image is 44 x 34 here. The outer line is column 0 and the inner one column 1 on the
    // left; on the right the inner line is column 42, and at the bottom it is row 32.
    const QImage two = paintLegendImage(legend, 2, 0);
    EXPECT_EQ(at(two, 0, 0), light.rgb());
    // The inner edge is reversed: dark at the top and left, light at the bottom and right.
    EXPECT_EQ(at(two, 1, 10), dark.rgb());
    EXPECT_EQ(at(two, 10, 1), dark.rgb());
    EXPECT_EQ(at(two, 42, 10), light.rgb());
    EXPECT_EQ(at(two, 10, 32), light.rgb());
    EXPECT_EQ(at(two, 2, 2), kWhite.rgb());

    // From three pixels on, a band separates the two lines. Across the 46 columns the left side
    // reads light 0, band 1, dark 2, background from 3; the right side mirrors it with light 43,
    // band 44, dark 45.
    const QImage three = paintLegendImage(legend, 3, 0);
    EXPECT_EQ(three.size(), QSize(46, 36));
    EXPECT_EQ(at(three, 0, 0), light.rgb());
    EXPECT_EQ(at(three, 1, 1), band.rgb());
    EXPECT_EQ(at(three, 20, 1), band.rgb());
    EXPECT_EQ(at(three, 1, 20), band.rgb());
    EXPECT_EQ(at(three, 44, 20), band.rgb());
    EXPECT_EQ(at(three, 20, 34), band.rgb());
    EXPECT_EQ(at(three, 2, 10), dark.rgb());
    EXPECT_EQ(at(three, 43, 10), light.rgb());
    EXPECT_EQ(at(three, 45, 35), dark.rgb());
    EXPECT_EQ(at(three, 3, 3), kWhite.rgb());
}

TEST_F(LegendImageTest, BackgroundTypeSetsOnlyTheBackgroundAlpha)
{
    TestLegend legend(60, 60, {{Qt::red, "A"}, {Qt::green, "B"}});
    const int B = 3;
    const int rh = legend.entryHeight();
    // The first swatch starts one entry height below a margin of 10 pixels inside the border.
    const int top = B + 10 + rh;
    const int expectAlpha[] = {255, 127, 0};
    for (int type = 0; type < 3; ++type) {
        const QImage image = paintLegendImage(legend, B, type);
        // The tolerance of 1 lets the half-transparent case round to either side of 127.5. The
        // point (50, 50) lies in the 66 x 66 image to the right of the swatches and inside the
        // frame.
        EXPECT_NEAR(image.pixelColor(50, 50).alpha(), expectAlpha[type], 1) << type;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255) << type;
        // Compared with rgba(), unlike the frame tests, so that a swatch that picked up the
        // background's transparency would fail.
        EXPECT_EQ(image.pixelColor(B + 6, top + 1).rgba(), QColor(Qt::red).rgba()) << type;
    }
    // Another value keeps the colour's own alpha.
    legend.setBackgroundColor(QColor(255, 255, 255, 200));
    EXPECT_EQ(paintLegendImage(legend, B, 7).pixelColor(50, 50).alpha(), 200);
}

TEST_F(LegendImageTest, RegionSwatchesSitOneEntryBelowEachOther)
{
    TestLegend legend(80, 80, {{Qt::red, "A"}, {Qt::blue, "B"}, {Qt::green, "C"}});
    const int B = 2;
    const int sw = legend.swatchSize();
    const int rh = legend.entryHeight();
    const QImage image = paintLegendImage(legend, B, 0);
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    for (int i = 0; i < 3; ++i) {
        // Row i starts at B + 10 + rh * (i + 1), which leaves the first entry height free of
        // swatches. A swatch, outline included, covers columns B + 5 to B + 4 + sw and rows top to
        // top + rh - 1, so the bottom outline of one touches the top outline of the next.
        const int top = B + 10 + rh * (i + 1);
        // The outline is in the text colour, the inside in the entry's colour.
        EXPECT_EQ(image.pixelColor(B + 5, top).rgb(), kBlack.rgb()) << i;
        EXPECT_EQ(image.pixelColor(B + 6, top + 1).rgb(), colours[i].rgb()) << i;
        EXPECT_EQ(image.pixelColor(B + 3 + sw, top + rh - 2).rgb(), colours[i].rgb()) << i;
        EXPECT_EQ(image.pixelColor(B + 4 + sw, top + rh - 1).rgb(), kBlack.rgb()) << i;
        EXPECT_EQ(image.pixelColor(B + 5 + sw, top + 1).rgb(), kWhite.rgb()) << i;
    }
    // The pixel row just above the first swatch must still be background, which fixes where the
    // column of swatches begins.
    EXPECT_EQ(image.pixelColor(B + 6, B + 10 + rh - 1).rgb(), kWhite.rgb());
}

TEST_F(LegendImageTest, LabelThinningKeepsALineBetweenShownLabels)
{
    // Candidates going up by 4 pixels with a 10-pixel line: every third is shown.
    EXPECT_EQ(thinLegendLabels({100, 96, 92, 88, 84, 80, 76}, 10), (std::vector<size_t>{0, 3, 6}));
    // Exactly one line apart is too close.
    EXPECT_EQ(thinLegendLabels({100, 90, 89}, 10), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(thinLegendLabels({}, 10), std::vector<size_t>{});

    // A continuous bar too short for its labels: tick lines only where labels are.
    CContourLegendObject legend(nullptr, 3, nullptr);
    GDBImpurity q(0, 100, "Potential", "", false, -1);
    legend.updateContinuous(800, 600, q, 0.0, 29.0, false, 0, false);
    const int n = int(legend.ticks().size());
    ASSERT_GT(n, 3);
    const QImage image = paintLegendImage(legend, 0, 0);
    const int lh = QFontMetrics(legend.font()).height();
    const int step = legend.entryHeight();
    // The top of the bar for border width 0. Tick i lies at T + total - i * step, so tick 0 is at
    // the bottom of the bar and tick n - 1 at T; the candidates therefore run from large y to
    // small, as thinLegendLabels is given them above.
    const int T = lh + 15;
    const int total = step * (n - 1);
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i)
        candidates.push_back(T + total - i * step);
    const std::vector<size_t> shown = thinLegendLabels(candidates, lh);
    // Guards the premise: if every label fitted, the comparison below could not tell a thinned bar
    // from an unthinned one.
    ASSERT_LT(shown.size(), size_t(n));
    // Inside the bar's outline, away from its top and bottom edges.
    auto tickAt = [&](int y) {
        // Scans columns 6 to 14 and takes a single black pixel as a tick, so the tick's length and
        // exact start do not matter.
        for (int x = 6; x < 5 + 10; ++x)
            if (image.pixelColor(x, y).rgb() == kBlack.rgb())
                return true;
        return false;
    };
    std::vector<size_t> ticked;
    // The two end ticks are left out here and in the expected list, since the bar's black outline
    // runs there and would be taken for a tick.
    for (int i = 0; i < n; ++i)
        if (tickAt(candidates[size_t(i)]) && candidates[size_t(i)] > T && candidates[size_t(i)] < T + total)
            ticked.push_back(size_t(i));
    std::vector<size_t> expected;
    for (size_t i : shown)
        if (candidates[i] > T && candidates[i] < T + total)
            expected.push_back(i);
    // Comparing the index lists catches both a tick without a label and a label without its tick.
    EXPECT_EQ(ticked, expected);
}

// The contour legend's labels are in its text colour on either scale (the
// continuous scale's once came out black, unreadable on a dark background).
TEST_F(LegendImageTest, ContourLabelsAreInTheLegendsTextColour)
{
    GDBImpurity q(0, 100, "Potential", "", false, -1);
    const QColor text(255, 0, 0);
    for (const bool banded : {false, true}) {
        SCOPED_TRACE(banded ? "banded" : "continuous");
        CContourLegendObject legend(nullptr, 3, nullptr);
        if (banded)
            legend.updateBanded(800, 600, q, 0.0, 29.0, false, 0, 5, false);
        else
            legend.updateContinuous(800, 600, q, 0.0, 29.0, false, 0, false);
        legend.setBackgroundColor(kWhite);
        legend.setForegroundColor(text);
        const QImage image = paintLegendImage(legend, 3, 0);
        // Laid out with the same border width as the painted image, so the label boxes are in that
        // image's pixel coordinates.
        const ContourKeyLayout layout = layOutContourKey(legend, 3);
        ASSERT_GE(layout.labels.size(), 2u);
        // Counts pixels that differ from the background. Without it, boxes that missed the text
        // altogether would satisfy the colour check with zero wrong pixels.
        int inked = 0;
        int otherColour = 0;
        for (const ContourKeyLabel& label : layout.labels)
            for (int y = label.box.top(); y <= label.box.bottom(); ++y)
                for (int x = label.box.left(); x <= label.box.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Blending red into white lowers green and blue equally and leaves red at 255:
                    // half coverage gives about (255, 127, 127), which passes. Black text at half
                    // coverage gives (127, 127, 127); its green and blue agree too, so it is the
                    // test on red that catches it.
                    inked += c.rgb() != kWhite.rgb();
                    // Antialiased text blends the text colour into the white.
                    otherColour += c.red() < 250 || c.green() != c.blue();
                }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(otherColour, 0);
    }
}

TEST_F(LegendImageTest, ContourLabelsKeepPrefixAndSuffixWhileCoresAreTidied)
{
    // The suffix is matched with its case. One label with an unrecognised suffix, here (N_TYPE),
    // leaves the whole list as it was, so labels in one legend never end up with mixed precision.
    std::vector<QString> marked{"-18.00 (p_type)", "+/-12.00", "14.50 (n_type)", "16.00 (N_TYPE)"};
    tidyContourLabels(marked);
    EXPECT_EQ(marked, (std::vector<QString>{"-18.00 (p_type)", "+/-12.00", "14.50 (n_type)", "16.00 (N_TYPE)"}));
    // The same list without the odd label is tidied in place. 14.50 needs one decimal, so all keep
    // one: -18.00 becomes -18.0, not -18.
    std::vector<QString> cores{"-18.00 (p_type)", "+/-12.00", "14.50 (n_type)"};
    tidyContourLabels(cores);
    EXPECT_EQ(cores, (std::vector<QString>{"-18.0 (p_type)", "+/-12.0", "14.5 (n_type)"}));
    std::vector<QString> plain{"1.500", "2.000"};
    tidyContourLabels(plain);
    EXPECT_EQ(plain, (std::vector<QString>{"1.5", "2.0"}));
    // In exponent form both parts shrink: the mantissa 1.0 loses its decimal and the exponent +015
    // its leading zero, while the suffix stays.
    std::vector<QString> exponents{"1.0e+015", "1.0e+016 (n_type)"};
    tidyContourLabels(exponents);
    EXPECT_EQ(exponents, (std::vector<QString>{"1e+15", "1e+16 (n_type)"}));
}

TEST_F(LegendImageTest, RectanglePlacementByLocationAndFreeMode)
{
    TestLegend legend(100, 50);
    // The corner is the lower left one, with y counted upwards and a margin of 10 pixels. For B =
    // 3 the outer size is 106 x 56, so the right column is at 800 - 106 - 10 = 684, the top row at
    // 600 - 56 - 10 = 534 and the middle at (600 - 56) / 2 = 272.
    const struct {
        int location, B;
        float x, y;
    } table[] = {
        {1, 0, 10, 540}, {2, 0, 10, 275}, {3, 0, 10, 10}, {4, 0, 690, 10}, {5, 0, 690, 275}, {6, 0, 690, 540},
        {1, 3, 10, 534}, {2, 3, 10, 272}, {3, 3, 10, 10}, {4, 3, 684, 10}, {5, 3, 684, 272}, {6, 3, 684, 534},
    };
    for (const auto& row : table) {
        legend.setPosition(row.location);
        QPointF corner;
        ASSERT_TRUE(legendRectangleCorner(legend, 800, 600, row.B, corner)) << row.location;
        EXPECT_FLOAT_EQ(float(corner.x()), row.x) << row.location << " B " << row.B;
        EXPECT_FLOAT_EQ(float(corner.y()), row.y) << row.location << " B " << row.B;
    }
    // The drag offset moves a constrained legend.
    legend.setPosition(3);
    // The offset is a fraction of the view: 0.1 * 800 = 80 and 0.1 * 600 = 60 are added to the
    // constrained corner (10, 10).
    legend.setOffset(0.1, 0.1);
    QPointF corner;
    ASSERT_TRUE(legendRectangleCorner(legend, 800, 600, 3, corner));
    EXPECT_FLOAT_EQ(float(corner.x()), 90.0f);
    EXPECT_FLOAT_EQ(float(corner.y()), 70.0f);
    // Free mode: origin plus offset of the view size, less the border.
    legend.setConstraintId(LegendFloating);
    // No margin is added in this mode: x is (0.5 + 0.1) * 800 - 3 = 477 and y is 0.25 * 600 - 3 =
    // 147.
    legend.setOrigin(0.5, 0.25);
    legend.setOffset(0.1, 0.0);
    ASSERT_TRUE(legendRectangleCorner(legend, 800, 600, 3, corner));
    EXPECT_FLOAT_EQ(float(corner.x()), 477.0f);
    EXPECT_FLOAT_EQ(float(corner.y()), 147.0f);
    legend.setConstraintId(LegendConstrained);
    // A location outside the table's 1 to 6 has no rectangle, and the function reports that by its
    // result. The constraint is restored first, since the free-mode corner above did not depend on
    // the location.
    legend.setPosition(9);
    EXPECT_FALSE(legendRectangleCorner(legend, 800, 600, 3, corner));
}

namespace {

// Adds the settings and the shader library to the GL context. The context comes first because the
// library is built with its functions, and the library is destroyed before the context for the
// same reason.
struct OverlayGLTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        library = Zp5d::ShaderLibrary::build(gl);
        ASSERT_TRUE(library);
    }
    void TearDown() override
    {
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }
    // Works for any renderer with a Draw taking the texture program. The projection maps one unit
    // to one framebuffer pixel with y upwards, so vertex coordinates can be compared directly with
    // those passed to readPixel.
    template <class Renderer>
    void draw(Renderer& r)
    {
        Zp5d::CTextureShaderProgram* program = library->texture();
        ASSERT_TRUE(program->bind());
        QMatrix4x4 pixels;
        pixels.ortho(0.0f, float(kSize), 0.0f, float(kSize), -1.0f, 1.0f);
        program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, pixels);
        // The sampler reads unit 4, so a renderer that bound its texture to another unit would not
        // show its picture.
        program->setUniformInt(Zp5d::UniformTextureUnit, 4);
        gl->glFrontFace(GL_CCW);
        r.Draw(program);
        program->release();
    }

    Zp5d::ShaderLibrary* library = nullptr;
};

} // namespace

TEST_F(OverlayGLTest, LegendQuadShowsTheImageTopRowAtTheTop)
{
    CRenderLegends r(gl);
    EXPECT_TRUE(r.isEmpty());
    // Opaque, so that the pixels read back equal the image's colours exactly and do not depend on
    // the scene behind.
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::Opaque);
    TestLegend legend(30, 20);
    legend.setPosition(1); // top left of a 64 x 64 view
    legend.setHorizontalOffset(2);
    legend.setVerticalOffset(2);
    r.Build(RegionLegendQuad, &legend, kSize, kSize);
    const LegendPicture* q = r.quad(RegionLegendQuad);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->image.size(), QSize(36, 26));
    // Rectangle: x 2 .. 38, y (bottom-up) 64 - 20 - 2 - 3 - 3 = 36 .. 62.
    EXPECT_FLOAT_EQ(q->vertices[0], 2.0f);
    EXPECT_FLOAT_EQ(q->vertices[1], 36.0f);
    // Each vertex takes four floats, position then texture coordinate, so element 13 is the y of
    // the fourth vertex. Four vertices of four 4-byte floats make the 64 bytes checked next.
    EXPECT_FLOAT_EQ(q->vertices[13], 62.0f);
    EXPECT_EQ(readBuffer(const_cast<QOpenGLBuffer&>(q->vertexBuffer)).size(), 64u);

    clear(QColor(0, 0, 255));
    // Starting from unsuitable state shows that Draw sets what it needs itself and does not rely
    // on what ran before.
    setAdversarialState();
    draw(r);
    const QColor light = frameColour().lighter(150);
    const QColor dark = frameColour().darker(200);
    // The rectangle ends at y = 62, exclusive, so image row r lands on framebuffer row 61 - r: row
    // 0 on 61 and row 25 on 36. An upside-down texture would swap the light and dark edges.
    EXPECT_EQ(readPixel(20, 61).rgb(), light.rgb());  // image row 0
    EXPECT_EQ(readPixel(20, 36).rgb(), dark.rgb());   // image row 25
    EXPECT_EQ(readPixel(2, 50).rgb(), light.rgb());   // image column 0
    EXPECT_EQ(readPixel(37, 50).rgb(), dark.rgb());   // last column
    EXPECT_EQ(readPixel(20, 50).rgb(), QColor(255, 255, 255).rgb());
    EXPECT_EQ(readPixel(40, 50).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(readPixel(20, 34).rgb(), QColor(0, 0, 255).rgb());
    const GLStateSnapshot s = snapshotState();
    EXPECT_TRUE(s.blend);
    EXPECT_TRUE(s.cull);
    EXPECT_FALSE(s.depthTest);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);

    // Half-transparent background (the factory type) blends with the scene.
    r.DeleteQuad(RegionLegendQuad);
    EXPECT_TRUE(r.isEmpty());
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::Transparent);
    r.Build(RegionLegendQuad, &legend, kSize, kSize);
    clear(QColor(0, 0, 0));
    draw(r);
    // White at about half alpha over black gives about 128. With the source-alpha blend used here
    // this needs unpremultiplied texels; a premultiplied one would be multiplied by alpha twice
    // and come out near 64.
    EXPECT_NEAR(readPixel(20, 50).red(), 128, 2);
}

TEST_F(OverlayGLTest, LegendsWithoutAPictureLeaveTheirSlotEmpty)
{
    // Four reasons for having no picture are tried before the slots are checked: hidden,
    // unavailable, location 0 and a null legend. A legend that can be shown is then built, to
    // prove that its neighbours' empty slots do not stop the drawing.
    CRenderLegends r(gl);
    TestLegend hidden(20, 20);
    hidden.setHidden(true);
    TestLegend unavailable(20, 20);
    unavailable.setAvailable(false);
    TestLegend off(20, 20);
    off.setPosition(0);
    TestLegend shown(20, 20);
    Zp5d::Settings::CLegend::instance().backgroundType().setValue(Zp5d::Settings::CLegend::Opaque);
    r.Build(ContourLegendQuad, &hidden, kSize, kSize);
    r.Build(RegionLegendQuad, &unavailable, kSize, kSize);
    r.Build(VectorLegendQuad, &off, kSize, kSize);
    r.Build(RegionLegendQuad, nullptr, kSize, kSize);
    EXPECT_TRUE(r.isEmpty());
    r.Build(VectorLegendQuad, &shown, kSize, kSize);
    EXPECT_EQ(r.quad(ContourLegendQuad), nullptr);
    EXPECT_EQ(r.quad(RegionLegendQuad), nullptr);
    ASSERT_NE(r.quad(VectorLegendQuad), nullptr);
    clear(QColor(0, 0, 255));
    draw(r);
    EXPECT_EQ(readPixel(20, 20).rgb(), QColor(255, 255, 255).rgb());
    r.Destroy();
    EXPECT_TRUE(r.isEmpty());
}

TEST_F(OverlayGLTest, RubberBandImagesCoverTheLine)
{
    // Without being switched on, the band builds no texture, even though Build is called.
    CRenderRubberBand band(gl);
    band.Build();
    EXPECT_FALSE(band.hasTexture());

    band.setLine(QPoint(10, 10), QPoint(50, 30));
    band.setOn(true);
    band.Build();
    const QImage image = band.image();
    // Both end points belong to the line, so each side is the difference plus one: 50 - 10 + 1 =
    // 41 and 30 - 10 + 1 = 21.
    EXPECT_EQ(image.size(), QSize(41, 21));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    int set = 0;
    for (int y = 0; y < image.height(); ++y) {
        int inRow = 0;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) {
                ++set;
                ++inRow;
                EXPECT_EQ(image.pixelColor(x, y).rgb(), kBlack.rgb());
            }
        EXPECT_GE(inRow, 1) << y;
    }
    // One pixel for each column of the longer side. Together with at least one in each row this
    // means a one-pixel line without gaps.
    EXPECT_EQ(set, 41);
    EXPECT_NE(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_NE(image.pixelColor(40, 20).alpha(), 0);
    // Four vertices of x, y, u, v. The far edges are 51 and 31, one past the end point, so that 41
    // x 21 texels cover 41 x 21 pixels one to one. v is 0 at the smaller y, so image row 0 is the
    // lowest window row, the reverse of the legend quad.
    const std::vector<float> right(band.vertices(), band.vertices() + 16);
    EXPECT_EQ(right, (std::vector<float>{10, 10, 0, 0, 10, 31, 0, 1, 51, 10, 1, 0, 51, 31, 1, 1}));

    // Dragging the other way gives the same quad.
    band.setLine(QPoint(50, 30), QPoint(10, 10));
    band.Build();
    EXPECT_EQ(std::vector<float>(band.vertices(), band.vertices() + 16), right);

    // A level line keeps a height of one pixel and a single point gives a 1 x 1 image; without the
    // added one either would have an empty image.
    band.setLine(QPoint(5, 7), QPoint(25, 7));
    band.Build();
    EXPECT_EQ(band.image().size(), QSize(21, 1));
    band.setLine(QPoint(5, 7), QPoint(5, 7));
    band.Build();
    EXPECT_EQ(band.image().size(), QSize(1, 1));
    EXPECT_NE(band.image().pixelColor(0, 0).alpha(), 0);

    // Off: nothing is built.
    band.Clear();
    EXPECT_FALSE(band.isOn());
    band.Build();
    EXPECT_FALSE(band.hasTexture());
}

TEST_F(OverlayGLTest, RubberBandDrawsWithWindowRowsUpwardsAndVanishesOnClear)
{
    CRenderRubberBand band(gl);
    band.setLine(QPoint(5, 5), QPoint(40, 20));
    band.setOn(true);
    band.Build();
    clear(QColor(255, 255, 255));
    setAdversarialState();
    gl->glFrontFace(GL_CW); // the quad is drawn whatever the winding
    draw(band);
    EXPECT_EQ(readPixel(5, 5).rgb(), kBlack.rgb());
    EXPECT_EQ(readPixel(40, 20).rgb(), kBlack.rgb());
    // The two corners off the line must stay white; a picture flipped in one direction would run
    // through them instead.
    EXPECT_EQ(readPixel(5, 20).rgb(), kWhite.rgb());
    EXPECT_EQ(readPixel(40, 5).rgb(), kWhite.rgb());
    const GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.cull);
    EXPECT_FALSE(s.depthTest);

    // Rebuilding during a drag keeps one texture.
    auto liveTextures = [this] {
        // glIsTexture is true for a name once it has been bound and until it is deleted, so
        // scanning the low names counts the textures alive in this context.
        int live = 0;
        for (GLuint id = 1; id < 256; ++id)
            live += gl->glIsTexture(id) ? 1 : 0;
        return live;
    };
    const int withOne = liveTextures();
    // The size changes each time, 36 x 16, then 35 x 17, then 34 x 18, so the picture cannot
    // simply be kept; an equal count afterwards means that each Build let the previous texture go.
    for (int i = 0; i < 3; ++i) {
        band.setLine(QPoint(5, 5), QPoint(40 - i, 20 + i));
        band.Build();
    }
    EXPECT_EQ(liveTextures(), withOne);
    band.Clear();
    EXPECT_EQ(liveTextures(), withOne - 1);

    // A second Clear has no texture left to delete and must do no harm; drawing afterwards leaves
    // the cleared background untouched.
    band.Clear();
    clear(QColor(255, 255, 255));
    draw(band);
    EXPECT_EQ(readPixel(5, 5).rgb(), kWhite.rgb());
    EXPECT_EQ(readPixel(20, 12).rgb(), kWhite.rgb());
}
