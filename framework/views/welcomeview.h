#pragma once
// The view shown while nothing is open: the product name as a lit, extruded
// word that a click sets spinning and the next click stops.

#include <framework/views/view.h>

#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;

namespace Zp5d {

class CGLWrapper;

class CWelcomeView : public CView {
public:
    // Needs the shader library; makes the manager's context current, sets up
    // the mesh and adds itself to the manager.
    CWelcomeView(CAbstractViewManager* manager, int width, int height);
    ~CWelcomeView() override;

    void applyRequest(const CommandLineRequest* request) override;
    void render() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool isActionEnabled(int actionId) override;
    bool isActionChecked(int actionId) override;
    void setActionText(int actionId, const QString& text) override;
    void triggerAction(int actionId, bool checked) override;
    QKor::Error::Status loadSetFile(const QString& fileName) override;
    void saveSetFile(const QString& fileName) override;
    QImage renderImage(int width, int height) override;
    bool exportCut(const QString& fileName, const CommandLineRequest* request) override;
    bool overlayFiles(const QStringList& files) override;
    std::pair<QStringList, int> quantities() override;
    void fileInfoPages(std::vector<QWidget*>& pages) override;
    void resize(int width, int height) override;
    void invalidate() override;
    GLuint textureId() override;

    bool isSpinning() const { return m_spinning; }
    float angle() const { return m_angle; }
    float wordWidth() const { return m_extent[0]; }
    int indexCount() const { return m_indexCount; }
    QOpenGLFramebufferObject* resolvedFramebuffer() const { return m_resolved; }

    // How far the camera stands back: the word stays in view down to an
    // aspect (width / height) of 0.2.
    static float cameraDistance(float wordWidth, int width, int height);

private:
    void setUpModel();

    bool m_spinning = false;
    float m_angle = 0.0f;
    CGLWrapper* m_gl;
    QOpenGLFramebufferObject* m_resolved = nullptr;
    QOpenGLFramebufferObject* m_multisample = nullptr;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer m_indexBuffer{QOpenGLBuffer::IndexBuffer};
    QOpenGLVertexArrayObject m_array;
    int m_mvMatrix = -1;
    int m_mvpMatrix = -1;
    int m_lightPos1 = -1;
    int m_light1Ambient = -1;
    int m_light1Diffuse = -1;
    int m_light1Specular = -1;
    int m_lightPos2 = -1;
    int m_light2Ambient = -1;
    int m_light2Diffuse = -1;
    int m_light2Specular = -1;
    int m_position = -1;
    int m_normal = -1;
    int m_indexCount = 0;
    float m_extent[3] = {0, 0, 0};
    float m_centre[3] = {0, 0, 0};
};

} // namespace Zp5d
