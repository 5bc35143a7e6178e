#pragma once
// The low-poly meshes the 3D renderer draws, generated in code. No GPU here: the renderer uploads
// what these functions build, and tests read it.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/media/Rendering.h"

struct MeshVertex {
    dw::Vec3 position;
    dw::Vec3 normal;  // unit length
    dw::Vec3 color{1, 1, 1};
    // 1: `color` shades the colour the mesh is drawn with (the plain shapes: white, all paint);
    // 0: `color` is the vertex's own (a modelled prop's tyres and glass).
    float paint = 1;
};

// Triangles as index triples, counter-clockwise seen from outside (so the cross product of
// (b - a) and (c - a) points along the outward normal).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    size_t triangleCount() const { return indices.size() / 3; }
};

// How round the round shapes are.
inline constexpr int kMeshSegments = 16;

// Unit meshes centred on the origin, scaled by a renderer's size when drawn:
//   Box      1 x 1 x 1, flat faces
//   Sphere   diameter 1
//   Cylinder diameter 1, height 1 along y, flat caps
//   Cone     base of diameter 1 at y = -0.5, tip at y = +0.5
//   Plane    1 x 1 in x-z at y = 0, facing +y (one-sided)
//   Capsule  see BuildCapsule; BuildMesh gives the one of height 2 (a unit-diameter pill)
MeshData BuildMesh(dw::MeshShape shape, int segments = kMeshSegments);

// A capsule of diameter 1 and total height `height` (at least 1) along y: a cylinder between two
// hemispheres that keep their roundness whatever the height.
MeshData BuildCapsule(float height, int segments = kMeshSegments);

// Capsules of a renderer: size is (diameter, height, diameter). The height-to-diameter ratio the
// mesh is built for, rounded to a tenth so that similar capsules share one mesh (at least 1), and
// the scale that turns that mesh into the renderer's size.
float CapsuleRatio(dw::Vec3 size);
dw::Vec3 CapsuleScale(dw::Vec3 size);
