// The 3D view's construction, duplication and destruction, its view-interface
// operations and the main-window action tables with their routing.
#include <zp3d/view/view3d.h>

#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/shell/commandline.h>
#include <framework/journal/journal.h>
#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>
#include <framework/views/framebuffers.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QTimer>

namespace Zp3d {

namespace {

// The name label's fixed width in pixels.
constexpr int kNameLabelWidth = 100;
// Zoom In and Zoom Out change the zoom factor by these.
constexpr float kZoomInFactor = 0.9f;
// Nearly the inverse of the zoom-in factor: 0.9 * 1.111 = 0.9999, so one step in and one step out
// come back almost to the start.
constexpr float kZoomOutFactor = 1.111f;

// A factory that isn't installed gives a null renderer instead of a call through a null pointer,
// so each renderer member may be null.
template <class T>
T* make(T* (*maker)(QOpenGLFunctions_2_0*), QOpenGLFunctions_2_0* gl)
{
    return maker ? maker(gl) : nullptr;
}

} // namespace

// The scene has to exist before makeParts, which hands this view to the browser maker and the
// mouse controller.
View::View(Zp5d::CAbstractViewManager* manager, int width, int height) : Zp5d::CView3D(manager, width, height)
{
    mScene = new Scene(this);
    makeParts();
}

// Builds a duplicate: the scene is copied from sourceScene, and the settings kept in the view
// itself are copied one by one. A new view setting that a duplicate should share has to be added
// here. The size starts at 0 by 0 and isn't taken from the source.
View::View(View& source, const Scene& sourceScene) : Zp5d::CView3D(source.viewManager(), 0, 0)
{
    mScene = new Scene(this, sourceScene);
    mNormalize = source.mNormalize;
    mCuboidLevel = source.mCuboidLevel;
    mResolutionLevel = source.mResolutionLevel;
    mContourQuantityId = source.mContourQuantityId;
    makeParts();
}

// The common second half of both constructors. It runs last because the parts made here receive a
// pointer to the view and may look at its scene and settings.
void View::makeParts()
{
    mProbePick.view = this;
    mRulerDrag.view = this;
    // The browser is optional; without an installed maker mBrowser isn't set here, and
    // finishOpenEdit checks it before use.
    if (auto makeBrowser = neighbour<ObjectBrowserKind>())
        mBrowser = makeBrowser(this);
    mController = std::make_unique<MouseController>(this);
    mIconLabel = new QLabel(QCoreApplication::translate("MainWin", "None"));
    mNameLabel = new QLabel;
    mNameLabel->setFixedWidth(kNameLabelWidth);
    // The view deletes the widgets in this list when it's destroyed, so the two label members are
    // only shortcuts to objects held here.
    mStatusWidgets << mIconLabel << mNameLabel;
    connectBrowserDock();
    makeRenderers();
}

void View::connectBrowserDock()
{
    auto dockOf = neighbour<BrowserDockKind>();
    // The cast gives null both for a missing dock and for a widget that isn't a QDockWidget, and
    // then nothing is connected.
    auto* dock = qobject_cast<QDockWidget*>(dockOf ? dockOf() : nullptr);
    if (!dock)
        return;
    // The label lives exactly as long as the view, so the connection does too.
    QObject::connect(dock, &QDockWidget::visibilityChanged, mIconLabel, [](bool visible) {
        if (QAction* action = mainWindowAction(Action::ToolsObjectBrowser))
            action->setChecked(visible);
    });
}

// Several members share a factory but need their own instance, such as the axes and vectors, which
// have one renderer for lines and one for cylinders. Each raw pointer made here must have its
// delete and its reset in deleteRenderers.
void View::makeRenderers()
{
    const RendererFactories& f = rendererFactories();
    QOpenGLFunctions_2_0* gl = glProvider();
    mAxisLines = make(f.axes, gl);
    mAxisCylinders = make(f.axes, gl);
    mCutplaneFrame = make(f.markers, gl);
    mIsosurfaces = make(f.isosurfaces, gl);
    mLegends = make(f.legends, gl);
    mMarkers = make(f.markers, gl);
    mRefinementBoxes = make(f.lineSet, gl);
    mProbeCursor = make(f.lineSet, gl);
    mRayLines = make(f.lineSet, gl);
    mRayTubes = make(f.lineSet, gl);
    mRegion = make(f.region, gl);
    mRulers = make(f.rulers, gl);
    mSlice = make(f.slice, gl);
    mTitle = make(f.title, gl);
    mVectorLines = make(f.vectorSet, gl);
    mVectorCylinders = make(f.vectorSet, gl);
    mRubberBand = make(f.rubberBand, gl);
    mLabels = make(f.labels, gl);
}

// The destructor calls this with the GL context already made current. Deleting a null renderer
// does nothing, so factories that weren't installed need no special case, and the pointers are
// cleared afterwards so that a second call is harmless.
void View::deleteRenderers()
{
    delete mAxisLines;
    delete mAxisCylinders;
    delete mCutplaneFrame;
    delete mIsosurfaces;
    delete mLegends;
    delete mMarkers;
    delete mRefinementBoxes;
    delete mProbeCursor;
    delete mRayLines;
    delete mRayTubes;
    delete mRegion;
    delete mRulers;
    delete mSlice;
    delete mTitle;
    delete mVectorLines;
    delete mVectorCylinders;
    delete mRubberBand;
    delete mLabels;
    mAxisLines = mAxisCylinders = nullptr;
    mCutplaneFrame = mMarkers = nullptr;
    mIsosurfaces = nullptr;
    mLegends = nullptr;
    mRefinementBoxes = mProbeCursor = mRayLines = mRayTubes = nullptr;
    mRegion = nullptr;
    mRulers = nullptr;
    mSlice = nullptr;
    mTitle = nullptr;
    mVectorLines = mVectorCylinders = nullptr;
    mRubberBand = nullptr;
    mLabels = nullptr;
}

View::~View()
{
    // The windows that work on the view let go while it is whole.
    Zp5d::CViewWatch::letGo(this);
    *mAlive = false;
    // Destroying the scene's objects must leave no step behind.
    Zp5d::Journal::CRecordingPause pause(CView::journal());
    // The manager drops the view before its parts are taken down, so it no longer lists a view
    // that's half destroyed.
    if (viewManager())
        viewManager()->removeView(this);
    // Deleting the icon label also ends the dock connection, because that label is the
    // connection's context object.
    qDeleteAll(mStatusWidgets);
    mStatusWidgets.clear();
    mIconLabel = mNameLabel = nullptr;
    // The scene, framebuffers and renderers deleted below may own GL objects, which can only be
    // released while their context is current.
    if (viewManager())
        viewManager()->makeGLContextCurrent();
    delete mScene;
    mScene = nullptr;
    delete mDisplayDialog;
    mDisplayDialog = nullptr;
    delete mBrowser;
    mBrowser = nullptr;
    // A ruler that was begun but not finished is held by the drag state and not by the scene, so
    // deleting the scene doesn't free it.
    delete mRulerDrag.pendingRuler;
    mRulerDrag.pendingRuler = nullptr;
    forgetCanvasOrder();
    delete mResolve;
    delete mCanvas;
    delete mDepthProbe;
    mResolve = mDepthProbe = nullptr;
    mCanvas = nullptr;
    mController.reset();
    mSavedPress.reset();
    deleteRenderers();
}

// The view manager is itself the set of GL functions, so the renderers use the functions resolved
// in its context. Without a manager this is null.
QOpenGLFunctions_2_0* View::glProvider() const { return viewManager(); }

// Both calls are needed: the dirty flag marks the last picture as out of date, and the request
// asks for a new frame.
void View::repaint()
{
    setDirty(true);
    requestUpdate();
}

// Takes over the titles and refinement levels of a command line; a null request changes nothing.
// An empty title in the request leaves the present one alone, while the two levels are copied in
// any case.
void View::applyRequest(const Zp5d::CommandLineRequest* request)
{
    if (!request)
        return;
    if (CObjectTitle* title = mScene->title()) {
        if (!request->mainTitle.isEmpty()) {
            // The user's own title is cleared even if the command-line title is the same as
            // before. The title is marked modified only when the command-line text really differs.
            title->setUserTitle(QString());
            if (title->commandLineTitle() != request->mainTitle) {
                title->setCommandLineTitle(request->mainTitle);
                title->setModified(true);
            }
        }
        if (!request->subTitle.isEmpty()) {
            title->setUserSubtitle(QString());
            if (title->commandLineSubtitle() != request->subTitle) {
                title->setCommandLineSubtitle(request->subTitle);
                title->setModified(true);
            }
        }
    }
    mCuboidLevel = request->cuboidLevel;
    mResolutionLevel = request->resolutionLevel;
}

void View::setRefinementLevels(int cuboidLevel, int resolutionLevel)
{
    mCuboidLevel = cuboidLevel;
    mResolutionLevel = resolutionLevel;
}

// Returns the names for the quantity menu and the index of the current one. Without a structure or
// its geometry the list is empty and the index 0.
std::pair<QStringList, int> View::quantities()
{
    QStringList names;
    const CObjectStruct* structure = mScene->structureObject();
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    if (!geometry)
        return {names, 0};
    for (const GDBImpurity* impurity : impurityMenu(*geometry))
        names << impurity->name;
    const CDisplayMode* mode = mScene->displayMode();
    // The index is -1 when there's no display mode or its name isn't in the menu; the return turns
    // that into 0, so the first entry is selected. A name in third place gives 2.
    const int index = mode ? names.indexOf(mode->dopingName()) : -1;
    return {names, index < 1 ? 0 : index};
}

void View::resize(int width, int height)
{
    // The last frame has the old size: shown stretched or short of the new
    // area until something else asked for a frame.
    const bool sized = width != this->width() || height != this->height();
    // The comparison above has to come before this call, since the base class takes over the new
    // size and the two would then always be equal.
    CView::resize(width, height);
    if (sized)
        setDirty(true);
    // The canvas is made while the view gets ready for its frame.
    if (!mSizingForPicture)
        orderCanvas(width, height);
    // From here on everything laid out by the view's size is marked for rebuilding, even when the
    // size is unchanged. Each object may be absent, so each is checked first.
    if (mScene->structureObject())
        mScene->setRegionsChanged(true);
    for (CObjectLegend* legend : {mScene->regionLegend(), mScene->contourLegend(), mScene->vectorLegend()})
        if (legend)
            legend->setModified(true);
    if (CObjectTitle* title = mScene->title())
        title->setModified(true);
    if (CObjectAxisContainer* axes = mScene->axes())
        axes->setModified(true);
    if (CObjectCutplaneTool* tool = mScene->cutplaneTool())
        tool->setModified(true);
    if (CObjectRulerContainer* rulers = mScene->rulers())
        rulers->setModified(true);
    // A view not laid out yet has no height: its aspect stays 1 until it has.
    SceneProjection& projection = mScene->projection();
    // A 400 by 300 view gets 400 / 300 = 1.333. The check on both sides avoids a division by zero
    // and an aspect of zero.
    projection.aspect = height > 0 && width > 0 ? float(width) / float(height) : 1.0f;
    projection.overlayMatrix.setToIdentity();
    // One overlay unit is one pixel, with the origin at the lower left corner, so overlays can be
    // placed in pixel coordinates.
    projection.overlayMatrix.ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
}

// Sizes the view for a picture. The flag is read inside resize and holds back the order for a
// canvas, so a picture of another size doesn't make the view's own canvas be remade. Everything
// else in resize happens as usual.
void View::resizeForPicture(int width, int height)
{
    mSizingForPicture = true;
    resize(width, height);
    mSizingForPicture = false;
}

// Marks the whole scene and the picture as out of date but, unlike repaint, doesn't ask for a
// frame.
void View::invalidate()
{
    if (mScene)
        mScene->markAll();
    setDirty(true);
}

void View::update(Zp5d::CPublisher*)
{
    // The refresh comes first, so the frame requested next is drawn from the updated state.
    refreshAfterUndoRedo();
    repaint();
}

void View::refreshAfterCommand() { refreshAfterUndoRedo(); }

// Lets the browser commit a value still being typed, so that it isn't lost when a command follows.
void View::finishOpenEdit()
{
    if (mBrowser)
        mBrowser->CommitOpenEditor();
}

// The edit commands depend on the selection or scene through the can* checks; the other listed
// ones are always available in a 3D view.
bool View::isActionEnabled(int id)
{
    switch (id) {
    case Action::EditDelete: return canDelete();
    case Action::EditHide: return canHide();
    case Action::EditOpaque: return canMakeOpaque();
    case Action::EditShow: return canShow();
    case Action::EditTransparent: return canMakeTransparent();
    case Action::EditResetDefaults:
    case Action::FileExportImage:
    case Action::FileLoadSetFile:
    case Action::FilePrint:
    case Action::FileSaveAs:
    case Action::FileSaveSetFile:
    case Action::HelpAbout:
    case Action::HelpHelp:
    case Action::HelpReleaseNotes:
    case Action::ToolsCutPlane:
    case Action::ToolsMarkers:
    case Action::ToolsObjectBrowser:
    case Action::ToolsProbe:
    case Action::ToolsRuler:
    case Action::ViewContours:
    case Action::ViewDisplay:
    case Action::ViewEdges:
    case Action::ViewIsosurfaces:
    case Action::ViewMaterials:
    case Action::ViewMeshed:
    case Action::ViewNormalize:
    case Action::ViewPointCloud:
        return true;
    // All ids from ViewQuantity through WindowTileVertically count as enabled, so this relies on
    // the order of the action ids: an id added between these two becomes enabled without being
    // named here.
    default: return id >= Action::ViewQuantity && id <= Action::WindowTileVertically;
    }
}

bool View::isActionChecked(int id)
{
    const CDisplayMode* mode = mScene->displayMode();
    const bool contours = mode && mode->isContourDisplayOn();
    // With no display mode, -1 stands in for the draw mode and colour type, so that none of the
    // drawing or colour actions appears checked.
    const int drawMode = mode ? mode->drawMode() : -1;
    const int colourType = mode ? mode->regionColorType() : -1;
    switch (id) {
    // Checked while a cut plane is shown, also one a set file placed with
    // the window closed, so that unchecking is how the user takes it away.
    case Action::ToolsCutPlane: return isToolWindowShown(CutplaneWindow) || mScene->cutplaneTool();
    case Action::ToolsMarkers: return isToolWindowShown(MarkersWindow);
    case Action::ToolsProbe: return isToolWindowShown(ProbeWindow);
    case Action::ToolsRuler: return isToolWindowShown(RulerWindow);
    case Action::ToolsObjectBrowser: {
        auto dockOf = neighbour<BrowserDockKind>();
        QWidget* dock = dockOf ? dockOf() : nullptr;
        return dock && dock->isVisible();
    }
    case Action::ViewContours: return contours;
    case Action::ViewEdges: return drawMode == DrawModeEdges;
    case Action::ViewMeshed: return drawMode == DrawModeMeshed;
    case Action::ViewPointCloud: return drawMode == DrawModePointCloud;
    case Action::ViewSolid: return drawMode == DrawModeSolid;
    case Action::ViewSolidAndMeshed: return drawMode == DrawModeSolidMeshed;
    case Action::ViewIsosurfaces: return mode && mode->isIsosurfaceDisplayOn();
    case Action::ViewRays: return mode && mode->isRayTraceDisplayOn();
    case Action::ViewVectors: return mode && mode->isVectorDisplayOn();
    // Contours take precedence over region colouring: while they're on, neither Materials nor
    // Regions is checked, whatever the colour type says.
    case Action::ViewMaterials: return mode && !contours && colourType == 0;
    case Action::ViewRegions: return mode && !contours && colourType == 1;
    case Action::ViewNormalize: return mNormalize;
    default: return false;
    }
}

void View::setActionText(int id, const QString& text)
{
    if (id == Action::ViewQuantity)
        setQuantity(text);
}

// Routes a main-window action to its command. The checked argument matters only for the toggles,
// such as the tool windows, isosurfaces, rays, vectors and normalize; the others ignore it. An id
// without a case does nothing, even if isActionEnabled returns true for it.
void View::triggerAction(int id, bool checked)
{
    switch (id) {
    case Action::EditDelete: editDelete(); break;
    case Action::EditHide: editHide(); break;
    case Action::EditOpaque: editOpaque(); break;
    case Action::EditResetDefaults: resetDefaults(); break;
    case Action::EditShow: editShow(); break;
    case Action::EditTransparent: editTransparent(); break;
    case Action::FilePrint: print(); break;
    case Action::FileSaveAs: saveStructureAs(); break;
    case Action::ToolsCutPlane: showCutPlane(checked); break;
    case Action::ToolsMarkers: showToolWindow(MarkersWindow, checked); break;
    case Action::ToolsProbe: showToolWindow(ProbeWindow, checked); break;
    case Action::ToolsRuler: showToolWindow(RulerWindow, checked); break;
    case Action::ToolsObjectBrowser: toggleObjectBrowser(checked); break;
    case Action::ViewContours: showContours(); break;
    case Action::ViewIsosurfaces: showIsosurfaces(checked); break;
    case Action::ViewMaterials: showMaterials(); break;
    case Action::ViewNormalize: normalize(checked); break;
    case Action::ViewRays: showRays(checked); break;
    case Action::ViewRegions: showRegions(); break;
    case Action::ViewVectors: showVectors(checked); break;
    case Action::ViewDisplay: showDisplayDialog(); break;
    case Action::ViewEdges:
    case Action::ViewMeshed:
    case Action::ViewPointCloud:
    case Action::ViewSolid:
    case Action::ViewSolidAndMeshed: {
        // The last branch needs no test, because the case labels leave only ViewSolidAndMeshed at
        // that point.
        const int mode = id == Action::ViewEdges        ? DrawModeEdges
                         : id == Action::ViewMeshed     ? DrawModeMeshed
                         : id == Action::ViewPointCloud ? DrawModePointCloud
                         : id == Action::ViewSolid      ? DrawModeSolid
                                                        : DrawModeSolidMeshed;
        mScene->applyDrawMode(mode);
        repaint();
        break;
    }
    case Action::ViewShowFromBack:
    case Action::ViewShowFromBottom:
    case Action::ViewShowFromFront:
    case Action::ViewShowFromLeft:
    case Action::ViewShowFromRight:
    case Action::ViewShowFromTop: {
        // Indexed by the distance from ViewShowFromBack, so the table must keep the order of the
        // action ids and the ids must be consecutive. ViewShowFromLeft, for example, is 3 after
        // Back and picks ShowFromLeft.
        static const int kDirection[] = {ShowFromBack, ShowFromBottom, ShowFromFront,
                                         ShowFromLeft, ShowFromRight, ShowFromTop};
        mScene->showFrom(kDirection[id - Action::ViewShowFromBack]);
        repaint();
        break;
    }
    case Action::ViewZoomFull: zoomFull(); break;
    case Action::ViewZoomIn: zoomBy(kZoomInFactor); break;
    case Action::ViewZoomOut: zoomBy(kZoomOutFactor); break;
    case Action::WindowClose: close(); break;
    case Action::WindowDuplicate: duplicate(); break;
    default: break;
    }
}

void View::zoomBy(float factor)
{
    SceneProjection& projection = mScene->projection();
    // The factor multiplies the present zoom, so steps compound: from 1.0, two steps in give 0.81.
    // The clamp is applied to the product, so repeated steps can't run past the limits.
    projection.zoom = clampZoom(projection.zoom * factor);
    repaint();
}

void View::close()
{
    // Deletion is deferred because close is reached from the view's own triggerAction, which must
    // still return through this object.
    Zp5d::destroyView(this, Zp5d::DeleteView::Later);
}

void View::duplicate()
{
    auto* copy = new View(*this, *mScene);
    if (viewManager())
        viewManager()->addView(copy);
    // Recording starts only after the copy is built and added, so the duplicate begins with none
    // of that in its undo history.
    copy->journal()->startRecording();
}

void View::showToolWindow(int kind, bool checked)
{
    // The pause lasts to the end of the function, early return included, so opening or closing a
    // tool window adds no undo step to this view.
    Zp5d::Journal::CRecordingPause pause(CView::journal());
    ToolWindows* windows = ToolWindows::instance();
    if (!windows)
        return;
    if (checked)
        windows->show(kind);
    else
        windows->close(kind);
}

// The dialog is made on first use and kept until the view is destroyed. If there's no maker, or it
// returns null, nothing is shown and the next call tries again.
void View::showDisplayDialog()
{
    if (!mDisplayDialog) {
        auto makeDialog = neighbour<DisplayDialogKind>();
        if (!makeDialog)
            return;
        mDisplayDialog = makeDialog(mainWindowWidget());
        if (!mDisplayDialog)
            return;
    }
    mDisplayDialog->SetView(this);
    mDisplayDialog->show();
}

// Gives the single-sample picture, bringing it up to date first if the canvas has been drawn
// since. The copy is put off until somebody asks, and clearing the flag keeps a second request
// from copying again.
QOpenGLFramebufferObject* View::resolveFramebuffer()
{
    if (mResolveBehind && mResolve && mCanvas) {
        // The resolve target's size is used for source and destination alike, so the copy is pixel
        // for pixel without scaling.
        const QRect picture(QPoint(0, 0), mResolve->size());
        Zp5d::blitColour(mResolve->handle(), picture, mCanvas->handle(), picture);
        mResolveBehind = false;
    }
    return mResolve;
}

// Goes through resolveFramebuffer, so the texture handed out has the newest canvas content; 0
// means there's no picture yet.
GLuint View::textureId()
{
    QOpenGLFramebufferObject* resolved = resolveFramebuffer();
    return resolved ? resolved->texture() : 0;
}

GLuint View::pictureFramebuffer()
{
    // Made only where a picture is drawn into it at once; while one is drawn
    // in pieces, or the canvas is still being made, the resolve target shows
    // the background it holds.
    const QSize size(width(), height());
    // The canvas is used only if it fits the present size and the picture isn't being held back.
    if (!mHoldPicture && canvasFits(size.width(), size.height()))
        return mCanvas->handle();
    // Otherwise the resolve target serves, but only when valid and of exactly the view's size;
    // after a resize the old one doesn't match and the result is 0, so callers must be ready for
    // no framebuffer.
    return mResolve && mResolve->isValid() && mResolve->size() == size ? mResolve->handle() : 0;
}

} // namespace Zp3d
