// The axes, ruler, marker, cut-plane frame and title renderers in a real
// context: their uploaded geometry, labels and draw state, and pixels read
// back for the cut-plane fan and the title.
#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/render_axes.h>
#include <zp3d/render/render_markers.h>
#include <zp3d/render/render_rulers.h>
#include <zp3d/render/render_title.h>
#include <framework/plotutils/showntext.h>
#include <framework/views/shaderlibrary.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_title.h>

#include <framework/settings/settings.h>

#include <QFontMetrics>
#include <QImage>

#include <cmath>
#include <memory>
#include <set>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Checks overlay renderers against hand-worked numbers. A test lays out a scene object and has a
// renderer build chunks from it, then compares the chunk counts, or the GL buffers read back
// through contents(), with the expected geometry. Draw calls run either on a RecordingProgram,
// which lists the uniform calls, or on a ShaderLibrary program whose output is read back from a
// framebuffer. Labels are appended to a vector that the test passes in, so their count carries
// over between builds unless a new vector is used, and chunks likewise pile up until Clear(). The
// settings are static state, so the fixture resets them before and after a test.
struct OverlayTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
    }
    void TearDown() override
    {
        // Runs while the context is still up, and leaves the next test none of the settings this
        // one changed.
        Zp5d::Settings::resetAll();
        GlTestContext::TearDown();
    }

    template <class T>
    std::vector<T> contents(QOpenGLBuffer& buffer)
    {
        const std::vector<char> bytes = readBuffer(buffer);
        // The division rounds down, so trailing bytes too few for a whole T are dropped. Copying
        // with memcpy avoids reading the char storage through a T pointer.
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

    // The axis's points in index order.
    std::vector<QVector3D> axisPoints(ModelChunk& chunk, int stride)
    {
        const std::vector<float> v = contents<float>(chunk.vertexBuffer);
        const std::vector<uint32_t> idx = contents<uint32_t>(chunk.indexBuffer);
        // The stride counts floats, not bytes: with stride 3, index 4 reads v[12], v[13] and
        // v[14]. Points shared between segments come out once per use, so out[2 * n] and out[2 * n
        // + 1] are the ends of segment n.
        std::vector<QVector3D> out;
        for (uint32_t i : idx)
            out.emplace_back(v[i * stride], v[i * stride + 1], v[i * stride + 2]);
        return out;
    }
};

// The checks are not fatal, so one call can report several wrong coordinates. The tolerance allows
// for float rounding in the stored vertices.
void expectPoint(const QVector3D& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x(), x, 1e-5);
    EXPECT_NEAR(p.y(), y, 1e-5);
    EXPECT_NEAR(p.z(), z, 1e-5);
}

// An axis with a fixed layout: origin (0, 2, 3), arrow length 0.5, mark size 0.1. The coordinate
// along the axis comes from the range, the other two from the origin, so the X axis runs from (0,
// 2, 3) to (10, 2, 3). The axis pointer is obtained from the container member and must not be used
// after this struct is gone.
struct LaidOutAxis {
    explicit LaidOutAxis(int index, double minimum = 0, double maximum = 10)
    {
        axis = container.axis(index);
        axis->layout({0, 2, 3}, 0.5, 0.1, minimum, maximum, {0, 0, 0});
    }
    CAxisContainerObject container{nullptr, nullptr};
    CAxisObject* axis;
};

TEST_F(OverlayTest, AxisLinesLabelsAndState)
{
    LaidOutAxis x(0);
    CRenderAxes r(gl);
    r.setModelScale(1, 1, 1);
    std::vector<TextLabel> labels;
    r.BuildLines(x.axis, QFont(), labels);
    ASSERT_EQ(r.chunks().size(), 1u);
    // The points come in segment order: the mark at the start of the axis is p[0] and p[1], the
    // axis line p[2] and p[3], and the ticks follow.
    ModelChunk& chunk = *r.chunks()[0];
    EXPECT_EQ(chunk.colour, QColor(255, 0, 0));
    const std::vector<QVector3D> p = axisPoints(chunk, 3);
    ASSERT_EQ(p.size(), size_t(chunk.indexCount));
    expectPoint(p[2], 0, 2, 3);
    expectPoint(p[3], 10, 2, 3);
    // The X axis's marks run along world z.
    EXPECT_NEAR(p[0].z(), 3.1f, 1e-5);
    EXPECT_NEAR(p[0].x(), 0.0f, 1e-5);
    ASSERT_EQ(labels.size(), 7u) << "the name and six major values";
    EXPECT_EQ(labels[0].text, "X");
    // The arrow ends at 10 + 0.5 = 10.5, and the name is anchored 0.15 beyond it.
    EXPECT_NEAR(labels[0].position.x(), 10.65f, 1e-5);
    EXPECT_NEAR(labels[0].position.y(), 2.0f, 1e-6);
    EXPECT_EQ(labels[1].text, "0");

    RecordingProgram program;
    // The state is changed before the draw and read after it, so the values below are the ones
    // DrawLines leaves behind, whatever was set earlier.
    setAdversarialState();
    r.DrawLines(&program);
    const GLStateSnapshot s = snapshotState();
    EXPECT_FALSE(s.blend);
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.lineWidth, 1.0f);
    // One chunk needs one colour, hence a single uniform call.
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].id, int(Zp5d::UniformColor));
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

// The three axes start at one corner of the frame: all major ticks get
// labels, so each axis that shows its numbers labels its tick there.
TEST_F(OverlayTest, EveryAxisLabelsItsTickAtTheCorner)
{
    // The box is 1 x 1 x 2, so the axes differ in length but still meet at one corner; the X
    // axis's origin can stand for that corner in the search below.
    CAxisContainerObject container(nullptr, nullptr);
    container.layoutAxes(BoundingBox::fromCorners({0, 0, 0}, {1, 1, 2}));
    CRenderAxes r(gl);
    r.setModelScale(1, 1, 1);
    const CAxisObject* x = container.axis(0);
    // Label anchors within a label's size of the corner, over all three axes.
    auto cornerLabels = [&] {
        std::vector<TextLabel> labels;
        for (int i = 0; i < 3; ++i)
            if (!container.axis(i)->isHidden())
                r.BuildLines(container.axis(i), QFont(), labels);
        std::vector<QString> near;
        const Point3d& o = x->origin();
        for (const TextLabel& l : labels) {
            const QVector3D d = l.position - QVector3D(float(o.x), float(o.y), float(o.z));
            // Twice the label size is wide enough to catch the anchors offset from the corner in
            // different directions, and narrow enough to leave out the next ticks and the names at
            // the far ends.
            if (d.length() < 2.0f * float(x->labelSize()))
                near.push_back(l.text);
        }
        return near;
    };
    // Holds the first major label only: once it is set, the isEmpty() test turns the later ticks
    // away.
    QString xFirst;
    for (const AxisTick& t : x->ticks())
        if (t.major && xFirst.isEmpty())
            xFirst = t.label;
    // The lambda builds the axes in the order 0, 1, 2, which is why the X axis's label is the
    // first one. Each call uses a new label vector but adds more chunks to r, which this test does
    // not count.
    const std::vector<QString> all = cornerLabels();
    ASSERT_EQ(all.size(), 3u) << "one for each axis";
    EXPECT_EQ(all[0], xFirst) << "the X axis's first";
    // Hiding the numbers takes the X axis's label from the corner and leaves the other two,
    // although the axis itself is still built.
    container.axis(0)->setDivisionLabelsHidden(true);
    EXPECT_EQ(cornerLabels().size(), 2u) << "without the X axis's numbers";
    container.axis(0)->setDivisionLabelsHidden(false);
    container.axis(0)->setHidden(true);
    container.axis(1)->setHidden(true);
    EXPECT_EQ(cornerLabels().size(), 1u) << "the Z axis's, alone";
    // Every major tick keeps its label.
    std::vector<TextLabel> z;
    r.BuildLines(container.axis(2), QFont(), z);
    // Adding the bool counts a major tick as 1 and a minor one as 0. The extra label in the
    // comparison below is the axis name.
    size_t majors = 0;
    for (const AxisTick& t : container.axis(2)->ticks())
        majors += t.major;
    EXPECT_EQ(z.size(), majors + 1) << "the name and every number";
}

TEST_F(OverlayTest, AxisTickOutsideTheRangeIsLabelledButNotMarked)
{
    LaidOutAxis x(0);
    CRenderAxes r(gl);
    r.setModelScale(1, 1, 1);
    std::vector<TextLabel> all, cut;
    r.BuildLines(x.axis, QFont(), all);
    const int before = r.chunks()[0]->indexCount;
    // Moves the minimum without a new layout, so the ticks computed for 0 to 10 stay and the one
    // at 0 now lies below the range.
    x.axis->setMinimum(0.1);
    r.BuildLines(x.axis, QFont(), cut);
    // The renderer was not cleared, so the second build is chunk 1. A mark is one segment, that is
    // two indices, which is the whole difference.
    EXPECT_EQ(r.chunks()[1]->indexCount, before - 2) << "the major tick at 0 lost its mark";
    EXPECT_EQ(cut.size(), all.size()) << "but kept its label";

    // Without the name the numbers move up to the front, so label 0 is now the first tick's.
    x.axis->setLabelHidden(true);
    std::vector<TextLabel> noName;
    r.BuildLines(x.axis, QFont(), noName);
    EXPECT_EQ(noName.size(), all.size() - 1);
    EXPECT_EQ(noName[0].text, "0");
    x.axis->setDivisionLabelsHidden(true);
    std::vector<TextLabel> none;
    r.BuildLines(x.axis, QFont(), none);
    EXPECT_TRUE(none.empty());

    // Declared before the axis that is given its address, so it is destroyed after it.
    CAxisContainerObject unnamed(nullptr, nullptr);
    CAxisObject empty(&unnamed, Qt::red, 1, QString(), nullptr);
    empty.layout({0, 0, 0}, 0.5, 0.1, 0, 10, {0, 0, 0});
    empty.setDivisionLabelsHidden(true);
    std::vector<TextLabel> nothing;
    r.BuildLines(&empty, QFont(), nothing);
    EXPECT_TRUE(nothing.empty()) << "an empty name gives no label";
    // A hidden axis adds no chunk at all. The count is taken just before the build, since the
    // earlier builds have left theirs in r.
    x.axis->setAxisHidden(true);
    const size_t chunks = r.chunks().size();
    r.BuildLines(x.axis, QFont(), nothing);
    EXPECT_EQ(r.chunks().size(), chunks);
}

TEST_F(OverlayTest, AxisMarksKeepTheirLengthUnderModelScale)
{
    LaidOutAxis x(0);
    CRenderAxes r(gl);
    // The X axis's marks run along z, the direction stretched here, so their stored length has to
    // be divided by 4.
    r.setModelScale(1, 1, 4);
    std::vector<TextLabel> labels;
    r.BuildLines(x.axis, QFont(), labels);
    const std::vector<QVector3D> p = axisPoints(*r.chunks()[0], 3);
    // Segment 2 is the first tick, major at 0: (-2s, 0, z)-(2s, 0, z) in the frame.
    const float length = std::fabs(p[5].z() - p[4].z()) * 4.0f;
    EXPECT_NEAR(length, 4 * 0.1f, 1e-6) << "4s on screen, not 16s";
    expectPoint(p[3], 10, 2, 3);
}

TEST_F(OverlayTest, DuplicateSegmentsAreStoredOnce)
{
    // A range of no length, from 2 to 2, yields two ticks at the same place, so their marks are
    // the same segment twice.
    LaidOutAxis z(2, 2, 2);
    ASSERT_EQ(z.axis->ticks().size(), 2u);
    CRenderAxes r(gl);
    r.setModelScale(1, 1, 1);
    std::vector<TextLabel> labels;
    r.BuildLines(z.axis, QFont(), labels);
    ModelChunk& chunk = *r.chunks()[0];
    const std::vector<uint32_t> idx = contents<uint32_t>(chunk.indexBuffer);
    const std::vector<float> v = contents<float>(chunk.vertexBuffer);
    // Seven segments of two indices make 14. The repeated segment keeps its indices; only its
    // vertices are shared.
    ASSERT_EQ(idx.size(), size_t(2 * (2 + 2 + 3)));
    // Indices 4 and 5 are the first tick's mark, 6 and 7 the second's: both must name the same two
    // vertices.
    EXPECT_EQ(idx[4], idx[6]);
    EXPECT_EQ(idx[5], idx[7]);
    EXPECT_LT(v.size() / 3, idx.size());
    // The set compares floats exactly, so it would shrink below the vertex count if any position
    // had been stored twice.
    std::set<std::vector<float>> unique;
    for (size_t i = 0; i < v.size(); i += 3)
        unique.insert({v[i], v[i + 1], v[i + 2]});
    EXPECT_EQ(unique.size(), v.size() / 3);
}

TEST_F(OverlayTest, AxisSolid)
{
    LaidOutAxis y(1);
    CRenderAxes r(gl);
    r.setModelScale(1, 1, 1);
    std::vector<TextLabel> labels;
    r.BuildSolid(y.axis, QFont(), labels);
    ASSERT_EQ(r.chunks().size(), 1u);
    // Counts the ticks with both ends of the range included, as a tick exactly at 0 or 10 is drawn
    // too.
    int inRange = 0;
    for (const AxisTick& t : y.axis->ticks())
        inRange += t.value >= 0 && t.value <= 10;
    // 90 + 180 + 90 + 90 = 450 indices do not depend on the ticks; an in-range tick adds 90, that
    // is 30 triangles.
    EXPECT_EQ(r.chunks()[0]->indexCount, 90 + 180 + 90 * inRange + 90 + 90);
    // Calls the geometry function directly, so the shape can be measured without reading a buffer
    // back. With a scale of 1 on all axes the coordinates are plain model units.
    std::vector<VertexPN> tri;
    const double unit[3] = {1, 1, 1};
    axisSolidGeometry(*y.axis, unit, tri);
    float top = -1e9f;
    for (const VertexPN& v : tri)
        top = std::max(top, v.y);
    EXPECT_NEAR(top, 10.5f, 1e-5) << "the cone's apex one arrow length past the maximum";
    RecordingProgram program;
    setAdversarialState();
    r.DrawSolid(&program);
    const GLStateSnapshot s = snapshotState();
    // The solid draw leaves culling and polygon offset off and the fill mode on. The cut-plane
    // frame leaves the line mode set, so a renderer that fills has to set the mode itself.
    EXPECT_FALSE(s.cull);
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

// A ruler 0.2 wide, so its sides lie 0.1 from its middle line, with 5 ticks. The ticks are not
// computed here: a test that looks at rings, minor ticks or labels calls computeTicks() first.
CRulerObject ruler(const Point3d& a, const Point3d& b, bool ticksHidden = false, bool labelsHidden = false)
{
    return CRulerObject("r", nullptr, a, b, 0.2, false, 5, QColor(163, 81, 204), false, QColor(255, 255, 0),
                        ticksHidden, Qt::black, labelsHidden, nullptr);
}

TEST_F(OverlayTest, RulerGeometryTable)
{
    CRulerObject up = ruler({0, 0, 0}, {0, 0, 5});
    up.computeTicks();
    RulerGeometry g;
    rulerGeometry(&up, g);
    // A box of 6 faces with 2 triangles each has 6 * 2 * 3 = 36 vertices, stored without indices.
    ASSERT_EQ(g.solid.size(), 36u);
    for (const VertexPN& v : g.solid) {
        EXPECT_NEAR(std::fabs(v.x), 0.1f, 1e-6);
        EXPECT_NEAR(std::fabs(v.y), 0.1f, 1e-6);
        EXPECT_TRUE(std::fabs(v.z) < 1e-6 || std::fabs(v.z - 5) < 1e-6);
        // For a unit normal the absolute components add up to 1 only when it points along a
        // coordinate axis; a slanted one would give more.
        EXPECT_NEAR(std::fabs(v.nx) + std::fabs(v.ny) + std::fabs(v.nz), 1.0f, 1e-6);
    }
    // 12 edges give 24 line vertices, and a ring of 4 segments gives 8, so 24 + 8 * 5 = 64. The
    // end of the ruler at 5 gets no ring.
    EXPECT_EQ(g.lines.size(), size_t(24 + 8 * 5)) << "12 edges and the rings of 5 majors (0, 1, 2, 3, 4)";

    // Pointing along -z is the case where the box must be turned half way round. Only its faces
    // are looked at, so the ticks are left uncomputed.
    CRulerObject down = ruler({0, 0, 0}, {0, 0, -5});
    RulerGeometry d;
    rulerGeometry(&down, d);
    // P3 (-h, h, 0) of the first face turned 180 degrees about y.
    EXPECT_NEAR(d.solid[0].x, 0.1f, 1e-6);
    EXPECT_NEAR(d.solid[0].y, 0.1f, 1e-6);
    EXPECT_NEAR(d.solid[0].nz, 1.0f, 1e-6) << "the start face looks back along +z";

    // The same ruler moved by 100 along x. The normals must match exactly, so they may depend on
    // the direction from start to end but not on where the ruler stands.
    CRulerObject far = ruler({100, 0, 0}, {100, 0, 5});
    far.computeTicks();
    RulerGeometry f;
    rulerGeometry(&far, f);
    for (size_t i = 0; i < g.solid.size(); ++i) {
        EXPECT_EQ(f.solid[i].nx, g.solid[i].nx);
        EXPECT_EQ(f.solid[i].nz, g.solid[i].nz);
    }

    // Hiding the ticks removes the rings, the minor ticks and the labels too, though the labels
    // are not hidden themselves; the 24 edge vertices stay.
    CRulerObject bare = ruler({0, 0, 0}, {0, 0, 5}, true);
    bare.computeTicks();
    RulerGeometry b;
    rulerGeometry(&bare, b);
    EXPECT_EQ(b.lines.size(), 24u);
    EXPECT_TRUE(b.minorTicks.empty());
    std::vector<TextLabel> labels;
    appendRulerLabels(bare, QFont(), Qt::black, labels);
    EXPECT_TRUE(labels.empty());

    // Hiding only the labels leaves the ticks alone. The label vector is still empty from the
    // check before, so what the last call appends is counted from zero: five labels, one for each
    // ring.
    CRulerObject quiet = ruler({0, 0, 0}, {0, 0, 5}, false, true);
    quiet.computeTicks();
    RulerGeometry q;
    rulerGeometry(&quiet, q);
    EXPECT_FALSE(q.minorTicks.empty());
    appendRulerLabels(quiet, QFont(), Qt::black, labels);
    EXPECT_TRUE(labels.empty());
    appendRulerLabels(up, QFont(), Qt::black, labels);
    EXPECT_EQ(labels.size(), 5u);
}

TEST_F(OverlayTest, RulerChunksColoursAndState)
{
    CRulerObject r = ruler({0, 0, 0}, {0, 0, 5});
    r.computeTicks();
    CRenderRulers renderer(gl);
    renderer.Build(&r);
    ASSERT_EQ(renderer.solidChunks().size(), 1u);
    ASSERT_EQ(renderer.lineChunks().size(), 1u);
    ASSERT_EQ(renderer.minorTickChunks().size(), 1u);
    // Faces, lines and minor ticks go into three separate chunks because each has its own colour.
    EXPECT_EQ(renderer.solidChunks()[0]->vertexCount, 36);
    EXPECT_EQ(renderer.lineChunks()[0]->colour, QColor(255, 255, 0));
    const QColor mixed = renderer.minorTickChunks()[0]->colour;
    // The minor ticks take the mean of the line colour and the bar colour: red (1 + 0.639) / 2 =
    // 0.820, blue (0 + 0.8) / 2 = 0.4.
    EXPECT_NEAR(mixed.redF(), (1.0 + 163 / 255.0) / 2, 1e-3);
    EXPECT_NEAR(mixed.blueF(), (0.0 + 204 / 255.0) / 2, 1e-3);
    EXPECT_EQ(mixed.alpha(), 255);
    const std::vector<float> solid = contents<float>(renderer.solidChunks()[0]->vertexBuffer);
    // Six floats per vertex, three of position and three of normal, make 216.
    EXPECT_EQ(solid.size(), 36u * 6);
    RecordingProgram program;
    setAdversarialState();
    renderer.Draw(&program);
    const GLStateSnapshot s = snapshotState();
    // The positive offset pushes the faces back in depth, so the edges and rings lying on the same
    // surfaces are not lost in them.
    EXPECT_TRUE(s.offsetFill);
    EXPECT_EQ(s.offsetFactor, 0.75f);
    EXPECT_EQ(s.offsetUnits, 1.0f);
    EXPECT_EQ(s.lineWidth, 1.0f);
    EXPECT_FALSE(s.cull);
    EXPECT_EQ(program.calls.size(), 3u);
    renderer.Clear();
    EXPECT_TRUE(renderer.isEmpty());
    // The renderer was cleared just before, so being empty after this build means the hidden ruler
    // added nothing.
    CRulerObject hidden = ruler({0, 0, 0}, {0, 0, 5});
    hidden.setRulerHidden(true);
    renderer.Build(&hidden);
    EXPECT_TRUE(renderer.isEmpty());
}

// No. of Ticks 0 is a valid ruler: a bar with its edges, no rings, no tick
// labels, nothing computed per tick (the length is never divided by the count).
TEST_F(OverlayTest, RulerWithoutTicksDrawsItsBar)
{
    EXPECT_TRUE(CRulerObject::tickValues(1.6, 0).empty());
    // 1.6 long and 0.2 wide around the origin. With identity matrices these are clip coordinates,
    // so the bar covers x from -0.8 to 0.8 and y from -0.1 to 0.1 of the target.
    CRulerObject r("r", nullptr, {-0.8, 0, 0}, {0.8, 0, 0}, 0.2, false, 0, QColor(163, 81, 204), false,
                   QColor(255, 255, 0), false, Qt::black, false, nullptr);
    r.computeTicks();
    EXPECT_TRUE(r.ticks().empty());
    RulerGeometry g;
    rulerGeometry(&r, g);
    EXPECT_EQ(g.solid.size(), 36u);
    EXPECT_EQ(g.lines.size(), 24u) << "the 12 edges of the bar only";
    EXPECT_TRUE(g.minorTicks.empty());
    std::vector<TextLabel> labels;
    appendRulerLabels(r, QFont(), Qt::black, labels);
    EXPECT_TRUE(labels.empty());

    CRenderRulers renderer(gl);
    renderer.Build(&r);
    ASSERT_EQ(renderer.solidChunks().size(), 1u);
    EXPECT_TRUE(renderer.minorTickChunks().empty());
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
    ASSERT_TRUE(library && library->isComplete());
    Zp5d::CShaderProgram* program = library->passThrough();
    library->passThrough()->bind();
    // Uniforms go to the bound program, hence the bind first. Fog is switched off so that it
    // cannot change the colours read back.
    program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
    program->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
    program->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
    clear(Qt::black);
    renderer.Draw(program);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    const QImage image = fbo->toImage();
    // Model (-1..1) to the image, y from the top.
    auto at = [&](double x, double y) { return image.pixelColor(int((x + 1) / 2 * kSize), int((1 - y) / 2 * kSize)); };
    EXPECT_NE(at(0.0, 0.0).rgb(), QColor(Qt::black).rgb()) << "the bar is drawn";
    EXPECT_EQ(at(0.0, 0.6).rgb(), QColor(Qt::black).rgb()) << "nothing above it";
}

TEST_F(OverlayTest, MarkerPinTable)
{
    // The half sizes are 1, 1 and 2 about the centre (1, 1, 2). The pin runs from the centre
    // through the marker and ends at 1.05 times the distance to the face it meets, or to the
    // marker if that is farther.
    const BoundingBox box = BoundingBox::fromCorners({0, 0, 0}, {2, 2, 4});
    const Point3d centre{1, 1, 2};
    // A marker at the centre gives no direction, so z is used: 1.05 * 2 = 2.1 from the centre, on
    // either side.
    const Point3d atCentre = markerPinEnd(centre, box);
    EXPECT_DOUBLE_EQ(atCentre.x, 1);
    EXPECT_DOUBLE_EQ(atCentre.y, 1);
    EXPECT_NEAR(std::fabs(atCentre.z - 2), 1.05 * 2, 1e-12) << "along z, 5 % past a z face";
    // The direction is +x and the face is 1 away, so the pin ends at 1 + 1.05 = 2.05.
    const Point3d inside = markerPinEnd({1.5, 1, 2}, box);
    EXPECT_NEAR(inside.x, 1 + 1.05, 1e-12);
    EXPECT_DOUBLE_EQ(inside.y, 1);
    EXPECT_DOUBLE_EQ(inside.z, 2);
    // The marker is 8 from the centre and the face only 2, so the marker decides: 1.05 * 8 = 8.4,
    // ending at z = 10.4.
    const Point3d outside = markerPinEnd({1, 1, 10}, box);
    EXPECT_NEAR(outside.z - 2, 1.05 * 8, 1e-12) << "past the marker itself";
    const Point3d empty = markerPinEnd({3, 0, 0}, BoundingBox());
    EXPECT_EQ(empty, (Point3d{0, 0, 0})) << "an empty box has every crossing at the origin: the pin ends there";

    CRenderMarkers r(gl);
    std::vector<TextLabel> labels;
    CMarkerObject m("A", nullptr, {1.5, 1, 2}, Qt::darkYellow, Qt::black, false, nullptr);
    r.BuildMarker(m, box, QFont(), labels);
    ASSERT_EQ(r.primaryChunks().size(), 1u);
    ASSERT_EQ(r.secondaryChunks().size(), 1u);
    // The primary chunk is the pin, a line of two points; the secondary one is the marker itself,
    // a single point.
    EXPECT_EQ(r.primaryChunks()[0]->vertexCount, 2);
    EXPECT_EQ(r.secondaryChunks()[0]->vertexCount, 1);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "A: (1.5, 1, 2)");
    // The label stands at the outer end of the pin, not at the marker.
    EXPECT_NEAR(labels[0].position.x(), 2.05f, 1e-6);
    const std::vector<float> pin = contents<float>(r.primaryChunks()[0]->vertexBuffer);
    EXPECT_EQ(pin, (std::vector<float>{1.5f, 1, 2, 2.05f, 1, 2}));
    RecordingProgram program;
    setAdversarialState();
    r.DrawMarkers(&program);
    const GLStateSnapshot s = snapshotState();
    EXPECT_EQ(s.pointSize, 5.0f);
    EXPECT_EQ(s.lineWidth, 1.0f);
    EXPECT_FALSE(s.blend);
    EXPECT_TRUE(s.depthTest);
    m.setMarkerHidden(true);
    // Builds add to what is there, so the renderer is cleared first. The label vector is kept, and
    // its count staying at 1 shows that the hidden marker appended none.
    r.Clear();
    r.BuildMarker(m, box, QFont(), labels);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(labels.size(), 1u);
}

// A square in the plane z = 0, its corners in counterclockwise order from the lower left, with two
// arrows from the centre. The sizes fit the -1 to 1 range, so the frame can be drawn with identity
// matrices.
CutplaneFrame squareFrame()
{
    CutplaneFrame f;
    f.centre = {0, 0, 0};
    f.corners[0] = {-0.8, -0.8, 0};
    f.corners[1] = {0.8, -0.8, 0};
    f.corners[2] = {0.8, 0.8, 0};
    f.corners[3] = {-0.8, 0.8, 0};
    CutplaneAxis x;
    x.origin = {0, 0, 0};
    x.direction = {1, 0, 0};
    x.end = 0.5;
    x.headWidth = 0.02;
    x.headLength = 0.1;
    // The Y arrow is a copy that differs only in its direction and the isY flag; its length and
    // head are the X arrow's.
    CutplaneAxis y = x;
    y.direction = {0, 1, 0};
    y.isY = true;
    f.axes = {x, y};
    return f;
}

TEST_F(OverlayTest, CutplaneFrameChunksLabelsAndPixels)
{
    CRenderMarkers r(gl);
    std::vector<TextLabel> labels;
    CutplaneFrame hidden = squareFrame();
    hidden.hidden = true;
    r.BuildCutplaneFrame(hidden, QFont(), labels);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_TRUE(labels.empty());

    r.BuildCutplaneFrame(squareFrame(), QFont(), labels);
    ASSERT_EQ(r.primaryChunks().size(), 1u);
    // The fan is the centre, the four corners and the first corner again to close it: 1 + 4 + 1 =
    // 6.
    EXPECT_EQ(r.primaryChunks()[0]->vertexCount, 6);
    ASSERT_EQ(r.secondaryChunks().size(), 2u);
    EXPECT_EQ(r.secondaryChunks()[0]->vertexCount, 8);
    EXPECT_EQ(r.secondaryChunks()[0]->colour, QColor(Qt::red));
    EXPECT_EQ(r.secondaryChunks()[1]->colour, QColor(Qt::green));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "X");
    EXPECT_EQ(labels[1].text, "Y");
    // The tip is at 0.5 + 0.1 = 0.6, and the label stands 0.03 beyond it.
    EXPECT_NEAR(labels[0].position.x(), 0.63f, 1e-6);
    std::vector<VertexP> arrow;
    BuildAxisArrow(squareFrame().axes[0], arrow);
    ASSERT_EQ(arrow.size(), 8u);
    // The barb is 2.4 * 0.02 = 0.048 off the shaft, measured along z and so out of the frame's
    // plane. It starts where the head does, at x = 0.5, while the tip is at 0.6.
    EXPECT_NEAR(arrow[4].z, 0.048f, 1e-6) << "barb at 2.4 head widths";
    EXPECT_NEAR(arrow[4].x, 0.5f, 1e-6);
    EXPECT_NEAR(arrow[3].x, 0.6f, 1e-6);

    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
    ASSERT_TRUE(library && library->isComplete());
    Zp5d::CShaderProgram* program = library->passThrough();
    library->passThrough()->bind();
    program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
    program->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
    program->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
    clear(Qt::black);
    setAdversarialState();
    gl->glDepthMask(GL_TRUE);
    r.DrawCutplaneFrame(program);
    const QImage image = fbo->toImage();
    // A thin line may be rasterised a pixel to either side of the computed spot, so the neighbours
    // count as well.
    auto lit = [&](double x, double y) {
        // Model (-1..1) to the image, y from the top; any pixel of a 3 x 3 block.
        const int px = int((x + 1) / 2 * kSize), py = int((1 - y) / 2 * kSize);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(px + dx, py + dy) && image.pixelColor(px + dx, py + dy).rgb() != QColor(Qt::black).rgb())
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(0.0, -0.8)) << "an edge";
    EXPECT_TRUE(lit(-0.8, 0.0)) << "an edge";
    EXPECT_TRUE(lit(-0.4, -0.4)) << "a half-diagonal";
    EXPECT_TRUE(lit(0.4, -0.4)) << "a half-diagonal";
    EXPECT_TRUE(lit(-0.4, 0.4)) << "a half-diagonal";
    // The fan is drawn as outlines, which show as the square's edges and half-diagonals. Both dark
    // points lie on the negative sides because the arrows run along +x and +y and would light the
    // positive ones.
    EXPECT_FALSE(lit(-0.5, 0.0)) << "inside a fan triangle nothing is filled";
    EXPECT_FALSE(lit(0.0, -0.5));
    EXPECT_EQ(snapshotState().polygonMode[0], GL_LINE);
    Zp5d::ShaderLibrary::destroy();
}

struct TitleTest : OverlayTest {
    QFont font() const
    {
        QFont f("DejaVu Sans");
        // A size in pixels keeps the text metrics independent of the screen's resolution.
        f.setPixelSize(20);
        return f;
    }
    // A bound target of w x h window pixels with the texture program the
    // view draws its overlays with; null when it cannot be made.
    std::unique_ptr<QOpenGLFramebufferObject> pixelTarget(int w, int h)
    {
        auto target = std::make_unique<QOpenGLFramebufferObject>(w, h);
        if (!target->bind())
            return nullptr;
        gl->glViewport(0, 0, w, h);
        Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::build(gl);
        if (!library || !library->isComplete())
            return nullptr;
        library->texture()->bind();
        QMatrix4x4 pixels;
        // One unit is one pixel, with y counted from the bottom. A title's vertices are in the
        // same window pixels, so a quad at whole coordinates covers whole pixels.
        pixels.ortho(0, w, 0, h, -1, 1);
        library->texture()->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, pixels);
        library->texture()->setUniformInt(Zp5d::UniformTextureUnit, 4);
        // The title is drawn with culling on, so the winding that counts as the front must be
        // fixed.
        gl->glFrontFace(GL_CCW);
        return target;
    }
};

TEST_F(TitleTest, LayoutTable)
{
    CTitleObject title(Qt::black, nullptr);
    title.setDefaultTitle("Hello");
    title.setDefaultSubtitle("World");
    const QFontMetrics fm(font());
    // The default anchor is (0.5, 0.925) of the view, here (400, 555). Vertices 0 to 3 are the
    // title's quad and vertex 4 starts the subtitle's, one line lower. Corners are rounded to
    // whole pixels.
    TitleLayout l = layoutTitle(title, font(), 800, 600);
    EXPECT_EQ(l.vertices[0].x, std::roundf(400.0f - float(fm.horizontalAdvance("Hello")) / 2.0f));
    EXPECT_EQ(l.vertices[0].y, std::roundf(555.0f - float(fm.height())));
    EXPECT_EQ(l.vertices[3].y - l.vertices[0].y, float(fm.height()));
    EXPECT_EQ(l.vertices[4].y, std::roundf(555.0f - 2.0f * float(fm.height())));
    // Vertex 0 is the lower left corner and vertex 3 the upper right. The texture's t is 1 at the
    // bottom because an image's first row is its top one.
    EXPECT_EQ(l.vertices[0].t, 1.0f);
    EXPECT_EQ(l.vertices[3].s, 1.0f);

    title.setHorizontalAlign(TitleAlignRight);
    title.setVerticalAlign(TitleAlignBottom);
    l = layoutTitle(title, font(), 800, 600);
    // The place comes from the advance width but the quad's width from the size of the painted
    // image, and the two can differ; the right edge is therefore not simply 400.
    EXPECT_EQ(l.vertices[1].x, 400.0f - float(fm.horizontalAdvance("Hello")) +
                                   float(fm.size(Qt::TextSingleLine, "Hello").width()));
    EXPECT_EQ(l.vertices[0].y, 555.0f);

    // A user title that has been set to empty still overrides the default one, so "Hello" does not
    // come back, while the subtitle is unaffected.
    title.setUserTitle("x");
    title.setUserTitle("");
    l = layoutTitle(title, font(), 800, 600);
    EXPECT_TRUE(l.title.isEmpty());
    EXPECT_EQ(l.subtitle, "World");
    EXPECT_EQ(l.vertices[0].x, l.vertices[3].x) << "a degenerate quad at the anchor";
}

TEST_F(TitleTest, TexturesAndPixels)
{
    const int w = 800, h = 600;
    const std::unique_ptr<QOpenGLFramebufferObject> target = pixelTarget(w, h);
    ASSERT_TRUE(target);

    CTitleObject title(Qt::black, nullptr);
    title.setDefaultTitle("Hello");
    CRenderTitle r(gl);
    r.Build(title, font(), w, h);
    EXPECT_TRUE(r.hasTitle());
    EXPECT_FALSE(r.hasSubtitle());
    clear(Qt::white);
    setAdversarialState();
    r.Draw();
    const QImage image = target->toImage();
    const QFontMetrics fm(font());
    // Starts as an inside-out box, so that the first pixel with ink sets all four sides; right
    // stays at -1 when nothing was drawn.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.pixelColor(x, y).rgb() != QColor(Qt::white).rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the title was drawn";
    const int quadLeft = int(std::roundf(400.0f - float(fm.horizontalAdvance("Hello")) / 2.0f));
    // The image counts rows from the top, so the anchor at 555 becomes 600 - 555 = 45, and the
    // line lies in the fm.height() rows below it.
    EXPECT_GE(top, 45);
    EXPECT_LT(bottom, 45 + fm.height());
    EXPECT_GE(left, quadLeft);
    EXPECT_LT(right, quadLeft + fm.size(Qt::TextSingleLine, "Hello").width());
    EXPECT_NEAR((left + right) / 2.0, 400.0, 2.5) << "centred on the anchor up to glyph bearings";
    const GLStateSnapshot s = snapshotState();
    EXPECT_TRUE(s.blend);
    EXPECT_TRUE(s.cull);
    EXPECT_FALSE(s.depthTest);

    r.Clear();
    EXPECT_TRUE(r.isEmpty());
    // A hidden title builds nothing, and drawing the empty renderer must raise no GL error, which
    // the check at the end covers.
    title.setTitleHidden(true);
    r.Build(title, font(), w, h);
    EXPECT_TRUE(r.isEmpty());
    r.Draw();
    title.setTitleHidden(false);
    // An empty title makes no texture but does not keep the subtitle from getting one.
    title.setDefaultTitle("");
    title.setDefaultSubtitle("Sub");
    r.Build(title, font(), w, h);
    EXPECT_FALSE(r.hasTitle());
    EXPECT_TRUE(r.hasSubtitle());
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    // The textures and programs are given up while the context still exists, as TearDown() runs
    // only afterwards.
    r.Clear();
    Zp5d::ShaderLibrary::destroy();
    target->release();
}

// A line wider than the view is laid out whole, as much of it as a picture
// can show, and the view clips it: no ellipsis takes the place of its end.
// Only the part of its image within the view is painted, the very pixels of
// the whole image there, so that a line whose whole image is wider than the
// GL's largest texture is drawn all the same.
TEST_F(TitleTest, AWideLineIsClippedByTheViewPixelForPixel)
{
    const int w = 800, h = 600;
    const QFontMetrics fm(font());
    // 11 characters repeated 200 times give 2200.
    const QString text = QStringLiteral("Wide title ").repeated(200);
    ASSERT_EQ(Zp5d::textAPictureCanShow(text, QSize(w, h)), text);
    GLint largestTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    // A precondition of the whole test: if the line fitted into a texture, painting only a part of
    // it would not be needed and nothing would be shown here.
    ASSERT_GT(fm.size(Qt::TextSingleLine, text).width(), largestTexture) << "the whole image is no texture";

    CTitleObject title(Qt::black, nullptr);
    title.setDefaultTitle(text);
    TitleLayout l = layoutTitle(title, font(), w, h);
    EXPECT_TRUE(l.title == text) << "cut to " << l.title.size() << " characters";
    // The left edge of the whole line, negative as the line sticks out on both sides. With an
    // advance of 24000, for instance, it is 400 - 12000 = -11600, so the view's first column shows
    // column 11600 of the image.
    const float x = std::roundf(400.0f - float(fm.horizontalAdvance(text)) / 2.0f);
    EXPECT_EQ(l.vertices[0].x, 0.0f);
    EXPECT_EQ(l.vertices[1].x, float(w));
    EXPECT_EQ(l.titlePart.from, int(-x));
    EXPECT_EQ(l.titlePart.width, w);
    // Rows: where the part starts in the whole image, and what of it the view shows.
    const struct {
        int align;
        double originX;
        int from;  // -1: as the centred line above
        int width; // 0: wholly beside the view
    } rows[] = {
        {TitleAlignCenter, 0.5, -1, w},
        {TitleAlignLeft, 0.5, 0, w / 2},
        {TitleAlignLeft, 1.5, 0, 0},
        {TitleAlignRight, 0.0, 0, 0},
    };
    const QSize whole = fm.size(Qt::TextSingleLine, text);
    // Painted into an image in memory, which the texture limit does not touch, to serve as the
    // reference for the parts.
    const QImage wholeImage = paintTitleLine(text, font(), Qt::black, {0, whole.width()});
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.align) + " at " + std::to_string(row.originX));
        title.setHorizontalAlign(row.align);
        title.setOriginPoint(row.originX, 0.925);
        l = layoutTitle(title, font(), w, h);
        EXPECT_EQ(l.titlePart.from, row.from < 0 ? int(-x) : row.from);
        EXPECT_EQ(l.titlePart.width, row.width);
        // No part is visible, so there is no quad or image to compare.
        if (row.width == 0)
            continue;
        EXPECT_EQ(l.vertices[1].x - l.vertices[0].x, float(row.width));
        // Equality of the images demands the same glyph placement and smoothing, not just similar
        // text, in the part as in the whole.
        EXPECT_TRUE(paintTitleLine(text, font(), Qt::black, l.titlePart) ==
                    wholeImage.copy(l.titlePart.from, 0, l.titlePart.width, whole.height()));
    }

    // Drawn, its ink reaches both sides of the view.
    title.setHorizontalAlign(TitleAlignCenter);
    // The rows above left the title aligned right at the left edge, where nothing of it would be
    // seen.
    title.setOriginPoint(0.5, 0.925);
    const std::unique_ptr<QOpenGLFramebufferObject> target = pixelTarget(w, h);
    ASSERT_TRUE(target);
    CRenderTitle r(gl);
    // Errors are queued as flags and handed out one at a time, so they are drained first; the
    // check after Build() then reports only its own.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    r.Build(title, font(), w, h);
    ASSERT_TRUE(r.hasTitle());
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR)) << "its texture was made";
    clear(Qt::white);
    r.Draw();
    const QImage image = target->toImage();
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px)
            if (image.pixelColor(px, y).rgb() != QColor(Qt::white).rgb()) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
    // The margin of 20 pixels allows for a space between words falling at the side of the view.
    EXPECT_LT(left, 20);
    EXPECT_GT(right, w - 20);
    r.Clear();
    Zp5d::ShaderLibrary::destroy();
    target->release();
}

} // namespace
