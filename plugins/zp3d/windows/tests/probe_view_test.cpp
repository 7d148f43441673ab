// The probe window's 3D view under Xvfb: how its camera frames cells of
// every shape (wide, tall, flat, far from the origin, left-handed), what the
// drawn picture shows, the drag threshold and the spin stop of its mouse,
// and the depth it reads under the pointer.
#include <zp3d/windows/tests/probe_fixture.h>

#include <zp3d/render/render_preferences.h>

#include <zp3d/scene/object_title.h>

#include <framework/views/renderingidle.h>

#include <QMouseEvent>
#include <QTest>

#include <cmath>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Shows one probed cell of a small structure in a real ProbeView and checks the camera, the
// picture and the answers to the mouse. SetProbe() frames the camera on the cell and handedness it
// finds at that moment, so a test that changes either calls it afterwards. The view has to be
// exposed and drawn once before its pixels and depths mean anything. Context sharing is switched
// on while the program's globals are built, before the application object exists, as Qt requires.
const bool g_sharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The shared context's rasterizer idle before the display closes.
    qAddPostRoutine(Zp5d::finishQueuedRendering);
    return true;
}();

// The fovy preference's factory value, in degrees.
constexpr double kFovy = 25.0;

struct ProbeViewTest : ProbeFixture {
    ScriptedPickView* view = nullptr;
    std::unique_ptr<ProbeView> pv;

    void SetUp() override
    {
        ProbeFixture::SetUp();
        view = load(Fixtures::cube2());
        probeAt(*view, {0.25, 0.25, 0.75});
        ASSERT_TRUE(view->probePick().cell);
    }
    void TearDown() override
    {
        // The scene was given a pointer to the pick that the 3D view owns, so the probe view goes
        // before the fixture clears the views.
        pv.reset();
        ProbeFixture::TearDown();
    }
    // The probe view of w by h, shown and laid out.
    ProbeView& show(int w, int h)
    {
        pv = std::make_unique<ProbeView>();
        pv->resize(w, h);
        pv->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pv.get()));
        pv->grabFramebuffer(); // initialises and sizes the GL side
        return *pv;
    }
    // Moves the probed cell's nodes into the box given (per axis: node coordinate a + t (b - a)).
    void reshape(const Point3d& low, const Point3d& high)
    {
        ProbeCell& c = *view->probePick().cell;
        const BoundingBox box = c.boundingBox();
        // An axis with no extent gives no ratio, so its nodes all go to lo. Otherwise the mapping
        // is linear: 0.5 between 0 and 1 becomes 1000.5 between 1000 and 1001.
        auto map = [](double v, double a, double b, double lo, double hi) {
            return b > a ? lo + (v - a) / (b - a) * (hi - lo) : lo;
        };
        for (ProbeNode& n : c.nodes) {
            n.position.x = map(n.position.x, box.minX, box.maxX, low.x, high.x);
            n.position.y = map(n.position.y, box.minY, box.maxY, low.y, high.y);
            n.position.z = map(n.position.z, box.minZ, box.maxZ, low.z, high.z);
        }
        // The marker moves along to the middle of the box. Left behind, it would lie far outside a
        // cell moved to x = 1000, and the depth range has to reach it.
        ProbeMarker& m = *view->probePick().marker;
        m.x = (low.x + high.x) / 2;
        m.y = (low.y + high.y) / 2;
        m.z = (low.z + high.z) / 2;
    }
    static bool isBackground(const QColor& c) { return c.rgb() == preferenceBackgroundColor().rgb(); }
    // Whether anything but the background lies within 3 pixels of (x, y).
    static bool drawnNear(const QImage& image, int x, int y)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (!isBackground(image.pixelColor(x + dx, y + dy)))
                    return true;
        return false;
    }
    static double distanceFor(double size, double depth)
    {
        // M_PI / 360 turns the full angle into half of it in radians, so the first term is the
        // distance at which size fills the view's height. Half the depth is added so that this
        // holds at the cell's front face, not its centre. Size 1.33 and depth 1 give about 3.0 +
        // 0.5.
        return size / (2.0 * std::tan(kFovy * M_PI / 360.0)) + depth / 2.0;
    }
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        // As in real input, a move names no button of its own, and buttons holds what is still
        // down after the event, which is none on a release.
        QMouseEvent e(type, at, pv->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(pv.get(), &e);
    }
};

// The expected size is 1.33 times the larger of the cell's height and its width divided by the
// window's aspect. At 100 by 200 the aspect is 0.5, so a width of 4 needs 4 * 1.33 / 0.5 = 10.64;
// at 200 by 100 the height of 4 rules and gives 5.32.
TEST_F(ProbeViewTest, FramesWideTallFlatAndFarCellsCentred)
{
    struct Case {
        const char* name;
        int w, h;
        Point3d low, high;
        double size; // the expected view size
        double depth;
    };
    const Case cases[] = {
        {"wide cell in a tall window", 100, 200, {0, 0, 0}, {4, 1, 1}, 4 * 1.33 / 0.5, 1},
        {"tall cell in a wide window", 200, 100, {0, 0, 0}, {1, 4, 1}, 4 * 1.33, 1},
        {"flat cell", 100, 100, {0, 0, 2}, {1, 2, 2}, 2 * 1.33, 0},
        {"far-off cell", 100, 100, {1000, -2000, 500}, {1001, -1999, 501}, 1.33, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Probing again brings back the unshaped cell. After the flat case the z extent is 0, and
        // reshape() could not spread the nodes in z any more.
        probeAt(*view, {0.25, 0.25, 0.75});
        reshape(c.low, c.high);
        ProbeView& v = show(c.w, c.h);
        v.scene().SetProbe(&view->probePick());
        const ProbeScene& s = v.scene();
        EXPECT_NEAR(s.projection.height, c.size, 1e-4 * c.size);
        EXPECT_NEAR(s.viewMatrix(2, 3), -distanceFor(c.size, c.depth), 1e-3);
        const QVector3D centre((c.low.x + c.high.x) / 2, (c.low.y + c.high.y) / 2, (c.low.z + c.high.z) / 2);
        const QVector3D eye = s.modelView().map(centre);
        EXPECT_NEAR(eye.x(), 0.0, 1e-3);
        EXPECT_NEAR(eye.y(), 0.0, 1e-3);
        const BoundingBox bounds = s.CellBounds();
        // A flat cell is widened to the least extent, so that it still has some depth; the factor
        // allows for float rounding.
        EXPECT_GE(bounds.maxZ - bounds.minZ, ProbeScene::kMinExtent * 0.999);
        EXPECT_LT(s.projection.nearPlane, s.projection.farPlane);

        const QImage image = v.grabFramebuffer();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(drawnNear(image, image.width() / 2, image.height() / 2)) << "the cell is drawn at the centre";
        EXPECT_TRUE(isBackground(image.pixelColor(1, image.height() - 2))) << "and leaves the corner free";
    }
}

TEST_F(ProbeViewTest, ALeftHandedStructureIsMirroredInZAboutTheCellCentre)
{
    // Far from z = 0 on purpose: mirroring about the origin would send the centre from 100.5 to
    // -100.5, away from the spot checked below.
    reshape({0, 0, 100}, {1, 1, 101});
    geometryOf(*view).coordinateType = 1;
    ASSERT_EQ(view->scene()->coordinateType(), 1);
    ProbeView& v = show(120, 120);
    v.scene().SetProbe(&view->probePick());
    const ProbeScene& s = v.scene();
    EXPECT_EQ(s.handedness, 1);
    const QMatrix4x4 mv = s.modelView();
    const QVector3D centre = mv.map(QVector3D(0.5f, 0.5f, 100.5f));
    EXPECT_NEAR(centre.x(), 0.0, 1e-3);
    EXPECT_NEAR(centre.y(), 0.0, 1e-3);
    EXPECT_NEAR(centre.z(), s.viewMatrix(2, 3), 1e-3) << "the cell's centre sits on the axis";
    EXPECT_LT(mv.map(QVector3D(0.5f, 0.5f, 101.0f)).z(), mv.map(QVector3D(0.5f, 0.5f, 100.0f)).z())
        << "a larger z lies farther from the eye";
    const QImage image = v.grabFramebuffer();
    EXPECT_TRUE(drawnNear(image, 60, 60));

    // The same cell right-handed: z comes towards the eye.
    geometryOf(*view).coordinateType = 0;
    v.scene().SetProbe(&view->probePick());
    const QMatrix4x4 right = v.scene().modelView();
    EXPECT_GT(right.map(QVector3D(0.5f, 0.5f, 101.0f)).z(), right.map(QVector3D(0.5f, 0.5f, 100.0f)).z());
}

TEST_F(ProbeViewTest, ADragStartsAtTwoPixelsAndAPressStopsASpin)
{
    ProbeView& v = show(120, 120);
    v.scene().SetProbe(&view->probePick());
    const QMatrix4x4 framed = v.scene().viewMatrix;

    mouse(QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton);
    EXPECT_EQ(v.dragState(), 1);
    // One pixel keeps state 1, pressed but not turning; two pixels, as in the second drag, give
    // state 2.
    mouse(QEvent::MouseMove, {61, 60}, Qt::LeftButton);
    EXPECT_EQ(v.dragState(), 1);
    mouse(QEvent::MouseButtonRelease, {61, 60}, Qt::NoButton);
    EXPECT_EQ(v.dragState(), 0);
    EXPECT_EQ(v.scene().viewMatrix, framed) << "a one-pixel drag does nothing";

    mouse(QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {62, 60}, Qt::LeftButton);
    EXPECT_EQ(v.dragState(), 2);
    mouse(QEvent::MouseMove, {80, 70}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {80, 70}, Qt::NoButton);
    EXPECT_EQ(v.dragState(), 0);
    EXPECT_NE(v.scene().viewMatrix, framed) << "a drag turns the element";
    EXPECT_TRUE(v.scene().title()->defaultTitle().startsWith("Element of "));

    // A new probe frames again.
    v.scene().SetProbe(&view->probePick());
    EXPECT_EQ(v.scene().viewMatrix, framed);

    // Serves only as a pointer that is not null, which means a spin is on; the press has to clear
    // it.
    Mouse spin;
    v.setSpinMode(&spin);
    mouse(QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton);
    EXPECT_EQ(v.spinMode(), nullptr);
    EXPECT_EQ(v.dragState(), 0) << "the press only stopped the spin";
    mouse(QEvent::MouseMove, {90, 90}, Qt::LeftButton);
    EXPECT_EQ(v.dragState(), 0);
    EXPECT_EQ(v.scene().viewMatrix, framed);
}

TEST_F(ProbeViewTest, PickDepthReadsTheCellAndTheFarPlaneOnTheBackground)
{
    ProbeView& v = show(120, 120);
    v.scene().SetProbe(&view->probePick());
    const QVector3D centre = v.PickDepth(60, 60);
    EXPECT_NEAR(centre.x(), 2.0 * 60 / 120 - 1, 1e-6);
    EXPECT_GT(centre.z(), -1.0f);
    EXPECT_LT(centre.z(), 1.0f);
    const QVector3D corner = v.PickDepth(1, 1);
    EXPECT_FLOAT_EQ(corner.z(), 1.0f);
    // Pixels map to the range -1 to 1. Pixel 1 comes out near -1, the bottom, so y is counted
    // upwards here, unlike in mouse events.
    EXPECT_NEAR(corner.y(), 2.0 * 1 / 120 - 1, 1e-6);

    // Shift with the left button turns about the point under the pointer.
    const QMatrix4x4 framed = v.scene().viewMatrix;
    // Built by hand because mouse() sends no modifiers. The 15 pixels are well past the drag
    // threshold.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(pv.get(), &press);
    QMouseEvent move(QEvent::MouseMove, QPoint(75, 60), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(pv.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(75, 60), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(pv.get(), &release);
    EXPECT_NE(v.scene().viewMatrix, framed);
}

TEST_F(ProbeViewTest, ACursorOutsideTheCellStaysWithinTheDepthRange)
{
    reshape({0, 0, 0}, {1, 1, 1});
    // Two units beyond the cell's top at z = 1, so planes fitted tightly to the cell alone would
    // cut the cursor off.
    view->probePick().marker->z = 3.0;
    ProbeView& v = show(120, 120);
    v.scene().SetProbe(&view->probePick());
    ASSERT_NE(v.scene().cursor(), nullptr);
    EXPECT_TRUE(v.scene().cursor()->valid);
    v.grabFramebuffer(); // the planes of the draw
    const ProbeScene& s = v.scene();
    const float eye = -s.modelView().map(QVector3D(0.5f, 0.5f, 3.0f)).z();
    EXPECT_GE(eye, s.projection.nearPlane);
    EXPECT_LE(eye, s.projection.farPlane);
}

TEST_F(ProbeViewTest, ACollapsedWindowKeepsAUsableAspect)
{
    ProbeView& v = show(120, 120);
    v.scene().SetProbe(&view->probePick());
    // A height of 0 would make width over height infinite, so the projection has to hold a finite,
    // positive value instead.
    v.resize(120, 0);
    v.grabFramebuffer();
    EXPECT_TRUE(std::isfinite(v.scene().projection.aspect));
    EXPECT_GT(v.scene().projection.aspect, 0.0f);
}

} // namespace
