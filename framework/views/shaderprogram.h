#pragma once
// Typed shader programs: the 3D render models and tools set uniforms by id,
// and each program answers only the ids it knows for that value type.

#include <QOpenGLShaderProgram>

#include <array>
#include <initializer_list>

class QColor;
class QMatrix4x4;
class QVector2D;
class QVector3D;

namespace Zp5d {

enum ShaderUniform : int {
    UniformColor = 0,
    UniformFogColor = 1,
    UniformFogEnable = 2,
    UniformFogEnd = 3,
    UniformFogStart = 4,
    UniformLight0Color = 5,
    UniformLight0Intensity = 6,
    UniformLight0Position = 7,
    UniformLight1Color = 8,
    UniformLight1Intensity = 9,
    UniformLight1Position = 10,
    UniformModelViewMatrix = 11,
    UniformModelViewProjectionMatrix = 12,
    UniformNormalMatrix = 13,
    UniformPickColor = 14,
    UniformProjectionMatrix = 15,
    UniformTextureScale = 16,
    UniformTextureUnit = 17,
};
constexpr int kShaderUniformCount = 18;

// Attribute locations bound before every typed program is linked.
enum ShaderAttribute : int {
    AttributePosition = 0,
    AttributeNormal = 1,
    AttributeColor = 2,
    AttributeTexcoord = 3,
    AttributeOffset = 4,
};

class CShaderProgram {
public:
    virtual ~CShaderProgram();
    virtual void setUniformVec3(ShaderUniform id, const QVector3D& value) = 0;
    virtual void setUniformVec2(ShaderUniform id, const QVector2D& value) = 0;
    virtual void setUniformMat4(ShaderUniform id, const QMatrix4x4& value) = 0;
    virtual void setUniformMat3(ShaderUniform id, const QMatrix3x3& value) = 0;
    virtual void setUniformColor(ShaderUniform id, const QColor& value) = 0;
    virtual void setUniformFloat(ShaderUniform id, float value) = 0;
    virtual void setUniformInt(ShaderUniform id, int value) = 0;
};

// What one typed program binds, looks up and answers.
struct TypedProgramSpec {
    const char* name; // the name its vertex shader was compiled under
    std::initializer_list<ShaderAttribute> attributes;
    std::initializer_list<const char*> uniforms; // looked up, in order
    std::initializer_list<ShaderUniform> answers;
};

// The shared body of the nine typed programs.
class CTypedShaderProgram : public CShaderProgram, public QOpenGLShaderProgram {
public:
    explicit CTypedShaderProgram(const TypedProgramSpec& spec);

    void setUniformVec3(ShaderUniform id, const QVector3D& value) override;
    void setUniformVec2(ShaderUniform id, const QVector2D& value) override;
    void setUniformMat4(ShaderUniform id, const QMatrix4x4& value) override;
    void setUniformMat3(ShaderUniform id, const QMatrix3x3& value) override;
    void setUniformColor(ShaderUniform id, const QColor& value) override;
    void setUniformFloat(ShaderUniform id, float value) override;
    void setUniformInt(ShaderUniform id, int value) override;

    const char* programName() const { return m_spec.name; }
    const TypedProgramSpec& spec() const { return m_spec; }
    // Binds the attribute locations the program uses (before linking).
    void bindAttributes();
    // Looks the uniforms up once (after linking).
    void lookUpUniforms();
    // -1 when not answered or not found.
    int location(ShaderUniform id) const { return m_locations[std::size_t(id)]; }

private:
    // The location for a setter of the given value type, or -1.
    int answer(ShaderUniform id, int valueType) const;

    const TypedProgramSpec& m_spec;
    std::array<int, kShaderUniformCount> m_locations;
};

class CBillboardShaderProgram : public CTypedShaderProgram {
public:
    CBillboardShaderProgram();
};
class CColorVaryingPassThroughShaderProgram : public CTypedShaderProgram {
public:
    CColorVaryingPassThroughShaderProgram();
};
class CColorVaryingPassThrough2DShaderProgram : public CTypedShaderProgram {
public:
    CColorVaryingPassThrough2DShaderProgram();
};
class CColorVaryingRegionLightingShaderProgram : public CTypedShaderProgram {
public:
    CColorVaryingRegionLightingShaderProgram();
};
class CPassThroughShaderProgram : public CTypedShaderProgram {
public:
    CPassThroughShaderProgram();
};
class CPassThrough2DShaderProgram : public CTypedShaderProgram {
public:
    CPassThrough2DShaderProgram();
};
class CPickShaderProgram : public CTypedShaderProgram {
public:
    CPickShaderProgram();
};
class CRegionLightingShaderProgram : public CTypedShaderProgram {
public:
    CRegionLightingShaderProgram();
};
class CTextureShaderProgram : public CTypedShaderProgram {
public:
    CTextureShaderProgram();
};

} // namespace Zp5d
