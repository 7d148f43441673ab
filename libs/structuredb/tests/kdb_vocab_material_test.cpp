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
