#include <framework/views/welcomemodel.h>
#include <framework/views/welcomeview.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Zp5d;

namespace {

TEST(WelcomeModel, WordHasTheStatedProportionsAndWinding)
{
    const WelcomeModel::Mesh mesh = WelcomeModel::build(WelcomeModel::points(), WelcomeModel::triangles());
    EXPECT_NEAR(mesh.extent[1], 0.91f, 1e-4);
    EXPECT_NEAR(mesh.extent[2], 0.2f, 1e-4);
    EXPECT_NEAR(mesh.centre[1], 0.0f, 1e-4);
    EXPECT_NEAR(mesh.centre[2], 0.036f, 1e-4);
    EXPECT_GT(mesh.extent[0], 5.0f * mesh.extent[1]); // a word, running along +x
    EXPECT_LT(WelcomeModel::points().size(), 65536u);
    EXPECT_EQ(mesh.indices.size(), WelcomeModel::triangles().size() * 3);

    // Every face normal points away from its box: front faces towards +z,
    // and no normal points into the letters' inside along z.
    int front = 0;
    int back = 0;
    for (const WelcomeModel::Vertex& v : mesh.vertices) {
        const float length = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
        EXPECT_NEAR(length, 1.0f, 1e-5);
        const float z = v[2] + mesh.centre[2];
        if (v[5] > 0.5f) {
            ++front;
            EXPECT_NEAR(z, 0.136f, 1e-5);
        } else if (v[5] < -0.5f) {
            ++back;
            EXPECT_NEAR(z, -0.064f, 1e-5);
        }
    }
    EXPECT_GT(front, 0);
    EXPECT_EQ(front, back);
}

TEST(WelcomeModel, DeduplicatesOnPositionAndNormal)
{
    const WelcomeModel::Mesh mesh = WelcomeModel::build(WelcomeModel::points(), WelcomeModel::triangles());
    std::set<WelcomeModel::Vertex> unique(mesh.vertices.begin(), mesh.vertices.end());
    EXPECT_EQ(unique.size(), mesh.vertices.size());
    EXPECT_LT(mesh.vertices.size(), mesh.indices.size());
    for (quint16 index : mesh.indices)
        ASSERT_LT(index, mesh.vertices.size());
}

TEST(WelcomeModel, CornersOnDifferentFacesStaySeparateAndFlatTrianglesGetNoNormal)
{
    // Two faces sharing an edge at a right angle, and a triangle of zero area.
    const std::vector<WelcomeModel::Point> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}};
    const std::vector<WelcomeModel::Triangle> triangles = {{1, 2, 3}, {1, 4, 2}, {1, 2, 5}};
    const WelcomeModel::Mesh mesh = WelcomeModel::build(points, triangles);
    EXPECT_EQ(mesh.extent, (WelcomeModel::Point{2, 1, 1}));
    EXPECT_EQ(mesh.centre, (WelcomeModel::Point{1, 0.5f, 0.5f}));
    ASSERT_EQ(mesh.indices.size(), 9u);
    // 3 + 3 corners of the two faces (shared positions, other normals) + 3 of the flat one.
    EXPECT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.vertices[mesh.indices[0]], (WelcomeModel::Vertex{-1, -0.5f, -0.5f, 0, 0, 1}));
    EXPECT_EQ(mesh.vertices[mesh.indices[3]], (WelcomeModel::Vertex{-1, -0.5f, -0.5f, 0, 1, 0}));
    EXPECT_EQ(mesh.vertices[mesh.indices[6]], (WelcomeModel::Vertex{-1, -0.5f, -0.5f, 0, 0, 0}));

    // A repeated triangle adds indices only.
    const WelcomeModel::Mesh twice = WelcomeModel::build(points, {{1, 2, 3}, {1, 2, 3}});
    EXPECT_EQ(twice.vertices.size(), 3u);
    EXPECT_EQ(twice.indices, (std::vector<quint16>{0, 1, 2, 0, 1, 2}));
}

TEST(WelcomeModel, CameraBacksOffForTallViewsDownToAspectFifth)
{
    EXPECT_FLOAT_EQ(CWelcomeView::cameraDistance(5.0f, 800, 600), 8.0f);
    EXPECT_FLOAT_EQ(CWelcomeView::cameraDistance(5.0f, 400, 800), 16.0f);
    EXPECT_FLOAT_EQ(CWelcomeView::cameraDistance(5.0f, 100, 1000), 40.0f); // held at 0.2
}

} // namespace
