// Colour-id picking with the real region renderer and shader programs, in an
// off-screen context: the id and face-id colour codes, the object and the
// face under a pixel of cube2, point-cloud picks, the regions that are never
// picked, the point on a face and its snap, the depth of the background, the
// context menus per kind, and the drawn frame of cube2 itself.
#include <zp3d/view/tests/recording_renderers.h>
#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/render/render_region_pick.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/tests/fakes/neighbour_fakes.h>
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/geometry/gdb_structure.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/settings/scene3d.h>
#include <framework/views/shaderlibrary.h>

#include <QOpenGLFramebufferObject>

#include <cmath>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// The two codes use opposite byte orders. An object id has its lowest byte in red, so 256 is (0,
// 1, 0); a face id has its lowest byte in blue, so (0, 1, 2) is 1 * 256 + 2 = 258. Mixing up the
// decoders gives a wrong id and no error.
TEST(PickColours, EncodingTable)
{
    EXPECT_EQ(objectIdColour(256), QColor(0, 1, 0));
    // Object ids count from 1, so the object at index 255 has id 256, and black, which decodes to
    // 0, belongs to no object.
    EXPECT_EQ(decodeObjectId(QColor(0, 1, 0)), 256u) << "L[255] of a list of 300";
    EXPECT_EQ(objectIdColour(1), QColor(1, 0, 0));
    EXPECT_EQ(objectIdColour(0x030201), QColor(1, 2, 3));
    EXPECT_EQ(decodeObjectId(Qt::white), 16777215u);
    EXPECT_EQ(decodeObjectId(Qt::black), 0u);
    EXPECT_EQ(decodeFaceId(QColor(0, 1, 2)), 258u);
    EXPECT_EQ(faceIdColour(258), QColor(0, 1, 2));
    // For faces white is the mark for no face, whereas for objects it decodes to the ordinary
    // number 16777215.
    EXPECT_EQ(decodeFaceId(Qt::white), kNoFaceId);
}

// An object of a given type id and nothing else.
struct TypedObject : CObject {
    explicit TypedObject(int t) : t(t) {}
    int type() const override { return t; }
    QString name() const override { return QString(); }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool) override {}
    bool isSelected() const override { return false; }
    void setSelected(bool) override {}
    int t;
};

TEST(ContextMenu, EntriesPerKind)
{
    using V = std::vector<int>;
    // contextMenuEntries() is static and depends only on the object's type and the flag, so this
    // test needs neither a view nor a context. The order of the entries is part of what is
    // checked.
    EXPECT_EQ(View::contextMenuEntries(nullptr, true), (V{57, 9, -1, 44, 50, 52, 53, -1, 79, 83, 82}));
    for (int type : {1, 2, 4, 7, 10, 13, 18, 40}) {
        const TypedObject object(type);
        EXPECT_TRUE(View::contextMenuEntries(&object, true).empty()) << type;
    }
    const V shapes = {2, 11, -1, 4, 15, -1, 76, 62, 58, 77, 65, -1, 79, 83, 82};
    for (int type : {8, 11, 15}) {
        const TypedObject object(type);
        EXPECT_EQ(View::contextMenuEntries(&object, false), shapes) << type;
        // With the flag set, the same list is expected behind two extra leading values.
        V withBrowser = {50, -1};
        withBrowser.insert(withBrowser.end(), shapes.begin(), shapes.end());
        EXPECT_EQ(View::contextMenuEntries(&object, true), withBrowser) << type;
    }
    for (int type : {0, 3, 5, 6, 9, 12, 14, 16, 17}) {
        const TypedObject object(type);
        EXPECT_EQ(View::contextMenuEntries(&object, false), (V{0, 2, 11, -1, 79, 83, 82})) << type;
    }
}

// Fixture for picks that really draw. The manager owns the off-screen context and is a member, so
// it outlives both the views, which are local to the tests, and the shader programs released in
// TearDown().
struct PickTest : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedRecordingOverlays overlays;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        ASSERT_TRUE(manager.makeContext());
        // The programs are built in the context made just before, so these two steps cannot change
        // places.
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
    }
    void TearDown() override
    {
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
    }

    // Returns a view of cube2 that has been drawn once; picks and projections in the tests rely on
    // that first pass. The gas flag is handed to the fixture's options before the structure is
    // built.
    std::unique_ptr<View> loadedView(bool gas = false)
    {
        auto view = std::make_unique<View>(&manager, kWidth, kHeight);
        view->resize(kWidth, kHeight);
        Fixtures::Cube2Options options;
        options.gas = gas;
        std::unique_ptr<KDBStructure> s = Fixtures::cube2(options);
        EXPECT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        view->render(); // the planes of the last draw pass
        return view;
    }
    static std::vector<CObjectRegion*> regions(View& view)
    {
        std::vector<CObjectRegion*> out;
        for (CObjectMaterial* m : view.scene()->structureObject()->materials())
            out.insert(out.end(), m->regions().begin(), m->regions().end());
        return out;
    }
    // Combines the matrices in the order the drawing needs, model and view first and the
    // projection last. The camera's part depends on the scene's coordinate type.
    static QMatrix4x4 mvp(View& view)
    {
        Scene& s = *view.scene();
        return s.projection().matrix() * s.camera().modelViewMatrix(s.coordinateType());
    }
    // The pixel (y from the top) a point projects to.
    static QPointF pixelOf(View& view, const Point3d& p)
    {
        // map() divides by w, so the result runs from -1 to 1 across the view. The y axis is
        // flipped for rows counted from the top: (0, 0) lands on pixel (100, 75).
        const QVector3D ndc = mvp(view).map(QVector3D(float(p.x), float(p.y), float(p.z)));
        return QPointF((ndc.x() + 1) * kWidth / 2, (1 - ndc.y()) * kHeight / 2);
    }
};

TEST_F(PickTest, TheFrameShowsTheCubeOnTheBackground)
{
    const QColor background(10, 20, 30);
    // Set before the view is made and drawn, since the test tells cube from background by this
    // exact colour.
    Zp5d::Settings::CProperties::instance()->backgroundColor().setValue(background);
    auto view = loadedView();
    view->render();
    const QImage image = view->resolveFramebuffer()->toImage();
    EXPECT_NE(image.pixelColor(kWidth / 2, kHeight / 2), background);
    for (const QPoint& corner : {QPoint(1, 1), QPoint(kWidth - 2, 1), QPoint(1, kHeight - 2),
                                 QPoint(kWidth - 2, kHeight - 2)})
        EXPECT_EQ(image.pixelColor(corner), background) << corner.x() << "," << corner.y();

    // The pick finds an object exactly where the frame shows one (y taken
    // from the top in both), away from the outline's blended pixels.
    int compared = 0;
    // The grid has 9 rows and 12 columns, 108 points. The margin of 3 keeps the 5 by 5
    // neighbourhood read below inside the image.
    for (int y = 3; y < kHeight - 3; y += 17) {
        for (int x = 3; x < kWidth - 3; x += 17) {
            const bool drawn = image.pixelColor(x, y) != background;
            // A point counts only if all 25 pixels around it agree on being cube or background,
            // which leaves out the blended outline.
            bool uniform = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    uniform = uniform && (image.pixelColor(x + dx, y + dy) != background) == drawn;
            if (!uniform)
                continue;
            ++compared;
            EXPECT_EQ(view->pickObject(QPoint(x, y)) != nullptr, drawn) << x << "," << y;
        }
    }
    // Guards against a run in which nearly every point was skipped and the loop proved nothing.
    EXPECT_GT(compared, 60);
}

TEST_F(PickTest, ObjectAndFaceUnderThePixel)
{
    auto view = loadedView();
    const QPoint centre(kWidth / 2, kHeight / 2);
    CObject* picked = view->pickObject(centre);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->type(), int(ObjectRegion));
    EXPECT_EQ(view->pickObject(QPoint(1, 1)), nullptr) << "the background";

    auto* region = static_cast<CObjectRegion*>(picked);
    Point3d point{0, 0, 0};
    GDBFace* face = view->pickFaceAt(centre, region, false, point);
    ASSERT_NE(face, nullptr);
    Scene& s = *view->scene();
    // Normals go through the inverse transpose, because under an uneven scaling the plain matrix
    // would not keep them at right angles to their faces.
    const QMatrix4x4 normals = s.camera().modelViewMatrix(s.coordinateType()).inverted().transposed();
    const QVector3D eyeNormal =
        normals.mapVector(QVector3D(float(face->normal().x), float(face->normal().y), float(face->normal().z)));
    // In eye space the camera looks along negative z, so a face turned towards it has a normal
    // with positive z.
    EXPECT_GT(eyeNormal.z(), 0.0f) << "the picked face looks at the camera";
    // Projecting the point again must lead back to the picked pixel; one pixel of tolerance covers
    // rounding.
    const QPointF back = pixelOf(*view, point);
    EXPECT_NEAR(back.x(), centre.x(), 1.0) << "the point on the face lies under the pixel";
    EXPECT_NEAR(back.y(), centre.y(), 1.0);

    // With snap the point is one of the face's nodes, the nearest one.
    Point3d snapped{0, 0, 0};
    ASSERT_TRUE(view->pointOnFace(centre, true, *s.structureObject()->geometry(), *face, snapped));
    const GDBStructure& g = *s.structureObject()->geometry();
    // Starts above any distance that can occur. Squared distances are enough to find the smallest,
    // and they are measured from the point without snap.
    double nearest = 1e300;
    for (int i = 0; i < face->nodeCount(); ++i) {
        const Point3d d = Point3d::subtract(g.nodes[size_t(face->node(i))]->position, point);
        nearest = std::min(nearest, Point3d::dot(d, d));
    }
    const Point3d d = Point3d::subtract(snapped, point);
    // Compares distances and not nodes, so the check also holds when two nodes are equally near.
    EXPECT_DOUBLE_EQ(Point3d::dot(d, d), nearest);
}

TEST_F(PickTest, PointCloudPicksOnlyAtNodes)
{
    auto view = loadedView();
    CObjectRegion* region = regions(*view)[0];
    const GDBStructure& g = *view->scene()->structureObject()->geometry();
    const GDBRegion& gr = *region->geometryRegion();
    // A node of a face the camera sees, and a pixel at least 4 pixels from every node.
    QPoint onNode(-1, -1);
    for (int32_t id : gr.faceIds) {
        const QPointF p = pixelOf(*view, g.nodes[size_t(g.faces[size_t(id)]->node(0))]->position);
        const QPoint pixel(int(p.x()), int(p.y()));
        // A node may project to this pixel and still be behind another face. The solid pick
        // confirms that the node's own face is the one seen there before the pixel is used.
        if (view->pickRegionFace(gr, DrawModeSolid, pixel) == g.faces[size_t(id)]) {
            onNode = pixel;
            break;
        }
    }
    // Several faces can share a node, so the test asks only for some face and not for a particular
    // one.
    EXPECT_NE(view->pickRegionFace(gr, DrawModePointCloud, onNode), nullptr);
    for (int y = 10; y < kHeight; y += 19) {
        for (int x = 10; x < kWidth; x += 19) {
            double nearest = 1e300;
            // Looks at every node of the structure, including those at the back, because only a
            // pixel clear of all of them must give no face.
            for (const GDBNode* node : g.nodes) {
                const QPointF p = pixelOf(*view, node->position);
                nearest = std::min(nearest, std::hypot(p.x() - x, p.y() - y));
            }
            if (nearest > 4.0) {
                EXPECT_EQ(view->pickRegionFace(gr, DrawModePointCloud, QPoint(x, y)), nullptr) << x << "," << y;
            }
        }
    }
}

TEST_F(PickTest, RegionsThatAreNeverPickedByFace)
{
    const QPoint centre(kWidth / 2, kHeight / 2);
    Point3d point{0, 0, 0};
    {
        auto view = loadedView();
        CObjectRegion* region = static_cast<CObjectRegion*>(view->pickObject(centre));
        ASSERT_NE(region, nullptr);
        // Shows that the pick works first, so the nulls that follow come from the changed state
        // and not from a missed face.
        ASSERT_NE(view->pickFaceAt(centre, region, false, point), nullptr);
        region->setHidden(true);
        EXPECT_EQ(view->pickFaceAt(centre, region, false, point), nullptr) << "hidden";
        region->setHidden(false);
        view->scene()->displayMode()->setContourDisplayOn(false);
        view->scene()->displayMode()->setRegionColorType(2);
        EXPECT_EQ(view->pickFaceAt(centre, region, false, point), nullptr) << "contours off, colour type 2";
        // Draws again after the change, so the object pick is tested against the new display mode.
        view->render();
        EXPECT_EQ(view->pickObject(centre), nullptr) << "nor drawn for the object pick";
    }
    // Switched off before the second view loads its structure, which this time contains gas. The
    // loop then tries a grid of pixels on the regions this setting suppresses.
    Zp5d::Settings::CProperties::instance()->showGas().setValue(false);
    auto view = loadedView(true);
    for (CObjectRegion* region : regions(*view)) {
        if (!region->isSuppressed())
            continue;
        for (int y = 5; y < kHeight; y += 24)
            for (int x = 5; x < kWidth; x += 24)
                EXPECT_EQ(view->pickFaceAt(QPoint(x, y), region, false, point), nullptr) << "gas";
    }
}

TEST_F(PickTest, PointOnFaceAndTheRayParallelToIt)
{
    auto view = loadedView();
    Scene& s = *view->scene();
    const GDBStructure& g = *s.structureObject()->geometry();
    // Straight down the z axis, orthographic.
    Zp5d::Settings::CCamera::instance().projection().setValue(Zp5d::Settings::CCamera::Orthogonal);
    s.camera().viewMatrix.setToIdentity();
    // With no rotation and an orthographic projection every ray runs parallel to the z axis, which
    // makes the two cases below exact.
    s.camera().viewMatrix.translate(0, 0, -10);
    const GDBFace* bottom = nullptr;
    const GDBFace* side = nullptr;
    for (const GDBFace* f : g.faces) {
        // The cube's faces lie along the axes, so a component of exactly 1 or -1 identifies them
        // without a tolerance.
        if (std::fabs(f->normal().z) == 1.0 && g.nodes[size_t(f->node(0))]->position.z == 0.0)
            bottom = f;
        if (std::fabs(f->normal().x) == 1.0)
            side = f;
    }
    ASSERT_TRUE(bottom && side);
    // Starts away from the plane z = 0, so the check below cannot pass with a value that was never
    // written.
    Point3d point{1, 1, 1};
    ASSERT_TRUE(view->pointOnFace(QPoint(kWidth / 2, kHeight / 2), false, g, *bottom, point));
    EXPECT_NEAR(point.z, 0.0, 1e-5) << "on the plane z = 0";
    const Point3d before = point;
    // The ray runs along z and the side's normal along x, so their dot product is 0 and there is
    // no single point where they meet. The call reports failure and does not touch the output.
    EXPECT_FALSE(view->pointOnFace(QPoint(kWidth / 2, kHeight / 2), false, g, *side, point))
        << "the ray runs inside the side's plane";
    EXPECT_EQ(point.x, before.x) << "and the point is left alone";
}

TEST_F(PickTest, DepthOfTheBackgroundIsTheFarPlane)
{
    auto view = loadedView();
    QVector3D point;
    view->depthAtPixel(QPoint(1, 1), point);
    EXPECT_FLOAT_EQ(point.z(), 1.0f);
    // The result is in the range from -1 to 1 and not in pixels: x = 1 of 200 gives 2 / 200 - 1 =
    // -0.99. On this scale the far plane is at 1 and the near plane at -1.
    EXPECT_FLOAT_EQ(point.x(), 2.0f / kWidth - 1.0f);
    view->depthAtPixel(QPoint(kWidth / 2, kHeight / 2), point);
    EXPECT_LT(point.z(), 1.0f) << "the cube is nearer";
    EXPECT_GT(point.z(), -1.0f);
}

} // namespace
