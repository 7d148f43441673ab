#include <structuredb/tests/kdb_vocab_fixture.h>

#include <structuredb/kdb_material.h>

#include <gtest/gtest.h>

using MV = KDBMaterialVocabulary;

namespace {

std::string name(const KDBStructure& s, int32_t m)
{
    return kdbText(MV::materialName(s, m));
}

// A material record with one item per format column.
KDBMaterials* addRecord(KDBStructure& s, int32_t material, std::initializer_list<KorFileItem> items)
{
    auto* r = new KDBMaterials();
    r->id = material;
    for (const KorFileItem& item : items)
        r->items.append(new KorFileItem(item));
    s.materials.append(r);
    return r;
}

KorFileItem realItem(double v)
{
    KorFileItem item;
    item.setFloat64(v);
    return item;
}

} // namespace

TEST(MaterialTable, Shape)
{
    ASSERT_EQ(builtinMaterialCount, 259);
    EXPECT_STREQ(builtinMaterials[0].name, "Gas");
    EXPECT_STREQ(builtinMaterials[258].name, "Ta2O5");
    EXPECT_STREQ(builtinMaterials[1].richName, "SiO\u2082");
    EXPECT_STREQ(builtinMaterials[80].richName, "WSi\u2093");
    EXPECT_STREQ(builtinMaterials[68].richName, "Gas2");
    EXPECT_STREQ(builtinMaterials[3].richName, "");
    EXPECT_STREQ(builtinMaterials[189].name, "User #50");
    EXPECT_STREQ(builtinMaterials[44].name, "");
}

TEST(MaterialVocabulary, BuiltInAnswers)
{
    KDBVocabFixture f;
    const KDBStructure& s = *f.s;
    struct Case {
        int32_t material;
        const char* name;
        int32_t cls;
        int32_t colour;
    };
    const Case cases[] = {
        {3, "Silicon", 2, 7},         {1, "SiO2", 1, 24},        {39, "Material #39", 0, 62},
        {50, "User #1", 2, 75},       {300, "Material #300", 0, 43}, {-1, "None", 0, -5},
        {-2, "Material #-2", 0, -12}, {37, "Liquid Crystal", 1, 48},
    };
    for (const Case& c : cases) {
        int32_t fromData = -1;
        EXPECT_EQ(name(s, c.material), c.name) << c.material;
        EXPECT_EQ(MV::materialClass(s, c.material), c.cls) << c.material;
        EXPECT_EQ(MV::materialColour(s, c.material, &fromData), c.colour) << c.material;
        EXPECT_EQ(fromData, 0) << c.material;
    }
    EXPECT_EQ(MV::materialName(s, 300).token(), MV::materialName(s, 300).token());
}

TEST(MaterialVocabulary, RecordsAndVariablesOverride)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.materialFormat.append(19);
    s.materialFormat.append(20);
    s.materialFormat.append(51);
    addRecord(s, 3, {realItem(12.0), KorFileItem("Strained Si"), kdbIntItem(3)});
    int32_t fromData = 0;
    EXPECT_EQ(name(s, 3), "Strained Si");
    EXPECT_EQ(MV::materialColour(s, 3, &fromData), 12);
    EXPECT_EQ(fromData, 1);
    EXPECT_EQ(MV::materialClass(s, 3), 3);
    EXPECT_EQ(MV::materialNameColumn(s), 1);

    KDBTableVariable v(1);
    v.setAttribute(29, KorFileItem("Oxide"));
    v.setAttribute(9, kdbIntItem(2));
    s.addVariable(v);
    EXPECT_EQ(name(s, 1), "Oxide");
    EXPECT_EQ(MV::materialClass(s, 1), 2);

    KDBTableVariable user(20000);
    user.setName(DW_String::fromCString("Resin"));
    s.addVariable(user);
    EXPECT_EQ(name(s, 20000), "Resin");
    s.defineNamedVariable(400, DW_String::fromCString("Glue"));
    EXPECT_EQ(name(s, 400), "Glue");
}

TEST(MaterialVocabulary, SetMaterialName)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.materialFormat.append(19);
    addRecord(s, 7, {kdbIntItem(5)});
    MV::setMaterialName(s, 3, DW_String::fromCString("Si (100)"));
    ASSERT_EQ(s.materialFormat.count(), 2);
    EXPECT_EQ(s.materialFormat[1], 20);
    ASSERT_EQ(s.materials.count(), 2);
    EXPECT_EQ(s.materials[0]->items.count(), 2);
    EXPECT_EQ(s.materials[1]->id, 3);
    EXPECT_EQ(name(s, 3), "Si (100)");
    EXPECT_EQ(name(s, 7), ""); // a record with an empty name keeps it empty
    MV::setMaterialName(s, 7, DW_String::fromCString("Seven"));
    EXPECT_EQ(name(s, 7), "Seven");
    EXPECT_EQ(s.materials.count(), 2);
    int32_t fromData = 0;
    EXPECT_EQ(MV::materialColour(s, 7, &fromData), 5);
    EXPECT_EQ(fromData, 1);
}

TEST(MaterialVocabulary, RegionAttributes)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    KDBRegion* first = s.newRegion(-1, 3);
    KDBRegion* second = s.newRegion(-1, 3);
    EXPECT_EQ(kdbText(first->materialName()), "Silicon"); // the vocabulary answers for a region
    second->setNameAttribute(DW_String::fromCString("Epi"));
    second->setIntegerAttribute(19, 33);
    second->setIntegerAttribute(51, 1);
    EXPECT_EQ(name(s, 3), "Epi");
    int32_t fromData = 0;
    EXPECT_EQ(MV::materialColour(s, 3, &fromData), 33);
    EXPECT_EQ(fromData, 1);
    EXPECT_EQ(MV::materialClass(s, 3), 1);
    EXPECT_EQ(kdbText(first->materialName()), "Epi");

    // Material records come before regions.
    s.materialFormat.append(20);
    addRecord(s, 3, {KorFileItem("Record name")});
    EXPECT_EQ(name(s, 3), "Record name");
}

// The answers for every material of a structure, found in one pass, are
// the rules' own: the first record or region in list order that gives an
// answer gives it, a region whose name is empty gives none, a placeholder
// gives a class but no name or colour. Asked of the one-pass answers and
// of the vocabulary's single questions alike.
TEST(MaterialVocabulary, OnePassAnswersTakeTheFirstThatAnswers)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    s.materialFormat.append(51);
    s.materialFormat.append(19);
    addRecord(s, 8, {kdbIntItem(1)});           // a class, no colour item
    addRecord(s, 8, {kdbIntItem(3), kdbIntItem(44)}); // a later record of 8 gives nothing
    addRecord(s, 24, {kdbIntItem(2), kdbIntItem(17)});

    auto region = [&](int32_t material) { return s.newRegion(-1, material); };
    KDBRegion* placeholder = region(3);
    placeholder->setNameAttribute(DW_String::fromCString("Hidden"));
    placeholder->setIntegerAttribute(19, 90);
    placeholder->setIntegerAttribute(51, 3);
    const auto listedFlags = placeholder->flags;
    placeholder->flags |= KDBObjectFlags::Placeholder; // the list leaves a placeholder to its owner
    region(3)->setNameAttribute(DW_String::fromCString("")); // an empty name names nothing
    KDBRegion* named = region(3);
    named->setNameAttribute(DW_String::fromCString("Epi"));
    named->setIntegerAttribute(19, 33);
    region(3)->setNameAttribute(DW_String::fromCString("Later"));
    region(3)->setIntegerAttribute(19, 34);
    region(8)->setIntegerAttribute(19, 61);
    region(8)->setIntegerAttribute(19, 62);
    region(500)->setIntegerAttribute(51, 2);
    region(50)->setNameAttribute(DW_String::fromCString("Zz9"));

    struct Case {
        int32_t material;
        const char* name;
        int32_t cls;
        int32_t colour;
        int32_t fromData;
    } cases[] = {
        {3, "Epi", 3, 33, 1},        // the placeholder's class only
        {8, "GaAs", 1, 61, 1},       // the first record's class, no colour item: the first region's
        {24, "AlGaAs", 2, 17, 1},    // the record's colour
        {500, "Material #500", 2, 23, 0},
        {50, "Zz9", 2, 44, 0},       // a user material's colour from its name: Z z 9 give 26 + 26 + 25
        {1, "SiO2", 1, 24, 0},       // none of the file's
        {-7, "Material #-7", 0, -47, 0},
    };
    const KDBMaterialAnswers answers(s);
    for (const Case& c : cases) {
        int32_t fromData = -1;
        EXPECT_EQ(kdbText(answers.name(c.material)), c.name) << c.material;
        EXPECT_EQ(answers.materialClass(c.material), c.cls) << c.material;
        EXPECT_EQ(answers.colour(c.material, &fromData), c.colour) << c.material;
        EXPECT_EQ(fromData, c.fromData) << c.material;
        fromData = -1;
        EXPECT_EQ(name(s, c.material), c.name) << c.material;
        EXPECT_EQ(MV::materialClass(s, c.material), c.cls) << c.material;
        EXPECT_EQ(MV::materialColour(s, c.material, &fromData), c.colour) << c.material;
        EXPECT_EQ(fromData, c.fromData) << c.material;
    }
    placeholder->flags = listedFlags;
}
