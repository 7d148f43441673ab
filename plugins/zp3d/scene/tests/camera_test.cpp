// The scene's camera and projection: the fit of a wide box at another aspect,
// normalisation of a flat structure, the model-view matrix with an axis scale
// switched off and with the mirrored coordinate type, the six standard
// directions, the projection matrices and the near and far planes.
#include <zp3d/scene/tests/scene_test_support.h>

#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_camera.h>

#include <framework/settings/settings.h>

#include <QVector3D>

#include <cmath>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

struct CameraTest : ::testing::Test {
    Fakes::FakeSceneHost host;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override { Zp5d::Settings::resetAll(); }

    // A scene whose structure is one region filling the box.
    std::unique_ptr<Scene> sceneOf(const BoundingBox& box)
    {
        auto* g = new GDBStructure;
        addBoxRegion(*g, "block", 3, box);
        auto scene = std::make_unique<Scene>(&host);
        new CObjectStruct(scene.get(), g, nullptr);
        return scene;
    }
};

bool sameMatrix(const QMatrix4x4& a, const QMatrix4x4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > tolerance)
                return false;
    return true;
}

TEST_F(CameraTest, AWideBoxAtAspectTwoFitsItsWidth)
{
    // Seen from the back (90 degrees about X) a 4 x 1 x 1 box is 4 wide and 1 high.
    auto scene = sceneOf(BoundingBox::fromCorners({0, 0, 0}, {4, 1, 1}));
    scene->projection().aspect = 2.0f;
    scene->showFrom(ShowFromBack);
    EXPECT_FLOAT_EQ(scene->projection().height, 4.0f * 1.33f / 2.0f);
    EXPECT_FLOAT_EQ(scene->projection().height, 2.66f);

    scene->projection().aspect = 8.0f; // wider than the box: the height fits
    scene->showFrom(ShowFromBack);
    EXPECT_FLOAT_EQ(scene->projection().height, 1.0f * 1.33f);
}

TEST_F(CameraTest, NormalisingAFlatStructureScalesItsFlatAxisByAMillion)
{
    auto scene = sceneOf(BoundingBox::fromCorners({0, 0, 5}, {2, 4, 5}));
    host.normalized = true;
    scene->resetCamera();
    const QMatrix4x4& m = scene->camera().modelMatrix;
    EXPECT_FLOAT_EQ(m(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(m(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(m(2, 2), 1e6f);

    // Without the z scale the model part keeps its centring but not its scale.
    Zp5d::Settings::CModelView::instance().scaleZEnabled().setValue(false);
    scene->camera().viewMatrix.setToIdentity();
    const QMatrix4x4 mv = scene->camera().modelViewMatrix(0);
    EXPECT_FLOAT_EQ(mv(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(mv(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(mv(2, 3), m(2, 3)) << "the translation stays as computed";
}

TEST_F(CameraTest, CoordinateTypeOneMirrorsZAboutTheCentre)
{
    auto scene = sceneOf(BoundingBox::fromCorners({0, 0, 0}, {1, 1, 4}));
    Zp5d::Settings::CCoordinateSystem::instance().selection().setValue(
        Zp5d::Settings::CCoordinateSystem::UserDefined);
    Zp5d::Settings::CCoordinateSystem::instance().type().setValue(Zp5d::Settings::CCoordinateSystem::LeftHanded);
    ASSERT_EQ(scene->coordinateType(), 1);
    scene->resetCamera();
    scene->camera().viewMatrix.setToIdentity();
    const QMatrix4x4 mv = scene->camera().modelViewMatrix(1);
    EXPECT_NEAR(mv.map(QVector3D(0.5f, 0.5f, 2.0f)).z(), 0.0f, 1e-6) << "the centre stays";
    EXPECT_NEAR(mv.map(QVector3D(0.5f, 0.5f, 4.0f)).z(), -2.0f, 1e-6) << "the top goes down";
    EXPECT_NEAR(mv.map(QVector3D(0.5f, 0.5f, 0.0f)).z(), 2.0f, 1e-6);
}

TEST_F(CameraTest, StandardDirections)
{
    auto rotation = [](std::initializer_list<std::array<float, 4>> turns) {
        QMatrix4x4 m;
        for (const auto& t : turns)
            m.rotate(t[0], t[1], t[2], t[3]);
        return m;
    };
    struct Row {
        int direction;
        QMatrix4x4 rightHanded;
        QMatrix4x4 leftHanded;
    };
    const Row rows[] = {
        {ShowFromTop, rotation({{180, 1, 0, 0}, {180, 0, 0, 1}}), QMatrix4x4()},
        {ShowFromBottom, rotation({{180, 0, 0, 1}}), rotation({{180, 0, 1, 0}})},
        {ShowFromFront, rotation({{90, 1, 0, 0}, {180, 0, 0, 1}}), rotation({{-90, 1, 0, 0}})},
        {ShowFromBack, rotation({{90, 1, 0, 0}}), rotation({{180, 0, 1, 0}, {-90, 1, 0, 0}})},
        {ShowFromLeft, rotation({{90, 1, 0, 0}, {90, 0, 0, 1}}), rotation({{-90, 1, 0, 0}, {90, 0, 0, 1}})},
        {ShowFromRight, rotation({{90, 1, 0, 0}, {-90, 0, 0, 1}}), rotation({{-90, 1, 0, 0}, {-90, 0, 0, 1}})},
        {6, QMatrix4x4(), QMatrix4x4()},
        {-1, QMatrix4x4(), QMatrix4x4()},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(sameMatrix(showFromRotation(row.direction, 0), row.rightHanded)) << row.direction;
        EXPECT_TRUE(sameMatrix(showFromRotation(row.direction, 1), row.leftHanded)) << row.direction;
    }
    EXPECT_TRUE(showFromRotation(ShowFromTop, 1).isIdentity()) << "type 1 seen from the top is not turned";

    // The fitted view matrix is the backed-off rotation; the zoom is left alone.
    auto scene = sceneOf(BoundingBox::fromCorners({0, 0, 0}, {1, 1, 1}));
    scene->projection().zoom = 0.5f;
    scene->showFrom(ShowFromTop);
    QMatrix4x4 turned = scene->camera().viewMatrix;
    turned.setColumn(3, QVector4D(0, 0, 0, 1));
    EXPECT_TRUE(sameMatrix(turned, rows[0].rightHanded));
    EXPECT_FLOAT_EQ(scene->projection().zoom, 0.5f);
}

TEST_F(CameraTest, ShowFromNeedsAStructure)
{
    Scene scene(&host);
    scene.camera().viewMatrix.translate(1, 2, 3);
    const QMatrix4x4 before = scene.camera().viewMatrix;
    scene.showFrom(ShowFromTop);
    EXPECT_EQ(scene.camera().viewMatrix, before);
}

TEST_F(CameraTest, NearAndFarPlanes)
{
    struct Row {
        bool empty;
        double minZ, maxZ;
        float nearPlane, farPlane;
    };
    const Row rows[] = {
        {true, 0, 0, 0.05f, 50.0f},         // nothing to show
        {false, -100, -0.001, 0.01f, 100.0f}, // near raised to far / 10000
        {false, -10, -2, 2.0f, 10.0f},      // near kept
        {false, -0.05, 1, 0.0001f, 0.1f},   // far side closer than 0.1
        {false, -0.1, -0.01, 0.01f, 0.1f},  // far exactly 0.1 is kept
    };
    for (const Row& row : rows) {
        BoundingBox box;
        if (!row.empty)
            box = BoundingBox::fromCorners({0, 0, row.minZ}, {1, 1, row.maxZ});
        SceneProjection p;
        p.fitPlanes(box);
        EXPECT_FLOAT_EQ(p.nearPlane, row.nearPlane) << row.minZ;
        EXPECT_FLOAT_EQ(p.farPlane, row.farPlane) << row.minZ;
    }
}

TEST_F(CameraTest, ProjectionMatrices)
{
    SceneProjection p;
    p.aspect = 1.5f;
    p.nearPlane = 1.0f;
    p.farPlane = 20.0f;
    p.height = 4.0f;
    p.zoom = 0.5f;
    QMatrix4x4 perspective;
    perspective.perspective(25.0f * 0.5f, 1.5f, 1.0f, 20.0f);
    EXPECT_TRUE(sameMatrix(p.matrix(), perspective));

    Zp5d::Settings::CCamera::instance().projection().setValue(Zp5d::Settings::CCamera::Orthogonal);
    QMatrix4x4 ortho;
    ortho.ortho(-1.5f, 1.5f, -1.0f, 1.0f, 1.0f, 20.0f); // h = 4 x 0.5, w = h x 1.5
    EXPECT_TRUE(sameMatrix(p.matrix(), ortho));
}

} // namespace
