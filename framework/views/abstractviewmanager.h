#pragma once
// How views, plug-ins and dialogs reach the view manager, and the GL function
// table they draw with.

#include <framework/views/glwrapper.h>
#include <framework/views/viewinterfaces.h>

#include <functional>
#include <vector>

class QDialog;
class QListWidget;
class QOpenGLFramebufferObject;
class QWidget;

namespace Zp5d {

class CanvasMaker;
class CView;

class CAbstractViewManager : public CGLWrapper {
public:
    virtual ~CAbstractViewManager();

    using CGLWrapper::initializeOpenGLFunctions;

    virtual void addView(CView* view) = 0;
    virtual void removeView(CView* view) = 0;
    // Type 0 replaces out with every view; another type appends the views of that type.
    virtual void views(std::vector<CView*>& out, int type) = 0;
    // Appends every view whose isSelected() holds and whose type matches (0 any).
    virtual void selectedViews(std::vector<CView*>& out, int type) = 0;
    virtual void setCurrentViewChangedCallback(std::function<void()> callback) = 0;
    // A new, unshown file-information dialog over the manager's widget.
    virtual QDialog* createFileInfoDialog(const std::vector<QWidget*>& pages, int page) = 0;
    virtual bool openStructure(KDBStructure* structure, const CommandLineRequest* request) = 0;
    // True: the next mouse release does not change the selection.
    virtual void suppressSelectionOnRelease(bool suppress) = 0;

    // Makes the manager's OpenGL context current (views set up GL objects outside painting).
    virtual void makeGLContextCurrent() = 0;
    // Schedules a repaint of the manager's widget.
    virtual void updateView(CView* view) = 0;
    // The widget that shows the views (for mapping screen points).
    virtual QWidget* widget() = 0;
    // The thumbnails dock's list, where every view keeps its item; may be null.
    virtual QListWidget* thumbnailList() = 0;
    // Puts a small picture on a target of the widget's framebuffer format, as
    // a view's picture is put on the widget, so that the driver makes what
    // that needs before a view's first frame does. The picture has the
    // format of the view's canvas and sides that are powers of two where the
    // view's are: software drivers compile per format and per that. A
    // manager that shows no widget has nothing to prepare.
    virtual void preparePicturePresent(QOpenGLFramebufferObject* picture);
    // The window's maker of canvases ahead of their use; null for a manager
    // that shows no window (its views make their own).
    virtual CanvasMaker* canvasMaker();
};

} // namespace Zp5d
