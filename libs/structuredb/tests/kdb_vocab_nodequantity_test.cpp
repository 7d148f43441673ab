/*
 * Checks the vocabulary of node quantities: the built-in table and the KDBNodeQuantities functions
 * that read names, units, log scales, vector links and legacy ids. Lookups take the structure as a
 * KDBNodes, and variables stored in it or passed with the call can override a built-in row. Ids
 * without a row go on to numbered families, the table quantities or a fallback text.
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <structuredb/kdb_nodequantity.h>

#include <gtest/gtest.h>

namespace {

std::string name(const KDBNodes& n, int32_t id, const KDBTableVariable* v = nullptr)
{
    return kdbText(KDBNodeQuantities::quantityName(n, id, v));
}

std::string units(const KDBNodes& n, int32_t id, const KDBTableVariable* v = nullptr)
{
    return kdbText(KDBNodeQuantities::quantityUnits(n, id, v));
}

} // namespace

TEST(NodeQuantityTable, Shape)
{
    ASSERT_EQ(nodeQuantityTableSize, 900);
    int named = 0;
    for (int32_t i = 0; i < nodeQuantityTableSize; ++i) {
        const NodeQuantityRow& r = nodeQuantityTable[i];
        // The position in the table is the id, so unused ids remain as rows without a name. Such a
        // gap must have neither units nor a link.
        if (!r.name) {
            EXPECT_EQ(r.units, nullptr);
            EXPECT_EQ(r.next, -1);
            continue;
        }
        ++named;
        // A link is itself a position in this table and must reach a named row, or a vector chain
        // would end in a gap.
        if (r.next != -1) {
            ASSERT_GE(r.next, 0);
            ASSERT_LT(r.next, 900);
            EXPECT_NE(nodeQuantityTable[r.next].name, nullptr) << i;
        }
    }
    EXPECT_EQ(named, 701);
    for (int32_t id : {229, 321, 322, 323, 325, 326, 327, 336, 337, 375})
        EXPECT_EQ(nodeQuantityTable[id].units[0], '\t') << id;
}

TEST(NodeQuantities, BuiltInRowsAndFamilies)
{
    KDBVocabFixture f;
    const KDBNodes& n = *f.s;
    EXPECT_EQ(name(n, 2), "Arsenic");
    EXPECT_EQ(units(n, 2), "/cm~#");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(n, 2), 1);
    // Family members count from 0 in the id and from 1 in the text, so 1035004 is #5.
    EXPECT_EQ(name(n, 1022000), "Bound State Energy (Longitudinal) #1");
    EXPECT_EQ(name(n, 1035004), "Donor Trap DOS #5");
    EXPECT_EQ(units(n, 1047000), "/cm~@");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(n, 1037001), 0);
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(n, 1036001), 1);
    // Position 89 has no text of its own and falls back to its number, with "---" as units.
    EXPECT_EQ(name(n, 89), "Impurity #89");
    EXPECT_EQ(units(n, 89), "---");
    EXPECT_EQ(name(n, 1200), "User imp (undef)");
    EXPECT_EQ(name(n, -2), "Abs Net Doping");
    EXPECT_EQ(name(n, -3), "Abs Net Active Doping");
    EXPECT_EQ(units(n, -3), "/cm~#");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(n, -2), 1);
    // Functions count downwards from -100, so -101 is Function 2. Other negative ids without a
    // meaning, such as -7, get the numbered fallback.
    EXPECT_EQ(name(n, -100), "Function 1");
    EXPECT_EQ(name(n, -101), "Function 2");
    EXPECT_EQ(name(n, -1), "None");
    EXPECT_EQ(name(n, -7), "Impurity #-7");
    // 9000-9999 are table quantities.
    EXPECT_EQ(name(n, 9000), "Transmittance");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(n, 9000), 0);
    // Ids from 10000 go to the table quantities, with their variable.
    EXPECT_EQ(name(n, 12345), "Unknown#12345");
}

TEST(NodeQuantities, VariablesOverride)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    KDBTableVariable v(2);
    v.setAttribute(22, KorFileItem("Dopant"));
    s.addVariable(v);
    EXPECT_EQ(name(s, 2), "Dopant");

    // This variable is passed but not stored, and its alias to quantity 5 goes before the name
    // "Dopant" stored for the same id.
    KDBTableVariable alias(2);
    alias.setAttribute(25, kdbIntItem(5));
    EXPECT_EQ(name(s, 2, &alias), "Boron");
    // Units and log scale stated on the variable go before those of the alias target. The 0 in
    // attribute 24 must count as stated.
    alias.setAttribute(23, KorFileItem("ppm"));
    alias.setAttribute(24, kdbIntItem(0));
    EXPECT_EQ(units(s, 2, &alias), "ppm");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(s, 2, &alias), 0);

    KDBTableVariable user(10000);
    user.setName(DW_String::fromCString("My impurity"));
    user.setUnits(DW_String::fromCString("/cm3"));
    user.setLogScale(1);
    s.addVariable(user);
    EXPECT_EQ(name(s, 10000), "My impurity");
    EXPECT_EQ(units(s, 10000), "/cm3");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(s, 10000), 1);

    // For id 2000 the name, units and log scale are read from attributes 16, 17 and 18.
    KDBTableVariable imp(2000);
    imp.setAttribute(16, KorFileItem("Imp 2000"));
    imp.setAttribute(17, KorFileItem("/cc"));
    imp.setAttribute(18, kdbIntItem(1));
    s.addVariable(imp);
    EXPECT_EQ(name(s, 2000), "Imp 2000");
    EXPECT_EQ(units(s, 2000), "/cc");
    EXPECT_EQ(KDBNodeQuantities::isLogQuantity(s, 2000), 1);
}

TEST(NodeQuantities, VectorChainsAndLegacyIds)
{
    // Each pair is an id and the next component, with -1 as the end: 8 leads to 9, then 240, then
    // stops. Ids outside the table, 900 and -1, end at once.
    const std::pair<int32_t, int32_t> next[] = {{8, 9}, {9, 240}, {240, -1}, {900, -1}, {601, -1}, {-1, -1},
                                                {309, 311}, {311, 248}};
    for (const auto& c : next)
        EXPECT_EQ(KDBNodeQuantities::nextVectorComponent(c.first), c.second) << c.first;
    EXPECT_EQ(KDBNodeQuantities::legacyQuantityId(60), 101);
    EXPECT_EQ(KDBNodeQuantities::legacyQuantityId(80), 115);
    EXPECT_EQ(KDBNodeQuantities::legacyQuantityId(102), 103);
    EXPECT_EQ(KDBNodeQuantities::legacyQuantityId(207), 127);
    // An id without a legacy counterpart is returned unchanged.
    EXPECT_EQ(KDBNodeQuantities::legacyQuantityId(2), 2);
}

TEST(NodeQuantities, CachedTextsOutliveTheCallersHandle)
{
    KDBVocabFixture f;
    const char* raw = nullptr;
    {
        // The handle is gone at the end of the block, so raw stays valid only if the structure
        // holds on to the text too.
        DW_String out;
        raw = quantityNameCached(*f.s, out, 1035004).text();
    }
    EXPECT_STREQ(raw, "Donor Trap DOS #5");
    {
        DW_String out;
        raw = quantityUnitsCached(*f.s, out, 1022000).text();
    }
    EXPECT_STREQ(raw, "/eV");
}
