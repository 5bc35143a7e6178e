#pragma once
// The 3D renderer's shaders. Valid as GLSL 3.30 core and as GLSL ES 3.00: no version line (the
// build's prelude adds it), float literals written as floats, `texture` lookups, declared outputs.

// The surface patterns (Hash, Noise, Pattern, HeroRim), put before the mesh shader's fragment
// stage and the ground's bake (these two in Renderer3DGroundShaders.cpp).
extern const char* const kPatternGLSL;
// Instanced lit meshes: per-vertex position, normal and colour (rgb, paint), per-instance model
// matrix, colour and extra (emission rgb; surface pattern, negative for unlit). Compiled twice:
// as they stand, and with LOW defined for the lowest quality (no shadow map, the point lights
// once per vertex, patterns only on the ground), which software GL can fill at speed; each also
// with GROUND (the ground: its layer, with the pattern baked in and the marks stamped over) and
// with CUT (faded occluders cut open round the character), so that the rest pays for neither.
// With SKIN (and the figure shaders' Skin before it) the instance is a skinned figure instead.
extern const char* const kMeshVS;
extern const char* const kMeshFS;
// Instanced depth for the shadow map.
extern const char* const kDepthVS;
extern const char* const kDepthFS;
// Instanced quads: camera-facing particles and streaks, or marks lying flat on the ground;
// with SOFT only the soft shapes (Shadow, Ring, Glow), cheap to fill over wide areas.
extern const char* const kSpriteVS;
extern const char* const kSpriteFS;
// Full-screen tints over the world: the low-health vignette and flashes.
extern const char* const kPostVS;
extern const char* const kPostFS;
// The ground's pattern baked into its layer, worn round the footprints of what stands on it,
// with the pools of light in its alpha (kPostVS, kPatternGLSL first).
extern const char* const kBakeFS;

// The lines that make the variants.
extern const char* const kLowDefine;
extern const char* const kGroundDefine;
extern const char* const kCutDefine;
extern const char* const kSoftDefine;

// How many point lights the mesh shader takes.
inline constexpr int kMaxLights = 8;
