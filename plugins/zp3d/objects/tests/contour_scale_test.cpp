// The contour legend's scale: continuous and banded ticks, labels and
// colours, linear, logarithmic and signed (net doping), the layout, and the
// value-to-colour mapping the renderers use, degenerate scales included.

#include <zp3d/objects/object_legend.h>

#include <zp3d/geometry/gdb_records.h>

#include <framework/settings/general.h>
#include <framework/plotutils/palettes.h>
#include <framework/settings/settings.h>

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

// Builds a bare quantity for the scale tests. The kind decides how the legend treats it: 0 is an
// ordinary quantity, 1 gives the two-sided signed scale and 2 the one that can start at 12.
GDBImpurity quantity(const QString& name, int kind, const QString& units = QString())
{
    GDBImpurity q(0, 5, name, units, true, -1);
    q.netDopingKind = uint8_t(kind);
    q.name = name;
    q.units = units;
    return q;
}

// Tests below change shared settings (the value for log of zero, the net-doping option, the label
// precision), so both SetUp and TearDown put the defaults back; otherwise one test's setting would
// leak into the next.
struct ContourScaleTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // Constructed with the fixture, hence before SetUp runs; the scale itself is worked out later,
    // by the update call each test makes.
    CContourLegendObject legend{nullptr, 3, nullptr};
};

// Checks the half-open range from..to. An empty range gives true, so callers must also prove that
// the range has entries.
bool endsWith(const std::vector<QString>& labels, size_t from, size_t to, const char* suffix)
{
    for (size_t i = from; i < to; ++i)
        if (!labels[i].endsWith(QLatin1String(suffix)))
            return false;
    return true;
}

} // namespace

TEST_F(ContourScaleTest, ContinuousLinearScaleBlendsNeighbouringColours)
{
    // Thirty colours over 0 to 29 make the step exactly 1, so a value doubles as its colour index:
    // 14.5 lies halfway between colours 14 and 15.
    legend.updateContinuous(800, 600, quantity("Potential", 0, "V"), 0.0, 29.0, false, 0, false);
    EXPECT_EQ(legend.kind(), 1);
    EXPECT_EQ(legend.title(), "Potential (V)");
    const std::vector<QColor>& c = legend.colors();
    ASSERT_EQ(c.size(), 30u);
    EXPECT_DOUBLE_EQ(legend.minShown(), 0.0);
    EXPECT_DOUBLE_EQ(legend.maxShown(), 29.0);
    EXPECT_DOUBLE_EQ(legend.step(), 1.0);
    const QColor mid = legend.colorAt(14.5, false);
    // Each channel is blended on its own and truncated to int, not rounded; the expectation
    // repeats that arithmetic to match exactly.
    EXPECT_EQ(mid.red(), int(c[14].red() * 0.5 + c[15].red() * 0.5));
    EXPECT_EQ(mid.green(), int(c[14].green() * 0.5 + c[15].green() * 0.5));
    EXPECT_EQ(mid.blue(), int(c[14].blue() * 0.5 + c[15].blue() * 0.5));
    EXPECT_EQ(mid.alpha(), 255);
    EXPECT_EQ(legend.colorAt(14.0, false), c[14]);
    // Values past either end take the end colour instead of extrapolating, and NaN, which fails
    // every ordered comparison, takes the first.
    EXPECT_EQ(legend.colorAt(29.0, false), c.back());
    EXPECT_EQ(legend.colorAt(1e9, false), c.back());
    EXPECT_EQ(legend.colorAt(0.0, false), c.front());
    EXPECT_EQ(legend.colorAt(-5.0, false), c.front());
    EXPECT_EQ(legend.colorAt(std::nan(""), false), c.front());
    // Not banded: every band is 0.
    EXPECT_EQ(legend.colorIndexAt(20.0, 0), 0);
    EXPECT_EQ(legend.palette().size(), 30u);
    EXPECT_FALSE(legend.labels().empty());
    EXPECT_EQ(legend.labels().size(), legend.ticks().size());
}

TEST_F(ContourScaleTest, MapValueTakesLogarithmsOfMagnitudes)
{
    // On a logarithmic scale the magnitude's log10 is taken and the sign restored only for a
    // signed request: -1e18 maps to -18 signed but to 18 unsigned. For -0.5 the signed result is
    // log10(0.5), about -0.301, which is already negative and must not be negated again.
    legend.updateContinuous(800, 600, quantity("Boron", 0), 1e15, 1e17, true, 0, false);
    EXPECT_TRUE(legend.isLogarithmic());
    const struct {
        double x;
        bool isSigned;
        double expected;
    } table[] = {
        {0.0, true, 0.0},          {0.0, false, 0.0},          {-1e18, true, -18.0}, {-1e18, false, 18.0},
        {1e18, true, 18.0},        {-0.5, true, std::log10(0.5)}, {100.0, false, 2.0},
    };
    for (const auto& row : table)
        EXPECT_DOUBLE_EQ(legend.mapValue(row.x, row.isSigned), row.expected) << row.x << " " << row.isSigned;
    // Zero has no logarithm, so a setting supplies its value. It takes effect without another
    // update call, as the next line maps 0 straight away.
    Zp5d::Settings::CGeneral::instance().logZero().setValue(-3.0);
    EXPECT_DOUBLE_EQ(legend.mapValue(0.0, true), -3.0);

    // A linear scale passes the value through unchanged, even when a signed mapping is asked for.
    legend.updateContinuous(800, 600, quantity("Potential", 0), -1.0, 1.0, false, 0, false);
    EXPECT_DOUBLE_EQ(legend.mapValue(-1e18, true), -1e18);
}

TEST_F(ContourScaleTest, SignedContinuousNetDopingHasTwoHalvesAroundTheGap)
{
    legend.updateContinuous(800, 600, quantity("Net Doping", 1), -1e18, 1e20, true, 0, false);
    const auto& t = legend.ticks();
    const auto& l = legend.labels();
    ASSERT_EQ(t.size(), l.size());
    // After the loop p is the number of negative ticks, so p - 1 is the last tick of the p side
    // and p the first of the n side.
    size_t p = 0;
    while (p < t.size() && t[p] < 0.0)
        ++p;
    ASSERT_GT(p, 1u);
    EXPECT_DOUBLE_EQ(t.front(), -18.0);
    EXPECT_DOUBLE_EQ(t[p - 1], -12.0);
    // Each p-side label carries the suffix, the one at -12 included, whereas the first n-side tick
    // at 12 bears the gap's label; that is why the n-side check starts at p + 1.
    EXPECT_TRUE(endsWith(l, 0, p, " (p_type)"));
    EXPECT_DOUBLE_EQ(t[p], 12.0);
    EXPECT_TRUE(l[p].startsWith("+/-12")) << l[p].toStdString();
    // The nice values of the n side stop at or just below the maximum.
    EXPECT_LE(t.back(), 20.0);
    EXPECT_GT(t.back(), 19.0);
    EXPECT_TRUE(endsWith(l, p + 1, l.size(), " (n_type)"));
    EXPECT_DOUBLE_EQ(legend.minShown(), -18.0);
    // The shown maximum is the last tick, which may lie below the data's 20.
    EXPECT_DOUBLE_EQ(legend.maxShown(), t.back());

    // The two halves each take half of the colours.
    const auto& c = legend.colors();
    // With 30 colours the p side has 0 to 14 and the n side 15 to 29. Everything in the gap, 0
    // included, takes the n side's first colour, as does 12 itself.
    EXPECT_EQ(legend.colorAt(-18.0, true), c.front());
    EXPECT_EQ(legend.colorAt(20.0, true), c.back());
    EXPECT_EQ(legend.colorAt(0.0, true), c[15]);
    EXPECT_EQ(legend.colorAt(12.0, true), c[15]);

    // Without the net-doping option the scale is not signed.
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(0);
    // Ticks and labels come from the last update, so the scale is computed again after the option
    // changes.
    legend.updateContinuous(800, 600, quantity("Net Doping", 1), -1e18, 1e20, true, 0, false);
    for (const QString& label : legend.labels())
        EXPECT_FALSE(label.endsWith(QLatin1String(" (p_type)"))) << label.toStdString();
}

TEST_F(ContourScaleTest, BandedSignedScaleLabelsTheGap)
{
    // An even number of bands puts one tick in the middle, shared by both edges of the gap. Two
    // bands per side give -18, -15, -12 in steps of 3 and 12, 16, 20 in steps of 4, with -12 and
    // 12 merged into the "+/-12" label.
    legend.updateBanded(800, 600, quantity("Net Doping", 1), -1e18, 1e20, true, 0, 4, false);
    EXPECT_EQ(legend.kind(), 2);
    ASSERT_EQ(legend.ticks().size(), 5u);
    EXPECT_EQ(legend.labels(), (std::vector<QString>{"-18 (p_type)", "-15 (p_type)", "+/-12", "16 (n_type)",
                                                     "20 (n_type)"}));

    // An odd number gives the gap a band of its own, so -12 and 12 become separate ticks, 2 and 3,
    // without a suffix.
    legend.updateBanded(800, 600, quantity("Net Doping", 1), -1e18, 1e20, true, 0, 5, false);
    ASSERT_EQ(legend.ticks().size(), 6u);
    EXPECT_EQ(legend.labels()[2], "-12");
    EXPECT_EQ(legend.labels()[3], "12");
    EXPECT_TRUE(legend.labels()[0].endsWith(" (p_type)"));
    EXPECT_TRUE(legend.labels()[1].endsWith(" (p_type)"));
    EXPECT_TRUE(legend.labels()[4].endsWith(" (n_type)"));
    EXPECT_TRUE(legend.labels()[5].endsWith(" (n_type)"));
    EXPECT_DOUBLE_EQ(legend.ticks()[4], 16.0);

    // Labels keep the legend precision.
    Zp5d::Settings::CLegend::instance().precision().setValue(2);
    // The precision counts significant digits: log10 of 1.234e18 is about 18.09 and shows as 18,
    // and the midpoint to 12, about 15.05, shows as 15.
    legend.updateBanded(800, 600, quantity("Net Doping", 1), -1.234e18, 1e20, true, 0, 4, false);
    EXPECT_EQ(legend.labels()[0], "-18 (p_type)");
    EXPECT_EQ(legend.labels()[1], "-15 (p_type)");

    // Mode 1: 0 in the middle band, the ends in the end bands.
    legend.updateBanded(800, 600, quantity("Net Doping", 1), -1e18, 1e20, true, 0, 5, false);
    EXPECT_EQ(legend.colorIndexAt(0.0, 1), 2);
    EXPECT_EQ(legend.colorIndexAt(-18.0, 1), 0);
    // The ticks are -18, -15, -12, 12, 16 and 20, so -13 falls in band 1 and 13 in band 3, on
    // either side of the gap's band 2.
    EXPECT_EQ(legend.colorIndexAt(-13.0, 1), 1);
    EXPECT_EQ(legend.colorIndexAt(13.0, 1), 3);
    EXPECT_EQ(legend.colorIndexAt(20.0, 1), 4);
    EXPECT_EQ(legend.colorIndexAt(1e300, 1), 4);
    // An unknown mode gives band 0, although 5 lies in the gap, which is band 2 in mode 1.
    EXPECT_EQ(legend.colorIndexAt(5.0, 7), 0);
    // A banded scale has no continuous colour.
    EXPECT_FALSE(legend.colorAt(0.0, true).isValid());
}

TEST_F(ContourScaleTest, UnsignedBandedScaleRoundsLabelsBelowTheStep)
{
    // Three bands make a step of 1/3, and one decimal is enough to tell the ticks apart: 0.333
    // shows as 0.3 and 0.667 as 0.7.
    legend.updateBanded(800, 600, quantity("Potential", 0), 0.0, 1.0, false, 0, 3, false);
    ASSERT_EQ(legend.ticks().size(), 4u);
    EXPECT_DOUBLE_EQ(legend.ticks()[1], 1.0 / 3.0);
    EXPECT_EQ(legend.labels(), (std::vector<QString>{"0.0", "0.3", "0.7", "1.0"}));
    EXPECT_EQ(legend.colorIndexAt(0.1, 0), 0);
    // The band is the whole part of the value over the step: 0.5 gives 1.5, hence band 1, and 0.9
    // gives 2.7, hence band 2. Values outside are held to the end bands.
    EXPECT_EQ(legend.colorIndexAt(0.5, 0), 1);
    EXPECT_EQ(legend.colorIndexAt(0.9, 0), 2);
    EXPECT_EQ(legend.colorIndexAt(-4.0, 0), 0);
    EXPECT_EQ(legend.colorIndexAt(4.0, 2), 2);
    EXPECT_EQ(legend.levels(), legend.ticks());
}

TEST_F(ContourScaleTest, AbsNetDopingWithAutomaticMinimumStartsAt12)
{
    // The last argument asks for the automatic minimum. The data's 1e10 would start the scale at
    // 10, but for this kind it starts at 12.
    legend.updateContinuous(800, 600, quantity("Abs Net Doping", 2), 1e10, 1e18, true, 0, true);
    EXPECT_DOUBLE_EQ(legend.minShown(), 12.0);
    EXPECT_DOUBLE_EQ(legend.ticks().front(), 12.0);
    // The start stays 12 with the logarithmic flag off and a data minimum of 0.
    legend.updateContinuous(800, 600, quantity("Abs Net Doping", 2), 0.0, 1e18, false, 0, true);
    EXPECT_DOUBLE_EQ(legend.minShown(), 12.0);
    legend.updateBanded(800, 600, quantity("Abs Net Doping", 2), 1e10, 1e18, true, 0, 6, true);
    EXPECT_DOUBLE_EQ(legend.minShown(), 12.0);
    EXPECT_DOUBLE_EQ(legend.maxShown(), 18.0);
}

TEST_F(ContourScaleTest, DegenerateScalesGiveTheFirstBandOrColour)
{
    // A banded scale whose maximum equals its start: n + 1 equal ticks, step 0.
    legend.updateBanded(800, 600, quantity("Potential", 0), 5.0, 5.0, false, 0, 4, false);
    ASSERT_EQ(legend.ticks().size(), 5u);
    for (double t : legend.ticks())
        EXPECT_DOUBLE_EQ(t, 5.0);
    EXPECT_DOUBLE_EQ(legend.step(), 0.0);
    // Dividing by a step of 0 would give NaN or infinity, neither of which converts to a valid
    // band index, so band 0 is required whatever the value.
    for (double v : {5.0, 4.0, 6.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(legend.colorIndexAt(v, 0), 0) << v;

    // A signed scale whose p side is exactly the gap: -1e12 .. 1e20.
    legend.updateBanded(800, 600, quantity("Net Doping", 1), -1e12, 1e20, true, 0, 4, false);
    // The p side runs from -12 to -12 and has no width. Values at or below it must still land in
    // the first band or colour, while the n side keeps working.
    EXPECT_DOUBLE_EQ(legend.minShown(), -12.0);
    EXPECT_EQ(legend.colorIndexAt(-12.0, 1), 0);
    EXPECT_EQ(legend.colorIndexAt(-13.0, 1), 0);
    legend.updateContinuous(800, 600, quantity("Net Doping", 1), -1e12, 1e20, true, 0, false);
    EXPECT_EQ(legend.colorAt(-12.0, true), legend.colors().front());
    EXPECT_EQ(legend.colorAt(-13.0, true), legend.colors().front());
    EXPECT_TRUE(legend.colorAt(15.0, true).isValid());
}

TEST_F(ContourScaleTest, LayoutFollowsTheTicks)
{
    legend.updateBanded(800, 600, quantity("Potential", 0, "V"), 0.0, 4.0, false, 0, 4, false);
    const QFontMetrics fm(legend.font());
    // The legend aims at two fifths of the canvas height. The title line and 25 pixels come off
    // and the rest is shared by the four bands in integer division, so the height is put together
    // again from e and may fall a few pixels short of 240.
    const int e = (2 * 600 / 5 - fm.height() - 25) / 4;
    EXPECT_EQ(legend.entryHeight(), e);
    EXPECT_EQ(legend.height(), e * 4 + fm.height() + 25);
    int widest = 0;
    for (const QString& label : legend.labels())
        widest = std::max(widest, fm.horizontalAdvance(label));
    // Either the widest label plus 32 pixels or the title plus 10 sets the width, whichever is
    // larger.
    EXPECT_EQ(legend.width(), std::max(widest + 20 + 12, fm.horizontalAdvance("Potential (V)") + 10));
    EXPECT_TRUE(legend.isShownInBrowser());
    EXPECT_EQ(legend.origin(), legend.placementOrigin(800, 600));
}
