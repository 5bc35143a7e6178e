#pragma once
// The navmesh library behind NavWorld: a bake of world-space ground and obstacle footprints into
// one polygon mesh, and the two queries agents need. The desktop build implements it on Detour
// (NavDetour.cpp); the browser build on the same library's WebAssembly build, reached through
// the page (NavDetourWeb.cpp). Positions are x, y, z arrays; polygons are the library's refs,
// 0 meaning none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dw {

struct NavBakeSettings;

// Input of a bake, in world space.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle, facing up
    struct Footprint {
        std::vector<float> hull;  // x, y, z per vertex of a convex hull seen from above; y unused
        float minY = 0, maxY = 0;
    };
    std::vector<Footprint> obstacles;
};

class NavMeshData {
public:
    virtual ~NavMeshData() = default;
    virtual int PolygonCount() const = 0;
    // The polygon nearest `center` within `halfExtent`, and the nearest point of it in `out`;
    // 0 when there is none.
    virtual uint32_t Nearest(const float center[3], const float halfExtent[3], float out[3]) const = 0;
    // Slides from `start` (on polygon `startPolygon`) towards `end` along the mesh, stopping at
    // its edges; the point reached in `out` and the polygon it is on, or 0 when the query failed.
    virtual uint32_t MoveAlong(uint32_t startPolygon, const float start[3], const float end[3],
                               float out[3]) const = 0;
};

// Bakes `g` with `s`. Null with a reason in `error` when the bake fails. With a cache folder set, a
// mesh baked before from the same geometry and settings is read from there instead (the same
// bytes, so the same mesh), and a new bake is kept there.
std::unique_ptr<NavMeshData> BakeNavMesh(const NavGeometry& g, const NavBakeSettings& s, std::string& error);
// The folder of kept bakes for this process; empty (the default) keeps none.
void SetBakeCacheFolder(std::string folder);

}  // namespace dw
