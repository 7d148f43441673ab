// Probing by click and by position on small structures built in memory:
// which element or face is found (interior points, shared faces, nodes,
// tolerances, flat tetrahedra, prism diagonals, surfaces), the nodes and
// values the probe window lists, and what every failure leaves behind.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/probe_picking.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Answers face picks from a script.
class PickingView : public View {
public:
    using View::View;
    // The position is ignored, so a test sets what lies under the mouse through nextObject.
    CObject* pickObject(const QPoint&) override { return nextObject; }
    // Writes the point even when nextFace is null, so callers must go by the returned face. The
    // snap flag is kept so that a test can see what was passed down.
    GDBFace* pickFaceAt(const QPoint&, CObjectRegion*, bool snap, Point3d& point) override
    {
        lastSnap = snap;
        point = nextPoint;
        return nextFace;
    }
    CObject* nextObject = nullptr;
    GDBFace* nextFace = nullptr;
    Point3d nextPoint{0.25, 0.5, 0.0};
    bool lastSnap = false;
};

// Gives each test fresh settings, fake neighbours and overlays, and short ways from a view to its
// geometry, regions and quantities. The probe state belongs to the view, so references to it end
// with the view.
struct ProbeTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // The database structure is freed on return; from then on the tests work on the geometry that
    // the scene built from it.
    std::unique_ptr<PickingView> load(std::unique_ptr<KDBStructure> s)
    {
        auto view = std::make_unique<PickingView>(&manager, 100, 100);
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/probe.str", s.get(), nullptr));
        return view;
    }
    static CObjectStruct& structureOf(View& v) { return *v.scene()->structureObject(); }
    static GDBStructure& geometryOf(View& v) { return *structureOf(v).geometry(); }
    // Both indices are used unchecked, so the material and region must exist. Material 1 with the
    // default index gives the second region of cube2.
    static CObjectRegion* regionObject(View& v, int material, int index = 0)
    {
        return structureOf(v).materials()[size_t(material)]->regions()[size_t(index)];
    }
    // The answer can be negative when the name is not found, so check it before using it as an
    // index.
    static int32_t quantity(View& v, const char* name) { return geometryOf(v).impurityIndex(name, false); }
};

// Potential is x on the tetrahedron cubes: the barycentric blend of the
// node values reproduces it at any point inside.
double interpolated(const ProbeState& state, const GDBStructure& g, int q, const Point3d& p)
{
    // The state must hold an element; after a miss or on a surface structure this pointer is null.
    const GDBElement& e = *state.element;
    const Point3d* P[4];
    for (int i = 0; i < 4; ++i)
        P[i] = &g.nodes[size_t(e.node(i))]->position;
    double w[4];
    // The weights belong to the nodes in the order of P, which is the element's own order and the
    // one ProbeNodeValue uses, so weight i goes with value i.
    tetrahedronBarycentric(w, *P[0], *P[1], *P[2], *P[3], p);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += w[i] * ProbeNodeValue(state, q, i);
    return sum;
}

TEST_F(ProbeTest, PositionInsideTheTetrahedronCubes)
{
    auto view = load(Fixtures::tetcube(2, true));
    ProbeState& state = view->probePick();
    const int q = quantity(*view, "Potential");
    ASSERT_GE(q, 0);

    // A point strictly inside one of the unit cells and on no cube face, with three different
    // coordinates, so mixing up the axes would show.
    const Point3d p{0.3, 1.2, 0.7};
    ProbeAtPosition(state, p);
    ASSERT_TRUE(state.cell);
    ASSERT_TRUE(state.element);
    EXPECT_EQ(state.face, nullptr);
    EXPECT_TRUE(ProbeElementContains(geometryOf(*view), p, *state.element));
    EXPECT_EQ(ProbeNodeCount(state), 4);
    EXPECT_EQ(state.cell->nodes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const int32_t n = ProbeNodeIndex(state, i);
        EXPECT_EQ(n, state.element->node(i));
        // Potential equals x, so each listed value can be checked against the position of its
        // node. This catches values listed in another order than the nodes.
        EXPECT_DOUBLE_EQ(ProbeNodeValue(state, q, i), geometryOf(*view).nodes[size_t(n)]->position.x);
    }
    // Blending node values that equal x must give the x of the point, 0.3, up to rounding.
    EXPECT_NEAR(interpolated(state, geometryOf(*view), q, p), 0.3, 1e-12);
    ASSERT_TRUE(state.marker);
    EXPECT_EQ(state.marker->x, 0.3);
    EXPECT_EQ(state.marker->size, 1.0);
    EXPECT_TRUE(state.marker->dirty);
    EXPECT_FALSE(state.marker->hidden);
    EXPECT_FALSE(state.regionName.isNull());

    // Node numbers past the cell, and quantities past the values, read 0.
    EXPECT_EQ(ProbeNodeIndex(state, 4), 0);
    EXPECT_EQ(ProbeNodeValue(state, q, 4), 0.0);
    EXPECT_EQ(ProbeNodeValue(state, 1000, 0), 0.0);
    EXPECT_EQ(ProbeNodeValue(state, -1, 0), 0.0);
}

TEST_F(ProbeTest, TheProbeViewKeepsItsOwnCopies)
{
    auto view = std::make_unique<PickingView>(&manager, 100, 100);
    std::unique_ptr<KDBStructure> s = Fixtures::tetcube(1, true);
    ASSERT_TRUE(view->scene()->loadStructure("/tmp/run/probe.str", s.get(), nullptr));
    ProbeState& state = view->probePick();
    ProbeAtPosition(state, {0.5, 0.25, 0.25});
    ASSERT_TRUE(state.cell);
    ProbeViewData data;
    data.take(state);
    ASSERT_FALSE(data.isEmpty());
    const BoundingBox box = state.cell->boundingBox();
    // The copy's marker is scaled to the cell, a tenth of the box radius, whereas the marker in
    // the state has size 1.
    EXPECT_DOUBLE_EQ(data.marker->size, 0.1 * box.radius());
    EXPECT_TRUE(data.marker->valid);
    EXPECT_EQ(data.marker->x, 0.5);
    // Counted now because the next probe frees this cell.
    const size_t nodes = state.cell->nodes.size();

    // The next probe and the end of the 3D view free the state's cell; the
    // copies stay whole.
    ProbeAtPosition(state, {9, 9, 9});
    // The state lives in the view, so it must not be touched after this line; the remaining checks
    // use the copies alone.
    view.reset();
    EXPECT_EQ(data.cell->nodes.size(), nodes);
    EXPECT_EQ(data.cell->faces.size(), 4u);
    // Taking an empty state clears the earlier copies instead of keeping the last good ones.
    data.take(ProbeState());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(data.marker);
}

TEST_F(ProbeTest, AClickRefreshesTheWindowAndTheMarkerAfterEveryProbe)
{
    // Mouse clicks reach probing through the registry, so the real function is put there; the
    // other tests call it directly.
    Zp5d::registry().provide<ProbeAtPickKind>(&ProbeAtPick);
    auto view = load(Fixtures::tetcube(1, true));
    view->triggerAction(Action::ToolsProbe, true);
    CObjectRegion* region = regionObject(*view, 0);
    view->nextObject = region;
    // Press and release at the same point make a click and not a drag. The log is cleared first,
    // so the returned count is the number of window refreshes caused by this one click.
    auto click = [&] {
        windowLog().clear();
        const QPoint at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        view->mousePressEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        view->mouseReleaseEvent(&release);
        const std::vector<std::string>& log = windowLog();
        return std::count(log.begin(), log.end(), std::string("Fill probe"));
    };

    // The scripted point is used as given, so the marker's y of 0.5 shows that it came from the
    // pick and not from the face's nodes.
    view->nextFace = geometryOf(*view).faces.front();
    view->nextPoint = {0.0, 0.5, 0.5};
    EXPECT_EQ(click(), 1);
    ASSERT_TRUE(view->probePick().cell);
    ASSERT_NE(view->scene()->probeMarker(), nullptr);
    EXPECT_EQ(view->scene()->probeMarker()->y, 0.5);

    // Nothing under the mouse: the window is refreshed all the same and the
    // scene's marker goes.
    view->nextFace = nullptr;
    EXPECT_EQ(click(), 1);
    EXPECT_FALSE(view->probePick().cell);
    EXPECT_EQ(view->scene()->probeMarker(), nullptr);

    // Not a region: no probe, no refresh.
    view->nextObject = nullptr;
    EXPECT_EQ(click(), 0);
}

TEST_F(ProbeTest, PositionTable)
{
    auto view = load(Fixtures::tetcube(2, true));
    struct Case {
        const char* what;
        Point3d p;
        bool found;
    } cases[] = {
        {"a node", {1.0, 1.0, 1.0}, true},
        {"a corner of the structure", {2.0, 2.0, 2.0}, true},
        {"a boundary face", {2.0, 0.5, 0.5}, true},
        {"outside by 1e-3", {2.001, 0.5, 0.5}, false},
        {"far outside", {3.0, 3.0, 3.0}, false},
    };
    for (const Case& c : cases) {
        // The state is shared by all cases, so the first miss comes after three hits and must
        // clear what they left.
        ProbeState& state = view->probePick();
        ProbeAtPosition(state, c.p);
        // Cell, marker and region name are set together or cleared together; a state with just
        // some of them would mislead the window.
        EXPECT_EQ(bool(state.cell), c.found) << c.what;
        EXPECT_EQ(bool(state.marker), c.found) << c.what;
        EXPECT_EQ(state.regionName.isNull(), !c.found) << c.what;
    }
}

TEST_F(ProbeTest, ElementTestTolerancesAndFlatTetrahedra)
{
    auto view = load(Fixtures::tetcube(1, true));
    GDBStructure& g = geometryOf(*view);
    const GDBElement& e = *g.elements.front();
    const Point3d a = g.nodes[size_t(e.node(0))]->position, b = g.nodes[size_t(e.node(1))]->position,
                  c = g.nodes[size_t(e.node(2))]->position;
    // The centre of the face (0, 1, 2), pushed out across it.
    const Point3d centre = Point3d::scale(Point3d::add(Point3d::add(a, b), c), 1.0 / 3.0);
    // The sign of this normal depends on the node order, so it is turned below if it points
    // towards the fourth node.
    Point3d n = Point3d::cross(Point3d::subtract(b, a), Point3d::subtract(c, a));
    // With unit length, the offsets below are true distances: 1e-11 is within the tolerance and
    // 1e-3 is beyond it.
    Point3d::normalize(n);
    const Point3d d = g.nodes[size_t(e.node(3))]->position;
    if (Point3d::dot(n, Point3d::subtract(d, a)) > 0)
        n = Point3d::scale(n, -1.0); // outward
    EXPECT_TRUE(ProbeElementContains(g, centre, e));
    EXPECT_TRUE(ProbeElementContains(g, Point3d::add(centre, Point3d::scale(n, 1e-11)), e));
    EXPECT_FALSE(ProbeElementContains(g, Point3d::add(centre, Point3d::scale(n, 1e-3)), e));
    // Flattened onto the plane of the other three nodes, it holds nothing.
    g.nodes[size_t(e.node(3))]->position = Point3d::scale(Point3d::add(a, b), 0.5);
    EXPECT_FALSE(ProbeElementContains(g, centre, e));
    EXPECT_FALSE(ProbeElementContains(g, a, e));
}

TEST_F(ProbeTest, SharedFaceGoesToTheFirstRegion)
{
    // Two cubes stacked along z meet at z = 1.
    auto view = load(Fixtures::cube2());
    ProbeState& state = view->probePick();
    // The point lies on the face between the cubes, so elements of both regions hold it and the
    // search order decides. Changing that order would change the region reported to the user.
    ProbeAtPosition(state, {0.5, 0.5, 1.0});
    ASSERT_TRUE(state.cell);
    const CObjectRegion* first = regionObject(*view, 0);
    EXPECT_EQ(state.region, first->geometryRegion());
    EXPECT_EQ(state.regionName, first->name());
    // The element has to come from the same region as the name, not from the neighbour across the
    // face.
    EXPECT_EQ(state.element->region(), first->geometryRegion()->id);
}

TEST_F(ProbeTest, PrismDiagonalsAndFacesOfVolumes)
{
    auto view = load(Fixtures::prism2());
    GDBStructure& g = geometryOf(*view);
    ProbeState& state = view->probePick();
    // Every point of the prisms' internal diagonal planes is found: the
    // centroid of each of the three tetrahedra's shared faces.
    const GDBElement& prism = *g.elements.front();
    // The node lists below assume a prism with six nodes, so the kind is checked first.
    ASSERT_EQ(prism.kind(), 1);
    auto at = [&](int i) { return g.nodes[size_t(prism.node(i))]->position; };
    // Three tetrahedra in a row share two faces, here the triangles (0, 1, 5) and (0, 4, 5). A
    // point on either must not fall through the gap that rounding could leave between neighbours.
    const Point3d diagonals[2] = {
        Point3d::scale(Point3d::add(Point3d::add(at(0), at(1)), at(5)), 1.0 / 3.0),
        Point3d::scale(Point3d::add(Point3d::add(at(0), at(4)), at(5)), 1.0 / 3.0),
    };
    for (const Point3d& p : diagonals) {
        EXPECT_TRUE(ProbeElementContains(g, p, prism));
        ProbeAtPosition(state, p);
        ASSERT_TRUE(state.element);
        EXPECT_EQ(ProbeNodeCount(state), 6);
    }

    // A click on a face of an element lists the element's six nodes.
    const GDBFace* face = nullptr;
    // Without a break the last matching face wins; any face of the prism would do.
    for (const GDBFace* f : g.faces)
        if (f->element() == prism.id())
            face = f;
    ASSERT_NE(face, nullptr);
    // ProbeAtPick takes the scene's region object, while the face knows just a region number, so
    // the object is looked up by that number.
    CObjectRegion* region = nullptr;
    for (CObjectMaterial* m : structureOf(*view).materials())
        for (CObjectRegion* r : m->regions())
            if (r->geometryRegion()->id == face->region())
                region = r;
    ASSERT_NE(region, nullptr);
    view->nextFace = const_cast<GDBFace*>(face);
    EXPECT_TRUE(ProbeAtPick(state, QPoint(5, 5), region, true));
    EXPECT_TRUE(view->lastSnap);
    ASSERT_TRUE(state.cell);
    EXPECT_EQ(state.face, face);
    EXPECT_EQ(ProbeNodeCount(state), 6);
    // A prism has two triangles and three quadrilaterals, so the cell is the whole element and not
    // the clicked face.
    EXPECT_EQ(state.cell->faces.size(), 5u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ProbeNodeIndex(state, i), prism.node(i));
}

TEST_F(ProbeTest, SurfaceOnlyStructuresAreFoundThroughTheirFaces)
{
    auto view = load(Fixtures::surfcube());
    GDBStructure& g = geometryOf(*view);
    // With no elements to search, the probe has to fall back on faces, which is the path tested
    // here.
    ASSERT_TRUE(g.elements.empty());
    const GDBFace& f = *g.faces.front();
    const Point3d a = g.nodes[size_t(f.node(0))]->position, b = g.nodes[size_t(f.node(1))]->position,
                  c = g.nodes[size_t(f.node(2))]->position;
    const Point3d inside = Point3d::scale(Point3d::add(Point3d::add(a, b), c), 1.0 / 3.0);
    // In the triangle's plane, beyond the side (b, c).
    const Point3d mid = Point3d::scale(Point3d::add(b, c), 0.5);
    // Relative to (a, b, c) this point has weights (-0.1, 0.55, 0.55). They still sum to 1, so it
    // is in the plane, but the negative one puts it outside the triangle.
    const Point3d beyond = Point3d::add(mid, Point3d::scale(Point3d::subtract(mid, a), 0.1));
    EXPECT_TRUE(ProbeFaceContains(g, inside, f));
    EXPECT_TRUE(ProbeFaceContains(g, a, f));
    EXPECT_FALSE(ProbeFaceContains(g, beyond, f));

    ProbeState& state = view->probePick();
    ProbeAtPosition(state, inside);
    ASSERT_TRUE(state.cell);
    EXPECT_EQ(state.element, nullptr);
    ASSERT_NE(state.face, nullptr);
    // The face found need not be f itself; it is enough that it contains the point.
    EXPECT_TRUE(ProbeFaceContains(g, inside, *state.face));
    EXPECT_EQ(ProbeNodeCount(state), state.face->nodeCount());
    // A cell made from a surface face holds that face alone, unlike the four faces of a
    // tetrahedron.
    EXPECT_EQ(state.cell->faces.size(), 1u);
}

TEST_F(ProbeTest, FailuresLeaveTheStateEmptyAndTheJournalAsItWas)
{
    auto view = load(Fixtures::tetcube(1, true));
    ProbeState& state = view->probePick();
    Zp5d::Journal::CJournal* journal = view->journal();
    ASSERT_NE(journal, nullptr);
    CObjectRegion* region = regionObject(*view, 0);
    GDBStructure& g = geometryOf(*view);

    // The second pass repeats every step with the journal recording. Each probe must leave the
    // recording state as it found it, on success and on every kind of failure.
    for (bool recording : {false, true}) {
        if (recording)
            journal->startRecording();
        // A click that finds a face: a cell and a marker at the picked point.
        view->nextFace = g.faces.front();
        view->nextPoint = {0.25, 0.5, 0.0};
        EXPECT_TRUE(ProbeAtPick(state, QPoint(1, 1), region, false));
        ASSERT_TRUE(state.cell);
        ASSERT_TRUE(state.marker);
        EXPECT_EQ(state.marker->y, 0.5);
        EXPECT_EQ(journal->isRecording(), recording);

        // Nothing under the mouse: true, and nothing kept.
        view->nextFace = nullptr;
        // True with an empty state means that nothing was hit, while false means that a hit could
        // not be turned into a cell.
        EXPECT_TRUE(ProbeAtPick(state, QPoint(1, 1), region, false));
        EXPECT_FALSE(state.cell);
        EXPECT_FALSE(state.marker);
        EXPECT_EQ(journal->isRecording(), recording);

        // A face no cell can be made of (its element id points nowhere):
        // false, the face kept, no cell, no marker.
        auto* broken = new GDBTriangle(int32_t(g.faces.size()), {0, 1, 2}, Point3d{0, 0, 1}, 0,
                                       int32_t(g.elements.size() + 5));
        // Its number was taken from the list's size, so after this push the face sits at the index
        // equal to its number.
        g.faces.push_back(broken);
        view->nextFace = broken;
        EXPECT_FALSE(ProbeAtPick(state, QPoint(1, 1), region, false));
        EXPECT_EQ(state.face, broken);
        EXPECT_FALSE(state.cell);
        EXPECT_FALSE(state.marker);
        EXPECT_EQ(journal->isRecording(), recording);
        // Taken out before it is deleted, so the geometry never holds a dead face, and the list
        // has its old length when the next pass numbers a new one.
        g.faces.pop_back();
        delete broken;

        // Nothing at the position.
        ProbeAtPosition(state, {5, 5, 5});
        EXPECT_FALSE(state.cell);
        EXPECT_TRUE(state.regionName.isNull());
        EXPECT_EQ(journal->isRecording(), recording);
    }
}

TEST_F(ProbeTest, PositionAfterClickReplacesEverythingTogether)
{
    auto view = load(Fixtures::cube2());
    GDBStructure& g = geometryOf(*view);
    ProbeState& state = view->probePick();
    CObjectRegion* clicked = regionObject(*view, 1);
    CObjectRegion* other = regionObject(*view, 0);
    // The region's face ids are indices into the geometry's face list, so the scripted face really
    // belongs to the clicked region.
    view->nextFace = g.faces[size_t(clicked->geometryRegion()->faceIds.front())];
    view->nextPoint = {0.1, 0.1, 2.0};
    ASSERT_TRUE(ProbeAtPick(state, QPoint(1, 1), clicked, false));
    EXPECT_EQ(state.regionName, clicked->name());
    EXPECT_NE(state.face, nullptr);
    // Kept for comparing addresses; the next probe replaces the marker, so it must not be
    // dereferenced afterwards.
    const ProbeMarker* oldMarker = state.marker.get();

    // The middle of the other region's box.
    const Point3d p = other->boundingBox(0).center();
    ProbeAtPosition(state, p);
    ASSERT_TRUE(state.cell);
    EXPECT_EQ(state.region, other->geometryRegion());
    EXPECT_EQ(state.regionName, other->name());
    // A position inside a volume is answered by an element, so the face from the earlier click
    // must not remain beside it.
    EXPECT_EQ(state.face, nullptr);
    ASSERT_TRUE(state.element);
    ASSERT_TRUE(state.marker);
    EXPECT_NE(state.marker.get(), oldMarker);
    // The marker has left the clicked height of 2.0 for the centre of the other region's box.
    EXPECT_EQ(state.marker->z, p.z);
}

} // namespace
