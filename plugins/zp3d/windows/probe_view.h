#pragma once
// The probe window's own small 3D view: the probed element on its own, lit,
// with "N1", "N2", ... at its nodes, the probe cursor at the probe point and
// the title "Element of <file>". It has a camera of its own that frames the
// element at every new probe and that the mouse turns, zooms and moves.
//
// The scene keeps copies of the probed cell and of the cursor, never the 3D
// view's own: the next probe empties the view's record and a closed view frees
// it, and neither may leave this view drawing freed memory.

#include <zp3d/view/probe_mouse_controller.h>
#include <zp3d/view/probe_picking.h>

#include <zp3d/geometry/gdb_primitives.h>
#include <zp3d/scene/scene_camera.h>

#include <framework/views/glsurfacewidget.h>
#include <framework/views/glwrapper.h>
#include <framework/settings/publisher.h>
#include <framework/views/viewwatch.h>

#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include <memory>

class QMouseEvent;

namespace Zp3d {

class CContourLegend;
class CRenderLabels;
class CRenderLineSet;
class CRenderProbeRegion;
class CRenderTitle;
class CTitleObject;
class ProbeView;
class View;

// How the mouse modes reach the probe view.
template <>
struct MouseAccess<ProbeView> {
    static int width(ProbeView& v);
    static int height(ProbeView& v);
    static QMatrix4x4& viewMatrix(ProbeView& v);
    static float zoom(ProbeView& v);
    static void setZoom(ProbeView& v, float zoom);
    static QMatrix4x4 projection(ProbeView& v);
    static QVector3D depthAtPixel(ProbeView& v, const QPoint& pixel);
    static BoundingBox structureBox(ProbeView& v);
    static QMatrix4x4 modelView(ProbeView& v);
    static void repaint(ProbeView& v);
    static void setSpinning(ProbeView& v, Mouse* mode);
    static Primitive2D* overlayAt(ProbeView& v, const QPoint& pixel);
    // The title's moves are not recorded.
    static Zp5d::Journal::CJournal* journal(ProbeView&) { return nullptr; }
};

// What the probe view draws and the camera it draws it with.
class ProbeScene {
public:
    explicit ProbeScene(ProbeView* view);
    ~ProbeScene();
    ProbeScene(const ProbeScene&) = delete;
    ProbeScene& operator=(const ProbeScene&) = delete;

    // Copies the probe's cell and cursor (null or a probe without a cell
    // empties the scene), sets the title, frames the cell and takes the
    // display settings of the probe's view.
    void SetProbe(const ProbeState* probe);
    // The 3D view's handedness, draw mode, colouring, contoured quantity and
    // the hidden flag of its probe cursor; only the dirty flag without a view.
    void UpdateFromView(View* view);
    // The cell's box with every extent widened to at least kMinExtent; empty without a cell.
    BoundingBox CellBounds() const;
    // CellBounds united with the cursor's box when the cursor is shown.
    BoundingBox Bounds() const;
    // The per-axis scaling of the 3D view's model matrix (no translation).
    void CopyViewScaling(View* view);
    // Centres the cell and backs the camera off until it fills about 1/kFrameMargin of the view.
    void FrameCell();
    // The view matrix times the model matrix, z mirrored for handedness 1.
    QMatrix4x4 modelView() const;

    const ProbeCell* cell() const { return mData.cell.get(); }
    ProbeMarker* cursor() const { return mData.marker.get(); }
    // The view whose probe is shown, while it is known to exist; its scene's
    // contour legend colours the cell.
    View* source() const { return mSource; }
    const CContourLegend* contourLegend() const;
    CTitleObject* title() const { return mTitle.get(); }

    // No extent of the cell's box counts as less than this.
    static constexpr double kMinExtent = 1e-6;
    // The framed cell fills 1/kFrameMargin of the limiting dimension.
    static constexpr float kFrameMargin = 1.33f;

    bool dirty = true;
    int handedness = 0;
    float lights[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    QMatrix4x4 viewMatrix;
    QMatrix4x4 modelMatrix;
    // aspect, near, far, height (the view size), zoom and the screen matrix (overlayMatrix).
    SceneProjection projection;
    QMatrix4x4 scaling;
    QString titleText;
    QString subtitleText;
    int drawMode = 0;
    int regionStyle = 1;
    int regionColourType = 0;
    int contourType = 0;

private:
    // The probe's view went: the scene empties and is drawn again.
    void sourceGone();

    ProbeView* mView;
    ProbeViewData mData;
    // None once the view's close was asked, which empties the scene.
    Zp5d::TViewPointer<View> mSource{[this] { sourceGone(); }};
    std::unique_ptr<CTitleObject> mTitle;
};

class ProbeView : public Zp5d::GLSurfaceWidget, public Zp5d::CPublisher, public Zp5d::CGLWrapper {
public:
    explicit ProbeView(QWidget* parent = nullptr);
    ~ProbeView() override;

    ProbeScene& scene() { return *mScene; }
    // The point under the pixel (y from the bottom) in normalised device
    // coordinates, its depth read from a one-pixel render; depth 0.5 when
    // nothing could be read.
    QVector3D PickDepth(int x, int y);
    // The body of a paint: rebuilds what changed, clears, draws the cell and the title.
    void Render();

    Mouse* spinMode() const { return mSpin; }
    void setSpinMode(Mouse* mode) { mSpin = mode; }
    int dragState() const { return mDragState; }
    int contouredQuantity() const { return mContouredQuantity; }
    void setContouredQuantity(int quantity) { mContouredQuantity = quantity; }
    // The title when the pixel (y from the bottom) lies on it.
    Primitive2D* titleAt(const QPoint& pixel);

    // A press must move at least this far (|dx| + |dy|, pixels) to start a drag.
    static constexpr int kDragThreshold = 2;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void DrawCell(int w, int h);
    void DrawTitle();
    QMouseEvent flipped(const QMouseEvent& event) const;
    void deleteRenderers();

    std::unique_ptr<ProbeMouseController<ProbeView>> mController;
    std::unique_ptr<QMouseEvent> mPress;
    std::unique_ptr<ProbeScene> mScene;
    std::unique_ptr<CRenderLineSet> mLineSet;
    std::unique_ptr<CRenderProbeRegion> mRegion;
    std::unique_ptr<CRenderTitle> mTitle;
    std::unique_ptr<CRenderLabels> mLabels;
    Mouse* mSpin = nullptr;
    int mDragState = 0;
    int mContouredQuantity = 0;
};

} // namespace Zp3d
