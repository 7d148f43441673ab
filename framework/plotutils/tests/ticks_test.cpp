/*
 * Checks the way from a numeric range to axis labels: niceTickValues picks round values,
 * formatTickLabels prints them with one common format and trims shared zeros, and
 * exponentToSuperscript turns e-notation into rich text. The trimming helpers are also called on
 * their own with hand-written strings, which reaches inputs that the formatter itself would not
 * print. The last test runs the three stages in sequence. Most checks are tables of input and
 * expected output, compared exactly, since one blank or zero changes how labels line up.
 */
#include <framework/plotutils/ticks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace Zp5d;

namespace {

// The count is an upper limit for the values, so the expected list may be shorter.
struct NiceCase {
    double minimum, maximum;
    unsigned count;
    std::vector<double> expected;
};

// One line per case on stdout, "min max count -> values", so a run shows the ticks.
void print(const NiceCase& c, const std::vector<double>& values)
{
    std::printf("%g %g %u ->", c.minimum, c.maximum, c.count);
    for (double v : values)
        std::printf(" %g", v);
    std::printf("\n");
    // Flushing at once keeps the printed line ahead of later output and preserves it if the run
    // aborts.
    std::fflush(stdout);
}

std::vector<QString> q(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromLatin1(t));
    return out;
}

} // namespace

TEST(TicksNice, RoundValuesOverRange)
{
    // For 0 to 100 with 5 values, 100 / 4 = 25 has the power 10, and 2.5 rounds to 3, so the step
    // is 30. For 0.14 to 0.26 with 2, the rounded limits 0.1 and 0.3 are two steps of 0.1 apart,
    // which is not below the count, so the original limits stay.
    const NiceCase cases[] = {
        {0.13, 0.87, 5, {0.1, 0.3, 0.5, 0.7, 0.9}},
        {0, 100, 5, {0, 30, 60, 90}},          // step 25 rounds to 30; 120 lies beyond
        {-1, 1, 5, {-1, -0.5, 0, 0.5, 1}},
        {2.5, 2.5, 3, {2.5, 2.5, 2.5}},        // empty range: copies of the minimum
        {3, 1, 2, {3, 3}},                     // reversed range likewise
        {0, 1, 0, {}},
        {0.13, 0.87, 1, {0.13}},
        {0.14, 0.26, 2, {0.14, 0.24}},         // no rounding fits: limits kept, last step
        {1e-9, 9e-9, 5, {1e-9, 3e-9, 5e-9, 7e-9, 9e-9}},
        {-250, 1250, 4, {-300, 200, 700, 1200}},   // -2.5 rounds away from zero
        {0, 4, 4, {0, 2, 4}},                  // 4 steps of 1 would not be fewer than the count
        {0, 9, 4, {0, 3, 6, 9}},
    };
    for (const NiceCase& c : cases) {
        const std::vector<double> values = niceTickValues(c.minimum, c.maximum, c.count);
        print(c, values);
        // The size must match before the loop indexes the expected list.
        ASSERT_EQ(values.size(), c.expected.size()) << c.minimum << " " << c.maximum << " " << c.count;
        for (size_t i = 0; i < values.size(); ++i) {
            // Zero is compared exactly because residues near it are replaced by 0.0; other values
            // may differ by the few units in the last place that EXPECT_DOUBLE_EQ accepts.
            if (c.expected[i] == 0.0)
                EXPECT_EQ(values[i], 0.0) << "value " << i << " of " << c.minimum << ".." << c.maximum;
            else
                EXPECT_DOUBLE_EQ(values[i], c.expected[i]) << "value " << i << " of " << c.minimum << ".."
                                                           << c.maximum;
        }
    }
}

TEST(TicksNice, ResidueNearZeroIsExactlyZero)
{
    // -0.3 + 3 * 0.1 leaves about 5.6e-17 in double arithmetic.
    const std::vector<double> values = niceTickValues(-0.3, 0.3, 7);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_NE(-0.3 + 3 * 0.1, 0.0);
    EXPECT_EQ(values[3], 0.0);
    // A negative zero would compare equal to 0.0 yet print with a minus sign.
    EXPECT_FALSE(std::signbit(values[3]));
    // The ends differ in sign, which puts the blank in front, and the other labels need one
    // decimal, so zero keeps one as well.
    EXPECT_EQ(formatTickLabels(values)[3], QStringLiteral(" 0.0"));
}

TEST(TicksNice, LastValueNearlyEqualToMaximumIsKept)
{
    // 6 * 0.05 is a little above 0.3 and still belongs to the list.
    const std::vector<double> values = niceTickValues(0, 0.3, 7);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_GT(values.back(), 0.3);
    // The label has two decimals because 0.05 in the same list needs them.
    EXPECT_EQ(formatTickLabels(values).back(), QStringLiteral("0.30"));
}

TEST(TicksLabels, CommonFormatAndTrimming)
{
    struct Case {
        std::vector<double> values;
        std::vector<QString> labels;
    };
    // In the pair 1.25e-7 and 5e-7 the mantissas share eight trailing zeros, leaving 1.25 and
    // 5.00, and the exponents share one leading zero. With 1e-10 and 1 the exponent -10 has no
    // leading zero, so +00 stays whole.
    const Case cases[] = {
        {{}, {}},
        {{0.25, 1}, q({"0.25", "1.00"})},
        {{1, 2, 3}, q({"1", "2", "3"})},
        {{-1, 0, 1}, q({"-1", " 0", " 1"})},          // non-negative labels line up with '-'
        {{-0.0, 1}, q({"-0", " 1"})},                 // the sign bit decides
        {{0.0, -1}, q({" 0", "-1"})},
        {{1e-20, 2.5e-20}, q({"1.0e-20", "2.5e-20"})},
        {{1e-5, 1e5}, q({"1e-5", "1e+5"})},
        {{1.25e-7, 5e-7}, q({"1.25e-7", "5.00e-7"})},
        {{-1e-20, 1e-20}, q({"-1e-20", " 1e-20"})},
        {{1e-100, 1e100}, q({"1e-100", "1e+100"})},
        {{1, 1e-12, 2}, q({"1", "0", "2"})},          // only the ends choose 'e'
        {{10, 20}, q({"10", "20"})},                  // zeros of the integer part stay
        {{0.1, 0.3, 0.5}, q({"0.1", "0.3", "0.5"})},
        {{1e-10, 1}, q({"1e-10", "1e+00"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTickLabels(c.values), c.labels)
            << (c.values.empty() ? 0.0 : c.values.front()) << " .. " << (c.values.empty() ? 0.0 : c.values.back());
    }
}

TEST(TicksLabels, HugeMiddleValueInFixedNotationIsPrintedWhole)
{
    // The ends choose fixed notation, so 1e300 prints 301 integer digits.
    const std::vector<QString> labels = formatTickLabels({1, 1e300, 2});
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], QStringLiteral("1"));
    EXPECT_EQ(labels[1].size(), 301);
    // 1e300 has no exact double, so the later digits show the stored value and not a row of zeros.
    EXPECT_TRUE(labels[1].startsWith(QStringLiteral("10000000000000000525")));
    EXPECT_EQ(labels[2], QStringLiteral("2"));

    // Both ends are zero without a sign, so fixed notation is chosen even for the largest
    // magnitude a double can hold.
    const std::vector<QString> extreme = formatTickLabels({0, -std::numeric_limits<double>::max(), 0});
    EXPECT_EQ(extreme[1].size(), 310); // '-' and 309 digits
}

TEST(TicksLabels, TrailingZerosCommonToAllFractions)
{
    struct Case {
        std::vector<QString> in, out;
    };
    // The shortest run of zeros decides: -0.000 has three and 0.500 has two, so two go from both.
    // When the run covers all fractions, as with 10.00 and 20.00, the point goes too.
    const Case cases[] = {
        {q({"1.50", "2.00"}), q({"1.5", "2.0"})},
        {q({"1.5", "2.0"}), q({"1.5", "2.0"})},       // one fraction ends in a digit
        {q({"1", "2.00"}), q({"1", "2.00"})},         // one label has no fraction
        {q({"5.", "1.0"}), q({"5.", "1.0"})},         // an empty fraction has no zero run
        {q({"10.00", "20.00"}), q({"10", "20"})},
        {q({"-0.000", " 0.500"}), q({"-0.0", " 0.5"})},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The function edits in place, so it gets a copy and the input stays available for the
        // message.
        std::vector<QString> labels = c.in;
        trimCommonTrailingZeros(labels);
        EXPECT_EQ(labels, c.out) << c.in.size() << " labels, first " << (c.in.empty() ? "" : qPrintable(c.in[0]));
    }
}

TEST(TicksLabels, ExponentZerosCommonToAll)
{
    struct Case {
        std::vector<QString> in, out;
    };
    // +010 and +009 have runs of one and two zeros, so one is removed from each and +09 keeps its
    // second.
    const Case cases[] = {
        {q({"+001", "-002"}), q({"+1", "-2"})},
        {q({"+01", "-02"}), q({"+1", "-2"})},
        {q({"+010", "+009"}), q({"+10", "+09"})},
        {q({"+10", "+09"}), q({"+10", "+09"})},
        {q({"+000"}), q({"+0"})},                     // the last digit always stays
        {q({"+10", "-02"}), q({"+10", "-02"})},       // no common zero
        {q({"12", "+02"}), q({"12", "+02"})},         // unsigned: no match, unchanged
        {{QString(), QStringLiteral("+01")}, {QString(), QStringLiteral("+01")}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<QString> exponents = c.in;
        trimCommonExponentZeros(exponents);
        EXPECT_EQ(exponents, c.out) << (c.in.empty() ? "" : qPrintable(c.in[0]));
    }
}

TEST(TicksLabels, TrimTickLabelsSplitsMantissaAndExponent)
{
    // Three-digit exponents show that the zero run is measured, not assumed to be one. Mantissa
    // and exponent are trimmed apart: nine zeros go from the first part and two from the second.
    std::vector<QString> labels = q({"1.5000000000e+005", "2.0000000000e-003"});
    trimTickLabels(labels);
    EXPECT_EQ(labels, q({"1.5e+5", "2.0e-3"}));

    // Without an e in the first label the texts are treated as plain decimals.
    std::vector<QString> plain = q({"0.5000000000", "1.0000000000"});
    trimTickLabels(plain);
    EXPECT_EQ(plain, q({"0.5", "1.0"}));

    std::vector<QString> none;
    trimTickLabels(none);
    EXPECT_TRUE(none.empty());
}

TEST(TicksSuperscript, ENotationBecomesPowerOfTen)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"2.5e-3", "2.5x10<sup>-3</sup>"},
        {"1e+10", "1x10<sup>10</sup>"},
        {"1e+5", "1x10<sup>5</sup>"},
        {"", ""},
        {"abc", "abc"},
        {"0.25", "0.25"},
        {" 1.5E+05", " 1.5x10<sup>05</sup>"},          // either case; leading zeros stay
        {"-1e-20", "-1x10<sup>-20</sup>"},
        {"1e5 V", "1x10<sup>5 V</sup>"},                // the close tag ends the whole label
    };
    for (const Case& c : cases)
        EXPECT_EQ(exponentToSuperscript(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    // A null string comes back null, not as an empty non-null one.
    EXPECT_TRUE(exponentToSuperscript(QString()).isNull());
}

TEST(TicksSuperscript, FormattedLabelsRenderAsRichText)
{
    std::vector<QString> rich;
    // Zero prints with exponent +00 beside -06; each loses one zero, giving +0 and -6, and the
    // plus is dropped later, so zero appears as 0 times ten to the power 0.
    for (const QString& label : formatTickLabels(niceTickValues(-2e-6, 2e-6, 5)))
        rich.push_back(exponentToSuperscript(label));
    EXPECT_EQ(rich, q({"-2x10<sup>-6</sup>", "-1x10<sup>-6</sup>", " 0x10<sup>0</sup>", " 1x10<sup>-6</sup>",
                       " 2x10<sup>-6</sup>"}));
}
