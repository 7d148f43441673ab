// The shared helpers are called on every label, range and legend entry. A
// wrong answer shows as a wrong picture: a range clipped against the user's
// wish, a unit misspelled, a region in another region's colour, a default
// axis on the wrong column. Collinear points must not give infinities, and a
// region's colour number from the file must not reach past the palette.

#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/graphics/utils.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/settings/general.h>
#include <framework/settings/materials.h>
#include <misc/misc.h>
#include <framework/settings/sequences.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zp2d;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// Members are built in declaration order, so savedRegistry copies the registry before
// PluginFixture's constructor runs. Keep it above fixture, or the copy would include whatever the
// fixture's constructor adds.
struct Utils : ::testing::Test {
    // The registry as the test found it, put back after.
    Zp5d::Registry savedRegistry = Zp5d::registry();
    void SetUp() override
    {
        // The tests below need 5 to be converted to a logarithm and 100 to be left as it is; the
        // boolean differs between the two entries accordingly.
        ImpurityInfo::add(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1);
        ImpurityInfo::add(100, QStringLiteral("Potential"), QStringLiteral("V"), false, -1);
    }
    void TearDown() override { Zp5d::registry() = savedRegistry; }
    PluginFixture fixture;
};

// impurityLogValue works in place. The return value tells whether v was replaced, so a caller can
// pass a quantity of either kind and look at the result afterwards.
TEST_F(Utils, LogarithmicImpurityValues)
{
    // The sign is dropped before the logarithm: -1e16 gives 16, the same as 1e16 would.
    double v = -1e16;
    EXPECT_TRUE(impurityLogValue(5, v));
    EXPECT_DOUBLE_EQ(v, 16.0);
    v = 0.0;
    EXPECT_TRUE(impurityLogValue(5, v));
    EXPECT_EQ(v, 0.0);
    // Zero has no logarithm and takes the value set here instead, which was 0 until now. The
    // setting is shared: impurityLogValue, pluginLog10 and misc_safeLog10 are all expected to
    // follow it.
    setLogZeroValue(-30.0);
    v = 0.0;
    EXPECT_TRUE(impurityLogValue(5, v));
    EXPECT_EQ(v, -30.0);
    // Unlike impurityLogValue, pluginLog10 does not take the magnitude: -1 gives the log-zero
    // value, not log10(1) = 0.
    EXPECT_EQ(pluginLog10(-1.0), -30.0);
    EXPECT_EQ(misc_safeLog10(0.0), -30.0);
    EXPECT_DOUBLE_EQ(pluginLog10(100.0), 2.0);
    // A linear quantity and an id that was not added here both return false and must leave v
    // alone.
    v = 7.5;
    EXPECT_FALSE(impurityLogValue(100, v));
    EXPECT_EQ(v, 7.5);
    EXPECT_FALSE(impurityLogValue(987654, v));
    EXPECT_EQ(v, 7.5);
    // The reset takes the preference again.
    fixture.plugin->init();
    EXPECT_EQ(logZeroValue(), 0.0);
    setLogZeroValue(0.0);
}

// The clip only raises a minimum. It returns true when it changed the value, and false when the
// preference, the quantity or the value itself leaves nothing to do.
TEST_F(Utils, TheMinimumDopingClipFollowsThePreferences)
{
    Zp5d::Settings::CGeneral& general = Zp5d::Settings::CGeneral::instance();
    double minimum = 10.0;
    EXPECT_FALSE(applyMinimumDopingClip(115, minimum));
    EXPECT_EQ(minimum, 10.0);

    general.minimumDopingActual().setValue(false);
    EXPECT_TRUE(applyMinimumDopingClip(115, minimum));
    EXPECT_EQ(minimum, 12.0);
    // 14 already lies above the clip of 12, so it stays; clipping it would widen the range
    // downwards.
    minimum = 14.0;
    EXPECT_FALSE(applyMinimumDopingClip(115, minimum));
    EXPECT_EQ(minimum, 14.0);
    minimum = 1.0;
    EXPECT_FALSE(applyMinimumDopingClip(100, minimum));
    EXPECT_EQ(minimum, 1.0);
    // Ids that count as doping. Several sit right beside a refused id in the next list: -3 against
    // -4, 44 against 45, 154 against 155. A range shifted by one therefore fails here, and the id
    // is printed with the failure.
    for (int id : {-3, 0, 12, 25, 44, 52, 104, 133, 154, 312}) {
        minimum = 1.0;
        EXPECT_TRUE(applyMinimumDopingClip(id, minimum)) << id;
    }
    for (int id : {-4, 8, 45, 116, 155}) {
        minimum = 1.0;
        EXPECT_FALSE(applyMinimumDopingClip(id, minimum)) << id;
    }
    // A clip value of 0 switches the clip off: -5 is not raised to 0, even though actual minimums
    // are still disabled in the preferences.
    general.minimumDopingClipValue().setValue(0.0);
    minimum = -5.0;
    EXPECT_FALSE(applyMinimumDopingClip(115, minimum));
}

// A range of no width would leave an axis nothing to scale by. Equal limits move apart by a tenth
// of their magnitude on each side, and 0, which has no magnitude, by 1.
TEST_F(Utils, EmptyRangesAreWidened)
{
    struct Case {
        double low, high, wantLow, wantHigh;
    };
    // The -5 row guards the sign: adding and subtracting a tenth of the signed value would give
    // -4.5 as the low limit and -5.5 as the high one.
    const Case cases[] = {{5, 5, 4.5, 5.5}, {-5, -5, -5.5, -4.5}, {0, 0, -1, 1}, {1, 2, 1, 2}};
    for (const Case& c : cases) {
        double low = c.low;
        double high = c.high;
        widenEmptyRange(low, high);
        EXPECT_DOUBLE_EQ(low, c.wantLow);
        EXPECT_DOUBLE_EQ(high, c.wantHigh);
    }
    // NaN limits must pass through unchanged and not be turned into a range that looks valid.
    double low = std::nan("");
    double high = std::nan("");
    widenEmptyRange(low, high);
    EXPECT_TRUE(std::isnan(low) && std::isnan(high));
}

TEST_F(Utils, Texts)
{
    // Read from the left: ~@ becomes 2, ~m becomes <mu>, the plain m stays, and ~V becomes <deg>.
    EXPECT_EQ(tildeCodesToText(QStringLiteral("10~@ ~mm~V")), QStringLiteral("102 <mu>m<deg>"));
    // A doubled tilde prints nothing itself, and the code after it still applies.
    EXPECT_EQ(tildeCodesToText(QStringLiteral("~~!")), QStringLiteral("1"));
    EXPECT_EQ(tildeCodesToText(QStringLiteral("/cm~#")), QStringLiteral("/cm3"));
    // The signs give the digits 1 to 9 and then 0; a letter without a code, here x, just loses its
    // tilde.
    EXPECT_EQ(tildeCodesToText(QStringLiteral("~!~@~#~$~%~^~&~*~(~)~x")), QStringLiteral("1234567890x"));

    // An empty replacement means there is nothing to put in, so the text keeps its x and does not
    // become "AlGa".
    EXPECT_EQ(replaceOccurrences(QStringLiteral("AlxGa"), QStringLiteral("x"), QString()), QStringLiteral("AlxGa"));
    EXPECT_EQ(replaceOccurrences(QStringLiteral("AlxGax"), QStringLiteral("x"), QStringLiteral("0.3")),
              QStringLiteral("Al0.3Ga0.3"));
    EXPECT_EQ(replaceOccurrences(QStringLiteral("AlxGa"), QStringLiteral("X"), QStringLiteral("1")), QStringLiteral("AlxGa"));
    EXPECT_EQ(fileNameOf(QStringLiteral("/d/nmos.str")), QStringLiteral("nmos.str"));
    // With duplicates the first index is returned.
    EXPECT_EQ(indexOfValue({3, 5, 5}, 5), 1);
    EXPECT_EQ(indexOfValue({3}, 4), -1);

    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The name passed below is relative, so the working directory decides which files count as
    // taken. In a fresh directory only the two files made here do.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const char* name : {"yield.nn.0", "yield.nn.1"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(firstFreeNumberedName(QStringLiteral("yield.nn")), QStringLiteral("yield.nn.2"));
    // Back to the old directory before dir goes out of scope and removes the temporary one.
    QDir::setCurrent(previous);
}

TEST_F(Utils, ImpurityDisplayNames)
{
    EXPECT_EQ(impurityDisplayName(ImpurityInfo(5, QStringLiteral("Boron"), QStringLiteral("/cm~#"), true, -1)),
              QStringLiteral("Boron (/cm~#)"));
    // "---" stands for no unit, just as an empty string does, so neither leaves empty or dashed
    // brackets after the name.
    EXPECT_EQ(impurityDisplayName(ImpurityInfo(5, QStringLiteral("Boron"), QStringLiteral("---"), true, -1)),
              QStringLiteral("Boron"));
    EXPECT_EQ(impurityDisplayName(ImpurityInfo(5, QStringLiteral("Boron"), QString(), true, -1)), QStringLiteral("Boron"));

    // A user impurity function shows its definition when the legends ask.
    FunctionStore::impurityFunctions = {{QStringLiteral("f0"), QString(), QString()},
                                        {QStringLiteral("net"), QStringLiteral("boron-arsenic"), QStringLiteral("/cm3")}};
    const ImpurityInfo function(-101, QStringLiteral("net"), QStringLiteral("/cm3"), false, -1);
    EXPECT_EQ(impurityDisplayName(function), QStringLiteral("net (/cm3)"));
    // Only the name gives way to the definition; the unit is still appended.
    Zp5d::Settings::CLegend::instance().functionLabel().setValue(Zp5d::Settings::CLegend::ByDefinition);
    EXPECT_EQ(impurityDisplayName(function), QStringLiteral("boron-arsenic (/cm3)"));
    // The store is static and outlives the test, so later tests would otherwise find these
    // functions.
    FunctionStore::impurityFunctions.clear();
}

TEST_F(Utils, RegionDescriptions)
{
    MaterialInfo::add(1, QStringLiteral("Silicon"), 2);
    MaterialInfo::add(52, QStringLiteral("AlxGaAs"), 2);
    MaterialInfo::add(30, QStringLiteral("Resist"), 1);
    MaterialInfo::add(31, QStringLiteral("Glass"), 1);
    KTFRegion region;
    region.index = 4;
    region.material = 1;
    // Ids and parameters are parallel arrays: the id at a position names the parameter at the same
    // position, and parameterCount has to grow with them.
    auto addParameter = [&region](int id, const QString& text, double value, int intValue) {
        region.parameterIds.push_back(id);
        KTFParameter p;
        p.text = text;
        p.value = value;
        p.intValue = intValue;
        region.parameters.push_back(p);
        region.parameterCount = int(region.parameterIds.size());
    };

    QString text;
    QColor colour;
    // With no parameters the region is numbered from 1, so index 4 reads "Region 5", while the
    // colour sequence is indexed from 0 with the same 4.
    region.describe(-102, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("Region 5\n"));
    EXPECT_EQ(colour, Zp5d::Settings::CSequenceColors::instance().item(4).value());

    // A colour number beyond the palette keeps the sequence colour.
    Zp5d::registry().provide<PlotPaletteColourKind>([](int number, QColor* c) {
        if (number < 0 || number > 2)
            return false;
        *c = QColor(number == 2 ? Qt::red : Qt::black);
        return true;
    });
    // Parameter 19 carries the colour number and 43 the region's name. Once present they replace
    // the sequence colour and the numbered label.
    addParameter(19, QString(), 0, 2);
    addParameter(43, QStringLiteral("gate"), 0, 0);
    region.describe(-102, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("\"gate\""));
    EXPECT_EQ(colour, QColor(Qt::red));
    region.parameters[0].intValue = 1000;
    // Either output may be null when only the other is wanted. The 1000 stays in the region and is
    // read again at the end of the test.
    region.describe(-102, nullptr, &colour);
    EXPECT_EQ(colour, Zp5d::Settings::CSequenceColors::instance().item(4).value());

    // Materials: the stoichiometry replaces "x"; a class name for 50-59.
    KTFRegion compound;
    compound.material = 52;
    // 48 holds the fraction and 20 the class name, matched by position with the two parameters
    // below.
    compound.parameterIds = {48, 20};
    compound.parameters.resize(2);
    compound.parameters[0].value = 0.3;
    compound.parameters[1].text = QStringLiteral("III-V");
    compound.parameterCount = 2;
    const size_t before = Zp5d::Settings::CMaterials::instance().count();
    compound.describe(-101, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("'III-V'"));
    // Without the class name the material's own name is used, with x replaced by 0.3: "AlxGaAs"
    // becomes "Al0.3GaAs".
    compound.parameterIds = {48};
    compound.parameterCount = 1;
    compound.describe(-104, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("Al0.3GaAs"));
    Zp5d::Settings::CMaterialEntry* entry = Zp5d::Settings::CMaterials::instance().findMaterial(text);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(colour, entry->color().value());
    // Describing a material the settings don't list adds an entry for it, which is where its
    // colour comes from. The two compound calls add one each.
    EXPECT_EQ(Zp5d::Settings::CMaterials::instance().count(), before + 2);
    region.describe(-101, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("Silicon"));

    // Region parameters by their kind; defaults of phase and transmittance.
    KTFRegion plain;
    plain.material = 31;
    plain.describe(61, &text, &colour);
    EXPECT_EQ(text, QStringLiteral("1"));
    EXPECT_EQ(colour, QColor(QStringLiteral("#FFFFFF")));
    plain.describe(60, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("0"));
    plain.material = 30;
    plain.describe(60, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("Opaque"));
    plain.describe(61, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("0"));
    plain.material = 1;
    // Silicon has neither default, and 47 is a parameter the region lacks; both read as unknown.
    plain.describe(60, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("(unknown)"));
    plain.describe(47, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("(unknown)"));
    // Asked for directly, the name comes without the quotes that the region label puts round it.
    region.describe(43, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("gate"));
    region.describe(19, &text, nullptr);
    EXPECT_EQ(text, QStringLiteral("1000"));
}

struct DefaultQuantities : Utils {
    void SetUp() override
    {
        Utils::SetUp();
        ElectricalInfo::add(1000001, QStringLiteral("Gate Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(1000002, QStringLiteral("Drain Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(1000003, QStringLiteral("Gate2 Voltage"), QStringLiteral("V"));
        ElectricalInfo::add(1004001, QStringLiteral("Drain Current"), QStringLiteral("A"));
        ElectricalInfo::add(1004002, QStringLiteral("Substrate Current"), QStringLiteral("A"));
        ElectricalInfo::add(61, QStringLiteral("Time"), QStringLiteral("s"));
        ElectricalInfo::add(5001, QStringLiteral("f1"), QString());
        ElectricalInfo::add(7, QStringLiteral("Charge"), QStringLiteral("C"));
    }
    // Makes a slot with one column per id, in the order given, each holding two values. The order
    // matters, since some defaults depend on a column's position.
    int slotOf(std::vector<int> ids)
    {
        SlotBuilder b;
        b.biasSet(ids, std::vector<std::vector<double>>(ids.size(), {1.0, 2.0}));
        return b.slot();
    }
};

TEST_F(DefaultQuantities, XIsTimeThenTheLastGateVoltage)
{
    EXPECT_EQ(defaultXElectrical(slotOf({1000001, 1000002, 1004001})), 1000001);
    EXPECT_EQ(defaultXElectrical(slotOf({1000001, 1000002, 1004001, 1000003})), 1000003);
    EXPECT_EQ(defaultXElectrical(slotOf({1000002, 1004001, 61})), 61);
    EXPECT_EQ(defaultXElectrical(slotOf({1000002, 1004001})), 1000002);
    // With neither time nor a voltage the first column is taken.
    EXPECT_EQ(defaultXElectrical(slotOf({1004001, 7})), 1004001);
    // A registered column counts by the id its name first came with.
    const int registered = ktf_registerquantity(1000001, QStringLiteral("gate bias"));
    ElectricalInfo::add(registered, QStringLiteral("gate bias"), QStringLiteral("V"));
    EXPECT_EQ(defaultXElectrical(slotOf({1004001, registered})), registered);
    SlotBuilder empty;
    // A column without values gives no usable default: x falls back to 1, whereas y gives -1 in
    // the test below.
    empty.biasSet({1000001}, {{}});
    EXPECT_EQ(defaultXElectrical(empty.slot()), 1);
}

TEST_F(DefaultQuantities, YIsTheDrainCurrentElseTheLastColumnThatIsNoFunction)
{
    // The drain current wins although another current follows it; without it, the last column
    // does.
    EXPECT_EQ(defaultYElectrical(slotOf({1000001, 1004001, 1004002})), 1004001);
    EXPECT_EQ(defaultYElectrical(slotOf({1000001, 1004002})), 1004002);
    EXPECT_EQ(defaultYElectrical(slotOf({1000001, 7, 5001})), 7);
    // A column registered from 5001 counts as a function too, so both trailing columns are skipped
    // and 7 is chosen.
    const int function = ktf_registerquantity(5001, QStringLiteral("f2"));
    EXPECT_EQ(defaultYElectrical(slotOf({1000001, 7, function, 5001})), 7);
    // When the only column is a function it is taken after all, since the slot does have data.
    EXPECT_EQ(defaultYElectrical(slotOf({5001})), 5001);
    SlotBuilder empty;
    empty.biasSet({1000001}, {{}});
    EXPECT_EQ(defaultYElectrical(empty.slot()), -1);
}

} // namespace
