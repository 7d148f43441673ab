/*
 * Gives each test its own OpenGL context drawing into a 64 x 64 framebuffer, and the tools to
 * check what a draw did. A state test calls setAdversarialState, runs the draw, then compares
 * snapshots or asks GL for single values. RecordingProgram takes the place of a shader program and
 * stores colours and floats instead of passing them to GL. The helpers work through gl and need
 * the current context, so they can be used only between SetUp and TearDown.
 */
#pragma once
// What the renderers' GL tests share: a current compatibility context on an
// off-screen surface (no multisampling) with the OpenGL 2.0 functions and a
// framebuffer with depth, a snapshot of the GL state the models set, the
// adversarial state every state test starts from, buffer read-back, and a
// program that records the uniforms it is given.

#include <framework/views/shaderprogram.h>

#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_0>
#include <QVector2D>
#include <QVector3D>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Zp3d {
namespace Testing {

// The GL state the render models set, as a value to compare.
struct GLStateSnapshot {
    bool blend, cull, depthTest, offsetFill, depthMask;
    float offsetFactor, offsetUnits, lineWidth, pointSize;
    int polygonMode[2];
    int blendSrc, blendDst, activeTexture;

    bool operator==(const GLStateSnapshot& o) const
    {
        return blend == o.blend && cull == o.cull && depthTest == o.depthTest && offsetFill == o.offsetFill &&
               depthMask == o.depthMask && offsetFactor == o.offsetFactor && offsetUnits == o.offsetUnits &&
               lineWidth == o.lineWidth && pointSize == o.pointSize && polygonMode[0] == o.polygonMode[0] &&
               polygonMode[1] == o.polygonMode[1] && blendSrc == o.blendSrc && blendDst == o.blendDst &&
               activeTexture == o.activeTexture;
    }
};

// Records every colour and float uniform in order.
class RecordingProgram : public Zp5d::CShaderProgram {
public:
    // The member that wasn't sent holds a filler: 0.0f beside a colour, an invalid QColor beside a
    // float.
    struct Call {
        int id;
        QColor colour;
        float value;
    };
    // Vector, matrix and integer uniforms are dropped, so the size of calls counts colours and
    // floats alone.
    void setUniformVec3(Zp5d::ShaderUniform, const QVector3D&) override {}
    void setUniformVec2(Zp5d::ShaderUniform, const QVector2D&) override {}
    void setUniformMat4(Zp5d::ShaderUniform, const QMatrix4x4&) override {}
    void setUniformMat3(Zp5d::ShaderUniform, const QMatrix3x3&) override {}
    void setUniformColor(Zp5d::ShaderUniform id, const QColor& c) override { calls.push_back({id, c, 0.0f}); }
    void setUniformFloat(Zp5d::ShaderUniform id, float v) override { calls.push_back({id, QColor(), v}); }
    void setUniformInt(Zp5d::ShaderUniform, int) override {}

    std::vector<Call> calls;
};

class GlTestContext : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 0);
        format.setDepthBufferSize(24);
        format.setSamples(0);
        surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(format);
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        ASSERT_TRUE(context->create());
        ASSERT_TRUE(context->makeCurrent(surface.get()));
        // The functions can be resolved only once the context is current. A failed ASSERT leaves
        // just this function, so an overriding SetUp has to look at HasFatalFailure before it goes
        // on.
        gl = context->versionFunctions<QOpenGLFunctions_2_0>();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->initializeOpenGLFunctions());
        fbo = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize, QOpenGLFramebufferObject::Depth);
        ASSERT_TRUE(fbo->bind());
        // Binding a framebuffer leaves the viewport alone, so it is set to the framebuffer's size
        // here.
        gl->glViewport(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        // The framebuffer's GL objects are released while the context is still current. Google
        // Test also runs TearDown after a fatal failure in SetUp, when context may still be null.
        fbo.reset();
        if (context)
            context->doneCurrent();
    }

    GLStateSnapshot snapshotState()
    {
        GLStateSnapshot s;
        s.blend = gl->glIsEnabled(GL_BLEND);
        s.cull = gl->glIsEnabled(GL_CULL_FACE);
        s.depthTest = gl->glIsEnabled(GL_DEPTH_TEST);
        s.offsetFill = gl->glIsEnabled(GL_POLYGON_OFFSET_FILL);
        gl->glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offsetFactor);
        gl->glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offsetUnits);
        // GL writes two values here, for front and back faces, which is why the field is an array.
        gl->glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
        gl->glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
        gl->glGetFloatv(GL_POINT_SIZE, &s.pointSize);
        GLboolean mask = GL_FALSE;
        gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        s.depthMask = mask;
        gl->glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        gl->glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        return s;
    }

    // Everything a careless draw might rely on, set the wrong way.
    void setAdversarialState()
    {
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_ONE, GL_ONE);
        gl->glEnable(GL_CULL_FACE);
        gl->glDisable(GL_DEPTH_TEST);
        // With depth writes off, glClear leaves the depth buffer alone as well; clear() turns them
        // on again for that reason.
        gl->glDepthMask(GL_FALSE);
        gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
        gl->glPolygonOffset(3.0f, 3.0f);
        gl->glLineWidth(7.0f);
        gl->glPointSize(5.0f);
    }

    std::vector<char> readBuffer(QOpenGLBuffer& buffer)
    {
        buffer.bind(); // the size is asked of the bound buffer
        // QOpenGLBuffer reports -1 when it can't tell the size; that becomes an empty result
        // instead of a huge allocation.
        std::vector<char> bytes(size_t(std::max(buffer.size(), 0)));
        gl->glGetBufferSubData(buffer.type(), 0, GLsizeiptr(bytes.size()), bytes.data());
        buffer.release();
        return bytes;
    }

    // GL counts y from the bottom row, whereas toImage of the framebuffer object returns the top
    // row first.
    QColor readPixel(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    void clear(const QColor& colour)
    {
        gl->glClearColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1.0f);
        gl->glDepthMask(GL_TRUE);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Members are destroyed in reverse order, so the context goes before the surface it was made
    // current on.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_2_0* gl = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

} // namespace Testing
} // namespace Zp3d
