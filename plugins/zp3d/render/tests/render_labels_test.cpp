// The label renderer: the order of distinct images, the shelf packing, the
// shared images and texture coordinates, labels without text, the GL state
// of Draw, and pixels through the real billboard program: the pick rectangle
// is the text's pixel size at any zoom and is hidden behind nearer geometry,
// and labels that overlap all show.
#include <zp3d/render/tests/gl_test_context.h>

#include <zp3d/render/render_axes.h>
#include <zp3d/render/render_labels.h>

#include <zp3d/scene/object_axes.h>

#include <framework/views/shaderlibrary.h>
#include <framework/views/shaderprogram.h>

#include <QFontMetrics>
#include <QImage>
#include <QOpenGLTexture>
#include <QVector2D>

#include <algorithm>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// One font for all the tests here, so sizes measured with QFontMetrics match the labels and equal
// texts can share an image.
QFont labelFont() { return QFont("DejaVu Sans", 10); }

TEST(LabelPacking, ShelvesWidestFirst)
{
    const int h = 7;
    std::vector<QPoint> at;
    // The widest image sets the width, 100. The second row starts with 60; 50 would make 110 and
    // is passed over, 40 makes exactly 100. The 50 is left for a third row. Positions are returned
    // in input order, so at[3] lies in an earlier row than at[2].
    const QSize used = packLabelImages({{100, h}, {60, h}, {50, h}, {40, h}}, at);
    EXPECT_EQ(used, QSize(100, 3 * h));
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0], QPoint(0, 0));
    EXPECT_EQ(at[1], QPoint(0, h));
    EXPECT_EQ(at[3], QPoint(60, h)) << "the widest that still fits beside 60";
    EXPECT_EQ(at[2], QPoint(0, 2 * h));

    // Rows are as tall as their tallest image.
    const QSize mixed = packLabelImages({{10, 3}, {6, 5}, {4, 9}, {4, 2}}, at);
    // Row one holds the 10 wide image and is 3 tall. Row two takes 6 + 4 = 10 and is max(5, 9) = 9
    // tall. The last image starts at y = 3 + 9 = 12, for a total of 14.
    EXPECT_EQ(mixed, QSize(10, 3 + 9 + 2));
    EXPECT_EQ(at[1], QPoint(0, 3));
    EXPECT_EQ(at[2], QPoint(6, 3));
    EXPECT_EQ(at[3], QPoint(0, 12));
    EXPECT_EQ(packLabelImages({}, at), QSize(0, 0));
}

TEST(LabelPacking, ImageOrder)
{
    LabelImage a;
    a.text = "b";
    a.font = labelFont();
    a.colour = QColor(0, 0, 1);
    a.width = 10;
    a.height = 5;
    // Copies a and changes a single field, so each expectation below tests one key of the order
    // while the other fields tie.
    auto with = [&](auto change) {
        LabelImage b = a;
        change(b);
        return b;
    };
    EXPECT_TRUE(labelImageBefore(with([](LabelImage& b) { b.width = 11; }), a)) << "wider first";
    EXPECT_TRUE(labelImageBefore(with([](LabelImage& b) { b.height = 6; }), a)) << "then taller";
    EXPECT_TRUE(labelImageBefore(with([](LabelImage& b) { b.text = "c"; }), a)) << "then text descending";
    EXPECT_TRUE(labelImageBefore(a, with([](LabelImage& b) { b.colour = QColor(0, 0, 2); })))
        << "then colour ascending";
    // An image does not come before its equal, as a sort comparison requires.
    EXPECT_FALSE(labelImageBefore(a, a));
}

// Keeps a shader library for each test and offers three tools: vertices() reads the quads back,
// draw() renders them with a given matrix, and boxOf() measures the result in pixels.
struct LabelRendererTest : GlTestContext {
    void SetUp() override
    {
        GlTestContext::SetUp();
        library = Zp5d::ShaderLibrary::build(gl);
        ASSERT_TRUE(library);
    }
    void TearDown() override
    {
        // The shader programs are released while the GL context is still there; the base TearDown
        // comes after.
        Zp5d::ShaderLibrary::destroy();
        GlTestContext::TearDown();
    }
    std::vector<LabelVertex> vertices(CRenderLabels& r)
    {
        const std::vector<char> bytes = readBuffer(r.vertexBuffer);
        std::vector<LabelVertex> out(bytes.size() / sizeof(LabelVertex));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(LabelVertex));
        return out;
    }
    // Draws the labels through the billboard program with the given matrix.
    void draw(CRenderLabels& r, const QMatrix4x4& mvp)
    {
        Zp5d::CBillboardShaderProgram* program = library->billboard();
        ASSERT_TRUE(program->bind());
        program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp);
        // Clip space is 2 units across kSize pixels, so 2 / kSize turns an offset in pixels into
        // clip units. This is what makes the size of a label independent of the matrix.
        program->setUniformVec2(Zp5d::UniformTextureScale, QVector2D(2.0f / kSize, 2.0f / kSize));
        program->setUniformInt(Zp5d::UniformTextureUnit, CRenderLabels::kTextureUnit);
        // A renderer with no label image has no texture to bind, so it is skipped.
        if (r.hasTexture())
            r.Draw();
        program->release();
    }
    // The bounding box of the pixels of one colour, and whether every pixel
    // inside it has that colour.
    static QRect boxOf(const QImage& image, const QColor& colour, bool* solid)
    {
        // Starts as a null rectangle, which the first matching pixel replaces. If none matches,
        // the second pass has nothing to visit and solid stays true, so callers have to look at
        // the box as well.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    box |= QRect(x, y, 1, 1);
        *solid = true;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixelColor(x, y).rgb() != colour.rgb())
                    *solid = false;
        return box;
    }

    Zp5d::ShaderLibrary* library = nullptr;
};

TEST_F(LabelRendererTest, ImagesAreSharedAndCoordinatesSpanTheTexture)
{
    CRenderLabels r(gl);
    EXPECT_TRUE(r.isDirty());
    r.regionLabels.emplace_back(QVector3D(1, 2, 3), "oxide", labelFont(), Qt::black);
    // An invalid colour asks for the text itself. A valid one, as in the pick test, makes each
    // label a filled rectangle of that colour.
    r.Update(QColor());
    EXPECT_FALSE(r.isDirty());
    ASSERT_TRUE(r.hasTexture());
    ASSERT_TRUE(r.vertexArray.isCreated()) << "vertex arrays work under Mesa";
    // A reference into regionLabels: later labels in this test go to axisLabels, since growing
    // this vector could leave it dangling.
    const TextLabel& label = r.regionLabels[0];
    EXPECT_EQ(QSize(label.width, label.height), QFontMetrics(labelFont()).size(Qt::TextSingleLine, "oxide"));
    EXPECT_EQ(r.texture->width(), label.width);
    EXPECT_EQ(r.texture->height(), label.height);
    std::vector<LabelVertex> v = vertices(r);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(r.vertexCount, 6);
    // Columns are s, t, dx and dy, the last two as fractions of the label's width and height. The
    // quad is two triangles sharing the diagonal from top left to bottom right. t is 1 at dy = 0,
    // so the bottom of the image sits at the anchor and the text reaches up and right from it.
    const float expected[6][4] = {{0, 1, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 1}};
    for (size_t i = 0; i < 6; ++i) {
        // The six vertices repeat the anchor position; the corners differ only in their pixel
        // offsets and texture coordinates.
        EXPECT_EQ(v[i].x, 1.0f);
        EXPECT_EQ(v[i].z, 3.0f);
        EXPECT_EQ(v[i].s, expected[i][0]) << i;
        EXPECT_EQ(v[i].t, expected[i][1]) << i;
        EXPECT_EQ(v[i].dx, expected[i][2] * float(label.width)) << i;
        EXPECT_EQ(v[i].dy, expected[i][3] * float(label.height)) << i;
    }

    // Same text, font and colour but another list: images are shared across the lists, while each
    // label keeps its own six vertices.
    r.axisLabels.emplace_back(QVector3D(0, 0, 0), "oxide", labelFont(), Qt::black);
    r.Update(QColor());
    EXPECT_EQ(r.distinctImages().size(), 1u);
    EXPECT_EQ(vertices(r).size(), 12u) << "two labels, one image";
    EXPECT_EQ(r.texture->height(), label.height);

    r.axisLabels.emplace_back(QVector3D(0, 0, 0), "oxide", labelFont(), Qt::red);
    r.Update(QColor());
    EXPECT_EQ(r.distinctImages().size(), 2u) << "another colour, another image";
    // Both images are equally wide, so they cannot stand side by side and the texture grows by one
    // row.
    EXPECT_EQ(r.texture->height(), 2 * label.height);
}

TEST_F(LabelRendererTest, LabelsWithoutTextHaveNoImage)
{
    CRenderLabels r(gl);
    r.markerLabels.emplace_back(QVector3D(), QString(), labelFont(), Qt::black);
    r.Update(QColor());
    EXPECT_FALSE(r.hasTexture()) << "only empty labels: nothing to draw, no texture of width 0";
    EXPECT_EQ(r.texture, nullptr);
    r.markerLabels.emplace_back(QVector3D(), "m1", labelFont(), Qt::black);
    r.Update(QColor());
    ASSERT_TRUE(r.hasTexture());
    // The empty label is still in the list but adds no vertices; the six belong to "m1".
    EXPECT_EQ(vertices(r).size(), 6u);
    r.clearList(MarkerLabels);
    EXPECT_TRUE(r.isDirty());
    r.Update(QColor());
    EXPECT_FALSE(r.hasTexture()) << "the old buffer goes with the last label";
}

// More label pixels than one texture holds (a set file of many markers): the
// texture stays within its largest side, so its memory is bounded; the axis
// labels keep their place before the markers, and the markers that fit are
// drawn.
TEST_F(LabelRendererTest, AFloodOfLabelsStaysWithinOneTextureAndKeepsTheAxes)
{
    CRenderLabels r(gl);
    // The number in each text makes it unique, so no two markers can share an image and the
    // texture has to overflow.
    for (int i = 0; i < 20000; ++i)
        r.markerLabels.emplace_back(QVector3D(float(i), 0, 0), QStringLiteral("m%1: (0.1234567, 0.7654321, %2)").arg(i).arg(i),
                                    labelFont(), Qt::black);
    // Added after the markers on purpose: its place must come from the kind of label, not from the
    // order of adding.
    r.axisLabels.emplace_back(QVector3D(0, 0, 0), "0.5", labelFont(), Qt::black);
    testing::internal::CaptureStderr();
    r.Update(QColor());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.hasTexture());
    EXPECT_LE(r.texture->width(), CRenderLabels::kMaxTextureSide);
    EXPECT_LE(r.texture->height(), CRenderLabels::kMaxTextureSide);
    const std::vector<LabelVertex> v = vertices(r);
    EXPECT_GT(v.size(), 6u * 1000);
    // 20001 is the 20000 markers plus the axis label. A count below that shows some were left out,
    // and the lower bound shows that overflow does not drop the whole set.
    EXPECT_LT(v.size(), 6u * 20001);
    EXPECT_EQ(v.back().x, 0.0f) << "the axis label, drawn last, is there";
    // Marker 0 also has x = 0, so the position alone would not identify the axis label; the width
    // of the last vertex does.
    EXPECT_EQ(v.back().dx, float(r.axisLabels[0].width));
    EXPECT_NE(err.find(" label images are not drawn"), std::string::npos) << err;

    // Packing into a bounded texture leaves out what does not fit.
    std::vector<QPoint> at;
    // The limits are 10 by 10. The image 5 wide fits neither beside 8 (13) nor beside 6 (11), and
    // a third row would end at 15. Images left out get (-1, -1), and the others keep their places.
    EXPECT_EQ(packLabelImages({{8, 5}, {6, 5}, {5, 5}, {12, 5}}, at, 10, 10), QSize(10, 10));
    EXPECT_EQ(at[0], QPoint(0, 0));
    EXPECT_EQ(at[1], QPoint(0, 5));
    EXPECT_EQ(at[2], QPoint(-1, -1)) << "a third row passes the height";
    EXPECT_EQ(at[3], QPoint(-1, -1)) << "wider than the texture";
}

TEST_F(LabelRendererTest, DrawState)
{
    CRenderLabels r(gl);
    r.rulerLabels.emplace_back(QVector3D(), "1.5", labelFont(), Qt::black);
    r.Update(QColor());
    setAdversarialState();
    // Blending is switched off after the spoiled state is set, so finding it on afterwards proves
    // that Draw enabled it.
    gl->glDisable(GL_BLEND);
    draw(r, QMatrix4x4());
    const GLStateSnapshot s = snapshotState();
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(s.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(s.cull);
    EXPECT_TRUE(s.depthTest);
    EXPECT_TRUE(s.depthMask) << "written again after the labels";
    EXPECT_FALSE(s.offsetFill);
    EXPECT_EQ(s.polygonMode[0], GL_FILL);
}

TEST_F(LabelRendererTest, PickRectangleKeepsItsPixelSizeAndTheDepthOfItsAnchor)
{
    const QColor pick(3, 0, 0);
    CRenderLabels r(gl);
    r.regionLabels.emplace_back(QVector3D(0.1f, -0.2f, 0.0f), "Hg", labelFont(), Qt::black);
    r.Update(pick);
    const QSize size(r.regionLabels[0].width, r.regionLabels[0].height);
    // The matrix moves the anchor, to (0.05, -0.1) and (0.2, -0.4), but the rectangle must keep
    // the size of the label in pixels.
    for (float zoom : {0.5f, 2.0f}) {
        clear(Qt::white);
        QMatrix4x4 mvp;
        mvp.scale(zoom);
        draw(r, mvp);
        bool solid = false;
        const QRect box = boxOf(fbo->toImage(), pick, &solid);
        EXPECT_EQ(box.size(), size) << "zoom " << zoom;
        EXPECT_TRUE(solid) << "every covered pixel is the pick colour";
    }

    // An opaque quad nearer than the anchor hides the label.
    clear(Qt::white);
    Zp5d::CTypedShaderProgram* flat = library->passThrough();
    ASSERT_TRUE(flat->bind());
    flat->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, QMatrix4x4());
    flat->setUniformMat4(Zp5d::UniformModelViewMatrix, QMatrix4x4());
    flat->setUniformColor(Zp5d::UniformColor, Qt::green);
    flat->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
    // The label draws before this left their own state behind: the quad has to write depth and
    // must not be blended.
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glDisable(GL_BLEND);
    const float quad[] = {-1, -1, -0.5f, 1, -1, -0.5f, 1, 1, -0.5f, -1, 1, -0.5f};
    gl->glEnableVertexAttribArray(0);
    // quad is passed as a pointer to client memory, which works only while no array buffer is
    // bound; GL reads it at the draw call below.
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad);
    gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl->glDisableVertexAttribArray(0);
    flat->release();
    // The quad lies at z = -0.5 and the anchor at 0. With an identity matrix the smaller z is
    // nearer, so the label fails the depth test.
    draw(r, QMatrix4x4());
    bool solid = false;
    EXPECT_TRUE(boxOf(fbo->toImage(), pick, &solid).isEmpty()) << "behind the quad";

    r.regionLabels[0].position.setZ(-0.9f);
    // The position is stored in the vertex buffer, so moving the anchor needs a new Update. The
    // image is not cleared: the label at -0.9 is tested against the depth of the same quad.
    r.Update(pick);
    draw(r, QMatrix4x4());
    EXPECT_EQ(boxOf(fbo->toImage(), pick, &solid).size(), size) << "in front of the quad";
}

TEST_F(LabelRendererTest, TextIsPaintedInsideTheLabelBox)
{
    CRenderLabels r(gl);
    r.regionLabels.emplace_back(QVector3D(0, 0, 0), "Hg", labelFont(), QColor(255, 0, 0));
    r.Update(QColor());
    clear(Qt::white);
    draw(r, QMatrix4x4());
    const QImage image = fbo->toImage();
    // The anchor at the origin falls on the middle pixel. Image rows count downwards, so a box
    // reaching up starts one label height above it.
    const QRect box(kSize / 2, kSize / 2 - r.regionLabels[0].height, r.regionLabels[0].width,
                    r.regionLabels[0].height);
    int inked = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
                ++inked;
            }
    // Without a least number of inked pixels an empty picture would pass the loop.
    EXPECT_GT(inked, 10) << "the text is drawn";
}

// The three axes start at one corner of the frame, and every major tick
// gets its label, the corner's too: the three corner labels overlap there
// and each shows (overlapping labels blend, the later over the earlier),
// in its axis's colour inside its own box.
TEST_F(LabelRendererTest, EveryAxisLabelsItsCornerTick)
{
    CAxisContainerObject container(nullptr, nullptr);
    container.layoutAxes(BoundingBox::fromCorners({0, 0, 0}, {1, 1, 2}));
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    CRenderLabels r(gl);
    CRenderAxes axes(gl);
    axes.setModelScale(1, 1, 1);
    // Each axis's labels without its name: the corner tick's comes first.
    size_t first[3];
    for (int i = 0; i < 3; ++i) {
        CAxisObject* axis = container.axis(i);
        // The axis name would be a label too; hiding it leaves the tick labels, so the entry at
        // first[i] belongs to the corner.
        axis->setLabelHidden(true);
        axis->setLabelColor(colours[i]);
        first[i] = r.axisLabels.size();
        axes.BuildLines(axis, labelFont(), r.axisLabels);
        ASSERT_GT(r.axisLabels.size(), first[i]);
    }
    const Point3d& o = container.axis(0)->origin();
    const QVector3D corner(float(o.x), float(o.y), float(o.z));
    QVector3D centre;
    float spread = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const QVector3D at = r.axisLabels[first[i]].position;
        EXPECT_LT((at - corner).length(), 2.0f * float(container.axis(i)->labelSize())) << "axis " << i;
        centre += at / 3.0f;
        // The largest distance of the three anchors from the corner, used below to choose the
        // zoom.
        spread = std::max(spread, (at - corner).length());
    }
    r.Update(QColor());
    // The corner a few pixels across, left of the middle: the labels reach
    // right and up from their anchors.
    QMatrix4x4 mvp;
    mvp.translate(-0.4f, -0.3f, 0.0f);
    // Scales spread to 8 / kSize in clip units, which is 4 pixels, so the three labels are sure to
    // overlap. z is flattened to 0.01 to keep the anchors within the clip range. QMatrix4x4
    // applies the last call first: centre, scale, then shift.
    mvp.scale(8.0f / kSize / spread, 8.0f / kSize / spread, 0.01f);
    mvp.translate(-centre);
    clear(Qt::white);
    draw(r, mvp);
    const QImage image = fbo->toImage();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TextLabel& label = r.axisLabels[first[i]];
        const QVector3D ndc = mvp.map(label.position);
        // From clip space to pixels; y is turned over because image rows start at the top.
        const QPoint anchor(qRound((ndc.x() + 1.0f) * kSize / 2), qRound((1.0f - ndc.y()) * kSize / 2));
        const QRect box(anchor.x(), anchor.y() - label.height, label.width, label.height);
        ASSERT_TRUE(QRect(0, 0, kSize, kSize).contains(box)) << "the test's view holds the label";
        int own = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int channel[3] = {c.red(), c.green(), c.blue()};
                // Counts pixels in which the axis's own channel dominates. White fails because its
                // other two channels are at 255, and so does a pixel mostly covered by another
                // axis's colour.
                own += channel[i] >= 128 && channel[(i + 1) % 3] <= 100 && channel[(i + 2) % 3] <= 100;
            }
        EXPECT_GE(own, 3) << "the corner label of axis " << i << " shows";
    }
}

} // namespace
