/*
 * Paints the current slice flat through an orthographic projection, with legends and title laid
 * over it in window pixels. The setters only store state in the shared CutplaneScene and ask for a
 * repaint; the work happens in paintGL, which catches up on the size, calls rebuild, clears, then
 * draws the slice and finally the overlays. The scene's dirty mark asks for everything to be
 * rebuilt, while the modified marks of the legends and the title rebuild just that item.
 * initializeGL must have run before anything but the background can appear.
 */
#include <zp3d/cutview/cutplane_view.h>

#include <zp3d/render/cutplane_scene.h>
#include <zp3d/render/render_labels.h>
#include <zp3d/render/render_legend.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_slice_preview.h>
#include <zp3d/render/render_title.h>

#include <zp3d/objects/object_legend.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>

#include <zp3d/geometry/gdb_planar.h>

#include <framework/plotutils/scaledfonts.h>
#include <framework/views/shaderlibrary.h>

#include <QVector2D>

namespace Zp3d {

namespace {

// The texture unit the labels, legends and title are sampled from.
constexpr int kOverlayTextureUnit = 4;
// Draw modes of the display settings.
constexpr int kDrawMeshed = 1;
constexpr int kDrawEdges = 2;
constexpr int kDrawPointCloud = 4;
// Contour value mappings: 1 logarithmic, 2 as the quantity says.
constexpr int kMappingLogarithmic = 1;
constexpr int kMappingByQuantity = 2;

// Modes 1 and 2 give lines and 4 gives points; other values, such as 0 or 3, fall through to
// filled polygons.
GLenum polygonModeOf(int drawMode)
{
    if (drawMode == kDrawMeshed || drawMode == kDrawEdges)
        return GL_LINE;
    if (drawMode == kDrawPointCloud)
        return GL_POINT;
    return GL_FILL;
}

} // namespace

CutplaneView::CutplaneView(QWidget* parent) : Zp5d::GLSurfaceWidget(parent), mScene(std::make_unique<CutplaneScene>(this)) {}

CutplaneView::~CutplaneView()
{
    // The renderers are released with the context current, since they may hold OpenGL objects. A
    // view that never ran initializeGL has none and leaves the context alone.
    if (mPreview || mLegends || mTitleRenderer || mLabels) {
        makeCurrent();
        mLegends.reset();
        mPreview.reset();
        mTitleRenderer.reset();
        mLabels.reset();
        doneCurrent();
    }
    mScene.reset();
}

void CutplaneView::bindScene(Scene* scene)
{
    if (!scene) {
        setSlice(nullptr, nullptr);
        return;
    }
    // A scene without a display mode leaves the settings copied earlier in force. Settings go
    // first because setSlice is the step that marks the scene dirty.
    if (scene->displayMode())
        mScene->copyDisplaySettings(*scene->displayMode());
    setSlice(scene->slice(), scene->cutplaneTool());
}

// Leaves the dirty mark as it was, so the repaint alone does not rebuild the slice; follow it with
// setSlice when the new settings must show in the preview.
void CutplaneView::copyDisplaySettings(const CDisplayMode& mode)
{
    mScene->copyDisplaySettings(mode);
    update();
}

void CutplaneView::setSlice(Slice* slice, CObjectCutplaneTool* tool)
{
    mScene->setSlice(slice, tool);
    update();
}

void CutplaneView::initializeGL()
{
    // Resolves the OpenGL entry points, so it has to precede every gl call of this class.
    initializeOpenGLFunctions();
    // The programs are the process's; with shared contexts the first view
    // manager has built them already.
    mPrograms = Zp5d::ShaderLibrary::instance();
    if (!mPrograms)
        mPrograms = Zp5d::ShaderLibrary::build(this);
    mLegends = std::make_unique<CRenderLegends>(this);
    mPreview = std::make_unique<CRenderSlicePreview>(this);
    mTitleRenderer = std::make_unique<CRenderTitle>(this);
    mLabels = std::make_unique<CRenderLabels>(this);
}

void CutplaneView::resizeGL(int w, int h)
{
    mSizedWidth = w;
    mSizedHeight = h;
    // Legends, title and label fonts are laid out for a given pixel size, so a new size
    // invalidates them all.
    mScene->regionLegend->setModified(true);
    mScene->contourLegend->setModified(true);
    mScene->title->setModified(true);
    mScene->dirty = true;
    // A window folded to no height keeps the last sound aspect.
    if (h > 0)
        mScene->projection->aspect = float(w) / float(h);
    // One unit is one pixel with the origin at the lower left: at 400 by 300, the point (200, 150)
    // lands in the centre of the window.
    QMatrix4x4 pixels;
    pixels.ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    mScene->projection->overlayMatrix = pixels;
}

// Needs a slice and the renderers, which paintGL checks first. The dirty mark is read by all four
// steps and cleared by paintGL afterwards, so clearing it in here would starve the later steps.
void CutplaneView::rebuild(int w, int h)
{
    CutplaneScene& s = *mScene;
    Slice* slice = s.slice;

    if (s.regionLegend->isModified() || s.dirty) {
        // The old quad goes first, so a legend that turns out to be unavailable leaves nothing
        // behind to draw.
        mLegends->DeleteQuad(RegionLegendQuad);
        if (s.regionColourType == 0 || s.regionColourType == 1) {
            s.regionLegend->updateFromSlice(w, h, s.regionColourType, slice->materialParts);
            mLegends->Build(RegionLegendQuad, s.regionLegend.get(), w, h);
        } else {
            s.regionLegend->setAvailable(false);
        }
        s.regionLegend->setModified(false);
    }

    const bool contoursOn = s.contoursOn();
    if (s.contourLegend->isModified() || s.dirty) {
        mLegends->DeleteQuad(ContourLegendQuad);
        const int m = s.contourQuantityIndex();
        // An index of -1 means the slice lacks the chosen quantity, and the entry itself may be
        // null; either way there is no contour legend.
        if (contoursOn && m != -1 && slice->planar->quantities[size_t(m)]) {
            const GDBImpurity& quantity = *slice->planar->quantities[size_t(m)];
            const bool logarithmic =
                s.mapping == kMappingLogarithmic || (s.mapping == kMappingByQuantity && quantity.logarithmic);
            std::pair<double, double> range = slice->valueRange(m);
            // No contoured part holds the quantity: its own range over the slice.
            if (range.first > range.second)
                range = {quantity.minimum, quantity.maximum};
            // Each end is chosen on its own: with a range of 0 to 10, a fixed minimum of 2 and an
            // automatic maximum, the legend runs from 2 to 10.
            const double lower = s.autoMin ? range.first : s.minValue;
            const double upper = s.autoMax ? range.second : s.maxValue;
            // Read by the preview build below, so the contour step has to stay ahead of it.
            mContourQuantityId = quantity.index;
            if (s.contourType != 0)
                s.contourLegend->updateBanded(w, h, quantity, lower, upper, logarithmic, s.palette, s.colourCount,
                                              s.autoMin);
            else
                s.contourLegend->updateContinuous(w, h, quantity, lower, upper, logarithmic, s.palette, s.autoMin);
            mLegends->Build(ContourLegendQuad, s.contourLegend.get(), w, h);
        } else {
            s.contourLegend->setAvailable(false);
        }
        s.contourLegend->setModified(false);
    }

    if (s.title->isModified() || s.dirty) {
        mTitleRenderer->Clear();
        if (!s.title->isHidden())
            mTitleRenderer->Build(s.title.get(), Zp5d::scaledFont0020(w, h), w, h);
        s.title->setModified(false);
    }

    if (s.dirty) {
        mPreview->Clear();
        mLabels->clearList(AuxiliaryLabels);
        // Build fills the cleared label list, and Update then runs on the finished list; updating
        // earlier would miss the new labels.
        mLabels->setDirty(true);
        mPreview->Build(s, Zp5d::scaledFont0012(w, h), mContourQuantityId, contoursOn, w, h,
                        mLabels->labels(AuxiliaryLabels));
        if (mLabels->isDirty())
            mLabels->Update(QColor());
    }
}

void CutplaneView::paintGL()
{
    const int w = width() * devicePixelRatio();
    const int h = height() * devicePixelRatio();
    // The recorded size starts at -1, so a first paint without a resize also passes here. The call
    // marks the scene dirty, and the rebuild follows in this same paint.
    if (w != mSizedWidth || h != mSizedHeight)
        resizeGL(w, h);
    CutplaneScene& s = *mScene;
    // initializeGL makes the four renderers together, so testing the preview covers the others.
    const bool shown = s.tool && s.slice && mPreview;
    if (shown) {
        rebuild(w, h);
    } else {
        s.regionLegend->setAvailable(false);
        s.contourLegend->setAvailable(false);
    }

    clearColor(preferenceBackgroundColor());
    // glClear leaves the depth buffer untouched while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Returning here keeps the dirty mark, so the next paint that can show the slice still
    // rebuilds it.
    if (!shown || !mPrograms)
        return;
    drawSlice(w, h);
    drawOverlays();
    s.dirty = false;
}

void CutplaneView::drawSlice(int w, int h)
{
    const BoundingBox2D b = mScene->bounds();
    if (b.empty || w <= 0 || h <= 0)
        return;
    // The box is stretched to the viewport in each direction separately, so the slice's
    // proportions are not kept. A box of u -2 to 11 on 260 pixels gives 20 pixels a unit and puts
    // u = 5 at column 140.
    const PreviewViewBox box = previewViewBox(b);
    QMatrix4x4 projection;
    projection.ortho(float(box.minU), float(box.maxU), float(box.minV), float(box.maxV), -1.0f, 1.0f);

    glFrontFace(GL_CCW);
    // With less-or-equal, a fragment at the same depth replaces the earlier one, so the drawing
    // order below decides what lies on top.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);
    glPolygonMode(GL_FRONT_AND_BACK, polygonModeOf(mScene->drawMode));
    // The single-colour faces blend with the view's function.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    CRenderSlicePreview& p = *mPreview;
    if (Zp5d::CTextureShaderProgram* texture = mPrograms->texture(); texture && !p.textureModel->isEmpty()) {
        texture->bind();
        texture->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, projection);
        texture->setUniformInt(Zp5d::UniformTextureUnit, kPreviewTextureUnit);
        p.textureModel->draw(texture);
        texture->release();
    }
    const std::initializer_list<RenderModel*> blended = {p.blendedSolidModel.get(), p.blendedLineModel.get(),
                                                          p.contourPointModel.get()};
    const std::initializer_list<RenderModel*> plain = {p.solidModel.get(), p.lineModel.get(), p.pointModel.get(),
                                                        p.axisModel.get(), p.vectorsModel.get()};
    // Binds the program once for the whole group, and not at all when the program is missing or
    // every model is empty.
    auto drawGroup = [&](Zp5d::CTypedShaderProgram* program, std::initializer_list<RenderModel*> models) {
        bool any = false;
        for (RenderModel* m : models)
            any = any || !m->isEmpty();
        if (!any || !program)
            return;
        program->bind();
        program->setUniformMat4(Zp5d::UniformProjectionMatrix, projection);
        for (RenderModel* m : models)
            if (!m->isEmpty())
                m->draw(program);
        program->release();
    };
    // The plain group holds the axes, lines and vectors and comes second, so that at equal depth
    // it covers the blended faces.
    drawGroup(mPrograms->colorVaryingPassThrough2D(), blended);
    drawGroup(mPrograms->passThrough2D(), plain);

    if (Zp5d::CBillboardShaderProgram* billboard = mPrograms->billboard(); billboard && mLabels->hasTexture()) {
        billboard->bind();
        billboard->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, projection);
        // Normalised device coordinates span 2 across the window, so one pixel is 2 / w: 0.005 at
        // a width of 400.
        billboard->setUniformVec2(Zp5d::UniformTextureScale, QVector2D(2.0f / float(w), 2.0f / float(h)));
        billboard->setUniformInt(Zp5d::UniformTextureUnit, kOverlayTextureUnit);
        mLabels->Draw();
        billboard->release();
    }
}

// Runs even when drawSlice returned early for empty bounds, so legends and title do not depend on
// the slice having an extent.
void CutplaneView::drawOverlays()
{
    Zp5d::CTextureShaderProgram* texture = mPrograms->texture();
    if (!texture)
        return;
    texture->bind();
    texture->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mScene->projection->overlayMatrix);
    texture->setUniformInt(Zp5d::UniformTextureUnit, kOverlayTextureUnit);
    glFrontFace(GL_CCW);
    mLegends->Draw(texture);
    mTitleRenderer->Draw(texture);
    texture->release();
}

} // namespace Zp3d
