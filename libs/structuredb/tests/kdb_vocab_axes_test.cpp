/*
 * Checks which quantity, title and flag a structure reports for each axis as its dimension,
 * parameters and variable records change. Each test builds up one structure and asks again after
 * every change, so a later expectation rests on all the calls before it.
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <gtest/gtest.h>

TEST(TableIdAxes, QuantitiesFollowDimensionAndParameters)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // No points and dimension 0: no axes.
    EXPECT_EQ(s.axisQuantity(0), 0);
    EXPECT_TRUE(s.axisFlag(0));
    EXPECT_EQ(kdbText(s.axisTitle(0)), "");

    s.setDimension(2);
    EXPECT_EQ(s.axisQuantity(0), 69);
    EXPECT_EQ(s.axisQuantity(1), 307);
    EXPECT_EQ(s.axisQuantity(2), 0);
    EXPECT_EQ(s.axisQuantity(3), 0);
    EXPECT_EQ(kdbText(s.axisTitle(2)), "");
    EXPECT_EQ(kdbText(s.axisTitle(0)), "Microns");

    // Zero in parameter 97 selects nothing, so axis 1 keeps 307, while 110 in parameter 96
    // replaces the 69 of axis 0.
    s.setValue(97, 0.0);
    EXPECT_EQ(s.axisQuantity(1), 307);
    s.setValue(96, 110.0);
    EXPECT_EQ(s.axisQuantity(0), 110);
    EXPECT_EQ(kdbText(s.axisTitle(0)), "Potential (V)");
}

TEST(TableIdAxes, TitleFollowsADescribedDefaultQuantity)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.setDimension(3);
    EXPECT_EQ(s.axisQuantity(2), 306);
    EXPECT_EQ(kdbText(s.axisTitle(0)), "Microns");
    KDBTableVariable x(69);
    x.setName(DW_String::fromCString("Depth"));
    s.addVariable(x);
    EXPECT_EQ(kdbText(s.axisTitle(0)), "Depth (~mm)"); // units of the table row
    // This second record for 69 has units but no name; the title keeps "Depth", so records of one
    // id are merged, not replaced.
    KDBTableVariable u(69);
    u.setUnits(DW_String::fromCString("nm"));
    s.addVariable(u);
    EXPECT_EQ(kdbText(s.axisTitle(0)), "Depth (nm)");

    EXPECT_TRUE(s.axisFlag(0));
    KDBTableVariable flags(69);
    flags.setAttribute(12, kdbIntItem(2));
    s.addVariable(flags);
    EXPECT_FALSE(s.axisFlag(0));
    flags.setAttribute(12, kdbIntItem(5));
    s.addVariable(flags);
    EXPECT_TRUE(s.axisFlag(0));
}

TEST(TableIdDB, DefineNamedVariable)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    KDBTableVariable* v = s.defineNamedVariable(300, DW_String::fromCString("Resin"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->id(), 300);
    EXPECT_EQ(kdbText(v->textAttribute(21)), "Resin");
    // An id of -1 asks for a free one, and the numbering starts at 10000 although 300 is taken.
    EXPECT_EQ(s.defineNamedVariable(-1, DW_String::fromCString("Other"))->id(), 10000);
}
