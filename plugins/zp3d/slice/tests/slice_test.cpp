// The slice. Its dangers: colours taken from the wrong stops or in the wrong
// order (regions then change colour between the 3D view, the cut-plane view
// and the legend), names numbered per group instead of across the slice, gas
// shown against the preference, a hidden slice still framing the view, a
// vector grid that misses or doubles samples, and an export that reports
// success when nothing was written. The scene's own slice table is served by
// the real slice here; its other neighbours are stand-ins.
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/slice/slice.h>
#include <zp3d/slice/slice_vector_field.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <structuredb/kdb_structure.h>

#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// The plane z = 0, written as normal (0, 0, 1) and offset 0.
const double kZZero[4] = {0, 0, 1, 0};

// The error sink is a plain function without a context argument, so it reaches the running test's
// list through this pointer. It is valid only between SetUp and TearDown.
std::vector<QKor::Error::Status>* g_reports = nullptr;
void collect(const QKor::Error::Status& status) { g_reports->push_back(status); }

// A planar structure made by hand: regions of the given material codes,
// names and electrode flags, each a unit triangle placed side by side, and
// one value per corner.
struct HandRegion {
    int32_t code;
    QString name;
    bool electrode;
};

struct SliceTest : ::testing::Test {
    std::vector<QKor::Error::Status> reports;
    GeometryErrorSink previousSink = nullptr;
    Fakes::ScopedFakeNeighbours neighbours;
    Fakes::ScopedFakeOverlays overlays;
    Fakes::FakeSceneHost host;
    std::unique_ptr<GDBStructure> source{new GDBStructure};
    QTemporaryDir dir;

    // The settings must exist before they can be reset. Installing the slice operations here lets
    // scenes made in a test cut with the real slice.
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        g_reports = &reports;
        previousSink = setGeometryErrorSink(collect);
        installSliceOperations();
    }
    // The old sink goes back before the pointer is cleared, so collect cannot run on null.
    // Resetting the settings keeps a changed gas preference from reaching the next test.
    void TearDown() override
    {
        setGeometryErrorSink(previousSink);
        g_reports = nullptr;
        Zp5d::Settings::resetAll();
    }

    // Values are dealt out three per region and start over when the list runs out: six values over
    // two regions give the second region values 3 to 5. An empty list gives 1.0 everywhere. Each
    // call replaces source and so frees the structure of the call before.
    GDBPlanarStruct* handPlanar(const std::vector<HandRegion>& list, const std::vector<double>& values = {})
    {
        source.reset(new GDBStructure);
        for (const HandRegion& r : list) {
            // The result is not kept here, and the next index is read from source->regions.size(),
            // so a region has to be in that list before the next one is made.
            new GDBRegion(source.get(), r.name, int32_t(source->regions.size()), r.code, r.electrode,
                          r.electrode ? 9 : 0);
            // One material per code, added at its first use, which fixes the order of the groups
            // in the slice.
            if (!source->materialByCode(r.code)) {
                auto* m = new GDBMaterial;
                m->name = QString("Material %1").arg(r.code);
                m->materialCode = r.code;
                source->materials.push_back(m);
            }
        }
        source->impurities.push_back(new GDBImpurity(0, 5, "Boron", QString(), true, -1));
        // With the x and y axes as plane axes, plane coordinates equal the x and y of the points.
        auto* p = new GDBPlanarStructVolumeMesh(*source, kZZero, {1, 0, 0}, {0, 1, 0});
        for (size_t r = 0; r < list.size(); ++r) {
            // Region r covers x from 2r to 2r + 1. The gap of one keeps findOrAddPoint from
            // merging corners of neighbouring regions.
            const double x = 2.0 * double(r);
            int32_t id[3];
            const double corners[3][2] = {{x, 0}, {x + 1, 0}, {x, 1}};
            for (int k = 0; k < 3; ++k) {
                GDBPlanarPoint* point = p->findOrAddPoint({corners[k][0], corners[k][1], 0});
                id[k] = point->index;
                auto* set = new GDBValueSet;
                set->region = int32_t(r);
                set->values = {values.empty() ? 1.0 : values[(3 * r + size_t(k)) % values.size()]};
                point->addValueSet(set);
            }
            p->addTriangle(id[0], id[1], id[2], int32_t(r));
        }
        p->buildRegions(*source);
        p->assignMaterials(*source);
        p->collectRegionTriangles();
        p->buildEdgesFromTriangles();
        // Set after the edges are built and before they are collected per region. The triangles
        // stand apart, so each edge belongs to one triangle and becomes a boundary.
        for (GDBPlanarEdge* e : p->edges)
            e->boundary = e->triangleCount < 2;
        p->collectRegionEdges();
        return p;
    }

    // Without a scene and a structure object, the hidden flags come from the preferences alone and
    // no vector field is made. The slice takes over the planar structure.
    std::unique_ptr<Slice> sliceOf(const std::vector<HandRegion>& list, const std::vector<double>& values = {})
    {
        return std::unique_ptr<Slice>(new Slice(nullptr, handPlanar(list, values), nullptr, CutplaneSettings()));
    }

    // The loaded KDBStructure is freed on return while the tests go on using the scene, so loading
    // must not leave the scene dependent on it.
    std::unique_ptr<Scene> loaded(bool gas = false)
    {
        auto scene = std::make_unique<Scene>(&host);
        Fixtures::Cube2Options options;
        options.gas = gas;
        std::unique_ptr<KDBStructure> s = Fixtures::cube2(options);
        EXPECT_TRUE(scene->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return scene;
    }

    // A stand-in tool on the plane x = 0.5 whose rectangle spans y and z.
    static void planeXHalf()
    {
        // Reads as x - 0.5 = 0. The edge from corner 0 to corner 1 runs along y and the one to
        // corner 3 along z, which makes them the slice's u and v axes.
        const double plane[4] = {1, 0, 0, -0.5};
        std::copy(plane, plane + 4, Fakes::knobs().toolPlane);
        const Point3d corners[4] = {{0.5, 0, 0}, {0.5, 3, 0}, {0.5, 3, 4}, {0.5, 0, 4}};
        std::copy(corners, corners + 4, Fakes::knobs().toolCorners);
    }

    // Walks groups first and then their regions, the order in which the constructor hands out
    // colours, which is not the order of region indices.
    static std::vector<QColor> colours(const Slice& s)
    {
        std::vector<QColor> out;
        for (const SliceMaterialPart* part : s.materialParts)
            for (const SliceRegionPart* region : part->regionParts)
                out.push_back(region->colour);
        return out;
    }
    static std::vector<QString> names(const Slice& s)
    {
        std::vector<QString> out;
        for (const SliceMaterialPart* part : s.materialParts)
            for (const SliceRegionPart* region : part->regionParts)
                out.push_back(region->name);
        return out;
    }
};

// Six regions get the six stops themselves and three get the last three. One region is raised to a
// palette of two, yellow and red, and takes the first. Seven are interpolated in steps of 5/6 of a
// stop: the third sits at 1.67, two thirds of the way from blue to cyan, so its green is 170.
TEST_F(SliceTest, PaletteColoursByTheNumberOfRegions)
{
    struct Case {
        int regions;
        std::vector<QColor> expected;
    };
    const Case cases[] = {
        {1, {QColor(255, 255, 0)}},
        {3, {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)}},
        {6,
         {QColor(255, 0, 255), QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 255, 0),
          QColor(255, 0, 0)}},
        {7,
         {QColor(255, 0, 255), QColor(42, 0, 255), QColor(0, 170, 255), QColor(0, 255, 127), QColor(85, 255, 0),
          QColor(255, 212, 0), QColor(255, 0, 0)}},
    };
    for (const Case& c : cases) {
        std::vector<HandRegion> list;
        for (int r = 0; r < c.regions; ++r)
            list.push_back({3, QString("r%1").arg(r), false});
        auto slice = sliceOf(list);
        EXPECT_EQ(colours(*slice), c.expected) << c.regions << " regions";
    }
    // More than 64 regions repeat the colours every 64.
    std::vector<HandRegion> many;
    // The palette holds 64 colours, so the region with counter 64 takes colour 64 % 64 = 0, while
    // counter 63 takes the last one.
    for (int r = 0; r < 65; ++r)
        many.push_back({3, QString("r%1").arg(r), false});
    auto slice = sliceOf(many);
    const std::vector<QColor> all = colours(*slice);
    ASSERT_EQ(all.size(), 65u);
    EXPECT_EQ(all[64], all[0]);
    EXPECT_NE(all[63], all[0]);
}

TEST_F(SliceTest, ColoursAndNamesFollowTheGroupsAcrossTheSlice)
{
    // Groups in order of first use: code 3 (regions 0, 2, 4), code 29 (regions 1, 3, 5, 6).
    auto slice = sliceOf({{3, "", true},
                          {29, "", true},
                          {3, "#7", false},
                          {29, "", true},
                          {3, "", false},
                          {29, "#2", true},
                          {29, "oxide", false}});
    ASSERT_EQ(slice->materialParts.size(), 2u);
    // Group 3 is walked first: region 0 is electrode 1, region 2 keeps its #7, and region 4 is
    // named by its index plus one. Group 29 goes on with electrodes 2 and 3. Region 5 is counted
    // as the fourth electrode but shows its own #2, so that text appears twice.
    EXPECT_EQ(names(*slice), (std::vector<QString>{"Electrode #1", "Region #7", "Region #5", "Electrode #2",
                                                   "Electrode #3", "Electrode #2", "oxide"}));
    // The third region visited (region 4) takes colour 2 of the seven.
    EXPECT_EQ(colours(*slice)[2], QColor(0, 170, 255));
    // Region 1 is the fourth one visited, after the three regions of the first group, and so takes
    // colour 3 of the seven.
    EXPECT_EQ(slice->materialParts[1]->regionParts[0]->region->index, 1);
    EXPECT_EQ(slice->materialParts[1]->regionParts[0]->colour, QColor(0, 255, 127));
    for (const SliceMaterialPart* part : slice->materialParts) {
        EXPECT_TRUE(part->contoured);
        EXPECT_FALSE(part->hidden);
    }
    EXPECT_EQ(slice->vectorField, nullptr);
}

TEST_F(SliceTest, GasStaysHiddenWhileThePreferenceHidesIt)
{
    // Code 68 is gas, which the preferences leave out after a reset. Its part therefore starts
    // hidden with no call made.
    auto slice = sliceOf({{3, "si", false}, {68, "gas", false}});
    SliceMaterialPart& gas = *slice->materialParts[1];
    EXPECT_TRUE(gas.hidden);
    // Showing the slice must skip the gas part instead of clearing its flag.
    slice->setHidden(false);
    EXPECT_TRUE(gas.hidden);
    slice->setHidden(true);
    EXPECT_TRUE(slice->materialParts[0]->hidden);
    EXPECT_TRUE(slice->materialParts[0]->regionParts[0]->hidden);
    // The first call finds the slice and the silicon hidden and reports a change. The second, a
    // few lines down, must answer false, so a gas part that stays hidden does not count as
    // changed.
    EXPECT_TRUE(slice->restoreDefaults());
    EXPECT_TRUE(gas.hidden);
    EXPECT_FALSE(slice->materialParts[0]->hidden);
    EXPECT_FALSE(slice->hidden);
    EXPECT_FALSE(slice->restoreDefaults());
    // The box leaves the gas out.
    EXPECT_EQ(slice->bounds2D(), (BoundingBox2D{0, 0, 1, 1, false}));

    // With gas shown the preference no longer hides it.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    // The flag is decided in the constructor, so a new slice is needed once the preference has
    // changed. Gas is region 1 at x = 2 to 3, which widens the box from 1 to 3.
    auto shown = sliceOf({{3, "si", false}, {68, "gas", false}});
    EXPECT_FALSE(shown->materialParts[1]->hidden);
    EXPECT_EQ(shown->bounds2D(), (BoundingBox2D{0, 0, 3, 1, false}));
}

TEST_F(SliceTest, MaterialObjectsDecideHiddenAndContoured)
{
    auto scene = loaded(true);
    CObjectStruct& structure = *scene->structureObject();
    // The gas group (Oxide at code 68) is suppressed: its object counts as hidden.
    CObjectMaterial* silicon = structure.materials()[0];
    // Set before the slice is made, because the constructor copies the object's flags once.
    silicon->setContoured(false);
    planeXHalf();
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    // The preference is on during the cut, where both groups are expected, and off again before
    // the slice reads the material objects.
    std::unique_ptr<GDBPlanarStruct> planar(
        structure.geometry()->cutByPlane(Fakes::knobs().toolPlane, {0, 1, 0}, {0, 0, 1}, false));
    Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    ASSERT_EQ(planar->materials.size(), 2u);
    // The slice deletes the planar structure itself, so the unique_ptr has to release it; keeping
    // it in both places would free it twice.
    Slice slice(scene.get(), planar.release(), &structure, CutplaneSettings());
    EXPECT_EQ(slice.materialParts[0]->group->name, silicon->name());
    EXPECT_FALSE(slice.materialParts[0]->contoured);
    EXPECT_FALSE(slice.materialParts[0]->hidden);
    EXPECT_TRUE(slice.materialParts[1]->hidden);

    // A shown object overrides the preference test; a hidden one hides.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(true);
    // Code 3 counts under the preferences, so only the hidden object can hide this part, while the
    // gas group is now shown.
    silicon->setHidden(true);
    std::unique_ptr<GDBPlanarStruct> again(
        structure.geometry()->cutByPlane(Fakes::knobs().toolPlane, {0, 1, 0}, {0, 0, 1}, false));
    Slice second(scene.get(), again.release(), &structure, CutplaneSettings());
    EXPECT_TRUE(second.materialParts[0]->hidden);
    EXPECT_FALSE(second.materialParts[1]->hidden);
}

TEST_F(SliceTest, BoundsAndVisibilityRepair)
{
    // Three triangles at x = 0, 2 and 4, each one wide, make a box 5 wide. The first two share the
    // group of code 3; the third is alone in the second group.
    auto slice = sliceOf({{3, "a", false}, {3, "b", false}, {1, "c", false}});
    EXPECT_EQ(slice->bounds2D(), (BoundingBox2D{0, 0, 5, 1, false}));
    // With the triangle at x = 0 hidden, the part's box shrinks to the one at x = 2 to 3.
    slice->materialParts[0]->regionParts[0]->hidden = true;
    EXPECT_EQ(slice->materialParts[0]->bounds2D(), (BoundingBox2D{2, 0, 3, 1, false}));
    // Set directly, this leaves the parts' flags alone, so the empty box below comes from the
    // slice's own flag.
    slice->hidden = true;
    EXPECT_EQ(slice->bounds2D(), BoundingBox2D());

    // Every part hidden, one with a shown region part: that part and the slice come back.
    for (SliceMaterialPart* part : slice->materialParts) {
        part->hidden = true;
        for (SliceRegionPart* region : part->regionParts)
            region->hidden = true;
    }
    slice->materialParts[1]->regionParts[0]->hidden = false;
    // Only the second part has a shown region part. It and the slice return, while the first part
    // stays hidden because both its regions are.
    EXPECT_TRUE(slice->refreshVisibility());
    EXPECT_FALSE(slice->hidden);
    EXPECT_FALSE(slice->materialParts[1]->hidden);
    EXPECT_TRUE(slice->materialParts[0]->hidden);
    // Nothing shown anywhere: stays hidden.
    slice->setHidden(true);
    // setHidden(true) has hidden the region parts too, so no shown one is left to bring anything
    // back.
    EXPECT_FALSE(slice->refreshVisibility());
    EXPECT_TRUE(slice->hidden);
    // A shown slice answers true and changes nothing.
    slice->hidden = false;
    EXPECT_TRUE(slice->refreshVisibility());
    EXPECT_TRUE(slice->materialParts[0]->hidden);
}

TEST_F(SliceTest, ValueRangesOverContouredParts)
{
    // Region a gets 1e10, 1e14 and 1e15 and region b gets 1e16 to 1e18. The 1e10 lies below the
    // concentration floor, so the range of both starts at 1e12.
    auto slice = sliceOf({{3, "a", false}, {1, "b", false}}, {1e10, 1e14, 1e15, 1e16, 1e17, 1e18});
    // The structure has a single quantity, so both 1 and -1 are out of range and give the inverted
    // pair.
    EXPECT_EQ(slice->valueRange(1), std::make_pair(DBL_MAX, -DBL_MAX));
    EXPECT_EQ(slice->valueRange(-1), std::make_pair(DBL_MAX, -DBL_MAX));
    EXPECT_EQ(slice->valueRange(0), std::make_pair(1e12, 1e18));
    // Leaving out region b drops the high end to the largest value of region a, 1e15.
    slice->materialParts[1]->contoured = false;
    EXPECT_EQ(slice->valueRange(0), std::make_pair(1e12, 1e15));
    // Hidden parts still count.
    slice->materialParts[0]->hidden = true;
    EXPECT_EQ(slice->valueRange(0), std::make_pair(1e12, 1e15));
}

TEST_F(SliceTest, CreateReadsTheToolAndCutsTheStructure)
{
    auto scene = loaded();
    planeXHalf();
    CutplaneSettings settings;
    Fakes::FakeCutplaneTool tool(scene.get(), BoundingBox(), settings);
    // Cleared after the tool is built, so that the counts below hold only the calls that
    // Slice::create causes.
    Fakes::log().clear();
    Slice* made = nullptr;
    // Kind 8 is what a successful status returns; the failing cut further down returns kind 4.
    ASSERT_EQ(Slice::create(scene.get(), scene->structureObject(), &tool, &made, false).kind(), 8);
    std::unique_ptr<Slice> slice(made);
    // A fresh tool is stale in both its plane and its rectangle, so each is refreshed once.
    EXPECT_EQ(Fakes::countLog("cutplaneTool.recomputePlane"), 1);
    EXPECT_EQ(Fakes::countLog("cutplaneTool.Update"), 1);
    EXPECT_EQ(slice->planar->axisU, (Point3d{0, 1, 0}));
    EXPECT_EQ(slice->planar->axisV, (Point3d{0, 0, 1}));
    EXPECT_EQ(slice->planar->plane[3], -0.5);
    EXPECT_EQ(slice->planar->triangles.size(), 16u);
    EXPECT_EQ(slice->planar->title, "make3dfixture");
    EXPECT_EQ(slice->planar->subtitle, "Data from cube2.str");
    EXPECT_EQ(slice->scene, scene.get());
    EXPECT_EQ(slice->structure, scene->structureObject());
    ASSERT_EQ(slice->materialParts.size(), 2u);
    EXPECT_EQ(names(*slice), (std::vector<QString>{"substrate", "oxide"}));
    // Two regions use a palette of two, the yellow and red stops.
    EXPECT_EQ(colours(*slice), (std::vector<QColor>{QColor(255, 255, 0), QColor(255, 0, 0)}));
    // The box is that of the cut, 1 by 2 in y and z, and not that of the tool's larger 3 by 4
    // rectangle.
    EXPECT_EQ(slice->bounds2D(), (BoundingBox2D{0, 0, 1, 2, false}));
    EXPECT_EQ(slice->valueRange(0), std::make_pair(1e15, 1e17));

    // Current: nothing recomputed.
    Fakes::log().clear();
    Slice* again = nullptr;
    // The tool is no longer stale, so a second cut must leave its log empty.
    ASSERT_EQ(Slice::create(scene.get(), scene->structureObject(), &tool, &again, false).kind(), 8);
    delete again;
    EXPECT_EQ(Fakes::countLog("cutplaneTool"), 0);

    // A plane beside the structure: "Empty Planar Structure", the pointer untouched.
    const double away[4] = {1, 0, 0, -9};
    std::copy(away, away + 4, Fakes::knobs().toolPlane);
    // Marks the tool stale so that it picks up the new plane x = 9; otherwise it would go on
    // cutting at x = 0.5.
    tool.mPlaneStale = true;
    // An address that is only compared and not dereferenced. Had create written null or a new
    // slice on failure, the last check would show it.
    Slice* untouched = reinterpret_cast<Slice*>(0x1);
    const QKor::Error::Status empty = Slice::create(scene.get(), scene->structureObject(), &tool, &untouched, false);
    EXPECT_EQ(empty.kind(), 4);
    EXPECT_EQ(empty.code(), 11);
    EXPECT_STREQ(empty.title(), "Empty Planar Structure");
    EXPECT_STREQ(empty.text(), "The 3D Planar Structure is empty");
    EXPECT_EQ(untouched, reinterpret_cast<Slice*>(0x1));
}

TEST_F(SliceTest, TheSceneCutsThroughTheSliceTable)
{
    auto scene = loaded();
    planeXHalf();
    CutplaneSettings settings;
    // The scene itself reaches the slice code through the table installed in SetUp: this call
    // makes the slice, and removeCutplane below drops it.
    scene->setCutplane(settings);
    ASSERT_TRUE(scene->slice());
    EXPECT_EQ(scene->slice()->planar->triangles.size(), 16u);
    scene->slice()->setHidden(true);
    // True because the slice was hidden the line before; its reset has to reach the slice as well
    // as the scene.
    EXPECT_TRUE(scene->resetDefaults());
    EXPECT_FALSE(scene->slice()->hidden);
    scene->removeCutplane();
    EXPECT_EQ(scene->slice(), nullptr);
}

TEST_F(SliceTest, VectorComponentsAndTheirSwap)
{
    auto scene = loaded();
    CObjectStruct& structure = *scene->structureObject();
    VectorSetParameters p;
    // Three different counts, so a count paired with the wrong component cannot pass unnoticed.
    p.nx = 4;
    p.ny = 5;
    p.nz = 6;
    p.quantityName = "Velocity";
    // Only the first region of the first material is selected, which gives the region set {0}
    // checked below.
    p.regions = {structure.materials()[0]->regions()[0]};
    structure.setVectorSetObject(new Fakes::FakeVectorSet(&structure, p));
    planeXHalf();
    struct Case {
        int components;
        bool swap;
        int first, second, firstCount, secondCount;
    };
    // Component setting 7 stands for values outside the known ones and must act like 0. With the
    // swap, setting 2 changes from components 1 and 2 with 5 and 6 samples to 2 and 1 with 6 and
    // 5.
    const Case cases[] = {{0, false, 0, 1, 4, 5}, {1, false, 0, 2, 4, 6}, {2, false, 1, 2, 5, 6},
                          {7, false, 0, 1, 4, 5}, {2, true, 2, 1, 6, 5},  {0, true, 1, 0, 5, 4}};
    for (const Case& c : cases) {
        Fakes::FakeCutplaneTool tool(scene.get(), BoundingBox(), CutplaneSettings());
        tool.mSettings.vectorComponents = c.components;
        tool.mSettings.swapXY = c.swap;
        Slice* made = nullptr;
        ASSERT_EQ(Slice::create(scene.get(), &structure, &tool, &made, false).kind(), 8);
        std::unique_ptr<Slice> slice(made);
        ASSERT_TRUE(slice->vectorField) << c.components;
        const SliceVectorField& f = *slice->vectorField;
        EXPECT_EQ(f.firstComponent, c.first) << c.components << c.swap;
        EXPECT_EQ(f.secondComponent, c.second);
        EXPECT_EQ(f.firstCount, c.firstCount);
        EXPECT_EQ(f.secondCount, c.secondCount);
        EXPECT_EQ(f.regionSet, (std::set<int32_t>{0}));
        EXPECT_EQ(f.name, "Velocity");
    }
    // A hidden vector set gives no field.
    structure.vectorSet()->setHidden(true);
    Fakes::FakeCutplaneTool tool(scene.get(), BoundingBox(), CutplaneSettings());
    Slice* made = nullptr;
    ASSERT_EQ(Slice::create(scene.get(), &structure, &tool, &made, false).kind(), 8);
    std::unique_ptr<Slice> slice(made);
    EXPECT_EQ(slice->vectorField, nullptr);
}

TEST_F(SliceTest, VectorGridInThePlaneAndInTheVolume)
{
    // A rectangle (0,0)-(4,6) of two triangles with a vector (1, 1, 0) at its corners.
    source.reset(new GDBStructure);
    new GDBRegion(source.get(), "r", 0, 3, false, 0);
    auto* m = new GDBMaterial;
    m->materialCode = 3;
    source->materials.push_back(m);
    // Three scalars linked by their last argument, 8 to 9 to 240 and then -1. They must come out
    // as one vector quantity, which the fields below look up as "V".
    source->impurities.push_back(new GDBImpurity(0, 8, "V X", QString(), false, 9));
    source->impurities.push_back(new GDBImpurity(1, 9, "V Y", QString(), false, 240));
    source->impurities.push_back(new GDBImpurity(2, 240, "V Z", QString(), false, -1));
    auto* planar = new GDBPlanarStructVolumeMesh(*source, kZZero, {1, 0, 0}, {0, 1, 0});
    // The corners are added in order and get the point indices 0 to 3 that the two triangles use.
    // They share the diagonal from 0 to 2.
    for (const Point3d& q : {Point3d{0, 0, 0}, Point3d{4, 0, 0}, Point3d{4, 6, 0}, Point3d{0, 6, 0}}) {
        auto* set = new GDBValueSet;
        set->region = 0;
        set->values = {1, 1, 0};
        planar->findOrAddPoint(q)->addValueSet(set);
    }
    planar->addTriangle(0, 1, 2, 0);
    planar->addTriangle(0, 2, 3, 0);
    planar->buildRegions(*source);
    planar->collectRegionTriangles();
    // The fields below only borrow the planar structure. Declared before them, this owner is
    // destroyed after them.
    std::unique_ptr<GDBPlanarStruct> owned(planar);
    ASSERT_EQ(planar->vectorQuantities.size(), 1u);

    // Two samples along u and three along v cut the 4 by 6 rectangle into cells of 2 by 2, whose
    // centres are listed below with v running fastest.
    SliceVectorField field(nullptr, planar, 0, 1, 2, 3, "V", 2, Qt::red, 1, 0.5, 0.25, 1, {0});
    const std::vector<std::pair<double, double>> expected = {{1, 1}, {1, 3}, {1, 5}, {3, 1}, {3, 3}, {3, 5}};
    EXPECT_EQ(field.planeSamples.positions, expected);
    // The diagonal of a 4 by 6 box is sqrt(52), and the counts add up to 5, so the length is about
    // 2.88.
    const double L = 2 * std::sqrt(52.0) / 5;
    ASSERT_EQ(field.planeSamples.glyphs.size(), 6u);
    for (const PlaneVectorGlyph& g : field.planeSamples.glyphs) {
        // The vector is the same at each corner, so each sample equals the maximum and gets the
        // full glyph length and colour parameter 1.
        EXPECT_NEAR(std::hypot(g.vector[0], g.vector[1]), L, 1e-12);
        EXPECT_FLOAT_EQ(g.colourParameter, 1.0f);
    }
    EXPECT_EQ(field.glyphRadius, 0.5);
    EXPECT_EQ(field.glyphLength, 0.25);
    // Without the structure object no volume samples are made.
    EXPECT_TRUE(field.volumeSamples.glyphs.empty());
    // A region set without the region, or an unknown name: nothing at all.
    SliceVectorField other(nullptr, planar, 0, 1, 2, 3, "V", 2, Qt::red, 1, 0.5, 0.25, 1, {4});
    EXPECT_TRUE(other.planeSamples.glyphs.empty());
    // An unknown name ends the sampling before the grid is laid out, so the positions are empty as
    // well as the glyphs.
    SliceVectorField unknown(nullptr, planar, 0, 1, 2, 3, "W", 2, Qt::red, 1, 0.5, 0.25, 1, {0});
    EXPECT_EQ(unknown.vectorQuantity, nullptr);
    EXPECT_TRUE(unknown.planeSamples.positions.empty());

    // All zero in the plane: emptied without a word.
    for (GDBPlanarPoint* q : planar->points)
        q->valueSets[0]->values = {0, 0, 0};
    // The values were changed in place, so a new field is needed to sample them. A maximum of zero
    // clears its glyphs, and the last line checks that none of these cases raised a geometry
    // error.
    SliceVectorField zero(nullptr, planar, 0, 1, 2, 3, "V", 2, Qt::red, 1, 0.5, 0.25, 1, {0});
    EXPECT_TRUE(zero.planeSamples.glyphs.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliceTest, TheVolumeSamplesFollowThePlaneGlyphs)
{
    auto scene = loaded();
    CObjectStruct& structure = *scene->structureObject();
    VectorSetParameters p;
    p.nx = 3;
    p.ny = 4;
    p.nz = 5;
    p.quantityName = "Velocity";
    // Selects the regions of all materials, so the region filter removes no sample and the count
    // below depends on the grid alone.
    for (CObjectMaterial* material : structure.materials())
        for (CObjectRegion* region : material->regions())
            p.regions.push_back(region);
    // The fake vector set returns this as its volume length. It shows that the set's own length is
    // used and not the one worked out from the plane grid.
    Fakes::knobs().vectorVolumeLength = 0.125;
    structure.setVectorSetObject(new Fakes::FakeVectorSet(&structure, p));
    planeXHalf();
    Fakes::FakeCutplaneTool tool(scene.get(), BoundingBox(), CutplaneSettings());
    // Setting 2 picks components 1 and 2 with their counts 4 and 5, which makes the 20 samples
    // expected below.
    tool.mSettings.vectorComponents = 2;
    Slice* made = nullptr;
    ASSERT_EQ(Slice::create(scene.get(), &structure, &tool, &made, false).kind(), 8);
    std::unique_ptr<Slice> slice(made);
    ASSERT_TRUE(slice->vectorField);
    const SliceVectorField& f = *slice->vectorField;
    // Y and Z counts over (0,0)-(1,2): every position lies in a triangle.
    ASSERT_EQ(f.planeSamples.glyphs.size(), 20u);
    ASSERT_EQ(f.volumeSamples.glyphs.size(), 20u);
    EXPECT_EQ(f.volumeSamples.length, 0.125);
    for (size_t k = 0; k < 20; ++k) {
        const VolumeVectorGlyph& g = f.volumeSamples.glyphs[k];
        // The glyph positions pass through a single-precision matrix on their way back to space,
        // so the tolerance is wider than for the vectors.
        EXPECT_NEAR(g.position.x, 0.5, 1e-6);
        // The velocity (1, 2, 3) scaled to the set's own length.
        EXPECT_NEAR(g.vector[2] / g.vector[0], 3.0, 1e-9);
        EXPECT_NEAR(std::sqrt(g.vector[0] * g.vector[0] + g.vector[1] * g.vector[1] + g.vector[2] * g.vector[2]),
                    0.125, 1e-12);
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(SliceTest, ExportWritesTheFileOrSaysWhy)
{
    auto slice = sliceOf({{3, "a", false}, {1, "b", false}});
    const QString path = dir.filePath("slice.str");
    ASSERT_EQ(slice->exportStructure(path).kind(), 8);
    // Reads the file back instead of trusting the status: one triangle for each of the two
    // hand-made regions.
    KDBStructure s;
    ASSERT_TRUE(s.readFile(QFile::encodeName(path).constData()));
    EXPECT_EQ(s.triangleCount(), 2);
    EXPECT_EQ(s.regionCount(), 2);

    // The folder does not exist, so the check before writing answers with the system's text for
    // ENOENT, and the folder must not be created on the way.
    const QString missing = dir.filePath("none/slice.str");
    const QKor::Error::Status status = slice->exportStructure(missing);
    EXPECT_EQ(status.code(), 8);
    EXPECT_STREQ(status.title(), "Can Not Write File");
    EXPECT_EQ(std::string(status.text()),
              "Unable to write to the file\n\"" + missing.toStdString() + "\".\nNo such file or directory");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));

    // A path that is a folder: the writable folder check passes, the write does not.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_EQ(slice->exportStructure(dir.filePath("folder")).code(), 8);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    // Only slice.str may be left as a file. Hidden files are counted too, so a leftover from the
    // failed write would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A bare file name goes to the working folder.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Without a slash in the path the folder check falls back to ".", here the temporary folder.
    EXPECT_EQ(slice->exportStructure("bare.str").kind(), 8);
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(here);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("bare.str")));
}

} // namespace
