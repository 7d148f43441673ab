/*
 * Declares the shader texts that the program classes and tools can compile, each a null-terminated
 * string constant with static lifetime that no caller frees.
 */
#pragma once
// GLSL sources of the shader library, for OpenGL 2.0 (no version line).

namespace Zp5d {
namespace ShaderSources {

// Constants at namespace scope are private to their source file by default; extern, seen by the
// defining file through this header, makes them linkable elsewhere.
extern const char* const billboardVertex;
extern const char* const colorVaryingPassThroughVertex;
extern const char* const colorVaryingPassThrough2DVertex;
extern const char* const colorVaryingRegionLightingVertex;
extern const char* const passThroughFragment;
extern const char* const passThrough2DFragment;
extern const char* const passThroughVertex;
extern const char* const passThrough2DVertex;
extern const char* const pickFragment;
extern const char* const pickVertex;
extern const char* const regionLightingVertex;
extern const char* const regionLightingFragment;
extern const char* const texture2DFragment;
extern const char* const texture2DVertex;
extern const char* const viewManagerFragment;
extern const char* const viewManagerVertex;
extern const char* const welcomeScreenFragment;
extern const char* const welcomeScreenVertex;

} // namespace ShaderSources
} // namespace Zp5d
