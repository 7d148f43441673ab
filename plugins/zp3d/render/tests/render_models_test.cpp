// The region family's render models under Mesa: vertex deduplication (also
// for a NaN read from a damaged file), what is uploaded in which order, the
// GL state each kind draws with starting from an adversarial state, the
// electrode and transparency rules by their pixels, and the lights.
#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/geometry_utils.h>
#include <zp3d/render/render_region.h>
#include <framework/views/shaderlibrary.h>

#include <framework/settings/settings.h>

#include <testsupport/cpu_growth.h>

#include <cmath>
#include <limits>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// ---- deduplication, no GL needed

TEST(IndexedVertexSetTest, Table)
{
    const VertexPN a{0, 0, 0, 0, 0, 1}, b{1, 0, 0, 0, 0, 1}, c{1, 1, 0, 0, 0, 1}, d{0, 1, 0, 0, 0, 1};
    struct Row {
        const char* what;
        std::vector<VertexPN> input;
        size_t unique;
        std::vector<uint32_t> indices;
    };
    VertexPN turned = c;
    turned.nz = -1;
    VertexPN dTurned = d;
    dTurned.nz = -1;
    VertexPN aTurned = a;
    aTurned.nz = -1;
    const Row rows[] = {
        {"five identical", {a, a, a, a, a}, 1, {0, 0, 0, 0, 0}},
        {"two triangles sharing an edge", {a, b, c, a, c, d}, 4, {0, 1, 2, 0, 2, 3}},
        {"the same with other normals", {a, b, c, aTurned, turned, dTurned}, 6, {0, 1, 2, 3, 4, 5}},
        {"empty", {}, 0, {}},
    };
    for (const Row& row : rows) {
        std::vector<VertexPN> unique;
        std::vector<uint32_t> indices;
        IndexedVertexSet(row.input, unique, indices);
        EXPECT_EQ(unique.size(), row.unique) << row.what;
        EXPECT_EQ(indices, row.indices) << row.what;
    }

    // Colours that differ only in alpha are two vertices.
    std::vector<VertexPC> coloured = {{0, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0.5f}};
    std::vector<VertexPC> uniqueC;
    std::vector<uint32_t> indicesC;
    IndexedVertexSet(coloured, uniqueC, indicesC);
    EXPECT_EQ(uniqueC.size(), 2u);
}

TEST(IndexedVertexSetTest, NotANumberAndSignedZero)
{
    // A damaged file can put NaN into a position: the set must still give each
    // vertex one consistent index, never loop or mix vertices up.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<VertexP> input = {{nan, 0, 0}, {1, 2, 3}, {nan, 0, 0}, {-0.0f, 0, 0}, {0.0f, 0, 0},
                                        {1, 2, 3},   {0, nan, 0}};
    std::vector<VertexP> unique;
    std::vector<uint32_t> indices;
    IndexedVertexSet(input, unique, indices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 0, 2, 2, 1, 3}));
    ASSERT_EQ(unique.size(), 4u);
    EXPECT_TRUE(std::isnan(unique[0].x));
    EXPECT_EQ(unique[1].z, 3.0f);
}

TEST(IndexedVertexSetTest, KeepsFirstAppearanceOrderAtScale)
{
    // A 200 x 200 grid of quads as triangles: every inner corner is shared.
    std::vector<VertexP> input;
    const int n = 200;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const VertexP p00{float(x), float(y), 0}, p10{float(x + 1), float(y), 0}, p11{float(x + 1), float(y + 1), 0},
                p01{float(x), float(y + 1), 0};
            for (const VertexP& v : {p00, p10, p11, p00, p11, p01})
                input.push_back(v);
        }
    std::vector<VertexP> unique;
    std::vector<uint32_t> indices;
    IndexedVertexSet(input, unique, indices);
    EXPECT_EQ(unique.size(), size_t((n + 1) * (n + 1)));
    ASSERT_EQ(indices.size(), input.size());
    uint32_t seen = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        const VertexP& u = unique[indices[i]];
        EXPECT_TRUE(u.x == input[i].x && u.y == input[i].y) << i;
        EXPECT_LE(indices[i], seen) << "a new vertex takes the next index";
        if (indices[i] == seen)
            ++seen;
        if (HasFailure())
            break;
    }
}

// ---- the models in a context

struct ModelTest : GlTestContext {
    std::vector<VertexP> segment() { return {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}; }
    static std::vector<VertexPN> quad(float z0, float z1, float nz = 1)
    {
        // Two triangles covering the viewport, z rising from left to right.
        const VertexPN a{-1, -1, z0, 0, 0, nz}, b{1, -1, z1, 0, 0, nz}, c{1, 1, z1, 0, 0, nz}, d{-1, 1, z0, 0, 0, nz};
        return {a, b, c, a, c, d};
    }
    static std::vector<VertexPNC> colouredQuad()
    {
        std::vector<VertexPNC> out;
        for (const VertexPN& v : quad(0, 0))
            out.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, 1, 0, 0, 1});
        return out;
    }
};

// A view of a region for every cell has a vertex array for each region's
// chunk: they are made and let go in time linear in their number, not with
// a walk over the context's other arrays for each, as the toolkit's own.
TEST_F(ModelTest, VertexArraysByTheThousandAreMadeAndLetGoInLinearTime)
{
    auto makeAndLetGo = [](int64_t n) {
        std::vector<std::unique_ptr<GLVertexArray>> arrays;
        arrays.reserve(size_t(n));
        for (int64_t k = 0; k < n; ++k) {
            arrays.push_back(std::make_unique<GLVertexArray>());
            ASSERT_TRUE(arrays.back()->create());
        }
        // The last made first, as a list of chunks is let go from its end.
        while (!arrays.empty())
            arrays.pop_back();
    };
    // The toolkit's walk shows from some ten thousand arrays on; one run of
    // each size, as each makes ten thousands.
    EXPECT_LT(ZpTest::cpuGrowth(makeAndLetGo, 10000, 8, 1), 8 * ZpTest::kNearLinearMargin);
}

TEST_F(ModelTest, UploadKeepsFirstAppearanceOrder)
{
    CRenderRegion region(gl);
    const std::vector<VertexP> input = {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}};
    region.line->addChunk(input, Qt::red, 3);
    ASSERT_EQ(region.line->chunks.size(), 1u);
    ModelChunk& chunk = *region.line->chunks.front();
    EXPECT_TRUE(chunk.vertexArray.isCreated()) << "vertex arrays must work under Mesa";
    EXPECT_EQ(chunk.indexCount, 6);
    EXPECT_EQ(chunk.lineWidth, 3.0f);
    EXPECT_EQ(chunk.colour, QColor(Qt::red));
    EXPECT_EQ(chunk.indexBuffer.usagePattern(), QOpenGLBuffer::StaticDraw);

    const std::vector<char> indexBytes = readBuffer(chunk.indexBuffer);
    std::vector<uint32_t> indices(indexBytes.size() / 4);
    std::memcpy(indices.data(), indexBytes.data(), indexBytes.size());
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 0, 2, 1, 0}));
    const std::vector<char> vertexBytes = readBuffer(chunk.vertexBuffer);
    ASSERT_EQ(vertexBytes.size(), 3 * sizeof(VertexP));
    std::vector<VertexP> vertices(3);
    std::memcpy(vertices.data(), vertexBytes.data(), vertexBytes.size());
    EXPECT_EQ(vertices[0].x, 1.0f);
    EXPECT_EQ(vertices[1].x, 2.0f);
    EXPECT_EQ(vertices[2].x, 3.0f);

    region.line->addChunk({}, Qt::red, 1);
    EXPECT_EQ(region.line->chunks.size(), 1u) << "an empty sequence adds nothing";
}

TEST_F(ModelTest, GLStatePerKind)
{
    CRenderRegion region(gl);
    region.line->addChunk(segment(), Qt::red, 4);
    region.blendedLine->addChunk({{0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 1}}, 2);
    region.solid->addChunk(quad(0, 0), Qt::red, false);
    region.transparentSolid->addChunk(quad(0, 0), Qt::red, false);
    region.blendedSolid->addChunk(colouredQuad(), false);
    region.transparentBlendedSolid->addChunk(colouredQuad(), true);
    region.point->addChunk(segment(), Qt::red);
    region.contourPoint->addChunk({{0, 0, 0, 1, 0, 0, 1}});

    // What each kind leaves behind, starting from the adversarial state.
    setAdversarialState();
    const GLStateSnapshot adversarial = snapshotState();
    auto expectAfter = [&](RenderModel* model, auto change, const char* what) {
        setAdversarialState();
        RecordingProgram program;
        model->draw(&program);
        GLStateSnapshot expected = adversarial;
        change(expected);
        EXPECT_EQ(snapshotState(), expected) << what;
        return program.calls;
    };
    const auto lineLike = [](float width) {
        return [width](GLStateSnapshot& s) {
            s.blend = false;
            s.cull = false;
            s.depthTest = true;
            if (width > 0)
                s.lineWidth = width;
        };
    };
    auto calls = expectAfter(region.line, lineLike(4), "line");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, Zp5d::UniformColor) << "only the colour uniform";
    EXPECT_TRUE(expectAfter(region.blendedLine, lineLike(2), "blended line").empty());
    const auto solidLike = [](float factor) {
        return [factor](GLStateSnapshot& s) {
            s.polygonMode[0] = s.polygonMode[1] = GL_FILL;
            s.offsetFactor = factor;
            s.offsetUnits = 1.0f;
            s.offsetFill = true;
            s.blend = false;
            s.cull = false;
            s.depthTest = true;
        };
    };
    calls = expectAfter(region.solid, solidLike(0.75f), "solid");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].colour, QColor(Qt::red));
    EXPECT_TRUE(expectAfter(region.blendedSolid, solidLike(0.75f), "blended solid").empty());
    const auto transparentLike = [](float factor) {
        return [factor](GLStateSnapshot& s) {
            s.polygonMode[0] = s.polygonMode[1] = GL_FILL;
            s.offsetFactor = factor;
            s.offsetUnits = 1.0f;
            s.offsetFill = true;
            s.blend = true;
            s.blendSrc = GL_ZERO;
            s.blendDst = GL_SRC_COLOR;
            s.cull = false;
            s.depthTest = true;
            s.depthMask = true; // restored after the chunks
        };
    };
    calls = expectAfter(region.transparentSolid, transparentLike(0.7f), "transparent solid");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].colour, CRenderRegion::transparentColour(Qt::red));
    EXPECT_DOUBLE_EQ(calls[0].colour.alphaF(), std::round(0.2 * 255) / 255);
    EXPECT_TRUE(expectAfter(region.transparentBlendedSolid, transparentLike(0.45f), "electrode last").empty());
    const auto pointLike = [](GLStateSnapshot& s) {
        s.blend = false;
        s.cull = false;
        s.depthTest = true;
        s.pointSize = 2.0f;
    };
    EXPECT_EQ(expectAfter(region.point, pointLike, "point").size(), 1u);
    EXPECT_TRUE(expectAfter(region.contourPoint, pointLike, "contour point").empty());

    // Empty and cleared models draw nothing and touch no state.
    CRenderRegion empty(gl);
    region.clearModels();
    for (int kind = 0; kind < kRegionModelCount; ++kind) {
        for (CRenderRegion* r : {&empty, &region}) {
            EXPECT_TRUE(r->modelOf(kind)->isEmpty());
            setAdversarialState();
            RecordingProgram program;
            r->modelOf(kind)->draw(&program);
            EXPECT_EQ(snapshotState(), adversarial) << kind;
            EXPECT_TRUE(program.calls.empty());
        }
    }
}

TEST_F(ModelTest, ElectrodeChunksAloneAreNotEmpty)
{
    CRenderRegion region(gl);
    region.solid->addChunk(quad(0, 0), Qt::blue, true);
    EXPECT_TRUE(region.solid->chunks.empty());
    EXPECT_FALSE(region.solid->isEmpty());
    region.transparentBlendedSolid->addChunk(colouredQuad(), true);
    EXPECT_FALSE(region.transparentBlendedSolid->isEmpty());
}

// Pixel tests draw with the library's pass-through program in clip space.
struct ModelPixelTest : ModelTest {
    void SetUp() override
    {
        ModelTest::SetUp();
        if (HasFatalFailure())
            return;
        Zp5d::Settings::createAll();
        library = Zp5d::ShaderLibrary::build(gl);
        ASSERT_TRUE(library && library->isComplete());
        program = library->passThrough();
        program->bind();
        program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
        program->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
        program->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
        gl->glDepthFunc(GL_LEQUAL);
    }
    void TearDown() override
    {
        Zp5d::ShaderLibrary::destroy();
        ModelTest::TearDown();
    }

    int countPixels(const QColor& colour)
    {
        const QImage image = fbo->toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb();
        return n;
    }

    Zp5d::ShaderLibrary* library = nullptr;
    Zp5d::CPassThroughShaderProgram* program = nullptr;
};

TEST_F(ModelPixelTest, AnElectrodeFaceWinsOverACoplanarRegionFace)
{
    CRenderRegion region(gl);
    region.solid->addChunk(quad(-0.6f, 0.6f), Qt::red, false);
    region.solid->addChunk(quad(-0.6f, 0.6f), Qt::blue, true);
    clear(Qt::white);
    region.solid->draw(program);
    EXPECT_EQ(countPixels(Qt::blue), kSize * kSize) << "the whole tilted quad is the electrode's";
}

TEST_F(ModelPixelTest, TransparentFacesFilterAndWriteNoDepth)
{
    CRenderRegion region(gl);
    region.transparentSolid->addChunk(quad(0, 0), Qt::blue, false);
    clear(Qt::white);
    region.transparentSolid->draw(program);
    const QColor filter = QColor(Qt::blue).lighter(170);
    const QColor seen = readPixel(kSize / 2, kSize / 2);
    EXPECT_NEAR(seen.red(), filter.red(), 1);
    EXPECT_NEAR(seen.green(), filter.green(), 1);
    EXPECT_NEAR(seen.blue(), filter.blue(), 1);

    // An opaque face behind it, drawn afterwards, still shows.
    CRenderRegion behind(gl);
    behind.solid->addChunk(quad(0.5f, 0.5f), Qt::green, false);
    behind.solid->draw(program);
    EXPECT_EQ(readPixel(kSize / 2, kSize / 2), QColor(Qt::green));
}

// A draw share sends the part of the chunk draws it takes, numbered across
// them in order: a cap per draw, a range of primitives (cut inside a chunk),
// a range of draws; a draw of another kind counts as one primitive and one
// draw. Drawn in consecutive parts the chunks give the picture of one go.
TEST_F(ModelPixelTest, ADrawShareSendsItsPartOfTheChunkDraws)
{
    CRenderRegion region(gl);
    // Two quads of two triangles, the second over the first where it is nearer.
    region.solid->addChunk(quad(-0.6f, 0.6f), Qt::red, false);
    region.solid->addChunk(quad(0.6f, -0.6f), Qt::blue, false);
    struct Row {
        const char* what;
        DrawShare share;
        long long sent;
        bool unit; // the fifth primitive, the third draw
    };
    auto share = [](long long perDraw, long long from, long long to, long long firstDraw, long long lastDraw) {
        DrawShare s;
        s.perDraw = perDraw;
        s.from = from;
        s.to = to;
        s.firstDraw = firstDraw;
        s.lastDraw = lastDraw;
        return s;
    };
    const Row rows[] = {
        {"all", share(0, 0, -1, 0, -1), 4, true},
        {"one of each draw", share(1, 0, -1, 0, -1), 2, true},
        {"the second to the third", share(0, 1, 3, 0, -1), 2, false},
        {"from the fourth", share(0, 3, -1, 0, -1), 1, true},
        {"the second draw", share(0, 0, -1, 1, 2), 2, false},
        {"none", share(0, 9, -1, 0, -1), 0, false},
        // A part of the first frame that ends with the unit takes it.
        {"the fourth and the unit", share(0, 3, 5, 0, -1), 1, true},
        {"the unit alone", share(0, 4, 5, 0, -1), 0, true},
        {"up to the unit", share(0, 0, 4, 0, -1), 4, false},
    };
    for (const Row& row : rows) {
        DrawShare s = row.share;
        const long long before = sentPrimitives();
        {
            const ScopedDrawShare scoped(&s);
            region.solid->draw(program);
            EXPECT_EQ(drawShareTakesUnit(), row.unit) << row.what;
        }
        EXPECT_EQ(s.counted, 5) << row.what << ": both chunks' triangles and the unit";
        EXPECT_EQ(s.draws, 3) << row.what;
        EXPECT_EQ(sentPrimitives() - before, row.sent) << row.what;
    }

    clear(Qt::white);
    region.solid->draw(program);
    const QImage inOneGo = fbo->toImage();
    EXPECT_GT(countPixels(Qt::red), 0);
    EXPECT_GT(countPixels(Qt::blue), 0);
    clear(Qt::white);
    for (long long from = 0; from < 4; from += 3) {
        DrawShare part;
        part.from = from;
        part.to = from + 3;
        const ScopedDrawShare scoped(&part);
        region.solid->draw(program);
    }
    EXPECT_EQ(fbo->toImage(), inOneGo);

    // The first frame in parts of every size, as the start-up draws it
    // until a part's end reaches what was counted: every primitive and the
    // unit sent once, whichever part holds them.
    for (long long size = 1; size <= 6; ++size) {
        long long chunks = 0, units = 0, parts = 0;
        for (long long from = 0;; from += size) {
            DrawShare part;
            part.from = from;
            part.to = from + size;
            const long long before = sentPrimitives();
            {
                const ScopedDrawShare scoped(&part);
                region.solid->draw(program);
                units += drawShareTakesUnit() ? 1 : 0;
            }
            chunks += sentPrimitives() - before;
            ++parts;
            if (part.counted <= part.to || parts > 10)
                break;
        }
        EXPECT_EQ(chunks, 4) << "parts of " << size;
        EXPECT_EQ(units, 1) << "parts of " << size;
        EXPECT_EQ(parts, (5 + size - 1) / size) << "parts of " << size;
    }
}

TEST(LightDirectionsTest, FactoryDefaultsAndTheZenith)
{
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    float d[6];
    ComputeLightDirections(d);
    EXPECT_FLOAT_EQ(d[0], 0.0f);
    EXPECT_FLOAT_EQ(d[1], 0.5f);
    EXPECT_FLOAT_EQ(d[2], 0.8660254f);
    EXPECT_FLOAT_EQ(d[3], -1.0f);
    EXPECT_NEAR(d[4], 0.0f, 1e-12);
    EXPECT_FLOAT_EQ(d[5], -1.8369702e-16f);

    Zp5d::Settings::CLight1::instance().latitude().setValue(90.0);
    Zp5d::Settings::CLight1::instance().longitude().setValue(123.0);
    ComputeLightDirections(d);
    EXPECT_NEAR(d[3], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(d[4], 1.0f);
    EXPECT_NEAR(d[5], 0.0f, 1e-7);
    Zp5d::Settings::resetAll();
}

} // namespace
