#pragma once
// A view: one plot that draws its picture into a GL texture, takes input in
// its own pixel coordinates (origin top left, y down) and keeps its own undo
// journal. Views own no window; the view manager places and composites them.

#include <framework/views/viewinterfaces.h>

#include <errorstatus/status.h>

#include <QImage>
#include <QList>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSizeF>
#include <QStringList>

#include <utility>
#include <vector>

class QEvent;
class QKeyEvent;
class QListWidgetItem;
class QMouseEvent;
class QOpenGLBuffer;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class QOpenGLVertexArrayObject;
class QWheelEvent;
class QWidget;

namespace Zp5d {

namespace Journal {
class CJournal;
}

class CAbstractViewManager;

enum ViewType : int { ViewTypeAny = 0, ViewType3D = 1, ViewType2D = 2, ViewTypeWelcome = 3 };

// Where the view manager puts a view, and the quads it draws it with.
struct ViewFrame {
    explicit ViewFrame(int type);
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;
    ~ViewFrame(); // needs the view manager's context current once GL objects exist

    QOpenGLBuffer* quadBuffer;
    QOpenGLBuffer* thumbnailBuffer;
    QOpenGLVertexArrayObject* quadArray;
    QOpenGLVertexArrayObject* thumbnailArray;
    int x = 0;
    int y = 0;
    int type;
    bool selected = false;
};

class CView {
public:
    CView(CAbstractViewManager* manager, int width, int height, int type);
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;
    virtual ~CView();

    virtual void applyRequest(const CommandLineRequest* request) = 0;
    // Brings the texture that textureId() names up to date.
    virtual void render() = 0;
    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseDoubleClickEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void wheelEvent(QWheelEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void enterEvent(QEvent* event);
    virtual void leaveEvent(QEvent* event);
    virtual bool isActionEnabled(int actionId) = 0;
    virtual bool isActionChecked(int actionId) = 0;
    virtual void setActionText(int actionId, const QString& text) = 0;
    virtual void triggerAction(int actionId, bool checked) = 0;
    // An empty status means success.
    virtual QKor::Error::Status loadSetFile(const QString& fileName) = 0;
    // Loads a set file (loadSetFile) for whoever asks: the File menu, the
    // command line and a remote request all come here, so that a failed
    // allocation while the set file is read is its refusal with the reason
    // (a status like any other), never the end of the program.
    QKor::Error::Status openSetFile(const QString& fileName);
    virtual void saveSetFile(const QString& fileName) = 0;
    // A null image means failure.
    virtual QImage renderImage(int width, int height) = 0;
    virtual bool exportCut(const QString& fileName, const CommandLineRequest* request) = 0;
    virtual bool overlayFiles(const QStringList& files) = 0;
    // A view that is the manager's only view counts as selected.
    virtual bool isSelected();
    virtual void setSelected(bool selected);
    virtual const QList<QWidget*>& statusWidgets();
    // The names of the quantities the view can show and the current one (-1 none).
    virtual std::pair<QStringList, int> quantities() = 0;
    // Appends the view's File Info pages, without a parent; each owns what it
    // shows (the dialog that takes them may outlive the view).
    virtual void fileInfoPages(std::vector<QWidget*>& pages) = 0;
    virtual void resize(int width, int height);
    virtual void invalidate() = 0;
    // Before an undo or redo: an edit still open in one of the view's tools
    // becomes its own step first, so that the undo takes back that edit.
    virtual void finishOpenEdit();
    virtual void afterUndo();
    virtual void afterRedo();
    // Why the view's picture shows no data (its file and what is missing);
    // empty when it shows some. A batch run warns with it.
    virtual QString noDataReason();
    // True after a load that declined to show a plot yet did what the file is
    // for (a technology file changes views already open): no failure.
    virtual bool appliedWithoutPlot();
    virtual void setupQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation);
    virtual void setupThumbnailQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation);
    virtual GLuint textureId() = 0;
    // The framebuffer (GL name) that holds the view's current picture in its
    // lower left corner of the view's size, when the view keeps one: the
    // view manager blits it straight into its own framebuffer rather than
    // drawing textureId(). 0 when the picture is only in the texture (the
    // default).
    virtual GLuint pictureFramebuffer();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int id() const { return m_id; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    Journal::CJournal* journal() const { return m_journal; }
    ViewFrame* frame() const { return m_frame; }
    int x() const { return m_frame->x; }
    int y() const { return m_frame->y; }
    void setPosition(int x, int y);
    int type() const { return m_frame->type; }
    QListWidgetItem* thumbnailItem() const { return m_thumbnailItem; }
    CAbstractViewManager* viewManager() const { return m_manager; }
    // Asks the view manager to repaint.
    void requestUpdate();
    // A screen point in view-local pixels.
    QPoint mapFromGlobal(const QPoint& global) const;

    // The thumbnail quad: the view's size fitted into 128 by 128 pixels.
    static QSizeF thumbnailQuadSize(int width, int height);

private:
    ViewFrame* m_frame;
    CAbstractViewManager* m_manager;
    Journal::CJournal* m_journal;
    QListWidgetItem* m_thumbnailItem;
    int m_width;
    int m_height;
    int m_id;
    bool m_dirty = true;
};

// A 2D view draws a QImage; its texture is made from that picture.
class CView2D : public CView {
public:
    CView2D(CAbstractViewManager* manager, int width, int height);
    ~CView2D() override;

    void setupQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation) override;
    void setupThumbnailQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation) override;
    GLuint textureId() override;
    GLuint pictureFramebuffer() override;
    // A copy of the current picture.
    virtual QImage paintImage() = 0;
    // The picture was drawn again without the texture made from it: the
    // texture is made again before GL next shows it.
    void pictureChanged() { m_textureBehind = true; }
    bool textureBehind() const { return m_textureBehind; }

private:
    void makeTexture();
    void dropTexture();

    QOpenGLTexture* m_texture = nullptr;
    bool m_textureBehind = false;
    // A framebuffer with the texture as its colour, in the context that
    // made it: the view manager copies the picture from it pixel for pixel
    // (a software driver does a plain copy) instead of drawing a textured
    // quad, which costs such a driver a shading pass over every pixel.
    GLuint m_framebuffer = 0;
    QOpenGLContext* m_framebufferContext = nullptr;
    // The picture's pixels as the texture takes them (bottom row first,
    // RGBA bytes), kept with the texture so that a repaint of the same size
    // neither allocates nor faults in fresh pages.
    std::vector<quint32> m_upload;
};

class CView3D : public CView {
public:
    CView3D(CAbstractViewManager* manager, int width, int height);
    ~CView3D() override;
};

} // namespace Zp5d
