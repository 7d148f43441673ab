// Stepped bands of single faces: whole faces in one band, a triangle cut
// into its bands along the level crossings, the isolines between them, and
// quads split along their (2, 0) diagonal.
#include <stepped_bands.h>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

const std::vector<QColor> kPalette = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0), QColor(9, 9, 9)};
const std::vector<double> kLevels = {0.0, 1.0, 2.0, 3.0};

int trianglesOf(const std::vector<VertexPNC>& v, const QColor& c)
{
    int n = 0;
    for (size_t i = 0; i < v.size(); i += 3)
        n += QColor::fromRgbF(v[i].r, v[i].g, v[i].b).rgb() == c.rgb();
    return n;
}

TEST(SteppedBands, TriangleAcrossOneLevel)
{
    // Corner bands 0, 1, 0: the level-1 crossings lie halfway along both
    // edges of the band-1 corner.
    const std::vector<BandCorner> corners = {{{0, 0, 0}, 0.0, 0}, {{2, 0, 0}, 2.0, 1}, {{0, 2, 0}, 0.0, 0}};
    std::vector<VertexPNC> triangles;
    std::vector<VertexP> isolines;
    appendSteppedFace(corners, {0, 0, 1}, {kPalette, kLevels}, triangles, &isolines);
    EXPECT_EQ(trianglesOf(triangles, kPalette[0]), 4);
    EXPECT_EQ(trianglesOf(triangles, kPalette[1]), 2);
    EXPECT_EQ(triangles.size(), 18u);
    for (const VertexPNC& v : triangles)
        EXPECT_EQ(v.nz, 1.0f);
    // The one isoline, from (1, 0) to (1, 1), once from each band.
    ASSERT_EQ(isolines.size(), 4u);
    for (const VertexP& p : isolines)
        EXPECT_FLOAT_EQ(p.x, 1.0f);
}

TEST(SteppedBands, EdgeAcrossSeveralLevelsAndWholeFaces)
{
    const std::vector<BandCorner> corners = {{{0, 0, 0}, 0.5, 0}, {{4, 0, 0}, 3.5, 3}, {{0, 1, 0}, 0.5, 0}};
    std::vector<VertexPNC> triangles;
    std::vector<VertexP> isolines;
    appendSteppedFace(corners, {0, 0, 1}, {kPalette, kLevels}, triangles, &isolines);
    for (const QColor& c : kPalette)
        EXPECT_GT(trianglesOf(triangles, c), 0) << c.name().toStdString();
    EXPECT_EQ(isolines.size(), 3u * 4u);

    // One band: whole triangles (0, 1, 2) and (0, 2, 3) of a quad, no isolines.
    const std::vector<BandCorner> quad = {
        {{0, 0, 0}, 1.5, 1}, {{1, 0, 0}, 1.5, 1}, {{1, 1, 0}, 1.5, 1}, {{0, 1, 0}, 1.5, 1}};
    triangles.clear();
    isolines.clear();
    appendSteppedFace(quad, {0, 0, 1}, {kPalette, kLevels}, triangles, &isolines);
    ASSERT_EQ(triangles.size(), 6u);
    EXPECT_EQ(triangles[3].x, 0.0f);
    EXPECT_EQ(triangles[4].x, 1.0f);
    EXPECT_EQ(triangles[5].y, 1.0f);
    EXPECT_EQ(triangles[5].x, 0.0f);
    EXPECT_TRUE(isolines.empty());

    // Without an isoline list nothing else changes.
    triangles.clear();
    appendSteppedFace(corners, {0, 0, 1}, {kPalette, kLevels}, triangles, nullptr);
    EXPECT_GT(triangles.size(), 3u);
}

} // namespace
