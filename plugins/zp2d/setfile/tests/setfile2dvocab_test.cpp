/*
 * Checks the words and number formats of set files in both directions: keyword ids and names, and
 * the conversion of attribute text to values and back. The parse functions take a tag and an
 * attribute name with the text, and a refused text makes them throw a QString that names both. The
 * tests pass the same pair throughout, so one expected message serves for all of them. Writing is
 * more forgiving than reading: numbers outside a table get a fallback word. One test changes the
 * default locale of the process and has to put it back.
 */
#include <zp2d/setfile/setfile2dvocab.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace Zp2d;

namespace {

const QString kTag = QStringLiteral("mesh2d");
const QString kAttr = QStringLiteral("show_mesh");

// Returns the thrown message, or an empty string if the call went through. Just QString is caught,
// so an exception of another type leaves this function and fails the test.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QString& text) {
        return text;
    }
    return QString();
}

// Spelled out in full, not built from the two constants above, so it has to be changed together
// with them.
const QString kExpectedError = QStringLiteral("XML Parse error: Syntax error in <mesh2d> tag, \"show_mesh\" attribute");

} // namespace

TEST(SetFile2DVocabulary, IdsFollowTheListAndTheMapHoldsEveryNameOnce)
{
    // Samples from the start, middle and end of the list. A name inserted or removed shifts the
    // ids behind it, which shows in the later samples.
    const struct {
        SetFile2DKeyword keyword;
        int id;
        const char* name;
    } cases[] = {
        {SetFile2DKeyword::annotation, 0, "annotation"},
        {SetFile2DKeyword::range_y2axis_ticks, 20, "range_y2axis_ticks"},
        {SetFile2DKeyword::key, 75, "key"},
        {SetFile2DKeyword::mesh2d, 110, "mesh2d"},
        {SetFile2DKeyword::setfile, 153, "setfile"},
        {SetFile2DKeyword::version, 189, "version"},
        {SetFile2DKeyword::xsection, 223, "xsection"},
        {SetFile2DKeyword::xyg_yaxis_scale, 260, "xyg_yaxis_scale"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.keyword), c.id) << c.name;
        EXPECT_EQ(setFile2DKeywordName(c.keyword), QLatin1String(c.name));
        // at() throws for a missing name, so a gap in the map fails the test and is not filled in
        // silently.
        EXPECT_EQ(setFile2DKeywords().at(QLatin1String(c.name)), c.id);
    }
    EXPECT_EQ(kSetFile2DKeywordCount, 261);
    // The map has one entry per different name. Ids run from 0 to 260, so a name listed twice
    // would leave 260 entries or fewer.
    EXPECT_EQ(setFile2DKeywords().size(), 261u);
    // Case-sensitive: the reader must not take "Mesh2D" for an element.
    EXPECT_EQ(setFile2DKeywords().count(QStringLiteral("Mesh2D")), 0u);
}

TEST(SetFile2DVocabulary, BooleansReadWithoutCaseAndRefuseEverythingElse)
{
    for (const char* yes : {"TRUE", "True", "true", "1"})
        EXPECT_TRUE(parseBoolAttribute(QLatin1String(yes), kTag, kAttr)) << yes;
    for (const char* no : {"0", "FALSE", "false"})
        EXPECT_FALSE(parseBoolAttribute(QLatin1String(no), kTag, kAttr)) << no;
    // " true" shows that blanks are not trimmed, and "01" and "2" that the text is matched as a
    // word and not read as a number.
    for (const char* bad : {"yes", " true", "", "01", "2"})
        EXPECT_EQ(errorOf([&] { parseBoolAttribute(QLatin1String(bad), kTag, kAttr); }), kExpectedError) << bad;
    EXPECT_EQ(boolText(true), "true");
    EXPECT_EQ(boolText(false), "false");
}

TEST(SetFile2DVocabulary, ColoursReadHexAndNamesAndWriteLowerCaseWithoutAlpha)
{
    EXPECT_EQ(parseColorAttribute("#FF0000", kTag, kAttr), QColor(Qt::red));
    EXPECT_EQ(colorText(parseColorAttribute("#FF0000", kTag, kAttr)), "#ff0000");
    EXPECT_EQ(parseColorAttribute("red", kTag, kAttr), QColor(Qt::red));
    // The last argument is alpha; 0x40 is dropped, and the three other parts keep their leading
    // zeros, as in 0c.
    EXPECT_EQ(colorText(QColor(0x12, 0xab, 0x0c, 0x40)), "#12ab0c");
    EXPECT_EQ(errorOf([] { parseColorAttribute("#GG0000", kTag, kAttr); }), kExpectedError);
    EXPECT_EQ(errorOf([] { parseColorAttribute("", kTag, kAttr); }), kExpectedError);
}

TEST(SetFile2DVocabulary, PalettesFillStylesAndModesRoundTripThroughTheirTables)
{
    // Several words may stand for one palette, but each number has one word for writing. "Spec30"
    // reads as 2 and is written as "rainbow", so a file can change its wording while the palette
    // stays.
    const struct {
        const char* read;
        int palette;
        const char* written;
    } palettes[] = {
        {"bluetored", 0, "bluetored"}, {"temp", 1, "redtoblue"}, {"Spec30", 2, "rainbow"}, {"spec10", 2, "rainbow"},
        {"GRAY", 3, "grays"},          {"red", 4, "reds"},       {"greens", 5, "greens"},  {"blue", 6, "blues"},
        {"single", 7, "single"},       {"fix", 8, "fix"},        {"random", 9, "random"},  {"Custom", 10, "custom"},
    };
    for (const auto& p : palettes) {
        EXPECT_EQ(parsePalette(QLatin1String(p.read), kTag, kAttr), p.palette) << p.read;
        EXPECT_EQ(paletteText(p.palette), QLatin1String(p.written));
    }
    // Numbers just past both ends of the table get the word of palette 2.
    EXPECT_EQ(paletteText(11), "rainbow");
    EXPECT_EQ(paletteText(-1), "rainbow");
    EXPECT_EQ(errorOf([] { parsePalette("purple", kTag, kAttr); }), kExpectedError);

    EXPECT_EQ(parseFillStyle("LINES", kTag, kAttr), 0);
    EXPECT_EQ(parseFillStyle("Fill", kTag, kAttr), 1);
    EXPECT_EQ(errorOf([] { parseFillStyle("line", kTag, kAttr); }), kExpectedError);
    EXPECT_EQ(fillStyleText(0), "lines");
    // A number that is no known style is written as "fill".
    EXPECT_EQ(fillStyleText(3), "fill");

    // Out-of-range values are replaced, not clamped: alignment 9 becomes 1 while 8 is kept, and
    // scale 7 becomes 0.
    EXPECT_EQ(alignText(9), "1");
    EXPECT_EQ(alignText(8), "8");
    EXPECT_EQ(scaleText(7), "0");
    EXPECT_EQ(scaleText(2), "2");
    EXPECT_EQ(displayModeText(5), "solid");
    EXPECT_EQ(displayModeText(3), "solid_and_meshed");
    EXPECT_EQ(colorModeText(-1), "materials");
    EXPECT_EQ(colorModeText(2), "contours");
    EXPECT_EQ(parseDisplayModeText("Point_Cloud", kTag, kAttr), 4);
    EXPECT_EQ(parseColorModeText("REGIONS", kTag, kAttr), 1);
    EXPECT_EQ(errorOf([] { parseDisplayModeText("wire", kTag, kAttr); }), kExpectedError);
}

TEST(SetFile2DVocabulary, NumbersUseSixSignificantDigitsAndTheCLocale)
{
    // A default-constructed QLocale is a copy of the current default. German writes a decimal
    // comma, so a conversion that followed the default locale would give "0,1" and fail.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    const struct {
        double x;
        const char* text;
    } reals[] = {{0.1, "0.1"},         {1234567, "1.23457e+06"}, {0.00001, "1e-05"}, {25000, "25000"},
                 {3.14159265, "3.14159"}, {-0.5, "-0.5"},        {0, "0"},           {1e-4, "0.0001"}};
    // The loop uses EXPECT, which goes on after a failure. An ASSERT would return early and leave
    // the German locale set for later tests.
    for (const auto& r : reals) {
        EXPECT_EQ(doubleText(r.x), QLatin1String(r.text));
        EXPECT_DOUBLE_EQ(parseDoubleAttribute(QLatin1String(r.text), kTag, kAttr), QString(r.text).toDouble());
    }
    QLocale::setDefault(previous);
    EXPECT_EQ(errorOf([] { parseDoubleAttribute("1,5", kTag, kAttr); }), kExpectedError);
    EXPECT_EQ(errorOf([] { parseDoubleAttribute("", kTag, kAttr); }), kExpectedError);

    EXPECT_EQ(intText(-42), "-42");
    EXPECT_EQ(parseIntAttribute("-2147483648", kTag, kAttr), INT_MIN);
    // 2147483648 is one more than the largest 32-bit int and is refused, not wrapped, while
    // INT_MIN above is just in range.
    for (const char* bad : {"", "x", "2147483648", "1.5", " 3", "3 "})
        EXPECT_EQ(errorOf([&] { parseIntAttribute(QLatin1String(bad), kTag, kAttr); }), kExpectedError) << bad;
}
