// The build of the geometry database from structures of the structure
// database: refusals, texts, bias values, material groups, quantities and
// their ranges, node values, elements and their neighbours, rays and
// refinement boxes. The fixtures are built with the structure database's API
// (some also written and read back, as a file would arrive).
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>

#include <framework/shell/commandline.h>
#include <framework/errors/errors.h>
#include <framework/settings/settings.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// The error sink is a free function and takes nothing but the status, so it reaches the running
// test's vector through this global. collectReport dereferences it unchecked: it must point to a
// live vector for as long as that sink is installed.
std::vector<QKor::Error::Status>* g_reports = nullptr;
void collectReport(const QKor::Error::Status& status) { g_reports->push_back(status); }

// Common ground of the build tests: a default set of preferences, a sink that gathers the reports
// of the build, and helpers that turn a structure into a geometry. Tests change preferences freely
// and leave the restoring to TearDown.
struct Build : ::testing::Test {
    std::vector<QKor::Error::Status> reports;
    GeometryErrorSink previousSink = nullptr;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // The vector is in place before the sink is installed, so a report cannot meet a null
        // pointer. TearDown goes the other way round: first the previous sink comes back, then the
        // pointer is cleared.
        g_reports = &reports;
        previousSink = setGeometryErrorSink(collectReport);
    }
    void TearDown() override
    {
        setGeometryErrorSink(previousSink);
        g_reports = nullptr;
        Zp5d::Settings::resetAll();
    }

    // Runs the factory and takes ownership of its result. A refusal gives a null geometry, which
    // is why callers assert the pointer before they look inside; the status is copied out when a
    // caller asks for it.
    static std::unique_ptr<GDBStructure> build(KDBStructure& s, QKor::Error::Status* status = nullptr,
                                               const Zp5d::CommandLineRequest* options = nullptr,
                                               const QString& name = "/data/fixture.str")
    {
        GDBStructure* g = nullptr;
        const QKor::Error::Status st = GDBStructure::createFromStructure(name, s, options, &g);
        if (status)
            *status = st;
        return std::unique_ptr<GDBStructure>(g);
    }
    // Takes the structure over, so it is destroyed once the call is done and the geometry outlives
    // it. Tests that use this form therefore also show that the geometry needs nothing from its
    // source afterwards.
    static std::unique_ptr<GDBStructure> build(std::unique_ptr<KDBStructure> s) { return build(*s); }

    // The structure written by the structure writer and read back.
    static std::unique_ptr<KDBStructure> throughFile(KDBStructure& s)
    {
        // The directory and the file in it are removed when the function returns, so writing and
        // reading both have to be finished by then, and the returned structure has to stand on its
        // own.
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("fixture.str"));
        EXPECT_TRUE(s.writeFile(path.constData()));
        std::unique_ptr<KDBStructure> read(new KDBStructure());
        EXPECT_TRUE(read->readFile(path.constData()));
        return read;
    }

    static const GDBImpurity& impurity(const GDBStructure& g, const char* name)
    {
        // With false the index counts in impurities, the list in file order; with true it counts
        // in sortedImpurities. The lookup below uses the first list, so the flag and the list have
        // to be changed together.
        const int32_t i = g.impurityIndex(name, false);
        EXPECT_GE(i, 0) << name;
        return *g.impurities[size_t(i)];
    }
};

// The point is not deleted here: the constructor is given the structure, which afterwards hands
// the point out through coordinate(). The index read back is the one that triangles and tetrahedra
// use for their corners.
int32_t addPoint(KDBStructure& s, double x, double y, double z)
{
    return (new KDBCoordinate(-1, x, y, z, &s))->index;
}

} // namespace

// Each row has one reason to be refused, and its code tells which check answered. The expected
// file text includes the quotation marks, so the row with the full path and the two with the bare
// file name cannot be taken for one another.
TEST_F(Build, RefusalsTable)
{
    struct Case {
        const char* name;
        std::unique_ptr<KDBStructure> structure;
        int code;
        const char* fileInText;
    };
    // Four points, (0, 0, 0), (1, 0, 0), (0, 1, 0) and (1, 1, 1), and one region, but nothing that
    // connects the points. The last one lies off the plane z = 0, so the set is not flat.
    std::unique_ptr<KDBStructure> pointsOnly(new KDBStructure());
    for (int i = 0; i < 4; ++i)
        addPoint(*pointsOnly, i & 1, (i >> 1) & 1, i == 3 ? 1.0 : 0.0);
    pointsOnly->newRegion(-1, 3);
    std::unique_ptr<KDBStructure> noRegions(new KDBStructure());
    for (int i = 0; i < 4; ++i)
        addPoint(*noRegions, i == 1, i == 2, i == 3);
    // The tetrahedron names region 0 although the region list is empty. With an element present
    // the missing regions are what is left to refuse, hence code 25 and not 13.
    KDBTetrahedra::createTetrahedron(noRegions.get(), 0, 1, 2, 3, 0);
    Case cases[] = {
        {"two-dimensional", Fixtures::flat2d(), 24, "\"/data/dir/flat2d.str\""},
        {"no elements or triangles", std::move(pointsOnly), 13, "\"flat2d.str\""},
        {"no regions", std::move(noRegions), 25, "\"flat2d.str\""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-null pointer makes the null check below meaningful: a factory that
        // returned early without writing its output would leave the address of sentinel there. The
        // object lives on the stack, so the factory must not delete what it finds.
        GDBStructure sentinel;
        GDBStructure* g = &sentinel; // must be overwritten
        const QKor::Error::Status status =
            GDBStructure::createFromStructure("/data/dir/flat2d.str", *c.structure, nullptr, &g);
        EXPECT_EQ(g, nullptr);
        EXPECT_EQ(status.kind(), 3);
        EXPECT_EQ(status.code(), c.code);
        EXPECT_NE(std::string(status.text()).find(c.fileInText), std::string::npos) << status.text();
    }
    EXPECT_STREQ(Zp5d::Errors::notA3DStructure("x").title(), "Not A 3D Structure");
}

TEST_F(Build, TextsAndCoordinateType)
{
    // Parameter 21 decides alone for 1 and 2, giving types 0 and 1. For 3 the same parameter gives
    // 1 or 0 depending on the creator text, and without the parameter the creator text still makes
    // a difference, as the last two rows show.
    struct Case {
        double parameter21; // 0: not set
        const char* creator;
        int32_t expected;
    };
    const Case cases[] = {
        {1, "make3dfixture", 0},  {2, "make3dfixture", 1}, {3, "by gridvan 3.1", 1}, {3, "TRIUMVO", 1},
        {3, "make3dfixture", 0},  {0, "zpdevice 2.1", 1},  {0, "by GRIDVAN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creator);
        auto s = Fixtures::cube2();
        s->setCreator(DW_String::fromCString(c.creator));
        // A 0 in the table means that the parameter stays absent, which is a different input from
        // a parameter with the value 0.
        if (c.parameter21 != 0)
            s->setParameter(21, c.parameter21);
        auto g = build(*s);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->coordinateType, c.expected);
        EXPECT_EQ(g->creator, c.creator);
    }
    auto s = Fixtures::cube2();
    // The two bytes C3 A4 are one letter in UTF-8. A title read as Latin-1 would come out one
    // character longer and fail the comparison below.
    s->aText = DW_String::fromCString("Titel \xC3\xA4");
    auto g = build(*s);
    EXPECT_EQ(g->title, QString::fromUtf8("Titel \xC3\xA4"));
    EXPECT_TRUE(g->subtitle.isEmpty());
    EXPECT_EQ(g->filePath, "/data/fixture.str");
    EXPECT_EQ(g->fileName, "fixture.str");
    EXPECT_EQ(g->nodeCount, 12);
    ASSERT_EQ(g->junkParameters.size(), 0u);
}

// Ten columns of a one-row table are turned into texts. The values count up from 1, so a value
// names its column: 2, 3, 6 and 7 are missing from the expected list, which means that ids 5001,
// 5002, 5200 and 5219 give no text, while their neighbours 5003, 5199 and 5220 do.
TEST_F(Build, BiasTexts)
{
    auto s = Fixtures::cube2();
    s->setParameter(36, 2.5);
    const int32_t ids[] = {5000, 5001, 5002, 5003, 5199, 5200, 5219, 5220, 1, 2};
    KDBDataTable* biases = s->addTable(10);
    std::copy(std::begin(ids), std::end(ids), biases->columnIds);
    double* row = biases->addRow();
    for (int k = 0; k < 10; ++k)
        row[k] = k == 9 ? 0.5 : 1.0 + k;
    // A table of two rows is a sweep, not a bias point.
    KDBDataTable* sweep = s->addTable(1);
    // The sweep uses column id 2 as the first table does. If its rows were read as a bias point, a
    // second voltage text would appear or 0.5V would be replaced.
    sweep->columnIds[0] = 2;
    sweep->addRow()[0] = 1.0;
    sweep->addRow()[0] = 2.0;

    auto g = build(*s);
    // Parameter 36 is set beside the tables and must come through with its id and value, without
    // turning into a bias text.
    ASSERT_TRUE(g);
    ASSERT_EQ(g->junkParameters.size(), 1u);
    EXPECT_EQ(g->junkParameters[0].id, 36);
    EXPECT_EQ(g->junkParameters[0].value, 2.5);
    std::vector<std::pair<QString, QString>> texts;
    for (const GDBBiasText& b : g->biasTexts)
        texts.push_back({b.name, b.value});
    const std::vector<std::pair<QString, QString>> expected = {
        {"Unknown#5000", "1"}, {"Unknown#5003", "4"}, {"Unknown#5199", "5"}, {"User data (undef)", "8"},
        {"Bias index", "9"},   {"Voltage #01", "0.5V"}};
    EXPECT_EQ(texts, expected);
}

// Two variables carry the same name, Vgate, and the table has a column for each. The test runs
// both column orders, because the id of the first column settles what happens to both.
TEST_F(Build, BiasColumnsOfOneRenamedQuantityShareTheFirstId)
{
    for (bool userDataFirst : {false, true}) {
        SCOPED_TRACE(userDataFirst);
        auto s = Fixtures::cube2();
        // The variables are added in the same order in both rounds; what changes is the order of
        // the table's columns. So "first" is measured in the table and not in the list of
        // variables.
        for (int32_t id : {5003, 5201}) {
            KDBTableVariable gate(id);
            gate.setName(DW_String::fromCString("Vgate"));
            s->addVariable(gate);
        }
        KDBDataTable* t = s->addTable(2);
        t->columnIds[0] = userDataFirst ? 5201 : 5003;
        t->columnIds[1] = userDataFirst ? 5003 : 5201;
        double* row = t->addRow();
        row[0] = 1.0;
        row[1] = 2.0;
        auto g = build(*s);
        ASSERT_TRUE(g);
        // Both columns are the bias of the first: kept after 5003, skipped after 5201.
        ASSERT_EQ(g->biasTexts.size(), userDataFirst ? 0u : 2u);
        // In the other round the list is expected to be empty, so the entries may be read in this
        // round alone. The second text is 2, the value of the second column, which shows that
        // sharing an id does not merge the columns.
        if (!userDataFirst) {
            EXPECT_EQ(g->biasTexts[0].name, "Vgate");
            EXPECT_EQ(g->biasTexts[1].value, "2");
        }
    }
}

// Follows region attributes into the geometry, then the grouping of regions by material code, the
// colours taken from the preferences and the label anchors. The second half gives both regions one
// code to show that a group is formed by code and not by region name.
TEST_F(Build, RegionsAndMaterialGroups)
{
    auto s = Fixtures::cube2();
    s->regionList[0]->setIntegerAttribute42(1);
    // The 7 comes back as the electrode number of region 0. Region 1 is left without this
    // attribute and reads 0, so the number cannot have been spread over both regions.
    s->regionList[0]->setIntegerAttribute46(7);
    auto g = build(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->regions.size(), 2u);
    EXPECT_EQ(g->regions[0]->name, "substrate");
    EXPECT_TRUE(g->regions[0]->substrate);
    EXPECT_TRUE(g->regions[0]->electrode);
    EXPECT_EQ(g->regions[0]->electrodeNumber, 7);
    EXPECT_EQ(g->regions[1]->electrodeNumber, 0);
    EXPECT_EQ(g->regions[1]->materialCode, 1);
    ASSERT_EQ(g->materials.size(), 2u);
    EXPECT_EQ(g->materials[0]->name, "Silicon");
    EXPECT_EQ(g->materials[1]->name, "Oxide");
    // The colour follows the database's name of the code, which here is the
    // regions' own material name.
    auto& prefs = Zp5d::Settings::CMaterials::instance();
    // The entry is asserted first because the next line dereferences the result of the search.
    ASSERT_TRUE(prefs.findMaterial("Oxide"));
    EXPECT_EQ(g->materials[1]->colour, prefs.findMaterial("Oxide")->color().value());
    EXPECT_EQ(g->materials[0]->colour, prefs.findMaterial("Silicon")->color().value());
    // The label anchors come found from the build (on its thread, in a window).
    for (const GDBRegion* region : g->regions) {
        EXPECT_TRUE(region->boundsValid) << region->name.toStdString();
        EXPECT_TRUE(region->anchorValid) << region->name.toStdString();
    }

    // Two regions of one material: one group, named after the first.
    auto same = Fixtures::cube2();
    same->regionList[1]->material = 3;
    same->regionList[1]->setNameAttribute(DW_String::fromCString("Other"));
    auto h = build(*same);
    ASSERT_EQ(h->materials.size(), 1u);
    EXPECT_EQ(h->materials[0]->name, "Silicon");
    EXPECT_EQ(h->materials[0]->regionIds, (std::vector<int32_t>{0, 1}));
    // The lookup has to return the very group in the list, so pointers are compared and not names.
    EXPECT_EQ(h->materialByCode(3), h->materials[0]);
}

namespace {
// Counts notifications and ignores the publisher, since the test asks how often the settings speak
// up and not what they say.
struct Counter : Zp5d::CSubscriber {
    int calls = 0;
    void update(Zp5d::CPublisher*) override { ++calls; }
};
} // namespace

// A build that meets an unknown material adds it to the shared settings. Two regions with the same
// new code must lead to one entry and one notification, and a second build, which finds the entry
// already there, to neither.
TEST_F(Build, NewMaterialNamesNotifyOnce)
{
    auto& prefs = Zp5d::Settings::CMaterials::instance();
    Counter counter;
    prefs.subscribe(&counter);
    // Regions without a material name of their own: the database names code 4321 itself.
    auto unnamed = [](int32_t regions) {
        auto s = Fixtures::cube2();
        for (int32_t r = 0; r < regions; ++r) {
            KDBRegion* region = s->regionList[r];
            region->material = 4321;
            // The loop runs from the end because removeAt moves the later entries down; going
            // forward would skip the entry after a removed one. Keys and values are parallel
            // lists, so both lose the same position, and the value is deleted before its pointer
            // is dropped.
            for (int32_t k = region->attributeKeys.count(); k > 0; --k)
                if (region->attributeKeys[k - 1] == KDBRegion::MaterialNameKey) {
                    delete region->attributeValues[k - 1];
                    region->attributeValues.removeAt(k - 1);
                    region->attributeKeys.removeAt(k - 1);
                }
        }
        return s;
    };
    auto s = unnamed(2);
    // The settings already hold materials, so the test measures the increase and not a fixed
    // count.
    const size_t before = prefs.count();
    auto g = build(*s);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(prefs.count(), before + 1);
    auto s2 = unnamed(2);
    auto g2 = build(*s2);
    EXPECT_EQ(counter.calls, 1);
    // The settings object is a shared instance that outlives this test, while the counter is a
    // local. Without this call it would be left with a pointer to a destroyed subscriber.
    prefs.unsubscribe(&counter);
    EXPECT_EQ(g->materials[0]->colour, g2->materials[0]->colour);
}

// The list keeps the order of the value columns, because an index into it is also an index into
// each node's values. Sorting happens in a separate list: Boron has index 0 here, yet Arsenic
// leads the sorted one.
TEST_F(Build, QuantitiesInFileOrder)
{
    auto g = build(Fixtures::cube2());
    ASSERT_TRUE(g);
    std::vector<QString> names;
    for (const GDBImpurity* i : g->impurities)
        names.push_back(i->name);
    EXPECT_EQ(names, (std::vector<QString>{"Boron", "Arsenic", "Potential", "Net Doping", "Velocity X",
                                           "Velocity Y", "Velocity Z"}));
    const GDBImpurity& boron = impurity(*g, "Boron");
    EXPECT_EQ(boron.index, 0);
    EXPECT_EQ(boron.quantityId, 5);
    EXPECT_TRUE(boron.logarithmic);
    EXPECT_EQ(boron.units, QString::fromUtf16(u"/cm\u00B3"));
    EXPECT_EQ(impurity(*g, "Velocity X").partnerId, 9);
    EXPECT_EQ(impurity(*g, "Net Doping").netDopingKind, 1);
    ASSERT_EQ(g->vectorImpurities.size(), 1u);
    const GDBVectorImpurity& v = *g->vectorImpurities[0];
    EXPECT_EQ(v.name, "Velocity");
    EXPECT_EQ(v.units, "cm/s");
    EXPECT_FALSE(v.logarithmic);
    // A vector refers to its components in two ways: 4, 5 and 6 are positions in impurities, while
    // 8, 9 and 240 are quantity ids. The ids are the ones the partner links run along, from 8 to 9
    // to 240.
    EXPECT_EQ(std::vector<int32_t>({v.xIndex, v.yIndex, v.zIndex}), std::vector<int32_t>({4, 5, 6}));
    EXPECT_EQ(std::vector<int32_t>({v.xQuantityId, v.yQuantityId, v.zQuantityId}),
              std::vector<int32_t>({8, 9, 240}));
    EXPECT_EQ(g->sortedImpurities[0]->name, "Arsenic");
    EXPECT_EQ(g->sortedVectorImpurities[0], g->vectorImpurities[0]);
}

// Grouping follows partner ids through three quantities and accepts the chain when the third has
// no partner. In "third goes on", starting at 1 fails since 3 leads to 4, but starting at 2 gives
// the chain 2, 3, 4. The name comes from the first component, with a final X or XX dropped, so "A
// Y" stays whole.
TEST_F(Build, VectorGroupingTable)
{
    struct Component {
        int32_t id;
        const char* name;
        int32_t partner;
    };
    struct Case {
        const char* title;
        std::vector<Component> components;
        std::vector<QString> expected;
    };
    // The last row interleaves two chains, so components need not be neighbours in the list. The
    // vectors come in the order of their first components.
    const Case cases[] = {
        {"velocity", {{8, "Velocity X", 9}, {9, "Velocity Y", 240}, {240, "Velocity Z", -1}}, {"Velocity"}},
        {"tensor", {{15, "Stress XX", 16}, {16, "Stress YY", 241}, {241, "Stress ZZ", -1}}, {"Stress"}},
        {"plain name", {{1, "Flow", 2}, {2, "Flow 2", 3}, {3, "Flow 3", -1}}, {"Flow"}},
        {"chain of two", {{8, "Velocity X", 9}, {9, "Velocity Y", 240}}, {}},
        {"third goes on", {{1, "A X", 2}, {2, "A Y", 3}, {3, "A Z", 4}, {4, "A W", -1}}, {"A Y"}},
        {"second ends", {{1, "B X", 2}, {2, "B Y", -1}, {3, "B Z", -1}}, {}},
        {"two chains", {{8, "V X", 9}, {15, "S XX", 16}, {9, "V Y", 240}, {16, "S YY", 241}, {240, "V Z", -1},
                        {241, "S ZZ", -1}}, {"V", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GDBStructure g;
        // The size is read before the push, so an impurity's index equals its position in the
        // list, as it does after a build.
        for (const Component& x : c.components)
            g.impurities.push_back(new GDBImpurity(int32_t(g.impurities.size()), x.id, x.name, "", false, x.partner));
        g.groupVectorImpurities();
        std::vector<QString> names;
        for (const GDBVectorImpurity* v : g.vectorImpurities)
            names.push_back(v->name);
        EXPECT_EQ(names, c.expected);
    }
}

// Digits in a name compare as a number: 9 comes before 10, whereas a comparison by characters
// would put Acceptor10 before Acceptor9.
TEST_F(Build, SortedListsUseNaturalOrder)
{
    GDBStructure g;
    for (const char* name : {"Acceptor10", "acceptor2", "Acceptor9", "Boron"})
        g.impurities.push_back(new GDBImpurity(int32_t(g.impurities.size()), 0, name, "", true, -1));
    g.sortImpurityLists();
    std::vector<QString> names;
    for (const GDBImpurity* i : g.sortedImpurities)
        names.push_back(i->name);
    // Turns a name into its position in the sorted list. The last check of the test compares such
    // a position with impurityIndex in its sorted mode.
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Acceptor9"), at("Acceptor10"));
    EXPECT_LT(at("Acceptor10"), at("Boron"));
    EXPECT_EQ(g.impurityIndex("Acceptor9", true), at("Acceptor9"));
}

// The potential equals z, so its maximum tells whether the upper region was counted: 2 with it, 1
// without it, as the points at z = 1 belong to the lower region too. Code 68 follows the gas
// preference and code 79 the air preference; code 0 stays out even with air shown.
TEST_F(Build, RangesFollowThePreferences)
{
    auto& props = *Zp5d::Settings::CProperties::instance();
    auto& option = Zp5d::Settings::CGeneral::instance().netDopingOption();
    struct Case {
        const char* title;
        int32_t oxideCode;
        bool gas, air;
        int netDoping;
        double potentialMax;
        double netMin, netMax;
    };
    // Net doping at the three heights is 1e10 minus 1e15, 1e16 or 1e17, so the most negative value
    // lies on top. Leaving the upper region out moves the minimum from net2 to net1 and keeps the
    // maximum at net0. With options 0 and 2 both ends are 1e12 instead.
    const double net0 = 1e10 - 1e15, net1 = 1e10 - 1e16, net2 = 1e10 - 1e17;
    const Case cases[] = {
        {"oxide shown", 1, false, false, 1, 2, net2, net0},
        {"gas hidden", 68, false, false, 1, 1, net1, net0},
        {"gas shown", 68, true, false, 1, 2, net2, net0},
        {"vacuum hidden", 0, false, true, 1, 1, net1, net0},
        {"air hidden", 79, true, false, 1, 1, net1, net0},
        {"air shown", 79, false, true, 1, 2, net2, net0},
        {"net doping as concentration", 1, false, false, 0, 2, 1e12, 1e12},
        {"net doping option 2", 1, false, false, 2, 2, 1e12, 1e12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The preferences have to be set before the build, since the ranges checked below are
        // computed during it.
        props.showGas().setValue(c.gas);
        props.showAir().setValue(c.air);
        option.setValue(c.netDoping);
        auto s = Fixtures::cube2();
        s->regionList[1]->material = c.oxideCode;
        auto g = build(*s);
        ASSERT_TRUE(g);
        EXPECT_EQ(impurity(*g, "Potential").minimum, 0.0);
        EXPECT_EQ(impurity(*g, "Potential").maximum, c.potentialMax);
        EXPECT_EQ(impurity(*g, "Net Doping").minimum, c.netMin);
        EXPECT_EQ(impurity(*g, "Net Doping").maximum, c.netMax);
        // Arsenic is 1e10 throughout the fixture, below the 1e12 at which concentration ranges
        // start, so both ends of its range are 1e12.
        EXPECT_EQ(impurity(*g, "Arsenic").minimum, 1e12);
        EXPECT_EQ(impurity(*g, "Arsenic").maximum, 1e12);
        EXPECT_EQ(impurity(*g, "Boron").minimum, 1e12);
        EXPECT_EQ(impurity(*g, "Boron").maximum, c.potentialMax == 2 ? 1e17 : 1e16);
    }
}

// The smallest Boron value of the fixture is 1e15, yet the minimum stays 1e12: the range of a
// concentration begins there and data can widen it upwards. The maximum does follow the data, to
// 1e18.
TEST_F(Build, ConcentrationRangesStartAt1e12)
{
    auto s = Fixtures::cube2();
    // Boron at the top points goes to 1e18.
    for (int32_t p = 8; p < 12; ++p)
        s->coordinate(p)->nodeAt(0)->values[0] = 1e18;
    auto g = build(*s);
    EXPECT_EQ(impurity(*g, "Boron").minimum, 1e12);
    EXPECT_EQ(impurity(*g, "Boron").maximum, 1e18);

    // Nothing shown: a plain quantity keeps the extreme start values.
    auto gasOnly = Fixtures::cube2();
    // Code 68 is left out under the default preferences, so with both regions changed no value
    // enters a range. Potential then shows its inverted start, while Boron keeps 1e12 at both
    // ends.
    gasOnly->regionList[0]->material = 68;
    gasOnly->regionList[1]->material = 68;
    auto h = build(*gasOnly);
    EXPECT_EQ(impurity(*h, "Potential").minimum, 1.7976931348623157e308);
    EXPECT_EQ(impurity(*h, "Potential").maximum, -1.7976931348623157e308);
    EXPECT_EQ(impurity(*h, "Boron").minimum, 1e12);
    EXPECT_EQ(impurity(*h, "Boron").maximum, 1e12);
}

// The points at z = 1 lie on the interface and hold a set for either region, with region 0 first;
// the other points hold one. The expected values are listed in the order of the quantities, for
// example 1e16, 1e10, 1 at z = 1.
TEST_F(Build, NodeValuesOnePerPointAndRegion)
{
    auto g = build(Fixtures::cube2());
    ASSERT_EQ(g->nodes.size(), 12u);
    for (const GDBNode* node : g->nodes) {
        const int z = int(node->position.z);
        ASSERT_EQ(node->valueSets.size(), z == 1 ? 2u : 1u) << node->index;
        const std::vector<double> expected = {std::pow(10.0, 15 + z), 1e10, double(z), 1e10 - std::pow(10.0, 15 + z),
                                              1, 2, 3};
        for (const GDBValueSet* set : node->valueSets)
            EXPECT_EQ(set->values, expected);
        EXPECT_EQ(node->valueSets[0]->region, z == 2 ? 1 : 0);
    }
    EXPECT_TRUE(reports.empty());
}

// More points than two ranges of the parallel read hold, each with a node
// in the first region, every third one also in the second, every fifth one
// in the first again (which adds nothing) and every seventh first node
// retired (zero values). The nodes of one point lie far apart in the
// structure's list. Each point's sets must come as a one-by-one reading in
// list order makes them, and every set must view the geometry's flat values.
TEST_F(Build, NodeValuesAcrossRanges)
{
    // The extra 1001 points push the count past two full ranges, so the results of separate ranges
    // have to be joined.
    const int32_t points = int32_t(2 * kMinItemsPerRange) + 1001;
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    // The points fill a lattice 7 wide in x and 11 in y, which keeps them distinct. Points 0, 1, 7
    // and 77 are (0, 0, 0), (1, 0, 0), (0, 1, 0) and (0, 0, 1), the corners of the one tetrahedron
    // the build needs.
    for (int32_t p = 0; p < points; ++p)
        addPoint(*s, p % 7, p / 7 % 11, p / 77);
    KDBRegion* first = s->newRegion(-1, 3);
    KDBRegion* second = s->newRegion(-1, 3);
    KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 7, 77, first->index);
    const int32_t ids[] = {5, 100};
    s->setValueColumns(2, ids);
    std::vector<KDBNode*> firstNodes;
    for (int32_t p = 0; p < points; ++p) {
        const double v[2] = {1e15 + p, -double(p)};
        firstNodes.push_back(s->coordinate(p)->addRegionNode(first, v));
    }
    for (int32_t p = 0; p < points; p += 3) {
        const double v[2] = {2e15 + p, 0.5};
        s->coordinate(p)->addRegionNode(second, v);
    }
    // These repeats carry 9e20, far above the other values, so a repeat that was read would show
    // both in its point's set and in the maximum checked at the end.
    for (int32_t p = 0; p < points; p += 5) {
        const double v[2] = {9e20, 9e20};
        s->coordinate(p)->addRegionNode(first, v);
    }
    // A retired node still claims its point and region. Point 35 has a retired first node and a
    // repeat with 9e20, and its set must be zeros: the repeat does not step in for the retired
    // one.
    for (int32_t p = 0; p < points; p += 7)
        firstNodes[size_t(p)]->flags |= KDBObjectFlags::Retired;

    auto g = build(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->nodes.size(), size_t(points));
    for (int32_t p = 0; p < points; ++p) {
        const GDBNode& node = *g->nodes[size_t(p)];
        ASSERT_EQ(node.valueSets.size(), p % 3 == 0 ? 2u : 1u) << p;
        const GDBValueSet& a = *node.valueSets[0];
        ASSERT_EQ(a.region, first->index) << p;
        const std::vector<double> expected =
            p % 7 == 0 ? std::vector<double>{0, 0} : std::vector<double>{1e15 + p, -double(p)};
        ASSERT_EQ(a.values, expected) << p;
        ASSERT_TRUE(a.values.isView() && a.inBlock.set) << p;
        if (p % 3 == 0) {
            ASSERT_EQ(node.valueSets[1]->region, second->index) << p;
            ASSERT_EQ(node.valueSets[1]->values, (std::vector<double>{2e15 + p, 0.5})) << p;
            // A set holds two values here, so the second region's set starts two doubles after the
            // first one's.
            ASSERT_EQ(node.valueSets[1]->values.data(), a.values.data() + 2) << "one flat array, node by node";
        }
    }
    // The largest value sits in the second region, at the last multiple of three below the point
    // count. The integer division finds it: with a last index of 10, 10 / 3 * 3 is 9.
    EXPECT_EQ(g->impurities[0]->maximum, 2e15 + (points - 1) / 3 * 3) << "the repeats add nothing";
    EXPECT_TRUE(reports.empty());
}

// The build's value sets live in the geometry's block and view its flat
// values; whatever a caller does to them (copies, growth, a node's sets
// released and replaced, a clone) leaves every other set as it was and
// frees each record once (the sanitizer checks the latter).
TEST_F(Build, BuiltValueSetsBelongToTheGeometry)
{
    auto g = build(Fixtures::cube2());
    ASSERT_TRUE(g);
    GDBNode* node = g->nodes[0];
    const GDBValueSet* built = node->valueSets[0];
    ASSERT_TRUE(built->inBlock.set);
    ASSERT_TRUE(built->values.isView());
    // Copying a set out of the block gives an independent record that owns its values, which is
    // why a unique_ptr may delete it. Writing to the copy must leave the built set alone.
    std::unique_ptr<GDBValueSet> copy(new GDBValueSet(*built));
    EXPECT_FALSE(copy->inBlock.set);
    EXPECT_FALSE(copy->values.isView());
    EXPECT_EQ(copy->values, built->values);
    copy->values[0] = -1;
    EXPECT_NE(built->values[0], -1);

    const GDBValueSet* next = g->nodes[1]->valueSets[0];
    // The neighbour's values are copied out before the growth, as a reference to them would change
    // along with any damage and hide it.
    const std::vector<double> nextValues = next->values.toVector();
    // The flat array has the next set directly behind this one, so a view cannot grow in place.
    // The push has to move the values to storage of their own first.
    node->valueSets[0]->values.push_back(7);
    EXPECT_FALSE(node->valueSets[0]->values.isView());
    EXPECT_EQ(node->valueSets[0]->values.back(), 7);
    EXPECT_EQ(next->values, nextValues);

    node->releaseValueSets();
    // A set made with new takes the place of the released one from the block, so the node now
    // holds a record with a different kind of ownership. The clone below must copy both kinds.
    node->valueSets.push_back(new GDBValueSet{0, {1.0}, {}});
    std::unique_ptr<GDBStructure> clone(GDBStructure::clone(*g));
    ASSERT_EQ(clone->nodes[0]->valueSets.size(), 1u);
    EXPECT_EQ(clone->nodes[0]->valueSets[0]->values, std::vector<double>{1.0});
    EXPECT_FALSE(clone->nodes[1]->valueSets[0]->inBlock.set);
    EXPECT_EQ(clone->nodes[1]->valueSets[0]->values, nextValues);
    // The source goes while the clone is still in use; a clone that viewed the source's flat
    // values would now read freed memory.
    g.reset();
    EXPECT_EQ(clone->nodes[1]->valueSets[0]->values, nextValues) << "the clone's values are its own";
}

// Two bad values, a NaN and an infinity in different nodes, lead to a single report. The damage
// stays with the bad value: the other region's set at node 5 still has 1e16, and the value beside
// the infinity at node 2 still has 1e10.
TEST_F(Build, InvalidValuesReadAsZeroAndAreReportedOnce)
{
    Fixtures::Cube2Options options;
    options.nan = true;
    auto s = Fixtures::cube2(options);
    s->coordinate(2)->nodeAt(0)->values[2] = INFINITY;
    auto g = build(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code(), 15);
    EXPECT_EQ(reports[0].kind(), 3);
    EXPECT_STREQ(reports[0].title(), "Input structure file has invalid impurity value");
    EXPECT_EQ(g->nodes[5]->valueSets[0]->values[0], 0.0);
    EXPECT_EQ(g->nodes[5]->valueSets[1]->values[0], 1e16);
    EXPECT_EQ(g->nodes[2]->valueSets[0]->values[2], 0.0);
    EXPECT_EQ(g->nodes[2]->valueSets[0]->values[1], 1e10);
}

// The fixture has six tetrahedra per region in order, so i / 6 is the region. Negative neighbours
// of the structure, whatever their value, become -1 in the geometry.
TEST_F(Build, TetrahedraKeepTheirOrderAndNeighbours)
{
    auto s = Fixtures::cube2();
    auto g = build(*s);
    ASSERT_EQ(g->elements.size(), 12u);
    for (int32_t i = 0; i < 12; ++i) {
        const GDBElement* e = g->elements[size_t(i)];
        const KDBTetrahedron* t = s->items[i];
        EXPECT_EQ(e->kind(), 0);
        EXPECT_EQ(e->id(), i);
        EXPECT_EQ(e->region(), i / 6);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(e->node(k), t->corners[k]);
            EXPECT_EQ(e->neighbour(k), t->neighbours[k] < 0 ? -1 : t->neighbours[k]);
        }
    }
    EXPECT_EQ(s->tetrahedronCount(), 12) << "a structure its owner keeps keeps its tetrahedra";

    // A structure its owner discards after the load gives its tetrahedra up
    // once the geometry has its own; the geometry is the same.
    auto consumed = Fixtures::cube2();
    // The flag has to be set before the build, which empties the structure's tetrahedron list. The
    // comparison below therefore runs against the first geometry, as the consumed structure has
    // nothing left to compare with.
    consumed->consumable = true;
    auto h = build(*consumed);
    EXPECT_EQ(consumed->tetrahedronCount(), 0);
    ASSERT_EQ(h->elements.size(), 12u);
    ASSERT_EQ(h->faces.size(), g->faces.size());
    for (size_t i = 0; i < 12; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(h->elements[i]->node(k), g->elements[i]->node(k));
            EXPECT_EQ(h->elements[i]->neighbour(k), g->elements[i]->neighbour(k));
        }
}

TEST_F(Build, UnknownNeighboursAreLinkedBySharedFaces)
{
    // Ten cubes a side: the open faces outgrow the table's first size.
    auto given = Fixtures::tetcube(10, true);
    auto unknown = Fixtures::tetcube(10, false);
    // Confirms that the fixture gives no neighbours at all, so that the links found afterwards
    // must come from the build matching faces.
    for (int32_t i = 0; i < unknown->tetrahedronCount(); ++i)
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(unknown->items[i]->neighbours[k], -1);
    auto a = build(*given);
    auto b = build(*unknown);
    ASSERT_EQ(a->elements.size(), 6000u);
    ASSERT_EQ(b->elements.size(), 6000u);
    // An inner face is counted twice, once from either side. The expected 22800 therefore stands
    // for 11400 shared faces.
    int inner = 0;
    for (size_t e = 0; e < a->elements.size(); ++e)
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(b->elements[e]->neighbour(k), a->elements[e]->neighbour(k)) << e << " " << k;
            inner += a->elements[e]->neighbour(k) >= 0;
        }
    // 6000 tetrahedra with 24000 faces, of which 6 * 100 * 2 on the outside.
    EXPECT_EQ(inner, 24000 - 1200);
    EXPECT_EQ(a->faces.size(), 1200u);
    EXPECT_EQ(b->faces.size(), 1200u);

    // In a shuffled order most faces wait long for their partner: the table of
    // open faces grows and deletes from crowded runs. Every link must still be
    // mutual and across the same three nodes.
    auto shuffled = Fixtures::tetcube(10, false);
    // A fixed seed keeps the order the same from run to run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<KDBTetrahedron> order;
    for (int32_t i = 0; i < shuffled->tetrahedronCount(); ++i)
        order.push_back(*shuffled->items[i]);
    std::shuffle(order.begin(), order.end(), random);
    // The tetrahedra are copied out and written back into the same slots. Their corners stay valid
    // because the points do not move, and there are no neighbour indices that the new order could
    // make stale.
    for (int32_t i = 0; i < shuffled->tetrahedronCount(); ++i)
        *shuffled->items[i] = order[size_t(i)];
    auto c0 = build(*shuffled);
    int mutual = 0;
    for (const GDBElement* e : c0->elements)
        for (int k = 0; k < 4; ++k) {
            const int32_t nb = e->neighbour(k);
            if (nb < 0)
                continue;
            // The two elements list the nodes of their common face in different local orders, so
            // the faces are compared as sets.
            std::set<int32_t> face;
            for (int i : kTetrahedronFaceNodes[k])
                face.insert(e->node(i));
            const GDBElement* other = c0->elements[size_t(nb)];
            // Searches the other element for the face that points back. Staying at -1 means that
            // the link goes one way, which the assertion below rejects.
            int back = -1;
            for (int j = 0; j < 4; ++j)
                if (other->neighbour(j) == e->id())
                    back = j;
            ASSERT_GE(back, 0);
            std::set<int32_t> otherFace;
            for (int i : kTetrahedronFaceNodes[back])
                otherFace.insert(other->node(i));
            EXPECT_EQ(face, otherFace);
            ++mutual;
        }
    EXPECT_EQ(mutual, 24000 - 1200);

    // A neighbour the file gives is kept, even when the faces say otherwise.
    auto mixed = Fixtures::tetcube(1, false);
    mixed->items[0]->neighbours[1] = KDBRegions::Outside; // an inner face (the cube's diagonal plane)
    auto c = build(*mixed);
    EXPECT_EQ(c->elements[0]->neighbour(1), -1);
    // One cube has 6 tetrahedra with 24 faces, 12 of them outside, which leaves 12 inner sides.
    // The side marked Outside is not linked, but the opposite side of the same face still is,
    // hence 11.
    int linked = 0;
    for (const GDBElement* e : c->elements)
        for (int k = 0; k < 4; ++k)
            linked += e->neighbour(k) >= 0;
    EXPECT_EQ(linked, 12 - 1);
}

// Two prisms stand on one triangle, with three points in each of three planes. Faces 0 to 2 are
// the sides, 3 the lower end and 4 the upper end, so the two meet at face 4 of the lower and face
// 3 of the upper prism. The second round sends the same structure through a file.
TEST_F(Build, StackedPrismsAndTheirNeighbours)
{
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "read back" : "in memory");
        auto s = Fixtures::prism2();
        auto g = file ? build(*throughFile(*s)) : build(*s);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->nodes.size(), 9u);
        ASSERT_EQ(g->elements.size(), 2u);
        const GDBElement* lower = g->elements[0];
        const GDBElement* upper = g->elements[1];
        EXPECT_EQ(lower->kind(), 1);
        EXPECT_EQ(lower->id(), 0);
        EXPECT_EQ(upper->id(), 1);
        EXPECT_EQ(lower->faceCount(), 5);
        EXPECT_EQ(lower->nodeCount(), 6);
        for (int k = 0; k < 6; ++k) {
            // Corners 0 to 2 lie in the lower plane and 3 to 5 in the upper one. Corner 4 is point
            // 4 in the lower prism and point 7 in the upper, one plane of three points further.
            EXPECT_EQ(lower->node(k), k % 3 + 3 * (k / 3));
            EXPECT_EQ(upper->node(k), k % 3 + 3 * (k / 3 + 1));
        }
        EXPECT_EQ(lower->neighbour(4), 1);
        EXPECT_EQ(upper->neighbour(3), 0);
        EXPECT_EQ(lower->neighbour(3), -1);
        EXPECT_EQ(upper->neighbour(4), -1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(lower->neighbour(k), -1);
            EXPECT_EQ(upper->neighbour(k), -1);
        }
        EXPECT_EQ(g->nodes[8]->position, (Point3d{0, 1, 2}));
        EXPECT_EQ(g->regions.size(), 2u);
        EXPECT_TRUE(g->regions[1]->electrode);
    }
}

// Tetrahedra come first in the element list even if they are added last: the tetrahedron gets id
// 0, the stacked prisms 1 and 2, and the prism on the second triangle 3. Prism neighbours have to
// be shifted by the number of tetrahedra.
TEST_F(Build, MixedStructuresNumberPrismsAfterTetrahedra)
{
    auto s = Fixtures::prism2();
    // Two extruded triangles side by side, and one tetrahedron on the points of the planes.
    const int32_t d = addPoint(*s, 1, 1, 0);
    KDBTriangle* second = s->addTriangleByIndex(1, d, 2, 0);
    s->setPrism(2, 1, 0, 0, 1);
    (void)second;
    // Added after the prisms on purpose, so that its id 0 comes from the numbering rule and not
    // from the order of the calls.
    KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 4, 0);
    auto g = build(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->elements.size(), 4u);
    EXPECT_EQ(g->elements[0]->kind(), 0);
    EXPECT_EQ(g->elements[1]->kind(), 1);
    EXPECT_EQ(g->elements[1]->id(), 1);
    EXPECT_EQ(g->elements[3]->id(), 3);
    // Four points per plane now; the neighbours follow the element ids.
    EXPECT_EQ(g->elements[3]->node(3), 1 + 4);
    EXPECT_EQ(g->elements[1]->neighbour(4), 2);
    EXPECT_EQ(g->elements[2]->neighbour(3), 1);
    // The triangles share the edge 1-2 (opposite corner 0 of the first, unknown
    // in the file): the prisms of the first row are linked across it.
    EXPECT_EQ(g->elements[1]->neighbour(0), 3);
    // The second triangle has corners 1, d, 2, so the corner opposite the shared edge is its
    // corner 1. Seen from there the link is neighbour 1, while from the first triangle it is
    // neighbour 0.
    EXPECT_EQ(g->elements[3]->neighbour(1), 1);
}

TEST_F(Build, HostileIndicesAreLeftOut)
{
    // Prism layers beyond the planes, a base triangle neighbour beyond the
    // list, a tetrahedron corner beyond the points and a node of a region
    // the structure does not list: nothing reads past a list.
    auto s = Fixtures::prism2();
    // Each of these four calls has one value out of range: layer 7, layer -3, base triangle 5, and
    // a 9 where the good prism has 0. None of them may become an element, while the fixture's own
    // two prisms stay.
    s->setPrism(2, 0, 0, 1, 7);
    s->setPrism(3, 0, 0, -3, 1);
    s->setPrism(4, 5, 0, 0, 1);
    s->setPrism(5, 0, 9, 0, 1);
    s->triangleList[0]->neighbours[0] = 99;
    s->triangleList[0]->neighbours[1] = -1023;
    KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 1000, 0);
    // The corners are fine here, but 57 is not in the region list, and that is enough to leave the
    // tetrahedron out.
    KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 3, 57);
    KDBTetrahedron* linked = KDBTetrahedra::createTetrahedron(s.get(), 0, 1, 2, 4, 0);
    linked->neighbours[0] = 77;
    // This names tetrahedron 1, which is left out. Element 1 of the geometry is a prism, so
    // carrying the old number over would link to a wrong element; the expected result is -1.
    linked->neighbours[1] = 1;
    // The stray region belongs to the test and not to the structure, and being declared later it
    // is destroyed earlier. The node's pointer to it is therefore cleared after the build, before
    // the structure is taken down.
    std::unique_ptr<KDBRegion> stray(new KDBRegion(3, 57, nullptr));
    const int32_t ids[] = {100};
    s->setValueColumns(1, ids);
    const double value = 5.0;
    KDBNode* strayNode = s->coordinate(0)->addRegionNode(stray.get(), &value);
    auto g = build(*s);
    strayNode->region = nullptr; // the stray region goes first
    ASSERT_TRUE(g);
    ASSERT_EQ(g->elements.size(), 3u); // the last tetrahedron and the two good prisms
    EXPECT_EQ(g->elements[0]->neighbour(0), -1);
    EXPECT_EQ(g->elements[0]->neighbour(1), -1); // the tetrahedron it names was left out
    EXPECT_EQ(g->elements[1]->neighbour(0), -1);
    EXPECT_EQ(g->elements[1]->neighbour(4), 2);
    // The prism corners' own nodes count (no values: zeros); the stray node's 5 does not.
    EXPECT_NE(g->nodes[0]->valueSet(57), nullptr);
    // The set of region 57 exists at the node, but its 5 stays out of the range because the region
    // is not listed.
    EXPECT_EQ(impurity(*g, "Potential").maximum, 0.0);
}

// Tetrahedra left out in several ranges of a large structure: the rest are
// numbered in order and their neighbours follow the new numbers.
TEST_F(Build, LeftOutTetrahedraAcrossRanges)
{
    constexpr int kCubes = 23; // 73,002 tetrahedra: more than two ranges' worth
    auto s = Fixtures::tetcube(kCubes, true);
    const int32_t count = s->tetrahedronCount();
    ASSERT_GT(size_t(count), 2 * kMinItemsPerRange);
    // One near the start, one in the middle and one near the end, so the shift grows along the
    // list. Tetrahedron 6 becomes element 5, 40001 becomes 39999 and the last, 73001, becomes
    // 72998.
    const int32_t bad[] = {5, 40000, count - 2};
    for (int32_t i : bad)
        s->items[i]->corners[2] = s->pointCount() + 5;
    // Works out the expected numbering one by one. The -1 of a tetrahedron that is left out serves
    // twice: it skips the element check, and it is the expected neighbour of those that were
    // beside it.
    std::vector<int32_t> newIndex(size_t(count), -1);
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i)
        if (std::find(std::begin(bad), std::end(bad), i) == std::end(bad))
            newIndex[size_t(i)] = next++;
    auto g = build(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->elements.size(), size_t(count - 3));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = newIndex[size_t(i)];
        if (e < 0)
            continue;
        const GDBElement& element = *g->elements[size_t(e)];
        ASSERT_EQ(element.id(), e);
        const KDBTetrahedron* t = s->items[i];
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(element.node(k), t->corners[k]) << i;
            const int32_t nb = t->neighbours[k];
            ASSERT_EQ(element.neighbour(k), nb >= 0 ? newIndex[size_t(nb)] : -1) << i << " " << k;
        }
    }
}

// The record's first double is scaled by 1000 to give the wavelength, 0.55 to 550. The six doubles
// from position 2 on are the start point followed by the end point, and i2 gives the ray number.
TEST_F(Build, RaySegments)
{
    auto s = Fixtures::cube2();
    KDBRecordR ray;
    ray.index = 2;
    ray.i1 = 5;
    ray.i2 = 7;
    ray.d[0] = 0.55;
    const double ends[6] = {0, 0.5, 2, 1, 0.5, 0};
    std::copy(ends, ends + 6, ray.d + 2);
    s->addRecordR(ray);
    auto g = build(*s);
    ASSERT_EQ(g->raySegments.size(), 1u);
    const GDBRaySegment& r = *g->raySegments[0];
    EXPECT_EQ(r.beamId, 2);
    EXPECT_EQ(r.rayId, 7);
    EXPECT_DOUBLE_EQ(r.wavelength, 550.0);
    EXPECT_EQ(r.start, (Point3d{0, 0.5, 2}));
    EXPECT_EQ(r.end, (Point3d{1, 0.5, 0}));
}

// The resolution style is a sum of flags: 1 for grid lines, 2 for line segments and 4 for ticks,
// so 5 gives 6 + 12 segments and 7 gives 6 + 1 + 12. Style 0 still yields the box itself, whereas
// a build without options yields neither box nor segments.
TEST_F(Build, RefinementBoxesOnlyWithLoadOptions)
{
    auto s = Fixtures::cube2();
    // One box level: the box (0, 0, 0)-(1, 1, 0) with resolution 0.25 in x and y
    // (5 x 5 lattice: 6 interior lines, 6 ticks, 12 tick segments).
    KDBDataTable* levels = s->addTable(4);
    const int32_t levelColumns[] = {483, 485, 486, 487};
    std::copy(std::begin(levelColumns), std::end(levelColumns), levels->columnIds);
    double* level = levels->addRow();
    level[0] = 1;
    level[1] = 2; // the box table
    level[2] = 0.25;
    level[3] = 0.25;
    KDBDataTable* boxes = s->addTable(6);
    const int32_t boxColumns[] = {69, 307, 306, 489, 490, 491};
    std::copy(std::begin(boxColumns), std::end(boxColumns), boxes->columnIds);
    double* box = boxes->addRow();
    const double corners[6] = {0, 0, 0, 1, 1, 0};
    std::copy(corners, corners + 6, box);
    s->setParameter(617, 1);
    // The level is derived from the tables and the parameter, so this call has to come after they
    // are filled. The count asserted below shows that the level was recognised before a geometry
    // is built from it.
    s->KDBMultilevelBoxResolutions::build();
    s->addLineSegment(1, {0, 0, 0, 0, 0, 2});
    ASSERT_EQ(s->levelCount(), 1);

    auto without = build(*s);
    EXPECT_TRUE(without->cuboids.empty());
    EXPECT_TRUE(without->resolutionSegments.empty());

    struct Case {
        int style;
        size_t grid, lines, ticks;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 6, 0, 0}, Case{2, 0, 1, 0}, Case{4, 0, 0, 12},
                          Case{5, 6, 0, 12}, Case{7, 6, 1, 12}}) {
        SCOPED_TRACE(c.style);
        Zp5d::CommandLineRequest options;
        options.resolutionStyle = c.style;
        auto g = build(*s, nullptr, &options);
        ASSERT_EQ(g->cuboids.size(), 1u);
        EXPECT_EQ(g->cuboids[0].level, 1);
        EXPECT_EQ(g->cuboids[0].first, (Point3d{0, 0, 0}));
        EXPECT_EQ(g->cuboids[0].second, (Point3d{1, 1, 0}));
        ASSERT_EQ(g->resolutionSegments.size(), c.grid + c.lines + c.ticks);
        for (const GDBCuboid& segment : g->resolutionSegments)
            EXPECT_EQ(segment.level, 1);
        // Grid lines first, then line segments, then ticks.
        for (size_t i = 0; i < c.grid; ++i) {
            const GDBCuboid& line = g->resolutionSegments[i];
            // A grid line keeps x or y constant and spans the whole box, whose sides are 1, so its
            // squared length is 1. With a step of 0.25 there are three interior lines in either
            // direction.
            EXPECT_TRUE(line.first.x == line.second.x || line.first.y == line.second.y);
            EXPECT_EQ(Point3d::dot(Point3d::subtract(line.second, line.first),
                                   Point3d::subtract(line.second, line.first)),
                      1.0);
        }
        if (c.lines) {
            EXPECT_EQ(g->resolutionSegments[c.grid].second, (Point3d{0, 0, 2}));
        }
        // The ticks begin behind the grid lines and the line segment, whichever of these the style
        // includes.
        for (size_t i = c.grid + c.lines; i < g->resolutionSegments.size(); ++i) {
            const GDBCuboid& tick = g->resolutionSegments[i];
            // Adding the differences in x and y measures a tick segment in either direction
            // without asking which it is. The expected 0.125 is half of the 0.25 resolution.
            EXPECT_NEAR(std::fabs(tick.second.x - tick.first.x) + std::fabs(tick.second.y - tick.first.y), 0.125,
                        1e-12);
        }
    }
}
