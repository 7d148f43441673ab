// The view manager's OpenGL side: start-up checks, painting the views with
// their frames, the thumbnails of the Thumb Stack arrangement and the
// composite image of several views.

#include <framework/views/viewmanager.h>

#include <framework/views/framebuffers.h>
#include <framework/views/glsupport.h>
#include <framework/views/shaderlibrary.h>
#include <framework/views/thumbsdockwidget.h>
#include <framework/views/view.h>
#include <framework/views/viewmanagerhost.h>
#include <framework/views/viewsettings.h>
#include <framework/views/welcomeview.h>

#include <QListWidgetItem>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>

namespace Zp5d {

namespace {

// The side of the square thumbnails and of the two framebuffers they are made in.
constexpr int kThumbnail = 128;
// The sides of the picture the window prepares the present of: not powers
// of two, as of most views.
constexpr int kPreparedPictureSide = 17;

// The frame colours of the view-manager program, for the frame drawn in
// bands over a view resolved straight into the widget: the same floats, so
// the same pixels.
constexpr float kLightColour[3] = {0.8f, 0.8f, 0.8f};
constexpr float kShadowColour[3] = {0.3f, 0.3f, 0.3f};
constexpr float kFocusColour[3] = {0.0f, 0.65f, 0.85f};
// The width of the program's focus frame: its pixels within 4.1 of an edge.
constexpr int kFocusBand = 4;

// Without a current context the answer is an empty string, which lets collectGLInfo list its names
// with empty values.
QString glString(GLenum name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const GLubyte* text = context ? context->functions()->glGetString(name) : nullptr;
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
}

// Null until setUpGL has built the library; painting and setArrangement take that as having
// nothing to draw with.
QOpenGLShaderProgram* viewManagerProgram()
{
    ShaderLibrary* library = ShaderLibrary::instance();
    return library ? library->viewManagerProgram() : nullptr;
}

} // namespace

// The framebuffers belong to the widget's context, which therefore has to be current while they
// are deleted and may be released only afterwards. Of the views only the welcome view is deleted
// here; its pointer is null once a real view has replaced it.
CViewManager::~CViewManager()
{
    makeCurrent();
    ShaderLibrary::destroy();
    delete m_welcomeView;
    delete m_thumbnailTarget;
    delete m_thumbnailCanvas;
    m_canvasMaker.reset();
    doneCurrent();
}

// Leaves no context current, so a caller that was drawing has to make its own current again.
std::vector<QPair<QString, QString>> CViewManager::openGLInfo()
{
    makeCurrent();
    std::vector<QPair<QString, QString>> info = collectGLInfo();
    doneCurrent();
    return info;
}

// Reads whatever context is current. Without a valid one the list ends after the first four names;
// otherwise the extensions and the two feature lists follow.
std::vector<QPair<QString, QString>> CViewManager::collectGLInfo()
{
    std::vector<QPair<QString, QString>> info = {
        {QStringLiteral("GL_VENDOR"), glString(GL_VENDOR)},
        {QStringLiteral("GL_RENDERER"), glString(GL_RENDERER)},
        {QStringLiteral("GL_VERSION"), glString(GL_VERSION)},
        {QStringLiteral("GL_SHADING_LANGUAGE_VERSION"), glString(GL_SHADING_LANGUAGE_VERSION)},
    };
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return info;

    QStringList extensions;
    for (const QByteArray& name : context->extensions()) {
        // Names of one or two characters are left out.
        if (name.size() > 2)
            extensions << QString::fromLatin1(name);
    }
    std::sort(extensions.begin(), extensions.end()); // case-sensitive
    info.emplace_back(QStringLiteral("GL_EXTENSIONS"), extensions.join(QLatin1Char(' ')));

    // The features come as one set of bits, and each flag in the table is tested against it; a
    // feature not in the table is not listed.
    const QOpenGLFunctions::OpenGLFeatures features = context->functions()->openGLFeatures();
    const std::pair<QOpenGLFunctions::OpenGLFeature, const char*> featureNames[] = {
        {QOpenGLFunctions::BlendColor, "BlendColor"},
        {QOpenGLFunctions::BlendEquation, "BlendEquation"},
        {QOpenGLFunctions::BlendEquationSeparate, "BlendEquationSeparate"},
        {QOpenGLFunctions::BlendFuncSeparate, "BlendFuncSeparate"},
        {QOpenGLFunctions::BlendSubtract, "BlendSubtract"},
        {QOpenGLFunctions::Buffers, "Buffers"},
        {QOpenGLFunctions::CompressedTextures, "CompressedTextures"},
        {QOpenGLFunctions::FixedFunctionPipeline, "FixedFunctionPipeline"},
        {QOpenGLFunctions::Framebuffers, "Framebuffers"},
        {QOpenGLFunctions::MultipleRenderTargets, "MultipleRenderTargets"},
        {QOpenGLFunctions::Multisample, "Multisample"},
        {QOpenGLFunctions::Multitexture, "Multitexture"},
        {QOpenGLFunctions::NPOTTextureRepeat, "NPOTTextureRepeat"},
        {QOpenGLFunctions::NPOTTextures, "NPOTTextures"},
        {QOpenGLFunctions::Shaders, "Shaders"},
        {QOpenGLFunctions::StencilSeparate, "StencilSeparate"},
        {QOpenGLFunctions::TextureRGFormats, "TextureRGFormats"},
    };
    QStringList present;
    for (const auto& [flag, name] : featureNames) {
        if (features & flag)
            present << QLatin1String(name);
    }
    info.emplace_back(QStringLiteral("Features"), present.join(QLatin1Char(' ')));

    const std::pair<QOpenGLTexture::Feature, const char*> textureNames[] = {
        {QOpenGLTexture::AnisotropicFiltering, "AnisotropicFiltering"},
        {QOpenGLTexture::ImmutableMultisampleStorage, "ImmutableMultisampleStorage"},
        {QOpenGLTexture::ImmutableStorage, "ImmutableStorage"},
        {QOpenGLTexture::NPOTTextureRepeat, "NPOTTextureRepeat"},
        {QOpenGLTexture::NPOTTextures, "NPOTTextures"},
        {QOpenGLTexture::StencilTexturing, "StencilTexturing"},
        {QOpenGLTexture::Swizzle, "Swizzle"},
        {QOpenGLTexture::Texture1D, "Texture1D"},
        {QOpenGLTexture::Texture3D, "Texture3D"},
        {QOpenGLTexture::TextureArrays, "TextureArrays"},
        {QOpenGLTexture::TextureBuffer, "TextureBuffer"},
        {QOpenGLTexture::TextureComparisonOperators, "TextureComparisonOperators"},
        {QOpenGLTexture::TextureCubeMapArrays, "TextureCubeMapArrays"},
        {QOpenGLTexture::TextureMipMapLevel, "TextureMipMapLevel"},
        {QOpenGLTexture::TextureMultisample, "TextureMultisample"},
        {QOpenGLTexture::TextureRectangle, "TextureRectangle"},
    };
    // The list is used a second time and must be emptied, or the features above would be repeated
    // among the texture features.
    present.clear();
    for (const auto& [feature, name] : textureNames) {
        if (QOpenGLTexture::hasFeature(feature))
            present << QLatin1String(name);
    }
    info.emplace_back(QStringLiteral("Texture Features"), present.join(QLatin1Char(' ')));
    return info;
}

void CViewManager::initializeGL()
{
    // A shown window has nothing to draw with; the reason is on standard error.
    if (!setUpGL())
        std::exit(1);
}

// The order matters: the GL functions are resolved before anything calls them, and the information
// request is answered before the support check, so it works on a driver that fails the check. The
// shaders come before the attribute and uniform locations, which are read from the linked program.
bool CViewManager::setUpGL()
{
    if (!initializeOpenGLFunctions()) {
        std::fprintf(stderr, "FATAL: Graphics driver does not support OpenGL2.0\n");
        return false;
    }
    // Prints one NAME="value" line for each item and ends the process with success; the flush gets
    // the text out before the exit.
    if (m_host && m_host->glInfoRequested()) {
        for (const auto& [name, value] : collectGLInfo())
            std::printf("%s=\"%s\"\n", name.toLocal8Bit().constData(), value.toLocal8Bit().constData());
        std::fflush(stdout);
        std::exit(0);
    }
    if (!checkGLFrameSupport(GLFrameSupport::query()))
        return false;
    // An existing library is used again, so a second set-up does not build the shaders twice.
    ShaderLibrary* library = ShaderLibrary::instance();
    if (!library)
        library = ShaderLibrary::build(this);
    if (!library->isComplete())
        return false; // the library has said why
    QOpenGLShaderProgram* program = library->viewManagerProgram();
    if (!program)
        return true;
    // Looked up once here rather than by name in each frame. A name the program does not have
    // gives -1, and setting a uniform at -1 does nothing.
    m_aPosition = program->attributeLocation("a_position");
    m_aTexcoord = program->attributeLocation("a_texcoord");
    m_uTexture = program->uniformLocation("u_texture");
    m_uProjMatrix = program->uniformLocation("u_proj_matrix");
    m_uVw = program->uniformLocation("u_vw");
    m_uVh = program->uniformLocation("u_vh");
    m_uSel = program->uniformLocation("u_sel");
    m_uFocus = program->uniformLocation("u_focus");

    // Thumbnails are drawn in the canvas and then blitted to the target, from which the image is
    // read back.
    m_thumbnailTarget = NewFramebufferRgb8NoDepth(kThumbnail, kThumbnail);
    m_thumbnailCanvas = NewFramebufferMultisample8(kThumbnail, kThumbnail);
    m_canvasMaker = std::make_unique<CanvasMaker>();
    // The driver makes the way of a canvas's picture onto the widget (a
    // software driver compiles it, tens of milliseconds) once per window, on
    // a turn of its own after the set-up, rather than in the turns that open
    // a view.
    QTimer::singleShot(0, this, [this] {
        // The timer's turn is outside painting, so no context can be assumed current. The widget
        // is also the timer's receiver: if it is destroyed first, the call is dropped.
        makeCurrent();
        // The picture is freed at the end of the turn, while the context is still current. With 17
        // by 17 the recorded kind has false for both sides, the same as a canvas of 1000 by 600
        // with equal samples and format.
        const std::unique_ptr<QOpenGLFramebufferObject> picture(
            NewFramebufferMultisample8(kPreparedPictureSide, kPreparedPictureSide));
        preparePicturePresent(picture.get());
    });

    m_welcomeView = new CWelcomeView(this, 0, 0);
    // The welcome view is shown without being current, so keys go nowhere and the status bar stays
    // empty.
    setCurrentView(nullptr);
    update();
    // Without tracking, Qt sends mouse moves only while a button is down, and the hover view would
    // not follow the pointer.
    setMouseTracking(true);
    return true;
}

// layoutViews asks the widget for its size, so the arguments are not needed.
void CViewManager::resizeGL(int, int) { layoutViews(); }

// Counts the flag in the views' frames. The selection corner is drawn only when this is above 1,
// so a lone selected view has none.
int CViewManager::countFrameSelected() const
{
    return int(std::count_if(m_views.begin(), m_views.end(), [](const CView* v) { return v->frame()->selected; }));
}

// The size is that of the area drawn to, which for a thumbnail is the thumbnail's, not the view's.
void CViewManager::setViewUniforms(QOpenGLShaderProgram* program, CView* view, int w, int h, int frameSelected)
{
    QMatrix4x4 projection;
    // The vertical axis points down, as in widget coordinates: (0, 0) is the upper left corner and
    // (w, h) the lower right.
    projection.ortho(0.0f, float(w), float(h), 0.0f, -1.0f, 1.0f);
    program->setUniformValue(m_uTexture, 0);
    program->setUniformValue(m_uProjMatrix, projection);
    program->setUniformValue(m_uVw, float(w));
    program->setUniformValue(m_uVh, float(h));
    // The corner needs several selected views and the focus frame several open ones; with a single
    // view neither would tell the user anything.
    program->setUniformValue(m_uSel, frameSelected > 1 && view->frame()->selected ? 1.0f : 0.0f);
    program->setUniformValue(m_uFocus, m_views.size() > 1 && view == m_currentView ? 1.0f : 0.0f);
}

// Adds up areas instead of comparing rectangles, which is enough because laid-out views of a grid
// do not overlap and a stack passes a single view. Five views of 500 by 200 make 500000 pixels of
// a 1000 by 600 widget's 600000, so the background has to be cleared. One view without a picture
// also leaves a gap. The sum is kept in 64 bits.
bool CViewManager::coversWidget(const std::vector<CView*>& shown)
{
    qint64 area = 0;
    for (CView* view : shown) {
        if (!view->pictureFramebuffer() && !view->textureId())
            return false;
        area += qint64(view->width()) * view->height();
    }
    return area == qint64(width()) * height();
}

void CViewManager::setUpFrame(bool clear)
{
    glViewport(0, 0, width(), height());
    if (clear) {
        clearColor(viewBackgroundColor());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The views render in the same context and may leave other state behind; with blending,
    // culling or the depth test on, the flat quads could come out mixed or not at all.
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_STIPPLE);
}

// The rectangles have their origin at the bottom, so y + h - 1 is the top row: light runs along
// the top and left, shadow along the right and bottom. A later band paints over an earlier one, so
// the lower left and upper right corner pixels are light. For a focused view of 200 by 100 at (0,
// 0) the focus bands take columns 0 to 3 and 196 to 199 and rows 0 to 3 and 96 to 99, with the
// bevel on their outermost pixels.
std::vector<CViewManager::FrameBand> CViewManager::frameBands(const QRect& target, bool focus)
{
    const int x = target.x();
    const int y = target.y();
    const int w = target.width();
    const int h = target.height();
    std::vector<FrameBand> bands;
    // Drawn under what the program gives precedence to: focus, shadow, light.
    if (focus) {
        // In a view narrower or lower than the band, the band shrinks to the view and does not
        // spill onto its neighbour.
        const int across = std::min(kFocusBand, w);
        const int up = std::min(kFocusBand, h);
        bands.push_back({QRect(x, y, across, h), kFocusColour});
        bands.push_back({QRect(x + w - across, y, across, h), kFocusColour});
        bands.push_back({QRect(x, y, w, up), kFocusColour});
        bands.push_back({QRect(x, y + h - up, w, up), kFocusColour});
    }
    bands.push_back({QRect(x + w - 1, y, 1, h), kShadowColour});
    bands.push_back({QRect(x, y, w, 1), kShadowColour});
    bands.push_back({QRect(x, y, 1, h), kLightColour});
    bands.push_back({QRect(x, y + h - 1, w, 1), kLightColour});
    return bands;
}

// A clear is limited by the scissor rectangle and not by the viewport, so each band is filled
// exactly without a program or a quad.
void CViewManager::drawFrameBands(const QRect& target, bool focus)
{
    glEnable(GL_SCISSOR_TEST);
    for (const FrameBand& band : frameBands(target, focus)) {
        glScissor(band.rect.x(), band.rect.y(), band.rect.width(), band.rect.height());
        glClearColor(band.colour[0], band.colour[1], band.colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, the last band's rectangle would clip whatever is drawn or cleared next.
    glDisable(GL_SCISSOR_TEST);
}

void CViewManager::drawView(QOpenGLShaderProgram* program, CView* view, int frameSelected)
{
    // A view that keeps its picture in a framebuffer of its size is resolved
    // straight into the widget's, the frame drawn over it in bands; only the
    // blended corner triangle needs the program.
    const bool corner = frameSelected > 1 && view->frame()->selected;
    // Zero sends the view down the textured path, either because the corner is needed or because
    // the view has no framebuffer to offer.
    const GLuint picture = corner ? 0 : view->pictureFramebuffer();
    if (picture) {
        // View positions count from the top and GL rows from the bottom. In a widget 600 high, a
        // view at y 0 with height 200 gets a target at y 400.
        const QRect target(view->x(), height() - view->y() - view->height(), view->width(), view->height());
        blitColour(defaultFramebufferObject(), target, picture, QRect(0, 0, view->width(), view->height()));
        // The bands must land in the widget's framebuffer, whatever binding the blit has left.
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        drawFrameBands(target, m_views.size() > 1 && view == m_currentView);
        return;
    }
    // A view without a picture yet leaves the background.
    if (!view->textureId())
        return;
    // Making the texture may have resolved into it.
    context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(view->x(), height() - view->y() - view->height(), view->width(), view->height());
    // Bound before the uniforms are set, since their values go to the program that is bound.
    program->bind();
    setViewUniforms(program, view, view->width(), view->height(), frameSelected);
    view->frame()->quadArray->bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, view->textureId());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    view->frame()->quadArray->release();
}

// Makes the driver do the work of presenting a picture ahead of time, by presenting it once to a
// throwaway framebuffer. The widget's context has to be current. A null or invalid picture is
// ignored.
void CViewManager::preparePicturePresent(QOpenGLFramebufferObject* picture)
{
    if (!picture || !picture->isValid() || !context())
        return;
    // A power of two has one bit set, so 16 & 15 is 0, while 17 & 16 is 16. Zero would pass the
    // bit test and is excluded by the first condition.
    auto powerOfTwo = [](int side) { return side > 0 && (side & (side - 1)) == 0; };
    const auto kind = std::make_tuple(picture->format().samples(), picture->format().internalTextureFormat(),
                                      powerOfTwo(picture->width()), powerOfTwo(picture->height()));
    // The insertion fails for a kind that is already in the set, so a second picture of the same
    // kind costs only this lookup, whatever its size.
    if (!m_preparedPresents.insert(kind).second)
        return;
    // The format the widget gives its own framebuffer.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(this->format().samples());
    if (textureFormat() != 0)
        format.setInternalTextureFormat(textureFormat());
    QOpenGLFramebufferObject target(picture->size(), format);
    if (!target.isValid())
        return;
    ++m_presentsMade;
    // What drawView does with a picture: the blit, then the frame in bands.
    const QRect rect(QPoint(0, 0), picture->size());
    // Both rectangles are equal, as resolving a multisampled picture allows no scaling.
    QOpenGLFramebufferObject::blitFramebuffer(&target, rect, picture, rect, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    target.bind();
    // With focus, so that the focus bands are drawn as well as the bevel.
    drawFrameBands(rect, true);
    // The driver's work happens now, not in the frame's turn.
    glFinish();
    target.release();
}

// The longer side gets 128 and the other follows the aspect, rounded to nearest. For 1000 by 600
// the aspect is 1.667 and the height 76.8, which gives 128 by 77; 600 by 1000 gives 77 by 128. A
// height of zero counts as square.
QSize CViewManager::thumbnailSize(int width, int height)
{
    const float a = height > 0 ? float(width) / float(height) : 1.0f;
    const int th = a > 1.0f ? int(kThumbnail / a + 0.5f) : kThumbnail;
    const int tw = a < 1.0f ? int(kThumbnail * a + 0.5f) : kThumbnail;
    return QSize(tw, th);
}

// Draws the view's existing texture scaled down, with its frame worked out for the small size, and
// makes the result the icon of its list item. The view is not rendered here, so callers bring its
// texture up to date where they need that.
void CViewManager::makeThumbnail(QOpenGLShaderProgram* program, CView* view, int w, int h, int frameSelected)
{
    view->setupThumbnailQuad(program, m_aPosition, m_aTexcoord);
    const QSize size = thumbnailSize(w, h);
    const int tw = size.width();
    const int th = size.height();
    m_thumbnailCanvas->bind();
    program->bind();
    setViewUniforms(program, view, tw, th, frameSelected);
    view->frame()->thumbnailArray->bind();
    // Centred in the square: at 128 by 77 the picture starts at row 25, since (128 - 77) / 2 is
    // 25.
    glViewport((kThumbnail - tw) / 2, (kThumbnail - th) / 2, tw, th);
    clearColor(viewBackgroundColor());
    // The clear ignores the viewport and so also fills the strips beside the picture.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, view->textureId());
    // The picture is scaled, so neighbouring texels are averaged. The filter belongs to the
    // texture and stays set after the thumbnail is done.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    view->frame()->thumbnailArray->release();
    m_thumbnailCanvas->release();
    // The image is read from the target, so the canvas has to be copied there first.
    QOpenGLFramebufferObject::blitFramebuffer(m_thumbnailTarget, m_thumbnailCanvas, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const QImage picture = m_thumbnailTarget->toImage();
    view->thumbnailItem()->setIcon(QIcon(QPixmap::fromImage(picture)));
}

// There are three cases: a dirty view is rendered and its quad set up; a clean 2D view whose
// texture lags behind its picture only gets the set-up; any other view is ready and costs nothing.
void CViewManager::prepareForGL(QOpenGLShaderProgram* program, CView* view)
{
    const auto* view2d = dynamic_cast<const CView2D*>(view);
    if (view->isDirty())
        view->render();
    else if (!view2d || !view2d->textureBehind())
        return;
    // The texture and the quad of the picture's size; a picture the painter
    // drew has neither yet.
    view->setupQuad(program, m_aPosition, m_aTexcoord);
}

// Views are prepared before the widget's framebuffer is bound and its state set, because rendering
// a view can change both. Without a program or views the frame is left undrawn.
void CViewManager::paintGL()
{
    QOpenGLShaderProgram* program = viewManagerProgram();
    if (!program || m_views.empty())
        return;
    const int frameSelected = countFrameSelected();
    const int arrangement = viewArrangement();
    if (arrangement == 0 || arrangement == 1) {
        // With no current view the first in the list is shown, which is how the welcome view gets
        // on the screen.
        CView* view = m_currentView ? m_currentView : m_views.front();
        prepareForGL(program, view);
        m_shown.assign(1, view);
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        setUpFrame(!coversWidget(m_shown));
        drawView(program, view, frameSelected);
        // The thumbnails are made again in each paint of arrangement 1, so a change of selection
        // or of the current view shows in their frames too. They take the shown view's size, as
        // views in a stack are all equally large.
        if (arrangement == 1) {
            for (CView* other : m_views)
                makeThumbnail(program, other, view->width(), view->height(), frameSelected);
        }
    } else {
        // All views are prepared in a pass of their own; rendering one between two draws would
        // disturb the frame state that setUpFrame sets once for all.
        for (CView* view : m_views)
            prepareForGL(program, view);
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        setUpFrame(!coversWidget(m_views));
        program->bind();
        for (CView* view : m_views)
            drawView(program, view, frameSelected);
    }
    program->release();
}

// A software driver would take a 2D picture to a texture, copy it into the
// widget's framebuffer and read it back, waking its threads for each: the
// painter copies it once, with the frame GL would draw, pixel for pixel.
bool CViewManager::paintPlain(QPainter& painter)
{
    // All the reasons to return false are tested before the painter is touched, so a refusal
    // leaves nothing half drawn. The views rendered by then stay rendered.
    const int arrangement = viewArrangement();
    // The thumbnails are drawn from the textures.
    if (m_views.empty() || arrangement == 1 || !isValid() || !qFuzzyCompare(devicePixelRatioF(), 1.0))
        return false;
    const int frameSelected = countFrameSelected();
    // The same choice of views as paintGL makes, so both ways show the same frame.
    if (arrangement == 0)
        m_shown.assign(1, m_currentView ? m_currentView : m_views.front());
    else
        m_shown = m_views;
    for (CView* view : m_shown) {
        // The blended corner of a selection is the GL program's.
        if (!dynamic_cast<CView2D*>(view) || (frameSelected > 1 && view->frame()->selected))
            return false;
    }
    makeCurrent();
    std::vector<QImage> owners; // the pictures' memory, held while drawn
    std::vector<QImage> pictures;
    owners.reserve(m_shown.size());
    pictures.reserve(m_shown.size());
    for (CView* view : m_shown) {
        auto* view2d = static_cast<CView2D*>(view);
        if (view->isDirty()) {
            view->render();
            view2d->pictureChanged();
        }
        owners.push_back(view2d->paintImage());
        const QImage& picture = owners.back();
        // The picture is copied pixel for pixel. One of another size would need scaling, and in
        // another format its bytes could not be read as 32-bit words.
        if (picture.size() != QSize(view->width(), view->height())
            || (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32))
            return false;
        // Its words as they are, the alpha byte not drawn: as the texture
        // gives them to an opaque framebuffer.
        pictures.emplace_back(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                              QImage::Format_RGB32);
    }
    // Turns the bands' GL rows into painter rows further down.
    const int h = height();
    qint64 area = 0;
    for (CView* view : m_shown)
        area += qint64(view->width()) * view->height();
    // The area test of coversWidget, without its check for pictures: each shown view is known to
    // have one by now.
    const bool covered = area == qint64(width()) * h;
    if (!covered)
        painter.fillRect(rect(), viewBackgroundColor());
    // In 8 bits as the driver converts them: to nearest, halves to even.
    auto colourOf = [](const float* c) {
        // The light 0.8 becomes 204, and the shadow 0.3, which gives 76.5, becomes 76.
        return QColor(int(std::lrint(c[0] * 255.0f)), int(std::lrint(c[1] * 255.0f)), int(std::lrint(c[2] * 255.0f)));
    };
    for (size_t i = 0; i < m_shown.size(); ++i) {
        CView* view = m_shown[i];
        painter.drawImage(QPoint(view->x(), view->y()), pictures[i]);
        // Both ways share frameBands, so the target is built in GL coordinates here too and each
        // band turned over again. With a height of 600 and a view at y 0, the top band lies at GL
        // row 599 and is painted at 600 - 599 - 1, which is row 0.
        const QRect target(view->x(), h - view->y() - view->height(), view->width(), view->height());
        for (const FrameBand& band : frameBands(target, m_views.size() > 1 && view == m_currentView)) {
            const QRect& r = band.rect;
            painter.fillRect(QRect(r.x(), h - r.y() - r.height(), r.width(), r.height()), colourOf(band.colour));
        }
    }
    return true;
}

// Stores the preference and lays the views out before anything is drawn, so the thumbnails are
// made from the new sizes.
void CViewManager::setArrangement(int value)
{
    setViewArrangement(value);
    layoutViews();
    QOpenGLShaderProgram* program = viewManagerProgram();
    // Before the widget's set-up there is no program, canvas or context; the thumbnails then wait
    // for the first paint.
    if (value == 1 && program && m_thumbnailCanvas && context()) {
        makeCurrent();
        const int frameSelected = countFrameSelected();
        for (CView* view : m_views) {
            // A dirty view is rendered first, or its thumbnail would be made from an outdated
            // texture.
            if (view->isDirty()) {
                view->render();
                view->setupQuad(program, m_aPosition, m_aTexcoord);
            }
            // Bound again for each view, since rendering one may have left another program in use.
            program->bind();
            program->setUniformValue(m_uTexture, 0);
            // makeThumbnail binds the texture to whichever unit is active, and the program samples
            // unit 0.
            glActiveTexture(GL_TEXTURE0);
            makeThumbnail(program, view, view->width(), view->height(), frameSelected);
        }
        program->release();
        doneCurrent();
    }
    update();
}

// An arrangement outside 0 to 3 composes like Tile Vertically, as it is laid
// out and painted: the exported image shows what the window shows.
QPair<int, int> CViewManager::composeGrid(int arrangement, int count)
{
    // An empty list still gets one cell, which keeps callers from dividing by zero.
    if (count <= 0)
        return {1, 1};
    if (arrangement == 2) {
        // Five views give 2 columns and 3 rows here, and 3 columns and 2 rows below.
        const int columns = int(std::floor(std::sqrt(float(count))));
        return {columns, int(std::ceil(float(count) / float(columns)))};
    }
    // Arrangements 0 and 1 come here as well: views that lie on top of each other in the window
    // stand side by side in the composed image.
    const int rows = int(std::floor(std::sqrt(float(count))));
    return {int(std::ceil(float(count) / float(rows))), rows};
}

QImage composeViewImages(const std::vector<CView*>& views, int width, int height)
{
    if (views.empty())
        return QImage();
    const QPair<int, int> grid = CViewManager::composeGrid(viewArrangement(), int(views.size()));
    const int columns = grid.first;
    // Unlike in layoutRects, the remainder is not given to the last column or row: 1000 pixels in
    // three columns make cells of 333 and leave one white column at the right edge.
    const int cw = width / columns;
    const int ch = height / grid.second;
    std::vector<QImage> images;
    for (CView* view : views) {
        // Each view is drawn anew at the cell's size, not scaled from the screen. One failure
        // gives up the whole image, so the result never lacks a view unnoticed.
        images.push_back(view->renderImage(cw, ch));
        if (images.back().isNull())
            return QImage();
    }
    QImage result(width, height, QImage::Format_ARGB32);
    // White remains in empty cells and in the pixels left over by the division.
    result.fill(Qt::white);
    QPainter painter(&result);
    // Pixels are copied with their alpha instead of being blended, so transparent parts of a view
    // stay transparent and do not turn white.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Cells fill row by row: with 2 columns the fifth image, index 4, goes to column 0 of row 2.
    for (std::size_t i = 0; i < images.size(); ++i)
        painter.drawImage(cw * (int(i) % columns), ch * (int(i) / columns), images[i]);
    return result;
}

} // namespace Zp5d
