#pragma once
// The skinned figures' side of the mesh and depth shaders: compiled with kSkinDefine, after the
// build's prelude, and with kSkinGLSL put before the vertex shader's own source.
#include <string>

extern const char* const kSkinDefine;
// Skin(model, colour, tint, extra): the vertex's blended bone matrix with its figure's place in
// the world, and the colour, tint and extra the instanced meshes read from their attributes.
extern const char* const kSkinGLSL;

// The vertex shader `vs` (kMeshVS or kDepthVS) made to skin figures.
std::string SkinnedVertexShader(const char* vs);
