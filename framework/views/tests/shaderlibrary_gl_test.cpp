/*
 * Tests the shader library in a live GL context: what it builds, what it writes to stderr when a
 * driver or a shader fails it, and which uniform ids its programs take. The library is one
 * instance for the whole process, so the fixture destroys it after each test and the next one
 * starts from none. Failures are read by capturing stderr around a single call and comparing the
 * text. Lighting and fog are judged by what is drawn: a triangle goes into a small framebuffer and
 * one pixel of it is read back.
 */
#include <framework/views/tests/glcontext.h>

#include <framework/views/framebuffers.h>
#include <framework/views/glsupport.h>
#include <framework/views/glwrapper.h>
#include <framework/views/shaderlibrary.h>

#include <QColor>
#include <QMatrix4x4>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QVector3D>

#include <memory>
#include <string>

using namespace Zp5d;

namespace {

class ShaderLibraryGL : public ZpTest::GLTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the GL functions are resolved from the current
        // context. A failed assertion here skips the test body, but TearDown() still runs.
        GLTest::SetUp();
        ASSERT_TRUE(gl.initializeOpenGLFunctions());
    }
    void TearDown() override
    {
        // Goes before the base tear-down, as deleting GL programs needs their context. Some tests
        // never build a library or have destroyed it themselves, so destroy() must accept that
        // there is none.
        ShaderLibrary::destroy();
        GLTest::TearDown();
    }

    // Reads a uniform back from the driver. The values start at -1, so a component GL did not
    // write shows as -1. GL writes as many floats as the uniform has, whatever count says: count
    // must be at least that, 4 for a vec4, or the vector overflows.
    std::vector<float> uniform(QOpenGLShaderProgram* program, int location, int count)
    {
        std::vector<float> values(std::size_t(count), -1.0f);
        gl.glGetUniformfv(program->programId(), location, values.data());
        return values;
    }

    CGLWrapper gl;
};

TEST_F(ShaderLibraryGL, BuildsEveryProgramOnceAndIsGoneAfterDestroy)
{
    EXPECT_EQ(ShaderLibrary::instance(), nullptr);
    testing::internal::CaptureStderr();
    ShaderLibrary* library = ShaderLibrary::build(&gl);
    // The capture is closed before the first assertion: an early return would leave it open, and
    // gtest allows one stderr capture at a time.
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(library->isComplete()) << messages;
    EXPECT_EQ(messages.find("FATAL"), std::string::npos) << messages;
    EXPECT_EQ(ShaderLibrary::instance(), library);

    const QOpenGLShaderProgram* programs[] = {
        library->billboard(),      library->colorVaryingPassThrough(), library->colorVaryingPassThrough2D(),
        library->colorVaryingRegionLighting(), library->passThrough(), library->passThrough2D(),
        library->pick(),           library->regionLighting(),          library->texture(),
        library->viewManagerProgram(), library->welcomeScreenProgram()};
    for (const QOpenGLShaderProgram* program : programs) {
        // Fatal on purpose: the next line dereferences the pointer.
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
    }
    // Fixed attribute locations of the typed programs.
    EXPECT_EQ(library->billboard()->attributeLocation("a_offset"), AttributeOffset);
    // Drawing code such as drawLit() below feeds arrays by these constants without asking the
    // program, so a location that moved would send data to the wrong attribute.
    EXPECT_EQ(library->texture()->attributeLocation("a_texcoord"), AttributeTexcoord);
    EXPECT_EQ(library->colorVaryingRegionLighting()->attributeLocation("a_color"), AttributeColor);
    EXPECT_EQ(library->regionLighting()->attributeLocation("a_normal"), AttributeNormal);

    // Building again keeps what was built.
    CTextureShaderProgram* texture = library->texture();
    EXPECT_EQ(ShaderLibrary::build(&gl), library);
    EXPECT_EQ(library->texture(), texture);

    ShaderLibrary::destroy();
    EXPECT_EQ(ShaderLibrary::instance(), nullptr);
}

TEST_F(ShaderLibraryGL, MissingShaderSupportIsFatalWithTheDriverStrings)
{
    struct Case {
        ShaderSupport support;
        const char* first;
    };
    // The flags stand for programs, vertex shaders and fragment shaders in that order; each row
    // switches one off.
    const Case cases[] = {
        {{false, true, true}, "FATAL: Graphics driver does not support shader programs\n"},
        {{true, false, true}, "FATAL: Graphics driver does not support vertex shaders\n"},
        {{true, true, false}, "FATAL: Graphics driver does not support fragment shaders\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ShaderLibrary* library = ShaderLibrary::build(&gl, c.support);
        const std::string messages = testing::internal::GetCapturedStderr();
        // Missing support still gives a library to ask, not a null pointer: isComplete() is false
        // and the program getters answer null.
        EXPECT_FALSE(library->isComplete());
        EXPECT_EQ(library->texture(), nullptr);
        // rfind() from position 0 can match only at the start, so this means "begins with".
        EXPECT_EQ(messages.rfind(c.first, 0), 0u) << messages;
        const std::size_t vendor = messages.find("GL_VENDOR=\"");
        const std::size_t renderer = messages.find("\nGL_RENDERER=\"");
        const std::size_t version = messages.find("\nGL_VERSION=\"");
        const std::size_t glsl = messages.find("\nGL_SHADING_LANGUAGE_VERSION=\"");
        // The driver strings follow the message with nothing between. The vertex shader row is 55
        // characters with its newline, so GL_VENDOR must be found at 55.
        EXPECT_EQ(vendor, std::string(c.first).size()) << messages;
        // A string not found gives npos, the largest value, which breaks the chain of comparisons
        // everywhere but at its end; hence the separate check of the last one.
        EXPECT_TRUE(vendor < renderer && renderer < version && version < glsl && glsl != std::string::npos);
        // build() keeps a library that is already there, so each row clears it to be judged by its
        // own flags.
        ShaderLibrary::destroy();
    }
}

// Vertex-array objects and framebuffer blits go beyond OpenGL 2.0: a driver
// without them is refused at start-up instead of drawing nothing.
TEST_F(ShaderLibraryGL, DriversWithoutVertexArraysOrBlitsAreRefused)
{
    // First the driver at hand is asked, then the rows below pass made-up answers, so that
    // refusals show on a driver that lacks nothing.
    const GLFrameSupport here = GLFrameSupport::query();
    EXPECT_TRUE(here.vertexArrays);
    EXPECT_TRUE(here.framebufferBlit);
    struct Case {
        GLFrameSupport support;
        const char* messages;
    };
    // The flags are vertex arrays, then blits. An empty text means accepted; with both missing,
    // both messages are expected, in this order.
    const Case cases[] = {
        {{true, true}, ""},
        {{false, true}, "FATAL: Graphics driver does not support vertex array objects\n"},
        {{true, false}, "FATAL: Graphics driver does not support framebuffer blits\n"},
        {{false, false}, "FATAL: Graphics driver does not support vertex array objects\n"
                         "FATAL: Graphics driver does not support framebuffer blits\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const bool ok = checkGLFrameSupport(c.support);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.messages[0] == '\0');
        // An empty text matches at 0 whatever was written, so this proves nothing for the accepted
        // row; the else branch below checks that one.
        EXPECT_EQ(messages.rfind(c.messages, 0), 0u) << messages;
        if (!ok) {
            // Measured from the end of all the messages: with two of them the driver strings come
            // once both are out, not between them.
            EXPECT_EQ(messages.find("GL_VENDOR=\""), std::string(c.messages).size()) << messages;
            EXPECT_NE(messages.find("\nGL_SHADING_LANGUAGE_VERSION=\""), std::string::npos) << messages;
        } else {
            EXPECT_TRUE(messages.empty()) << messages;
        }
    }
}

TEST_F(ShaderLibraryGL, FailuresNameTheirProgram)
{
    testing::internal::CaptureStderr();
    QOpenGLShader* broken = ShaderLibrary::compileShader(QOpenGLShader::Fragment, "not glsl", "texture 2D");
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(broken, nullptr);
    // The toolkit writes its own warning first.
    EXPECT_NE(messages.find("FATAL: Failed to compile fragment shader: texture 2D\n"
                            "Compile log for fragment shader: texture 2D\n"),
              std::string::npos)
        << messages;

    // A vertex stage without main compiles but does not link.
    std::unique_ptr<QOpenGLShader> vertex(
        ShaderLibrary::compileShader(QOpenGLShader::Vertex, "attribute vec2 a_position;", "texture 2D"));
    // The fragment shader stays owned here and is used twice: for the failed link and again for
    // the pick program below.
    std::unique_ptr<QOpenGLShader> fragment(
        ShaderLibrary::compileShader(QOpenGLShader::Fragment, "void main() { gl_FragColor = vec4(1.0); }", "texture 2D"));
    ASSERT_TRUE(vertex && fragment);
    CTextureShaderProgram program;
    testing::internal::CaptureStderr();
    // linkTyped() is given no name, so the "texture 2D" in its message has to come from the
    // program or its type.
    EXPECT_FALSE(ShaderLibrary::linkTyped(&program, vertex.get(), fragment.get()));
    messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("FATAL: Failed to link shader program: texture 2D\n"), std::string::npos) << messages;

    CPickShaderProgram pick;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ShaderLibrary::addShaders(&pick, nullptr, fragment.get(), "pick"));
    messages = testing::internal::GetCapturedStderr();
    // Compared whole, unlike the messages above: a missing shader is reported in one line, with no
    // toolkit warning or log around it.
    EXPECT_EQ(messages, "FATAL: Failed to add undefined shader to program: pick\n");
}

TEST_F(ShaderLibraryGL, ProgramsAnswerOnlyTheirOwnUniformIds)
{
    ShaderLibrary* library = ShaderLibrary::build(&gl);
    ASSERT_TRUE(library->isComplete());
    CPickShaderProgram* pick = library->pick();
    const int colour = pick->uniformLocation("u_color");
    // Without this a missing uniform would be -1 on both sides of the second comparison below, and
    // that would pass.
    ASSERT_NE(colour, -1);
    EXPECT_EQ(pick->location(UniformColor), -1);
    EXPECT_EQ(pick->location(UniformPickColor), colour);

    // Uniform values go to the bound program, so it must be bound before any is set.
    pick->bind();
    pick->setUniformColor(UniformPickColor, QColor(0, 255, 0));
    pick->setUniformColor(UniformColor, QColor(255, 0, 0)); // not the pick program's id
    pick->setUniformFloat(UniformPickColor, 0.5f);          // wrong value type
    // Only the first call may land: green gives (0, 1, 0, 1). Had the red one been taken, this
    // would read (1, 0, 0, 1).
    EXPECT_EQ(uniform(pick, colour, 4), (std::vector<float>{0, 1, 0, 1}));
    pick->release();

    CPassThrough2DShaderProgram* flat = library->passThrough2D();
    EXPECT_NE(flat->location(UniformColor), -1);
    EXPECT_EQ(flat->location(UniformPickColor), -1);
    EXPECT_EQ(flat->location(UniformModelViewProjectionMatrix), -1);

    // Both lit programs take fog and light values like the pass-through ones.
    for (CTypedShaderProgram* lit : {static_cast<CTypedShaderProgram*>(library->regionLighting()),
                                     static_cast<CTypedShaderProgram*>(library->colorVaryingRegionLighting())}) {
        for (ShaderUniform id : {UniformFogEnable, UniformFogStart, UniformFogEnd, UniformFogColor, UniformLight1Position,
                                 UniformLight0Intensity, UniformNormalMatrix}) {
            // Setting an id a program lacks does nothing and says nothing, as seen above, so a
            // lost fog or light value is looked for here by its location.
            EXPECT_NE(lit->location(id), -1) << lit->programName() << " " << id;
        }
    }
    // The colour comes from the vertices there: its shaders declare no u_color.
    EXPECT_NE(library->regionLighting()->location(UniformColor), -1);
    EXPECT_EQ(library->colorVaryingRegionLighting()->location(UniformColor), -1);
}

// Draws a triangle over an 8 by 8 target with a lit program and returns the
// centre pixel.
QColor drawLit(CTypedShaderProgram* program, float fogEnable)
{
    std::unique_ptr<QOpenGLFramebufferObject> target(NewFramebufferRgb8NoDepth(8, 8));
    // Not an ASSERT: those return without a value, which a function returning a colour cannot do.
    EXPECT_TRUE(target->isValid());
    target->bind();
    // Binding the framebuffer leaves the viewport as it was, so it is set to the target's size.
    QOpenGLContext::currentContext()->functions()->glViewport(0, 0, 8, 8);
    program->bind();
    // Identity matrices make the positions below eye and clip coordinates at once.
    program->setUniformMat4(UniformModelViewMatrix, QMatrix4x4());
    program->setUniformMat4(UniformModelViewProjectionMatrix, QMatrix4x4());
    program->setUniformMat3(UniformNormalMatrix, QMatrix3x3());
    // Ignored by the program that takes its colour from the vertices; that one gets the same
    // colour as an attribute value below, so both should give the same picture.
    program->setUniformColor(UniformColor, QColor::fromRgbF(0.5, 0.25, 0.0));
    program->setUniformVec3(UniformLight0Position, QVector3D(0, 0, 1));
    program->setUniformColor(UniformLight0Color, Qt::white);
    program->setUniformFloat(UniformLight0Intensity, 1.0f);
    // Switches the second light off, so its position, which is not set here, does not matter.
    program->setUniformFloat(UniformLight1Intensity, 0.0f);
    program->setUniformColor(UniformFogColor, QColor(0, 0, 255));
    program->setUniformFloat(UniformFogEnable, fogEnable);
    program->setUniformFloat(UniformFogStart, 0.0f);
    // The surface lies at z = -0.5, twice as far as the fog's end, so with the fog on nothing of
    // its own colour is left.
    program->setUniformFloat(UniformFogEnd, 0.25f);
    // One triangle reaching to 3 on both axes covers the whole clip square from -1 to 1, so every
    // pixel is drawn.
    const float positions[] = {-1, -1, -0.5f, 3, -1, -0.5f, -1, 3, -0.5f};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    program->enableAttributeArray(AttributePosition);
    // The arrays are read from the caller's memory when glDrawArrays() runs, so they must live
    // until then and no array buffer may be bound.
    program->setAttributeArray(AttributePosition, positions, 3);
    program->enableAttributeArray(AttributeNormal);
    program->setAttributeArray(AttributeNormal, normals, 3);
    program->setAttributeValue(AttributeColor, 0.5f, 0.25f, 0.0f, 1.0f);
    QOpenGLContext::currentContext()->functions()->glDrawArrays(GL_TRIANGLES, 0, 3);
    // Enabled arrays outlast the program's release; left on, a later draw could read these locals
    // after they are gone.
    program->disableAttributeArray(AttributePosition);
    program->disableAttributeArray(AttributeNormal);
    program->release();
    target->release();
    return target->toImage().pixelColor(4, 4);
}

TEST_F(ShaderLibraryGL, FogReachesLitSurfacesOfBothRegionLightingPrograms)
{
    ShaderLibrary* library = ShaderLibrary::build(&gl);
    ASSERT_TRUE(library->isComplete());
    for (CTypedShaderProgram* lit : {static_cast<CTypedShaderProgram*>(library->regionLighting()),
                                     static_cast<CTypedShaderProgram*>(library->colorVaryingRegionLighting())}) {
        // Ambient 0.4, full diffuse light and some highlight (at most 0.2) on
        // (0.5, 0.25, 0): red between 0.7 and 0.8, green half of it.
        const QColor plain = drawLit(lit, 0.0f);
        // 0.7 and 0.8 of 255 are 178.5 and 204; the bounds leave about one step for rounding.
        EXPECT_GE(plain.red(), 177) << lit->programName();
        EXPECT_LE(plain.red(), 205) << lit->programName();
        EXPECT_NEAR(plain.green(), plain.red() / 2, 2) << lit->programName();
        // The fog is pure blue and the surface has none, so any blue here is fog that was not
        // switched off.
        EXPECT_EQ(plain.blue(), 0) << lit->programName();
        // Beyond the fog's end the surface takes the fog colour.
        EXPECT_EQ(drawLit(lit, 1.0f), QColor(0, 0, 255)) << lit->programName();
    }
}

TEST_F(ShaderLibraryGL, FramebufferFactoriesMakeTheirFormats)
{
    std::unique_ptr<QOpenGLFramebufferObject> plain(NewFramebufferRgb8NoDepth(16, 8));
    std::unique_ptr<QOpenGLFramebufferObject> canvas(NewFramebufferMultisample8(16, 8));
    std::unique_ptr<QOpenGLFramebufferObject> depth(NewFramebufferRgb8(16, 8));
    for (auto* fbo : {plain.get(), canvas.get(), depth.get()}) {
        EXPECT_TRUE(fbo->isValid());
        EXPECT_EQ(fbo->size(), QSize(16, 8));
    }
    EXPECT_EQ(plain->attachment(), QOpenGLFramebufferObject::NoAttachment);
    EXPECT_EQ(plain->format().internalTextureFormat(), GLenum(GL_RGB8));
    EXPECT_EQ(canvas->attachment(), QOpenGLFramebufferObject::Depth);
    EXPECT_EQ(depth->attachment(), QOpenGLFramebufferObject::Depth);
    // No samples: the toolkit gives a usable texture only for a framebuffer that is not
    // multisampled.
    EXPECT_EQ(depth->format().samples(), 0);
}

} // namespace
