/*
 * Checks that the font routines scale the preferred font by the smaller side of a plot and a fixed
 * factor, with a floor of 5 points. The fixture initialises the shared properties object and
 * stores a 10 point font in it before each test; a test that needs another font stores its own
 * before calling a routine. expectedSize repeats the arithmetic with the same mix of precisions,
 * so sizes can be compared exactly instead of within a tolerance.
 */
#include <framework/plotutils/scaledfonts.h>
#include <framework/settings/viewprefs.h>

#include <gtest/gtest.h>

using namespace Zp5d;
using Zp5d::Settings::CProperties;

namespace {

// The properties section at its factory values, its font set by each test.
class ScaledFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProperties::create()->init();
        QFont font(QStringLiteral("Sans"));
        // Tests that pass 10 to expectedSize rely on this size.
        font.setPointSize(10);
        setSource(font);
    }

    void setSource(const QFont& font) { CProperties::instance()->font().setValue(font); }
    QFont source() const { return CProperties::instance()->font().value(); }
};

// The size each routine must produce: double product, single-precision factor, float result.
double expectedSize(double points, int extent, float factor)
{
    // The factor is widened from float and the product narrowed once at the end; another order can
    // change the last bits and break the exact comparisons.
    const float size = static_cast<float>(points * extent * static_cast<double>(factor));
    return size < 5.0f ? 5.0 : static_cast<double>(size);
}

} // namespace

TEST_F(ScaledFont, SmallerSideTimesFactor)
{
    EXPECT_EQ(scaledFont0012(400, 300).pointSizeF(), 5.0); // 3.6 raised to 5
    EXPECT_NEAR(scaledFont0012(1000, 800).pointSizeF(), 9.6, 1e-6);
    // The longer side must not count: both calls have 100 as the smaller side, 10 * 100 * 0.0012 =
    // 1.2, raised to 5.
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
        // 209, 418 and 836 give about 5.016 points with the factors 0.0024, 0.0012 and 0.0006,
        // just above the floor, where a slightly wrong factor or limit shows up.
        for (int side : {1, 100, 209, 418, 836, 1000, 1080, 4000}) {
            // Adding 7 to the second argument keeps the first one the smaller side.
            EXPECT_EQ(c.routine(side, side + 7).pointSizeF(), expectedSize(10, side, c.factor))
                << "factor " << c.factor << " side " << side;
        }
    }
}

TEST_F(ScaledFont, FactorIsSinglePrecision)
{
    // 10 pt on 418 pixels: 5.016000270843506 with the float factor, 5.015999794006348 with 0.0012.
    EXPECT_EQ(scaledFont0012(418, 500).pointSizeF(), static_cast<double>(5.016000270843506f));
    // Confirms that the two precisions really differ at this size, so the check above can tell
    // them apart.
    EXPECT_NE(scaledFont0012(418, 500).pointSizeF(), static_cast<double>(static_cast<float>(10 * 418 * 0.0012)));
}

TEST_F(ScaledFont, NeverBelowFivePoints)
{
    EXPECT_EQ(scaledFont0024(0, 0).pointSizeF(), 5.0);
    // A negative side gives a negative product, 10 * -50 * 0.0006 = -0.3, which the floor also
    // catches.
    EXPECT_EQ(scaledFont0006(-50, 400).pointSizeF(), 5.0);

    QFont pixels;
    pixels.setPixelSize(20); // point size -1
    setSource(pixels);
    // A font set in pixels reports -1 points, so even a large plot yields -1 * 4000 * 0.0024 =
    // -9.6 and ends at the floor.
    EXPECT_EQ(scaledFont0024(4000, 4000).pointSizeF(), 5.0);
    EXPECT_EQ(fixedFont80().pointSizeF(), 5.0);
}

TEST_F(ScaledFont, FixedFont80)
{
    QFont font = source();
    font.setPointSize(12);
    setSource(font);
    // No plot size enters here: 12 * 0.8 gives about 9.6 points.
    EXPECT_EQ(fixedFont80().pointSizeF(), static_cast<double>(static_cast<float>(12 * static_cast<double>(0.8f))));
    font.setPointSize(6); // 4.8 raised to 5
    setSource(font);
    EXPECT_EQ(fixedFont80().pointSizeF(), 5.0);
}

TEST_F(ScaledFont, CopyOfTheCurrentPreferenceWithAntialiasing)
{
    QFont font = source();
    font.setBold(true);
    // A strategy other than the expected one shows that the routine replaces it instead of passing
    // it through.
    font.setStyleStrategy(QFont::PreferBitmap);
    setSource(font);
    const QFont scaled = scaledFont0020(1000, 1000);
    EXPECT_TRUE(scaled.bold());
    EXPECT_EQ(scaled.family(), font.family());
    EXPECT_EQ(scaled.styleStrategy(), QFont::PreferAntialias);
    EXPECT_EQ(source(), font); // the preference is not changed

    font.setPointSize(20); // the current value counts, not the one at first use
    setSource(font);
    EXPECT_EQ(scaledFont0020(1000, 1000).pointSizeF(), expectedSize(20, 1000, 0.0020f));
}

TEST_F(ScaledFont, FactoryPreferenceScalesFromTenPoints)
{
    // Undoes the font stored by SetUp, so the sizes below come from the factory value.
    CProperties::instance()->font().reset();
    const QFont factory = CProperties::instance()->font().factoryDefault();
    EXPECT_EQ(scaledFont0012(1000, 800).pointSizeF(), expectedSize(10, 800, 0.0012f));
    EXPECT_EQ(scaledFont0012(1000, 800).family(), factory.family());
    EXPECT_EQ(scaledFont0012(1000, 800).styleStrategy(), QFont::PreferAntialias);
}
