/*
 * Draws the word mesh off screen and offers the picture as a texture. The constructor sets up
 * mesh, uniform locations and lights once; after that render() does its work only while the view
 * is dirty, drawing into a multisampled framebuffer and resolving it into the plain one that
 * textureId() names. A click starts or stops the spin, and while it lasts each drawn frame marks
 * the view dirty and asks for the next one. The calls about files do nothing or answer with empty
 * values.
 */
#include <framework/views/welcomeview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/views/actionid.h>
#include <framework/views/framebuffers.h>
#include <framework/views/shaderlibrary.h>
#include <framework/views/viewsettings.h>
#include <framework/views/welcomemodel.h>

#include <framework/errors/errors.h>

#include <QMatrix4x4>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>

#include <algorithm>

namespace Zp5d {

namespace {


// Both lights get the same three strengths.
constexpr float kAmbient = 0.11f;
constexpr float kDiffuse = 0.53f;
constexpr float kSpecular = 0.212f;

// Null while there is no shader library; setUpModel() and render() then return without touching
// GL.
QOpenGLShaderProgram* welcomeProgram()
{
    ShaderLibrary* library = ShaderLibrary::instance();
    return library ? library->welcomeScreenProgram() : nullptr;
}

} // namespace

CWelcomeView::CWelcomeView(CAbstractViewManager* manager, int width, int height)
    : CView(manager, width, height, ViewTypeWelcome), m_gl(manager)
{
    // The buffers and uniform locations made by setUpModel() need a current context, so this comes
    // first. The view joins the manager only after its set-up.
    manager->makeGLContextCurrent();
    setUpModel();
    manager->addView(this);
}

CWelcomeView::~CWelcomeView()
{
    // Both are still null if no frame was ever drawn, which delete accepts.
    delete m_resolved;
    delete m_multisample;
}

float CWelcomeView::cameraDistance(float wordWidth, int width, int height)
{
    // With the 45 degree vertical angle of render(), the visible height is about 0.83 times the
    // distance, so 1.6 word widths show some 1.33 widths in a square view.
    float d = 1.6f * wordWidth;
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    // A view narrower than high sees less width, so the camera backs off in proportion: 300 by 600
    // has aspect 0.5 and doubles the distance to 3.2 word widths. The limit of 0.2 stops this at 8
    // widths.
    if (aspect < 1.0f)
        d /= std::max(aspect, 0.2f);
    return d;
}

void CWelcomeView::setUpModel()
{
    QOpenGLShaderProgram* program = welcomeProgram();
    if (!program)
        return;
    m_mvMatrix = program->uniformLocation("u_mv_matrix");
    m_mvpMatrix = program->uniformLocation("u_mvp_matrix");
    m_lightPos1 = program->uniformLocation("u_light_pos1");
    m_light1Ambient = program->uniformLocation("u_light1.ambient");
    m_light1Diffuse = program->uniformLocation("u_light1.diffuse");
    m_light1Specular = program->uniformLocation("u_light1.specular");
    m_lightPos2 = program->uniformLocation("u_light_pos2");
    m_light2Ambient = program->uniformLocation("u_light2.ambient");
    m_light2Diffuse = program->uniformLocation("u_light2.diffuse");
    m_light2Specular = program->uniformLocation("u_light2.specular");
    m_position = program->attributeLocation("a_position");
    m_normal = program->attributeLocation("a_normal");

    const WelcomeModel::Mesh mesh = WelcomeModel::build(WelcomeModel::points(), WelcomeModel::triangles());
    std::copy(mesh.extent.begin(), mesh.extent.end(), m_extent);
    std::copy(mesh.centre.begin(), mesh.centre.end(), m_centre);
    m_indexCount = int(mesh.indices.size());

    // The lights never change afterwards.
    program->bind();
    program->setUniformValue(m_lightPos1, QVector3D(0.866f, 0.5f, 0.866f));
    program->setUniformValue(m_lightPos2, QVector3D(-1.0f, 0.0f, 0.5f));
    for (int location : {m_light1Ambient, m_light2Ambient})
        program->setUniformValue(location, kAmbient);
    for (int location : {m_light1Diffuse, m_light2Diffuse})
        program->setUniformValue(location, kDiffuse);
    for (int location : {m_light1Specular, m_light2Specular})
        program->setUniformValue(location, kSpecular);

    m_array.create();
    // While bound, the array object records the index buffer and the attribute layout, so render()
    // has to bind nothing else for the mesh.
    m_array.bind();
    m_indexBuffer.create();
    m_indexBuffer.bind();
    m_indexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_indexBuffer.allocate(mesh.indices.data(), int(mesh.indices.size() * sizeof(quint16)));
    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_vertexBuffer.allocate(mesh.vertices.data(), int(mesh.vertices.size() * sizeof(WelcomeModel::Vertex)));
    program->enableAttributeArray(m_position);
    // A vertex is six floats, 24 bytes: the position starts at byte 0, the normal at byte 12.
    program->setAttributeBuffer(m_position, GL_FLOAT, 0, 3, 24);
    program->enableAttributeArray(m_normal);
    program->setAttributeBuffer(m_normal, GL_FLOAT, 12, 3, 24);
    // Must be released before the index buffer; the other way round, the array object would lose
    // its index binding.
    m_array.release();
    m_vertexBuffer.release();
    m_indexBuffer.release();
    program->release();
}

void CWelcomeView::render()
{
    if (!isDirty())
        return;
    QOpenGLShaderProgram* program = welcomeProgram();
    // A view that has not been laid out yet has nothing to draw into.
    if (!program || width() <= 0 || height() <= 0)
        return;
    // Both framebuffers are replaced together, so their sizes always agree for the blit below.
    if (!m_resolved || !m_resolved->isValid() || m_resolved->size() != QSize(width(), height())) {
        delete m_resolved;
        delete m_multisample;
        m_resolved = NewFramebufferRgb8NoDepth(width(), height());
        m_multisample = NewFramebufferMultisample8(width(), height());
    }

    m_multisample->bind();
    m_gl->glViewport(0, 0, width(), height());
    program->bind();
    m_gl->clearColor(viewBackgroundColor());
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_gl->glFrontFace(GL_CCW);
    m_gl->glDepthFunc(GL_LEQUAL);
    m_gl->glEnable(GL_DEPTH_TEST);
    m_gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    const float aspect = float(width()) / float(height());
    QMatrix4x4 modelView;
    // The matrix calls apply to a point in reverse order: the word first turns about its own
    // centre, which build() put at the origin, and is then moved back from the camera.
    modelView.translate(0.0f, 0.0f, -cameraDistance(m_extent[0], width(), height()));
    modelView.rotate(m_angle, 0.0f, 1.0f, 0.0f);
    QMatrix4x4 projection;
    projection.perspective(45.0f, aspect, 0.01f, 100.0f);
    program->setUniformValue(m_mvMatrix, modelView);
    program->setUniformValue(m_mvpMatrix, projection * modelView);

    m_array.bind();
    // The null pointer is an offset: reading starts at the beginning of the index buffer held by
    // the array object.
    m_gl->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_SHORT, nullptr);
    m_array.release();
    m_gl->glDisable(GL_DEPTH_TEST);
    program->release();

    m_multisample->release();
    // Resolves the samples into a framebuffer whose texture can be sampled normally.
    QOpenGLFramebufferObject::blitFramebuffer(m_resolved, m_multisample, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    if (m_spinning) {
        // One degree for each frame drawn, so a full turn takes 360 frames and its speed follows
        // the frame rate.
        m_angle += 1.0f;
        setDirty(true);
        requestUpdate();
    } else {
        setDirty(false);
    }
}

void CWelcomeView::mouseReleaseEvent(QMouseEvent*)
{
    // Stopping asks for no frame. One already due is still drawn, at the last angle, and clears
    // the dirty flag; the next click carries on from that angle.
    m_spinning = !m_spinning;
    if (m_spinning) {
        setDirty(true);
        requestUpdate();
    }
}

bool CWelcomeView::isActionEnabled(int actionId)
{
    // What stays available while nothing is open.
    using namespace ActionIds;
    switch (actionId) {
    case EditPreferences:
    case FileExit:
    case FileOpen:
    case HelpAbout:
    case HelpHelp:
    case HelpReleaseNotes:
        return true;
    default:
        return false;
    }
}

// Loading reports success without reading anything, whereas exporting and overlaying answer false.
void CWelcomeView::applyRequest(const CommandLineRequest*) {}
bool CWelcomeView::isActionChecked(int) { return false; }
void CWelcomeView::setActionText(int, const QString&) {}
void CWelcomeView::triggerAction(int, bool) {}
QKor::Error::Status CWelcomeView::loadSetFile(const QString&) { return Errors::success(); }
void CWelcomeView::saveSetFile(const QString&) {}
QImage CWelcomeView::renderImage(int, int) { return QImage(); }
bool CWelcomeView::exportCut(const QString&, const CommandLineRequest*) { return false; }
bool CWelcomeView::overlayFiles(const QStringList&) { return false; }
std::pair<QStringList, int> CWelcomeView::quantities() { return {QStringList(), 0}; }
void CWelcomeView::fileInfoPages(std::vector<QWidget*>&) {}

void CWelcomeView::resize(int width, int height)
{
    // Set even when the size is unchanged, so a frame is drawn at the next render().
    setDirty(true);
    CView::resize(width, height);
}

void CWelcomeView::invalidate() { setDirty(true); }

// 0 until the first frame is drawn. The id may change whenever render() replaces the framebuffers,
// so it should be asked for again after each render.
GLuint CWelcomeView::textureId() { return m_resolved ? m_resolved->texture() : 0; }

} // namespace Zp5d
