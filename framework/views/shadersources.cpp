/*
 * Holds the GLSL text of the vertex and fragment shaders as string constants. Vertex sources turn
 * positions into clip space and pass colour, texture coordinates or eye-space values to a fragment
 * source through varyings. A pair links only when the vertex source declares, with the same type,
 * each varying its fragment source uses, which is how several vertex sources share one fragment
 * source. Uniforms and attributes are found by their spelling at run time, so renaming one here
 * without its lookup raises no compile error and its value just stops arriving.
 */
#include <framework/views/shadersources.h>

namespace Zp5d {
namespace ShaderSources {

// Clip position, then offset in pixels (u_tex_scale = 2 / viewport size).
const char* const billboardVertex = R"(
uniform mat4 u_mvp_matrix;
uniform vec2 u_tex_scale;
attribute vec3 a_position;
attribute vec2 a_texcoord;
attribute vec2 a_offset;
varying vec2 v_texcoord;
void main()
{
    vec4 p = u_mvp_matrix * vec4(a_position, 1.0);
    p /= p.w;
    p.xy += a_offset * u_tex_scale;
    gl_Position = p;
    v_texcoord = a_texcoord;
}
)";

// Writes both varyings passThroughFragment reads. Eye space looks down negative z, so points ahead
// have a negative v_view_space_z and the fog takes its absolute value. With fog enabled from 10 to
// 20, z = -15 gives 1 - (20 - 15) / 10 = 0.5, an even mix of vertex and fog colour.
const char* const colorVaryingPassThroughVertex = R"(
uniform mat4 u_mv_matrix;
uniform mat4 u_mvp_matrix;
attribute vec3 a_position;
attribute vec4 a_color;
varying vec4 v_color;
varying float v_view_space_z;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
    vec4 eye = u_mv_matrix * vec4(a_position, 1.0);
    v_view_space_z = eye.z / eye.w;
    v_color = a_color;
}
)";

// Without v_view_space_z this cannot feed passThroughFragment; it goes with passThrough2DFragment,
// which reads v_color alone.
const char* const colorVaryingPassThrough2DVertex = R"(
uniform mat4 u_proj_matrix;
attribute vec2 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main()
{
    gl_Position = u_proj_matrix * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
}
)";

// The first normalize evens out the length of a_normal, the second removes any scale in
// u_normal_matrix; a zero normal has no defined result. Interpolation shortens v_normal between
// vertices, so the fragment source normalizes it again.
const char* const colorVaryingRegionLightingVertex = R"(
uniform mat4 u_mv_matrix;
uniform mat4 u_mvp_matrix;
uniform mat3 u_normal_matrix;
attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec4 a_color;
varying vec3 v_normal;
varying vec3 v_position;
varying vec4 v_color;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
    v_normal = normalize(u_normal_matrix * normalize(a_normal));
    vec4 eye = u_mv_matrix * vec4(a_position, 1.0);
    v_position = eye.xyz / eye.w;
    v_color = a_color;
}
)";

// Linear fog by eye distance; u_fog_enable 0 leaves the colour as it is.
const char* const passThroughFragment = R"(
uniform float u_fog_enable;
uniform float u_fog_start;
uniform float u_fog_end;
uniform vec4 u_fog_color;
varying vec4 v_color;
varying float v_view_space_z;
void main()
{
    float f = u_fog_enable * (1.0 - clamp((u_fog_end - abs(v_view_space_z)) / (u_fog_end - u_fog_start), 0.0, 1.0));
    gl_FragColor = mix(v_color, u_fog_color, f);
}
)";

// Has no fog uniforms, and alpha passes through as the vertex source gave it.
const char* const passThrough2DFragment = R"(
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

// Every vertex gets the same u_color, so interpolation leaves it constant and passThroughFragment
// serves this source and the per-vertex colour one alike.
const char* const passThroughVertex = R"(
uniform mat4 u_mv_matrix;
uniform mat4 u_mvp_matrix;
uniform vec4 u_color;
attribute vec3 a_position;
varying vec4 v_color;
varying float v_view_space_z;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
    vec4 eye = u_mv_matrix * vec4(a_position, 1.0);
    v_view_space_z = eye.z / eye.w;
    v_color = u_color;
}
)";

// Positions go straight through the projection at z = 0, so they must already be in the units
// u_proj_matrix expects.
const char* const passThrough2DVertex = R"(
uniform mat4 u_proj_matrix;
uniform vec4 u_color;
attribute vec2 a_position;
varying vec4 v_color;
void main()
{
    gl_Position = u_proj_matrix * vec4(a_position, 0.0, 1.0);
    v_color = u_color;
}
)";

// Writes u_color untouched by light, fog or texture, so the shader puts out exactly the value that
// was set, alpha included.
const char* const pickFragment = R"(
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

// Uses the same position formula as the other 3D sources, so a shape given the same matrix and
// vertices lands where its visible drawing does.
const char* const pickVertex = R"(
uniform mat4 u_mvp_matrix;
attribute vec3 a_position;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
}
)";

// regionLightingFragment takes fog depth from v_position.z, so no separate depth varying is
// needed. It uses the light positions without normalizing them, so they must be unit vectors. A
// light straight along both normal and view adds 0.4 + 1 + 0.2 = 1.6 times its intensity and
// colour; one at a right angle to the normal adds 0.4.
const char* const regionLightingVertex = R"(
uniform mat4 u_mv_matrix;
uniform mat4 u_mvp_matrix;
uniform mat3 u_normal_matrix;
uniform vec4 u_color;
attribute vec3 a_position;
attribute vec3 a_normal;
varying vec3 v_normal;
varying vec3 v_position;
varying vec4 v_color;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
    v_normal = normalize(u_normal_matrix * normalize(a_normal));
    vec4 eye = u_mv_matrix * vec4(a_position, 1.0);
    v_position = eye.xyz / eye.w;
    v_color = u_color;
}
)";

// Two directional lights (positions are directions towards the light, in eye
// space), lit from both sides, then fog.
const char* const regionLightingFragment = R"(
struct Light {
    vec3 pos;
    vec4 color;
    float intensity;
};
uniform Light u_light[2];
uniform float u_fog_enable;
uniform float u_fog_start;
uniform float u_fog_end;
uniform vec4 u_fog_color;
varying vec3 v_normal;
varying vec3 v_position;
varying vec4 v_color;
void main()
{
    float f = u_fog_enable * (1.0 - clamp((u_fog_end - abs(v_position.z)) / (u_fog_end - u_fog_start), 0.0, 1.0));
    vec3 nn = normalize(v_normal);
    vec3 nv = normalize(-v_position);
    vec3 ads = vec3(0.0);
    for (int i = 0; i < 2; ++i) {
        vec3 h = normalize(u_light[i].pos + nv);
        float nDotL = dot(nn, u_light[i].pos);
        float nDotH = dot(nn, h);
        if (!gl_FrontFacing) {
            nDotL = -nDotL;
            nDotH = -nDotH;
        }
        float kd = max(nDotL, 0.0);
        float ks = kd > 0.0 ? 0.2 * pow(max(nDotH, 0.0), 32.0) : 0.0;
        ads += (0.4 + kd + ks) * u_light[i].intensity * u_light[i].color.rgb;
    }
    vec3 colour = clamp(ads * v_color.rgb, 0.0, 1.0);
    gl_FragColor = vec4(mix(colour, u_fog_color.rgb, f), v_color.a);
}
)";

// The texel replaces the colour entirely. u_texture holds a texture unit number, not a texture id.
const char* const texture2DFragment = R"(
uniform sampler2D u_texture;
varying vec2 v_texcoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texcoord);
}
)";

// Flat positions pass through the full matrix, so the rectangle can be tilted in space; w stays in
// gl_Position, which keeps the texture perspective-correct.
const char* const texture2DVertex = R"(
uniform mat4 u_mvp_matrix;
attribute vec2 a_position;
attribute vec2 a_texcoord;
varying vec2 v_texcoord;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 0.0, 1.0);
    v_texcoord = a_texcoord;
}
)";

// The view's texture under its frame: a light bevel top and left, a dark one
// bottom and right, the focus frame of the current view and the corner
// triangle of a selected one. v_position is in pixels from the top left.
const char* const viewManagerFragment = R"(
uniform sampler2D u_texture;
uniform float u_vw;
uniform float u_vh;
uniform float u_sel;
uniform float u_focus;
varying vec2 v_position;
varying vec2 v_texcoord;
void main()
{
    vec4 texel = texture2D(u_texture, v_texcoord);
    vec2 p = v_position;
    float right = u_vw - p.x;
    float bottom = u_vh - p.y;
    vec4 decoration = vec4(0.0);
    if (p.x <= 1.1 || p.y <= 1.1)
        decoration = vec4(0.8, 0.8, 0.8, 1.0);
    else if (right <= 1.1 || bottom <= 1.1)
        decoration = vec4(0.3, 0.3, 0.3, 1.0);
    else if (u_focus > 0.5 && (p.x <= 4.1 || p.y <= 4.1 || right <= 4.1 || bottom <= 4.1))
        decoration = vec4(0.0, 0.65, 0.85, 1.0);
    else if (u_sel > 0.5 && right + p.y <= 30.1)
        decoration = vec4(1.0, 0.5, 0.2, 0.8);
    gl_FragColor = mix(texel, vec4(decoration.rgb, 1.0), decoration.a);
}
)";

// a_position doubles as v_position, so vertices must be in pixels from the top left, matching u_vw
// and u_vh. The fragment tests run in order: bevel, focus frame, then triangle. With u_vw = 200,
// pixel (190, 10) of a selected view gives 10 + 10 = 20, within 30.1, and turns four fifths
// orange.
const char* const viewManagerVertex = R"(
uniform mat4 u_proj_matrix;
attribute vec2 a_position;
attribute vec2 a_texcoord;
varying vec2 v_position;
varying vec2 v_texcoord;
void main()
{
    gl_Position = u_proj_matrix * vec4(a_position, 0.0, 1.0);
    v_position = a_position;
    v_texcoord = a_texcoord;
}
)";

// Two point lights with ambient, diffuse (both sides) and specular terms over
// a fully saturated colour whose hue runs with x - y across the word.
const char* const welcomeScreenFragment = R"(
struct LightTerms {
    float ambient;
    float diffuse;
    float specular;
};
uniform LightTerms u_light1;
uniform LightTerms u_light2;
uniform vec3 u_light_pos1;
uniform vec3 u_light_pos2;
varying vec3 v_normal;
varying vec3 v_position;
varying float v_lp;
void main()
{
    float h = clamp(v_lp * (1.0 - step(1.0, v_lp)), 0.0, 1.0);
    vec3 rgb = clamp(abs(fract(vec3(h) + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    vec3 n = v_normal;
    vec3 l1 = normalize(u_light_pos1 - v_position);
    vec3 l2 = normalize(u_light_pos2 - v_position);
    vec3 e = normalize(-v_position);
    vec3 r1 = normalize(-reflect(l1, n));
    vec3 r2 = normalize(-reflect(l2, n));
    float ka = u_light1.ambient + u_light2.ambient;
    float kd = clamp(u_light1.diffuse * abs(dot(n, l1)), 0.0, 1.0) + clamp(u_light2.diffuse * abs(dot(n, l2)), 0.0, 1.0);
    float ks = clamp(u_light1.specular * pow(max(dot(r1, e), 0.0), 32.0), 0.0, 1.0)
             + clamp(u_light2.specular * pow(max(dot(r2, e), 0.0), 32.0), 0.0, 1.0);
    gl_FragColor = vec4((ka + kd) * 0.5 * rgb + ks, 1.0);
}
)";

// The normal's w of 0 keeps translation out of it. v_lp comes from untransformed coordinates, so
// colours stay fixed to the shape as it moves: x = 2, y = 0.5 gives 0.5, which is cyan. The
// fragment source maps values at or below 0, or from 1 up, to hue 0, red.
const char* const welcomeScreenVertex = R"(
uniform mat4 u_mv_matrix;
uniform mat4 u_mvp_matrix;
attribute vec3 a_position;
attribute vec3 a_normal;
varying vec3 v_normal;
varying vec3 v_position;
varying float v_lp;
void main()
{
    gl_Position = u_mvp_matrix * vec4(a_position, 1.0);
    v_normal = normalize((u_mv_matrix * vec4(a_normal, 0.0)).xyz);
    vec4 eye = u_mv_matrix * vec4(a_position, 1.0);
    v_position = eye.xyz / eye.w;
    v_lp = a_position.x - a_position.y - 1.0;
}
)";

} // namespace ShaderSources
} // namespace Zp5d
