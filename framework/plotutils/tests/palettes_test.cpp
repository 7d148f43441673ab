/*
 * Checks colour palettes from their stops up to the finished list, and the conversion of a
 * wavelength to a colour. The stop lists from paletteStops are the reference: makePalette must
 * reproduce them when the requested count equals the number of stops, spread colours between them
 * for larger counts and shorten the list for smaller ones. interpolatePalette is also tested
 * directly with hand-made stops. Both paletteStops and interpolatePalette append to the vector
 * they are given, so the tests start from fresh vectors where they want the result alone.
 */
#include <framework/plotutils/palettes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zp5d;

namespace {

const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0), cyan(0, 255, 255), blue(0, 0, 255),
    magenta(255, 0, 255);

std::vector<QColor> stopsOf(unsigned type)
{
    // A fresh vector is needed because paletteStops adds to what is already there.
    std::vector<QColor> stops;
    paletteStops(type, stops);
    return stops;
}

} // namespace

TEST(PaletteStops, TableOfTypes)
{
    EXPECT_EQ(stopsOf(0), (std::vector<QColor>{blue, cyan, green, yellow, red}));
    EXPECT_EQ(stopsOf(1), (std::vector<QColor>{red, yellow, green, cyan, blue}));
    EXPECT_EQ(stopsOf(2), (std::vector<QColor>{magenta, blue, cyan, green, yellow, red}));
    EXPECT_EQ(stopsOf(3), (std::vector<QColor>{QColor(0, 0, 0), QColor(63, 63, 63), QColor(127, 127, 127),
                                               QColor(191, 191, 191), QColor(255, 255, 255)}));
    EXPECT_EQ(stopsOf(4).back(), red);
    EXPECT_EQ(stopsOf(5)[2], QColor(0, 127, 0));
    EXPECT_EQ(stopsOf(6)[3], QColor(0, 0, 191));
    // Types past the end of the table fall back to type 0 rather than failing.
    EXPECT_EQ(stopsOf(7), stopsOf(0));
    EXPECT_EQ(stopsOf(99), stopsOf(0));

    // One colour present plus five stops of type 1 gives six, with the old one still in front.
    std::vector<QColor> appended{magenta};
    paletteStops(1, appended);
    ASSERT_EQ(appended.size(), 6u);
    EXPECT_EQ(appended[0], magenta);
    EXPECT_EQ(appended[1], red);
}

TEST(PaletteMake, CountsAndSpread)
{
    EXPECT_EQ(makePalette(1, 5), stopsOf(1));

    // Nine colours have 8 steps over the 4 gaps between five stops, so odd indices fall halfway:
    // red to yellow gives a green of 255 / 2 = 127.5, stored as 127.
    const std::vector<QColor> nine = makePalette(1, 9);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[0], red);
    EXPECT_EQ(nine[1], QColor(255, 127, 0)); // 127.5 truncated
    EXPECT_EQ(nine[2], yellow);
    EXPECT_EQ(nine[3], QColor(127, 255, 0));
    EXPECT_EQ(nine[8], blue);

    // Counts below the number of stops keep the tail of the list, with a minimum of two. Type 2
    // has six stops, so asking for 4 drops magenta and blue.
    EXPECT_EQ(makePalette(1, 0), (std::vector<QColor>{cyan, blue}));
    EXPECT_EQ(makePalette(1, 1), (std::vector<QColor>{cyan, blue}));
    EXPECT_EQ(makePalette(1, 2), (std::vector<QColor>{cyan, blue}));
    EXPECT_EQ(makePalette(2, 4), (std::vector<QColor>{cyan, green, yellow, red}));
    EXPECT_EQ(makePalette(1, 3), (std::vector<QColor>{green, cyan, blue}));
    EXPECT_EQ(makePalette(99, 7), makePalette(0, 7));
    EXPECT_EQ(makePalette(-1, 7), makePalette(0, 7));
}

TEST(PaletteMake, ManyColoursRunFromFirstToLastStop)
{
    const std::vector<QColor> grey = makePalette(3, 256);
    ASSERT_EQ(grey.size(), 256u);
    EXPECT_EQ(grey.front(), QColor(0, 0, 0));
    EXPECT_EQ(grey.back(), QColor(255, 255, 255));
    for (size_t i = 1; i < grey.size(); ++i) {
        EXPECT_GE(grey[i].red(), grey[i - 1].red()) << i;
        EXPECT_EQ(grey[i].red(), grey[i].green()) << i;
        EXPECT_EQ(grey[i].alpha(), 255) << i;
    }

    // Six stops over 11 colours: every second colour is a stop.
    const std::vector<QColor> six = makePalette(2, 11);
    for (size_t i = 0; i < six.size(); i += 2)
        EXPECT_EQ(six[i], stopsOf(2)[i / 2]) << i;
}

TEST(PaletteInterpolate, AppendsAndToleratesNoStops)
{
    std::vector<QColor> colors{magenta};
    interpolatePalette({red, blue}, 3, colors);
    EXPECT_EQ(colors, (std::vector<QColor>{magenta, red, QColor(127, 0, 127), blue}));

    std::vector<QColor> none;
    // Without stops there is nothing to interpolate, so the output stays empty although five
    // colours were requested.
    interpolatePalette({}, 5, none);
    EXPECT_TRUE(none.empty());

    std::vector<QColor> single;
    // A single stop has no second end to blend towards and is repeated to fill the count.
    interpolatePalette({green}, 3, single);
    EXPECT_EQ(single, (std::vector<QColor>{green, green, green}));
}

TEST(PaletteWavelength, VisibleSpectrumAndBeyond)
{
    const double dim = std::pow(0.3, 0.8); // about 0.38
    struct Case {
        float nm;
        double r, g, b;
    };
    // The expected values are a linear ramp times an edge fade, raised to 0.8. At 400 the red ramp
    // is 40 / 60, the distance to 440 over 60, and the fade 0.65 lies halfway between 0.3 and 1.
    // At 430 the fade is gone and 10 / 60 remains.
    const Case cases[] = {
        {379, dim, 0, dim},
        {100, dim, 0, dim},
        {380, dim, 0, dim},
        {400, std::pow(40.0 / 60 * 0.65, 0.8), 0, std::pow(0.65, 0.8)},
        {430, std::pow(10.0 / 60, 0.8), 0, 1},
        {440, 0, 0, 1},
        {465, 0, std::pow(0.5, 0.8), 1},
        {500, 0, 1, std::pow(0.5, 0.8)},
        {545, std::pow(0.5, 0.8), 1, 0},
        {580, 1, 1, 0},
        {645, 1, 0, 0},
        {699, 1, 0, 0},
        {740, std::pow(0.65, 0.8), 0, 0},
        {780, dim, 0, 0},
        {2000, dim, 0, 0},
    };
    for (const Case& c : cases) {
        const QColor color = wavelengthToColor(c.nm);
        // QColor stores channels in 16 bits, steps of about 1.5e-5, so 1e-4 covers its rounding;
        // rounding to 8 bits could be off by 0.002.
        EXPECT_NEAR(color.redF(), c.r, 1e-4) << c.nm;
        EXPECT_NEAR(color.greenF(), c.g, 1e-4) << c.nm;
        EXPECT_NEAR(color.blueF(), c.b, 1e-4) << c.nm;
        EXPECT_EQ(color.alphaF(), 1.0) << c.nm;
    }
    // NaN fails every ordered comparison, so it belongs to no band; the test asks just for a valid
    // colour.
    EXPECT_TRUE(wavelengthToColor(std::numeric_limits<float>::quiet_NaN()).isValid());
}
