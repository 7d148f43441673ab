/*
 * Checks KDBTableVariable, a quantity description with id, name, value, units and further numbered
 * attributes, and KDBTableVariableStore, which keeps such variables by id. The single-variable
 * tests cover setting, merging, copying, matching and printing. The store tests build on those:
 * adding an existing id merges, a variable without an id is given a user id, and bestMatch
 * compares a pattern by matchScore.
 */
#include <structuredb/kdb_tablevariable.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>

namespace {

KorFileItem intItem(int32_t v)
{
    KorFileItem item;
    item.setInt32(v);
    return item;
}

KorFileItem textItem(const char* t)
{
    return KorFileItem(t);
}

std::string printed(const KDBTableVariable& v, bool close = true)
{
    std::ostringstream out;
    v.print(out, close);
    return out.str();
}

std::string quoted(const char* t)
{
    std::ostringstream out;
    KDB_printQuoted(out, t, static_cast<uint32_t>(std::strlen(t)));
    return out.str();
}

} // namespace

TEST(TableVariable, SettersMoveKeysOneToThreeIntoTheirFields)
{
    KDBTableVariable v(12);
    // Keys 1, 2 and 3 are the name, the value and the units. They go to their own fields, so the
    // attribute list stays empty.
    v.setAttribute(1, textItem("Depth"));
    v.setAttribute(2, intItem(5));
    v.setAttribute(3, textItem("um"));
    EXPECT_STREQ(v.name().text(), "Depth");
    ASSERT_TRUE(v.hasValue());
    // setAttribute turns the integer into text, so the value reads back as the string "5".
    EXPECT_EQ(v.value().type(), KorFileItemType::String);
    EXPECT_STREQ(KDB_itemText(v.value()).text(), "5");
    EXPECT_STREQ(v.units().text(), "um");
    EXPECT_EQ(v.attributes().count, 0u);

    // The text "---" stands for no units: the handle becomes empty and only unitsText shows the
    // dashes.
    v.setAttribute(3, textItem("---"));
    EXPECT_TRUE(v.units().isEmptyHandle());
    EXPECT_STREQ(v.unitsText().text(), "---");
    v.setAttribute(2, KorFileItem());
    EXPECT_FALSE(v.hasValue());
}

TEST(TableVariable, OtherKeysHoldTextAndEmptyItemsRemove)
{
    KDBTableVariable v(1);
    // A zero is a value like any other and is kept as "0"; only an empty item removes the key.
    v.setAttribute(7, intItem(0));
    ASSERT_TRUE(v.hasAttribute(7));
    EXPECT_EQ(v.attribute(7).type(), KorFileItemType::String);
    EXPECT_STREQ(KDB_itemText(v.attribute(7)).text(), "0");
    v.setAttribute(7, KorFileItem());
    EXPECT_FALSE(v.hasAttribute(7));

    v.setLogScale(1);
    // setLogScale stores an integer under key 4, unlike setAttribute, which stores text.
    EXPECT_EQ(v.attribute(4).type(), KorFileItemType::UInt32);
    EXPECT_EQ(v.logScaleAttribute(), 1);
    EXPECT_EQ(v.attribute(99).type(), KorFileItemType::None);
    // A missing key reads as 0, so hasAttribute is needed to tell it from a stored zero.
    EXPECT_EQ(v.integerAttribute(99), 0);
}

TEST(TableVariable, MergeAndCopy)
{
    KDBTableVariable a(3);
    a.setName(DW_String::fromCString("first"));
    a.setUnits(DW_String::fromCString("V"));
    KDBTableVariable b(3);
    b.setAttribute(13, textItem("table name"));
    b.setUnits(DW_String::fromCString("A"));
    b.setValue(intItem(2));
    // What b states replaces or extends a, and what it leaves out, here the name, stays.
    a.merge(b);
    EXPECT_STREQ(a.name().text(), "first");
    EXPECT_STREQ(a.units().text(), "A");
    EXPECT_TRUE(a.hasValue());
    EXPECT_STREQ(a.textAttribute(13).text(), "table name");

    // Merging a variable into itself must not double its attributes.
    a.merge(a);
    EXPECT_EQ(a.attributes().count, 1u);

    // The copy has its own attribute list, so a removal in the source does not reach it, while the
    // name text is shared and keeps its token.
    KDBTableVariable c(a);
    a.setAttribute(13, KorFileItem());
    EXPECT_TRUE(c.hasAttribute(13));
    EXPECT_EQ(c.name().token(), a.name().token());
}

TEST(TableVariable, MatchScore)
{
    const KDBTableVariable pattern;
    KDBTableVariable bare(1);
    // A perfect match scores INT32_MAX, and each thing the candidate has beyond the pattern costs
    // one. The variable named ends up with a name, two attributes, a value and units, five in all.
    // A score of 0 means no match.
    EXPECT_EQ(pattern.matchScore(bare), INT32_MAX);
    KDBTableVariable named(2);
    named.setName(DW_String::fromCString("n"));
    EXPECT_EQ(pattern.matchScore(named), INT32_MAX - 1);
    named.setAttribute(5, intItem(1201));
    named.setAttribute(7, intItem(3));
    named.setValue(intItem(1));
    named.setUnits(DW_String::fromCString("V"));
    EXPECT_EQ(pattern.matchScore(named), INT32_MAX - 1 - 2 - 1 - 1);

    // An attribute that must be absent or empty.
    KDBTableVariable voltage;
    voltage.putAttribute(5, intItem(1201));
    voltage.putAttribute(7, intItem(3));
    // putAttribute keeps the empty item, where setAttribute would remove the key. In a pattern it
    // demands that the candidate lacks this attribute.
    voltage.putAttribute(8, KorFileItem());
    KDBTableVariable whole(20);
    whole.setAttribute(5, intItem(1201));
    whole.setAttribute(7, intItem(3));
    EXPECT_EQ(voltage.matchScore(whole), INT32_MAX);
    KDBTableVariable zeroPart(whole);
    zeroPart.setAttribute(8, intItem(0));
    // A part of 0 still passes as empty, but costs one point, so a variable without the attribute
    // wins.
    EXPECT_EQ(voltage.matchScore(zeroPart), INT32_MAX - 1);
    KDBTableVariable realPart(whole);
    realPart.setAttribute(8, intItem(1));
    EXPECT_EQ(voltage.matchScore(realPart), 0);
    KDBTableVariable otherNode(whole);
    otherNode.setAttribute(7, intItem(4));
    EXPECT_EQ(voltage.matchScore(otherNode), 0);

    KDBTableVariable wantsName;
    wantsName.setName(DW_String::fromCString("n"));
    // A name in the pattern is a condition: a candidate without one, or with another one, scores
    // 0.
    EXPECT_EQ(wantsName.matchScore(bare), 0);
    EXPECT_GT(wantsName.matchScore(named), 0);
    wantsName.setName(DW_String::fromCString("m"));
    EXPECT_EQ(wantsName.matchScore(named), 0);
}

TEST(TableVariable, Print)
{
    KDBTableVariable v(5);
    v.setName(DW_String::fromCString("Depth"));
    v.setValue(intItem(2));
    v.setAttribute(12, textItem("2"));
    EXPECT_EQ(printed(v), "(#5,Depth=2,12=2)");
    // Without the closing bracket the caller can go on writing to the same entry.
    EXPECT_EQ(printed(v, false), "(#5,Depth=2,12=2");

    KDBTableVariable u(10000);
    u.setUnits(DW_String::fromCString("V"));
    // With neither name nor value their place between the commas stays empty.
    EXPECT_EQ(printed(u), "(#10000,,units=V)");
}

TEST(TableVariable, QuotedForm)
{
    // A blank puts the whole text in double quotes, while # and ! get a backslash. Tab and line
    // feed use their letters, and other control or non-ASCII bytes three octal digits, so 0xc3
    // becomes \303.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a b", "\"a b\""},
        {"#", "\\#"},
        {"\t", "\\t"},
        {"!", "\\!"},
        {"line\nfeed", "line\\nfeed"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\x01x", "\\001x"},
        {"\xc3\xa9", "\\303\\251"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoted(c.first), c.second) << c.first;
}

TEST(TableVariableStore, UserIdsAndMerging)
{
    KDBTableVariableStore db;
    KDBTableVariable d;
    d.setName(DW_String::fromCString("user"));
    // Variables without an id get the next free one from 10000 on. As 10001 is then taken
    // explicitly, the following one becomes 10002.
    EXPECT_EQ(db.addVariable(d)->id(), 10000);
    KDBTableVariable fixed(10001);
    fixed.setName(DW_String::fromCString("fixed"));
    db.addVariable(fixed);
    EXPECT_EQ(db.addVariable(d)->id(), 10002);
    EXPECT_EQ(db.nextUserId(), 10003);

    KDBTableVariable withUnits(69);
    withUnits.setUnits(DW_String::fromCString("cm"));
    db.addVariable(withUnits);
    KDBTableVariable noUnits(69);
    // setUnitsAsGiven keeps the dashes, so the merge can see them and clear the stored "cm"; plain
    // empty units would leave it alone.
    noUnits.setUnitsAsGiven(DW_String::fromCString("---"));
    EXPECT_TRUE(db.addVariable(noUnits)->units().isEmptyHandle());

    const uint32_t before = db.variableCount();
    // A variable with nothing but an unknown id is not stored and gives null. For a known id the
    // same call returns the stored entry.
    EXPECT_EQ(db.addVariable(KDBTableVariable(4242)), nullptr);
    EXPECT_EQ(db.variableCount(), before);
    EXPECT_EQ(db.addVariable(KDBTableVariable(69)), db.variable(69));
}

TEST(TableVariableStore, RunningOutOfUserIds)
{
    KDBTableVariableStore db;
    KDBTableVariable d;
    d.setAttribute(13, textItem("x"));
    // This uses up all user ids from 10000 to 99999, 90000 in number, so the next addition has to
    // fail.
    for (int i = 10000; i < 100000; ++i)
        ASSERT_NE(db.addVariable(d), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(db.addVariable(d), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Maximum number of User Defined TableIds/Variables (90000) exceeded.\n");
    // The refused variable must leave the store as it was.
    EXPECT_EQ(db.variableCount(), 90000u);
}

TEST(TableVariableStore, BestMatchTakesTheFirstHighestScore)
{
    KDBTableVariableStore db;
    // 20000 is a whole voltage without a name, 20001 a named imaginary part and 20002 a named
    // whole voltage.
    for (int32_t id : {20000, 20001, 20002}) {
        KDBTableVariable v(id);
        v.setAttribute(5, intItem(1201));
        v.setAttribute(7, intItem(3));
        if (id == 20001)
            v.setAttribute(8, intItem(2));
        if (id != 20000)
            v.setName(DW_String::fromCString("out"));
        db.addVariable(v);
    }
    KDBTableVariable pattern;
    pattern.putAttribute(5, intItem(1201));
    pattern.putAttribute(7, intItem(3));
    pattern.putAttribute(8, KorFileItem());
    ASSERT_NE(db.bestMatch(pattern), nullptr);
    // 20000 fits exactly, 20002 loses a point for its name, and 20001 is excluded by its part.
    EXPECT_EQ(db.bestMatch(pattern)->id(), 20000);
    pattern.putAttribute(8, intItem(2));
    EXPECT_EQ(db.bestMatch(pattern)->id(), 20001);
    pattern.putAttribute(7, intItem(9));
    // When no variable fits, here because node 9 does not exist, the result is null and not the
    // least bad candidate.
    EXPECT_EQ(db.bestMatch(pattern), nullptr);
}
