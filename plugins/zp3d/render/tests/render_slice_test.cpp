// The slice in the 3D view. Its dangers: a plane matrix composed in the wrong
// order (only a tilted plane shows it), slice geometry that drifts from the
// region family's band rules (checked by analytic band areas), contoured and
// plain groups mixed up, and a surface cut's texture mirrored once too often
// or not at all.
#include <zp3d/render/tests/gl_test_context.h>
#include <zp3d/render/fixed_scale_legend.h>

#include <zp3d/render/render_slice.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/scene_types.h>
#include <zp3d/slice/slice.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>

#include <QOpenGLTexture>

#include <cmath>
#include <map>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// One colour per band, lowest first. They serve both as the legend's colours and as the keys under
// which areas are summed, so they have to differ. Their channels are 0 or 255, which pass through
// float vertex colours unchanged.
const std::vector<QColor> kFour = {Qt::blue, Qt::green, Qt::yellow, Qt::red};

struct RenderSliceTest : GlTestContext {
    std::unique_ptr<GDBStructure> geometry;
    std::unique_ptr<Slice> slice;
    std::unique_ptr<CDisplayMode> mode;

    void SetUp() override
    {
        GlTestContext::SetUp();
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        mode = std::make_unique<CDisplayMode>(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The slice goes before the geometry, which is a member without a reset here and so lasts
        // until the fixture is destroyed.
        slice.reset();
        mode.reset();
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }

    // The N-cell tetrahedral unit cube with F = x (and two regions when asked), cut by the plane.
    void cutCube(int cells, const double plane[4], const Point3d& u, const Point3d& v, bool twoRegions = false)
    {
        Fixtures::CubeOptions o;
        o.cells = cells;
        o.twoRegions = twoRegions;
        o.scalars.push_back({"F", [](double x, double, double) { return x; }, false});
        // This replaces the geometry before the slice, so a test that cuts twice has to drop its
        // old slice first.
        geometry = Fixtures::gdbCube(o);
        GDBPlanarStruct* planar = geometry->cutByPlane(plane, u, v, false);
        ASSERT_NE(planar, nullptr);
        slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
    }

    // Finds the index that Build takes for a quantity, or -1 when the name is unknown, the same
    // value the tests pass for no quantity.
    int quantity(const QString& name) const
    {
        const auto& q = slice->planar->quantities;
        for (size_t i = 0; i < q.size(); ++i)
            if (q[i]->name == name)
                return int(i);
        return -1;
    }

    template <class Vertex>
    std::vector<Vertex> vertices(ArrayChunk& chunk)
    {
        const std::vector<char> bytes = readBuffer(chunk.vertexBuffer);
        std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
        // Comparing with the chunk's own count exposes a wrong vertex type, because another size
        // gives another number of vertices. It is an EXPECT since an ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(int(out.size()), chunk.vertexCount);
        return out;
    }
};

// Half the cross product of two sides. z is left out because slice vertices are in plane
// coordinates, where it is zero. The absolute value makes the winding irrelevant, so triangles of
// either orientation add up.
double triangleArea(const VertexPNC& a, const VertexPNC& b, const VertexPNC& c)
{
    return 0.5 * std::fabs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y));
}

// Turns the float colour back into 24-bit RGB. The mask removes the alpha byte that rgb() sets, so
// keys made from QColor need the same mask.
int colourKey(const VertexPNC& v)
{
    return QColor::fromRgbF(double(v.r), double(v.g), double(v.b)).rgb() & 0xffffff;
}

} // namespace

TEST_F(RenderSliceTest, ThePlaneMatrixPutsEveryVertexOnTheCutPlane)
{
    struct Case {
        const char* name;
        double plane[4];
        Point3d u, v;
    };
    // With r = 0.707 the normal (r, r, 0) has length 1, and d = -r puts (0.5, 0.5, 0) on the
    // plane: 0.5r + 0.5r - r = 0. In both cases u x v equals the normal, so the axes are
    // right-handed.
    const double r = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"z = 0.5", {0, 0, 1, -0.5}, {1, 0, 0}, {0, 1, 0}},
        // Normal (1,1,0)/sqrt 2 through (0.5,0.5,0): x + y = 1.
        {"tilted", {r, r, 0, -r}, {-r, r, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cutCube(2, c.plane, c.u, c.v);
        CRenderSlice renderer(gl);
        // The caller sets the matrix. Build writes positions in plane coordinates, and the matrix
        // alone carries them into space.
        renderer.planeMatrix() = SlicePlaneMatrix(*slice->planar);
        // Without a legend and with quantity -1 nothing can be contoured, so the single region
        // ends up in the plain model.
        renderer.Build(slice.get(), nullptr, -1, *mode);
        ASSERT_EQ(renderer.solidModel->chunks.size(), 1u);
        const Point3d& n = slice->planar->normal;
        const double d = slice->planar->plane[3];
        double worst = 0.0;
        for (const VertexPN& p : vertices<VertexPN>(*renderer.solidModel->chunks[0])) {
            EXPECT_EQ(p.z, 0.0f) << "built in plane coordinates";
            const QVector3D m = renderer.planeMatrix().map(QVector3D(p.x, p.y, p.z));
            // The normal has length 1, so this is the distance from the plane. Only the largest is
            // kept, which gives one message at the end instead of one per vertex.
            worst = std::max(worst, std::fabs(n.x * m.x() + n.y * m.y() + n.z * m.z() + d));
            // Unlike the positions, the normals are stored in space and not in plane coordinates:
            // the tilted case expects nx = 0.707 and nz = 0, not (0, 0, 1).
            EXPECT_NEAR(p.nx, n.x, 1e-6);
            EXPECT_NEAR(p.nz, n.z, 1e-6);
        }
        EXPECT_LT(worst, 1e-6);
        // The next cutCube replaces the geometry first, so the slice cut from it has to go before
        // that.
        slice.reset();
    }
    // z = 2 with u = x, v = y maps (s, t, 0) to (s, t, 2).
    Fixtures::CubeOptions o;
    o.cells = 1;
    // The cube must be higher than 2, or the plane z = 2 would miss it.
    o.size[2] = 3.0;
    geometry = Fixtures::gdbCube(o);
    const double z2[4] = {0, 0, 1, -2};
    // No Slice is made from this cut, so the test itself owns it.
    std::unique_ptr<GDBPlanarStruct> planar(geometry->cutByPlane(z2, {1, 0, 0}, {0, 1, 0}, false));
    ASSERT_TRUE(planar);
    // The distance check above cannot notice a point that slid within the plane, or u and v
    // changing places. Unequal coordinates mapped to a known point can.
    const QVector3D m = SlicePlaneMatrix(*planar).map(QVector3D(0.25f, 0.75f, 0.0f));
    EXPECT_NEAR(m.x(), 0.25, 1e-6);
    EXPECT_NEAR(m.y(), 0.75, 1e-6);
    EXPECT_NEAR(m.z(), 2.0, 1e-6);
}

TEST_F(RenderSliceTest, BandAreasAndOutlinesOfASteppedCut)
{
    const double plane[4] = {0, 0, 1, -0.5};
    // With 8 cells the mesh lines lie at multiples of 0.125, and none of the inner levels 0.23,
    // 0.51 and 0.77 does. Triangles therefore have to be split at the levels for the areas to come
    // out right.
    cutCube(8, plane, {1, 0, 0}, {0, 1, 0});
    FixedScaleLegend legend({0.0, 0.23, 0.51, 0.77}, kFour);
    legend.setAvailable(true);
    mode->setContourDisplayOn(true);
    mode->setContourType(1);
    const int f = quantity("F");
    ASSERT_GE(f, 0);

    CRenderSlice renderer(gl);
    renderer.Build(slice.get(), &legend, f, *mode);
    ASSERT_EQ(renderer.blendedSolidModel->chunks.size(), 1u);
    std::map<int, double> area;
    const std::vector<VertexPNC> v = vertices<VertexPNC>(*renderer.blendedSolidModel->chunks[0]);
    // Three vertices make a triangle, and in a stepped cut the colour of its first vertex stands
    // for all of it.
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        area[colourKey(v[i])] += triangleArea(v[i], v[i + 1], v[i + 2]);
    // F equals u on a square of side 1, so a band's area is its width: 0.51 - 0.23 = 0.28, 0.77 -
    // 0.51 = 0.26, and the top band runs up to 1, which leaves 0.23.
    const double expected[4] = {0.23, 0.28, 0.26, 0.23};
    // Looking up a band that was not drawn adds it with area 0, so it fails the comparison.
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(area[int(kFour[size_t(j)].rgb() & 0xffffff)], expected[j], 1e-6) << "band " << j;
    EXPECT_FALSE(renderer.lineModel->isEmpty()) << "isolines between the bands";

    // Edges: only the outline of the unit square, total length 4.
    renderer.Clear();
    mode->setDrawMode(2);
    renderer.Build(slice.get(), &legend, f, *mode);
    EXPECT_TRUE(renderer.blendedSolidModel->isEmpty());
    // Contours are still on, so the edges carry a colour per vertex and go to the blended line
    // model.
    ASSERT_EQ(renderer.blendedLineModel->chunks.size(), 1u);
    double length = 0.0;
    const std::vector<VertexPC> e = vertices<VertexPC>(*renderer.blendedLineModel->chunks[0]);
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
        length += std::hypot(double(e[i + 1].x - e[i].x), double(e[i + 1].y - e[i].y));
        // This looks at the start of each segment. An inner edge that starts on the border and
        // runs inward would show in the total length instead.
        const bool onBorder = std::fabs(e[i].x) < 1e-6 || std::fabs(e[i].x - 1) < 1e-6 ||
                              std::fabs(e[i].y) < 1e-6 || std::fabs(e[i].y - 1) < 1e-6;
        EXPECT_TRUE(onBorder) << e[i].x << "," << e[i].y;
    }
    EXPECT_NEAR(length, 4.0, 1e-6);

    // Meshed draws every edge for mesh modes 0..2 and nothing for another.
    renderer.Clear();
    mode->setDrawMode(1);
    mode->setMeshMode(2);
    renderer.Build(slice.get(), &legend, f, *mode);
    EXPECT_GT(renderer.blendedLineModel->chunks.size(), 0u);
}

TEST_F(RenderSliceTest, WhichGroupsAreContouredAndWhichPlain)
{
    const double plane[4] = {0, 0, 1, -0.5};
    cutCube(2, plane, {1, 0, 0}, {0, 1, 0}, true);
    ASSERT_EQ(slice->materialParts.size(), 2u);
    // Both legends cover the range of F and differ only in being available, so the last two cases
    // tell a missing legend from one that is not built.
    FixedScaleLegend built(0.0, 1.0);
    built.setAvailable(true);
    FixedScaleLegend unbuilt(0.0, 1.0);
    unbuilt.setAvailable(false);
    const int f = quantity("F");

    struct Case {
        const char* name;
        bool contours;
        int colourType;
        bool secondContoured;
        const CContourLegend* legend;
        size_t blended, plain; // chunks of the blended and the plain solid model
    };
    // A group is blended when contours are on, the legend is available and the part is contoured.
    // Colour type 2 overrides the last condition: the second part is blended although its flag is
    // off, giving 2 and 0. The two counts add up to 2 in each row, so no group is lost or drawn
    // twice.
    const Case cases[] = {
        {"off, materials", false, 0, true, &built, 0, 2},
        {"off, regions", false, 1, true, &built, 0, 2},
        {"on, all contoured", true, 0, true, &built, 2, 0},
        {"on, one uncontoured (materials)", true, 0, false, &built, 1, 1},
        {"on, one uncontoured (regions)", true, 1, false, &built, 1, 1},
        {"on, another colour type keeps contours", true, 2, false, &built, 2, 0},
        {"on, no legend", true, 0, true, nullptr, 0, 2},
        {"on, unbuilt legend", true, 0, true, &unbuilt, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode->setContourDisplayOn(c.contours);
        mode->setContourType(0);
        mode->setRegionColorType(c.colourType);
        // Just the second part is switched. The first keeps its flag, so the mixed cases give one
        // chunk of each kind.
        slice->materialParts[1]->contoured = c.secondContoured;
        CRenderSlice renderer(gl);
        renderer.Build(slice.get(), c.legend, f, *mode);
        EXPECT_EQ(renderer.blendedSolidModel->chunks.size(), c.blended);
        EXPECT_EQ(renderer.solidModel->chunks.size(), c.plain);
        // The colour is compared where neither part is contoured: colour type 1 takes the region's
        // colour, type 0 that of the material group.
        if (!c.contours && c.plain == 2) {
            const SliceMaterialPart& first = *slice->materialParts[0];
            const QColor expected = c.colourType == 1 ? first.regionParts[0]->colour : first.group->colour;
            EXPECT_EQ(renderer.solidModel->chunks[0]->colour, expected);
        }
    }

    // An electrode's faces go to the electrode list; hidden parts and a hidden slice build nothing.
    mode->setContourDisplayOn(false);
    // One part becomes an electrode and the other is hidden, so exactly one electrode chunk may
    // remain and the plain list must be empty.
    slice->materialParts[0]->regionParts[0]->region->electrode = true;
    slice->materialParts[1]->regionParts[0]->hidden = true;
    CRenderSlice renderer(gl);
    renderer.Build(slice.get(), nullptr, f, *mode);
    EXPECT_EQ(renderer.solidModel->electrodeChunks.size(), 1u);
    EXPECT_TRUE(renderer.solidModel->chunks.empty());
    renderer.Clear();
    slice->hidden = true;
    renderer.Build(slice.get(), nullptr, f, *mode);
    for (int k = 0; k < kSliceModelCount; ++k)
        EXPECT_TRUE(renderer.model(k)->isEmpty()) << k;
}

TEST_F(RenderSliceTest, DrawStateOfTheFaceAndTextureModels)
{
    const double plane[4] = {0, 0, 1, -0.5};
    cutCube(2, plane, {1, 0, 0}, {0, 1, 0});
    // The cube has a single region, so once it is an electrode the draw consists of one chunk and
    // sets one colour.
    slice->materialParts[0]->regionParts[0]->region->electrode = true;
    CRenderSlice renderer(gl);
    renderer.Build(slice.get(), nullptr, -1, *mode);
    RecordingProgram program;
    setAdversarialState();
    renderer.solidModel->draw(&program);
    GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_FALSE(s.cull);
    EXPECT_TRUE(s.depthTest);
    EXPECT_TRUE(s.offsetFill);
    EXPECT_EQ(s.offsetFactor, 0.5f) << "electrodes last, in front";
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].id, Zp5d::UniformColor);
}

TEST_F(RenderSliceTest, ASurfaceCutIsATextureTheRightWayUp)
{
    auto kdb = Fixtures::surfcube();
    GDBStructure* built = nullptr;
    GDBStructure::createFromStructure("surfcube.str", *kdb, nullptr, &built);
    ASSERT_NE(built, nullptr);
    geometry.reset(built);
    const double plane[4] = {0, 0, 1, -0.5};
    GDBPlanarStruct* planar = geometry->cutByPlane(plane, {1, 0, 0}, {0, 1, 0}, false);
    ASSERT_NE(planar, nullptr);
    ASSERT_EQ(planar->kind(), 0);
    slice = std::make_unique<Slice>(nullptr, planar, nullptr, CutplaneSettings());
    // The cast relies on kind 0, which was asserted just above. The outlines belong to this
    // derived type.
    auto* surface = static_cast<GDBPlanarStructSurfaceMesh*>(planar);
    ASSERT_FALSE(surface->outlines.empty());
    const BoundingBox2D bounds = slice->bounds2D();
    ASSERT_FALSE(bounds.empty);
    // A second region: a small square in the lower-left quarter (low u, low v).
    const double w = bounds.maxU - bounds.minU, h = bounds.maxV - bounds.minV;
    std::vector<int32_t> loop;
    // The square covers 0.1 to 0.3 of the bounds each way, away from both centre lines, so a
    // mirrored picture puts it somewhere else. The first corner comes again at the end to close
    // the loop.
    for (auto [fu, fv] : {std::pair{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}, {0.1, 0.1}}) {
        // The index is noted before the point is added, so it is the position that the point then
        // takes.
        loop.push_back(int32_t(planar->points.size()));
        planar->points.push_back(new GDBPlanarPoint(bounds.minU + fu * w, bounds.minV + fv * h, -1));
    }
    // The region's number is the length of the list before it is added. Its outline is appended
    // along with it, so that both lists keep the same order.
    auto* extra = new GDBPlanarRegion(planar, int32_t(planar->regions.size()), *geometry->regions[0]);
    planar->regions.push_back(extra);
    surface->outlines.push_back({loop});
    const QColor second(Qt::magenta);
    // The square lies on top of the first region, so its colour can be seen only if its part is
    // painted after the first.
    slice->materialParts[0]->regionParts.push_back(new SliceRegionPart(extra, "extra", second));

    const QColor background = Zp5d::Settings::CProperties::instance()->backgroundColor().value();
    const QColor first = slice->materialParts[0]->regionParts[0]->colour;
    // The edges check below tells an unfilled middle from a filled one by colour, so these two
    // must differ.
    ASSERT_NE(background.rgb(), first.rgb());
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
    ASSERT_TRUE(library->isComplete());
    // Allows 2 steps of 255 per channel for rounding between painting, texture and framebuffer.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    // Region colours are needed here: with material colours both parts belong to one group and
    // would look alike.
    mode->setRegionColorType(1);

    // Solid: drawn over the whole framebuffer (bounds to clip space), read back.
    {
        CRenderSlice renderer(gl);
        renderer.Build(slice.get(), nullptr, -1, *mode);
        for (int k = 0; k < kSliceModelCount; ++k)
            EXPECT_EQ(renderer.model(k)->isEmpty(), k != SliceTextureModel) << k;
        ASSERT_NE(renderer.textureModel->texture, nullptr);
        EXPECT_EQ(renderer.textureModel->texture->width(), kSliceTextureSize);
        clear(Qt::black);
        QMatrix4x4 mvp;
        // The slice's bounds fill the whole framebuffer, so a fraction of its width is the same
        // fraction of the slice. Pixel n / 5 is at 0.2, the middle of the small square.
        mvp.ortho(float(bounds.minU), float(bounds.maxU), float(bounds.minV), float(bounds.maxV), -1.0f, 1.0f);
        Zp5d::CTextureShaderProgram* program = library->texture();
        program->bind();
        program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp * renderer.planeMatrix());
        // The shader samples unit 3, so draw has to bind its texture there, although unit 1 is
        // active both before and after the call.
        program->setUniformInt(Zp5d::UniformTextureUnit, 3);
        gl->glActiveTexture(GL_TEXTURE1);
        setAdversarialState();
        renderer.textureModel->draw(program);
        GLint active = 0;
        gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE1) << "the active unit is restored";
        const GLStateSnapshot s = snapshotState();
        EXPECT_FALSE(s.offsetFill);
        EXPECT_FALSE(s.blend);
        program->release();
        const int n = kSize;
        EXPECT_TRUE(near(readPixel(n / 2, n / 2), first));
        // GL rows count from the bottom, where ymin is drawn.
        const QColor low = readPixel(n / 5, n / 5), high = readPixel(n / 5, n - 1 - n / 5);
        EXPECT_TRUE(near(low, second)) << "the lower-left region lies at ymin: " << low.name().toStdString();
        EXPECT_TRUE(near(high, first)) << "and is not mirrored to ymax: " << high.name().toStdString();
    }

    // Edges: outlines on the background, read from the texture itself.
    mode->setDrawMode(2);
    mode->setContourDisplayOn(true); // a surface cut is never contoured
    CRenderSlice renderer(gl);
    renderer.Build(slice.get(), nullptr, -1, *mode);
    ASSERT_NE(renderer.textureModel->texture, nullptr);
    const int n = kSliceTextureSize;
    std::vector<unsigned char> texels(size_t(n) * size_t(n) * 4);
    renderer.textureModel->texture->bind();
    // Reads level 0 of the bound texture, row by row. With four bytes per texel each row is a
    // multiple of 4 bytes, so GL's default packing adds no padding and the plain offset in texel()
    // holds.
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    renderer.textureModel->texture->release();
    auto texel = [&](int x, int row) {
        const unsigned char* p = &texels[(size_t(row) * size_t(n) + size_t(x)) * 4];
        return QColor(p[0], p[1], p[2]);
    };
    const QColor material = slice->materialParts[0]->group->colour;
    EXPECT_TRUE(near(texel(n / 2, n / 2), background)) << "the middle stays background";
    // Column 0 lies on the outline at minU. Edges take the colour of the material group, even
    // though region colours are still switched on.
    EXPECT_TRUE(near(texel(0, n / 2), material)) << texel(0, n / 2).name().toStdString();
    // The library was built with this test's gl, so it is taken down while that context still
    // exists.
    Zp5d::ShaderLibrary::destroy();
}

TEST(SliceTexturePainting, ADegenerateCutPaintsWithoutNonFiniteTransforms)
{
    // A zero-width box must not scale by infinity: the painter gets widened bounds.
    BoundingBox2D line;
    // Two points with the same u make a box of width 0 and height 1, so a plain scale of 16 /
    // width would be infinite.
    line.extend(0.5, 0.0);
    line.extend(0.5, 1.0);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    Fixtures::CubeOptions o;
    o.cells = 1;
    auto geometry = Fixtures::gdbCube(o);
    const double plane[4] = {0, 0, 1, -0.5};
    // The planar structure is put together by hand, since the three points on one line are needed
    // exactly as they are.
    GDBPlanarStructSurfaceMesh planar(*geometry, plane, {1, 0, 0}, {0, 1, 0});
    for (auto [u, v] : {std::pair{0.5, 0.0}, {0.5, 1.0}, {0.5, 0.5}})
        planar.points.push_back(new GDBPlanarPoint(u, v, -1));
    // The loop runs along the line and back and encloses no area, so the fill has nothing to cover
    // and the pixels must come from the outline.
    planar.outlines = {{{0, 1, 2, 0}}};
    GDBRegion source(nullptr, "r", 0, 1, false, 0);
    GDBPlanarRegion region(&planar, 0, source);
    PaintRegionPolygons(region, planar, line, image, Qt::red, Qt::red);
    bool painted = false;
    // The widened bounds keep u = 0.5 in the middle, which is column 8 of 16. One red pixel
    // anywhere in that column is enough, so the exact ends of the line do not matter.
    for (int y = 0; y < 16; ++y)
        painted = painted || image.pixelColor(8, y) == QColor(Qt::red);
    EXPECT_TRUE(painted) << "the line is drawn down the middle";
}
