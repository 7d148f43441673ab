// The slice renderer's models, its build step and the slice texture of a
// surface cut.
#include <zp3d/render/render_slice.h>

#include <zp3d/render/render_preferences.h>
#include <zp3d/render/slice_part_builder.h>

#include <zp3d/geometry/plane_helpers.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>
#include <zp3d/slice/slice.h>

#include <framework/views/shaderprogram.h>

#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// Polygon offsets as the region faces use them: electrodes win the depth
// test against coplanar region faces.
constexpr float kSolidOffset = 0.75f;
constexpr float kSolidElectrodeOffset = 0.5f;
constexpr float kOffsetUnits = 1.0f;
constexpr float kPointSize = 2.0f;
// The texture unit the view's texture program samples the slice from.
constexpr int kTextureUnit = 3;

// Colour modes of the build: what a region part is coloured by.
enum ColourMode : int {
    ColourNone = 0,
    ColourRegions = 1,
    ColourMaterials = 2,
    ColourContinuous = 3,
    ColourStepped = 4,
};
// Draw modes of the display mode.
constexpr int kDrawMeshed = 1;
constexpr int kDrawEdges = 2;
constexpr int kDrawSolidAndMeshed = 3;

// Maps plane coordinates to pixels, with v growing down the image. QTransform applies the last
// call first: the box centre moves to the origin, is scaled, then moves to the image's middle.
// With u from 0 to 10 and a width of 512 the scale is 51.2, so u = 0 lands at (0 - 5) * 51.2 + 256
// = 0 and u = 10 at 512.
QTransform planeToImage(const BoundingBox2D& box, int width, int height)
{
    double minU = box.minU, maxU = box.maxU, minV = box.minV, maxV = box.maxV;
    // A cut that is only a line would scale by infinity; widen it about its centre.
    if (maxU - minU < kMinimumSliceExtent) {
        // For minU = maxU = 3 this gives 2.9999995 to 3.0000005, so u = 3 maps to the middle, 256
        // of 512.
        const double c = (minU + maxU) / 2.0;
        minU = c - kMinimumSliceExtent / 2.0;
        maxU = c + kMinimumSliceExtent / 2.0;
    }
    if (maxV - minV < kMinimumSliceExtent) {
        const double c = (minV + maxV) / 2.0;
        minV = c - kMinimumSliceExtent / 2.0;
        maxV = c + kMinimumSliceExtent / 2.0;
    }
    QTransform t;
    t.translate(width / 2.0, height / 2.0);
    t.scale(width / (maxU - minU), height / (maxV - minV));
    t.translate(-(minU + maxU) / 2.0, -(minV + maxV) / 2.0);
    return t;
}

} // namespace

// --- the chunk kinds' state and drawing ---------------------------------------

namespace {

bool coloursChunks(SliceChunkKind kind)
{
    return kind == SliceChunkKind::Lines || kind == SliceChunkKind::Points || kind == SliceChunkKind::Faces;
}

GLenum primitiveOf(SliceChunkKind kind)
{
    switch (kind) {
    case SliceChunkKind::Lines:
    case SliceChunkKind::ColouredLines:
        return GL_LINES;
    case SliceChunkKind::Points:
    case SliceChunkKind::ColouredPoints:
        return GL_POINTS;
    // Both face kinds end here, and so would a new kind without a case of its own.
    default:
        return GL_TRIANGLES;
    }
}

} // namespace

void setSliceChunkState(QOpenGLFunctions_2_0* gl, SliceChunkKind kind)
{
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    // Line width is left to drawSliceChunks because it can differ from chunk to chunk.
    if (primitiveOf(kind) == GL_POINTS)
        gl->glPointSize(kPointSize);
}

void setSliceFaceState(QOpenGLFunctions_2_0* gl, GLenum faces, bool blended, bool depthTested, float offsetFactor)
{
    gl->glPolygonMode(faces, GL_FILL);
    if (offsetFactor != 0.0f) {
        gl->glPolygonOffset(offsetFactor, kOffsetUnits);
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
    } else {
        // GL state outlasts a draw, so an offset enabled by an earlier face model has to be
        // switched off here.
        gl->glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (blended)
        gl->glEnable(GL_BLEND);
    else
        gl->glDisable(GL_BLEND);
    gl->glDisable(GL_CULL_FACE);
    if (depthTested)
        gl->glEnable(GL_DEPTH_TEST);
    else
        gl->glDisable(GL_DEPTH_TEST);
}

// Sets no depth, blend or polygon state, so call setSliceChunkState or setSliceFaceState first.
void drawSliceChunks(QOpenGLFunctions_2_0* gl, const ArrayChunkList& chunks, Zp5d::CShaderProgram* program,
                     SliceChunkKind kind)
{
    const GLenum primitive = primitiveOf(kind);
    const bool coloured = coloursChunks(kind);
    for (const auto& chunk : chunks) {
        if (primitive == GL_LINES)
            gl->glLineWidth(chunk->lineWidth);
        if (coloured)
            program->setUniformColor(Zp5d::UniformColor, chunk->colour);
        drawArrayChunk(gl, *chunk, primitive);
    }
}

// --- the texture model ---------------------------------------------------

CSliceTextureModel::CSliceTextureModel(QOpenGLFunctions_2_0* functions)
    : vertexBuffer(QOpenGLBuffer::VertexBuffer), gl(functions)
{
}

// The GL context must be current, since clear() frees GL objects.
CSliceTextureModel::~CSliceTextureModel() { clear(); }

void CSliceTextureModel::clear()
{
    // Deleting null does nothing, and resetting the pointer makes isEmpty true, so clear() can run
    // twice.
    delete texture;
    texture = nullptr;
    if (vertexBuffer.isCreated())
        vertexBuffer.destroy();
    if (vertexArray.isCreated())
        vertexArray.destroy();
}

void CSliceTextureModel::draw(Zp5d::CShaderProgram*)
{
    // drawQuad uses the texture unchecked, so other callers must test isEmpty as well.
    if (!texture)
        return;
    setSliceFaceState(gl, GL_FRONT_AND_BACK, false, true, 0.0f);
    drawQuad(kTextureUnit);
}

void CSliceTextureModel::drawQuad(int textureUnit)
{
    vertexArray.bind();
    GLint active = GL_TEXTURE0;
    // Binding to a given unit changes the active one, so the active unit is saved and put back
    // after both the bind and the release. Without that, later texture calls that rely on the
    // active unit would hit this one.
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    texture->bind(GLuint(textureUnit));
    gl->glActiveTexture(GLenum(active));
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    texture->release(GLuint(textureUnit));
    gl->glActiveTexture(GLenum(active));
    vertexArray.release();
}

void PaintRegionPolygons(const GDBPlanarRegion& region, const GDBPlanarStruct& planar, const BoundingBox2D& bounds,
                         QImage& image, const QColor& pen, const QColor& brush)
{
    if (bounds.empty || image.isNull())
        return;
    const auto* surface = dynamic_cast<const GDBPlanarStructSurfaceMesh*>(&planar);
    // A planar structure of another type, or a region without an entry in the outlines, paints
    // nothing.
    if (!surface || region.index < 0 || size_t(region.index) >= surface->outlines.size())
        return;
    const QTransform t = planeToImage(bounds, image.width(), image.height());
    QPainter painter(&image);
    painter.setPen(pen);
    painter.setBrush(QBrush(brush));
    QVector<QPointF> points;
    for (const std::vector<int32_t>& loop : surface->outlines[size_t(region.index)]) {
        points.clear();
        points.reserve(int(loop.size()));
        for (int32_t p : loop) {
            // An index outside the point list is dropped and the polygon closes over the gap: with
            // 50 points, the loop 4, 9, 99, 7 becomes the triangle 4, 9, 7.
            if (p < 0 || size_t(p) >= planar.points.size())
                continue;
            const GDBPlanarPoint* point = planar.points[size_t(p)];
            points.push_back(t.map(QPointF(point->u, point->v)));
        }
        // Counted after the drops above; fewer than three points enclose no area.
        if (points.size() >= 3)
            painter.drawPolygon(points.constData(), points.size(), Qt::OddEvenFill);
    }
    painter.end();
}

void BuildSliceTexture(CSliceTextureModel& model, const Slice& slice, const GDBPlanarStruct& planar, int colourMode,
                       int drawMode, const BoundingBox2D& bounds, const QSize& size)
{
    const QColor background = preferenceBackgroundColor();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and this colour stays wherever no region is painted.
    image.fill(background);
    // Parts are painted in list order, so a later one covers an earlier one where they overlap.
    for (const SliceMaterialPart* group : slice.materialParts) {
        if (group->hidden || !group->group || isSuppressedMaterial(group->group->materialCode))
            continue;
        for (const SliceRegionPart* part : group->regionParts) {
            if (part->hidden || !part->region)
                continue;
            const QColor colour = colourMode == ColourRegions ? part->colour : group->group->colour;
            // Pen and brush start equal, which fills the region in one colour. Modes 1 and 2 brush
            // with the background, so just the outline stands out; mode 3 keeps the fill and
            // outlines it in the mesh colour.
            QColor pen = colour;
            QColor brush = colour;
            if (drawMode == kDrawMeshed || drawMode == kDrawEdges)
                brush = background;
            else if (drawMode == kDrawSolidAndMeshed)
                pen = preferenceMeshColor();
            PaintRegionPolygons(*part->region, planar, bounds, image, pen, brush);
        }
    }

    // planeToImage puts minV in the top row. The vertical flip moves it to the bottom row, at t =
    // 1, to match y0 in the quad below. The old pointer is overwritten without a delete, hence the
    // need for an empty model.
    model.texture = new QOpenGLTexture(image.mirrored(false, true), QOpenGLTexture::DontGenerateMipMaps);
    // No mipmaps are generated, so the minifying filter must read the base level alone; Nearest
    // also keeps region colours from blending.
    model.texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);

    const float x0 = float(bounds.minU), x1 = float(bounds.maxU);
    const float y0 = float(bounds.minV), y1 = float(bounds.maxV);
    const TextureVertex quad[4] = {{x0, y0, 0, 1}, {x0, y1, 0, 0}, {x1, y0, 1, 1}, {x1, y1, 1, 0}};
    model.vertexArray.create();
    model.vertexArray.bind();
    model.vertexBuffer.create();
    // The buffer must be bound before the attribute pointers are set: glVertexAttribPointer
    // records the current buffer in the vertex array, which is why drawQuad binds just the array.
    model.vertexBuffer.bind();
    model.vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    model.vertexBuffer.allocate(quad, int(sizeof(quad)));
    QOpenGLFunctions_2_0* gl = model.gl;
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_TRUE, GLsizei(sizeof(TextureVertex)), nullptr);
    gl->glEnableVertexAttribArray(3);
    // The texture coordinates begin 8 bytes into the 16-byte vertex, after s and t. The normalise
    // flag has no effect on float data.
    gl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_TRUE, GLsizei(sizeof(TextureVertex)),
                              reinterpret_cast<const void*>(quintptr(2 * sizeof(float))));
    model.vertexArray.release();
    model.vertexBuffer.release();
}

// --- the face kinds --------------------------------------------------------

CRenderSlice::CModel::~CModel() = default;

template <class Vertex, SliceChunkKind Kind>
void CRenderSlice::CFaceModel<Vertex, Kind>::addChunk(const std::vector<Vertex>& vertices, const QColor& colour,
                                                      bool electrode)
{
    // An empty vertex list gives a null chunk, which must stay out of the lists because
    // drawSliceChunks dereferences each entry.
    if (auto chunk = uploadSliceChunk(this->gl, vertices)) {
        chunk->colour = colour;
        (electrode ? electrodeChunks : this->chunks).push_back(std::move(chunk));
    }
}

template <class Vertex, SliceChunkKind Kind>
void CRenderSlice::CFaceModel<Vertex, Kind>::draw(Zp5d::CShaderProgram* program)
{
    if (isEmpty())
        return;
    setSliceFaceState(this->gl, GL_FRONT_AND_BACK, false, true, kSolidOffset);
    drawSliceChunks(this->gl, this->chunks, program, Kind);
    if (electrodeChunks.empty())
        return;
    // Changes the offset alone; the rest of the state from setSliceFaceState still holds.
    this->gl->glPolygonOffset(kSolidElectrodeOffset, kOffsetUnits);
    drawSliceChunks(this->gl, electrodeChunks, program, Kind);
}

// The template's draw and addChunk are defined in this source file, so other translation units
// link against these instantiations; a further vertex and kind pair needs its own line.
template class CRenderSlice::CFaceModel<VertexPN, SliceChunkKind::Faces>;
template class CRenderSlice::CFaceModel<VertexPNC, SliceChunkKind::ColouredFaces>;

// --- the renderer ------------------------------------------------------------

CRenderSlice::CRenderSlice(QOpenGLFunctions_2_0* gl)
    : SlicePartBuilder(static_cast<SliceGeometrySink&>(*this), 0, 0),
      vectorsLineModel(std::make_unique<CVectorsLineModel>(gl)),
      vectorsCylinderModel(std::make_unique<CVectorsCylinderModel>(gl)),
      textureModel(std::make_unique<CTextureModel>(gl)), lineModel(std::make_unique<CLineModel>(gl)),
      blendedLineModel(std::make_unique<CBlendedLineModel>(gl)), solidModel(std::make_unique<CSolidModel>(gl)),
      blendedSolidModel(std::make_unique<CBlendedSolidModel>(gl)), pointModel(std::make_unique<CPointModel>(gl)),
      contourPointModel(std::make_unique<CContourPointModel>(gl))
{
}

// Members would otherwise be destroyed in reverse order of declaration; the resets free the models
// in declaration order.
CRenderSlice::~CRenderSlice()
{
    vectorsLineModel.reset();
    vectorsCylinderModel.reset();
    textureModel.reset();
    lineModel.reset();
    blendedLineModel.reset();
    solidModel.reset();
    blendedSolidModel.reset();
    pointModel.reset();
    contourPointModel.reset();
}

// The renderer keeps ownership. The pointer stays valid through Clear, which empties the models
// without replacing them.
RenderModel* CRenderSlice::model(int kind)
{
    switch (kind) {
    case SliceVectorLinesModel:
        return vectorsLineModel.get();
    case SliceVectorCylindersModel:
        return vectorsCylinderModel.get();
    case SliceTextureModel:
        return textureModel.get();
    case SliceLineModel:
        return lineModel.get();
    case SliceBlendedLineModel:
        return blendedLineModel.get();
    case SliceSolidModel:
        return solidModel.get();
    case SliceBlendedSolidModel:
        return blendedSolidModel.get();
    case SlicePointModel:
        return pointModel.get();
    case SliceContourPointModel:
        return contourPointModel.get();
    default:
        return nullptr;
    }
}

// Run this before building again, since Build adds to the chunks already there and overwrites the
// texture pointer. mPlaneMatrix is left as it is.
void CRenderSlice::Clear()
{
    vectorsLineModel->clear();
    vectorsCylinderModel->clear();
    textureModel->clear();
    lineModel->clear();
    blendedLineModel->clear();
    solidModel->clear();
    blendedSolidModel->clear();
    pointModel->clear();
    contourPointModel->clear();
}

// Fills the models by one of two paths: a planar structure of kind 0 becomes the textured quad,
// any other goes through the part builders and gets vector arrows. A null slice, a missing cut or
// empty bounds return early and leave earlier contents in place.
void CRenderSlice::Build(Slice* slice, const CContourLegend* legend, int quantityIndex,
                         const CDisplayMode& displayMode)
{
    if (!slice || !slice->planar)
        return;
    const BoundingBox2D bounds = slice->bounds2D();
    if (bounds.empty)
        return;
    const bool contours = displayMode.isContourDisplayOn();
    const int colourType = displayMode.regionColorType();
    const int c = sliceColourMode(contours, displayMode.contourType(), colourType);

    const GDBPlanarStruct& planar = *slice->planar;
    // The part builders dispatch on these modes, so they are set before BuildSliceParts runs.
    setModes(displayMode.drawMode(), displayMode.meshMode());
    if (planar.kind() == 0) {
        BuildSliceTexture(*textureModel, *slice, planar, c, displayMode.drawMode(), bounds,
                          QSize(kSliceTextureSize, kSliceTextureSize));
        return;
    }

    // The renderer is also the builder's sink, so finished vertex lists come back through
    // addFaces, addLines and the like into the models.
    BuildSliceParts(*slice, planar, c, contours, colourType, legend, quantityIndex, *this);
    BuildSliceVectors(slice->vectorField, *vectorsLineModel, *vectorsCylinderModel);
}

// With the axes as rows, the rotation takes model directions to plane directions, so its inverse
// lifts (s, t, 0) back and the translation then moves it onto the plane. For the plane x = 5 with
// u = (0, 1, 0) and v = (0, 0, 1), w is (1, 0, 0), p0 is (5, 0, 0), and (2, 3, 0) maps to (5, 2,
// 3).
QMatrix4x4 SlicePlaneMatrix(const GDBPlanarStruct& planar)
{
    const Point3d& u = planar.axisU;
    const Point3d& v = planar.axisV;
    Point3d w = Point3d::cross(u, v);
    const double length = std::sqrt(Point3d::dot(w, w));
    // Parallel or zero axes leave w at zero instead of dividing by zero; the rotation is then
    // singular and inverted() returns the identity.
    if (length > 0.0)
        w = Point3d::scale(w, 1.0 / length);
    QMatrix4x4 rotation;
    const Point3d* rows[3] = {&u, &v, &w};
    for (int row = 0; row < 3; ++row)
        rotation.setRow(row, QVector4D(float(rows[row]->x), float(rows[row]->y), float(rows[row]->z), 0.0f));
    rotation.setRow(3, QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
    // The model origin projected onto the plane: -d n for a unit normal.
    const Point3d p0 = PlaneProjectPoint(planar.plane, Point3d{0.0, 0.0, 0.0});
    QMatrix4x4 placement;
    placement.translate(float(p0.x), float(p0.y), float(p0.z));
    return placement * rotation.inverted();
}

// Nothing here keeps the new renderer, so deleting it falls to the caller.
SliceRenderer* makeSliceRenderer(QOpenGLFunctions_2_0* gl) { return new CRenderSlice(gl); }

} // namespace Zp3d
