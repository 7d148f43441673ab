// The structure object: region colours and names, the split of a group into
// electrode and region materials, the one-entry box cache, colours of
// values, the vector-set request (counts of 0 or less refused), isosurface
// numbering, impurity ranges for contour limits and its end.
#include <zp3d/scene/tests/scene_test_support.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_rules.h>

#include <framework/plotutils/palettes.h>
#include <framework/settings/settings.h>

#include <array>
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Fixture shared by the tests below. It puts the settings back to their defaults on both sides of
// a test, and flattens a structure's material tree into one list of regions. The tests hand the
// geometry over as a raw pointer, from new or release(), and do not delete it themselves.
struct StructureObject : ::testing::Test {
    void SetUp() override
    {
        // The settings are shared by the whole process, so they have to exist before they can be
        // reset, and a value left over from an earlier test must not affect the expectations here.
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    // Resets again, so that a setting changed during a test does not reach whatever runs next in
    // the same process.
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // Lists the regions material by material, keeping their order inside each material. This
    // differs from the geometry's region order as soon as a group is split: in the naming test,
    // geometry region 2 lands at index 5, behind five electrodes.
    static std::vector<CObjectRegion*> allRegions(const CObjectStruct& s)
    {
        std::vector<CObjectRegion*> list;
        for (const CObjectMaterial* m : s.materials())
            list.insert(list.end(), m->regions().begin(), m->regions().end());
        return list;
    }
};

TEST_F(StructureObject, RegionColoursComeFromTheRainbowPaletteAndRepeat)
{
    {
        auto* g = new GDBStructure;
        addBoxRegion(*g, "one", 3, unitBox());
        CObjectStruct s(nullptr, g, nullptr);
        EXPECT_EQ(allRegions(s)[0]->colour(), QColor(255, 255, 0)) << "two colours even for one region";
    }
    {
        // release() gives up the unique_ptr's ownership, so the geometry is not freed when the
        // temporary dies at the end of this statement, while the structure still uses it.
        CObjectStruct s(nullptr, cube2Geometry().release(), nullptr);
        const auto regions = allRegions(s);
        ASSERT_EQ(regions.size(), 2u);
        EXPECT_EQ(regions[0]->colour(), QColor(255, 255, 0));
        EXPECT_EQ(regions[1]->colour(), QColor(255, 0, 0));
    }
    {
        auto* g = new GDBStructure;
        // All 70 regions share code 3 and none is an electrode, so they form one unsplit material
        // and their list order equals their creation order. The index comparison below depends on
        // that.
        for (int i = 0; i < 70; ++i)
            addBoxRegion(*g, QString("r%1").arg(i), 3, unitBox(i));
        CObjectStruct s(nullptr, g, nullptr);
        const auto regions = allRegions(s);
        ASSERT_EQ(regions.size(), 70u);
        // The palette stops growing at 64 entries and then starts over: region 63 takes the last
        // entry, region 64 takes entry 0 again and region 69 takes entry 5.
        const std::vector<QColor> palette = Zp5d::makePalette(2, 64);
        for (int i = 0; i < 70; ++i)
            EXPECT_EQ(regions[size_t(i)]->colour(), palette[size_t(i % 64)]) << i;
        EXPECT_EQ(regions[64]->colour(), regions[0]->colour());
        EXPECT_NE(regions[63]->colour(), regions[0]->colour());
    }
}

TEST_F(StructureObject, RegionNamesAndMaterialSplit)
{
    // Empty names are numbered and a name of the form "#n" keeps its own number. Unnamed
    // electrodes count electrodes only, but named ones use up a number too: "gate" and "#9" are
    // the fourth and fifth, so the last electrode becomes #6. Unnamed regions count by position
    // among all regions, so index 6 becomes #7.
    auto* g = new GDBStructure;
    addBoxRegion(*g, "", 3, unitBox(), true);     // 0: Electrode #1
    addBoxRegion(*g, "", 3, unitBox(), true);     // 1: Electrode #2
    addBoxRegion(*g, "#4", 3, unitBox());         // 2: Region #4
    addBoxRegion(*g, "", 3, unitBox(), true);     // 3: Electrode #3
    addBoxRegion(*g, "gate", 3, unitBox(), true); // 4: as named
    addBoxRegion(*g, "#9", 3, unitBox(), true);   // 5: Electrode #9
    addBoxRegion(*g, "", 3, unitBox());           // 6: Region #7
    addBoxRegion(*g, "bulk", 1, unitBox());       // 7: another group, region first
    addBoxRegion(*g, "", 1, unitBox(), true);     // 8: Electrode #6
    CObjectStruct s(nullptr, g, nullptr);
    // Two geometry groups become four materials, since each holds both electrodes and plain
    // regions. The groups keep their order, and within a group the kind of its first region
    // decides which half comes first.
    ASSERT_EQ(s.materials().size(), 4u);
    EXPECT_TRUE(s.materials()[0]->isElectrode()) << "the group's first region is an electrode";
    EXPECT_FALSE(s.materials()[1]->isElectrode());
    EXPECT_FALSE(s.materials()[2]->isElectrode()) << "the second group starts with a region";
    EXPECT_TRUE(s.materials()[3]->isElectrode());
    EXPECT_EQ(s.materials()[0]->name(), "Material 3");

    QStringList names;
    for (const CObjectRegion* r : allRegions(s))
        names << r->name();
    // The order is that of the split materials, not of the ids: "Region #4" has id 2 but follows
    // the five electrodes of its group.
    EXPECT_EQ(names, QStringList({"Electrode #1", "Electrode #2", "Electrode #3", "gate", "Electrode #9",
                                  "Region #4", "Region #7", "bulk", "Electrode #6"}));
    // By default an electrode shows its label and a plain region does not.
    EXPECT_TRUE(s.materials()[0]->regions()[0]->showLabel());
    EXPECT_FALSE(s.materials()[1]->regions()[0]->showLabel());
}

TEST_F(StructureObject, BoxCacheIsRenewedOnlyForAnotherMode)
{
    Fakes::FakeSceneHost host;
    Scene scene(&host);
    // Allocated on the heap because the test destroys the structure while the scene is still
    // alive, to see the scene drop its pointer.
    auto* s = new CObjectStruct(&scene, cube2Geometry().release(), nullptr);
    EXPECT_EQ(scene.structureObject(), s);
    const BoundingBox all = s->boundingBox(1);
    EXPECT_EQ(all.maxZ, 2.0);
    // Hiding a region does not discard the kept box. Only a request with another mode shows the
    // effect: mode 3 leaves the hidden upper region out, and the top falls from 2.0 to 1.0.
    s->materials()[1]->regions()[0]->setHidden(true);
    const BoundingBox again = s->boundingBox(1);
    EXPECT_EQ(again.maxZ, 2.0) << "the same mode answers the kept box";
    EXPECT_EQ(s->boundingBox(3).maxZ, 1.0) << "another mode renews it";

    // Mode 3 of a hidden structure is empty and leaves the kept box alone.
    s->setHidden(true);
    EXPECT_TRUE(s->isHidden());
    EXPECT_TRUE(s->boundingBox(3).empty);
    EXPECT_FALSE(s->boundingBox(0).empty);
    // The last box computed from visible regions ended at 1.0, so 2.0 shows that mode 0 was worked
    // out afresh and counts hidden parts as well.
    EXPECT_EQ(s->boundingBox(0).maxZ, 2.0);

    // The labels were placed from the box at construction.
    const CObjectRegion& oxide = *s->materials()[1]->regions()[0];
    // A label line with distinct ends shows that placement has run, although nothing in this test
    // asked for it.
    EXPECT_NE(oxide.labelLineStart(), oxide.labelLineEnd());

    delete s;
    EXPECT_EQ(scene.structureObject(), nullptr) << "destruction clears the scene's pointer";
}

// The value's position in the range, from 0 to 1, is spread over the stops and blended between
// neighbours. With three stops, 0.5 in 0..2 is position 0.25, halfway from black to red. On the
// log scale 1e3 in 1..1e4 is position 0.75, halfway from red to white.
TEST_F(StructureObject, ColourForValue)
{
    const std::vector<QColor> stops = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255)};
    struct Row {
        double min, max, value;
        bool log;
        QColor expected;
    };
    // The edge rows: values outside the range clamp to the end stops, NaN takes the first stop,
    // and a log range that reaches below zero still puts 0 in the middle.
    const Row rows[] = {
        {0, 2, 0, false, QColor(0, 0, 0)},         {0, 2, -5, false, QColor(0, 0, 0)},
        {0, 2, 2, false, QColor(255, 255, 255)},   {0, 2, 7, false, QColor(255, 255, 255)},
        {0, 2, 1, false, QColor(255, 0, 0)},       {0, 2, 0.5, false, QColor::fromRgbF(0.5, 0, 0)},
        {1, 1e4, 100, true, QColor(255, 0, 0)},    {1, 1e4, 1e3, true, QColor::fromRgbF(1, 0.5, 0.5)},
        {-100, 100, 0, true, QColor(255, 0, 0)},   {0, 2, std::nan(""), false, QColor(0, 0, 0)},
    };
    for (const Row& r : rows) {
        const QColor c = CObjectStruct::colorForValue(r.min, r.max, r.value, r.log, stops);
        // The tolerance allows for QColor's 16-bit channels but not for rounding to 8 bits, where
        // 0.5 would become 128/255, about 0.002 off.
        EXPECT_NEAR(c.redF(), r.expected.redF(), 1e-3) << r.value;
        EXPECT_NEAR(c.greenF(), r.expected.greenF(), 1e-3) << r.value;
        EXPECT_NEAR(c.blueF(), r.expected.blueF(), 1e-3) << r.value;
    }
}

TEST_F(StructureObject, VectorSetRequest)
{
    Fakes::ScopedFakeNeighbours fakes;
    CObjectStruct s(nullptr, cube2Geometry().release(), nullptr);
    // The index checks rest on this size: with one vector impurity, 0 is the only valid index, and
    // both 1 and -1 must give code 21.
    ASSERT_EQ(s.geometry()->vectorImpurities.size(), 1u);
    QKor::Error::Status status;
    s.setVectorSet(status, 1, 4, 4, 4, {}, 0.1, 0.2);
    EXPECT_EQ(status.code(), 21);
    s.setVectorSet(status, -1, 4, 4, 4, {}, 0.1, 0.2);
    EXPECT_EQ(status.code(), 21);
    // One bad axis is enough to refuse the request, whichever axis it is. The last row shows that
    // there is an upper limit too: 1001 is refused.
    for (const auto& counts : {std::array<int, 3>{0, 1, 1}, std::array<int, 3>{-2, 1, 1},
                               std::array<int, 3>{1, 1, -1}, std::array<int, 3>{1, 1001, 1}}) {
        s.setVectorSet(status, 0, counts[0], counts[1], counts[2], {}, 0.1, 0.2);
        EXPECT_EQ(status.code(), 22) << counts[0] << "," << counts[1] << "," << counts[2];
        EXPECT_EQ(s.vectorSet(), nullptr) << "nothing made";
    }
    std::vector<CObjectRegion*> regions = allRegions(s);
    s.setVectorSet(status, 0, 3, 4, 5, regions, 0.1, 0.2);
    EXPECT_EQ(status.kind(), 8);
    ASSERT_NE(s.vectorSet(), nullptr);
    // The cast is unchecked. It holds because the scoped fakes are in place, so the structure's
    // vector set is a fake that records its parameters in p.
    const auto* set = static_cast<const Fakes::FakeVectorSet*>(s.vectorSet());
    EXPECT_EQ(set->p.nx, 3);
    EXPECT_EQ(set->p.nz, 5);
    EXPECT_EQ(set->p.quantityName, s.geometry()->vectorImpurities[0]->name);
    EXPECT_EQ(set->p.paletteType, 2);
    EXPECT_EQ(set->p.drawMode, 1);
    EXPECT_EQ(set->p.lineWidth, 1);
    EXPECT_EQ(set->p.regions.size(), 2u);

    // A second request sets each value through its setter, in order.
    const_cast<Fakes::FakeVectorSet*>(set)->mHidden = true;
    Fakes::log().clear();
    s.setVectorSet(status, 0, 6, 4, 5, {}, 0.3, 0.2);
    // The setters for ny and nz are called although 4 and 5 have not changed, so values are passed
    // on without comparing them first.
    EXPECT_EQ(Fakes::log(), (std::vector<std::string>{"vectorSet.set nx", "vectorSet.set ny", "vectorSet.set nz",
                                                      "vectorSet.set name", "vectorSet.set palette",
                                                      "vectorSet.set drawMode", "vectorSet.set lineWidth",
                                                      "vectorSet.set radius", "vectorSet.set length",
                                                      "vectorSet.set hidden", "vectorSet.set regions"}));
    // Read through the old pointer: the second request changes the existing set in place and does
    // not replace it.
    EXPECT_EQ(set->p.nx, 6);
    EXPECT_FALSE(set->isHidden());
    // An empty region list is a value like the others and replaces the two regions of the first
    // request.
    EXPECT_TRUE(set->p.regions.empty());
}

TEST_F(StructureObject, IsosurfacesPerMaterialGroupNumberedOn)
{
    Fakes::ScopedFakeNeighbours fakes;
    auto* g = new GDBStructure;
    addBoxRegion(*g, "a", 3, unitBox());
    addBoxRegion(*g, "b", 1, unitBox());
    addBoxRegion(*g, "c", 68, unitBox());
    g->impurities.push_back(new GDBImpurity(0, 5, "Boron", QString(), true, -1));
    g->impurities[0]->minimum = 1e10;
    g->impurities[0]->maximum = 1e20;
    g->sortImpurityLists();
    CObjectStruct s(nullptr, g, nullptr);
    // The value is an exponent of ten: the name shows 15 as given, while the colour is looked up
    // for 1e15. One call makes one surface for each of the three material groups.
    s.createIsosurfaces(0, 15.0, 1, false);
    ASSERT_NE(s.isosurfaceContainer(), nullptr);
    ASSERT_EQ(s.isosurfaceContainer()->isosurfaces().size(), 3u);
    const auto* first = static_cast<const Fakes::FakeIsosurface*>(s.isosurfaceContainer()->isosurfaces()[0]);
    EXPECT_EQ(first->name(), "#1: Boron = 15 : Material 3");
    EXPECT_EQ(first->mDrawMode, 1);
    EXPECT_FALSE(first->mPreview);
    EXPECT_EQ(first->mGroup, g->materials[0]);
    // 10^15 lies halfway between 1e10 and 1e20 on the log scale: the middle stop's colour.
    std::vector<QColor> stops;
    Zp5d::paletteStops(0, stops);
    EXPECT_EQ(first->mColour, CObjectStruct::colorForValue(1e10, 1e20, 1e15, true, stops));

    s.createIsosurfaces(0, 12.5, 0, true);
    // A further request adds to the container and numbering runs on, so its first surface is #4.
    ASSERT_EQ(s.isosurfaceContainer()->isosurfaces().size(), 6u);
    const auto* fourth = static_cast<const Fakes::FakeIsosurface*>(s.isosurfaceContainer()->isosurfaces()[3]);
    EXPECT_EQ(fourth->name(), "#4: Boron = 12.5 : Material 3");
    // With the last two arguments now 0 and true, the surface is plain grey instead of taking its
    // colour from the value.
    EXPECT_EQ(fourth->mColour, QColor(128, 128, 128, 255));
    EXPECT_EQ(s.isosurfaceCount(), 6);

    // The preview: a logarithmic value mode colours 10^value; an empty one is discarded.
    CObjectIsosurface* preview = s.createPreviewIsosurface(0, 15.0, 1, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->name(), "Preview Isosurface");
    EXPECT_TRUE(static_cast<Fakes::FakeIsosurface*>(preview)->mPreview);
    // The caller owns the preview and has to delete it.
    delete preview;
    EXPECT_EQ(s.createPreviewIsosurface(1, 15.0, 1, nullptr), nullptr) << "past the impurities";
    // Makes the fake surfaces come out empty, which leads to the null result below.
    Fakes::knobs().isosurfaceTriangles = 0;
    EXPECT_EQ(s.createPreviewIsosurface(0, 15.0, 1, nullptr), nullptr);
    // One of the two is the preview deleted above, the other the empty one discarded inside the
    // request. The call with the bad index made no surface.
    EXPECT_EQ(Fakes::countLog("~isosurface Preview"), 2);
}

TEST_F(StructureObject, ImpurityRangesForContourLimits)
{
    CObjectStruct s(nullptr, cube2Geometry().release(), nullptr);
    const GDBStructure& g = *s.geometry();
    const int boron = g.impurityIndex("Boron", false);
    const int arsenic = g.impurityIndex("Arsenic", false);
    const int potential = g.impurityIndex("Potential", false);
    // Opposite flags on one material keep the scopes apart: scope 1 skips it as not contoured,
    // scope 2 takes it alone as selected, and scope 0 ignores both flags.
    s.materials()[1]->setContoured(false); // the oxide: Boron 1e16 .. 1e17
    s.materials()[1]->setSelected(true);
    struct Row {
        int index, scope;
        double min, max;
    };
    // Concentration minimums are raised to at least 1e12 but maximums are left as they are, so
    // arsenic in scope 1 gives a minimum above its maximum. Potential is not raised. An unknown
    // scope or an index outside the list gives the inverted pair DBL_MAX, -DBL_MAX, meaning that
    // no value was found.
    const Row rows[] = {
        // The geometry keeps concentration ranges from 1e12 up already.
        {boron, 0, 1e12, 1e17},          {boron, 1, 1e15, 1e16},    {boron, 2, 1e16, 1e17},
        {arsenic, 0, 1e12, 1e12},        {arsenic, 1, 1e12, 1e10},  {potential, 0, 0.0, 2.0},
        {potential, 1, 0.0, 1.0},        {boron, 3, DBL_MAX, -DBL_MAX}, {-1, 0, DBL_MAX, -DBL_MAX},
        {int(g.impurities.size()), 0, DBL_MAX, -DBL_MAX},
    };
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(s.impurityMinimum(r.index, r.scope), r.min) << r.index << " scope " << r.scope;
        EXPECT_DOUBLE_EQ(s.impurityMaximum(r.index, r.scope), r.max) << r.index << " scope " << r.scope;
    }
    s.materials()[1]->setSelected(false);
    EXPECT_EQ(s.impurityMinimum(potential, 2), DBL_MAX) << "no selected material: no value";
}

TEST_F(StructureObject, ChildrenSelectionAndReset)
{
    Fakes::ScopedFakeNeighbours fakes;
    // The ray container already exists when the constructor returns, so this number and the ray
    // segment must be set before the structure is built.
    Fakes::knobs().rayTraces = 2;
    std::unique_ptr<GDBStructure> g = cube2Geometry();
    g->raySegments.push_back(new GDBRaySegment);
    CObjectStruct s(nullptr, g.release(), nullptr);
    ASSERT_NE(s.rayContainer(), nullptr);
    s.createIsosurfaces(0, 15.0, 0, true);
    QKor::Error::Status status;
    s.setVectorSet(status, 0, 2, 2, 2, {}, 0.1, 0.1);

    std::vector<CObject*> pickable;
    s.pickableChildren(pickable);
    // Two regions, two ray traces, one vector set and two isosurfaces, in that order. Materials
    // and containers are not pickable themselves.
    ASSERT_EQ(pickable.size(), 2u + 2u + 1u + 2u);
    EXPECT_EQ(pickable[0]->type(), ObjectRegion);
    EXPECT_EQ(pickable[2]->type(), ObjectRayTrace);
    EXPECT_EQ(pickable[4]->type(), ObjectVectorSet);
    EXPECT_EQ(pickable[5]->type(), ObjectIsosurface);

    s.materials()[1]->setSelected(true);
    s.materials()[1]->regions()[0]->setSelected(true);
    s.rayContainer()->traces()[1]->setSelected(true);
    s.isosurfaceContainer()->setSelected(true);
    std::vector<CObject*> selected;
    s.selectedChildren(selected);
    // Unlike picking, selection does report materials and containers. The selected isosurface
    // container counts once and does not bring in its two surfaces.
    ASSERT_EQ(selected.size(), 4u);
    EXPECT_EQ(selected[0], s.materials()[1]);
    EXPECT_EQ(selected[1], s.materials()[1]->regions()[0]);
    EXPECT_EQ(selected[2], s.rayContainer()->traces()[1]);
    EXPECT_EQ(selected[3], s.isosurfaceContainer());
    s.clearSelection();
    // Emptied by hand, so that the four earlier entries cannot be mistaken for a new result.
    selected.clear();
    s.selectedChildren(selected);
    EXPECT_TRUE(selected.empty());

    // Hidden everywhere: only the derived objects still show, and a reset shows all.
    s.setHidden(true);
    // Hiding the structure does not hide the derived objects. They are hidden one kind at a time
    // below, so each check rests on the kinds still left, until none is shown.
    EXPECT_TRUE(s.anyChildShown()) << "the vector set is shown";
    s.vectorSet()->setHidden(true);
    EXPECT_TRUE(s.anyChildShown()) << "the isosurfaces are shown";
    for (CObjectIsosurface* i : s.isosurfaceContainer()->isosurfaces())
        i->setHidden(true);
    EXPECT_TRUE(s.anyChildShown()) << "the ray traces are shown";
    for (CObjectRayTrace* t : s.rayContainer()->traces())
        t->setHidden(true);
    EXPECT_FALSE(s.anyChildShown());
    s.setSelected(true);
    // Returns true when the reset changed something. The second call finds everything at its
    // defaults and returns false.
    EXPECT_TRUE(s.resetDefaults());
    EXPECT_FALSE(s.isSelected());
    EXPECT_FALSE(s.isHidden());
    EXPECT_FALSE(s.vectorSet()->isHidden());
    EXPECT_FALSE(s.rayContainer()->traces()[0]->isHidden());
    EXPECT_FALSE(s.resetDefaults());

    s.setTransparent(true);
    for (const CObjectRegion* r : allRegions(s))
        EXPECT_TRUE(r->isTransparent());
}

TEST_F(StructureObject, CloneCopiesTheTreeAndTheDerivedObjects)
{
    Fakes::ScopedFakeNeighbours fakes;
    std::unique_ptr<GDBStructure> g = cube2Geometry();
    g->raySegments.push_back(new GDBRaySegment);
    CObjectStruct s(nullptr, g.release(), nullptr);
    s.createIsosurfaces(0, 15.0, 0, true);
    QKor::Error::Status status;
    s.setVectorSet(status, 0, 2, 2, 2, {}, 0.1, 0.1);
    // Set to a value of its own, so that the copy's draw mode can be told from a freshly built
    // one.
    s.materials()[0]->setDrawMode(3);
    // Fills the source's kept box before copying, so the copy is made from a structure whose cache
    // is in use.
    s.boundingBox(1);
    CObjectStruct copy(nullptr, s, nullptr);
    EXPECT_NE(copy.geometry(), s.geometry());
    ASSERT_EQ(copy.materials().size(), 2u);
    EXPECT_EQ(copy.materials()[0]->drawMode(), 3);
    // The copied regions must point into the copy's own geometry. A pointer into the source's
    // would dangle once the source is destroyed.
    EXPECT_EQ(copy.materials()[0]->regions()[0]->geometryRegion(), copy.geometry()->regions[0]);
    EXPECT_NE(copy.vectorSet(), nullptr);
    EXPECT_NE(copy.rayContainer(), nullptr);
    ASSERT_NE(copy.isosurfaceContainer(), nullptr);
    EXPECT_EQ(copy.isosurfaceContainer()->isosurfaces().size(), 2u);
    EXPECT_EQ(copy.isosurfaceCount(), 2);
    EXPECT_EQ(copy.boundingBox(1).maxZ, 2.0);
}

} // namespace
