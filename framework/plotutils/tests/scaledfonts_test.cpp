#include <scaledfonts.h>

#include <gtest/gtest.h>

using namespace Zp5d;

namespace {

// Serves a font of the test's choosing as the plot font preference.
class ScaledFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = QFont(QStringLiteral("Sans"));
        source.setPointSize(10);
        setPlotFontSource([this] { return source; });
    }
    void TearDown() override { setPlotFontSource(nullptr); }

    QFont source;
};

// The size each routine must produce: double product, single-precision factor, float result.
double expectedSize(double points, int extent, float factor)
{
    const float size = static_cast<float>(points * extent * static_cast<double>(factor));
    return size < 5.0f ? 5.0 : static_cast<double>(size);
}

} // namespace

TEST_F(ScaledFont, SmallerSideTimesFactor)
{
    EXPECT_EQ(scaledFont0012(400, 300).pointSizeF(), 5.0); // 3.6 raised to 5
    EXPECT_NEAR(scaledFont0012(1000, 800).pointSizeF(), 9.6, 1e-6);
    EXPECT_EQ(scaledFont0012(2000, 100).pointSizeF(), scaledFont0012(100, 100).pointSizeF());
    EXPECT_EQ(scaledFont0020(2000, 3000).pointSizeF(), scaledFont0020(3000, 2000).pointSizeF());

    struct Case {
        QFont (*routine)(int, int);
        float factor;
    };
    const Case routines[] = {
        {scaledFont0006, 0.0006f}, {scaledFont0012, 0.0012f}, {scaledFont0015, 0.0015f},
        {scaledFont0017, 0.0017f}, {scaledFont0020, 0.0020f}, {scaledFont0024, 0.0024f},
    };
    for (const Case& c : routines) {
        for (int side : {1, 100, 209, 418, 836, 1000, 1080, 4000}) {
            EXPECT_EQ(c.routine(side, side + 7).pointSizeF(), expectedSize(10, side, c.factor))
                << "factor " << c.factor << " side " << side;
        }
    }
}

TEST_F(ScaledFont, FactorIsSinglePrecision)
{
    // 10 pt on 418 pixels: 5.016000270843506 with the float factor, 5.015999794006348 with 0.0012.
    EXPECT_EQ(scaledFont0012(418, 500).pointSizeF(), static_cast<double>(5.016000270843506f));
    EXPECT_NE(scaledFont0012(418, 500).pointSizeF(), static_cast<double>(static_cast<float>(10 * 418 * 0.0012)));
}

TEST_F(ScaledFont, NeverBelowFivePoints)
{
    EXPECT_EQ(scaledFont0024(0, 0).pointSizeF(), 5.0);
    EXPECT_EQ(scaledFont0006(-50, 400).pointSizeF(), 5.0);

    source = QFont();
    source.setPixelSize(20); // point size -1
    EXPECT_EQ(scaledFont0024(4000, 4000).pointSizeF(), 5.0);
    EXPECT_EQ(fixedFont80().pointSizeF(), 5.0);
}

TEST_F(ScaledFont, FixedFont80)
{
    source.setPointSize(12);
    EXPECT_EQ(fixedFont80().pointSizeF(), static_cast<double>(static_cast<float>(12 * static_cast<double>(0.8f))));
    source.setPointSize(6); // 4.8 raised to 5
    EXPECT_EQ(fixedFont80().pointSizeF(), 5.0);
}

TEST_F(ScaledFont, CopyOfTheCurrentSourceWithAntialiasing)
{
    source.setBold(true);
    source.setStyleStrategy(QFont::PreferBitmap);
    const QFont font = scaledFont0020(1000, 1000);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.family(), source.family());
    EXPECT_EQ(font.styleStrategy(), QFont::PreferAntialias);
    EXPECT_EQ(source.pointSize(), 10); // the preference is not changed

    source.setPointSize(20); // the current value counts, not the one at first use
    EXPECT_EQ(scaledFont0020(1000, 1000).pointSizeF(), expectedSize(20, 1000, 0.0020f));
}

TEST(ScaledFontFactory, WithoutSourceTheFactoryFontIsUsed)
{
    setPlotFontSource(nullptr);
    const QFont factory = factoryPlotFont();
    EXPECT_EQ(factory.pointSize(), 10);
    EXPECT_EQ(factory.styleStrategy(), QFont::StyleStrategy(0x0200)); // OpenGLCompatible, deprecated
    EXPECT_EQ(scaledFont0012(1000, 800).pointSizeF(), expectedSize(10, 800, 0.0012f));
    EXPECT_EQ(scaledFont0012(1000, 800).family(), factory.family());
}
