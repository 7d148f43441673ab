/*
 * Checks the names, units and log-scale flags that a KDBStructure composes for numeric quantity
 * ids, and the functions that translate between the old and the current numbering. Apart from the
 * numbering test, a test builds a KDBVocabFixture, adds the electrodes, probes, circuit elements
 * or variables it needs and compares exact text. Variables influence the result in two ways:
 * stored with addVariable and found later, or handed to the call without being stored. The compose
 * calls take the id as it is given, while quantityName and quantityUnits, in the last test, are
 * the public entries.
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <structuredb/kdb_quantityids.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string name(KDBStructure& s, int32_t id, const KDBTableVariable* v = nullptr)
{
    return kdbText(s.composeQuantityName(id, v));
}

std::string units(KDBStructure& s, int32_t id, const KDBTableVariable* v = nullptr)
{
    return kdbText(s.composeQuantityUnits(id, v));
}

} // namespace

TEST(QuantityIds, UpgradeAndDowngrade)
{
    // Each pair holds an old id and its current one. For electrode pairs the old id is 111 + 10 *
    // first + second and the current one 2000000 + 1000 * first + second, so pair (8, 8) is 199
    // and 2008008. The 211 and 3000000 families follow the same pattern.
    const std::pair<int32_t, int32_t> cases[] = {
        {2, 1000000},       {19, 1000017},      {20, 1004000},      {41, 1003001},   {91, 1227000},
        {111, 2000000},     {112, 2000001},     {199, 2008008},     {211, 3000000},  {299, 3008008},
        {400, 1007000},     {440, 1002000},     {461, 1005000},     {511, 1010000},  {531, 1011000},
        {601, 1001000},     {621, 1006000},     {641, 1008000},     {661, 1009000},  {701, 1015000},
        {721, 1014000},     {740, 1012000},     {760, 1013000},     {780, 1013020},  {4000, 1228000},
        {4010, 1229000},    {4029, 1230009},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgradeQuantityId(0, c.first), c.second) << c.first;
        EXPECT_EQ(downgradeQuantityId(0, c.second), c.first) << c.second;
    }
    // These ids sit beside or outside the translated ranges and must come back unchanged; 110 and
    // 200, for instance, enclose the pair range 111 to 199.
    for (int32_t id : {1, 40, 60, 90, 101, 110, 200, 210, 300, 9025, 10000, -1})
        EXPECT_EQ(upgradeQuantityId(0, id), id) << id;
    // With 1 as the first argument the ids count as current already, so 2 and 1000000, which map
    // onto each other under 0, both stay.
    EXPECT_EQ(upgradeQuantityId(1, 2), 2);
    EXPECT_EQ(downgradeQuantityId(1, 1000000), 1000000);
    // The pair (8, 9) has no old id; pairs with a second index of 10 or more neither.
    EXPECT_EQ(downgradeQuantityId(0, 2008009), 2008009);
    // The pair formula would give 111 + 0 + 10 = 121 here, but that old id belongs to pair (1, 0),
    // so the id has to stay as it is.
    EXPECT_EQ(downgradeQuantityId(0, 2000010), 2000010);
    // Every id that the upgrade changes must come back from the downgrade, which also means that
    // no two old ids in this range may share a current one.
    for (int32_t id = -5; id < 5000; ++id) {
        const int32_t up = upgradeQuantityId(0, id);
        if (up != id) {
            EXPECT_EQ(downgradeQuantityId(0, up), id) << id;
        }
    }
}

TEST(QuantityNames, ElectrodeFamilies)
{
    KDBVocabFixture f;
    // The null entry leaves the second electrode unnamed but keeps its position, so "drain" stays
    // at index 2.
    f.electrodes({"gate", nullptr, "drain"});
    KDBStructure& s = *f.s;
    EXPECT_EQ(name(s, 1004002), "Drain Current");
    // Index 1 has no name, so the text falls back to the index plus one, padded to two digits.
    // Names that do exist are shown with a capital first letter.
    EXPECT_EQ(name(s, 1004001), "Current #02");
    EXPECT_EQ(name(s, 1004007), "Current #08"); // beyond the list
    EXPECT_EQ(name(s, 1000000), "Gate Voltage");
    EXPECT_EQ(name(s, 1048000), "Gate Slave ");
    EXPECT_EQ(name(s, 1016001), "Layer #02 Sheet Electon Density Fraction");
    EXPECT_EQ(name(s, 1017002), "Drain Layer Impurity Density");
    // Old numbering reached directly: electrode = id - base.
    EXPECT_EQ(name(s, 22), "Drain Current");
    // Old id 41 is 1003001, index 1, and therefore gets the number of the unnamed electrode.
    EXPECT_EQ(name(s, 41), "Frequency #02");
    EXPECT_EQ(name(s, 760), "Gate Lumped Inductance");

    // A structure without an electrode list uses the number for the same id that gave "Drain
    // Current" above.
    KDBVocabFixture g;
    EXPECT_EQ(name(*g.s, 1004002), "Current #03");
}

TEST(QuantityNames, NumberedAndModeFamilies)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // Most numbered families print the index plus one, as 1018004 gives #5, but the mode families
    // print it as it stands, as 1037003 gives mode 3. Index 0 of 1018000 carries no number at all.
    // Ids without a text become "Unknown#" and the id, negative ones included, except -1. The text
    // for 803 starts in lower case although the row in the quantity table does not, so
    // expectations can't simply be copied from that table.
    const std::pair<int32_t, const char*> cases[] = {
        {1018000, "QUELTON Measurement"},
        {1018004, "QUELTON Measurement #5"},
        {1019000, "QUELTON Measurement (log) "},
        {1019002, "QUELTON Measurement #3 (log)"},
        {1037003, "Photon density, mode 3"},
        {1044000, "Mirror loss, mode 0"},
        {1050000, "Amphoteric Trap DOS #1"},
        {1051001, "Amphoteric Trap (+) Ionized Density   #2"},
        {1183006, "Multistate Bulk Trap #7 f_T #1"},
        {1179000, " Im(Group Refr. Index) for mode 1"},
        {1230009, "Available Photo Current, beam 10"},
        {1188000, "Unknown#1188000"},
        {1213000, "Unknown#1213000"},
        {1231000, "Unknown#1231000"},
        {4000000, "Unknown#4000000"},
        {0, "Unknown#0"},
        {2400, "Unknown#2400"},
        {-7, "Unknown#-7"},
        {-1, "None"},
        {803, "average relative permittivitty"},
        {800, "surface potential"},
        {1501, "Rse, layer #1"},
        {1700, "Rsh, layer #100"},
        {1800, "Rs, layer #100"},
        {110, "Potential"},
        {5250, "User data (undef)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(s, c.first), c.second) << c.first;
}

TEST(QuantityNames, ElectrodePairs)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // Indices in the id count from 0 and the numbers in the text from 1: first 0 and second 1 read
    // as #01>#02.
    EXPECT_EQ(name(s, 2000001), "C #01>#02");
    EXPECT_EQ(units(s, 2000001), "F/~mm");
    EXPECT_EQ(name(s, 3001000), "G #02>#01");
    EXPECT_EQ(units(s, 3001000), "mhos");
    EXPECT_EQ(name(s, 112), "C #01>#02");
    EXPECT_EQ(name(s, 213), "G #01>#03");

    // Attribute 5 names the base quantity of a variable and may hold an old id: 112 has to lead to
    // the same text as 2000001.
    KDBTableVariable old(20000);
    old.setAttribute(5, kdbIntItem(112));
    s.addVariable(old);
    EXPECT_EQ(name(s, 20000), name(s, 2000001));

    // The same id gave "C #01>#02" before, so the text must follow the electrode list as it is
    // now.
    f.electrodes({"gate", "drain"});
    EXPECT_EQ(name(s, 2000001), "C Gate>Drain");
}

TEST(QuantityNames, ProbesAndCircuitElements)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    EXPECT_EQ(name(s, 3005), "#6");
    // Two probes with the same index are allowed, and the one appended last supplies the name.
    s.probes.append(new KDBProbe(5, DW_String::fromCString("first")));
    s.probes.append(new KDBProbe(5, DW_String::fromCString("later")));
    EXPECT_EQ(name(s, 3005), "later");

    // The element position is the id minus 1300, counted from 1. With three elements 1302 finds
    // E2, while 1305 finds none and shows its number.
    f.elements(3);
    EXPECT_EQ(name(s, 1305), "I[5]");
    EXPECT_EQ(name(s, 1302), "I[E2]");
    EXPECT_EQ(units(s, 1305), "A");
    f.elements(2);
    EXPECT_EQ(name(s, 1305), "I[E2]"); // the fifth element (the second call numbers from 1 again)
    // Real parts count from 2500 and imaginary parts from 2700, so 2503 is the third element and
    // 2799 asks for a 99th that does not exist.
    EXPECT_EQ(name(s, 2503), "I[E3].real");
    EXPECT_EQ(name(s, 2799), "I[99].imag");
}

TEST(QuantityNames, CircuitNodeVoltages)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    EXPECT_EQ(name(s, 1203), "V[3]");
    EXPECT_EQ(name(s, 2303), "V[3].real");
    EXPECT_EQ(name(s, 2403), "V[3].imag");
    EXPECT_EQ(units(s, 2403), "V");

    // The variable is found through its attributes and not its id: 5 holds 1201 for a node
    // voltage, 7 the node and 8 the part. Without 8 it stands for the whole voltage.
    KDBTableVariable out(20001);
    out.setAttribute(5, kdbIntItem(1201));
    out.setAttribute(7, kdbIntItem(3));
    out.setName(DW_String::fromCString("out"));
    s.addVariable(out);
    EXPECT_EQ(name(s, 1203), "out");
    EXPECT_EQ(name(s, 2403), "out.imag");

    // A variable for the imaginary part itself, part 2, goes before the whole name with a suffix.
    // The real part has none and is still built from "out".
    KDBTableVariable imag(20002);
    imag.setAttribute(5, kdbIntItem(1201));
    imag.setAttribute(7, kdbIntItem(3));
    imag.setAttribute(8, kdbIntItem(2));
    imag.setName(DW_String::fromCString("out_i"));
    s.addVariable(imag);
    EXPECT_EQ(name(s, 2403), "out_i");
    EXPECT_EQ(name(s, 2303), "out.real");

    // Node and part from the caller's variable (no name of its own).
    KDBTableVariable ask(30000);
    ask.setAttribute(5, kdbIntItem(1201));
    ask.setAttribute(7, kdbIntItem(3));
    ask.setAttribute(8, kdbIntItem(2));
    // Attribute 7 overrides the node in the id: 1201 alone would mean node 1, but node 3 with part
    // 2 is looked up.
    EXPECT_EQ(name(s, 1201, &ask), "out_i");
    KDBTableVariable odd(30001);
    odd.setAttribute(7, kdbIntItem(3));
    odd.setAttribute(8, kdbIntItem(7)); // unknown part: the node of the id, whole
    EXPECT_EQ(name(s, 1209, &odd), "V[9]");
}

TEST(QuantityNames, VariablesAndFallbacks)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    KDBTableVariable named(1004000);
    named.setName(DW_String::fromCString("Mine"));
    EXPECT_EQ(name(s, 1004000, &named), "Mine");

    // A user id has no built-in text, so name and units both come from the base quantity in
    // attribute 5.
    KDBTableVariable base(10000);
    base.setAttribute(5, kdbIntItem(1004000));
    EXPECT_EQ(name(s, 10000, &base), "Current #01");
    EXPECT_EQ(units(s, 10000, &base), "A");

    // Adding the same id again merges into the stored variable. For the name, attribute 16 is used
    // although 21 is set too, and 29 goes before both.
    KDBTableVariable user(10001);
    user.setAttribute(21, KorFileItem("defined"));
    user.setAttribute(16, KorFileItem("node name"));
    s.addVariable(user);
    EXPECT_EQ(name(s, 10001), "node name");
    user.setAttribute(29, KorFileItem("display"));
    s.addVariable(user);
    EXPECT_EQ(name(s, 10001), "display");
    EXPECT_EQ(units(s, 10001), "---");
    // This second variable shares id 10001 and only adds units; attribute 14 goes before 17.
    KDBTableVariable withUnits(10001);
    withUnits.setAttribute(17, KorFileItem("cm"));
    s.addVariable(withUnits);
    EXPECT_EQ(units(s, 10001), "cm");
    withUnits.setAttribute(14, KorFileItem("um"));
    s.addVariable(withUnits);
    EXPECT_EQ(units(s, 10001), "um");

    KDBTableVariable material(10002);
    material.setAttribute(10, kdbIntItem(3));
    s.addVariable(material);
    EXPECT_EQ(name(s, 10002), "Silicon");

    // Attribute 25 refers to a node quantity, here 2, from which name, units and log scale are all
    // taken.
    KDBTableVariable alias(10003);
    alias.setAttribute(25, kdbIntItem(2));
    s.addVariable(alias);
    EXPECT_EQ(name(s, 10003), "Arsenic");
    EXPECT_EQ(units(s, 10003), "/cm~#");
    EXPECT_EQ(s.quantityLogScale(10003), 1);
}

TEST(QuantityNames, AliasCyclesEnd)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // The two aliases point at each other, so following them without a stop would never return.
    // Only some text and a linear scale are required, not a particular wording.
    KDBTableVariable a(10000), b(10001);
    a.setAttribute(25, kdbIntItem(10001));
    b.setAttribute(25, kdbIntItem(10000));
    s.addVariable(a);
    s.addVariable(b);
    EXPECT_FALSE(name(s, 10000).empty());
    EXPECT_FALSE(units(s, 10000).empty());
    EXPECT_EQ(s.quantityLogScale(10000), 0);
}

TEST(QuantityUnits, Rules)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // Old ids get the units of their family, as 150 lies among the capacitance pairs. The
    // conductance range runs up to 3999999, and from 4000000 on there are no units.
    const std::pair<int32_t, const char*> cases[] = {
        {803, "---"},        {801, "V/cm2"},      {802, "cm-2"},        {804, "V/cm"},        {805, "cm-2/V"},
        {800, "V"},          {2, "V"},            {20, "A"},            {45, "Hz"},           {150, "F/~mm"},
        {250, "mhos"},       {450, "C"},          {730, "ohms"},        {770, "H"},           {1600, "ohms/square"},
        {60, "cm~@/V/s"},    {2400, "---"},       {1000005, "V"},       {1031000, "C"},       {1021000, "/cm~{0.5}"},
        {1023000, "OrvellUnits"}, {1042000, "%"}, {1047000, "bitMask"}, {1188000, "---"},     {1231000, "---"},
        {1230000, "A/~mm"},  {4000000, "---"},    {50000, "---"},       {3999999, "mhos"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(units(s, c.first), c.second) << c.first;
}

TEST(QuantityLogScale, Rules)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    EXPECT_EQ(s.quantityLogScale(316), 1);
    EXPECT_EQ(s.quantityLogScale(315), 0);
    // The table row of 110 states no scale, which has to come out as linear.
    EXPECT_EQ(s.quantityLogScale(110), 0);
    EXPECT_EQ(s.quantityLogScale(1019000), 1);
    EXPECT_EQ(s.quantityLogScale(1018000), 0);
    EXPECT_EQ(s.quantityLogScale(1188000), 0);
    EXPECT_EQ(s.quantityLogScale(2000001), 0);
    EXPECT_EQ(s.quantityLogScale(-5), 0);
    EXPECT_EQ(s.quantityLogScale(225), 0); // an old pair, upgraded

    // Attribute 15 switches the log scale on, and an explicit 0 from setLogScale still overrules
    // it; a stated 0 is not the same as no statement.
    KDBTableVariable v(10000);
    v.setAttribute(15, kdbIntItem(1));
    EXPECT_EQ(s.quantityLogScale(10000, &v), 1);
    v.setLogScale(0);
    EXPECT_EQ(s.quantityLogScale(10000, &v), 0);
    KDBTableVariable base(10001);
    base.setAttribute(5, kdbIntItem(1050000));
    EXPECT_EQ(s.quantityLogScale(10001, &base), 1);
}

TEST(QuantityNames, PublicEntriesUpgradeAndKeepTheLastResult)
{
    KDBVocabFixture f;
    f.electrodes({"anode"});
    KDBStructure& s = *f.s;
    EXPECT_EQ(kdbText(s.quantityName(20)), "Anode Current");
    EXPECT_EQ(kdbText(s.quantityUnits(20)), "A");
    EXPECT_EQ(kdbText(s.quantityName(112)), "C Anode>#02");
    // The pointer is read in a later statement than the call, so the structure has to keep the
    // text alive after the returned handle is done with.
    const char* raw = s.quantityName(4000).text();
    EXPECT_STREQ(raw, "Optical Wavelength, beam 1");
}
