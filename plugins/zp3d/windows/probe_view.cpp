/*
 * Draws one probed cell by itself, with its nodes, cursor and title, under a camera separate from
 * the 3D view's. Setting a probe copies its data, copies the view's scaling, frames the cell and
 * marks the scene dirty; the next paint rebuilds the renderers from those copies, fits the
 * clipping planes and draws pass by pass. The dirty flag is shared by all of this: setters raise
 * it and a completed draw lowers it. Mouse events are turned to count y from the bottom, held back
 * until they amount to a drag, and then given to the controller, which reaches the camera through
 * the access functions. Depth picking runs the same drawing code into an offscreen buffer.
 */
#include <zp3d/windows/probe_view.h>

#include <zp3d/view/view3d.h>
#include <zp3d/view/view_services.h>

#include <zp3d/render/geometry_utils.h>
#include <zp3d/render/line_set.h>
#include <zp3d/render/probe_region.h>
#include <zp3d/render/render_labels.h>
#include <zp3d/render/render_preferences.h>
#include <zp3d/render/render_title.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>

#include <framework/journal/journal.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/settings/scene3d.h>
#include <framework/views/shaderlibrary.h>
#include <framework/views/shaderprogram.h>

#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QVector2D>

#include <cmath>

namespace Zp3d {

namespace {

using Zp5d::CShaderProgram;

// The depth cue ends a little beyond the far plane, as in the 3D view.
constexpr float kFogEndFactor = 1.1f;
// The texture unit the labels and the title are drawn from.
constexpr int kLabelTextureUnit = 4;
// The planes of a scene without a box.
constexpr float kEmptyNear = 0.05f;
constexpr float kEmptyFar = 50.0f;
// The probe cursor's box reaches this many radii from the probe point.
constexpr double kCursorBoxShare = 1.2;
// Degrees to radians, as the camera computes it.
constexpr double kDegreesToRadians = M_PI / 180.0;

// The coordinate-system "Type" preference when "Selection" asks for it, else -1.
int chosenHandedness()
{
    auto& prefs = Zp5d::Settings::CCoordinateSystem::instance();
    if (!prefs.selection().key().isEmpty() && prefs.selection().value() == Zp5d::Settings::CCoordinateSystem::UserDefined)
        return int(prefs.type().value());
    // A negative result makes the chosen >= 0 test in FrameCell fail, so the scene's own
    // handedness is used.
    return -1;
}

Zp5d::Journal::CJournal* journalOf(View* view) { return view ? view->journal() : nullptr; }

// Sets the uniforms the line and region passes have in common; the program must already be bound.
// The fog range follows the planes of this draw: a far plane of 50 puts the fog end at 55.
void setCommon(CShaderProgram* p, const QMatrix4x4& mv, const QMatrix4x4& mvp, float nearPlane, float farPlane)
{
    p->setUniformMat4(Zp5d::UniformModelViewMatrix, mv);
    p->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp);
    p->setUniformColor(Zp5d::UniformFogColor, preferenceBackgroundColor());
    p->setUniformFloat(Zp5d::UniformFogStart, nearPlane);
    p->setUniformFloat(Zp5d::UniformFogEnd, farPlane * kFogEndFactor);
    p->setUniformFloat(Zp5d::UniformFogEnable, 0.0f);
}

// Reads six floats, three for each light: light 0 from directions[0..2], light 1 from
// directions[3..5]. The normal matrix is the inverse transpose of the model-view's 3x3 part, which
// keeps normals perpendicular to their faces when the axes are scaled unequally.
void setLights(CShaderProgram* p, const QMatrix4x4& mv, const float* directions)
{
    p->setUniformMat3(Zp5d::UniformNormalMatrix, mv.normalMatrix());
    const Zp5d::ShaderUniform ids[2][3] = {
        {Zp5d::UniformLight0Color, Zp5d::UniformLight0Intensity, Zp5d::UniformLight0Position},
        {Zp5d::UniformLight1Color, Zp5d::UniformLight1Intensity, Zp5d::UniformLight1Position},
    };
    for (int i = 0; i < 2; ++i) {
        const LightPreference light = preferenceLight(i);
        p->setUniformColor(ids[i][0], light.colour);
        p->setUniformFloat(ids[i][1], light.intensity);
        const float* d = directions + 3 * i;
        p->setUniformVec3(ids[i][2], QVector3D(d[0], d[1], d[2]));
    }
}

} // namespace

// ---------------------------------------------------------------- mouse access

int MouseAccess<ProbeView>::width(ProbeView& v) { return v.width(); }
int MouseAccess<ProbeView>::height(ProbeView& v) { return v.height(); }
// Hands out a reference, so a mouse mode changes the scene's camera in place; the change shows
// only after a repaint.
QMatrix4x4& MouseAccess<ProbeView>::viewMatrix(ProbeView& v) { return v.scene().viewMatrix; }
float MouseAccess<ProbeView>::zoom(ProbeView& v) { return v.scene().projection.zoom; }
void MouseAccess<ProbeView>::setZoom(ProbeView& v, float zoom) { v.scene().projection.zoom = zoom; }
QMatrix4x4 MouseAccess<ProbeView>::projection(ProbeView& v) { return v.scene().projection.matrix(); }
// The pixel's y must count from the bottom, as in the positions that flipped produces. Each call
// renders the scene once, so it costs about as much as a paint.
QVector3D MouseAccess<ProbeView>::depthAtPixel(ProbeView& v, const QPoint& pixel)
{
    return v.PickDepth(pixel.x(), pixel.y());
}
// Here the structure is just the probed cell together with its cursor.
BoundingBox MouseAccess<ProbeView>::structureBox(ProbeView& v) { return v.scene().Bounds(); }
QMatrix4x4 MouseAccess<ProbeView>::modelView(ProbeView& v) { return v.scene().modelView(); }
void MouseAccess<ProbeView>::repaint(ProbeView& v) { v.update(); }
// The pointer is stored without ownership and paintGL steps it after each frame; null ends the
// spin.
void MouseAccess<ProbeView>::setSpinning(ProbeView& v, Mouse* mode) { v.setSpinMode(mode); }
Primitive2D* MouseAccess<ProbeView>::overlayAt(ProbeView& v, const QPoint& pixel) { return v.titleAt(pixel); }

// ---------------------------------------------------------------- scene

ProbeScene::ProbeScene(ProbeView* view)
    : mView(view), mTitle(std::make_unique<CTitleObject>(preferenceForegroundColor(), nullptr))
{
}

// Defined here because the header only declares CTitleObject, and a unique_ptr can destroy only a
// complete type.
ProbeScene::~ProbeScene() = default;

// Looked up through the source view on every call instead of being kept, so it becomes null as
// soon as the source does. A legend of another type also gives null.
const CContourLegend* ProbeScene::contourLegend() const
{
    Scene* scene = mSource ? mSource->scene() : nullptr;
    return scene ? dynamic_cast<const CContourLegend*>(scene->contourLegend()) : nullptr;
}

// Dropping the copies leaves no cell, so the paint requested here only clears to the background.
void ProbeScene::sourceGone()
{
    SetProbe(nullptr);
    if (mView)
        mView->update();
}

void ProbeScene::SetProbe(const ProbeState* probe)
{
    // The old copies go first, so a null probe or one without a cell simply stops here with an
    // empty scene.
    mData.clear();
    mSource = nullptr;
    if (probe && probe->cell) {
        Zp5d::Journal::CRecordingPause pause(journalOf(probe->view));
        mData.take(*probe);
        if (!probe->marker) {
            mData.marker.reset();
        } else {
            const BoundingBox box = CellBounds();
            // The cursor is sized to the cell and not to the structure: its radius is a fixed
            // share of the widened box's radius. An empty box gives radius 0 and an invalid
            // marker, which Bounds and Render both leave out.
            const double radius = box.empty ? 0.0 : ProbeViewData::kMarkerShare * box.radius();
            if (radius != mData.marker->size) {
                mData.marker->size = radius;
                mData.marker->dirty = true;
            }
            mData.marker->valid = !box.empty;
        }
        // Must come before FrameCell, which measures the cell with this scaling and builds the
        // view matrix from it.
        CopyViewScaling(probe->view);
        mSource = probe->view;
        // The handedness the cell is framed with must be the one it is drawn
        // with, or a left-handed cell would be drawn off-centre in z.
        if (probe->view && probe->view->scene())
            handedness = probe->view->scene()->coordinateType();
    }
    titleText = mData.cell ? QStringLiteral("Element of ") + mData.cell->name : QString();
    subtitleText = QString();
    mTitle->setDefaultTitle(titleText);
    mTitle->setDefaultSubtitle(subtitleText);
    // Needs the cell, the scaling and the handedness set above. It runs for an emptied scene too,
    // where it only resets the view matrix.
    FrameCell();
    UpdateFromView(probe ? probe->view : nullptr);
    dirty = true;
}

void ProbeScene::UpdateFromView(View* view)
{
    // Without a view or a scene the last display settings stay as they are and only a redraw is
    // asked for.
    if (!view || !view->scene()) {
        dirty = true;
        return;
    }
    Zp5d::Journal::CRecordingPause pause(journalOf(view));
    Scene& scene = *view->scene();
    handedness = scene.coordinateType();
    // An active contour display wins over region colouring. With contours on, type 0 gives
    // continuous bands and any other type stepped ones; with contours off, colour type 1 colours
    // by region, 0 by material, and the rest draw no region style.
    if (const CDisplayMode* mode = scene.displayMode()) {
        drawMode = mode->drawMode();
        regionColourType = mode->regionColorType();
        contourType = mode->contourType();
        if (mode->isContourDisplayOn())
            regionStyle = contourType == 0 ? CRenderProbeRegion::ModeContinuous : CRenderProbeRegion::ModeStepped;
        else if (regionColourType == 1)
            regionStyle = CRenderProbeRegion::ModeRegion;
        else if (regionColourType == 0)
            regionStyle = CRenderProbeRegion::ModeMaterial;
        else
            regionStyle = CRenderProbeRegion::ModeNone;
    }
    // The quantity is kept by the widget and not by the scene; Render passes it on when it builds
    // the region.
    mView->setContouredQuantity(view->contourQuantityId());
    if (mData.cell)
        mData.cell->drawMode = drawMode;
    // Only a real change of the hidden flag marks the marker for rebuilding. Both cursors must
    // exist: the copy here and the one in the 3D view's scene.
    if (mData.marker && scene.probeMarker() && mData.marker->hidden != scene.probeMarker()->hidden) {
        mData.marker->hidden = scene.probeMarker()->hidden;
        mData.marker->dirty = true;
    }
    dirty = true;
}

// Only the upper bound moves. A flat cell with minZ = maxZ = 2 gets maxZ = 2 + 1e-6, so no extent
// is zero when the cursor radius or the clipping planes are derived from the box.
BoundingBox ProbeScene::CellBounds() const
{
    if (!mData.cell)
        return BoundingBox();
    BoundingBox box = mData.cell->boundingBox();
    if (box.empty)
        return box;
    if (box.maxX - box.minX < kMinExtent)
        box.maxX = box.minX + kMinExtent;
    if (box.maxY - box.minY < kMinExtent)
        box.maxY = box.minY + kMinExtent;
    if (box.maxZ - box.minZ < kMinExtent)
        box.maxZ = box.minZ + kMinExtent;
    return box;
}

// DrawCell fits the near and far planes to this box, so a cursor that sticks out of the cell is
// not cut off by them.
BoundingBox ProbeScene::Bounds() const
{
    BoundingBox box = CellBounds();
    if (mData.marker && mData.marker->valid)
        box.unite(mData.marker->boundingBox());
    return box;
}

// Takes the upper 3x3 part of the model matrix and leaves out the translation, because FrameCell
// centres the cell itself. Without a view or scene the scaling stays identity.
void ProbeScene::CopyViewScaling(View* view)
{
    scaling.setToIdentity();
    if (!view || !view->scene())
        return;
    const QMatrix4x4& model = view->scene()->camera().modelMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scaling(r, c) = model(r, c);
}

void ProbeScene::FrameCell()
{
    // Also discards any turning or moving done with the mouse, so each new probe starts from the
    // straight view.
    viewMatrix.setToIdentity();
    if (!mData.cell)
        return;
    const BoundingBox box = mData.cell->boundingBox();
    if (box.empty)
        return;
    const Point3d c = box.center();
    const int chosen = chosenHandedness();
    const int h = chosen >= 0 ? chosen : handedness;
    modelMatrix.setToIdentity();
    // For handedness 1 modelView negates z but not the z translation, so the shift must have the
    // opposite sign to centre the cell. With a centre at z = 3 the mirrored point is -3, and +3
    // brings it to 0; otherwise 3 - 3 = 0.
    modelMatrix.translate(float(-c.x), float(-c.y), float(h == 1 ? c.z : -c.z));

    BoundingBox b = box;
    b.transform(scaling * modelMatrix);
    const double width = b.maxX - b.minX;
    const double height = b.maxY - b.minY;
    const double depth = b.maxZ - b.minZ;
    const double aspect = double(projection.aspect);
    // Finds the view height that fits both dimensions with the margin. A 4 by 2 cell at aspect 1
    // is limited by its width, 4 * 1.33 = 5.32; at aspect 3 by its height, 2 * 1.33 = 2.66. Zero
    // height makes the ratio infinite and picks the width.
    double size = aspect < width / height ? width * kFrameMargin / aspect : height * kFrameMargin;
    // Written as a negation so that NaN is caught as well as zero; either one would spoil the
    // distance computed below.
    if (!(size > 0.0))
        size = kMinExtent;
    projection.height = float(size);
    // Half the depth is added so that the size fits at the cell's front face and not at its
    // centre. With a 90 degree angle, size 2 and depth 4 the distance is 2 / (2 * 1) + 2 = 3.
    const double distance = size / (2.0 * std::tan(preferenceFovy() * kDegreesToRadians / 2.0)) + depth / 2.0;
    QMatrix4x4 back;
    back.translate(0.0f, 0.0f, float(-distance));
    // The scaling applies first, about the centred cell, and the camera then moves back by the
    // unscaled distance.
    viewMatrix = back * scaling;
}

// The mirroring is done on a copy, so modelMatrix stays as FrameCell left it. Only the z scale
// element is negated; FrameCell chooses the sign of the translation to suit.
QMatrix4x4 ProbeScene::modelView() const
{
    QMatrix4x4 model = modelMatrix;
    if (handedness == 1)
        model(2, 2) = -model(2, 2);
    return viewMatrix * model;
}

// ---------------------------------------------------------------- view

ProbeView::ProbeView(QWidget* parent)
    : Zp5d::GLSurfaceWidget(parent), mController(std::make_unique<ProbeMouseController<ProbeView>>(this)),
      mScene(std::make_unique<ProbeScene>(this))
{
}

// The renderers must go while this widget's context is current, which is no longer so once the
// members are destroyed after this body. The controller goes first, as it was given a pointer to
// this view.
ProbeView::~ProbeView()
{
    makeCurrent();
    mController.reset();
    mPress.reset();
    deleteRenderers();
    doneCurrent();
}

// The caller must have made the context current. Render and PickDepth take a null line set to mean
// that no renderer exists.
void ProbeView::deleteRenderers()
{
    mLineSet.reset();
    mRegion.reset();
    mTitle.reset();
    mLabels.reset();
}

void ProbeView::initializeGL()
{
    initializeOpenGLFunctions();
    // A probe view opened before any 3D view drew still needs the programs;
    // contexts are shared, so the view manager's library serves otherwise.
    if (!Zp5d::ShaderLibrary::instance())
        Zp5d::ShaderLibrary::build(this);
    deleteRenderers();
    mLineSet = std::make_unique<CRenderLineSet>(this);
    mRegion = std::make_unique<CRenderProbeRegion>(this);
    mTitle = std::make_unique<CRenderTitle>(this);
    mLabels = std::make_unique<CRenderLabels>(this);
}

// The title is laid out for a given pixel size, so a resize must rebuild it. The cell is not
// framed again: the view height chosen at the last probe stays and only the aspect changes.
void ProbeView::resizeGL(int w, int h)
{
    mScene->dirty = true;
    mScene->title()->setModified(true);
    // A window collapsed to no height keeps a usable aspect.
    mScene->projection.aspect = float(w) / float(h > 0 ? h : 1);
    QMatrix4x4 screen;
    // One unit is one pixel with the origin at the bottom left, the same coordinates flipped gives
    // to mouse positions.
    screen.ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    mScene->projection.overlayMatrix = screen;
}

void ProbeView::paintGL()
{
    Render();
    // The spin advances here and not in Render, so that the extra render made by PickDepth does
    // not turn the cell.
    if (mSpin)
        mSpin->spinStep();
}

void ProbeView::Render()
{
    const int w = width();
    const int h = height();
    ProbeScene& s = *mScene;
    // The four renderers are created and deleted together, so testing the line set answers for all
    // of them.
    if (s.cell() && mLineSet) {
        CTitleObject* title = s.title();
        // The title has a modified flag of its own, so moving it does not rebuild the cell's
        // geometry.
        if (title->isModified() || s.dirty) {
            mTitle->Clear();
            if (!title->isHidden() && (!title->displayedTitle().isEmpty() || !title->displayedSubtitle().isEmpty()))
                mTitle->Build(*title, Zp5d::scaledFont0020(w, h), w, h);
            title->setModified(false);
        }
        if (s.dirty) {
            mLineSet->Clear();
            mRegion->clear();
            mLabels->clearList(AuxiliaryLabels);
            // The node labels are built along with the region, so they vanish when the style is 0.
            // They count from 1 in the order of the copied cell's nodes.
            if (s.regionStyle != 0) {
                mRegion->Build(s.cell(), s.contourLegend(), mContouredQuantity, s.regionColourType, s.regionStyle);
                const QFont font = Zp5d::fixedFont80();
                const QColor colour = preferenceForegroundColor();
                std::vector<TextLabel>& labels = mLabels->labels(AuxiliaryLabels);
                int n = 0;
                for (const ProbeNode& node : s.cell()->nodes) {
                    const QVector3D at(float(node.position.x), float(node.position.y), float(node.position.z));
                    labels.emplace_back(at, QStringLiteral("N%1").arg(++n), font, colour);
                }
            }
            if (s.cursor() && s.cursor()->valid)
                mLineSet->BuildProbeCursor(*s.cursor());
            if (mLabels->isDirty())
                mLabels->Update(QColor());
        }
    }
    // Clearing happens even without a cell, so an emptied scene leaves no old picture behind.
    clearColor(preferenceBackgroundColor());
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.cell() && mLineSet) {
        DrawCell(w, h);
        DrawTitle();
        // Lowered only once something was drawn; a paint that comes before the renderers exist
        // leaves the rebuild pending.
        s.dirty = false;
    }
}

void ProbeView::DrawCell(int w, int h)
{
    ProbeScene& s = *mScene;
    const QMatrix4x4 mv = s.modelView();
    BoundingBox box = s.Bounds();
    if (box.empty) {
        s.projection.nearPlane = kEmptyNear;
        s.projection.farPlane = kEmptyFar;
    } else {
        // The planes are measured along the viewing direction, so the box goes into eye space
        // first. They must be fitted before the projection matrix is read below.
        box.transform(mv);
        s.projection.fitPlanes(box);
    }
    const QMatrix4x4 mvp = s.projection.matrix() * mv;
    ComputeLightDirections(s.lights);

    // Mirroring z reverses the order in which a triangle's corners appear on screen, so the front
    // faces of a mirrored cell are the clockwise ones.
    glFrontFace(s.handedness != 0 ? GL_CW : GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);

    const PassPrograms programs = passPrograms();
    // Returns false for a missing program, which skips that pass and leaves the others. Callers
    // test for content first, so an empty pass binds nothing.
    auto bind = [&](CShaderProgram* p) {
        if (p && programs.bind)
            programs.bind(p);
        return p != nullptr;
    };
    const float nearPlane = s.projection.nearPlane;
    const float farPlane = s.projection.farPlane;
    if ((!mLineSet->isEmpty() || !mRegion->lineModel->isEmpty()) && bind(programs.passThrough)) {
        setCommon(programs.passThrough, mv, mvp, nearPlane, farPlane);
        if (!mLineSet->isEmpty())
            mLineSet->Draw(programs.passThrough);
        if (!mRegion->lineModel->isEmpty())
            mRegion->lineModel->draw(programs.passThrough);
    }
    if (!mRegion->solidModel->isEmpty() && bind(programs.regionLighting)) {
        setCommon(programs.regionLighting, mv, mvp, nearPlane, farPlane);
        setLights(programs.regionLighting, mv, s.lights);
        mRegion->solidModel->draw(programs.regionLighting);
    }
    if (!mRegion->blendedSolidModel->isEmpty() && bind(programs.colorVaryingRegionLighting)) {
        setCommon(programs.colorVaryingRegionLighting, mv, mvp, nearPlane, farPlane);
        setLights(programs.colorVaryingRegionLighting, mv, s.lights);
        mRegion->blendedSolidModel->draw(programs.colorVaryingRegionLighting);
    }
    if (bind(programs.billboard)) {
        programs.billboard->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mvp);
        // Normalised device coordinates span 2 across the window, so this is the size of one
        // pixel: 0.005 for a width of 400.
        programs.billboard->setUniformVec2(Zp5d::UniformTextureScale, QVector2D(2.0f / float(w), 2.0f / float(h > 0 ? h : 1)));
        programs.billboard->setUniformInt(Zp5d::UniformTextureUnit, kLabelTextureUnit);
        if (mLabels->hasTexture())
            mLabels->Draw();
    }
}

void ProbeView::DrawTitle()
{
    const PassPrograms programs = passPrograms();
    if (!programs.texture || mTitle->isEmpty())
        return;
    if (programs.bind)
        programs.bind(programs.texture);
    programs.texture->setUniformMat4(Zp5d::UniformModelViewProjectionMatrix, mScene->projection.overlayMatrix);
    programs.texture->setUniformInt(Zp5d::UniformTextureUnit, kLabelTextureUnit);
    // The overlay matrix mirrors nothing, so the winding set for the cell by DrawCell must be put
    // back before the title is drawn.
    glFrontFace(GL_CCW);
    mTitle->Draw(programs.texture);
}

// Renders the scene into a temporary framebuffer, reads one depth value and maps pixel and depth
// to the range -1 to 1. At width 400, x = 100 becomes -0.5, and the fallback depth 0.5 becomes 0.
QVector3D ProbeView::PickDepth(int x, int y)
{
    const int w = width();
    const int h = height();
    float depth = 0.5f;
    if (w > 0 && h > 0) {
        makeCurrent();
        if (mLineSet) {
            QOpenGLFramebufferObject framebuffer(w, h, QOpenGLFramebufferObject::Depth);
            if (framebuffer.isValid() && framebuffer.bind()) {
                glViewport(0, 0, w, h);
                // The scissor confines both the clear and the drawing to the one pixel that is
                // read back.
                glScissor(x, y, 1, 1);
                glEnable(GL_SCISSOR_TEST);
                Render();
                // Starts outside the valid range, so a read that writes nothing is rejected below
                // and the fallback depth stays.
                float read = -1.0f;
                glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &read);
                if (read >= 0.0f && read <= 1.0f)
                    depth = read;
                glDisable(GL_SCISSOR_TEST);
                framebuffer.release();
            }
        }
        doneCurrent();
    }
    const float fw = float(w > 0 ? w : 1);
    const float fh = float(h > 0 ? h : 1);
    return QVector3D(2.0f * float(x) / fw - 1.0f, 2.0f * float(y) / fh - 1.0f, 2.0f * depth - 1.0f);
}

Primitive2D* ProbeView::titleAt(const QPoint& pixel)
{
    CTitleObject* title = mScene->title();
    // Without a cell Render draws no title, so there is nothing to hit.
    if (!mScene->cell() || title->isHidden())
        return nullptr;
    return title->hitTest(width(), height(), pixel) ? title : nullptr;
}

// Only the local position changes; the window and screen positions keep their y from the top. At
// height 300, y = 0 becomes 299 and y = 299 becomes 0.
QMouseEvent ProbeView::flipped(const QMouseEvent& event) const
{
    const QPointF local(event.localPos().x(), double(height() - 1) - event.localPos().y());
    return QMouseEvent(event.type(), local, event.windowPos(), event.screenPos(), event.button(), event.buttons(),
                       event.modifiers());
}

void ProbeView::mousePressEvent(QMouseEvent* event)
{
    if (mSpin) {
        // A click stops a spin and does nothing else.
        mSpin = nullptr;
        // State 0 is idle, 1 is pressed but not yet moved far enough, 2 is dragging. Back in 0,
        // the moves and the release that follow this click have no effect.
        mDragState = 0;
        return;
    }
    // A second button pressed during a press or a drag is ignored.
    if (mDragState != 0)
        return;
    // The press is only stored. The controller sees it once the pointer has moved far enough, so a
    // plain click never starts a mouse mode.
    mPress = std::make_unique<QMouseEvent>(flipped(*event));
    mDragState = 1;
}

void ProbeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const QMouseEvent here = flipped(*event);
    if (mDragState == 1 && mPress) {
        const QPoint d = here.pos() - mPress->pos();
        // A move of (1, 0) adds up to 1 and is ignored; (1, 1) reaches the threshold of 2 and
        // starts the drag.
        if (std::abs(d.x()) + std::abs(d.y()) < kDragThreshold)
            return;
        // The mode starts from the original press position, and the current position follows as
        // its first move, so the distance spent on the threshold is not lost.
        mController->press(*mPress);
        mDragState = 2;
    }
    if (mDragState == 2) {
        if (Mouse* mode = mController->activeMode())
            mode->move(here.pos(), mouseClock());
    }
}

void ProbeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mDragState == 2) {
        if (Mouse* mode = mController->activeMode()) {
            const int64_t now = mouseClock();
            // A mode that starts spinning is not released as well; one that declines gets an
            // ordinary release at the final position.
            if (!mode->startSpin(now))
                mode->release(flipped(*event).pos(), now);
            mController->clearActiveMode();
        }
        update();
    }
    // Releasing any button ends the drag, since the event's button is not looked at.
    mDragState = 0;
}

} // namespace Zp3d
