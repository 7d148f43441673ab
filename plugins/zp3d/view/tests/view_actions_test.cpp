// The 3D view as the framework meets it: the enabled and checked state of
// every ActionId, the routing of each action, zoom limits, closing after the
// timer, duplication, the quantity list and the quantity command, and the
// button state machine with the selection rules of clicks.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_camera.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Records the commands routed to it and answers picks from a script.
class RecordingView : public View {
public:
    // The optional flag lets a test see the moment of destruction. It is written in the
    // destructor, so the bool must outlive the view.
    RecordingView(Zp5d::CAbstractViewManager* manager, int w, int h, bool* destroyed = nullptr)
        : View(manager, w, h), mDestroyed(destroyed)
    {
    }
    ~RecordingView() override
    {
        if (mDestroyed)
            *mDestroyed = true;
    }

    // The pixel is logged before the scripted answer is returned, so a test can check both that a
    // pick took place and which pixel it used. A null nextPick stands for the background.
    CObject* pickObject(const QPoint& pixel) override
    {
        picks.push_back(pixel);
        return nextPick;
    }
    // The hit point is filled in even when nextFace is null, so the return value alone decides
    // whether a face was found. The region argument is ignored, and the snap flag of the latest
    // call is kept for the ruler test.
    GDBFace* pickFaceAt(const QPoint& pixel, CObjectRegion*, bool snap, Point3d& point) override
    {
        facePicks.push_back(pixel);
        lastSnap = snap;
        point = {1, 2, 3};
        return nextFace;
    }
    // A null object is recorded too, because a right click on the background also opens a menu.
    void showContextMenu(CObject* object, const QPoint&) override
    {
        menus.push_back(object);
    }

    std::vector<std::string> commands;
    std::vector<QPoint> picks;
    std::vector<QPoint> facePicks;
    std::vector<CObject*> menus;
    CObject* nextPick = nullptr;
    GDBFace* nextFace = nullptr;
    bool lastSnap = false;
    // While false, a routed command is only logged and its View implementation does not run, so
    // routing can be tested without printing, saving or opening dialogs. Tests that need the real
    // effect of a recorded command set it to true first.
    bool passThrough = false;

protected:
// Overriding the protected virtual commands catches them where triggerAction dispatches. The
// second parameter is the base call with its parentheses, which the macro qualifies with View::
// when passThrough is set.
#define RECORD(name, call)                                                                                             \
    void name() override                                                                                               \
    {                                                                                                                  \
        commands.push_back(#name);                                                                                     \
        if (passThrough)                                                                                               \
            View::call;                                                                                                \
    }
    RECORD(editDelete, editDelete())
    RECORD(editHide, editHide())
    RECORD(editOpaque, editOpaque())
    RECORD(resetDefaults, resetDefaults())
    RECORD(editShow, editShow())
    RECORD(editTransparent, editTransparent())
    RECORD(print, print())
    RECORD(saveStructureAs, saveStructureAs())
    RECORD(showContours, showContours())
    RECORD(showMaterials, showMaterials())
    RECORD(showRegions, showRegions())
    RECORD(showDisplayDialog, showDisplayDialog())
    RECORD(zoomFull, zoomFull())
#undef RECORD
#define RECORD_CHECKED(name)                                                                                           \
    void name(bool checked) override                                                                                   \
    {                                                                                                                  \
        commands.push_back(std::string(#name) + (checked ? " on" : " off"));                                           \
        if (passThrough)                                                                                               \
            View::name(checked);                                                                                       \
    }
    RECORD_CHECKED(showCutPlane)
    RECORD_CHECKED(toggleObjectBrowser)
    RECORD_CHECKED(showIsosurfaces)
    RECORD_CHECKED(normalize)
    RECORD_CHECKED(showRays)
    RECORD_CHECKED(showVectors)
#undef RECORD_CHECKED

private:
    bool* mDestroyed;
};

// Keeps what the view hands its controller, so that the hand-over can be followed.
class RecordingController : public MouseController {
public:
    using MouseController::MouseController;
    // One log entry per event handed over. Keeping every kind in a single list preserves the order
    // between them, which separate lists would lose.
    struct Call {
        enum Kind { Press, Move, Release, Wheel, End } kind;
        QPoint position;
    };
    bool press(const QMouseEvent& e) override
    {
        calls.push_back({Call::Press, e.pos()});
        return true;
    }
    bool move(const QMouseEvent& e) override
    {
        calls.push_back({Call::Move, e.pos()});
        return true;
    }
    bool release(const QMouseEvent& e) override
    {
        calls.push_back({Call::Release, e.pos()});
        return true;
    }
    void wheel(const QWheelEvent& e) override { calls.push_back({Call::Wheel, e.position().toPoint()}); }
    // Ending a mode carries no position, so a null point fills the slot and only the kind is
    // meaningful.
    void endActiveMode() override { calls.push_back({Call::End, QPoint()}); }

    std::vector<Call> calls;
};

// Members are destroyed in reverse order, so the manager goes first and the replaced neighbours
// and overlays are put back after it. Views are locals of the test body and are gone before
// TearDown runs.
struct ViewTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;

    void SetUp() override
    {
        // The settings must exist before they can be reset. They are reset both here and in
        // TearDown, since they are shared by the whole process and one test's values would
        // otherwise reach the next.
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // The source structure is owned here and destroyed on return, while the tests go on using the
    // scene loaded from it. A failed load is reported with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::unique_ptr<RecordingView> loadedView(int w = 400, int h = 300)
    {
        auto view = std::make_unique<RecordingView>(&manager, w, h);
        view->resize(w, h);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return view;
    }

    // There is no bounds check: the tests ask for materials 0 and 1 of the two-cube fixture, each
    // with its first region. The pointer belongs to the scene and is valid only while the view
    // lives.
    static CObjectRegion* region(View& view, int material, int index = 0)
    {
        return view.scene()->structureObject()->materials()[size_t(material)]->regions()[size_t(index)];
    }

    // Handlers are called directly, without Qt's event delivery. On a press the button counts both
    // as the one that changed and as one that is held.
    static void press(View& view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, at, button, button, modifiers);
        view.mousePressEvent(&e);
    }
    // A move is caused by no button, so the first button argument is NoButton and the held one is
    // passed in the set of buttons.
    static void move(View& view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, at, at, Qt::NoButton, button, modifiers);
        view.mouseMoveEvent(&e);
    }
    // On a release the button is the one that changed but is no longer held, so the set of held
    // buttons is empty.
    static void release(View& view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, modifiers);
        view.mouseReleaseEvent(&e);
    }
};

// The ids the 3D view enables whatever is selected.
const std::set<int> kAlwaysEnabled = {9,  19, 21, 24, 26, 27, 28, 29, 30, 44, 48, 50, 52, 53, 56, 57, 58, 59, 61, 62,
                                      64, 65, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84,
                                      85, 86, 87, 88};

// The ids 0, 2, 4, 11 and 15, which the routing test sends to delete, hide, opaque, show and
// transparent, are absent from the set because they depend on the selection. The steps below build
// on each other: flags set on the substrate stay set when the selection changes.
TEST_F(ViewTest, EnabledActionsPerId)
{
    auto view = loadedView();
    // The range takes in -1 and kCount itself, so the values at both ends are asked for as well.
    // An id missing from the set must come back disabled.
    for (int id = -1; id <= Action::kCount; ++id)
        EXPECT_EQ(view->isActionEnabled(id), kAlwaysEnabled.count(id) > 0) << "nothing selected, id " << id;

    CObjectRegion* substrate = region(*view, 0);
    // With a single visible, opaque region selected, exactly one command of each pair applies:
    // hide but not show, transparent but not opaque.
    substrate->setSelected(true);
    EXPECT_FALSE(view->isActionEnabled(Action::EditDelete)) << "regions are not deleted";
    EXPECT_TRUE(view->isActionEnabled(Action::EditHide));
    EXPECT_FALSE(view->isActionEnabled(Action::EditShow));
    EXPECT_TRUE(view->isActionEnabled(Action::EditTransparent));
    EXPECT_FALSE(view->isActionEnabled(Action::EditOpaque));

    // Both flags are changed while the region stays selected, so each pair must now give the
    // opposite answer.
    substrate->setTransparent(true);
    substrate->setHidden(true);
    EXPECT_TRUE(view->isActionEnabled(Action::EditOpaque));
    EXPECT_FALSE(view->isActionEnabled(Action::EditTransparent));
    EXPECT_TRUE(view->isActionEnabled(Action::EditShow));
    EXPECT_FALSE(view->isActionEnabled(Action::EditHide));

    // The structure counts its regions: one transparent, one opaque.
    view->scene()->clearSelection();
    // Selecting the structure alone is enough: the substrate is still transparent from the steps
    // above and the other region was never touched, so each of the two commands has something to
    // act on.
    view->scene()->structureObject()->setSelected(true);
    EXPECT_TRUE(view->isActionEnabled(Action::EditOpaque));
    EXPECT_TRUE(view->isActionEnabled(Action::EditTransparent));

    // Markers, rulers, isosurfaces and vector sets can be deleted; their containers not.
    view->scene()->clearSelection();
    // The cast is valid because the fixture installed its fake overlays before the view created
    // its scene.
    auto* markers = static_cast<Fakes::FakeMarkers*>(view->scene()->markers());
    markers->setSelected(true);
    EXPECT_FALSE(view->isActionEnabled(Action::EditDelete));
    markers->add(ObjectMarker);
    // The container is not deselected first, so this also shows that one deletable object in the
    // selection is enough to enable the command.
    markers->markers().back()->setSelected(true);
    EXPECT_TRUE(view->isActionEnabled(Action::EditDelete));
}

TEST_F(ViewTest, CheckedActionsFollowTheDisplayMode)
{
    auto view = loadedView();
    CDisplayMode& mode = *view->scene()->displayMode();
    struct Setting {
        bool contours;
        int drawMode;
        int colourType;
        bool normalise;
    };
    // Each draw mode occurs once, and the normalise flag alternates so that every row after the
    // first has to toggle it. Colour types 0 and 1 appear with contours both off and on, and type
    // 2 matches neither the materials nor the regions action.
    const Setting settings[] = {
        {false, DrawModeSolid, 0, false},      {false, DrawModeMeshed, 1, true},
        {true, DrawModeEdges, 0, false},       {true, DrawModeSolidMeshed, 1, false},
        {false, DrawModePointCloud, 2, false},
    };
    for (const Setting& s : settings) {
        mode.setContourDisplayOn(s.contours);
        mode.setDrawMode(s.drawMode);
        mode.setRegionColorType(s.colourType);
        // Without this the recording override would swallow the normalize command and the view's
        // state would never change.
        view->passThrough = true;
        if (view->isNormalized() != s.normalise)
            view->triggerAction(Action::ViewNormalize, s.normalise);
        // All ids are compared for each row, so an action that is checked by mistake fails as
        // surely as one that is missing. For the third row only contours and edges are expected:
        // its colour type is 0, yet materials stays unchecked because contours are on.
        for (int id = -1; id <= Action::kCount; ++id) {
            bool expected = false;
            switch (id) {
            case Action::ViewContours: expected = s.contours; break;
            case Action::ViewSolid: expected = s.drawMode == DrawModeSolid; break;
            case Action::ViewMeshed: expected = s.drawMode == DrawModeMeshed; break;
            case Action::ViewEdges: expected = s.drawMode == DrawModeEdges; break;
            case Action::ViewSolidAndMeshed: expected = s.drawMode == DrawModeSolidMeshed; break;
            case Action::ViewPointCloud: expected = s.drawMode == DrawModePointCloud; break;
            case Action::ViewMaterials: expected = !s.contours && s.colourType == 0; break;
            case Action::ViewRegions: expected = !s.contours && s.colourType == 1; break;
            case Action::ViewNormalize: expected = s.normalise; break;
            // Isosurfaces, rays, vectors and the tool windows fall through to here and must be
            // unchecked, which is why they are switched on only after the loop.
            default: break;
            }
            EXPECT_EQ(view->isActionChecked(id), expected) << "id " << id << " draw mode " << s.drawMode;
        }
    }
    mode.setIsosurfaceDisplayOn(true);
    mode.setRayTraceDisplayOn(true);
    mode.setVectorDisplayOn(true);
    EXPECT_TRUE(view->isActionChecked(Action::ViewIsosurfaces));
    EXPECT_TRUE(view->isActionChecked(Action::ViewRays));
    EXPECT_TRUE(view->isActionChecked(Action::ViewVectors));

    // Tool windows and the browser dock: checked while shown.
    EXPECT_FALSE(view->isActionChecked(Action::ToolsRuler));
    // Tool window actions are not among the recorded commands, so they take effect whatever
    // passThrough says.
    view->triggerAction(Action::ToolsRuler, true);
    EXPECT_TRUE(view->isActionChecked(Action::ToolsRuler));
    view->triggerAction(Action::ToolsProbe, true);
    EXPECT_FALSE(view->isActionChecked(Action::ToolsRuler)) << "one tool window at a time";
    EXPECT_TRUE(view->isActionChecked(Action::ToolsProbe));
    view->triggerAction(Action::ToolsProbe, false);
    EXPECT_FALSE(view->isActionChecked(Action::ToolsProbe));
    EXPECT_FALSE(view->isActionChecked(Action::ToolsObjectBrowser));
    // The dock is shown directly instead of through the action, which proves that the checked
    // state is read from the dock and not remembered from the last trigger.
    neighbours.dock.show();
    EXPECT_TRUE(view->isActionChecked(Action::ToolsObjectBrowser));
}

TEST_F(ViewTest, RoutingOfEveryAction)
{
    auto view = loadedView();
    struct Route {
        int id;
        bool checked;
        const char* command;
    };
    // Ids are written as numbers, so renumbering the ActionId values breaks this table even though
    // code using the names would still compile. Id 44 appears with both values of checked to show
    // that the flag is passed on.
    const Route routes[] = {
        {0, false, "editDelete"},        {2, false, "editHide"},          {4, false, "editOpaque"},
        {9, false, "resetDefaults"},     {11, false, "editShow"},         {15, false, "editTransparent"},
        {24, false, "print"},            {26, false, "saveStructureAs"},  {44, true, "showCutPlane on"},
        {44, false, "showCutPlane off"}, {50, true, "toggleObjectBrowser on"},
        {56, false, "showContours"},     {59, true, "showIsosurfaces on"}, {61, false, "showMaterials"},
        {64, true, "normalize on"},      {68, false, "showRays off"},     {69, false, "showRegions"},
        {78, true, "showVectors on"},    {57, false, "showDisplayDialog"}, {79, false, "zoomFull"},
    };
    for (const Route& r : routes) {
        view->commands.clear();
        view->triggerAction(r.id, r.checked);
        // Exactly one command is required, so an action that is routed twice fails. It has to be
        // an ASSERT because front() on an empty vector is undefined.
        ASSERT_EQ(view->commands.size(), 1u) << r.id;
        EXPECT_EQ(view->commands.front(), r.command) << r.id;
    }
    // Carried out by the framework, or not the 3D view's: nothing happens here.
    view->commands.clear();
    // Passing true would show up as an " on" entry if one of these ids reached a checkable
    // command. The manager's list is checked as well, since a duplicated view would leave no trace
    // among the commands.
    for (int id : {-1, 1, 19, 21, 27, 28, 29, 30, 31, 45, 84, 85, 86, 87, 88, 89})
        view->triggerAction(id, true);
    EXPECT_TRUE(view->commands.empty());
    EXPECT_TRUE(manager.added.empty());

    // Draw modes go to the scene's draw mode.
    const std::pair<int, int> drawModes[] = {{58, 2}, {62, 1}, {65, 4}, {76, 0}, {77, 3}};
    // Neighbouring entries have different draw modes (2, 1, 4, 0, 3), so after the first step a
    // trigger that did nothing would leave the previous mode behind and fail.
    for (const auto& [id, drawMode] : drawModes) {
        view->triggerAction(id, true);
        EXPECT_EQ(view->scene()->displayMode()->drawMode(), drawMode) << id;
    }

    // Show From: 70 back, 71 bottom, 72 front, 73 left, 74 right, 75 top.
    const std::pair<int, int> directions[] = {{70, 3}, {71, 1}, {72, 2}, {73, 4}, {74, 5}, {75, 0}};
    for (const auto& [id, direction] : directions) {
        view->triggerAction(id, false);
        QMatrix4x4 turned = view->scene()->camera().viewMatrix;
        // Only the orientation is compared: the translation column, which depends on how the
        // camera was fitted to the model, is replaced by that of a pure rotation.
        turned.setColumn(3, QVector4D(0, 0, 0, 1));
        const QMatrix4x4 expected = showFromRotation(direction, 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(turned.constData()[i], expected.constData()[i], 1e-5) << id;
    }

    // The markers, probe and ruler windows open and close.
    view->triggerAction(Action::ToolsMarkers, true);
    // The window state is asked for directly here, independently of isActionChecked, which another
    // test covers.
    EXPECT_TRUE(isToolWindowShown(MarkersWindow));
    view->triggerAction(Action::ToolsMarkers, false);
    EXPECT_FALSE(isToolWindowShown(MarkersWindow));
}

TEST_F(ViewTest, ZoomStopsAtItsLimits)
{
    auto view = loadedView();
    // Zooming in makes the value smaller by a factor of 0.9. From 1.0 it takes about 80 steps to
    // reach 0.00024, so 300 steps run well into the limit.
    for (int i = 0; i < 300; ++i)
        view->triggerAction(Action::ViewZoomIn, false);
    EXPECT_NEAR(view->scene()->projection().zoom, 0.00024f, 1e-9);
    // From the lower limit to 5.6 takes about 96 steps of 1.111, so this loop also ends at its
    // stop and not on the way.
    for (int i = 0; i < 300; ++i)
        view->triggerAction(Action::ViewZoomOut, false);
    EXPECT_NEAR(view->scene()->projection().zoom, 5.6f, 1e-6);
    // Set by hand to get clear of the limits, where a step would be cut short. One step in gives
    // 0.9 and one step out 0.9999: the two factors are not exact inverses, so the pair does not
    // return to 1.0.
    view->scene()->projection().zoom = 1.0f;
    view->triggerAction(Action::ViewZoomIn, false);
    EXPECT_FLOAT_EQ(view->scene()->projection().zoom, 0.9f);
    view->triggerAction(Action::ViewZoomOut, false);
    EXPECT_FLOAT_EQ(view->scene()->projection().zoom, 0.9f * 1.111f);
    EXPECT_GT(manager.updates, 0) << "every zoom repaints";
}

TEST_F(ViewTest, CloseDeletesTheViewAfterTheTimer)
{
    bool destroyed = false;
    // A bare pointer on purpose: closing makes the view delete itself, and a smart pointer here
    // would delete it a second time.
    auto* view = new RecordingView(&manager, 10, 10, &destroyed);
    view->triggerAction(Action::WindowClose, false);
    ASSERT_EQ(manager.removed.size(), 1u);
    EXPECT_EQ(manager.removed.front(), view);
    EXPECT_FALSE(destroyed) << "not while the action runs";
    // The deletion needs a running event loop. The wait turns it for at most two seconds and
    // returns as soon as the flag is set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return destroyed; }, 2000));
}

TEST_F(ViewTest, DuplicateCopiesTheViewState)
{
    auto view = loadedView();
    // Normalizing has to reach the real view, otherwise there would be no changed state for the
    // copy to take over.
    view->passThrough = true;
    view->triggerAction(Action::ViewNormalize, true);
    // Two different numbers, so that levels swapped during the copy would be noticed.
    view->setRefinementLevels(2, 3);
    view->triggerAction(Action::WindowDuplicate, false);
    ASSERT_EQ(manager.added.size(), 1u);
    // The test takes ownership of the view handed to the manager. Being declared after the source,
    // the copy is destroyed first.
    std::unique_ptr<View> copy(static_cast<View*>(manager.added.front()));
    EXPECT_EQ(copy->width(), 0);
    EXPECT_EQ(copy->height(), 0);
    EXPECT_TRUE(copy->journal()->isRecording());
    EXPECT_FALSE(view->journal()->isRecording()) << "the source's journal is left alone";
    EXPECT_TRUE(copy->isNormalized());
    EXPECT_EQ(copy->cuboidLevel(), 2);
    EXPECT_EQ(copy->resolutionLevel(), 3);
    EXPECT_NE(copy->scene(), view->scene());
    // This has to come before the comparison below, because a missing structure is also different
    // from the source's and would pass it.
    ASSERT_NE(copy->scene()->structureObject(), nullptr);
    EXPECT_NE(copy->scene()->structureObject(), view->scene()->structureObject());
}

TEST_F(ViewTest, ResizeWithoutHeightKeepsAnAspectOfOne)
{
    auto view = loadedView();
    view->resize(200, 100);
    EXPECT_FLOAT_EQ(view->scene()->projection().aspect, 2.0f);
    // The overlay matrix maps pixels to device units. The far corner of the 200 x 100 view must
    // land on (1, 1), so both axes grow from the lower left.
    const QVector3D corner = view->scene()->projection().overlayMatrix.map(QVector3D(200, 100, 0));
    EXPECT_FLOAT_EQ(corner.x(), 1.0f);
    EXPECT_FLOAT_EQ(corner.y(), 1.0f) << "overlay pixels count y upwards";
    // Cleared so that the flag checked at the end can only come from the resize that follows.
    view->scene()->setRegionsChanged(false);
    // Dividing the width by this height would be a division by zero, so an aspect of 1 takes its
    // place.
    view->resize(200, 0);
    EXPECT_FLOAT_EQ(view->scene()->projection().aspect, 1.0f);
    EXPECT_TRUE(view->scene()->regionsChanged()) << "a resize rebuilds the regions";
}

// The largest distance of a scene-box corner from the picture's centre, in
// normalised device units per axis: within 1 the whole box is in the picture.
QPointF sceneReach(View& view)
{
    Scene& scene = *view.scene();
    const BoundingBox box = scene.sceneBoundingBox();
    // The corners pass through the same chain as drawn geometry: first the scene's coordinate type
    // and the camera, then the projection.
    const QMatrix4x4 mvp = scene.projection().matrix() * scene.camera().modelViewMatrix(scene.coordinateType());
    QPointF reach;
    // The three bits of i choose maximum or minimum per axis, which visits all eight corners. For
    // example i = 5 (binary 101) takes maxX, minY and maxZ.
    for (int i = 0; i < 8; ++i) {
        const QVector3D corner(float(i & 1 ? box.maxX : box.minX), float(i & 2 ? box.maxY : box.minY),
                               float(i & 4 ? box.maxZ : box.minZ));
        // Mapping a QVector3D through a QMatrix4x4 includes the division by w, so the result is
        // already in device units.
        const QVector3D ndc = mvp.map(corner);
        reach.setX(std::max(reach.x(), double(std::abs(ndc.x()))));
        reach.setY(std::max(reach.y(), double(std::abs(ndc.y()))));
    }
    return reach;
}

// A resize gives the projection the new shape and leaves the camera where
// the load fitted it; a fit made after the resize (the camera's reset, as
// View > Zoom Full makes it) frames the whole model in the new shape.
TEST_F(ViewTest, AResizeLeavesTheCameraAndAFitTakesTheNewShape)
{
    // Loading without a size makes the first fit happen before the view has any shape, which is
    // what the later resizes are compared with.
    auto view = loadedView(0, 0);
    // A copy, not a reference, since a reference would follow any change and the comparisons could
    // never fail.
    const SceneCamera fitted = view->scene()->camera();
    // The aspects are 2, 0.5 and 0.2. The last size stays in force for the fit below and is the
    // hardest case: in so narrow a picture a fit that looked at the height alone would cut the
    // sides.
    for (const QSize size : {QSize(800, 400), QSize(200, 400), QSize(100, 500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        view->resize(size.width(), size.height());
        EXPECT_FLOAT_EQ(view->scene()->projection().aspect, float(size.width()) / float(size.height()));
        EXPECT_EQ(view->scene()->camera().viewMatrix, fitted.viewMatrix);
        EXPECT_EQ(view->scene()->camera().modelMatrix, fitted.modelMatrix);
    }
    view->scene()->resetCamera();
    const QPointF reach = sceneReach(*view);
    EXPECT_LT(reach.x(), 1.0) << "the fit cuts the model at the sides";
    EXPECT_LT(reach.y(), 1.0) << "the fit cuts the model at top or bottom";
    EXPECT_GT(std::max(reach.x(), reach.y()), 0.5) << "fitted, not merely shrunk";
}

TEST_F(ViewTest, QuantityListAndCommand)
{
    // A view without a structure has no quantities. Its index is still 0 and not -1, so the index
    // alone does not prove that an entry exists.
    View empty(&manager, 10, 10);
    EXPECT_TRUE(empty.quantities().first.isEmpty());
    EXPECT_EQ(empty.quantities().second, 0);

    auto view = loadedView();
    const auto [names, index] = view->quantities();
    // The third name is used below, so a shorter list must stop the test here.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(index, std::max(0, int(names.indexOf(view->scene()->displayMode()->dopingName()))));

    // Recording has to be on first. Otherwise canUndo would be false for an unknown name whether
    // or not the view had rejected it.
    view->journal()->startRecording();
    view->setActionText(Action::ViewQuantity, "No Such Quantity");
    EXPECT_FALSE(view->journal()->canUndo()) << "an unknown name records nothing";

    // Choosing a quantity does more than store its name: contours are switched on as well, and the
    // change can be undone.
    view->setActionText(Action::ViewQuantity, names[2]);
    EXPECT_EQ(view->quantities().second, 2);
    EXPECT_TRUE(view->scene()->displayMode()->isContourDisplayOn());
    EXPECT_TRUE(view->journal()->canUndo());
    EXPECT_EQ(view->journal()->undoLabel(), "Quantity");

    // The direct changes to the display mode below are test setup and stay out of the journal. The
    // pause is declared after the view, so it ends before the journal it refers to is destroyed.
    Zp5d::Journal::CRecordingPause pause(view->journal());
    view->scene()->displayMode()->setDopingName("Absent");
    EXPECT_EQ(view->quantities().second, 0) << "not found gives 0";
    view->scene()->displayMode()->setDopingName(names[0]);
    // The first entry and a name that is not found both give 0, so a caller cannot tell them apart
    // by the index.
    EXPECT_EQ(view->quantities().second, 0);
}

TEST_F(ViewTest, ButtonStateMachine)
{
    // Pixels of a 400 x 300 view; the controller sees y from the bottom.
    auto view = loadedView();
    CObjectRegion* substrate = region(*view, 0);
    // The view owns the controller from the next statement on. This pointer and the reference to
    // its calls stay usable only as long as the controller is neither replaced nor destroyed with
    // the view.
    auto* controller = new RecordingController(view.get());
    view->setMouseController(std::unique_ptr<MouseController>(controller));
    const auto& calls = controller->calls;

    // Under two pixels: a click, picked at the release.
    press(*view, {10, 10});
    // One pixel across gives a distance of 1, below the threshold of 2, so the controller hears
    // nothing of the press or the move.
    move(*view, {11, 10});
    EXPECT_EQ(view->mouseState(), MousePressed);
    release(*view, {11, 10});
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(view->picks.size(), 1u);
    // The pick uses the release pixel, not the press pixel, and keeps the window's downward y.
    EXPECT_EQ(view->picks.back(), QPoint(11, 10));
    EXPECT_EQ(view->mouseState(), MouseIdle);

    // Exactly two pixels (one across, one down): a drag for the controller.
    press(*view, {10, 10});
    move(*view, {11, 11});
    EXPECT_EQ(view->mouseState(), MouseControllerDrag);
    // The press was held back until the move made it a drag. The controller then gets it late but
    // at its original place, followed by the move, so it sees a complete gesture.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, RecordingController::Call::Press);
    // The y is flipped as height - 1 - y: 300 - 1 - 10 = 289 for the press and 300 - 1 - 11 = 288
    // for the move.
    EXPECT_EQ(calls[0].position, QPoint(10, 289));
    EXPECT_EQ(calls[1].kind, RecordingController::Call::Move);
    EXPECT_EQ(calls[1].position, QPoint(11, 288));
    press(*view, {50, 50}); // ignored while dragging
    move(*view, {20, 20});
    release(*view, {20, 20});
    // Press, move, move and release. The second press added no entry and did not restart the drag.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].kind, RecordingController::Call::Move);
    EXPECT_EQ(calls[3].kind, RecordingController::Call::Release);
    EXPECT_EQ(calls[3].position, QPoint(20, 279));
    EXPECT_EQ(view->picks.size(), 1u) << "a drag picks nothing";

    // Leaving during a drag ends the controller's mode and resets the state.
    press(*view, {10, 10});
    // Twenty pixels are enough to start a controller drag, so there is an active mode to end when
    // the pointer leaves.
    move(*view, {30, 10});
    QEvent leave(QEvent::Leave);
    view->leaveEvent(&leave);
    EXPECT_EQ(calls.back().kind, RecordingController::Call::End);
    EXPECT_EQ(view->mouseState(), MouseIdle);

    // Ctrl-drag with the ruler window open over the background: stays a
    // press, and the release is a click.
    ToolWindows::instance()->show(RulerWindow);
    // The list is a live reference, so its length is saved as a number. It must be unchanged after
    // all the Ctrl gestures below.
    const size_t before = calls.size();
    press(*view, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
    // Thirty pixels would normally be a drag. Ctrl with the ruler window open tries a ruler drag
    // instead, and with no object under the press it is not handed to the controller as a
    // fallback.
    move(*view, {40, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view->mouseState(), MousePressed);
    ASSERT_EQ(view->picks.size(), 2u);
    EXPECT_EQ(view->picks.back(), QPoint(10, 10)) << "picked at the press";
    release(*view, {40, 10}, Qt::LeftButton, Qt::ControlModifier);
    // One pick came from the attempt to start the ruler and one from the click at the release, on
    // top of the one from the first click of the test.
    EXPECT_EQ(view->picks.size(), 3u);
    EXPECT_EQ(calls.size(), before);

    // Over a region without a face under the press: still a press.
    view->nextPick = substrate;
    // The scripted object stays set for the rest of the test, while nextFace is still null: an
    // object alone is not enough to anchor a ruler.
    press(*view, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
    move(*view, {40, 10}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view->mouseState(), MousePressed);
    release(*view, {40, 10}, Qt::LeftButton, Qt::ControlModifier);

    // With a face there: a ruler drag from the press pixel.
    GDBFace* face = view->scene()->structureObject()->geometry()->faces.front();
    // The scripted face pick returns this pointer for every pixel, so the start and end faces are
    // both compared with it. The geometry keeps ownership.
    view->nextFace = face;
    press(*view, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
    move(*view, {40, 12}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view->mouseState(), MouseRulerDrag);
    EXPECT_EQ(view->rulerDrag().startFace, face);
    // Ruler pixels count y from the bottom like the controller's: 299 - 10 = 289 at the press and
    // 299 - 12 = 287 now.
    EXPECT_EQ(view->rulerDrag().startPixel, QPoint(10, 289));
    EXPECT_EQ(view->rulerDrag().currentPixel, QPoint(40, 287));
    EXPECT_FALSE(view->lastSnap);
    release(*view, {40, 12}, Qt::LeftButton, Qt::ControlModifier);
    // The end face and the rest of the ruler data can still be read after the release, although
    // the state is already idle.
    EXPECT_EQ(view->rulerDrag().endFace, face);
    EXPECT_EQ(view->mouseState(), MouseIdle);
    EXPECT_EQ(calls.size(), before) << "a ruler drag never reaches the controller";

    // Without Ctrl the ruler window changes nothing.
    press(*view, {10, 10});
    // The ruler window is still open and a face is still scripted, so the missing Ctrl is the only
    // thing that sends this drag to the controller.
    move(*view, {40, 10});
    EXPECT_EQ(view->mouseState(), MouseControllerDrag);
    release(*view, {40, 10});
}

TEST_F(ViewTest, ClickSelectionRules)
{
    auto view = loadedView();
    Scene& scene = *view->scene();
    CObjectRegion* a = region(*view, 0);
    CObjectRegion* b = region(*view, 1);
    // Press and release share one pixel, so the distance is 0 and the gesture always counts as a
    // click. The answer is scripted before the press because picks may be made from then on.
    auto click = [&](CObject* object, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        view->nextPick = object;
        press(*view, {5, 5}, button, modifiers);
        release(*view, {5, 5}, button, modifiers);
    };

    click(a, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(a->isSelected());
    click(b, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(a->isSelected() && b->isSelected()) << "Ctrl adds";
    click(a, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(a->isSelected()) << "Ctrl toggles";
    // Selects the first region again so that both are selected, which the next plain click needs
    // in order to reduce a group to one.
    click(a, Qt::LeftButton, Qt::ControlModifier);
    click(b);
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(a->isSelected()) << "a plain click on one of several makes it the only one";
    // Without Ctrl a click on the selected object does not toggle it off, unlike the Ctrl click
    // above.
    click(b);
    EXPECT_EQ(scene.selectedCount(), 1) << "the only selection stays";
    click(nullptr);
    EXPECT_EQ(scene.selectedCount(), 0) << "nothing picked clears";
    EXPECT_EQ(view->nameLabel()->text(), "None");

    // Right clicks follow the same rule without Ctrl and open the menu.
    click(a, Qt::LeftButton, Qt::ControlModifier);
    // Both are selected again so that the right click has something to narrow down.
    click(b, Qt::LeftButton, Qt::ControlModifier);
    // With the left button Ctrl would have removed this region and kept the other. The opposite
    // result shows that the right button ignores the modifier.
    click(a, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    // One menu after all these clicks also shows that the left clicks opened none.
    ASSERT_EQ(view->menus.size(), 1u);
    EXPECT_EQ(view->menus.back(), a);
    // A right click on the background clears the selection and still opens a menu, with a null
    // object that showContextMenu has to accept.
    click(nullptr, Qt::RightButton);
    EXPECT_EQ(scene.selectedCount(), 0);
    EXPECT_EQ(view->menus.back(), nullptr);

    // A middle click does nothing.
    click(a, Qt::MiddleButton);
    // An object was scripted for this click, so a middle button treated like the left one would
    // have selected it.
    EXPECT_EQ(scene.selectedCount(), 0);

    // A hidden scene picks nothing.
    const size_t picks = view->picks.size();
    // The number of picks was saved just before, so the check is that a hidden scene is not even
    // asked, not merely that the answer is ignored.
    scene.setHidden(true);
    click(a);
    EXPECT_EQ(view->picks.size(), picks);
}

} // namespace
