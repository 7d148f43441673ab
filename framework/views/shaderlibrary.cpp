/*
 * Compiles eighteen shaders and links them into eleven programs, all kept by one process-wide
 * library. build() makes the library if needed and runs buildAll(), which checks the driver's
 * support, fills the shader slots, links the typed programs and then the two plain ones. It stops
 * at the first failure but keeps what already succeeded, so another build() resumes from there.
 * The pointer build() returns is not null even after a failure, so callers have to ask
 * isComplete(). Building needs a current context.
 */
#include <framework/views/shaderlibrary.h>

#include <framework/views/shadersources.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>

#include <cstdio>

namespace Zp5d {

namespace {

// The one library. build() sets it and the destructor clears it, so instance() does not hand out a
// deleted object.
ShaderLibrary* g_library = nullptr;

const char* stageWord(QOpenGLShader::ShaderType stage)
{
    if (stage == QOpenGLShader::Vertex)
        return "vertex";
    if (stage == QOpenGLShader::Fragment)
        return "fragment";
    if (stage == QOpenGLShader::Geometry)
        return "geometry";
    return "undefined";
}

// Here source is the address of the ShaderSources pointer, not the text itself. It is followed
// only when the shader is compiled, so the table does not depend on the order in which static data
// is set up.
struct ShaderEntry {
    QOpenGLShader::ShaderType stage;
    const char* name;
    const char* const* source;
};

// Compile order; the programs below refer to these slots.
enum Slot {
    // Each name is the index of its entry in kShaders, so the two orders must stay in step. For
    // example V5 is 6, and entry 6 is the "pass through" vertex shader.
    V1, V2, V3, V4, F1, F2, V5, V6, F3, V7, V8, F4, F5, V9, F6, V10, F7, V11
};

// The count of 18 is repeated in the size of m_shaders and in buildAll()'s loop; a new shader
// changes all three and Slot. The names serve only the messages, so a vertex and a fragment shader
// may share one.
const ShaderEntry kShaders[18] = {
    {QOpenGLShader::Vertex, "billboard", &ShaderSources::billboardVertex},
    {QOpenGLShader::Vertex, "color varying pass through", &ShaderSources::colorVaryingPassThroughVertex},
    {QOpenGLShader::Vertex, "color varying pass through 2D", &ShaderSources::colorVaryingPassThrough2DVertex},
    {QOpenGLShader::Vertex, "color varying region lighting", &ShaderSources::colorVaryingRegionLightingVertex},
    {QOpenGLShader::Fragment, "pass through", &ShaderSources::passThroughFragment},
    {QOpenGLShader::Fragment, "pass through 2D", &ShaderSources::passThrough2DFragment},
    {QOpenGLShader::Vertex, "pass through", &ShaderSources::passThroughVertex},
    {QOpenGLShader::Vertex, "pass through 2D", &ShaderSources::passThrough2DVertex},
    {QOpenGLShader::Fragment, "pick", &ShaderSources::pickFragment},
    {QOpenGLShader::Vertex, "pick", &ShaderSources::pickVertex},
    {QOpenGLShader::Vertex, "region lighting", &ShaderSources::regionLightingVertex},
    {QOpenGLShader::Fragment, "region lighting", &ShaderSources::regionLightingFragment},
    {QOpenGLShader::Fragment, "texture 2D", &ShaderSources::texture2DFragment},
    {QOpenGLShader::Vertex, "texture 2D", &ShaderSources::texture2DVertex},
    {QOpenGLShader::Fragment, "view manager", &ShaderSources::viewManagerFragment},
    {QOpenGLShader::Vertex, "view manager", &ShaderSources::viewManagerVertex},
    {QOpenGLShader::Fragment, "welcome screen", &ShaderSources::welcomeScreenFragment},
    {QOpenGLShader::Vertex, "welcome screen", &ShaderSources::welcomeScreenVertex},
};

const char* glString(QOpenGLFunctions_2_0* functions, GLenum name)
{
    const GLubyte* text = functions ? functions->glGetString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

ShaderSupport ShaderSupport::query()
{
    ShaderSupport support;
    support.programs = QOpenGLShaderProgram::hasOpenGLShaderPrograms();
    support.vertex = QOpenGLShader::hasOpenGLShaders(QOpenGLShader::Vertex);
    support.fragment = QOpenGLShader::hasOpenGLShaders(QOpenGLShader::Fragment);
    return support;
}

ShaderLibrary::ShaderLibrary(QOpenGLFunctions_2_0* functions) : m_functions(functions) {}

ShaderLibrary::~ShaderLibrary()
{
    // The programs go before the shaders attached to them. Members that were never built are null,
    // and deleting null does nothing, so an incomplete library needs no special case.
    delete m_billboard;
    delete m_colorVaryingPassThrough;
    delete m_colorVaryingPassThrough2D;
    delete m_colorVaryingRegionLighting;
    delete m_passThrough;
    delete m_passThrough2D;
    delete m_pick;
    delete m_regionLighting;
    delete m_texture;
    delete m_viewManager;
    delete m_welcomeScreen;
    for (QOpenGLShader* shader : m_shaders)
        delete shader;
    if (g_library == this)
        g_library = nullptr;
}

ShaderLibrary* ShaderLibrary::instance() { return g_library; }

ShaderLibrary* ShaderLibrary::build(QOpenGLFunctions_2_0* functions)
{
    return build(functions, ShaderSupport::query());
}

ShaderLibrary* ShaderLibrary::build(QOpenGLFunctions_2_0* functions, const ShaderSupport& support)
{
    // The function table is taken only when the library is made; the one passed to a later call is
    // ignored.
    if (!g_library)
        g_library = new ShaderLibrary(functions);
    if (!g_library->m_complete)
        g_library->buildAll(support);
    return g_library;
}

// The destructor resets g_library, so a second call deletes null and does nothing, and a later
// build() starts afresh.
void ShaderLibrary::destroy() { delete g_library; }

void ShaderLibrary::printGLStrings()
{
    std::fprintf(stderr, "GL_VENDOR=\"%s\"\n", glString(m_functions, GL_VENDOR));
    std::fprintf(stderr, "GL_RENDERER=\"%s\"\n", glString(m_functions, GL_RENDERER));
    std::fprintf(stderr, "GL_VERSION=\"%s\"\n", glString(m_functions, GL_VERSION));
    std::fprintf(stderr, "GL_SHADING_LANGUAGE_VERSION=\"%s\"\n", glString(m_functions, GL_SHADING_LANGUAGE_VERSION));
}

QOpenGLShader* ShaderLibrary::compileShader(QOpenGLShader::ShaderType stage, const char* source,
                                            const char* programName)
{
    // Stages that stageWord() has no word for, such as compute, give null without a message.
    if (stage != QOpenGLShader::Vertex && stage != QOpenGLShader::Fragment && stage != QOpenGLShader::Geometry)
        return nullptr;
    auto* shader = new QOpenGLShader(stage);
    const bool compiled = shader->compileSourceCode(source);
    if (!compiled)
        std::fprintf(stderr, "FATAL: Failed to compile %s shader: %s\n", stageWord(stage), programName);
    // Read after success too, since a driver may put warnings there, and before the delete below,
    // because the log belongs to the shader.
    const QString log = shader->log();
    if (!log.isEmpty()) {
        std::fprintf(stderr, "Compile log for %s shader: %s\n", stageWord(stage), programName);
        std::fprintf(stderr, "%s\n", log.toLocal8Bit().constData());
    }
    if (!compiled) {
        delete shader;
        return nullptr;
    }
    return shader;
}

bool ShaderLibrary::addShaders(QOpenGLShaderProgram* program, QOpenGLShader* vertex, QOpenGLShader* fragment,
                               const char* programName)
{
    // Stops at the first shader that fails. A null one is reported as "undefined", as there is no
    // object to ask for its stage.
    for (QOpenGLShader* shader : {vertex, fragment}) {
        if (!shader || !program->addShader(shader)) {
            std::fprintf(stderr, "FATAL: Failed to add %s shader to program: %s\n",
                         shader ? stageWord(shader->shaderType()) : "undefined", programName);
            return false;
        }
    }
    return true;
}

bool ShaderLibrary::linkTyped(CTypedShaderProgram* program, QOpenGLShader* vertex, QOpenGLShader* fragment)
{
    if (!addShaders(program, vertex, fragment, program->programName()))
        return false;
    // Attribute bindings take effect only when linking, and uniform locations exist only
    // afterwards, so the order is bind, link, look up. On failure the program is left for the
    // caller to delete.
    program->bindAttributes();
    if (!program->link()) {
        std::fprintf(stderr, "FATAL: Failed to link shader program: %s\n", program->programName());
        return false;
    }
    program->lookUpUniforms();
    return true;
}

QOpenGLShaderProgram* ShaderLibrary::linkPlain(QOpenGLShader* vertex, QOpenGLShader* fragment,
                                               const char* programName)
{
    auto* program = new QOpenGLShaderProgram;
    bool ok = addShaders(program, vertex, fragment, programName);
    if (ok && !program->link()) {
        std::fprintf(stderr, "FATAL: Failed to link shader program: %s\n", programName);
        ok = false;
    }
    // Unlike linkTyped(), this makes the program itself, so it also deletes it on failure; the
    // caller gets a linked program or null.
    if (ok)
        return program;
    printGLStrings();
    const QString log = program->log();
    if (!log.isEmpty())
        std::fprintf(stderr, "Shader log:\n%s\n", log.toLocal8Bit().constData());
    delete program;
    return nullptr;
}

bool ShaderLibrary::buildAll(const ShaderSupport& support)
{
    if (!support.programs) {
        std::fprintf(stderr, "FATAL: Graphics driver does not support shader programs\n");
        printGLStrings();
        return false;
    }
    // Vertex support is tested first, so a driver lacking both stages gets only the vertex
    // message.
    for (const auto& [ok, word] : {std::pair<bool, const char*>{support.vertex, "vertex"}, {support.fragment, "fragment"}}) {
        if (!ok) {
            std::fprintf(stderr, "FATAL: Graphics driver does not support %s shaders\n", word);
            printGLStrings();
            return false;
        }
    }

    for (int i = 0; i < 18; ++i) {
        // Slots filled by an earlier try are kept: if slot 7 failed then, this build reuses 0 to 6
        // and compiles from 7 on.
        if (!m_shaders[std::size_t(i)]) {
            m_shaders[std::size_t(i)] = compileShader(kShaders[i].stage, *kShaders[i].source, kShaders[i].name);
            if (!m_shaders[std::size_t(i)])
                return false;
        }
    }
    auto shader = [this](Slot slot) { return m_shaders[std::size_t(slot)]; };

    // Each typed program is made once; a failed one is dropped so that a
    // later build starts it again.
    auto make = [&](auto*& program, Slot vertex, Slot fragment) {
        using Program = std::remove_reference_t<decltype(*program)>;
        // The member's pointer type chooses the class to make, and with it the attributes and
        // uniforms; the slots choose only the shaders.
        if (program)
            return true;
        auto* made = new Program;
        if (!linkTyped(made, shader(vertex), shader(fragment))) {
            delete made;
            return false;
        }
        program = made;
        return true;
    };
    // The chain stops at the first failure. Fragment shaders are shared: F1 serves both 3D
    // pass-through programs, F2 both 2D ones, F4 both region lighting ones, and F5 the billboard
    // and the texture. The library therefore owns the shaders, not the programs.
    if (!make(m_billboard, V1, F5) || !make(m_colorVaryingPassThrough, V2, F1)
        || !make(m_colorVaryingPassThrough2D, V3, F2) || !make(m_colorVaryingRegionLighting, V4, F4)
        || !make(m_passThrough, V5, F1) || !make(m_passThrough2D, V6, F2) || !make(m_pick, V7, F3)
        || !make(m_regionLighting, V8, F4) || !make(m_texture, V9, F5))
        return false;

    // A failed link stores null in the member, so the next build tries this program again.
    if (!m_viewManager && !(m_viewManager = linkPlain(shader(V10), shader(F6), "view manager")))
        return false;
    if (!m_welcomeScreen && !(m_welcomeScreen = linkPlain(shader(V11), shader(F7), "welcome screen")))
        return false;
    // Reached only when all eleven programs exist; until then each build() comes through here
    // again.
    m_complete = true;
    return true;
}

} // namespace Zp5d
