// The cut-plane tool. Its dangers: a frame that turns the wrong way for one of
// the window's modes, axis flags that move the plane instead of only turning
// its axes, an elevation scale off by the box, and undo steps that leave the
// scene holding a destroyed tool or bring a tool back without its slice.

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/render/render_markers.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zp3d;

namespace {

// Smallest host a scene can work with: it lends its journal and ignores refresh requests. The
// accessor is const yet must return a writable journal, hence the cast; the hosts made here are
// not const, so writing through it is well defined.
class Host : public SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }

    Zp5d::Journal::CJournal mJournal;
};

// Its centre is (0.5, 0.5, 0.5) and half its diagonal is sqrt(3)/2, the two figures the expected
// positions below are built from.
BoundingBox unitBox() { return BoundingBox::fromCorners({0, 0, 0}, {1, 1, 1}); }

void expectPoint(const Point3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

// Leaves the position at its default, elevation 1, so tests that need another elevation set it
// afterwards.
CutplaneSettings angles(double pitch, double pan, int method)
{
    CutplaneSettings s;
    s.pitch = pitch;
    s.pan = pan;
    s.method = method;
    return s;
}

struct CutplaneToolTest : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }
};

} // namespace

TEST_F(CutplaneToolTest, TheFrameOfEachModeAndTheFlagsThatOnlyTurnTheAxes)
{
    struct Case {
        const char* name;
        CutplaneSettings settings;
        Point3d x, y, n;
    };
    // Expected axes and normal for each mode. In YZ the normal is the opposite of x cross y, while
    // in XZ and XY it equals it, so the normal cannot be derived from the axes by one rule for all
    // modes.
    const Case cases[] = {
        {"XZ (default)", CutplaneSettings(), {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"XY", angles(0, 0, XYPlane), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"YZ", angles(0, 90, YZPlane), {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCutplaneToolObject tool(nullptr, unitBox(), c.settings, nullptr);
        tool.Update();
        expectPoint(tool.xAxis(), c.x.x, c.x.y, c.x.z);
        expectPoint(tool.yAxis(), c.y.x, c.y.y, c.y.z);
        expectPoint(tool.normal(), c.n.x, c.n.y, c.n.z);
        double before[4];
        tool.plane(before);
        // Counts through the seven combinations of three bits: 1 reverses X, 2 reverses Y and 4
        // swaps them, so 5 is X reversed and swapped. Reversing one axis or swapping the two would
        // turn a normal computed from them, so comparing all four plane numbers shows that the
        // plane does not depend on the flags.
        for (int flags = 1; flags < 8; ++flags) {
            CutplaneSettings s = c.settings;
            s.reverseX = flags & 1;
            s.reverseY = flags & 2;
            s.swapXY = flags & 4;
            CCutplaneToolObject flipped(nullptr, unitBox(), s, nullptr);
            flipped.Update();
            double after[4];
            flipped.plane(after);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(after[k], before[k], 1e-6) << "flags " << flags;
        }
    }

    // The default on the unit cube, elevation 1: the far side of the box.
    CCutplaneToolObject tool(nullptr, unitBox(), CutplaneSettings(), nullptr);
    // Construction leaves the plane uncomputed; the getters below are meaningful only after
    // Update.
    EXPECT_TRUE(tool.planeStale());
    tool.Update();
    EXPECT_FALSE(tool.planeStale());
    // Distances are measured along the normal from the box's centre. Elevation 1 picks the
    // largest, 0.5, and with the normal (0, -1, 0) that moves the centre from y = 0.5 to y = 0.
    EXPECT_NEAR(tool.minDistance(), -0.5, 1e-6);
    EXPECT_NEAR(tool.maxDistance(), 0.5, 1e-6);
    expectPoint(tool.centre(), 0.5, 0.0, 0.5);
    double p[4];
    tool.plane(p);
    // The first three numbers are the normal and the fourth the offset, which is 0 because the
    // plane passes through y = 0.
    EXPECT_NEAR(p[1], -1.0, 1e-6);
    EXPECT_NEAR(p[3], 0.0, 1e-6);
}

TEST_F(CutplaneToolTest, ElevationSquareAndArrows)
{
    CutplaneSettings s = angles(0, 0, XYPlane);
    s.position = 0.0;
    CCutplaneToolObject tool(nullptr, unitBox(), s, nullptr);
    tool.Update();
    expectPoint(tool.centre(), 0.5, 0.5, 0.5);
    // The square: 2.05 times half the diagonal, centred on the plane's centre.
    const double size = 2.05 * std::sqrt(3.0) / 2.0;
    // Corners run round the square: 0 to 1 is the side along x and 0 to 3 the side along y. The
    // size is about 1.775, so corner 0 lies near -0.388, well outside the box.
    expectPoint(tool.corner(0), 0.5 - size / 2, 0.5 - size / 2, 0.5);
    expectPoint(tool.corner(2), 0.5 + size / 2, 0.5 + size / 2, 0.5);
    expectPoint(tool.corner(3), 0.5 - size / 2, 0.5 + size / 2, 0.5);
    EXPECT_NEAR(tool.rectangleBoundingBox().maxX - tool.rectangleBoundingBox().minX, size, 1e-6);

    // Moving the plane by new settings marks every stage stale again.
    tool.setModified(false);
    s.position = -1.0;
    tool.setBoundsAndSettings(unitBox(), s);
    EXPECT_TRUE(tool.isModified());
    EXPECT_TRUE(tool.rectangleStale());
    tool.Update();
    // Elevation -1 is the smallest distance, -0.5 from the centre, hence z = 0.
    expectPoint(tool.centre(), 0.5, 0.5, 0.0);

    // The arrows exist only once they are placed, from an origin and the far ends of the x and y
    // sides.
    tool.PlaceArrows(tool.corner(0), tool.corner(1), tool.corner(3));
    const double l = 0.02 * size;
    expectPoint(tool.xArrow()->foot, 0.5 - size / 2 - l, 0.5 - size / 2 - l, 0.0);
    // From the foot (l outside both sides) to l beyond corner 1.
    EXPECT_NEAR(tool.xArrow()->length, std::hypot(size + 2 * l, l), 1e-6);
    EXPECT_NEAR(tool.yArrow()->radius, l / 4, 1e-9);
    EXPECT_EQ(tool.yArrow()->label(), QStringLiteral("Y"));
    const BoundingBox bounds = tool.Bounds();
    EXPECT_LT(bounds.minX, 0.0) << "the arrows widen the bounds";
    // The square ends near x = 1.388 and the arrow's tip near 1.423; the bounds must reach past
    // the tip too.
    EXPECT_GT(bounds.maxX, 0.5 + size / 2 + l);

    // Three points: a first point near the mid-plane snaps to 0, one beyond the box to 1 or -1.
    struct Case {
        double z, elevation;
    };
    // Elevation is the point's distance from the mid-plane over 0.5: 0.75 gives 0.5, 3.0 gives 5
    // and is cut to 1, and 0.5004 gives 0.0008, near enough to snap to 0.
    for (const Case& c : {Case{0.5004, 0.0}, Case{0.75, 0.5}, Case{3.0, 1.0}, Case{-3.0, -1.0}}) {
        CutplaneSettings t = angles(0, 0, ThreePoints);
        t.points[0] = MPPoint3d(0.2, 0.3, c.z);
        CCutplaneToolObject three(nullptr, unitBox(), t, nullptr);
        three.Update();
        // Read back from the tool, because Update works the position out from the first point.
        EXPECT_NEAR(three.settings().position, c.elevation, 1e-6) << c.z;
    }
}

TEST_F(CutplaneToolTest, CreateHideAndDeleteAreUndoneWithTheScene)
{
    installCutplaneTool();
    installSliceOperations();
    Host host;
    Scene scene(&host);
    Fixtures::CubeOptions o;
    o.cells = 2;
    new CObjectStruct(&scene, Fixtures::gdbCube(o).release(), &host.mJournal);
    Zp5d::Journal::CJournal& journal = host.mJournal;
    // Recording starts after the structure is made, so undoing can go back no further than the
    // cut.
    journal.startRecording();
    journal.commitTransaction("load");

    CutplaneSettings s = angles(0, 0, XYPlane);
    s.position = 0.0;
    scene.setCutplane(s);
    auto* tool = dynamic_cast<CCutplaneToolObject*>(scene.cutplaneTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(scene.slice(), nullptr);
    // Undoing the creation destroys the tool and leaves this pointer dangling; the id is what
    // still identifies it afterwards.
    const unsigned id = Zp5d::Journal::CMapper<CCutplaneToolObject>::id(tool);
    journal.commitTransaction("Cut");

    tool->setHidden(false);
    // A commit with nothing recorded adds no step, so the undo label tells whether the call before
    // it recorded anything.
    journal.commitTransaction("nothing");
    EXPECT_EQ(journal.undoLabel(), QStringLiteral("Cut")) << "the same hidden flag records nothing";
    tool->setModified(false);
    tool->setHidden(true);
    EXPECT_TRUE(tool->isModified());
    journal.commitTransaction("Hide");
    journal.undo();
    EXPECT_FALSE(tool->isHidden());

    journal.undo(); // the creation
    EXPECT_EQ(scene.cutplaneTool(), nullptr) << "the scene lets the destroyed tool go";
    EXPECT_EQ(Zp5d::Journal::CMapper<CCutplaneToolObject>::find(id), nullptr);
    // Redo builds a new object, so from here on the tool is fetched from the scene, never through
    // the old pointer.
    journal.redo();
    ASSERT_NE(scene.cutplaneTool(), nullptr);
    EXPECT_EQ(Zp5d::Journal::CMapper<CCutplaneToolObject>::find(id), scene.cutplaneTool()) << "under its old id";
    EXPECT_NE(scene.slice(), nullptr) << "with its slice";

    // A private copy records nothing and leaves the original registered.
    {
        // The copy lives in its own block so that its destruction, too, happens before the commit:
        // neither the hiding nor the destructor may record a step or take the original's id out of
        // the register.
        CCutplaneToolObject copy(*static_cast<CCutplaneToolObject*>(scene.cutplaneTool()));
        copy.setHidden(true);
        EXPECT_EQ(copy.xArrow(), nullptr);
    }
    journal.commitTransaction("copy");
    EXPECT_EQ(journal.undoLabel(), QStringLiteral("Cut"));
    EXPECT_EQ(Zp5d::Journal::CMapper<CCutplaneToolObject>::find(id), scene.cutplaneTool());

    scene.removeCutplane();
    journal.commitTransaction("Remove");
    EXPECT_EQ(scene.cutplaneTool(), nullptr);
    journal.undo();
    EXPECT_NE(scene.cutplaneTool(), nullptr) << "deleting is undone";
    EXPECT_NE(scene.slice(), nullptr);
}

TEST_F(CutplaneToolTest, TheFrameRendererReadsTheCentreAndThePlacedArrows)
{
    CCutplaneToolObject tool(nullptr, unitBox(), angles(0, 0, XYPlane), nullptr);
    tool.Update();
    EXPECT_TRUE(cutplaneFrameOf(&tool).axes.empty()) << "no arrows before the view places them";
    tool.PlaceArrows(tool.corner(0), tool.corner(1), tool.corner(3));
    const CutplaneFrame frame = cutplaneFrameOf(&tool);
    expectPoint(frame.centre, tool.centre().x, tool.centre().y, tool.centre().z);
    // The x arrow comes first and the y arrow second; an arrow's length becomes the axis end and
    // its radius the head width.
    ASSERT_EQ(frame.axes.size(), 2u);
    expectPoint(frame.axes[0].origin, tool.xArrow()->foot.x, tool.xArrow()->foot.y, tool.xArrow()->foot.z);
    EXPECT_FALSE(frame.axes[0].isY);
    EXPECT_TRUE(frame.axes[1].isY);
    EXPECT_DOUBLE_EQ(frame.axes[1].end, tool.yArrow()->length);
    EXPECT_DOUBLE_EQ(frame.axes[1].headWidth, tool.yArrow()->radius);
    // Hiding does not need another Update: the frame takes the flag from the tool when it is
    // built.
    tool.setHidden(true);
    EXPECT_TRUE(cutplaneFrameOf(&tool).hidden);
}
