#pragma once
// The process's shader programs, compiled and linked once by the first view
// manager: nine typed programs for the 3D render models and tools, and the
// two plain programs of the view manager and the welcome view.

#include <framework/views/shaderprogram.h>

#include <QOpenGLShader>

#include <array>

class QOpenGLFunctions_2_0;

namespace Zp5d {

// What the current context can run.
struct ShaderSupport {
    bool programs = false;
    bool vertex = false;
    bool fragment = false;
    static ShaderSupport query(); // of the current context
};

class ShaderLibrary {
public:
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;
    ~ShaderLibrary();

    // Null until build() made it and again after destroy().
    static ShaderLibrary* instance();
    // Makes the library when there is none and builds it with the current
    // context; failures are written to standard error and leave it incomplete.
    static ShaderLibrary* build(QOpenGLFunctions_2_0* functions);
    static ShaderLibrary* build(QOpenGLFunctions_2_0* functions, const ShaderSupport& support);
    static void destroy();

    bool isComplete() const { return m_complete; }

    CBillboardShaderProgram* billboard() const { return m_billboard; }
    CColorVaryingPassThroughShaderProgram* colorVaryingPassThrough() const { return m_colorVaryingPassThrough; }
    CColorVaryingPassThrough2DShaderProgram* colorVaryingPassThrough2D() const { return m_colorVaryingPassThrough2D; }
    CColorVaryingRegionLightingShaderProgram* colorVaryingRegionLighting() const
    {
        return m_colorVaryingRegionLighting;
    }
    CPassThroughShaderProgram* passThrough() const { return m_passThrough; }
    CPassThrough2DShaderProgram* passThrough2D() const { return m_passThrough2D; }
    CPickShaderProgram* pick() const { return m_pick; }
    CRegionLightingShaderProgram* regionLighting() const { return m_regionLighting; }
    CTextureShaderProgram* texture() const { return m_texture; }
    QOpenGLShaderProgram* viewManagerProgram() const { return m_viewManager; }
    QOpenGLShaderProgram* welcomeScreenProgram() const { return m_welcomeScreen; }

    // The driver's four identification strings on standard error.
    void printGLStrings();

    // One shader, or null with the reasons on standard error.
    static QOpenGLShader* compileShader(QOpenGLShader::ShaderType stage, const char* source, const char* programName);
    // Adds the vertex then the fragment shader; false with the reason on standard error.
    static bool addShaders(QOpenGLShaderProgram* program, QOpenGLShader* vertex, QOpenGLShader* fragment,
                           const char* programName);
    // Binds, links and looks up a typed program; false with the reason on standard error.
    static bool linkTyped(CTypedShaderProgram* program, QOpenGLShader* vertex, QOpenGLShader* fragment);

private:
    explicit ShaderLibrary(QOpenGLFunctions_2_0* functions);
    bool buildAll(const ShaderSupport& support);
    QOpenGLShaderProgram* linkPlain(QOpenGLShader* vertex, QOpenGLShader* fragment, const char* programName);

    QOpenGLFunctions_2_0* m_functions;
    std::array<QOpenGLShader*, 18> m_shaders{};
    CBillboardShaderProgram* m_billboard = nullptr;
    CColorVaryingPassThroughShaderProgram* m_colorVaryingPassThrough = nullptr;
    CColorVaryingPassThrough2DShaderProgram* m_colorVaryingPassThrough2D = nullptr;
    CColorVaryingRegionLightingShaderProgram* m_colorVaryingRegionLighting = nullptr;
    CPassThroughShaderProgram* m_passThrough = nullptr;
    CPassThrough2DShaderProgram* m_passThrough2D = nullptr;
    CPickShaderProgram* m_pick = nullptr;
    CRegionLightingShaderProgram* m_regionLighting = nullptr;
    CTextureShaderProgram* m_texture = nullptr;
    QOpenGLShaderProgram* m_viewManager = nullptr;
    QOpenGLShaderProgram* m_welcomeScreen = nullptr;
    bool m_complete = false;
};

} // namespace Zp5d
