#pragma once
// The 3D renderer's shaders. Valid as GLSL 3.30 core and as GLSL ES 3.00: no version line (the
// build's prelude adds it), float literals written as floats, `texture` lookups, declared outputs.

// Instanced lit meshes: per-vertex position, normal and colour (rgb, paint), per-instance model
// matrix, colour and extra (emission rgb; surface pattern, negative for unlit). Compiled twice:
// as they stand, and with LOW defined for the lowest quality (no surface patterns, no shadow
// map, the point lights once per vertex), which software GL can fill at speed.
extern const char* const kMeshVS;
extern const char* const kMeshFS;
// Instanced depth for the shadow map.
extern const char* const kDepthVS;
extern const char* const kDepthFS;
// Instanced quads: camera-facing particles and streaks, or marks lying flat on the ground.
extern const char* const kSpriteVS;
extern const char* const kSpriteFS;
// Full-screen tints over the world: the low-health vignette and flashes.
extern const char* const kPostVS;
extern const char* const kPostFS;

// The line that makes the LOW variant.
extern const char* const kLowDefine;

// How many point lights the mesh shader takes.
inline constexpr int kMaxLights = 8;
