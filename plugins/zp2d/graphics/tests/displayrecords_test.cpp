// The display records are copied member by member by set files, mementos and
// dialogs: a wrong default, a field missing from the walk or a shallow copy
// changes what every new plot shows or what undo restores.

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <testsupport/test_paths.h>

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;

// A golden file that can't be opened gives an empty list, the same as an empty file. The caller
// has to reject that, or a comparison over nothing could look like a match.
QStringList goldenLines()
{
    QFile file(QString(ZpTest::sourcePath(ZP_DISPLAY_DEFAULTS_GOLDEN)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

// Compares the dump of a default-constructed set with the golden text. Order matters as well as
// content, because lines are paired by index: a field added to the walk shifts every line after
// it, so the first mismatch reported is the place to look.
TEST(DisplayDefaults, FreshSetMatchesTheGoldenDumpLineByLine)
{
    const QStringList golden = goldenLines();
    ASSERT_FALSE(golden.isEmpty());
    const QStringList dump = dumpDisplaySet(PlotDisplaySet());
    // Has to stop the test on failure, since the loop below indexes golden by the positions of
    // dump.
    ASSERT_EQ(dump.size(), golden.size());
    for (int i = 0; i < dump.size(); ++i)
        EXPECT_EQ(dump[i].toStdString(), golden[i].toStdString()) << "line " << i + 1;
}

// The defaults a reader of the golden file is most likely to get wrong,
// checked against the fields themselves.
TEST(DisplayDefaults, SpotChecksOfTheListedDefaults)
{
    const PlotDisplaySet set;
    // Pointers let one loop cover the five contour records, which sit in three different parents
    // and should start out alike.
    for (const ContourSet* c : {&set.mesh.contours[0], &set.mesh.contours[1], &set.mesh.contours[2],
                                &set.rsm.contours, &set.hrx.contours}) {
        EXPECT_EQ(c->quantity, -1);
        EXPECT_EQ(c->steps, 30);
        EXPECT_EQ(c->fill, 1);
        EXPECT_EQ(c->colours, 2);
        EXPECT_TRUE(c->autoMin && c->autoMax);
        // An assertion rather than an expectation, because the next lines index three elements.
        ASSERT_EQ(c->customColours.size(), 3u);
        EXPECT_EQ(c->customColours[0], QColor(Qt::red));
        EXPECT_EQ(c->customColours[1], QColor(Qt::green));
        EXPECT_EQ(c->customColours[2], QColor(Qt::blue));
    }
    for (const Cutline& cut : set.mesh.cutlines) {
        EXPECT_EQ(cut.state, 0);
        EXPECT_EQ(cut.plot, nullptr);
        EXPECT_TRUE(cut.from.empty() && cut.to.empty());
    }
    EXPECT_EQ(set.mesh.cutlines.size(), 25u);
    // The first curve starts at -1 and the later ones at 0, so filling the whole array with one
    // value would break one of these two checks. The same holds for ySide below.
    EXPECT_EQ(set.xy.cart.yQuantity[0], -1);
    EXPECT_EQ(set.xy.cart.yQuantity[1], 0);
    EXPECT_EQ(set.xy.cart.ySide[0], -1);
    EXPECT_EQ(set.xy.cart.ySide[19], 0);
    EXPECT_EQ(set.xy.polar.angleStep, 30);
    EXPECT_DOUBLE_EQ(set.xy.smith.angle, 4.0);
    EXPECT_DOUBLE_EQ(set.xy.smith.decrement, 0.5);
    EXPECT_EQ(set.rsm.increment, 1);
    EXPECT_EQ(set.rsm.range, 1);
    EXPECT_EQ(set.rsm.oneD.familyLabel, 9);
    EXPECT_EQ(set.rsm.twoD.yName, QStringLiteral("None"));
    EXPECT_EQ(set.hrx.threeD.zName, QStringLiteral("None"));
    EXPECT_EQ(set.hrx.granularity, 5);
    EXPECT_EQ(set.hrx.redIndex, -1);
    EXPECT_EQ(set.mesh.threeD.transform.view.x, 100.0);
    EXPECT_EQ(set.mesh.threeD.transform.factors.z, 1.0);
    EXPECT_TRUE(set.mesh.threeD.transform.noSort);
    EXPECT_EQ(set.mesh.junctions.show, 1);
    EXPECT_DOUBLE_EQ(set.mesh.junctions.contourValue, 0.5);
    EXPECT_EQ(set.mesh.light.max, 10);
    EXPECT_EQ(set.stats.columns.size(), 32u);
    EXPECT_EQ(set.xsection.sourceIndex, -1);
    const ZPLabel label;
    EXPECT_EQ(label.index, -1);
    EXPECT_TRUE(label.visible);
    EXPECT_FALSE(label.colour.isValid());
    EXPECT_EQ(Axis().log, -1);
}

// The changes cover a vector, a string, a colour inside a vector and a resized vector, which are
// the members where a shared buffer would show up in the source.
TEST(DisplayCopies, ChangingACopyLeavesTheSourceAsItWas)
{
    PlotDisplaySet source;
    source.mesh.contours[1].materials = {3, 4};
    source.mesh.contours[1].materialCount = 2;
    source.rsm.oneD.yNames[0] = QStringLiteral("Vt");
    PlotDisplaySet copy = source;
    // Equality before the edits makes the inequality at the end attributable to the edits alone.
    ASSERT_TRUE(copy == source);

    copy.mesh.contours[1].materials.push_back(9);
    copy.rsm.oneD.yNames[0] = QStringLiteral("Id");
    copy.hrx.contours.customColours[2] = QColor(Qt::yellow);
    copy.stats.bins.resize(2);
    EXPECT_EQ(source.mesh.contours[1].materials, (std::vector<int>{3, 4}));
    EXPECT_EQ(source.rsm.oneD.yNames[0], QStringLiteral("Vt"));
    EXPECT_EQ(source.hrx.contours.customColours[2], QColor(Qt::blue));
    EXPECT_TRUE(source.stats.bins.empty());
    EXPECT_FALSE(copy == source);

    // Self-assignment through a second name. A copy that cleared its target before reading the
    // source would lose the name and the three materials.
    PlotDisplaySet& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.rsm.oneD.yNames[0], QStringLiteral("Id"));
    EXPECT_EQ(copy.mesh.contours[1].materials.size(), 3u);
}

// Each kind of field takes part in the comparison.
TEST(DisplayCopies, EveryKindOfFieldCountsInTheComparison)
{
    const PlotDisplaySet base;
    // Each function alters one field of a default set, picking different parents, value types and
    // array ends such as cutlines[24] and yColumns[31]. The plot pointer is an arbitrary non-null
    // address that is only compared here, so it must never be followed.
    std::vector<std::function<void(PlotDisplaySet&)>> changes = {
        [](PlotDisplaySet& s) { s.mesh.regions.selector = -102; },
        [](PlotDisplaySet& s) { s.mesh.vectors.maxLength = 31; },
        [](PlotDisplaySet& s) { s.mesh.light.materials = {1}; },
        [](PlotDisplaySet& s) { s.mesh.cutlines[24].from = {0.0, 1.0}; },
        [](PlotDisplaySet& s) { s.mesh.cutlines[3].plot = reinterpret_cast<Plot*>(&s); },
        [](PlotDisplaySet& s) { s.xy.cart.cie = true; },
        [](PlotDisplaySet& s) { s.xy.polar.radiusLog[3] = 1; },
        [](PlotDisplaySet& s) { s.xsection.cutEnd[1] = 2.0; },
        [](PlotDisplaySet& s) { s.rsm.transform.perspective = 1; },
        [](PlotDisplaySet& s) { s.stats.types.sunRay.option = 1; },
        [](PlotDisplaySet& s) { s.stats.yColumns[31] = QStringLiteral("c"); },
        [](PlotDisplaySet& s) { s.hrx.filterValue = 1.5; },
        [](PlotDisplaySet& s) { s.hrx.contours.name = QStringLiteral("n"); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Starts from the base each time; otherwise an earlier change would hide a field that the
        // comparison leaves out.
        PlotDisplaySet changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "change " << i;
    }
}

// The setter takes the same paths that the dump prints. It returns false for an unknown path, an
// index past the array, text that is no number, and a plot pointer, which has no text form to set
// it from.
TEST(DisplayFields, AFieldSetByItsDumpedPathReadsBack)
{
    PlotDisplaySet set;
    EXPECT_TRUE(setDisplayField(set, QStringLiteral("mesh.contours[2].steps"), QStringLiteral("12")));
    // Two values for a longer array fill elements 0 and 1; element 2 is checked below to be still
    // 0.
    EXPECT_TRUE(setDisplayField(set, QStringLiteral("xy.cart.yQuantity"), QStringLiteral("100,101")));
    // The quotes belong to the text form of a string and are stripped, so the field holds just L.
    EXPECT_TRUE(setDisplayField(set, QStringLiteral("rsm.oneD.xName"), QStringLiteral("\"L\"")));
    // A colour scheme can be given by its word: greens is stored as code 5, its position in the
    // word table tested below.
    EXPECT_TRUE(setDisplayField(set, QStringLiteral("hrx.contours.colours"), QStringLiteral("greens")));
    // Empty text is a valid value for a list.
    EXPECT_TRUE(setDisplayField(set, QStringLiteral("mesh.vectors.materials"), QStringLiteral("")));
    EXPECT_FALSE(setDisplayField(set, QStringLiteral("mesh.contours[3].steps"), QStringLiteral("1")));
    EXPECT_FALSE(setDisplayField(set, QStringLiteral("mesh.nothing"), QStringLiteral("1")));
    EXPECT_FALSE(setDisplayField(set, QStringLiteral("mesh.junctions.show"), QStringLiteral("x")));
    EXPECT_FALSE(setDisplayField(set, QStringLiteral("xsection.source"), QStringLiteral("plot")));
    EXPECT_EQ(set.mesh.contours[2].steps, 12);
    EXPECT_EQ(set.xy.cart.yQuantity[0], 100);
    EXPECT_EQ(set.xy.cart.yQuantity[1], 101);
    EXPECT_EQ(set.xy.cart.yQuantity[2], 0);
    EXPECT_EQ(set.rsm.oneD.xName, QStringLiteral("L"));
    EXPECT_EQ(set.hrx.contours.colours, 5);
    EXPECT_TRUE(dumpDisplaySet(set).contains(QStringLiteral("mesh.contours[2].steps=12")));
}

TEST(ColourSchemes, WordsAndNamesByCode)
{
    // The position in this table is the scheme code, so its order has to follow the codes.
    const char* words[] = {"bluetored", "redtoblue", "rainbow", "grays", "reds", "greens",
                           "blues",     "single",    "fix",     "random", "custom"};
    for (int code = 0; code < 11; ++code)
        EXPECT_EQ(colourSchemeWord(code), QLatin1String(words[code])) << code;
    // Codes on either side of 0 to 10 fall back to the word of code 2.
    EXPECT_EQ(colourSchemeWord(-1), QStringLiteral("rainbow"));
    EXPECT_EQ(colourSchemeWord(11), QStringLiteral("rainbow"));
    EXPECT_EQ(colourSchemeName(7), QStringLiteral("Level Colors"));
    EXPECT_EQ(colourSchemeName(8), QStringLiteral("Level Fixed"));
    // Code 10 has a word, custom, but an empty name, so the two lookups can't stand in for each
    // other.
    EXPECT_TRUE(colourSchemeName(10).isEmpty());
}

TEST(GraphFunctionQuantities, RangeAndRegisteredColumns)
{
    // Two columns registered under different first arguments, 5001 and 811. Only the one
    // registered under 5001 counts as a graph function quantity, so the answer for a registered id
    // depends on what it was registered as.
    const int function = ktf_registerquantity(5001, QStringLiteral("my function column"));
    const int network = ktf_registerquantity(811, QStringLiteral("S11 column"));
    // The fixed range is open at both ends: 5001 and 5199 are in, 5000 and 5200 are out. The last
    // case is an id far above the first user id that this test has not registered, and it must
    // give false.
    struct Case {
        int id;
        bool expected;
    } cases[] = {{5000, false}, {5001, true},  {5199, true},   {5200, false},
                 {-101, false}, {function, true}, {network, false}, {kFirstUserQuantityId + 99999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isGraphFunctionQuantity(c.id), c.expected) << c.id;
}

} // namespace
