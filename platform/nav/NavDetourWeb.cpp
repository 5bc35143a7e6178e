// The browser build's navmesh library: the page loads the library's WebAssembly build and hands
// the game a bridge (web/nav.js) as Module.deadwaveNav before main runs. These calls cross into
// it; each query passes its points as numbers and reads the result back from a small buffer.
#include <emscripten.h>

#include <cstdint>

#include "platform/nav/NavBackend.h"
#include "platform/nav/NavMesh.h"

namespace {

// Bakes the geometry at the given addresses; returns the bridge's mesh id, or 0 with the reason
// written (NUL-terminated, cut to `errorSize`) at `error`.
EM_JS(int, NavBake, (const float* verts, int vertFloats, const int* tris, int triInts,
                     const float* hulls, const int* hullFloats, const float* heights, int obstacles,
                     const float* settings, char* error, int errorSize), {
    const nav = Module.deadwaveNav;
    const fail = (why) => { stringToUTF8(why, error, errorSize); return 0; };
    if (!nav) return fail("the navigation library did not load");
    const v = Array.from(HEAPF32.subarray(verts >> 2, (verts >> 2) + vertFloats));
    const t = Array.from(HEAP32.subarray(tris >> 2, (tris >> 2) + triInts));
    const list = [];
    let at = hulls >> 2;
    for (let i = 0; i < obstacles; ++i) {
        const n = HEAP32[(hullFloats >> 2) + i];
        list.push({hull: Array.from(HEAPF32.subarray(at, at + n)),
                   minY: HEAPF32[(heights >> 2) + 2 * i], maxY: HEAPF32[(heights >> 2) + 2 * i + 1]});
        at += n;
    }
    const s = HEAPF32.subarray(settings >> 2, (settings >> 2) + 6);
    const r = nav.bake(v, t, list, {cellSize: s[0], cellHeight: s[1], agentRadius: s[2],
                                    agentHeight: s[3], agentMaxClimb: s[4], agentMaxSlope: s[5]});
    return r.id ? r.id : fail(r.error);
});

EM_JS(void, NavDrop, (int id), { if (Module.deadwaveNav) Module.deadwaveNav.drop(id); });

EM_JS(int, NavPolygons, (int id), { return Module.deadwaveNav.polygons(id); });

EM_JS(uint32_t, NavNearest, (int id, const float* center, const float* extent, float* out), {
    const c = HEAPF32.subarray(center >> 2, (center >> 2) + 3);
    const e = HEAPF32.subarray(extent >> 2, (extent >> 2) + 3);
    return Module.deadwaveNav.nearest(id, [c[0], c[1], c[2]], [e[0], e[1], e[2]],
                                      HEAPF32.subarray(out >> 2, (out >> 2) + 3));
});

EM_JS(uint32_t, NavMoveAlong, (int id, uint32_t polygon, const float* start, const float* end, float* out), {
    const a = HEAPF32.subarray(start >> 2, (start >> 2) + 3);
    const b = HEAPF32.subarray(end >> 2, (end >> 2) + 3);
    return Module.deadwaveNav.moveAlong(id, polygon, [a[0], a[1], a[2]], [b[0], b[1], b[2]],
                                        HEAPF32.subarray(out >> 2, (out >> 2) + 3));
});

class BridgeMesh final : public dw::NavMeshData {
public:
    BridgeMesh(int id, int polygons) : id_(id), polygons_(polygons) {}
    ~BridgeMesh() override { NavDrop(id_); }
    BridgeMesh(const BridgeMesh&) = delete;

    int PolygonCount() const override { return polygons_; }
    uint32_t Nearest(const float center[3], const float halfExtent[3], float out[3]) const override {
        return NavNearest(id_, center, halfExtent, out);
    }
    uint32_t MoveAlong(uint32_t startPolygon, const float start[3], const float end[3],
                       float out[3]) const override {
        return NavMoveAlong(id_, startPolygon, start, end, out);
    }

private:
    int id_;
    int polygons_;
};

}  // namespace

namespace dw {

// The page's library bakes in its own memory; nothing is kept between visits.
void SetBakeCacheFolder(std::string) {}

std::unique_ptr<NavMeshData> BakeNavMesh(const NavGeometry& g, const NavBakeSettings& s, std::string& error) {
    std::vector<float> hulls, heights;
    std::vector<int> hullFloats;
    for (const auto& o : g.obstacles) {
        hulls.insert(hulls.end(), o.hull.begin(), o.hull.end());
        hullFloats.push_back(static_cast<int>(o.hull.size()));
        heights.push_back(o.minY);
        heights.push_back(o.maxY);
    }
    const float settings[6] = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                               s.agentMaxSlope};
    char why[256] = {};
    const int id = NavBake(g.verts.data(), static_cast<int>(g.verts.size()), g.tris.data(),
                           static_cast<int>(g.tris.size()), hulls.data(), hullFloats.data(), heights.data(),
                           static_cast<int>(g.obstacles.size()), settings, why, sizeof why);
    if (id == 0) {
        error = why;
        return nullptr;
    }
    return std::make_unique<BridgeMesh>(id, NavPolygons(id));
}

}  // namespace dw
