// The 3D view's rendering passes: a frame renders off-screen into a
// multisampled framebuffer, which the view manager resolves straight into
// its own (or, for a thumbnail, into the view's texture). The prepare pass rebuilds only the renderers whose scene
// objects changed; the draw pass runs the renderers in eight groups with the
// shared programs, their matrices, lights and fog, twice, the second run
// masked by the stencil to where it can still change a sample; the overlay
// pass draws the legends, the title and the rubber band in window pixels.
#include <zp3d/view/view3d.h>
#include <zp3d/view/view_save.h>

#include <zp3d/render/geometry_utils.h>
#include <zp3d/render/line_set.h>
#include <zp3d/render/render_model.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_slice.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_rules.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/plane_helpers.h>
#include <zp3d/slice/slice.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/errors/errors.h>
#include <framework/views/framebuffers.h>
#include <framework/errors/reporter.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/views/shaderprogram.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QVector2D>
#include <QVector3D>

namespace Zp3d {

namespace {

using Zp5d::CShaderProgram;

// The fog ends a little beyond the far plane, so the farthest geometry is
// not yet the background colour.
constexpr float kFogEndFactor = 1.1f;
// The texture units of the slice texture and of the labels and overlays.
constexpr int kSliceTextureUnit = 3;
constexpr int kLabelTextureUnit = 4;
// The palette type of a vector set drawn in its fixed colour: it has no legend.
constexpr int kFixedColourPalette = 7;

// Which fog rule an item is drawn with.
enum FogRule { NoFog, LineFog, SurfaceFog };

// How an item acts when the draw pass runs again (DrawPass). Every item
// sets all the state it draws with (blending, depth test and mask, polygon
// mode and offset, culling, line width, point size, its textures), so it
// draws the same fragments in both runs. An opaque item writes depth with
// blending off: drawn again it puts back exactly what it drew. A blended
// item (labels, transparent faces) writes no depth and blends, so the second
// run applies it once more where nothing opaque lies under it.
enum class Redraw { Opaque, Blended };

// The stencil value of a sample that an opaque item covered in the first run.
constexpr GLint kCoveredStencil = 1;
// Every bit of the canvas's 8-bit stencil.
constexpr GLuint kAllStencilBits = 0xff;

bool fogOn(FogRule rule, int depthCue)
{
    switch (rule) {
    case LineFog: return depthCue == 0 || depthCue == 2;
    case SurfaceFog: return depthCue == 0;
    default: return false;
    }
}

// One drawn item of a group: whether it has anything to draw, how it draws,
// its fog rule and whether it is placed by the slice's plane matrix.
struct GroupItem {
    bool present;
    std::function<void(CShaderProgram*)> draw;
    FogRule fog;
    bool sliceMatrices = false;
    Redraw redraw = Redraw::Opaque;
    // Whether its draws are chunk draws a draw share can cut; any other
    // item is drawn whole or not at all.
    bool shared = false;
};

// Draws an item that a draw share cannot cut when the share takes it.
template <class F>
void drawUnit(F draw)
{
    if (!drawShareTakesUnit())
        return;
    ScopedDrawShare whole(nullptr);
    draw();
}

// The stencil state for drawing one item in a run of the draw pass. In the
// first run opaque items stamp the samples they cover; in the masked second
// run only uncovered samples are drawn, which no fragment of an opaque item
// reaches: opaque items are left out of it, their vertices unprocessed.
class PassState {
public:
    PassState(QOpenGLFunctions_2_0* gl, DrawPass pass) : mGl(gl), mPass(pass)
    {
        switch (pass) {
        case DrawPass::Plain:
            gl->glDisable(GL_STENCIL_TEST);
            break;
        case DrawPass::MarkOpaque:
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFunc(GL_ALWAYS, kCoveredStencil, kAllStencilBits);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            break;
        case DrawPass::UncoveredOnly:
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFunc(GL_EQUAL, 0, kAllStencilBits);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            gl->glStencilMask(0);
            break;
        }
    }
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Whether an item is left out of this run (it would draw nothing).
    bool skips(Redraw redraw) const { return mPass == DrawPass::UncoveredOnly && redraw == Redraw::Opaque; }

    void item(Redraw redraw)
    {
        const bool opaque = redraw == Redraw::Opaque;
        mBlended = mBlended || !opaque;
        if (mPass == DrawPass::MarkOpaque)
            mGl->glStencilMask(opaque ? kAllStencilBits : 0);
    }

    // Whether a blended item was drawn in this run.
    bool drewBlended() const { return mBlended; }

private:
    QOpenGLFunctions_2_0* mGl;
    DrawPass mPass;
    bool mBlended = false;
};

// Back to the stencil state every other drawing expects, with every bit
// writable so that the next clear clears it.
void endPasses(QOpenGLFunctions_2_0* gl)
{
    gl->glDisable(GL_STENCIL_TEST);
    gl->glStencilMask(kAllStencilBits);
    gl->glStencilFunc(GL_ALWAYS, 0, kAllStencilBits);
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Frame state shared by the groups of one draw pass.
struct FrameUniforms {
    QMatrix4x4 mv;
    QMatrix4x4 mvp;
    QMatrix3x3 normal;
    QMatrix4x4 plane;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    QColor fogColour;
    int depthCue = 2;
    const float* lightDirections = nullptr;
    LightPreference lights[2];
};

void setCommon(CShaderProgram* p, const FrameUniforms& u, bool normal, bool lights)
{
    p->setUniformMat4(Zp5d::UniformModelViewMatrix, u.mv);
    p->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, u.mvp);
    if (normal)
        p->setUniformMat3(Zp5d::UniformNormalMatrix, u.normal);
    p->setUniformColor(Zp5d::UniformFogColor, u.fogColour);
    p->setUniformFloat(Zp5d::UniformFogEnd, u.farPlane * kFogEndFactor);
    p->setUniformFloat(Zp5d::UniformFogStart, u.nearPlane);
    if (!lights)
        return;
    const Zp5d::ShaderUniform ids[2][3] = {
        {Zp5d::UniformLight0Color, Zp5d::UniformLight0Intensity, Zp5d::UniformLight0Position},
        {Zp5d::UniformLight1Color, Zp5d::UniformLight1Intensity, Zp5d::UniformLight1Position},
    };
    for (int i = 0; i < 2; ++i) {
        p->setUniformColor(ids[i][0], u.lights[i].colour);
        p->setUniformFloat(ids[i][1], u.lights[i].intensity);
        const float* d = u.lightDirections + 3 * i;
        p->setUniformVec3(ids[i][2], QVector3D(d[0], d[1], d[2]));
    }
}

// Binds the program and draws the items that are present and not left out
// of the run; nothing at all when none is.
void drawGroup(const PassPrograms& programs, CShaderProgram* program, const FrameUniforms& u, bool normal,
               bool lights, const std::vector<GroupItem>& items, PassState& state)
{
    bool any = false;
    for (const GroupItem& item : items)
        any = any || (item.present && !state.skips(item.redraw));
    if (!any || !program)
        return;
    if (programs.bind)
        programs.bind(program);
    setCommon(program, u, normal, lights);
    for (const GroupItem& item : items) {
        if (!item.present || state.skips(item.redraw))
            continue;
        if (item.sliceMatrices) {
            program->setUniformMat4(Zp5d::UniformModelViewMatrix, u.mv * u.plane);
            program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, u.mvp * u.plane);
        } else {
            program->setUniformMat4(Zp5d::UniformModelViewMatrix, u.mv);
            program->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, u.mvp);
        }
        program->setUniformFloat(Zp5d::UniformFogEnable, fogOn(item.fog, u.depthCue) ? 1.0f : 0.0f);
        state.item(item.redraw);
        if (item.shared)
            item.draw(program);
        else
            drawUnit([&] { item.draw(program); });
    }
}

GroupItem modelItem(RenderModel* model, FogRule fog, Redraw redraw, bool slice = false)
{
    return {model && !model->isEmpty(), [model](CShaderProgram* p) { model->draw(p); }, fog, slice, redraw, true};
}

template <class R>
GroupItem rendererItem(R* renderer, void (R::*draw)(CShaderProgram*), FogRule fog, Redraw redraw, bool shown = true)
{
    return {shown && renderer && !renderer->isEmpty(), [renderer, draw](CShaderProgram* p) { (renderer->*draw)(p); },
            fog, false, redraw};
}

// The contour legend as the renderers read it, when it is one.
CContourLegend* contourLegendOf(Scene& scene) { return dynamic_cast<CContourLegend*>(scene.contourLegend()); }

} // namespace

QFont View::labelFont(int w, int h) { return Zp5d::scaledFont0012(w, h); }

float View::rayTubeRadius(int lineWidth) const
{
    return Zp3d::rayTubeRadius(mScene->structureBoundingBox(), lineWidth);
}

// A framebuffer object of the canvas's format: 8 samples as every view
// canvas, with a stencil beside the depth buffer for the second pass's mask.
QOpenGLFramebufferObject* View::newCanvas(int w, int h)
{
    static const QOpenGLFramebufferObjectFormat format = [] {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        f.setSamples(kCanvasSamples);
        f.setMipmap(false);
        return f;
    }();
    return new QOpenGLFramebufferObject(w, h, format);
}

bool PassTarget::isBound() const
{
    return mFramebuffer ? mFramebuffer->isBound() : mCanvas && mCanvas->isBound();
}

bool PassTarget::bind()
{
    return mFramebuffer ? mFramebuffer->bind() : mCanvas && mCanvas->bind();
}

bool PassTarget::hasStencil() const
{
    return mFramebuffer ? mFramebuffer->format().attachment() == QOpenGLFramebufferObject::CombinedDepthStencil
                        : mCanvas != nullptr;
}

bool View::canvasFits(int w, int h) const
{
    return mCanvas && mCanvas->isValid() && mCanvas->size().width() >= w && mCanvas->size().height() >= h;
}

void View::orderCanvas(int w, int h)
{
    Zp5d::CAbstractViewManager* manager = viewManager();
    Zp5d::CanvasMaker* maker = manager ? manager->canvasMaker() : nullptr;
    const QSize size(w, h);
    if (!maker || size.isEmpty() || canvasFits(w, h) || mCanvasOrder == size)
        return;
    forgetCanvasOrder();
    maker->order(size, kCanvasSamples);
    mCanvasOrder = size;
}

void View::forgetCanvasOrder()
{
    Zp5d::CAbstractViewManager* manager = viewManager();
    Zp5d::CanvasMaker* maker = manager ? manager->canvasMaker() : nullptr;
    if (maker && !mCanvasOrder.isEmpty())
        maker->forget(mCanvasOrder, kCanvasSamples);
    mCanvasOrder = QSize();
}

bool View::ensureFramebuffers(int w, int h, int waitMs)
{
    const QSize size(w, h);
    if (!mResolve || !mResolve->isValid() || mResolve->size() != size) {
        delete mResolve;
        mResolve = Zp5d::NewFramebufferRgb8NoDepth(w, h);
    }
    // A canvas at least as large serves: the frame goes into its corner,
    // and a view that shrinks (another opened beside it) makes none.
    if (canvasFits(w, h)) {
        forgetCanvasOrder();
        return true;
    }
    Zp5d::CAbstractViewManager* manager = viewManager();
    Zp5d::CanvasMaker* maker = manager ? manager->canvasMaker() : nullptr;
    std::unique_ptr<Zp5d::CanvasFramebuffer> canvas;
    if (maker) {
        orderCanvas(w, h);
        canvas = maker->take(size, kCanvasSamples, waitMs);
        if (!canvas && maker->isComing(size, kCanvasSamples))
            return false; // not made in time
        mCanvasOrder = QSize();
    }
    if (!canvas)
        canvas = std::make_unique<Zp5d::CanvasFramebuffer>(size, kCanvasSamples);
    delete mCanvas;
    mCanvas = canvas.release();
    return true;
}

void View::render()
{
    const int w = width();
    const int h = height();
    Zp5d::CAbstractViewManager* gl = viewManager();
    // Nothing to draw into before the view manager has laid the view out.
    if (!gl || w <= 0 || h <= 0) {
        setDirty(false);
        return;
    }
    // While the first frame is made in pieces, the background stands in,
    // once the framebuffers are made on a turn of their own.
    if (mStartingUp) {
        if (!mResolve)
            return;
        renderBackground(w, h);
        return;
    }
    ensureFramebuffers(w, h);
    beginCanvasFrame(w, h);
    if (mScene->structureObject() && !mScene->isHidden())
        renderScene(mCanvas, w, h);
    endCanvasFrame();
}

void View::beginCanvasFrame(int w, int h)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    mCanvas->bind();
    gl->glViewport(0, 0, w, h);
    gl->glEnable(GL_DITHER);
    gl->clearColor(preferenceBackgroundColor());
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void View::endCanvasFrame()
{
    mCanvas->release();
    canvasDrawn();
    setDirty(false);
    // One more increment per painted frame; the spin asks for the next one.
    if (mSpinning)
        mSpinning->spinStep();
}

void View::renderScene(PassTarget framebuffer, int w, int h)
{
    prepareRenderers(w, h);
    drawPasses(framebuffer, w, h);
    drawOverlays();
}

void View::drawPass(PassTarget framebuffer, int w, int h, int pass)
{
    // With a stencil the second run of the draw pass is masked to where it
    // can still change a sample; both runs draw the same items.
    if (!framebuffer.isNull() && !framebuffer.isBound())
        framebuffer.bind();
    if (!isMasked(framebuffer)) {
        drawScene(w, h);
        return;
    }
    // The masked second run draws only the blended items: without one in the
    // first run it is left out.
    if (pass == 0)
        mBlendedInFirstRun = drawScene(w, h, DrawPass::MarkOpaque);
    else if (mBlendedInFirstRun)
        drawScene(w, h, DrawPass::UncoveredOnly);
}

void View::endDrawPasses(PassTarget framebuffer)
{
    if (isMasked(framebuffer) && viewManager())
        endPasses(viewManager());
}

bool View::isMasked(PassTarget framebuffer) { return !framebuffer.isNull() && framebuffer.hasStencil(); }

void View::drawPasses(PassTarget framebuffer, int w, int h)
{
    for (int pass = 0; pass < 2; ++pass)
        drawPass(framebuffer, w, h, pass);
    endDrawPasses(framebuffer);
}

std::vector<TextLabel>& View::labelList(int list)
{
    if (mLabels)
        return mLabels->labels(list);
    mScratchLabels.clear();
    return mScratchLabels;
}

void View::prepareRenderers(int w, int h)
{
    Scene& s = *mScene;
    const bool all = s.sceneChanged();
    const QFont font = labelFont(w, h);
    const CDisplayMode* mode = s.displayMode();
    CObjectStruct* structure = s.structureObject();
    GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    const bool contours = mode && mode->isContourDisplayOn();
    const int colourType = mode ? mode->regionColorType() : -1;
    const bool coloured = contours || colourType == 0 || colourType == 1;
    bool changed = false;
    auto clearList = [this](int list) {
        if (mLabels)
            mLabels->clearList(list);
    };

    // 1. Axes.
    CObjectAxisContainer* axes = s.axes();
    if ((axes && axes->isModified()) || all) {
        changed = true;
        if (mAxisLines)
            mAxisLines->Clear();
        if (mAxisCylinders)
            mAxisCylinders->Clear();
        clearList(AxisLabels);
        if (axes) {
            const BoundingBox box = s.structureBoundingBox();
            if (box.empty) {
                axes->clearFitted();
            } else {
                axes->fit(box);
                std::vector<CObject*> lines, cylinders;
                for (CObject* child : axes->axes()) {
                    auto* axis = dynamic_cast<CObjectAxis*>(child);
                    if (!axis || axis->isHidden())
                        continue;
                    if (axis->drawMode() == 0)
                        lines.push_back(axis);
                    else if (axis->drawMode() == 1)
                        cylinders.push_back(axis);
                }
                for (CObject* axis : lines)
                    if (mAxisLines)
                        mAxisLines->BuildLines(axis, font, labelList(AxisLabels));
                for (CObject* axis : cylinders)
                    if (mAxisCylinders)
                        mAxisCylinders->BuildCylinders(axis, font, labelList(AxisLabels));
            }
            axes->setModified(false);
        }
    }

    // 2. Region legend.
    CObjectLegend* regionLegend = s.regionLegend();
    if ((regionLegend && regionLegend->isModified()) || all) {
        changed = true;
        if (mLegends)
            mLegends->DeleteQuad(RegionLegendQuad);
        if (regionLegend) {
            auto* legend = dynamic_cast<CRegionLegend*>(regionLegend);
            if (legend && (colourType == 0 || colourType == 1)) {
                legend->updateFromStructure(w, h, colourType, structure);
                if (mLegends)
                    mLegends->Build(RegionLegendQuad, legend, w, h);
            } else {
                regionLegend->setAvailable(false);
            }
            regionLegend->setModified(false);
        }
    }

    // 3. Contour legend.
    CObjectLegend* contourObject = s.contourLegend();
    if ((contourObject && contourObject->isModified()) || all) {
        changed = true;
        if (mLegends)
            mLegends->DeleteQuad(ContourLegendQuad);
        if (contourObject) {
            auto* legend = dynamic_cast<CContourLegend*>(contourObject);
            const int i = mode ? CDisplayMode::contouredImpurityId(*mode, geometry) : -1;
            if (!legend || !contours || i < 0 || !geometry || size_t(i) >= geometry->impurities.size()) {
                contourObject->setAvailable(false);
            } else {
                const GDBImpurity& impurity = *geometry->impurities[size_t(i)];
                const int mapping = mode->contourMappingType();
                const bool logarithmic = mapping == 1 || (mapping == 2 && impurity.logarithmic);
                const int scope = mode->contourLimitSelectType();
                const double minimum =
                    mode->autoMinLimit() ? structure->impurityMinimum(i, scope) : mode->minImpurityValue();
                const double maximum =
                    mode->autoMaxLimit() ? structure->impurityMaximum(i, scope) : mode->maxImpurityValue();
                mContourQuantityId = impurity.index;
                if (mode->contourType() == 0)
                    legend->updateContinuous(w, h, impurity, minimum, maximum, logarithmic, mode->contourPaletteType(),
                                             mode->autoMinLimit());
                else
                    legend->updateBanded(w, h, impurity, minimum, maximum, logarithmic, mode->contourPaletteType(),
                                         mode->contourNbrOfColors(), mode->autoMinLimit());
                if (mLegends)
                    mLegends->Build(ContourLegendQuad, legend, w, h);
            }
            contourObject->setModified(false);
        }
    }

    // 4. Vector legend.
    CObjectLegend* vectorObject = s.vectorLegend();
    if ((vectorObject && vectorObject->isModified()) || all) {
        changed = true;
        if (mLegends)
            mLegends->DeleteQuad(VectorLegendQuad);
        if (vectorObject) {
            auto* legend = dynamic_cast<CVectorLegend*>(vectorObject);
            CObjectVectorSet* vectors = structure ? structure->vectorSet() : nullptr;
            QString quantity;
            const bool shown = legend && vectors && !vectors->isHidden() && vectors->hasSamples() &&
                               !(quantity = vectors->quantityName()).isEmpty() && mode &&
                               mode->isVectorDisplayOn() && vectors->paletteType() != kFixedColourPalette;
            if (shown) {
                legend->update(w, h, vectors, quantity);
                if (mLegends)
                    mLegends->Build(VectorLegendQuad, legend, w, h);
            } else {
                vectorObject->setAvailable(false);
            }
            vectorObject->setModified(false);
        }
    }

    // 5. Title.
    CObjectTitle* title = s.title();
    if ((title && title->isModified()) || all) {
        changed = true;
        if (mTitle)
            mTitle->Clear();
        if (title) {
            if (title->isShownInBrowser() && mTitle)
                mTitle->Build(title, Zp5d::scaledFont0020(w, h), w, h);
            title->setModified(false);
        }
    }

    // 6. Rulers.
    CObjectRulerContainer* rulers = s.rulers();
    if ((rulers && rulers->isModified()) || all) {
        changed = true;
        if (mRulers)
            mRulers->Clear();
        clearList(RulerLabels);
        if (rulers) {
            for (CObject* child : rulers->rulers())
                if (auto* ruler = dynamic_cast<CObjectRuler*>(child); ruler && ruler->ticksOutOfDate())
                    ruler->computeTicks();
            for (CObject* child : rulers->rulers()) {
                if (!mRulers)
                    break;
                auto* ruler = dynamic_cast<CObjectRuler*>(child);
                mRulers->Build(child);
                mRulers->AddLabels(child, font, ruler ? ruler->labelColor() : QColor(), labelList(RulerLabels));
            }
            rulers->setModified(false);
        }
    }

    // 7. Cut plane: its frame and the slice. A hidden tool keeps its mark, so
    // this runs (and leaves both empty) on every frame until it is shown.
    CObjectCutplaneTool* tool = s.cutplaneTool();
    if ((tool && tool->isModified()) || all) {
        changed = true;
        if (mCutplaneFrame)
            mCutplaneFrame->Clear();
        if (mSlice)
            mSlice->Clear();
        clearList(CutPlaneLabels);
        if (tool && !tool->isHidden()) {
            tool->Update();
            tool->PlaceArrows(tool->corner(0), tool->corner(1), tool->corner(3));
            if (mCutplaneFrame)
                mCutplaneFrame->BuildCutplaneFrame(tool, font, labelList(CutPlaneLabels));
            tool->setModified(false);
            Slice* slice = s.slice();
            if (slice && !slice->hidden && slice->planar && coloured && mSlice) {
                mSlice->planeMatrix() = SlicePlaneMatrix(*slice->planar);
                mSlice->Build(slice, contourLegendOf(s), mContourQuantityId, *mode);
            }
        }
    }

    // 8. Refinement boxes.
    if (s.cuboidsChanged()) {
        changed = true;
        if (mRefinementBoxes) {
            mRefinementBoxes->Clear();
            if (geometry)
                mRefinementBoxes->BuildRefinementBoxes(*geometry, mCuboidLevel, mResolutionLevel);
        }
        s.setCuboidsChanged(false);
    }

    // 9. Markers.
    CObjectMarkerContainer* markers = s.markers();
    if ((markers && markers->isModified()) || all) {
        changed = true;
        if (mMarkers)
            mMarkers->Clear();
        clearList(MarkerLabels);
        if (markers) {
            if (mMarkers)
                for (CObject* marker : markers->markers())
                    mMarkers->BuildMarker(marker, structure, font, labelList(MarkerLabels));
            markers->setModified(false);
        }
    }

    // 10. Probe cursor.
    ProbeMarker* probe = s.probeMarker();
    if (!probe || probe->dirty || all) {
        if (mProbeCursor)
            mProbeCursor->Clear();
        if (probe) {
            changed = true;
            if (probe->valid && !probe->hidden && mProbeCursor)
                mProbeCursor->BuildProbeCursor(*probe);
            probe->dirty = false;
        }
    }

    // 11. The structure: regions, rays, vectors, isosurfaces, lights.
    if (s.regionsChanged() || all) {
        changed = true;
        if (mRegion)
            mRegion->clear();
        for (LineSetRenderer* r : {mRayLines, mRayTubes})
            if (r)
                r->Clear();
        for (VectorSetRenderer* r : {mVectorLines, mVectorCylinders})
            if (r)
                r->Clear();
        if (mIsosurfaces)
            mIsosurfaces->Clear();
        clearList(RegionLabels);

        if (structure && mode && !structure->isHidden() && coloured && mRegion) {
            const bool clip = tool && !tool->isHidden();
            mRegion->Build(*structure, contourLegendOf(s), mContourQuantityId, *mode, clip, font,
                           mLabels ? &mLabels->labels(RegionLabels) : nullptr);
        }

        CObjectRayContainer* rays = structure ? structure->rayContainer() : nullptr;
        if (rays && rays->isShownInBrowser() && mode && mode->isRayTraceDisplayOn()) {
            std::vector<CObjectRayTrace*> lines, tubes;
            for (CObjectRayTrace* ray : rays->traces()) {
                if (ray->isHidden() || ray->segmentCount() == 0)
                    continue;
                if (ray->drawMode() == 0)
                    lines.push_back(ray);
                else if (ray->drawMode() == 1)
                    tubes.push_back(ray);
            }
            for (CObjectRayTrace* ray : lines)
                if (mRayLines)
                    mRayLines->BuildRayLine(ray);
            for (CObjectRayTrace* ray : tubes)
                if (mRayTubes)
                    mRayTubes->BuildRayTube(ray, rayTubeRadius(ray->lineWidth()));
        }

        CObjectVectorSet* vectors = structure ? structure->vectorSet() : nullptr;
        if (vectors && mode && mode->isVectorDisplayOn() && !vectors->isHidden() && vectors->hasSamples()) {
            if (vectors->vectorDrawMode() == 0 && mVectorLines)
                mVectorLines->BuildLines(vectors);
            else if (vectors->vectorDrawMode() == 1 && mVectorCylinders)
                mVectorCylinders->BuildCylinders(vectors);
        }

        CObjectIsosurfaceContainer* isosurfaces = structure ? structure->isosurfaceContainer() : nullptr;
        if (mIsosurfaces && mode) {
            const QColor meshColour = preferenceMeshColor();
            const int m = preferenceMeshWidth();
            auto build = [&](CObjectIsosurface* iso, int drawMode) {
                if (drawMode == 1)
                    mIsosurfaces->BuildMesh(iso, iso->colour(), meshColour, m, m + 3);
                else if (drawMode == 2)
                    mIsosurfaces->BuildFacesAndMesh(iso, iso->colour(), meshColour, meshColour, m, m + 3);
                else
                    mIsosurfaces->BuildFaces(iso, iso->colour(), meshColour, m + 3);
            };
            if (isosurfaces && isosurfaces->isShownInBrowser() && mode->isIsosurfaceDisplayOn())
                for (CObjectIsosurface* iso : isosurfaces->isosurfaces())
                    if (!iso->isHidden())
                        build(iso, iso->drawMode());
            // The preview shows what the isosurface dialog is about to add,
            // in the dialog's draw mode, whether added ones are shown or not.
            if (CObjectIsosurface* preview = s.previewIsosurface(); preview && !preview->isHidden())
                build(preview, mode->isosurfaceDrawMode());
        }

        ComputeLightDirections(s.lightDirections());
    }

    // 12. The rubber band, and the labels when a list changed.
    if (mRubberBand)
        mRubberBand->Update(w, h);
    if (mLabels && mLabels->isDirty())
        mLabels->Update(QColor());

    // 13.
    if (changed && mBrowser)
        mBrowser->Rebuild();

    // 14.
    s.setSceneChanged(false);
    s.setCuboidsChanged(false);
    s.setRegionsChanged(false);
}

bool View::drawScene(int w, int h, DrawPass pass)
{
    Zp5d::CAbstractViewManager* gl = viewManager();
    if (!gl)
        return false;
    Scene& s = *mScene;
    const int coordinateType = s.coordinateType();

    FrameUniforms u;
    u.mv = s.camera().modelViewMatrix(coordinateType);
    BoundingBox box = s.sceneBoundingBox();
    if (!box.empty)
        box.transform(u.mv);
    s.projection().fitPlanes(box);
    u.mvp = s.projection().matrix() * u.mv;
    u.normal = u.mv.normalMatrix();
    u.nearPlane = s.projection().nearPlane;
    u.farPlane = s.projection().farPlane;
    u.fogColour = preferenceBackgroundColor();
    u.depthCue = preferenceDepthCue();
    u.lightDirections = s.lightDirections();
    u.lights[0] = preferenceLight(0);
    u.lights[1] = preferenceLight(1);
    if (mSlice)
        u.plane = mSlice->planeMatrix();

    gl->glFrontFace(coordinateType == 1 ? GL_CW : GL_CCW);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glDisable(GL_LINE_SMOOTH);
    gl->glDisable(GL_POLYGON_SMOOTH);

    const PassPrograms programs = passPrograms();
    // While the cut-plane window is shown, rays and the 3D vector set are left out.
    const bool raysAndVectors = !isActionChecked(44);
    RenderModel* none = nullptr;
    auto region = [this, none](int kind) { return mRegion ? mRegion->model(kind) : none; };
    auto slice = [this, none](int kind) { return mSlice ? mSlice->model(kind) : none; };

    PassState state(gl, pass);
    constexpr Redraw opaque = Redraw::Opaque;

    // 1. Lines and points.
    drawGroup(programs, programs.passThrough, u, false, false,
              {rendererItem(mAxisLines, &AxesRenderer::DrawLines, NoFog, opaque),
               rendererItem(mProbeCursor, &LineSetRenderer::Draw, NoFog, opaque),
               modelItem(region(RegionLineModel), LineFog, opaque), modelItem(region(RegionPointModel), LineFog, opaque),
               rendererItem(mMarkers, &MarkerRenderer::Draw, LineFog, opaque),
               rendererItem(mCutplaneFrame, &MarkerRenderer::DrawCutplaneFrame, LineFog, opaque),
               rendererItem(mRefinementBoxes, &LineSetRenderer::DrawRefinementBoxes, LineFog, opaque),
               rendererItem(mRayLines, &LineSetRenderer::Draw, LineFog, opaque, raysAndVectors),
               rendererItem(mVectorLines, &VectorSetRenderer::DrawLines, LineFog, opaque, raysAndVectors),
               modelItem(slice(SliceVectorLinesModel), LineFog, opaque),
               modelItem(slice(SliceLineModel), LineFog, opaque, true),
               modelItem(slice(SlicePointModel), LineFog, opaque, true)},
              state);

    // 2. Blended lines and points.
    drawGroup(programs, programs.colorVaryingPassThrough, u, true, false,
              {modelItem(region(RegionBlendedLineModel), LineFog, opaque),
               modelItem(region(RegionContourPointModel), LineFog, opaque),
               modelItem(slice(SliceBlendedLineModel), LineFog, opaque, true),
               modelItem(slice(SliceContourPointModel), LineFog, opaque, true)},
              state);

    // 3. Lit surfaces.
    GroupItem isoFaces{mIsosurfaces && mIsosurfaces->hasFaces(),
                       [this](CShaderProgram* p) { mIsosurfaces->DrawFaces(p); }, SurfaceFog, false, opaque};
    GroupItem isoLines{mIsosurfaces && mIsosurfaces->hasLines(),
                       [this](CShaderProgram* p) { mIsosurfaces->DrawLines(p); }, LineFog, false, opaque};
    drawGroup(programs, programs.regionLighting, u, true, true,
              {rendererItem(mAxisCylinders, &AxesRenderer::DrawCylinders, NoFog, opaque),
               rendererItem(mRulers, &RulerRenderer::Draw, SurfaceFog, opaque),
               modelItem(region(RegionSolidModel), SurfaceFog, opaque), isoFaces, isoLines,
               rendererItem(mRayTubes, &LineSetRenderer::DrawTubes, SurfaceFog, opaque, raysAndVectors),
               rendererItem(mVectorCylinders, &VectorSetRenderer::DrawCylinders, SurfaceFog, opaque, raysAndVectors),
               modelItem(slice(SliceVectorCylindersModel), SurfaceFog, opaque),
               modelItem(slice(SliceSolidModel), SurfaceFog, opaque, true)},
              state);

    // 4. Blended lit surfaces.
    drawGroup(programs, programs.colorVaryingRegionLighting, u, true, true,
              {modelItem(region(RegionBlendedSolidModel), SurfaceFog, opaque),
               modelItem(slice(SliceBlendedSolidModel), SurfaceFog, opaque, true)},
              state);

    // 5. The slice texture: an opaque, depth-tested quad.
    if (RenderModel* texture = slice(SliceTextureModel);
        texture && !texture->isEmpty() && programs.texture && !state.skips(opaque)) {
        if (programs.bind)
            programs.bind(programs.texture);
        programs.texture->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, u.mvp * u.plane);
        programs.texture->setUniformInt(Zp5d::UniformTextureUnit, kSliceTextureUnit);
        state.item(opaque);
        drawUnit([&] { texture->draw(programs.texture); });
    }

    // 6. Labels: the program is bound in every pass.
    if (programs.billboard) {
        if (programs.bind)
            programs.bind(programs.billboard);
        programs.billboard->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, u.mvp);
        programs.billboard->setUniformVec2(Zp5d::UniformTextureScale, QVector2D(2.0f / float(w), 2.0f / float(h)));
        programs.billboard->setUniformInt(Zp5d::UniformTextureUnit, kLabelTextureUnit);
        if (mLabels && mLabels->hasTexture()) {
            state.item(Redraw::Blended);
            drawUnit([&] { mLabels->Draw(); });
        }
    }

    // 7. and 8. Transparent surfaces, last: they write no depth.
    drawGroup(programs, programs.regionLighting, u, true, true,
              {modelItem(region(RegionTransparentSolidModel), SurfaceFog, Redraw::Blended)}, state);
    drawGroup(programs, programs.colorVaryingRegionLighting, u, true, true,
              {modelItem(region(RegionTransparentBlendedSolidModel), SurfaceFog, Redraw::Blended)}, state);
    return state.drewBlended();
}

void View::drawOverlays()
{
    const PassPrograms programs = passPrograms();
    Zp5d::CAbstractViewManager* gl = viewManager();
    if (!programs.texture || !gl)
        return;
    if (programs.bind)
        programs.bind(programs.texture);
    programs.texture->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mScene->projection().overlayMatrix);
    programs.texture->setUniformInt(Zp5d::UniformTextureUnit, kLabelTextureUnit);
    gl->glFrontFace(GL_CCW);
    if (mLegends)
        mLegends->Draw(programs.texture);
    if (mTitle)
        mTitle->Draw(programs.texture);
    if (mRubberBand)
        mRubberBand->Draw(programs.texture);
}

void View::clearRubberBand()
{
    if (!mRubberBand)
        return;
    if (viewManager())
        viewManager()->makeGLContextCurrent();
    mRubberBand->setOn(false);
    mRubberBand->release();
}

QImage View::renderImage(int w, int h)
{
    const QImage image = renderOffscreen(*this, w, h, preferenceBackgroundColor());
    if (image.isNull()) {
        Zp5d::reportError(Zp5d::Errors::cannotGrabOpenGLBuffer());
        return QImage();
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace Zp3d
