// Ray traces and their container on a small structure with ray segments:
// grouping by beam and wavelength with its tolerances, names and colours,
// undoable setters, create and delete steps, hidden states, reset, copies,
// and the line and tube vertices with the tube radius.
#include <zp3d/render/line_set.h>
#include <zp3d/render/ray_traces.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/plotutils/palettes.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

// Plain input for load(), which turns a list of these into GDBRaySegment objects. The vertex test
// also uses it to hold expected end points, with beam and wavelength left at 0 because just the
// geometry is compared there.
struct Segment {
    int beam;
    double wavelength;
    Point3d start, end;
};

// load() must come before structure(), container() and ray(), which go through the scene and find
// no structure in it until then. The host is declared before the scene, which receives its
// address, so both the member order and TearDown destroy the scene first.
struct RayTest : ::testing::Test {
    Fakes::FakeSceneHost host;
    NeighbourFactories previous;
    std::unique_ptr<Scene> scene;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // Starts from the factories now installed and replaces one entry, so the others stay as
        // they were. The scene is made after the switch, and the table that was active before is
        // kept for TearDown.
        NeighbourFactories f = neighbourFactories();
        f.rayContainer = &makeRayContainer;
        previous = setNeighbourFactories(f);
        scene = std::make_unique<Scene>(&host);
    }
    void TearDown() override
    {
        // The scene goes while the ray factory and the settings it was used with are still in
        // place. The earlier factories return afterwards, so the change does not leak into later
        // tests.
        scene.reset();
        setNeighbourFactories(previous);
        Zp5d::Settings::resetAll();
    }

    // A cube of six tetrahedra with the segments; the structure object joins the scene.
    CObjectStruct* load(const std::vector<Segment>& segments)
    {
        std::unique_ptr<KDBStructure> s = Fixtures::tetcube(1, true);
        GDBStructure* g = nullptr;
        GDBStructure::createFromStructure("/tmp/run/rays.str", *s, nullptr, &g);
        EXPECT_NE(g, nullptr);
        // The segments are appended in the order given and before the structure object is made,
        // because its ray container is built from them. A ray's segments() can therefore be
        // compared with positions in the test's own list.
        for (const Segment& seg : segments) {
            auto* r = new GDBRaySegment;
            r->beamId = seg.beam;
            r->wavelength = seg.wavelength;
            r->start = seg.start;
            r->end = seg.end;
            g->raySegments.push_back(r);
        }
        return new CObjectStruct(scene.get(), g, host.journal());
    }
    // The cast of a null pointer is null, so a structure without rays can be tested through
    // container(). ray() follows the pointer unchecked and needs a container.
    CRayContainerObject* container() { return static_cast<CRayContainerObject*>(structure()->rayContainer()); }
    CObjectStruct* structure() { return scene->structureObject(); }
    CRayTraceObject* ray(size_t i) { return container()->rayAt(i); }
    Zp5d::Journal::CJournal& journal() { return host.mJournal; }
};

// The two segments of beam 1 at 500 are separated by one of beam 0, so grouping has to gather
// segments that are not neighbours in the list.
const std::vector<Segment> kThreeSegments = {
    {1, 500.0, {0, 0, 0}, {1, 1, 1}},
    {0, 600.0, {0, 0, 1}, {1, 0, 0}},
    {1, 500.0, {1, 1, 1}, {1, 1, 0}},
};

TEST_F(RayTest, GroupingByBeamThenWavelength)
{
    load(kThreeSegments);
    ASSERT_NE(container(), nullptr);
    ASSERT_EQ(container()->traces().size(), 2u);
    EXPECT_EQ(ray(0)->beam(), 0);
    EXPECT_EQ(ray(0)->wavelength(), 600.0);
    EXPECT_EQ(ray(0)->name(), "Ray Trace #1");
    // The segment of beam 0 sits at position 1 of the list, yet its ray comes first: rays are
    // ordered by beam, not by first appearance, and the numbers in the names follow that order.
    EXPECT_EQ(ray(0)->segments(), std::vector<uint32_t>({1}));
    EXPECT_EQ(ray(1)->beam(), 1);
    EXPECT_EQ(ray(1)->name(), "Ray Trace #2");
    EXPECT_EQ(ray(1)->segments(), std::vector<uint32_t>({0, 2}));
    EXPECT_EQ(ray(0)->colour(), Zp5d::wavelengthToColor(600.0f));
    EXPECT_EQ(ray(1)->colour(), Zp5d::wavelengthToColor(500.0f));
    EXPECT_EQ(ray(0)->type(), ObjectRayTrace);
    EXPECT_EQ(container()->type(), ObjectRayContainer);
    EXPECT_EQ(container()->name(), "Ray Traces");
    EXPECT_EQ(ray(0)->drawMode(), Lines);
    EXPECT_EQ(ray(0)->thickness(), 1);

    // The first segment already runs from corner to corner of the unit cube and the other end
    // points lie within it, so the box goes from 0 to 1 on each axis.
    const BoundingBox box = container()->boundingBox();
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.minimum(), (Point3d{0, 0, 0}));
    EXPECT_EQ(box.maximum(), (Point3d{1, 1, 1}));
}

TEST_F(RayTest, WavelengthTolerance)
{
    // The cases bracket the tolerance on both sides of 500: at a distance of 0.00005 the two
    // segments of beam 3 share a ray, at 0.0002 they get one each.
    struct Case {
        double second;
        size_t traces;
    } cases[] = {{500.0 + 5e-5, 1}, {500.0 - 5e-5, 1}, {500.0 + 2e-4, 2}, {500.0 - 2e-4, 2}};
    for (const Case& c : cases) {
        // A new scene for each case keeps the structure loaded for the previous one out of the
        // count.
        scene = std::make_unique<Scene>(&host);
        load({{3, 500.0, {0, 0, 0}, {1, 0, 0}}, {3, c.second, {0, 0, 0}, {0, 1, 0}}});
        ASSERT_NE(container(), nullptr);
        EXPECT_EQ(container()->traces().size(), c.traces) << c.second;
        // The merged ray keeps exactly 500.0, also when the second segment has 499.99995, so the
        // value is neither an average nor the smaller of the two.
        if (c.traces == 1) {
            EXPECT_EQ(ray(0)->wavelength(), 500.0); // the first segment's
        }
    }
    scene = std::make_unique<Scene>(&host);
    // Without segments there is no container at all, rather than an empty one, so users of
    // rayContainer() must expect null.
    load({});
    EXPECT_EQ(structure()->rayContainer(), nullptr);
}

TEST_F(RayTest, SettersRecordChangesOnlyAndMarkTheModels)
{
    load(kThreeSegments);
    journal().startRecording();
    CRayTraceObject* r = ray(0);
    // Clears whatever loading left in the flag, so that it answers for the setters below.
    scene->setRegionsChanged(false);

    // Equal values: nothing recorded, nothing marked.
    r->SetColor(r->colour());
    r->SetName(r->name());
    r->SetHidden(false);
    r->SetThickness(1);
    r->SetRayDrawMode(Lines);
    // A transaction without steps leaves nothing to undo, so this shows that the setters compare
    // the old and new values before they record.
    journal().commitTransaction("none");
    EXPECT_FALSE(journal().canUndo());
    EXPECT_FALSE(scene->regionsChanged());

    r->SetColor(QColor(1, 2, 3));
    r->SetName("beam");
    r->SetHidden(true);
    r->SetThickness(4);
    r->SetRayDrawMode(Cylinder);
    // The five changes form one transaction, which is why a single undo takes them all back and a
    // single redo applies them again.
    journal().commitTransaction("all");
    EXPECT_TRUE(scene->regionsChanged());
    journal().undo();
    EXPECT_EQ(r->colour(), Zp5d::wavelengthToColor(600.0f));
    EXPECT_EQ(r->name(), "Ray Trace #1");
    EXPECT_FALSE(r->isHidden());
    EXPECT_EQ(r->thickness(), 1);
    EXPECT_EQ(r->drawMode(), Lines);
    journal().redo();
    EXPECT_EQ(r->colour(), QColor(1, 2, 3));
    EXPECT_EQ(r->name(), "beam");
    EXPECT_TRUE(r->isHidden());
    EXPECT_EQ(r->thickness(), 4);
    EXPECT_EQ(r->drawMode(), Cylinder);

    // Reset brings everything back, and a second reset changes nothing.
    r->setSelected(true);
    // The result tells whether anything changed. The colour returns to the one derived from
    // wavelength 600, and the selection is dropped along with the display attributes.
    EXPECT_TRUE(r->ResetDisplay());
    EXPECT_FALSE(r->isSelected());
    EXPECT_EQ(r->colour(), Zp5d::wavelengthToColor(600.0f));
    EXPECT_EQ(r->drawMode(), Lines);
    EXPECT_EQ(r->thickness(), 1);
    EXPECT_FALSE(r->isHidden());
    journal().commitTransaction("reset");
    journal().startRecording();
    EXPECT_FALSE(container()->ResetDisplay());
    journal().commitTransaction("nothing");
    // The empty transaction was not stored, so the step on top is still the earlier one.
    EXPECT_EQ(journal().undoLabel(), "reset");
}

TEST_F(RayTest, CreateAndDeleteSteps)
{
    load(kThreeSegments);
    journal().startRecording();
    // The constructor itself puts the ray into the container, and with a journal passed it also
    // records the create step.
    auto* made = new CRayTraceObject(7, 800.0, container(), &journal());
    journal().commitTransaction("create");
    ASSERT_EQ(container()->traces().size(), 3u);
    EXPECT_EQ(ray(2), made);
    // The id is noted while the object exists: undo destroys it, and redo makes another ray under
    // the same id. The old pointer must not be used after the undo, so the ray is fetched again.
    const unsigned id = Zp5d::Journal::CMapper<CRayTraceObject>::id(made);

    journal().undo();
    EXPECT_EQ(container()->traces().size(), 2u);
    EXPECT_EQ(Zp5d::Journal::CMapper<CRayTraceObject>::find(id), nullptr);
    journal().redo();
    ASSERT_EQ(container()->traces().size(), 3u);
    CRayTraceObject* again = ray(2);
    EXPECT_EQ(Zp5d::Journal::CMapper<CRayTraceObject>::find(id), again);
    EXPECT_EQ(again->beam(), 7);
    EXPECT_EQ(again->wavelength(), 800.0);
    // As specified, the re-created ray trace has no name and no segments.
    EXPECT_TRUE(again->name().isEmpty());
    EXPECT_TRUE(again->segments().empty());

    // An equal ray trace is not listed twice.
    auto* twin = new CRayTraceObject(7, 800.0 + 1e-8, container(), nullptr);
    // For the same beam 800.00000001 counts as equal to 800, so the twin exists without being
    // listed. Its destructor must then leave the listed equal ray alone.
    EXPECT_EQ(container()->traces().size(), 3u);
    delete twin;
    EXPECT_EQ(container()->traces().size(), 3u);
}

TEST_F(RayTest, DestroyingTheContainerRecordsOneDeletePerRay)
{
    using Mapper = Zp5d::Journal::CMapper<CRayTraceObject>;
    load(kThreeSegments);
    // The ids have to be read before the container goes, because it takes its rays with it.
    const unsigned ids[2] = {Mapper::id(ray(0)), Mapper::id(ray(1))};
    journal().startRecording();
    // Deleting the container also clears the structure's pointer to it, which would otherwise
    // dangle.
    delete structure()->rayContainer();
    EXPECT_EQ(structure()->rayContainer(), nullptr);
    journal().commitTransaction("gone");
    for (unsigned id : ids)
        EXPECT_EQ(Mapper::find(id), nullptr);
    // Each delete step brings its ray trace back under its id (outside any
    // container, which is gone); redo deletes them again.
    journal().undo();
    for (unsigned id : ids)
        EXPECT_NE(Mapper::find(id), nullptr);
    journal().redo();
    for (unsigned id : ids)
        EXPECT_EQ(Mapper::find(id), nullptr);
}

TEST_F(RayTest, ContainerHiddenStates)
{
    load(kThreeSegments);
    CRayContainerObject* c = container();
    // The display mode hides ray traces at first.
    EXPECT_FALSE(c->isShownInBrowser());
    // The container counts as hidden here although neither ray is. A setHidden call in this state
    // is dropped, not kept for later: once the display mode shows ray traces, the container is
    // visible.
    EXPECT_TRUE(c->isHidden());
    c->setHidden(true);
    EXPECT_FALSE(ray(0)->isHidden()); // nothing happens while not shown

    scene->displayMode()->setRayTraceDisplayOn(true);
    EXPECT_TRUE(c->isShownInBrowser());
    EXPECT_FALSE(c->isHidden());
    // Hiding one of the two rays leaves the container visible; it counts as hidden once both are.
    // Showing the container again reaches both rays.
    ray(0)->SetHidden(true);
    EXPECT_FALSE(c->isHidden());
    ray(1)->SetHidden(true);
    EXPECT_TRUE(c->isHidden());
    c->setHidden(false);
    EXPECT_FALSE(ray(0)->isHidden());
    EXPECT_FALSE(ray(1)->isHidden());
    EXPECT_NE(c->icon(), nullptr);
    EXPECT_NE(ray(0)->icon(), nullptr);
    // Pixmaps are compared by address, so the shown and hidden states need two separate pixmap
    // objects.
    const QPixmap* shown = ray(0)->icon();
    ray(0)->SetHidden(true);
    EXPECT_NE(ray(0)->icon(), shown);
}

TEST_F(RayTest, CloneCopiesEveryRay)
{
    load(kThreeSegments);
    // A thickness other than the default 1 shows that the clone takes over display state instead
    // of making fresh rays from the segments.
    ray(1)->SetThickness(3);
    std::unique_ptr<CObjectRayContainer> copy(container()->Clone(structure(), nullptr));
    ASSERT_EQ(copy->traces().size(), 2u);
    auto* r = static_cast<CRayTraceObject*>(copy->traces()[1]);
    EXPECT_EQ(r->thickness(), 3);
    EXPECT_EQ(r->segments(), std::vector<uint32_t>({0, 2}));
    EXPECT_EQ(r->name(), "Ray Trace #2");
    // The copy's structure is not told about it: the original stays in place.
    copy.reset();
    EXPECT_NE(structure()->rayContainer(), nullptr);
}

TEST(RayTubeRadius, Table)
{
    BoundingBox empty;
    // For an empty box the radius depends on the thickness alone: going from 1 to 5 adds 1.0, or
    // 0.25 a step on average.
    EXPECT_FLOAT_EQ(rayTubeRadius(empty, 1), 0.5f);
    EXPECT_FLOAT_EQ(rayTubeRadius(empty, 5), 1.5f);
    const BoundingBox box = BoundingBox::fromCorners({0, 0, 0}, {2, 2, 1});
    // Floats near 0.013 lie about 1e-9 apart, so a tolerance of 1e-8 leaves room for rounding but
    // not for a different formula.
    EXPECT_NEAR(rayTubeRadius(box, 2), 0.013125, 1e-8);
}

TEST_F(RayTest, LineAndTubeVertices)
{
    // One slanted segment of length 3, one of length zero, one along -Z and one along +Z, all in a
    // single ray. The last two are the directions where turning the tube from the z axis has no
    // unique rotation axis.
    load({{0, 500.0, {0, 0, 0}, {1, 2, 2}},
          {0, 500.0, {1, 1, 1}, {1, 1, 1}},
          {0, 500.0, {0, 0, 3}, {0, 0, 1}},
          {0, 500.0, {0, 0, 0}, {0, 0, 2}}});
    CRayTraceObject* r = ray(0);
    std::vector<VertexP> lines;
    r->BuildLineVertices(lines);
    // Four segments give two vertices each, start before end, so vertex 1 is the end (1, 2, 2) and
    // vertices 2 and 3 are the two equal ends of the second segment.
    ASSERT_EQ(lines.size(), 8u); // the zero-length segment too
    EXPECT_EQ(lines[1].y, 2.0f);
    EXPECT_EQ(lines[2].x, lines[3].x);

    const float radius = 0.25f;
    std::vector<VertexPN> tube;
    r->BuildTubeVertices(tube, radius);
    // A segment without length has no direction to build a tube along. Skipping it closes the gap,
    // so block k of 360 vertices belongs to entry k of the list below, which leaves that segment
    // out.
    ASSERT_EQ(tube.size(), 3u * 360u); // none for the zero-length segment
    const Segment segs[3] = {{0, 0, {0, 0, 0}, {1, 2, 2}}, {0, 0, {0, 0, 3}, {0, 0, 1}}, {0, 0, {0, 0, 0}, {0, 0, 2}}};
    for (int k = 0; k < 3; ++k) {
        const Point3d a = segs[k].start;
        Point3d d = Point3d::subtract(segs[k].end, a);
        const double length = std::sqrt(Point3d::dot(d, d));
        d = Point3d::scale(d, 1.0 / length);
        for (int i = 0; i < 360; ++i) {
            const VertexPN& v = tube[size_t(k * 360 + i)];
            // Splits the offset from the start into a part along the unit direction and a part
            // across it. The part across may be less than the radius, since a disc also has
            // vertices nearer the axis, and the part along must stay between 0 and the segment's
            // length.
            const Point3d q = Point3d::subtract({v.x, v.y, v.z}, a);
            const double along = Point3d::dot(q, d);
            const Point3d radial = Point3d::subtract(q, Point3d::scale(d, along));
            EXPECT_LE(std::sqrt(Point3d::dot(radial, radial)), radius + 1e-6);
            EXPECT_GE(along, -1e-5);
            EXPECT_LE(along, length + 1e-5);
        }
        // The start disc's normals point along the segment.
        for (int i = 0; i < 90; ++i) {
            const VertexPN& v = tube[size_t(k * 360 + i)];
            EXPECT_NEAR(v.nx, d.x, 1e-6);
            EXPECT_NEAR(v.ny, d.y, 1e-6);
            EXPECT_NEAR(v.nz, d.z, 1e-6);
        }
    }
    // -Z is half a turn about y: the unit disc's rim point (1, 0) goes to (-r, 0).
    const VertexPN& rim = tube[360 + 1];
    EXPECT_NEAR(rim.x, -radius, 1e-6);
    EXPECT_NEAR(rim.y, 0.0f, 1e-6);
    EXPECT_NEAR(rim.z, 3.0f, 1e-6);
    // +Z is not turned at all.
    const VertexPN& plus = tube[720 + 1];
    EXPECT_NEAR(plus.x, radius, 1e-6);
    EXPECT_NEAR(plus.z, 0.0f, 1e-6);
}

} // namespace
