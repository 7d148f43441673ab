// Colour-id picking of the 3D view: every pickable object is drawn in a flat
// colour that encodes its place in the pick list, clipped by a scissor box to
// the one pixel under the pointer, and the colour read back names it; a
// region's faces likewise by their place in its face list. The depth under a
// pixel comes from a full render into that one pixel.
#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_region_pick.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/barycentric.h>
#include <zp3d/geometry/gdb_structure.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/framebuffers.h>
#include <framework/views/shaderprogram.h>
#include <framework/views/viewrun.h>

#include <QMenu>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_0>
#include <QVector2D>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Zp3d {

namespace {

// Room reserved up front for the pick list.
constexpr size_t kPickListReserve = 1000;
// Two points of the viewing ray through a pixel, in normalised device depth.
constexpr float kRayNearDepth = 0.5f;
// The two depths only have to differ: pointOnFace unprojects both and normalises their difference,
// so equal values would leave the ray without a direction.
constexpr float kRayFarDepth = 0.6f;
// What a depth read that delivers nothing leaves.
constexpr float kUnreadDepth = 0.5f;
// The texture unit the labels are drawn from.
constexpr int kLabelTextureUnit = 4;
// The cut-plane tool window's action.
constexpr int kCutPlaneAction = 44;

// The pick framebuffer's state: one pixel (y from the bottom) scissored,
// flat colours, white background, depth as in the draw pass.
void beginPickFrame(QOpenGLFunctions_2_0* gl, int w, int h, const QPoint& bottomUp, int coordinateType)
{
    // The viewport spans the whole framebuffer so that the projection maps as it does for the full
    // view; only the scissor box narrows the work to one pixel.
    gl->glViewport(0, 0, w, h);
    gl->glScissor(bottomUp.x(), bottomUp.y(), 1, 1);
    // The scissor test also confines glClear, so just this pixel is cleared. The test stays on
    // when the function returns; the callers switch it off after reading the pixel back.
    gl->glEnable(GL_SCISSOR_TEST);
    // Blending or dithering would alter the written colour, and a colour off by a single step
    // decodes to a different id.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DITHER);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Coordinate type 1 reverses which winding counts as front, the same rule drawScene applies.
    gl->glFrontFace(coordinateType == 1 ? GL_CW : GL_CCW);
    // With GL_LEQUAL a later fragment at equal depth replaces the earlier one, so of two
    // coinciding objects the one drawn later is picked.
    gl->glDepthFunc(GL_LEQUAL);
    gl->glEnable(GL_DEPTH_TEST);
    // glClear honours the depth mask, so depth writing has to be on before the clear below or old
    // depth values would survive it.
    gl->glDepthMask(GL_TRUE);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The inverse of a float matrix, worked out in double (column-major out).
bool invertMatrix(const QMatrix4x4& matrix, double out[16])
{
    // Gauss-Jordan elimination on the matrix with the identity beside it: once the left half has
    // been reduced to the identity, the right half holds the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = double(matrix(r, c));
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        // The row with the largest entry in this column becomes the pivot row, which keeps the
        // division below from magnifying rounding errors.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot is refused along with a zero one. On
        // false, out has not been touched.
        if (!(std::fabs(a[pivot][c]) > 0.0))
            return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        const double scale = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= scale;
        for (int r = 0; r < 4; ++r) {
            // The pivot row must keep its 1, and a row whose entry is already zero needs no
            // elimination.
            if (r == c || a[r][c] == 0.0)
                continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    // The right half is stored column by column, as unproject reads it: row 1, column 3 goes to
    // out[13].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = a[r][c + 4];
    return true;
}

// A point of normalised device space taken back to the model's.
Point3d unproject(const double inverse[16], double u, double v, double depth)
{
    // The point enters with w = 1; dividing by the resulting fourth component at the end undoes
    // the perspective scaling.
    const double in[4] = {u, v, depth, 1.0};
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p[r] += inverse[c * 4 + r] * in[c];
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

// Whether a point of the face's plane lies in the face (a quad as two
// triangles).
bool insideFace(const GDBStructure& geometry, const GDBFace& face, const Point3d& point)
{
    // With fewer than three nodes there is no area to lie in. The answer is then false, which
    // sends pointOnFace to the outline search.
    const int count = face.nodeCount();
    if (count < 3)
        return false;
    const Point3d& p0 = geometry.nodes[size_t(face.node(0))]->position;
    // The triangles fan out from node 0: a quad gives (0, 1, 2) and (0, 2, 3), and the first one
    // that holds the point settles the answer.
    for (int i = 1; i + 1 < count; ++i) {
        double weights[3];
        if (triangleBarycentricSigned(weights, p0, geometry.nodes[size_t(face.node(i))]->position,
                                      geometry.nodes[size_t(face.node(i + 1))]->position, point))
            return true;
    }
    return false;
}

// The point of the face's outline nearest the line a + s dir (dir of unit
// length): where a line misses a face, the face comes nearest on its outline.
void nearestOnOutline(const GDBStructure& geometry, const GDBFace& face, const Point3d& a, const Point3d& dir,
                      Point3d& point)
{
    const int count = face.nodeCount();
    // A negative value means that no edge has been measured yet, so the first edge is taken
    // whatever its distance. With no nodes point would stay unset; pointOnFace turns such faces
    // away beforehand.
    double best = -1.0;
    for (int i = 0; i < count; ++i) {
        const Point3d& p = geometry.nodes[size_t(face.node(i))]->position;
        // The modulo joins the last node back to the first, which closes the outline.
        const Point3d& q = geometry.nodes[size_t(face.node((i + 1) % count))]->position;
        const Point3d e = Point3d::subtract(q, p);
        const Point3d w0 = Point3d::subtract(p, a);
        const double ee = Point3d::dot(e, e);
        const double ed = Point3d::dot(e, dir);
        // This form relies on dir having unit length. It is zero for an edge parallel to the line
        // or of no length; s then stays 0 and the edge's first node stands for it.
        const double denominator = ee - ed * ed;
        double s = 0.0;
        // The clamp keeps the point on the edge rather than on its extension. For p at the origin,
        // e = (2, 0, 0), a = (1.5, 1, 0) and dir = (0, 0, 1), the denominator is 4 and the
        // numerator 3, so s = 0.75 and x = (1.5, 0, 0), at squared distance 1.
        if (denominator > 0.0)
            s = std::clamp((ed * Point3d::dot(dir, w0) - Point3d::dot(e, w0)) / denominator, 0.0, 1.0);
        const Point3d x = Point3d::add(p, Point3d::scale(e, s));
        const Point3d off = Point3d::subtract(x, a);
        // Removing the part along dir leaves the perpendicular offset from the line. Squared
        // lengths are enough for comparing, and on a tie the earlier edge stays.
        const Point3d across = Point3d::subtract(off, Point3d::scale(dir, Point3d::dot(off, dir)));
        const double distance = Point3d::dot(across, across);
        if (best < 0.0 || distance < best) {
            best = distance;
            point = x;
        }
    }
}

// Reads from the framebuffer that is currently bound, so it must run before the release. The bytes
// start out white, so a read that delivers nothing looks like bare background.
QColor readPixel(QOpenGLFunctions_2_0* gl, const QPoint& bottomUp)
{
    unsigned char rgba[4] = {255, 255, 255, 255};
    gl->glReadPixels(bottomUp.x(), bottomUp.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return QColor(rgba[0], rgba[1], rgba[2]);
}

// The colour is a uniform, so it holds for everything drawn with the pick program until the next
// call; each object therefore calls this before its own draws.
void bindPick(const PassPrograms& programs, const QMatrix4x4& mvp, const QColor& colour)
{
    if (!programs.pick)
        return;
    if (programs.bind)
        programs.bind(programs.pick);
    programs.pick->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp);
    programs.pick->setUniformColor(Zp5d::UniformPickColor, colour);
}

// Labels of one object in its pick colour, through a short-lived label renderer.
void drawPickLabels(const PassPrograms& programs, QOpenGLFunctions_2_0* gl, const std::vector<TextLabel>& labels,
                    const QMatrix4x4& mvp, const QColor& colour, int w, int h)
{
    if (labels.empty() || !programs.billboard)
        return;
    const auto makeLabels = rendererFactories().labels;
    if (!makeLabels)
        return;
    // The renderer lives for this one call, and its creation, drawing and destruction all need the
    // view's GL context to be current.
    std::unique_ptr<LabelRenderer> renderer(makeLabels(gl));
    renderer->labels(AuxiliaryLabels) = labels;
    renderer->setDirty(true);
    // The labels are rendered in the pick colour, whereas prepareRenderers passes an invalid
    // colour for the ones on screen.
    renderer->Update(colour);
    if (programs.bind)
        programs.bind(programs.billboard);
    programs.billboard->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp);
    // Normalised device space is 2 wide, so this is the size of one pixel in it: 0.0025 for a view
    // 800 pixels wide.
    programs.billboard->setUniformVec2(Zp5d::UniformTextureScale, QVector2D(2.0f / float(w), 2.0f / float(h)));
    programs.billboard->setUniformInt(Zp5d::UniformTextureUnit, kLabelTextureUnit);
    if (renderer->hasTexture())
        renderer->Draw();
}

} // namespace

// Gathers the region's own mode, its material's and the display mode's, and leaves the choice to
// effectiveDrawMode. A missing material counts as DrawModeDefault, a missing display mode as
// DrawModeSolid.
int View::effectiveDrawStyle(const CObjectRegion& region) const
{
    const CDisplayMode* mode = mScene->displayMode();
    const CObjectMaterial* material = region.material();
    return effectiveDrawMode(region.drawMode(), material ? material->drawMode() : int(DrawModeDefault),
                             mode ? mode->drawMode() : int(DrawModeSolid));
}

// The display condition matches the one prepareRenderers tests before it builds the regions, so a
// region that the display settings keep off the screen cannot be picked. Keep the two in step.
bool View::regionTakesPart(const CObjectRegion& region) const
{
    if (region.isHidden() || region.isSuppressed())
        return false;
    const CDisplayMode* mode = mScene->displayMode();
    return mode && (mode->isContourDisplayOn() || mode->regionColorType() == 0 || mode->regionColorType() == 1);
}

// Builds a throwaway renderer for one object and draws it in the given colour; the caller must
// have the context current and the pick framebuffer bound. A case that ends in break goes on to
// draw its labels in the same colour, while one that returns has none to draw.
void View::drawForPick(const PassPrograms& programs, CObject* object, const QMatrix4x4& mvp, const QColor& colour,
                       int w, int h)
{
    QOpenGLFunctions_2_0* gl = glProvider();
    const RendererFactories& make = rendererFactories();
    const QFont font = labelFont(w, h);
    std::vector<TextLabel> labels;
    switch (object->type()) {
    case ObjectAxis: {
        if (object->isHidden() || !make.axes)
            return;
        std::unique_ptr<AxesRenderer> axes(make.axes(gl));
        const auto* axis = dynamic_cast<CObjectAxis*>(object);
        // Only draw mode 1 gives cylinders; any other mode, or an object that is not a
        // CObjectAxis, is picked by its lines.
        const bool cylinders = axis && axis->drawMode() == 1;
        if (cylinders)
            axes->BuildCylinders(object, font, labels);
        else
            axes->BuildLines(object, font, labels);
        bindPick(programs, mvp, colour);
        if (cylinders)
            axes->DrawCylinders(programs.pick);
        else
            axes->DrawLines(programs.pick);
        break;
    }
    case ObjectMarker: {
        if (object->isHidden() || !object->isShownInBrowser() || !make.markers)
            return;
        std::unique_ptr<MarkerRenderer> markers(make.markers(gl));
        markers->BuildMarker(object, mScene->structureObject(), font, labels);
        bindPick(programs, mvp, colour);
        markers->Draw(programs.pick);
        break;
    }
    case ObjectRegion: {
        auto* region = static_cast<CObjectRegion*>(object);
        CObjectStruct* structure = mScene->structureObject();
        const CDisplayMode* mode = mScene->displayMode();
        if (!regionTakesPart(*region) || !region->geometryRegion() || !structure || !structure->geometry() ||
            !mode || !make.region)
            return;
        // While the cut-plane window's action is checked, regions are picked by their edges alone,
        // so a click between the edges reaches whatever lies behind.
        const int style = isActionChecked(kCutPlaneAction) ? int(DrawModeEdges) : effectiveDrawStyle(*region);
        std::unique_ptr<RegionRenderer> renderer(make.region(gl));
        renderer->BuildPlain(*structure->geometry(), *region->geometryRegion(), style, mode->meshMode(),
                             MeshCylinder::fromDisplayMode(*mode), colour, false);
        bindPick(programs, mvp, colour);
        // BuildPlain decides by the style which models it fills, so the kinds are tried in turn,
        // the transparent ones included, and null or empty models are passed over.
        for (int kind : {RegionSolidModel, RegionBlendedSolidModel, RegionLineModel, RegionBlendedLineModel,
                         RegionPointModel, RegionContourPointModel, RegionTransparentSolidModel,
                         RegionTransparentBlendedSolidModel}) {
            RenderModel* model = renderer->model(kind);
            if (model && !model->isEmpty())
                model->draw(programs.pick);
        }
        break;
    }
    case ObjectRuler: {
        if (object->isHidden() || !make.rulers)
            return;
        std::unique_ptr<RulerRenderer> rulers(make.rulers(gl));
        rulers->Build(object);
        bindPick(programs, mvp, colour);
        rulers->Draw(programs.pick);
        // The label colour is the pick colour here, not the ruler's own, so that a click on a
        // label also names the ruler.
        rulers->AddLabels(object, font, colour, labels);
        break;
    }
    case ObjectIsosurface: {
        auto* iso = dynamic_cast<CObjectIsosurface*>(object);
        CObjectStruct* structure = mScene->structureObject();
        CObjectIsosurfaceContainer* container = structure ? structure->isosurfaceContainer() : nullptr;
        // A missing container does not stop the pick, only one that is not shown in the browser;
        // the ray case below insists on having its container.
        if (!iso || iso->isHidden() || (container && !container->isShownInBrowser()) || !make.isosurfaces)
            return;
        std::unique_ptr<IsosurfaceRenderer> renderer(make.isosurfaces(gl));
        // The same widths as in prepareRenderers, so that the pickable lines are as thick as the
        // visible ones. Both colour arguments are the pick colour, since a second colour would
        // decode to another object.
        const int m = preferenceMeshWidth();
        if (iso->drawMode() == 1)
            renderer->BuildMesh(iso, colour, colour, m, m + 3);
        else
            renderer->BuildFaces(iso, colour, colour, m + 3);
        bindPick(programs, mvp, colour);
        renderer->DrawFaces(programs.pick);
        renderer->DrawLines(programs.pick);
        return;
    }
    case ObjectRayTrace: {
        auto* ray = dynamic_cast<CObjectRayTrace*>(object);
        CObjectStruct* structure = mScene->structureObject();
        CObjectRayContainer* container = structure ? structure->rayContainer() : nullptr;
        // Rays are left out while the cut-plane action is checked, as drawScene leaves them out of
        // the frame; otherwise an invisible ray could be picked.
        if (!ray || !container || !container->isShownInBrowser() || ray->isHidden() || ray->segmentCount() == 0 ||
            isActionChecked(kCutPlaneAction) || !make.lineSet)
            return;
        std::unique_ptr<LineSetRenderer> renderer(make.lineSet(gl));
        bindPick(programs, mvp, colour);
        if (ray->drawMode() == 1) {
            // The radius comes from the same function as for the displayed tube, so the pickable
            // area matches the visible one.
            renderer->BuildRayTube(ray, rayTubeRadius(ray->lineWidth()));
            renderer->DrawTubes(programs.pick);
        } else {
            renderer->BuildRayLine(ray);
            renderer->Draw(programs.pick);
        }
        return;
    }
    case ObjectVectorSet: {
        auto* vectors = dynamic_cast<CObjectVectorSet*>(object);
        CObjectStruct* structure = mScene->structureObject();
        if (!vectors || !structure || !structure->isShownInBrowser() || vectors->isHidden() ||
            !vectors->hasSamples() || isActionChecked(kCutPlaneAction) || !make.vectorSet)
            return;
        std::unique_ptr<VectorSetRenderer> renderer(make.vectorSet(gl));
        bindPick(programs, mvp, colour);
        // Any mode but 0 is picked as cylinders.
        if (vectors->vectorDrawMode() != 0) {
            renderer->BuildCylinders(vectors);
            renderer->DrawCylinders(programs.pick);
        } else {
            renderer->BuildLines(vectors);
            renderer->DrawLines(programs.pick);
        }
        return;
    }
    default:
        // Other kinds take an id and draw nothing.
        return;
    }
    // Axes, markers, regions and rulers get here. The region case adds nothing to the list, so for
    // it the call returns at once.
    drawPickLabels(programs, gl, labels, mvp, colour, w, h);
}

// The overlays are tested by position first and end the search without a render. Only when they
// all miss is the pick list drawn, with the depth test leaving the nearest object's colour in the
// pixel. Null means nothing was hit or the view cannot render.
CObject* View::pickObject(const QPoint& pixel)
{
    // Without a structure not even the overlays can be picked.
    if (!mScene->structureObject())
        return nullptr;
    // The title and the legends lie over everything else.
    if (Primitive2D* overlay = overlayAt(QPoint(pixel.x(), height() - pixel.y())))
        if (auto* object = dynamic_cast<CObject*>(overlay))
            return object;
    Zp5d::CAbstractViewManager* manager = viewManager();
    QOpenGLFunctions_2_0* gl = glProvider();
    const int w = width();
    const int h = height();
    if (!manager || !gl || w <= 0 || h <= 0)
        return nullptr;
    // The 2D overlays lie over everything and cost no render.
    if (CObjectLegend* legend = legendAt(QPoint(pixel.x(), h - pixel.y())))
        return legend;
    // The title lies over the scene and answers without a render.
    if (auto* title = dynamic_cast<CTitleObject*>(mScene->title());
        title && title->hitTest(w, h, pixel.x(), h - pixel.y()))
        return title;
    // Must come before the framebuffer and the renderers are made, because they create GL objects
    // in the current context.
    manager->makeGLContextCurrent();
    std::vector<CObject*> list;
    list.reserve(kPickListReserve);
    mScene->pickableObjects(list);
    // Window rows count from the top and GL rows from the bottom, hence the extra 1: in a view 600
    // high, row 0 becomes 599 and row 599 becomes 0.
    const QPoint bottomUp(pixel.x(), h - pixel.y() - 1);
    QColor read(Qt::white);
    {
        std::unique_ptr<QOpenGLFramebufferObject> framebuffer(Zp5d::NewFramebufferRgb8(w, h));
        // This exit comes before beginPickFrame, so no scissor state is left to undo.
        if (!framebuffer->isValid() || !framebuffer->bind())
            return nullptr;
        beginPickFrame(gl, w, h, bottomUp, mScene->coordinateType());
        // The near and far planes are not refitted here as drawScene does; the projection is used
        // as it stands.
        const QMatrix4x4 mvp = mScene->projection().matrix() * mScene->camera().modelViewMatrix(mScene->coordinateType());
        const PassPrograms programs = passPrograms();
        // Ids start at 1 so that 0 can mean no object. An object that draws nothing still uses up
        // its number, which keeps each id tied to its list position.
        for (size_t i = 0; i < list.size(); ++i)
            drawForPick(programs, list[i], mvp, objectIdColour(uint32_t(i + 1)), w, h);
        read = readPixel(gl, bottomUp);
        // Left on, the scissor test would confine later clears and draws in this context to the
        // one pixel.
        gl->glDisable(GL_SCISSOR_TEST);
        framebuffer->release();
    }
    const uint32_t id = decodeObjectId(read);
    // The range check turns away colours that belong to no listed object. With five objects, id 3
    // gives list[2], while 0 and 6 give null.
    return id == 0 || id > list.size() ? nullptr : list[id - 1];
}

// Only this region is drawn, so a face is found even where another object covers it on screen. The
// style decides what can be hit: in a line or point style a click between the drawn parts finds
// nothing.
GDBFace* View::pickRegionFace(const GDBRegion& region, int style, const QPoint& pixel)
{
    CObjectStruct* structure = mScene->structureObject();
    if (mScene->isHidden() || !structure || !structure->geometry())
        return nullptr;
    Zp5d::CAbstractViewManager* manager = viewManager();
    QOpenGLFunctions_2_0* gl = glProvider();
    const int w = width();
    const int h = height();
    if (!manager || !gl || w <= 0 || h <= 0)
        return nullptr;
    const GDBStructure& g = *structure->geometry();
    manager->makeGLContextCurrent();
    const QPoint bottomUp(pixel.x(), h - pixel.y() - 1);
    QColor read(Qt::white);
    {
        std::unique_ptr<QOpenGLFramebufferObject> framebuffer(Zp5d::NewFramebufferRgb8(w, h));
        if (!framebuffer->isValid() || !framebuffer->bind())
            return nullptr;
        beginPickFrame(gl, w, h, bottomUp, mScene->coordinateType());
        CRenderRegionPick pick(gl);
        switch (style) {
        case DrawModeMeshed: pick.BuildMeshLines(g, region, preferenceMeshWidth()); break;
        case DrawModeEdges: pick.BuildFeatureEdges(g, region, preferenceMeshWidth()); break;
        case DrawModePointCloud: pick.BuildPoints(g, region); break;
        default: pick.BuildTriangles(g, region); break;
        }
        const PassPrograms programs = passPrograms();
        // With nothing to draw, or no program, the pixel keeps the cleared white and the result is
        // decided by the checks after decoding.
        if (!pick.isEmpty() && programs.colorVaryingPassThrough) {
            const QMatrix4x4 mv = mScene->camera().modelViewMatrix(mScene->coordinateType());
            const SceneProjection& projection = mScene->projection();
            Zp5d::CShaderProgram* p = programs.colorVaryingPassThrough;
            if (programs.bind)
                programs.bind(p);
            p->setUniformMat4(Zp5d::UniformModelViewMatrix, mv);
            p->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, projection.matrix() * mv);
            p->setUniformMat3(Zp5d::UniformNormalMatrix, mv.normalMatrix());
            p->setUniformFloat(Zp5d::UniformFogStart, projection.nearPlane);
            p->setUniformFloat(Zp5d::UniformFogEnd, projection.farPlane * 1.1f);
            p->setUniformColor(Zp5d::UniformFogColor, preferenceBackgroundColor());
            // Fog has to be off, since mixing in the background colour would change the ids the
            // vertex colours carry.
            p->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
            pick.Draw();
        }
        read = readPixel(gl, bottomUp);
        gl->glDisable(GL_SCISSOR_TEST);
        framebuffer->release();
    }
    // Unlike object ids, face ids start at 0: j is a position in region.faceIds, and the entry
    // there is the index into the structure's faces. If faceIds[2] is 57, then j = 2 returns
    // g.faces[57].
    const uint32_t j = decodeFaceId(read);
    if (j >= kNoFaceId || j >= region.faceIds.size())
        return nullptr;
    return g.faces[size_t(region.faceIds[j])];
}

// Finds the face first and then the point on it. When null is returned, point is unchanged,
// because pointOnFace writes it only after its last failing check.
GDBFace* View::pickFaceAt(const QPoint& pixel, CObjectRegion* region, bool snap, Point3d& point)
{
    if (!region || !regionTakesPart(*region) || !region->geometryRegion())
        return nullptr;
    CObjectStruct* structure = mScene->structureObject();
    if (!structure || !structure->geometry())
        return nullptr;
    GDBFace* face = pickRegionFace(*region->geometryRegion(), effectiveDrawStyle(*region), pixel);
    if (!face)
        return nullptr;
    return pointOnFace(pixel, snap, *structure->geometry(), *face, point) ? face : nullptr;
}

bool View::pointOnFace(const QPoint& pixel, bool snap, const GDBStructure& geometry, const GDBFace& face,
                       Point3d& point) const
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0 || face.nodeCount() <= 0)
        return false;
    // The same matrix product as the pick renders use, so the ray passes through what was drawn in
    // that pixel.
    const QMatrix4x4 m = mScene->projection().matrix() * mScene->camera().modelViewMatrix(mScene->coordinateType());
    double inverse[16];
    if (!invertMatrix(m, inverse))
        return false;
    // Through the pixel's centre, where the pick rasterised the face, and in
    // double: a face of a fine mesh is a pixel or less across.
    const double u = 2.0 * (pixel.x() + 0.5) / w - 1.0;
    // Flips the row and takes its centre: for a height of 600, row 0 gives about 0.9983 and row
    // 599 about -0.9983.
    const double v = 1.0 - 2.0 * (pixel.y() + 0.5) / h;
    // Taking the ray from two unprojected points needs no eye position, so it works for
    // perspective and parallel projections alike.
    const Point3d a = unproject(inverse, u, v, kRayNearDepth);
    Point3d dir = Point3d::subtract(unproject(inverse, u, v, kRayFarDepth), a);
    if (!Point3d::normalize(dir))
        return false;
    const Point3d& n = face.normal();
    const double r = Point3d::dot(n, dir);
    // The ray runs parallel to the face's plane, so there is no single crossing point and the
    // division below would fail.
    if (r == 0.0)
        return false;
    const Point3d& q0 = geometry.nodes[size_t(face.node(0))]->position;
    // Solves n·(a + t dir) = n·q0. With n = (0, 0, 1), q0 at z = 2, a at z = 10 and dir = (0, 0,
    // -1), r is -1 and t is 8, which lands on z = 2. The length of n cancels out, and t may be
    // negative, since a is merely some point on the ray.
    const double t = -(Point3d::dot(n, a) - Point3d::dot(n, q0)) / r;
    point = Point3d::add(a, Point3d::scale(dir, t));
    // The face the pick found may still miss the ray by a little (a face
    // seen nearly edge-on, one drawn as lines or points): the point is then
    // the face's point nearest the ray, so that it always lies on the face.
    if (!insideFace(geometry, face, point))
        nearestOnOutline(geometry, face, a, dir, point);
    // Snapping starts from the point already moved onto the face and replaces it with the exact
    // position of the nearest node; on a tie the node with the lower index wins.
    if (snap) {
        int best = 0;
        double bestDistance = 0.0;
        for (int i = 0; i < face.nodeCount(); ++i) {
            const Point3d delta = Point3d::subtract(geometry.nodes[size_t(face.node(i))]->position, point);
            const double distance = Point3d::dot(delta, delta);
            if (i == 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        point = geometry.nodes[size_t(face.node(best))]->position;
    }
    return true;
}

// Here pixel counts its rows from the bottom, as it goes to GL unflipped, whereas the pick methods
// take rows from the top. The result is in normalised device coordinates, not in model space.
void View::depthAtPixel(const QPoint& pixel, QVector3D& point)
{
    const int w = width();
    const int h = height();
    // If nothing can be rendered, this value survives to the end and gives a depth of 0 in device
    // space, midway between the near and far planes.
    float depth = kUnreadDepth;
    Zp5d::CAbstractViewManager* manager = viewManager();
    QOpenGLFunctions_2_0* gl = glProvider();
    if (manager && gl && w > 0 && h > 0) {
        manager->makeGLContextCurrent();
        // The probe framebuffer is kept between calls and remade only when it is invalid or the
        // view's size has changed. The context is made current first, because deleting it frees GL
        // objects.
        if (!mDepthProbe || !mDepthProbe->isValid() || mDepthProbe->size() != QSize(w, h)) {
            delete mDepthProbe;
            mDepthProbe = Zp5d::NewFramebufferRgb8(w, h);
        }
        QOpenGLFramebufferObject* framebuffer = mDepthProbe;
        if (framebuffer->isValid() && framebuffer->bind()) {
            gl->glViewport(0, 0, w, h);
            gl->glScissor(pixel.x(), pixel.y(), 1, 1);
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
            gl->glDepthMask(GL_TRUE);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // This is a full scene render, so it also rebuilds changed renderers and resets the
            // scene's change flags, just as a painted frame would.
            renderScene(framebuffer, w, h);
            gl->glReadPixels(pixel.x(), pixel.y(), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            gl->glDisable(GL_SCISSOR_TEST);
            framebuffer->release();
        }
    }
    // Maps the pixel's edge, not its centre: pixel 400 of 800 gives 0. A view without a size gives
    // 0 instead of dividing by zero.
    const float x = w > 0 ? 2.0f * float(pixel.x()) / float(w) - 1.0f : 0.0f;
    const float y = h > 0 ? 2.0f * float(pixel.y()) / float(h) - 1.0f : 0.0f;
    // Window depth runs from 0 to 1 and device depth from -1 to 1, so a depth of 0.75 becomes 0.5.
    point = QVector3D(x, y, 2.0f * depth - 1.0f);
}

// Returns main-window action ids in menu order, with -1 for a separator. An empty list means that
// no menu opens, as for the container kinds, the cut-plane tool and types outside the known range.
std::vector<int> View::contextMenuEntries(const CObject* object, bool browserDockHidden)
{
    constexpr int kSeparator = -1;
    // No object means a click on the empty view, which has a menu of its own; browserDockHidden
    // plays no part in it.
    if (!object)
        return {57, 9, kSeparator, 44, 50, 52, 53, kSeparator, 79, 83, 82};
    const int type = object->type();
    std::vector<int> entries;
    switch (type) {
    case ObjectAxisContainer:
    case ObjectCutplaneTool:
    case ObjectIsosurfaceContainer:
    case ObjectMarkerContainer:
    case ObjectRayContainer:
    case ObjectRulerContainer:
        return {};
    default:
        if (type > ObjectVectorSet || type < 0)
            return {};
    }
    if (browserDockHidden)
        entries = {50, kSeparator};
    // Both branches end with a separator, so the closing group that follows is set apart. An axis
    // with the dock hidden gets 50, separator, 0, 2, 11, separator, 79, 83, 82.
    if (type == ObjectMaterial || type == ObjectRegion || type == ObjectStruct)
        entries.insert(entries.end(), {2, 11, kSeparator, 4, 15, kSeparator, 76, 62, 58, 77, 65, kSeparator});
    else
        entries.insert(entries.end(), {0, 2, 11, kSeparator});
    entries.insert(entries.end(), {79, 83, 82});
    return entries;
}

void View::showContextMenu(CObject* object, const QPoint& globalPosition)
{
    // Stays false when there is no browser dock to ask, so the extra leading entry appears only
    // for a dock that exists and is not visible.
    bool dockHidden = false;
    if (auto dockOf = neighbour<BrowserDockKind>())
        if (QWidget* dock = dockOf())
            dockHidden = !dock->isVisible();
    const std::vector<int> entries = contextMenuEntries(object, dockHidden);
    if (entries.empty())
        return;
    QMenu menu(mainWindowWidget());
    // An id without an action in the main window is passed over. Adding an action does not hand it
    // to the menu, so the main window's actions outlive this local QMenu.
    for (int id : entries) {
        if (id < 0)
            menu.addSeparator();
        else if (QAction* action = mainWindowAction(id))
            menu.addAction(action);
    }
    // Has to come before the menu runs, because that call does not return until the menu has
    // ended.
    updateSelectionIndicator();
    // A close of the view served in the menu's loop ends the menu, and the
    // view waits for this command to return.
    Zp5d::runMenuOverView(this, &menu, globalPosition);
}

} // namespace Zp3d
