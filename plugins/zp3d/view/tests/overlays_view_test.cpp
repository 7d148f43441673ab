// The axes, title, markers and rulers in a real 3D view: cube2 drawn with its
// coordinate system, a marker and a ruler, read back from the picture, and a
// pick on the title answered by the title itself.
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene_overlays.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Draws real overlay objects off screen and judges them by counting pixels near chosen colours.
// SetUp saves the current overlay factories, installs the real ones, then makes the context and
// builds the shaders; TearDown undoes this so the next test starts from the old state. A test gets
// its view from loadedView, changes objects in the scene and calls renderImage again, so each
// picture shows the state at that moment. Picking goes through the same view but compares object
// pointers, not pixels.
struct OverlaysViewTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    OverlayFactories previous;
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 180;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        previous = overlayFactories();
        installOverlayObjects();
        // A fatal failure here skips the test body, but TearDown still runs. The context comes
        // first because the shaders are built on the manager that holds it.
        ASSERT_TRUE(manager.makeContext());
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
    }
    void TearDown() override
    {
        // The views are locals of the test bodies and are gone by now, while the manager, a
        // member, still lives.
        Zp5d::ShaderLibrary::destroy();
        setOverlayFactories(previous);
        Zp5d::Settings::resetAll();
    }

    // The database structure is freed on return, so the tests draw from what the scene took during
    // loading. A helper that returns a value cannot use ASSERT, hence the EXPECT on the load.
    std::unique_ptr<View> loadedView()
    {
        auto view = std::make_unique<View>(&manager, kWidth, kHeight);
        view->resize(kWidth, kHeight);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        return view;
    }

    // Pixels close to a pure colour (the frame is multisampled).
    static int pixelsNear(const QImage& image, const QColor& c)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // The comparison adds 0 or 1. For pure green a pixel needs red and blue below 60
                // and green above 195, so an edge pixel blended to (0, 128, 0) is not counted.
                n += std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
                     std::abs(p.blue() - c.blue()) < 60;
            }
        return n;
    }
};

TEST_F(OverlaysViewTest, AxesMarkerAndRulerAppearInTheImage)
{
    std::unique_ptr<View> view = loadedView();
    Scene& scene = *view->scene();
    auto* axes = dynamic_cast<CAxisContainerObject*>(scene.axes());
    ASSERT_NE(axes, nullptr);
    // The title in the window's top part must not hide anything here.
    const QImage plain = view->renderImage(kWidth, kHeight);
    EXPECT_TRUE(axes->isShownInBrowser());
    EXPECT_GT(pixelsNear(plain, QColor(0, 255, 0)), 10) << "the Y axis";
    EXPECT_GT(pixelsNear(plain, QColor(0, 0, 255)), 10) << "the Z axis";
    // The regions are red too, and may hide the X axis: without them it shows.
    scene.structureObject()->setHidden(true);
    const QImage bare = view->renderImage(kWidth, kHeight);
    EXPECT_GT(pixelsNear(bare, QColor(255, 0, 0)), 10) << "the X axis";
    scene.structureObject()->setHidden(false);

    axes->setHidden(true);
    const QImage hidden = view->renderImage(kWidth, kHeight);
    // Compared with the first picture and not with zero, so green pixels from anything else do no
    // harm.
    EXPECT_LT(pixelsNear(hidden, QColor(0, 255, 0)), pixelsNear(plain, QColor(0, 255, 0)));

    axes->setHidden(false);
    for (int i = 0; i < 3; ++i)
        axes->axis(i)->setAxisDrawMode(1);
    const QImage solid = view->renderImage(kWidth, kHeight);
    EXPECT_GT(pixelsNear(solid, QColor(0, 0, 255)), 0) << "the Z axis as a lit rod";

    auto* markers = dynamic_cast<CMarkerContainerObject*>(scene.markers());
    // Outside the structure: its point is not hidden by the faces.
    new CMarkerObject("M", markers, {0.5, 0.5, 3}, QColor(255, 0, 255), Qt::black, false, nullptr);
    auto* rulers = dynamic_cast<CRulerContainerObject*>(scene.rulers());
    new CRulerObject("R", rulers, {0, 0, 2.5}, {1, 1, 2.5}, 0.05, true, 5, QColor(0, 255, 255), false, Qt::yellow, false,
                     Qt::black, false, nullptr);
    const QImage more = view->renderImage(kWidth, kHeight);
    ASSERT_FALSE(more.isNull());
    EXPECT_FALSE(markers->isModified()) << "the prepare pass rebuilt the markers";
    EXPECT_GT(pixelsNear(more, QColor(255, 0, 255)), 0) << "the marker's pin";
    // Lighting darkens the bar, so hue is tested instead of nearness: (0, 100, 100) counts here,
    // though pixelsNear would reject it, and grey or white never counts.
    int cyan = 0;
    for (int y = 0; y < more.height(); ++y)
        for (int x = 0; x < more.width(); ++x) {
            const QColor p = more.pixelColor(x, y);
            cyan += p.green() > p.red() + 60 && p.blue() > p.red() + 60;
        }
    EXPECT_GT(cyan, 5) << "the ruler's lit bar";
}

TEST_F(OverlaysViewTest, TitleIsDrawnAndPickedWithoutARender)
{
    std::unique_ptr<View> view = loadedView();
    auto* title = dynamic_cast<CTitleObject*>(view->scene()->title());
    ASSERT_NE(title, nullptr);
    title->setUserTitle("Title");
    title->setColor(QColor(255, 0, 255));
    const QImage image = view->renderImage(kWidth, kHeight);
    // Stays at 180 if no magenta pixel is found, which fails the check against 45 below.
    int top = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixelsNear(image.copy(x, y, 1, 1), QColor(255, 0, 255)))
                top = std::min(top, y);
    EXPECT_LT(top, kHeight / 4) << "the title sits at the top";
    const int x = kWidth / 2;
    // The origin is a fraction of the height measured from the bottom, while QPoint counts from
    // the top. A fraction of 0.9 would give 180 - 162 + 2 = 20, two pixels below the origin line.
    const int y = kHeight - int(kHeight * CTitleObject::kDefaultOriginY) + 2;
    EXPECT_EQ(view->pickObject(QPoint(x, y)), title);
    // No picture is rendered between this and the pick, so the pick must follow the title's
    // present state.
    title->setTitleHidden(true);
    EXPECT_NE(view->pickObject(QPoint(x, y)), title);
}

} // namespace
