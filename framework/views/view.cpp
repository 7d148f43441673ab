/*
 * Implements what views share: identity, place and size, the thumbnail item, default handlers that
 * do nothing, and the quads on which a view's picture is drawn. CView hands its size to buildQuad,
 * which keeps one vertex buffer and array per quad in ViewFrame. CView2D adds the way from a
 * QImage to GL: pictureChanged() marks the texture as behind, and textureId() or
 * pictureFramebuffer() then calls makeTexture() before giving out a name. The framebuffer is
 * attached to the texture, so the two are dropped together. GL work here needs a current context.
 */
#include <framework/views/view.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/viewrun.h>
#include <framework/views/viewwatch.h>

#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/journal/journal.h>

#include <QListWidget>
#include <QListWidgetItem>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QWidget>

namespace Zp5d {

namespace {

constexpr int kThumbnailSize = 128;

// Ids are never reused: the inter-process interface names plots by them.
int g_lastViewId = 0;

const QList<QWidget*>& noStatusWidgets()
{
    // Static, because callers get a reference that must outlive the call.
    static const QList<QWidget*> none;
    return none;
}

// A triangle strip of (x, y, u, v) in view pixels, y down, so the top of the
// quad samples the texture at v = 1. Made once, then only its sixteen floats
// are rewritten: nothing is allocated per frame.
void buildQuad(QOpenGLBuffer* buffer, QOpenGLVertexArrayObject* array, float w, float h,
               QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation)
{
    // The corners run top left, bottom left, top right, bottom right, the order in which a strip
    // makes two triangles of them.
    const float vertices[16] = {0, 0, 0, 1, 0, h, 0, 0, w, 0, 1, 1, w, h, 1, 0};
    // On reuse the program and locations passed in are ignored: the array keeps the attribute
    // setup of the first call, so later callers must use the same locations.
    if (buffer->isCreated() && array->isCreated()) {
        buffer->bind();
        buffer->write(0, vertices, int(sizeof(vertices)));
        buffer->release();
        return;
    }
    // Reached when at most one of the two exists, so a half-made pair is cleared and built afresh.
    if (buffer->isCreated())
        buffer->destroy();
    if (array->isCreated())
        array->destroy();
    array->create();
    array->bind();
    buffer->create();
    buffer->bind();
    buffer->setUsagePattern(QOpenGLBuffer::StaticDraw);
    buffer->allocate(vertices, int(sizeof(vertices)));
    program->enableAttributeArray(positionLocation);
    // A vertex is four floats, 16 bytes: the position starts at byte 0 and the texture coordinates
    // at byte 8. The array must be bound here, since it is what records these settings.
    program->setAttributeBuffer(positionLocation, GL_FLOAT, 0, 2, 16);
    program->enableAttributeArray(texcoordLocation);
    program->setAttributeBuffer(texcoordLocation, GL_FLOAT, 8, 2, 16);
    buffer->release();
    array->release();
}

} // namespace

// Makes only the wrapper objects. The GL objects follow at the first buildQuad, so a view can be
// constructed without a current context.
ViewFrame::ViewFrame(int viewType)
    : quadBuffer(new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer)),
      thumbnailBuffer(new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer)),
      quadArray(new QOpenGLVertexArrayObject),
      thumbnailArray(new QOpenGLVertexArrayObject),
      type(viewType)
{
}

ViewFrame::~ViewFrame()
{
    for (QOpenGLBuffer* buffer : {quadBuffer, thumbnailBuffer}) {
        if (buffer->isCreated())
            buffer->destroy();
    }
    for (QOpenGLVertexArrayObject* array : {quadArray, thumbnailArray}) {
        if (array->isCreated())
            array->destroy();
    }
    delete quadBuffer;
    delete thumbnailBuffer;
    delete quadArray;
    delete thumbnailArray;
}

// Ids start at 1 because the counter is raised before use. Without a manager or a thumbnail list
// the item belongs to no list, and the destructor deletes it either way.
CView::CView(CAbstractViewManager* manager, int width, int height, int type)
    : m_frame(new ViewFrame(type)),
      m_manager(manager),
      m_journal(new Journal::CJournal),
      m_thumbnailItem(new QListWidgetItem),
      m_width(width),
      m_height(height),
      m_id(++g_lastViewId)
{
    m_thumbnailItem->setData(Qt::SizeHintRole, QSize(kThumbnailSize, kThumbnailSize));
    if (QListWidget* list = manager ? manager->thumbnailList() : nullptr)
        list->addItem(m_thumbnailItem);
}

CView::~CView()
{
    // Both registries drop the pointer first, before the members it leads to are deleted.
    CViewWatch::forgetView(this);
    forgetWaitingView(this);
    delete m_thumbnailItem; // takes it out of the dock's list
    delete m_journal;
    delete m_frame;
}

void CView::mousePressEvent(QMouseEvent*) {}
void CView::mouseReleaseEvent(QMouseEvent*) {}
void CView::mouseDoubleClickEvent(QMouseEvent*) {}
void CView::mouseMoveEvent(QMouseEvent*) {}
void CView::wheelEvent(QWheelEvent*) {}
void CView::keyPressEvent(QKeyEvent*) {}
void CView::keyReleaseEvent(QKeyEvent*) {}
void CView::enterEvent(QEvent*) {}
void CView::leaveEvent(QEvent*) {}
void CView::finishOpenEdit() {}
void CView::afterUndo() {}
void CView::afterRedo() {}
// Runs loadSetFile inside withinMemory. A non-empty reason discards whatever status was reached
// and returns a cannot-read error with that reason; otherwise the loader's own status passes
// through, failure included.
QKor::Error::Status CView::openSetFile(const QString& fileName)
{
    QKor::Error::Status status;
    const QString reason = withinMemory([&] { status = loadSetFile(fileName); });
    return reason.isEmpty() ? status : Errors::cannotReadSetFile(fileName, reason);
}

QString CView::noDataReason() { return QString(); }
GLuint CView::pictureFramebuffer() { return 0; }
bool CView::appliedWithoutPlot() { return false; }

// An explicit selection wins. Otherwise the manager is asked for its views, and a sole view counts
// as selected although its flag stays false.
bool CView::isSelected()
{
    if (m_frame->selected)
        return true;
    if (!m_manager)
        return false;
    std::vector<CView*> all;
    m_manager->views(all, 0);
    return all.size() == 1 && all.front() == this;
}

void CView::setSelected(bool selected) { m_frame->selected = selected; }

const QList<QWidget*>& CView::statusWidgets() { return noStatusWidgets(); }

// Stores the size only. Neither the dirty flag nor a repaint request is touched, so a subclass
// that must redraw at a new size has to override this.
void CView::resize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CView::setPosition(int x, int y)
{
    m_frame->x = x;
    m_frame->y = y;
}

void CView::requestUpdate()
{
    if (m_manager)
        m_manager->updateView(this);
}

// With a manager widget, a point at (300, 200) in that widget maps to (200, 150) for a view placed
// at (100, 50). Without one, the global point itself is taken relative to the view's position.
QPoint CView::mapFromGlobal(const QPoint& global) const
{
    QPoint local = global;
    if (m_manager && m_manager->widget())
        local = m_manager->widget()->mapFromGlobal(global);
    return local - QPoint(m_frame->x, m_frame->y);
}

// The longer side becomes 128 and the other keeps the aspect ratio: 400 by 200 gives 128 by 64,
// and 200 by 400 gives 64 by 128. An empty size gives the full square and avoids a division by
// zero.
QSizeF CView::thumbnailQuadSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QSizeF(kThumbnailSize, kThumbnailSize);
    const float a = float(width) / float(height);
    const float w = a < 1.0f ? kThumbnailSize * a : float(kThumbnailSize);
    const float h = a > 1.0f ? kThumbnailSize / a : float(kThumbnailSize);
    return QSizeF(w, h);
}

void CView::setupQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation)
{
    buildQuad(m_frame->quadBuffer, m_frame->quadArray, float(m_width), float(m_height), program, positionLocation,
              texcoordLocation);
}

void CView::setupThumbnailQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation)
{
    const QSizeF size = thumbnailQuadSize(m_width, m_height);
    buildQuad(m_frame->thumbnailBuffer, m_frame->thumbnailArray, float(size.width()), float(size.height()), program,
              positionLocation, texcoordLocation);
}

CView2D::CView2D(CAbstractViewManager* manager, int width, int height) : CView(manager, width, height, ViewType2D) {}

CView2D::~CView2D() { dropTexture(); }

// Framebuffer names belong to one context, so the name is deleted only when its maker is current;
// in another context the same number could mean a different framebuffer. The members are reset in
// either case.
void CView2D::dropTexture()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (m_framebuffer && context && context == m_framebufferContext)
        context->functions()->glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    m_framebufferContext = nullptr;
    delete m_texture;
    m_texture = nullptr;
}

// A view without a picture (not laid out yet, or its plot failed to draw)
// keeps no texture: one made from a null image would have no storage.
// A picture of the size the texture has is written into it (as the
// toolkit's image texture holds it: bottom row first, RGBA bytes), so that a
// pan or zoom of a plot neither makes a texture nor allocates a copy of the
// picture, each of which costs a repaint fresh pages of memory.
void CView2D::makeTexture()
{
    // Cleared before painting, so that a pictureChanged() raised while painting is not lost.
    m_textureBehind = false;
    const QImage picture = paintImage();
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    // The direct path packs red into the lowest byte of a word, which is the first byte in memory
    // only on a little-endian machine.
    const bool direct = Q_BYTE_ORDER == Q_LITTLE_ENDIAN && !picture.isNull()
                        && picture.format() == QImage::Format_ARGB32 && context && !context->isOpenGLES();
    if (!direct) {
        dropTexture();
        // Swapping with an empty vector frees the memory, which clear() would keep. The empty
        // buffer also tells pictureFramebuffer() that this texture did not come from the direct
        // path.
        std::vector<quint32>().swap(m_upload);
        if (picture.isNull())
            return;
        m_texture = new QOpenGLTexture(picture.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
        m_texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
        return;
    }
    const int w = picture.width();
    const int h = picture.height();
    // The buffer size is checked too: after the other path it is empty, so a texture made there is
    // never written into here, even at equal size.
    if (!m_texture || m_texture->width() != w || m_texture->height() != h || m_upload.size() != size_t(w) * size_t(h)) {
        dropTexture();
        m_texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
        m_texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        m_texture->setSize(w, h);
        m_texture->setMipLevels(1);
        m_texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
        // Format, size and mip levels must be set before this call, which fixes the storage.
        m_texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
        m_upload.resize(size_t(w) * size_t(h));
    }
    // 0xAARRGGBB words to the bytes R, G, B, A, the rows bottom up.
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const quint32*>(picture.constScanLine(h - 1 - y));
        quint32* to = m_upload.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const quint32 p = from[x];
            // Alpha and green stay while red and blue trade places: 0xFF112233 becomes 0xFF332211,
            // stored as the bytes 11 22 33 FF.
            to[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        }
    }
    QOpenGLPixelTransferOptions tight;
    // Rows are 4 * w bytes long, so an alignment of 4 adds no padding between them.
    tight.setAlignment(4);
    m_texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, static_cast<const void*>(m_upload.data()), &tight);
}

void CView2D::setupQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation)
{
    makeTexture();
    CView::setupQuad(program, positionLocation, texcoordLocation);
}

// A view never shown has no texture yet, so it is rendered if dirty and its texture made here. An
// existing texture is kept even when behind, as textureId() refreshes it.
void CView2D::setupThumbnailQuad(QOpenGLShaderProgram* program, int positionLocation, int texcoordLocation)
{
    if (!m_texture) {
        if (isDirty())
            render();
        makeTexture();
    }
    CView::setupThumbnailQuad(program, positionLocation, texcoordLocation);
}

GLuint CView2D::textureId()
{
    if (m_textureBehind && QOpenGLContext::currentContext())
        makeTexture();
    return m_texture ? m_texture->textureId() : 0;
}

// Only for a texture of the view's size made in the context at hand
// (framebuffers are not shared between contexts), made on first use.
GLuint CView2D::pictureFramebuffer()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (m_textureBehind && context)
        makeTexture();
    // A size mismatch can arise when the view was resized but not yet painted again. Returning 0
    // makes the caller fall back on the texture.
    if (!m_texture || !context || m_upload.empty() || m_texture->width() != width()
        || m_texture->height() != height())
        return 0;
    if (m_framebuffer && m_framebufferContext == context)
        return m_framebuffer;
    if (m_framebuffer)
        return 0; // made in another context
    QOpenGLFunctions* f = context->functions();
    GLint previous = 0;
    // The caller's framebuffer binding is saved here and restored before either outcome is
    // returned.
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint name = 0;
    f->glGenFramebuffers(1, &name);
    f->glBindFramebuffer(GL_FRAMEBUFFER, name);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->textureId(), 0);
    const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        f->glDeleteFramebuffers(1, &name);
        return 0;
    }
    // Remembered only once complete, so a failed attempt is tried again at the next call.
    m_framebuffer = name;
    m_framebufferContext = context;
    return m_framebuffer;
}

CView3D::CView3D(CAbstractViewManager* manager, int width, int height) : CView(manager, width, height, ViewType3D) {}

CView3D::~CView3D() = default;

} // namespace Zp5d
