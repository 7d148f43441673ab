/*
 * Gives each typed shader program its attribute locations and a table of uniform locations, so
 * that callers name a uniform by id and not by string. A constant spec per program lists its
 * attributes, the GLSL names to look up and the ids it answers. bindAttributes() must run before
 * linking and lookUpUniforms() after it; until then every id gives -1. The setters all go through
 * answer(), which also compares the value's type, so a call that does not fit the program changes
 * nothing.
 */
#include <framework/views/shaderprogram.h>

#include <QColor>
#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>

#include <cstring>

namespace Zp5d {

namespace {

// The kind of value a uniform takes. Each setter passes its own kind to answer(), which refuses a
// uniform of another kind.
enum ValueType { Colour, Float, Vec2, Vec3, Mat3, Mat4, Int };

struct UniformInfo {
    ValueType type;
    const char* glslName;
};

// Indexed by ShaderUniform. Colour and pick colour reach the same "u_color".
const UniformInfo kUniforms[kShaderUniformCount] = {
    {Colour, "u_color"},
    {Colour, "u_fog_color"},
    {Float, "u_fog_enable"},
    {Float, "u_fog_end"},
    {Float, "u_fog_start"},
    {Colour, "u_light[0].color"},
    {Float, "u_light[0].intensity"},
    {Vec3, "u_light[0].pos"},
    {Colour, "u_light[1].color"},
    {Float, "u_light[1].intensity"},
    {Vec3, "u_light[1].pos"},
    {Mat4, "u_mv_matrix"},
    {Mat4, "u_mvp_matrix"},
    {Mat3, "u_normal_matrix"},
    {Colour, "u_color"},
    {Mat4, "u_proj_matrix"},
    {Vec2, "u_tex_scale"},
    {Int, "u_texture"},
};

// Indexed by ShaderAttribute, whose value is also the location bound to the name, so the order
// here must follow that enum.
const char* const kAttributeNames[] = {"a_position", "a_normal", "a_color", "a_texcoord", "a_offset"};

#define ZP_FOG_UNIFORMS "u_fog_enable", "u_fog_start", "u_fog_end", "u_fog_color"
#define ZP_LIGHTING_UNIFORMS                                                                                     \
    "u_mv_matrix", "u_mvp_matrix", "u_normal_matrix", "u_color", "u_light[0].pos", "u_light[1].pos",               \
        "u_light[0].color", "u_light[1].color", "u_light[0].intensity", "u_light[1].intensity", ZP_FOG_UNIFORMS
// The ids that go with ZP_LIGHTING_UNIFORMS; an id whose name is not listed there would stay at
// -1. There are fifteen ids for fourteen names, because UniformColor and UniformPickColor both
// lead to "u_color".
#define ZP_LIGHTING_ANSWERS                                                                                      \
    UniformModelViewMatrix, UniformModelViewProjectionMatrix, UniformNormalMatrix, UniformLight0Position,         \
        UniformLight1Position, UniformColor, UniformPickColor, UniformFogColor, UniformLight0Color,               \
        UniformLight1Color, UniformFogEnable, UniformFogEnd, UniformFogStart, UniformLight0Intensity,             \
        UniformLight1Intensity
// Eight ids for seven names, again because two of them share "u_color".
#define ZP_PASS_THROUGH_ANSWERS                                                                                  \
    UniformModelViewMatrix, UniformModelViewProjectionMatrix, UniformColor, UniformPickColor, UniformFogColor,   \
        UniformFogEnable, UniformFogEnd, UniformFogStart

// Each spec gives, in order, the name used in messages, the attributes to bind, the uniform names
// to look up and the ids to answer.
const TypedProgramSpec kBillboard = {"billboard",
                                     {AttributePosition, AttributeTexcoord, AttributeOffset},
                                     {"u_mvp_matrix", "u_tex_scale", "u_texture"},
                                     {UniformModelViewProjectionMatrix, UniformTextureScale, UniformTextureUnit}};
const TypedProgramSpec kColorVaryingPassThrough = {"color varying pass through",
                                                   {AttributePosition, AttributeColor},
                                                   {"u_mv_matrix", "u_mvp_matrix", "u_color", ZP_FOG_UNIFORMS},
                                                   {ZP_PASS_THROUGH_ANSWERS}};
// Has no "u_color": the colour comes in as a vertex attribute, so setting a colour uniform on this
// program does nothing.
const TypedProgramSpec kColorVaryingPassThrough2D = {"color varying pass through 2D",
                                                     {AttributePosition, AttributeColor},
                                                     {"u_proj_matrix"},
                                                     {UniformProjectionMatrix}};
const TypedProgramSpec kColorVaryingRegionLighting = {"color varying region lighting",
                                                      {AttributePosition, AttributeNormal, AttributeColor},
                                                      {ZP_LIGHTING_UNIFORMS},
                                                      {ZP_LIGHTING_ANSWERS}};
const TypedProgramSpec kPassThrough = {"pass through",
                                       {AttributePosition},
                                       {"u_mv_matrix", "u_mvp_matrix", "u_color", ZP_FOG_UNIFORMS},
                                       {ZP_PASS_THROUGH_ANSWERS}};
// Answers UniformColor but not UniformPickColor, so a pick colour set here is ignored although
// both ids mean "u_color".
const TypedProgramSpec kPassThrough2D = {
    "pass through 2D", {AttributePosition}, {"u_proj_matrix", "u_color"}, {UniformProjectionMatrix, UniformColor}};
// The other way round: only UniformPickColor reaches "u_color" here, so code that sets an ordinary
// colour cannot overwrite the pick colour.
const TypedProgramSpec kPick = {"pick",
                                {AttributePosition},
                                {"u_mvp_matrix", "u_color"},
                                {UniformModelViewProjectionMatrix, UniformPickColor}};
const TypedProgramSpec kRegionLighting = {
    "region lighting", {AttributePosition, AttributeNormal}, {ZP_LIGHTING_UNIFORMS}, {ZP_LIGHTING_ANSWERS}};
const TypedProgramSpec kTexture = {"texture 2D",
                                   {AttributePosition, AttributeTexcoord},
                                   {"u_mvp_matrix", "u_texture"},
                                   {UniformModelViewProjectionMatrix, UniformTextureUnit}};

} // namespace

CShaderProgram::~CShaderProgram() = default;

// Every location starts at -1, and lookUpUniforms() replaces it only for ids the spec answers.
CTypedShaderProgram::CTypedShaderProgram(const TypedProgramSpec& spec) : m_spec(spec) { m_locations.fill(-1); }

void CTypedShaderProgram::bindAttributes()
{
    for (ShaderAttribute attribute : m_spec.attributes)
        bindAttributeLocation(kAttributeNames[attribute], attribute);
}

void CTypedShaderProgram::lookUpUniforms()
{
    // An id gets a location only if its name is also among the spec's uniforms. For kPick,
    // UniformPickColor leads to "u_color", which matches the second listed name, so its location
    // is stored. UniformColor has the same name but is not among the answers and stays at -1.
    for (ShaderUniform id : m_spec.answers) {
        const char* name = kUniforms[id].glslName;
        for (const char* lookedUp : m_spec.uniforms) {
            if (std::strcmp(lookedUp, name) == 0) {
                // Still -1 when the linked program has no active uniform of that name, for example
                // one the shaders declare but do not use.
                m_locations[std::size_t(id)] = uniformLocation(name);
                break;
            }
        }
    }
}

int CTypedShaderProgram::answer(ShaderUniform id, int valueType) const
{
    // The range is tested first because the id then indexes kUniforms. The type test catches a
    // wrong setter: setUniformFloat() with UniformTextureUnit, which is an Int, gets -1, where the
    // real location would raise a GL error.
    if (id < 0 || id >= kShaderUniformCount || kUniforms[id].type != valueType)
        return -1;
    return m_locations[std::size_t(id)];
}

// A location of -1 (not answered, or not declared by the shaders) is ignored
// by the GL, so the setters need no further check.
void CTypedShaderProgram::setUniformVec3(ShaderUniform id, const QVector3D& value)
{
    setUniformValue(answer(id, Vec3), value);
}

void CTypedShaderProgram::setUniformVec2(ShaderUniform id, const QVector2D& value)
{
    setUniformValue(answer(id, Vec2), value);
}

void CTypedShaderProgram::setUniformMat4(ShaderUniform id, const QMatrix4x4& value)
{
    setUniformValue(answer(id, Mat4), value);
}

void CTypedShaderProgram::setUniformMat3(ShaderUniform id, const QMatrix3x3& value)
{
    setUniformValue(answer(id, Mat3), value);
}

void CTypedShaderProgram::setUniformColor(ShaderUniform id, const QColor& value)
{
    // Qt sends the colour as four floats from 0 to 1: red, green, blue and alpha.
    setUniformValue(answer(id, Colour), value);
}

void CTypedShaderProgram::setUniformFloat(ShaderUniform id, float value)
{
    setUniformValue(answer(id, Float), value);
}

// The table's one Int is "u_texture", which takes the number of a texture unit and not the id of a
// texture object.
void CTypedShaderProgram::setUniformInt(ShaderUniform id, int value) { setUniformValue(answer(id, Int), value); }

// The concrete classes differ here only in the spec they pass on, so a new program needs a spec, a
// constructor like these and a place in ShaderLibrary.
CBillboardShaderProgram::CBillboardShaderProgram() : CTypedShaderProgram(kBillboard) {}
CColorVaryingPassThroughShaderProgram::CColorVaryingPassThroughShaderProgram()
    : CTypedShaderProgram(kColorVaryingPassThrough)
{
}
CColorVaryingPassThrough2DShaderProgram::CColorVaryingPassThrough2DShaderProgram()
    : CTypedShaderProgram(kColorVaryingPassThrough2D)
{
}
CColorVaryingRegionLightingShaderProgram::CColorVaryingRegionLightingShaderProgram()
    : CTypedShaderProgram(kColorVaryingRegionLighting)
{
}
CPassThroughShaderProgram::CPassThroughShaderProgram() : CTypedShaderProgram(kPassThrough) {}
CPassThrough2DShaderProgram::CPassThrough2DShaderProgram() : CTypedShaderProgram(kPassThrough2D) {}
CPickShaderProgram::CPickShaderProgram() : CTypedShaderProgram(kPick) {}
CRegionLightingShaderProgram::CRegionLightingShaderProgram() : CTypedShaderProgram(kRegionLighting) {}
CTextureShaderProgram::CTextureShaderProgram() : CTypedShaderProgram(kTexture) {}

} // namespace Zp5d
