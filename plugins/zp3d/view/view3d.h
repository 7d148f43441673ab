#pragma once
// Zp3d::View, the window through which one 3D scene is seen. The view
// manager owns it, sizes it, routes input and menu actions to it and
// composites the texture it renders off-screen. The view owns the scene, the
// renderers that draw it, the mouse controller, the object-browser link, two
// status-bar labels and the probe and ruler-drag records; it answers which
// main-window actions are enabled and checked and carries them out, and turns
// clicks into selection, probing and context menus and drags into camera
// motion or a ruler.

#include <zp3d/view/legend_overlay.h>
#include <zp3d/view/mouse_controller.h>
#include <zp3d/view/view_services.h>

#include <zp3d/render/render_interfaces.h>
#include <zp3d/scene/scene.h>

#include <framework/settings/publisher.h>
#include <framework/views/view.h>

#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QSize>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QOpenGLFramebufferObject;

namespace Zp5d {
class CanvasFramebuffer;
}

namespace Zp3d {

class CObjectBrowser;
class CObjectRegion;
class GDBFace;

// 0 idle, 1 a button is down, 2 the mouse controller drags, 3 a ruler is dragged.
enum ViewMouseState : int { MouseIdle = 0, MousePressed = 1, MouseControllerDrag = 2, MouseRulerDrag = 3 };

// How one run of the draw pass uses the stencil buffer. Drawn a second time,
// an item that writes depth without blending and sets all the state it draws
// with puts back exactly what it drew, so the second run changes only the
// samples that no such item covered, where the blended items (labels,
// transparent faces) are applied once more. MarkOpaque stamps the samples the
// opaque items cover; UncoveredOnly draws the second run there alone, and
// so leaves the opaque items out of it.
enum class DrawPass { Plain, MarkOpaque, UncoveredOnly };

// The framebuffer the rendering passes draw into: the view's canvas or
// another target; with a stencil the second run of the draw pass is masked.
class PassTarget {
public:
    PassTarget(std::nullptr_t = nullptr) {}
    PassTarget(QOpenGLFramebufferObject* framebuffer) : mFramebuffer(framebuffer) {}
    PassTarget(Zp5d::CanvasFramebuffer* canvas) : mCanvas(canvas) {}

    bool isNull() const { return !mFramebuffer && !mCanvas; }
    bool isBound() const;
    bool bind();
    bool hasStencil() const;

private:
    QOpenGLFramebufferObject* mFramebuffer = nullptr;
    Zp5d::CanvasFramebuffer* mCanvas = nullptr;
};

class View : public Zp5d::CView3D, public Zp5d::CSubscriber, public SceneHost {
public:
    View(Zp5d::CAbstractViewManager* manager, int width, int height);
    // A duplicate of the source view, 0 by 0 until the view manager sizes it.
    View(View& source, const Scene& sourceScene);
    ~View() override;

    // Zp5d::CView
    void applyRequest(const Zp5d::CommandLineRequest* request) override;
    void render() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The keys B, J, H, P, R and Shift+Ctrl+D, only while no button is down.
    void keyPressEvent(QKeyEvent* event) override;
    bool isActionEnabled(int actionId) override;
    bool isActionChecked(int actionId) override;
    void setActionText(int actionId, const QString& text) override;
    void triggerAction(int actionId, bool checked) override;
    QKor::Error::Status loadSetFile(const QString& fileName) override;
    void saveSetFile(const QString& fileName) override;
    QImage renderImage(int width, int height) override;
    bool exportCut(const QString& fileName, const Zp5d::CommandLineRequest* request) override;
    // A 3D scene takes no overlays: refused with the reason (a remote
    // caller hears it in its answer).
    bool overlayFiles(const QStringList& files) override;
    const QList<QWidget*>& statusWidgets() override { return mStatusWidgets; }
    // The impurity names in menu order and the index of the contoured one (0 when absent).
    std::pair<QStringList, int> quantities() override;
    void fileInfoPages(std::vector<QWidget*>& pages) override;
    void resize(int width, int height) override;
    // Takes an off-screen picture's size, which has framebuffers of its own:
    // no canvas is made ahead for it.
    void resizeForPicture(int width, int height);
    void invalidate() override;
    void finishOpenEdit() override;
    void afterUndo() override { refreshAfterUndoRedo(); }
    void afterRedo() override { refreshAfterUndoRedo(); }
    // The resolved picture, resolved from the render framebuffer when a
    // render since the last resolve left it behind.
    GLuint textureId() override;
    // The render framebuffer once it holds a picture of the view's size (in
    // its lower left corner), the resolve target while that shows the
    // background.
    GLuint pictureFramebuffer() override;

    // Zp5d::CSubscriber: the refresh, then a repaint.
    void update(Zp5d::CPublisher* publisher) override;

    // SceneHost
    Zp5d::Journal::CJournal* journal() const override { return CView::journal(); }
    void refreshAfterCommand() override;
    void setRefinementLevels(int cuboidLevel, int resolutionLevel) override;
    bool isNormalized() const override { return mNormalize; }

    // Dirty, then the view manager's update.
    void repaint();

    // The status bar's icon and name of the one selected object, or nothing
    // and "None" / "Multiple"; the main window's actions are refreshed first.
    void updateSelectionIndicator();
    // The indicator, the object browser, then each visible window: display
    // dialog, cut plane, markers, probe, ruler.
    void refreshAfterUndoRedo();
    void refreshRulerWindow();

    // Picking (pixels with y from the top unless said otherwise).
    // The object under the pixel: the overlays first, then the object-id render.
    virtual CObject* pickObject(const QPoint& pixel);
    // The legend under the pixel (y from the bottom): the region, contour and
    // vector legends asked in this order; null when none is hit.
    CObjectLegend* legendAt(const QPoint& bottomUpPixel) const;
    // The face of the region under the pixel and the 3D point on it; null when
    // the region takes no part or no face lies there.
    virtual GDBFace* pickFaceAt(const QPoint& pixel, CObjectRegion* region, bool snap, Point3d& point);
    GDBFace* pickRegionFace(const GDBRegion& region, int style, const QPoint& pixel);
    bool pointOnFace(const QPoint& pixel, bool snap, const GDBStructure& geometry, const GDBFace& face,
                     Point3d& point) const;
    // Normalised device coordinates of the pixel (y from the bottom) and the
    // depth there; a full frame into that pixel, so pending changes are built.
    void depthAtPixel(const QPoint& pixel, QVector3D& point);
    // The window part of the title or a legend under the pixel (y from the
    // bottom): the title first, then the region, contour and vector legends.
    virtual Primitive2D* overlayAt(const QPoint& pixel);
    // One pickable object in its id colour, through short-lived renderers.
    void drawForPick(const PassPrograms& programs, CObject* object, const QMatrix4x4& mvp, const QColor& colour,
                     int w, int h);
    virtual void showContextMenu(CObject* object, const QPoint& globalPosition);
    // The context menu's action ids for an object (null: nothing picked); -1
    // is a separator; empty means no menu.
    static std::vector<int> contextMenuEntries(const CObject* object, bool browserDockHidden);

    // The first frame after a load in pieces, one per turn of the event loop
    // while user input waits: the framebuffers, the renderers but the
    // regions, the regions in slices of about sliceBytes uploaded, then each
    // run of the draw pass, the overlays and the picture's way onto the
    // widget once into a tiny target, so that the driver compiles what the
    // frame needs in its states beforehand, then the frame itself: the first
    // run in parts of about firstRunPrimitives primitives, the second and the
    // overlays in the turn after. The view shows its background meanwhile and
    // its picture once it is whole. Nothing without a size, a structure or a
    // manager.
    void startUp(std::size_t sliceBytes = kStartUpSliceBytes,
                 long long firstRunPrimitives = kStartUpFirstRunPrimitives);
    bool isStartingUp() const { return mStartingUp; }
    // Below a chunk of a large region's faces (5-10 ms of making and
    // uploading on a software renderer of a quiet machine): one chunk a
    // turn, for a turn should stay well under 50 ms also on a loaded one.
    static constexpr std::size_t kStartUpSliceBytes = std::size_t(256) << 10;
    // A few milliseconds of a first frame's vertices and triangle set-up on
    // a software renderer of a quiet machine (its first draws touch fresh
    // memory; a larger part costs more than its share).
    static constexpr long long kStartUpFirstRunPrimitives = 4000;

    // The rendering passes into a bound framebuffer of w by h pixels. A
    // framebuffer with a stencil buffer must come with its stencil cleared:
    // the second draw pass then touches only the samples that no opaque item
    // covered in the first (see DrawPass).
    void renderScene(PassTarget framebuffer, int w, int h);
    void prepareRenderers(int w, int h);
    void drawScene(int w, int h) { drawScene(w, h, DrawPass::Plain); }
    void drawOverlays();
    void clearRubberBand();

    // The draw style a region is drawn with; the value 5 follows the material,
    // then the display mode.
    int effectiveDrawStyle(const CObjectRegion& region) const;
    // Hidden, suppressed gas or air, or contours off with a region colour type
    // other than 0 and 1: such a region is neither drawn nor picked.
    bool regionTakesPart(const CObjectRegion& region) const;

    Scene* scene() const { return mScene; }
    CObjectBrowser* objectBrowser() const { return mBrowser; }
    MouseController* mouseController() const { return mController.get(); }
    // Another controller in place of the view's own (tests follow the hand-over this way).
    void setMouseController(std::unique_ptr<MouseController> controller) { mController = std::move(controller); }
    ViewMouseState mouseState() const { return mMouseState; }
    Mouse* spinningMode() const { return mSpinning; }
    void setSpinningMode(Mouse* mode) { mSpinning = mode; }
    CDisplayDialog* displayDialog() const { return mDisplayDialog; }
    ProbePick& probePick() { return mProbePick; }
    RulerDrag& rulerDrag() { return mRulerDrag; }
    QLabel* iconLabel() const { return mIconLabel; }
    QLabel* nameLabel() const { return mNameLabel; }
    int cuboidLevel() const { return mCuboidLevel; }
    int resolutionLevel() const { return mResolutionLevel; }
    int contourQuantityId() const { return mContourQuantityId; }
    // The single-sampled picture, resolved first when it is behind the render framebuffer.
    QOpenGLFramebufferObject* resolveFramebuffer();
    // The samples of the canvas, as of every view canvas (the driver gives
    // at most what it has).
    static constexpr int kCanvasSamples = 8;
    // The canvas, 8 samples with depth and stencil: made ahead by the
    // window's canvas maker, and kept while the view shrinks (the frame is
    // drawn into its lower left corner).
    Zp5d::CanvasFramebuffer* renderFramebuffer() const { return mCanvas; }
    // The GL functions every renderer is made with: the view manager's.
    QOpenGLFunctions_2_0* glProvider() const;

    // The renderers in the order of the view's fields.
    enum RendererRole : int {
        AxisLines = 0,
        AxisCylinders,
        CutplaneFrame,
        Isosurfaces,
        Legends,
        Markers,
        RefinementBoxes,
        ProbeCursor,
        RayLines,
        RayTubes,
        Regions,
        Rulers,
        SliceGeometry,
        Title,
        VectorLines,
        VectorCylinders,
        RubberBand,
        Labels,
    };
    static constexpr int kRendererCount = 18;
    RegionRenderer* regionRenderer() const { return mRegion; }
    LabelRenderer* labelRenderer() const { return mLabels; }
    SliceRenderer* sliceRenderer() const { return mSlice; }

    // The radius of a ray tube of a line width, from the structure's size.
    float rayTubeRadius(int lineWidth) const;

    // The label font at a view size ("/Properties/Font" scaled by 0.0012).
    static QFont labelFont(int w, int h);

protected:
    // Commands of the Edit, Tools and View menus (virtual so that the routing
    // can be followed).
    virtual void editDelete();
    virtual void editHide();
    virtual void editOpaque();
    virtual void resetDefaults();
    virtual void editShow();
    virtual void editTransparent();
    virtual void print();
    virtual void saveStructureAs();
    virtual void showCutPlane(bool checked);
    virtual void toggleObjectBrowser(bool checked);
    virtual void showContours();
    virtual void showIsosurfaces(bool checked);
    virtual void showMaterials();
    virtual void normalize(bool checked);
    virtual void showRays(bool checked);
    virtual void showRegions();
    virtual void showVectors(bool checked);
    virtual void showDisplayDialog();
    virtual void zoomFull();
    virtual void setQuantity(const QString& name);

    bool canDelete() const;
    bool canHide() const;
    bool canShow() const;
    bool canMakeTransparent() const;
    bool canMakeOpaque() const;

    // The text of the key Shift+Ctrl+D: GL buffer sizes, scene box, projection and matrices.
    QString debugReport();
    // Where the pointer is now, in view pixels with y from the top.
    virtual QPoint pointerPosition() const;

private:
    // The stand-in the move mode drives when it drags a legend.
    std::unique_ptr<LegendOverlay> mLegendOverlay = std::make_unique<LegendOverlay>();
    void makeParts();
    void makeRenderers();
    void deleteRenderers();
    void connectBrowserDock();
    // Runs a display command as one transaction labelled text ("Undo" context).
    template <class Change>
    void displayCommand(const char* label, Change change);
    template <class Change>
    void editCommand(const char* label, Change change);
    void commit(const char* label);
    // Places the cut plane a loaded set file shows, when no window has.
    void showSetFileCutplane();
    void zoomBy(float factor);
    void duplicate();
    void close();
    void showToolWindow(int kind, bool checked);
    // The selection rule of a click on an object (or nothing).
    void selectClicked(CObject* object, bool toggle);
    void refreshAfterClick();
    bool startRulerDrag(const QMouseEvent& event);
    void serveDrag(const QMouseEvent& flipped);
    void finishRulerDrag(const QMouseEvent& event);
    QMouseEvent flipped(const QMouseEvent& event) const;
    // The resolve target of the size and a canvas of at least it; waits for
    // a canvas on its way at most waitMs (-1: as long as it takes) and is
    // false when it is not there in time.
    bool ensureFramebuffers(int w, int h, int waitMs = -1);
    bool canvasFits(int w, int h) const;
    // Asks the window's canvas maker for a canvas of the size, unless the
    // view's canvas fits it already.
    void orderCanvas(int w, int h);
    void forgetCanvasOrder();
    // The render framebuffer now holds the newest picture; the resolve
    // waits until someone asks for the texture (the view manager blits the
    // render framebuffer straight into its own).
    void canvasDrawn() { mResolveBehind = true; }
    // The background alone into the render framebuffer and the resolve target.
    void renderBackground(int w, int h);
    // What start-up turns draw into a tiny target of the canvas's format for
    // the driver to compile ahead: a run of the draw pass, the overlays, or
    // the picture put on the widget.
    enum class WarmUp { MarkRun, UncoveredRun, Overlays, Present };
    // Draws count draws of what from the numbered one (a few primitives of
    // each) into a tiny target; the draws what has (none for the overlays
    // and the present).
    long long warmUp(WarmUp what, int w, int h, long long draw, long long count);
    // What a start-up keeps from one turn to the next, and its steps, one a
    // turn: each says whether the start-up takes another turn, or ends with
    // the frame drawn or left to the next paint.
    struct StartUpRun;
    enum class StartUpTurn { Again, Drawn, LeftToPaint };
    StartUpTurn startUpTurn(StartUpRun& run);
    StartUpTurn startUpWarmUps(StartUpRun& run, int w, int h);
    StartUpTurn startUpFirstRun(StartUpRun& run, int w, int h);
    StartUpTurn startUpSecondRun(StartUpRun& run, int w, int h);
    // A frame into the render framebuffer: its set-up and clear, and its end.
    void beginCanvasFrame(int w, int h);
    void endCanvasFrame();
    // One run of the draw pass with the stencil use of the run; true when it
    // drew a blended item.
    bool drawScene(int w, int h, DrawPass pass);
    // Run pass (0 or 1) of the draw pass into framebuffer, masked when it has
    // a stencil; after the second, endDrawPasses puts the stencil state back.
    // A masked second run is left out when the first drew no blended item.
    void drawPass(PassTarget framebuffer, int w, int h, int pass);
    void endDrawPasses(PassTarget framebuffer);
    static bool isMasked(PassTarget framebuffer);
    // Both runs of the draw pass into framebuffer.
    void drawPasses(PassTarget framebuffer, int w, int h);
    // A framebuffer object of the canvas's format: 8 samples, depth and stencil.
    static QOpenGLFramebufferObject* newCanvas(int w, int h);
    // A label list of the label renderer, or a scratch list without one.
    std::vector<TextLabel>& labelList(int list);

    QList<QWidget*> mStatusWidgets;
    QOpenGLFramebufferObject* mResolve = nullptr;
    Zp5d::CanvasFramebuffer* mCanvas = nullptr;
    // The size of the canvas ordered from the window's maker and not yet taken.
    QSize mCanvasOrder;
    bool mResolveBehind = false;
    // Whether the last masked first run drew a blended item (drawPass).
    bool mBlendedInFirstRun = true;
    // The depth probe's target, kept while the view keeps its size: a wheel
    // zoom probes on every step.
    QOpenGLFramebufferObject* mDepthProbe = nullptr;
    Mouse* mSpinning = nullptr;
    bool mSizingForPicture = false;
    CDisplayDialog* mDisplayDialog = nullptr;
    CObjectBrowser* mBrowser = nullptr;
    ProbePick mProbePick;
    RulerDrag mRulerDrag;
    Scene* mScene = nullptr;
    AxesRenderer* mAxisLines = nullptr;
    AxesRenderer* mAxisCylinders = nullptr;
    MarkerRenderer* mCutplaneFrame = nullptr;
    IsosurfaceRenderer* mIsosurfaces = nullptr;
    LegendRenderer* mLegends = nullptr;
    MarkerRenderer* mMarkers = nullptr;
    LineSetRenderer* mRefinementBoxes = nullptr;
    LineSetRenderer* mProbeCursor = nullptr;
    LineSetRenderer* mRayLines = nullptr;
    LineSetRenderer* mRayTubes = nullptr;
    RegionRenderer* mRegion = nullptr;
    RulerRenderer* mRulers = nullptr;
    SliceRenderer* mSlice = nullptr;
    TitleRenderer* mTitle = nullptr;
    VectorSetRenderer* mVectorLines = nullptr;
    VectorSetRenderer* mVectorCylinders = nullptr;
    RubberBandRenderer* mRubberBand = nullptr;
    LabelRenderer* mLabels = nullptr;
    std::unique_ptr<MouseController> mController;
    std::unique_ptr<QMouseEvent> mSavedPress;
    std::vector<TextLabel> mScratchLabels;
    QLabel* mNameLabel = nullptr;
    QLabel* mIconLabel = nullptr;
    ViewMouseState mMouseState = MouseIdle;
    int mCuboidLevel = 0;
    int mResolutionLevel = 0;
    int mContourQuantityId = 0;
    bool mNormalize = false;
    bool mStartingUp = false;
    // While the first frame is drawn into the render framebuffer in pieces,
    // the resolve target, which holds the background, is the picture shown.
    bool mHoldPicture = false;
    // Backgrounds drawn, for a piece of the first frame to see whether a
    // paint meanwhile cleared what the pieces before it drew.
    unsigned mBackgrounds = 0;
    // False once the view is gone, for a start-up it interrupted.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Zp3d
