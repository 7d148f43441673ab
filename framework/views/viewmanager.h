#pragma once
// The main window's central widget: one widget that holds every open view,
// lays them out by the arrangement preference, keeps the current view and
// the selection, routes input to views in their own pixels and composites
// their pictures (with GL when a view draws with GL, the selection corner
// or the thumbnails need it; 2D pictures alone through the painter). While
// nothing is open the welcome view is its only view, and no view is current.

#include <framework/views/abstractviewmanager.h>
#include <framework/views/glsurfacewidget.h>

#include <QPair>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class QListWidgetItem;
class QMainWindow;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;

namespace Zp5d {

class CThumbsDockWidget;
class CViewManagerHost;

class CViewManager : public CAbstractViewManager, public GLSurfaceWidget {
public:
    // The dock goes into the parent's right dock area; host may be null.
    explicit CViewManager(QMainWindow* parent, CViewManagerHost* host = nullptr);
    ~CViewManager() override;

    // CAbstractViewManager
    void addView(CView* view) override;
    void removeView(CView* view) override;
    void views(std::vector<CView*>& out, int type) override;
    void selectedViews(std::vector<CView*>& out, int type) override;
    void setCurrentViewChangedCallback(std::function<void()> callback) override;
    QDialog* createFileInfoDialog(const std::vector<QWidget*>& pages, int page) override;
    bool openStructure(KDBStructure* structure, const CommandLineRequest* request) override;
    void suppressSelectionOnRelease(bool suppress) override;
    void makeGLContextCurrent() override;
    void updateView(CView* view) override;
    QWidget* widget() override { return this; }
    QListWidget* thumbnailList() override;
    // Once per kind of picture (samples, format, which sides are powers of
    // two) and window; the window prepares a canvas's kind itself on a turn
    // after its set-up.
    void preparePicturePresent(QOpenGLFramebufferObject* picture) override;
    CanvasMaker* canvasMaker() override { return m_canvasMaker.get(); }
    // How many times the way of a picture onto the widget was prepared.
    int preparedPresents() const { return m_presentsMade; }

    const std::vector<CView*>& views() const { return m_views; }
    CView* currentView(int type = 0) const;
    CView* hoverView() const { return m_hoverView; }
    CView* welcomeView() const { return m_welcomeView; }
    bool isWelcomeOnly() const;
    CThumbsDockWidget* thumbsDock() const { return m_thumbs; }

    void selectView(CView* view);
    void selectAll();
    void setArrangement(int value);
    void nextView();
    void previousView();
    void invalidateViews();
    CView* viewAt(const QPoint& point) const;
    void setCurrentView(CView* view);
    void layoutViews();

    // The rectangles of n views in a W by H widget, in list order.
    static std::vector<QRect> layoutRects(int arrangement, int count, int width, int height);
    // The grid (columns, rows) that composeViewImages uses for n views.
    static QPair<int, int> composeGrid(int arrangement, int count);
    // Name and value of each item that -glinfo prints, for the current context.
    static std::vector<QPair<QString, QString>> collectGLInfo();
    // The same for the widget's own context (names with empty values until
    // the widget has made one).
    std::vector<QPair<QString, QString>> openGLInfo();
    // The size of a thumbnail of a view with this aspect, inside 128 by 128.
    static QSize thumbnailSize(int width, int height);

    // Sets up the GL state in the current context, as the widget does when it
    // is first shown; for a batch run, whose widget is never shown. False,
    // with the reason on standard error, when the driver cannot run the views
    // (the widget's own set-up then ends the process).
    bool initializeGLWithoutWidget() { return setUpGL(); }

protected:
    void initializeGL() override;
    bool setUpGL();
    void resizeGL(int width, int height) override;
    void paintGL() override;
    // Every view shown a 2D picture of its size, the frame without the
    // selection corner: the pictures and frames drawn by the painter.
    bool paintPlain(QPainter& painter) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void onThumbnailChanged(QListWidgetItem* item, QListWidgetItem* previous);
    void flagDirty(CView* view);
    int countFrameSelected() const;
    void setViewUniforms(QOpenGLShaderProgram* program, CView* view, int width, int height, int frameSelected);
    void drawView(QOpenGLShaderProgram* program, CView* view, int frameSelected);
    // Renders a dirty view and makes what GL shows of it.
    void prepareForGL(QOpenGLShaderProgram* program, CView* view);
    void makeThumbnail(QOpenGLShaderProgram* program, CView* view, int width, int height, int frameSelected);
    // Viewport on the whole widget and the state the composite draws with;
    // the background only where a view leaves it (clear).
    void setUpFrame(bool clear);
    // Whether these views draw a picture over every pixel of the widget.
    bool coversWidget(const std::vector<CView*>& shown);
    // The bevel and, with focus, the focus frame that the program draws,
    // over the target rectangle (GL window coordinates).
    void drawFrameBands(const QRect& target, bool focus);
    // The same bands, in drawing order, as GL window rectangles and colours.
    struct FrameBand {
        QRect rect;
        const float* colour;
    };
    static std::vector<FrameBand> frameBands(const QRect& target, bool focus);

    std::vector<CView*> m_views;
    // The views one paint of a stack shows, kept to avoid an allocation per frame.
    std::vector<CView*> m_shown;
    CViewManagerHost* m_host;
    CView* m_welcomeView = nullptr;
    CView* m_currentView = nullptr;
    CView* m_hoverView = nullptr;
    CThumbsDockWidget* m_thumbs;
    QOpenGLFramebufferObject* m_thumbnailTarget = nullptr;
    QOpenGLFramebufferObject* m_thumbnailCanvas = nullptr;
    std::unique_ptr<CanvasMaker> m_canvasMaker;
    std::set<std::tuple<int, GLenum, bool, bool>> m_preparedPresents;
    int m_presentsMade = 0;
    std::function<void()> m_currentViewChanged;
    int m_aPosition = -1;
    int m_aTexcoord = -1;
    int m_uTexture = -1;
    int m_uProjMatrix = -1;
    int m_uVw = -1;
    int m_uVh = -1;
    int m_uSel = -1;
    int m_uFocus = -1;
    int m_releaseMode = 0;
};

// All views in one image of width by height, in the grid of the arrangement
// preference; null when the list is empty or any view fails to draw.
QImage composeViewImages(const std::vector<CView*>& views, int width, int height);

} // namespace Zp5d
