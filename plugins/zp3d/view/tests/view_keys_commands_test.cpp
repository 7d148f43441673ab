// The 3D view's keys and edit commands as a user meets them: the help list
// on standard output, the information boxes of the pointer's point and
// region, the debug report, the file-information tabs; the enablement and
// effect of Delete, Hide, Transparent, Opaque, Reset and View Contours; and
// the mouse controller driving the real view's camera, zoom and overlays.
#include <zp3d/view/tests/fake_overlay.h>
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Picks and the pointer from a script.
class KeyView : public View {
public:
    using View::View;
    // Answers from nextPick without drawing, and records each pixel so a test can check both where
    // a key aimed and whether it picked at all.
    CObject* pickObject(const QPoint& pixel) override
    {
        picks.push_back(pixel);
        return nextPick;
    }
    // Ignores the pixel and the region and writes the scripted point even when nextFace is null.
    // The z value of -3e-7 is there to show how the information box prints very small numbers.
    GDBFace* pickFaceAt(const QPoint&, CObjectRegion*, bool snap, Point3d& point) override
    {
        lastSnap = snap;
        point = {0.5, 1.25, -3e-7};
        return nextFace;
    }
    // Replaces the real cursor, so the P and R keys aim at (12, 34) wherever the mouse is while
    // the test runs.
    QPoint pointerPosition() const override { return pointer; }
    using View::triggerAction;

    std::vector<QPoint> picks;
    CObject* nextPick = nullptr;
    GDBFace* nextFace = nullptr;
    QPoint pointer{12, 34};
    // Starts true so that a later check for false can pass only if pickFaceAt() was really called
    // with snap off.
    bool lastSnap = true;
};

// Keeps the tab the information dialog was asked for.
class InfoViewManager : public FakeViewManager {
public:
    // Stands in for the dialog: it notes the tab and the number of pages, deletes the page widgets
    // because no dialog takes them over, and returns null so that nothing opens.
    QDialog* createFileInfoDialog(const std::vector<QWidget*>& pages, int tab) override
    {
        tabs.push_back(tab);
        pageCounts.push_back(pages.size());
        qDeleteAll(pages);
        return nullptr;
    }
    std::vector<int> tabs;
    std::vector<size_t> pageCounts;
};

// The title of the fake overlays with a window part that can be dragged.
class DraggableTitle : public Fakes::FakeTitle, public FakeOverlay {
public:
    // The origin is a fraction of the view's size. In an 800 by 300 view it lies at x = 400 and y
    // = 277.5 from the bottom, which is where the drag test below presses.
    explicit DraggableTitle(Zp5d::Journal::CJournal* journal) : FakeOverlay(0.5, 0.925, journal) {}
};

// Has the signature of the title entry in OverlayFactories, so it can be assigned there directly;
// the scene argument is not needed.
CObjectTitle* makeDraggableTitle(Scene*, CJournal* journal) { return new DraggableTitle(journal); }

// Fixture for the key and command tests. The fakes are members, so they are in place before a test
// builds its view and go only after the test body has destroyed it. Messages that would reach the
// user end up in notices as pairs of title and text.
struct KeysTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    ScopedViewNeighbours neighbours;
    InfoViewManager manager;
    std::vector<std::pair<std::string, std::string>> notices;
    Zp5d::ReportSink previousSink;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // A status may lack a title or a text. Null becomes an empty string here because building
        // a std::string from a null pointer is undefined.
        previousSink = Zp5d::setReportSink([this](const QKor::Error::Status& s) {
            notices.emplace_back(s.title() ? s.title() : "", s.text() ? s.text() : "");
        });
    }
    void TearDown() override
    {
        // The installed sink captures this fixture's address, so the earlier one has to be back
        // before the fixture is destroyed.
        Zp5d::setReportSink(previousSink);
        Zp5d::Settings::resetAll();
    }

    // Builds a 400 by 300 view on the fixture's manager, with the cube2 structure in it unless
    // loaded is false. The view keeps a pointer to the manager's fake, so it must not outlive the
    // fixture.
    std::unique_ptr<KeyView> view(bool loaded = true)
    {
        auto v = std::make_unique<KeyView>(&manager, 400, 300);
        v->resize(400, 300);
        if (loaded) {
            std::unique_ptr<KDBStructure> s = Fixtures::cube2();
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // returning void. The structure s is destroyed at the end of this block while the view
            // lives on.
            EXPECT_TRUE(v->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
            // Recording starts after the load, so the undo labels the tests read come from their
            // own commands.
            v->journal()->startRecording();
        }
        return v;
    }
    // Calls the handler directly, so neither keyboard focus nor the event loop plays a part and
    // the effect is complete on return.
    static void key(View& v, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        v.keyPressEvent(&e);
    }
    // Gives the first region of the material at this index. Both must exist, since neither the
    // index nor front() is checked.
    static CObjectRegion* region(View& v, int material)
    {
        return v.scene()->structureObject()->materials()[size_t(material)]->regions().front();
    }
    // Collects the regions of all materials in one list, in material order; the pointers still
    // belong to the scene.
    static std::vector<CObjectRegion*> regions(View& v)
    {
        std::vector<CObjectRegion*> out;
        for (CObjectMaterial* m : v.scene()->structureObject()->materials())
            out.insert(out.end(), m->regions().begin(), m->regions().end());
        return out;
    }
};

TEST_F(KeysTest, HelpListOnStandardOutput)
{
    auto v = view();
    ::testing::internal::CaptureStdout();
    key(*v, Qt::Key_H);
    key(*v, Qt::Key_H, Qt::ShiftModifier | Qt::ControlModifier);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The text is compared exactly, including the blank line at its start, so a change to the help
    // list must be made here too.
    const std::string list = "\nZephrane keyboard commands\n  b ... Show bias info\n  h ... Help list\n"
                             "  j ... Junk parameter list\n  p ... Position of cursor\n  r ... Region parameters\n";
    EXPECT_EQ(out, list + list) << "a letter key acts with any modifiers";

    // During a drag (a button is down) the keys do nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Leaves the left button down for the key press that follows; the release further down ends
    // the drag again.
    v->mousePressEvent(&press);
    ::testing::internal::CaptureStdout();
    key(*v, Qt::Key_H);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    v->mouseReleaseEvent(&release);
    EXPECT_TRUE(notices.empty());
}

TEST_F(KeysTest, PointAndRegionUnderThePointer)
{
    auto v = view();
    CObjectRegion* substrate = region(*v, 0);

    // Over the background, a region without a face, and a hidden scene: nothing.
    key(*v, Qt::Key_P);
    key(*v, Qt::Key_R);
    // From here on the pick finds a region but nextFace is still null, so P has an object and yet
    // no point to report.
    v->nextPick = substrate;
    key(*v, Qt::Key_P);
    EXPECT_TRUE(notices.empty());
    ASSERT_FALSE(v->picks.empty());
    EXPECT_EQ(v->picks.front(), QPoint(12, 34)) << "picked at the pointer";

    // Any face will do, as the coordinates come from the script in pickFaceAt() and not from the
    // geometry.
    GDBFace* face = v->scene()->structureObject()->geometry()->faces.front();
    v->nextFace = face;
    key(*v, Qt::Key_P);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "Zephrane Information");
    EXPECT_EQ(notices[0].second, "Pointer coordinate is:\n(0.5, 1.25, -3e-07)");
    // P reports the exact point under the pointer and not the nearest node, so it has to ask with
    // snap off.
    EXPECT_FALSE(v->lastSnap);

    key(*v, Qt::Key_R);
    ASSERT_EQ(notices.size(), 2u);
    const QString material = substrate->material()->name();
    // The arg() call with two strings fills both places in one pass, so a percent sign in a
    // material's name could not be taken for a placeholder.
    EXPECT_EQ(QString::fromStdString(notices[1].second),
              QString("Region Number: 1\n\nMaterial: %1\nRegion Name: %2\n").arg(material, substrate->name()));

    v->scene()->setHidden(true);
    // Taken after hiding the scene, so the later comparison shows that neither key even tried to
    // pick.
    const size_t picks = v->picks.size();
    key(*v, Qt::Key_R);
    key(*v, Qt::Key_P);
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(v->picks.size(), picks) << "a hidden scene is not picked";
}

TEST_F(KeysTest, DebugReportOnlyWithShiftAndCtrl)
{
    // Without a structure the report still appears, with an invalid scene box. Shift and Ctrl must
    // both be down: the first three presses lack one or both and give no notice.
    auto empty = view(false);
    key(*empty, Qt::Key_D);
    key(*empty, Qt::Key_D, Qt::ControlModifier);
    key(*empty, Qt::Key_D, Qt::ShiftModifier);
    EXPECT_TRUE(notices.empty());
    key(*empty, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(notices.size(), 1u);
    // This reference points into notices, so it must not be read after the clear() below.
    const std::string& text = notices[0].second;
    // Calling rfind() with position 0 can match only at the start, which makes this a test for the
    // report's opening words.
    EXPECT_EQ(text.rfind("DEBUG INFORMATION\n\nColor buffer size = RGBA(", 0), 0u) << text;
    EXPECT_NE(text.find("\nDepth buffer size = "), std::string::npos);
    EXPECT_NE(text.find("\n\nScene BBox invalid\n"), std::string::npos) << text;

    auto v = view();
    notices.clear();
    // Alt is held as well, to show that further modifiers do not block the report.
    key(*v, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(notices.size(), 1u);
    const QString report = QString::fromStdString(notices[0].second);
    const QStringList lines = report.split('\n');
    const BoundingBox box = v->scene()->sceneBoundingBox();
    // QString::arg() prints a number with six significant digits by default, so this match holds
    // only while the report formats its numbers in the same way.
    EXPECT_TRUE(report.contains(QString("Scene BBox min<%1, %2, %3>, max<%4, %5, %6>\n\nProjection height=")
                                    .arg(box.minX).arg(box.minY).arg(box.minZ)
                                    .arg(box.maxX).arg(box.maxY).arg(box.maxZ)))
        << report.toStdString();
    // Each prefix must begin exactly one line. Only the start is compared, so "Zoom factor=1"
    // fixes the first digit and not the rest of the number.
    for (const char* prefix : {"Projection height=", "Projection aspect=", "Projection fovy=25", "Projection Z near=",
                               "Projection Z far=", "Zoom factor=1"})
        EXPECT_EQ(lines.filter(QRegularExpression(QString("^") + QRegularExpression::escape(prefix))).size(), 1)
            << prefix;
    // A matrix is printed as four lines with the same prefix, one per row. The prefix is escaped
    // because its bracket would otherwise open a group in the pattern.
    for (const char* prefix : {"Model matrix=(", "View matrix=(", "Projection matrix=("})
        EXPECT_EQ(lines.filter(QRegularExpression(QString("^") + QRegularExpression::escape(prefix))).size(), 4)
            << prefix;
    // QMatrix4x4 is indexed by row and then column, so this looks for the third row printed from
    // left to right and tells rows from columns.
    const QMatrix4x4& viewMatrix = v->scene()->camera().viewMatrix;
    EXPECT_TRUE(report.contains(QString("View matrix=(%1, %2, %3, %4)\n")
                                    .arg(viewMatrix(2, 0)).arg(viewMatrix(2, 1)).arg(viewMatrix(2, 2))
                                    .arg(viewMatrix(2, 3))));
    // The scaling factor is the diagonal of the model matrix, and it closes the report with a
    // blank line after it.
    const QMatrix4x4& model = v->scene()->camera().modelMatrix;
    EXPECT_TRUE(report.endsWith(
        QString("\n\nScalingFactor=(%1, %2, %3)\n\n").arg(model(0, 0)).arg(model(1, 1)).arg(model(2, 2))))
        << report.toStdString();
}

TEST_F(KeysTest, BiasAndJunkTabs)
{
    auto empty = view(false);
    key(*empty, Qt::Key_B);
    EXPECT_TRUE(manager.tabs.empty()) << "no structure, no dialog";
    auto v = view();
    key(*v, Qt::Key_B);
    key(*v, Qt::Key_J, Qt::ShiftModifier);
    // B asks for tab 1 and J for tab 0, in the order of the key presses; Shift makes no difference
    // to J.
    EXPECT_EQ(manager.tabs, (std::vector<int>{1, 0}));
    ASSERT_EQ(manager.pageCounts.size(), 2u);
    EXPECT_GT(manager.pageCounts[0], 1u);

    QKeyEvent other(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    // Sets the flag explicitly, so finding it cleared afterwards proves that the handler itself
    // ignored the event.
    other.accept();
    v->keyPressEvent(&other);
    EXPECT_FALSE(other.isAccepted()) << "other keys pass on";
}

TEST_F(KeysTest, DeleteOnContainersAndItsEnablement)
{
    auto v = view();
    // The cast relies on ScopedFakeOverlays having supplied the scene's overlays; with the real
    // ones it would be undefined. The same goes for the rulers.
    auto* markers = static_cast<Fakes::FakeMarkers*>(v->scene()->markers());
    auto* rulers = static_cast<Fakes::FakeRulers*>(v->scene()->rulers());
    markers->add(ObjectMarker);
    markers->add(ObjectMarker);
    rulers->add(ObjectRuler);
    markers->setSelected(true);
    rulers->setSelected(true);
    // Enablement and effect differ on purpose in this check: selected containers leave the command
    // disabled, yet triggering it directly empties both of them.
    EXPECT_FALSE(v->isActionEnabled(Action::EditDelete)) << "containers alone do not count";
    const int repaints = manager.updates;
    v->triggerAction(Action::EditDelete, false);
    EXPECT_TRUE(markers->mChildren.empty());
    EXPECT_TRUE(rulers->mChildren.empty());
    EXPECT_GT(manager.updates, repaints);

    // Nothing selected: nothing happens.
    v->scene()->clearSelection();
    // Read after clearSelection(), so a repaint requested by that call is not mistaken for one
    // made by Delete.
    const int updates = manager.updates;
    v->triggerAction(Action::EditDelete, false);
    EXPECT_EQ(manager.updates, updates);

    rulers->add(ObjectRuler);
    // Selecting a child, unlike selecting its container, is enough to enable Delete.
    rulers->mChildren.front()->setSelected(true);
    EXPECT_TRUE(v->isActionEnabled(Action::EditDelete));
}

TEST_F(KeysTest, TransparencyHideShowResetAndContours)
{
    auto v = view();
    CObjectStruct* structure = v->scene()->structureObject();
    // Selecting the whole structure makes the command reach every region. Nothing is transparent
    // yet, so only Transparent is enabled, and after the command the two swap.
    structure->setSelected(true);
    EXPECT_TRUE(v->isActionEnabled(Action::EditTransparent));
    EXPECT_FALSE(v->isActionEnabled(Action::EditOpaque));
    v->triggerAction(Action::EditTransparent, false);
    for (CObjectRegion* r : regions(*v))
        EXPECT_TRUE(r->isTransparent());
    EXPECT_EQ(v->journal()->undoLabel(), "Transparent");
    EXPECT_FALSE(v->isActionEnabled(Action::EditTransparent));
    EXPECT_TRUE(v->isActionEnabled(Action::EditOpaque));
    v->triggerAction(Action::EditOpaque, false);
    EXPECT_EQ(v->journal()->undoLabel(), "Opaque");
    // Two steps are on the journal. The first undo takes back Opaque and leaves the regions
    // transparent, the second takes back Transparent.
    v->journal()->undo();
    EXPECT_TRUE(regions(*v).front()->isTransparent()) << "undo brings the step back whole";
    v->journal()->undo();
    EXPECT_FALSE(regions(*v).front()->isTransparent());

    CObjectRegion* substrate = region(*v, 0);
    v->scene()->clearSelection();
    substrate->setSelected(true);
    EXPECT_TRUE(v->isActionEnabled(Action::EditHide));
    EXPECT_FALSE(v->isActionEnabled(Action::EditShow));
    v->triggerAction(Action::EditHide, false);
    EXPECT_TRUE(substrate->isHidden());
    EXPECT_EQ(v->scene()->selectedCount(), 0) << "Hide clears the selection";
    EXPECT_EQ(v->journal()->undoLabel(), "Hide");
    // Hide dropped the selection, so the region has to be selected again before Show has anything
    // to act on.
    substrate->setSelected(true);
    v->triggerAction(Action::EditShow, false);
    EXPECT_FALSE(substrate->isHidden());
    EXPECT_EQ(v->journal()->undoLabel(), "Show");

    // Reset Defaults: after a reset nothing is left to change, so no commit.
    v->triggerAction(Action::EditResetDefaults, false);
    const QString label = v->journal()->undoLabel();
    v->triggerAction(Action::EditResetDefaults, false);
    EXPECT_EQ(v->journal()->undoLabel(), label);
    // Takes back the latest step, which gives the next reset something to change and so a step of
    // its own.
    v->journal()->undo();
    v->triggerAction(Action::EditResetDefaults, false);
    EXPECT_EQ(v->journal()->undoLabel(), "View Reset Default");

    // View Contours stays on when triggered while checked.
    v->triggerAction(Action::ViewContours, true);
    EXPECT_TRUE(v->isActionChecked(Action::ViewContours));
    v->triggerAction(Action::ViewContours, false);
    EXPECT_TRUE(v->isActionChecked(Action::ViewContours));
    EXPECT_EQ(v->journal()->undoLabel(), "Show Contours");
    v->triggerAction(Action::ViewIsosurfaces, true);
    EXPECT_EQ(v->journal()->undoLabel(), "Show Isosurfaces");
    // Isosurfaces is a real toggle with a label for each direction, unlike View Contours above,
    // which cannot be switched off by its own command.
    v->triggerAction(Action::ViewIsosurfaces, false);
    EXPECT_EQ(v->journal()->undoLabel(), "Hide Isosurfaces");
    v->triggerAction(Action::ViewRays, true);
    EXPECT_EQ(v->journal()->undoLabel(), "Show Rays");
    v->triggerAction(Action::ViewMaterials, true);
    EXPECT_EQ(v->journal()->undoLabel(), "Show Materials");
    // Materials and Contours are alternatives: switching to one is what unchecks the other.
    EXPECT_FALSE(v->isActionChecked(Action::ViewContours));
}

TEST_F(KeysTest, TheControllerDrivesTheViewsCamera)
{
    auto v = view();
    // The controller is called directly here, with y counted from the bottom of the view. Valid
    // positions in this 400 by 300 view run from 0 to 399 and from 0 to 299, so x = 400 and y =
    // 300 are the first ones outside.
    MouseController* controller = v->mouseController();
    auto press = [](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return QMouseEvent(QEvent::MouseButtonPress, p, b, b, m);
    };
    // Also used for the releases and for the right drag, although it is a move event with the left
    // button: the mode chosen by the press decides what happens.
    auto moveTo = [](QPoint p) {
        return QMouseEvent(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    };
    EXPECT_FALSE(controller->press(press({400, 10}, Qt::LeftButton))) << "outside the view";
    EXPECT_FALSE(controller->press(press({10, 300}, Qt::LeftButton)));
    EXPECT_FALSE(controller->press(press({10, 10}, Qt::LeftButton, Qt::ControlModifier))) << "no mode";
    EXPECT_FALSE(controller->move(moveTo({20, 20})));
    EXPECT_FALSE(controller->release(moveTo({20, 20})));

    // Left drag: the trackball turns the camera.
    const QMatrix4x4 before = v->scene()->camera().viewMatrix;
    // Fatal on failure, because the moves below mean nothing without an active mode.
    ASSERT_TRUE(controller->press(press({200, 150}, Qt::LeftButton)));
    EXPECT_FALSE(controller->press(press({200, 150}, Qt::RightButton))) << "one mode at a time";
    const int updates = manager.updates;
    EXPECT_TRUE(controller->move(moveTo({260, 150})));
    EXPECT_GT(manager.updates, updates);
    EXPECT_NE(v->scene()->camera().viewMatrix, before);
    EXPECT_TRUE(controller->release(moveTo({260, 150})));
    EXPECT_EQ(controller->activeMode(), nullptr);

    // Right drag up over the height: zoom times 1.5.
    ASSERT_TRUE(controller->press(press({10, 0}, Qt::RightButton)));
    controller->move(moveTo({10, 299}));
    controller->release(moveTo({10, 299}));
    // The drag covers 299 of 300 pixels, so from a zoom of 1 the factor is 1 + 0.5 * 299 / 300,
    // about 1.4983 and just short of 1.5.
    EXPECT_NEAR(v->scene()->projection().zoom, 1.0f + 0.5f * 299.0f / 300.0f, 1e-6f);
}

TEST(ViewOverlayDrag, TheTitleMovesAsOneUndoStep)
{
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    Fakes::ScopedFakeOverlays overlays;
    // Starts from the fakes just installed and changes only the title. This must come before the
    // view is built, so that its scene gets the draggable one.
    OverlayFactories factories = overlayFactories();
    factories.title = makeDraggableTitle;
    const OverlayFactories previous = setOverlayFactories(factories);
    {
        ScopedViewNeighbours neighbours;
        FakeViewManager manager;
        View view(&manager, 800, 300);
        view.resize(800, 300);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        ASSERT_TRUE(view.scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        view.journal()->startRecording();
        // The cast also proves that the replaced factory made the title; a plain fake would give
        // null.
        auto* title = dynamic_cast<DraggableTitle*>(view.scene()->title());
        ASSERT_NE(title, nullptr);

        // The title lies over the objects for a click too (y from the top there).
        const int anchorY = int(0.925 * 300);
        // anchorY is 277, counted from the bottom as overlayAt() expects; pickObject() counts from
        // the top and gets 300 - 277 = 23. The two return different base classes of the title,
        // hence the two casts.
        EXPECT_EQ(view.overlayAt({400, anchorY}), static_cast<Primitive2D*>(title));
        EXPECT_EQ(view.pickObject({400, 300 - anchorY}), static_cast<CObject*>(title));
        EXPECT_EQ(view.overlayAt({10, 10}), nullptr);

        // A middle drag through the view's own event handling (y from the top).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 299 - anchorY), Qt::MiddleButton, Qt::MiddleButton,
                          Qt::NoModifier);
        // The event's row is 299 - 277 = 22 from the top, which the view turns back into 277 from
        // the bottom, on the title.
        view.mousePressEvent(&press);
        QMouseEvent move(QEvent::MouseMove, QPointF(450, 299 - anchorY), Qt::NoButton, Qt::MiddleButton,
                         Qt::NoModifier);
        view.mouseMoveEvent(&move);
        // While the button is down only the offset changes: 50 of 800 pixels is 0.0625.
        EXPECT_DOUBLE_EQ(title->offsetX(), 50.0 / 800);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(450, 299 - anchorY), Qt::MiddleButton, Qt::NoButton,
                            Qt::NoModifier);
        view.mouseReleaseEvent(&release);
        // The release adds the offset to the origin, 0.5 + 0.0625 = 0.5625, and makes the title
        // floating. One undo brings back both the origin and the constraint.
        EXPECT_DOUBLE_EQ(title->originX(), 0.5625);
        EXPECT_EQ(title->constraintId(), Primitive2D::Floating);
        EXPECT_EQ(view.journal()->undoLabel(), "Move");
        view.journal()->undo();
        EXPECT_DOUBLE_EQ(title->originX(), 0.5);
        EXPECT_EQ(title->constraintId(), Primitive2D::Constrained);

        // Leaving the view mid-drag keeps the overlay where it was last drawn.
        view.mousePressEvent(&press);
        view.mouseMoveEvent(&move);
        QEvent leave(QEvent::Leave);
        view.leaveEvent(&leave);
        EXPECT_DOUBLE_EQ(title->originX(), 0.5625);
        EXPECT_EQ(view.journal()->undoLabel(), "Move");
    }
    // Done after the inner block, so the view and its scene are gone before the factories change.
    setOverlayFactories(previous);
    Zp5d::Settings::resetAll();
}

} // namespace
