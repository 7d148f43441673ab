#pragma once
// A widget that draws with OpenGL into a framebuffer of its own size and
// shows the result as a plain widget picture: read back once a paint and
// drawn by the window's raster backing store. The toolkit's own GL widget
// instead has the whole window composed by GL on every frame, which a
// software driver does on all its threads; reading back one picture costs
// a copy. Offers the part of that widget's interface the views use.

#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>
#include <qopengl.h>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QPainter;

namespace Zp5d {

class GLSurfaceWidget : public QWidget {
    Q_OBJECT
public:
    explicit GLSurfaceWidget(QWidget* parent = nullptr);
    ~GLSurfaceWidget() override;

    // Whether the context is made (on the first resize or grab) and usable.
    bool isValid() const;
    // The context current with the framebuffer bound, as paintGL has them.
    void makeCurrent();
    void doneCurrent();
    QOpenGLContext* context() const { return m_context.get(); }
    // The framebuffer paintGL draws into (0 before the first resize or grab).
    GLuint defaultFramebufferObject() const;
    QSurfaceFormat format() const;
    // The internal format of the framebuffer's texture.
    GLenum textureFormat() const;
    // The widget's picture now (opaque, top row first): drawn plainly when
    // it can be, else paintGL run and read back.
    QImage grabFramebuffer();

Q_SIGNALS:
    // A picture went to the window (sent from the turn after the paint, once
    // the backing store has passed it on).
    void frameSwapped();

protected:
    virtual void initializeGL() {}
    virtual void resizeGL(int, int) {}
    virtual void paintGL() {}
    // Draws the whole widget without GL when what it shows is already a
    // picture in memory (true); paintGL then does not run. The painter is
    // on the widget or on an image of its size.
    virtual bool paintPlain(QPainter&) { return false; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the context and calls initializeGL once; false when it cannot.
    bool initialize();
    // A framebuffer of the widget's size, made again when that changed.
    void fitFramebuffer();
    // paintGL into the framebuffer, read back into m_picture.
    void render();

    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
    QImage m_picture;
    bool m_initialized = false;
    bool m_failed = false;
    bool m_packInverted = false; // the driver packs read rows top first on request
};

} // namespace Zp5d
