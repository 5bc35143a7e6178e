#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/core/StartupMarks.h"
#include "platform/nav/NavBackend.h"
#include "platform/nav/NavBakeCache.h"
#include "platform/nav/NavMesh.h"

namespace dw {

namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kVertsPerPoly = 6;
constexpr int kQueryNodes = 512;
// moveAlongSurface searches at most 64 polygons; a shorter list could lose the one it ended on.
constexpr int kMaxVisited = 64;

// Owners of Recast's intermediate results.
struct RecastParts {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
    }
};

// A convex polygon's edges as inward half-planes on the ground, narrowed by a margin: a point
// they all hold is inside the polygon by more than any rounding of the exact test. There are
// always kVertsPerPoly planes, so that the test runs the same length for every polygon: a missing
// edge is a plane every finite point holds, and a polygon with no usable interior has one that no
// point holds.
struct PolygonInterior {
    static constexpr float kMargin = 1e-3f;
    float nx[kVertsPerPoly] = {}, nz[kVertsPerPoly] = {}, d[kVertsPerPoly];

    PolygonInterior() {
        for (float& v : d) v = -FLT_MAX;
    }

    bool Holds(const float p[3]) const {
        bool in = true;
        for (int i = 0; i < kVertsPerPoly; ++i) in &= nx[i] * p[0] + nz[i] * p[2] >= d[i];
        return in;
    }
    void Unusable() { d[0] = FLT_MAX; }
};

class DetourMesh final : public NavMeshData {
public:
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    dtPolyRef refBase = 0;  // of the one tile: polygon i is refBase + i
    std::vector<PolygonInterior> interiors;

    void FindInteriors() {
        const dtNavMesh& constNav = *nav;
        const dtMeshTile* tile = constNav.getTile(0);
        if (!tile || !tile->header) return;
        refBase = nav->getPolyRefBase(tile);
        interiors.assign(static_cast<size_t>(tile->header->polyCount), PolygonInterior{});
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            PolygonInterior& in = interiors[static_cast<size_t>(i)];
            const int n = poly.vertCount;
            if (poly.getType() != DT_POLYTYPE_GROUND || n < 3 || n > kVertsPerPoly) {
                in.Unusable();
                continue;
            }
            float cx = 0, cz = 0;
            for (int k = 0; k < n; ++k) {
                cx += tile->verts[poly.verts[k] * 3] / n;
                cz += tile->verts[poly.verts[k] * 3 + 2] / n;
            }
            bool usable = true;
            for (int k = 0; k < n && usable; ++k) {
                const float* a = &tile->verts[poly.verts[k] * 3];
                const float* b = &tile->verts[poly.verts[(k + 1) % n] * 3];
                float nx = -(b[2] - a[2]), nz = b[0] - a[0];
                const float len = std::sqrt(nx * nx + nz * nz);
                usable = len > 1e-4f;
                if (!usable) break;
                nx /= len;
                nz /= len;
                float d = nx * a[0] + nz * a[2];
                if (nx * cx + nz * cz < d) nx = -nx, nz = -nz, d = -d;  // point the normal inward
                in.nx[k] = nx;
                in.nz[k] = nz;
                in.d[k] = d + PolygonInterior::kMargin;
            }
            if (!usable) in = PolygonInterior{}, in.Unusable();
        }
    }

    DetourMesh() = default;
    DetourMesh(const DetourMesh&) = delete;
    ~DetourMesh() override {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }

    int PolygonCount() const override { return polygons; }

    uint32_t Nearest(const float center[3], const float halfExtent[3], float out[3]) const override {
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(center, halfExtent, &filter, &ref, out))) return 0;
        return ref;
    }

    uint32_t MoveAlong(uint32_t startPolygon, const float start[3], const float end[3],
                       float out[3]) const override {
        // Most steps end well inside the polygon they start on, where the search's answer is the
        // end point itself; that is told from the polygon's edges without starting the search.
        const uint32_t index = startPolygon - refBase;
        if (index < interiors.size() && interiors[index].Holds(end) && dtVisfinite(start) &&
            dtVisfinite(end)) {
            dtVcopy(out, end);
            return startPolygon;
        }
        dtPolyRef visited[kMaxVisited];
        int count = 0;
        const dtStatus st =
            query->moveAlongSurface(startPolygon, start, end, &filter, out, visited, &count, kMaxVisited);
        if (dtStatusFailed(st) || count == 0) return 0;
        return visited[count - 1];
    }
};

// Recast's bake of `g` into the navmesh library's bytes (dtAlloc'd, owned by the caller).
bool BakeData(const NavGeometry& g, const NavBakeSettings& s, unsigned char*& data, int& dataSize,
              std::string& error) {
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
        const int nv = static_cast<int>(g.verts.size() / 3);
    const int nt = static_cast<int>(g.tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(g.verts.data(), nv, bmin, bmax);
    // Room below the ground for the rounding of its height, and above it for the agents.
    bmin[1] -= 1.0f;
    bmax[1] += s.agentHeight + 1.0f;

    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    int w = 0, h = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &w, &h);

    rcContext ctx(false);
    RecastParts p;
    p.hf = rcAllocHeightfield();
    if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, w, h, bmin, bmax, s.cellSize, s.cellHeight))
        return fail("out of memory for the heightfield");
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, g.verts.data(), nv, g.tris.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, g.tris.data(), areas.data(), nt, *p.hf,
                              walkableClimb))
        return fail("rasterizing the ground failed");
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *p.hf);

    p.chf = rcAllocCompactHeightfield();
    if (!p.chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *p.hf, *p.chf))
        return fail("building the compact heightfield failed");
    // Obstacles are cut before the erosion, so that agents keep their radius off them as well.
    for (auto& f : g.obstacles)
        rcMarkConvexPolyArea(&ctx, f.hull.data(), static_cast<int>(f.hull.size() / 3),
                             f.minY - s.agentMaxClimb, f.maxY + s.cellHeight, RC_NULL_AREA, *p.chf);
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *p.chf))
        return fail("eroding the walkable area failed");
    if (!rcBuildDistanceField(&ctx, *p.chf)) return fail("building the distance field failed");
    if (!rcBuildRegions(&ctx, *p.chf, 0, 4 * 4, 20 * 20))
        return fail("building the regions failed");

    p.cset = rcAllocContourSet();
    const int maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    if (!p.cset || !rcBuildContours(&ctx, *p.chf, 1.3f, maxEdgeLen, *p.cset))
        return fail("building the contours failed");
    p.pmesh = rcAllocPolyMesh();
    if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, kVertsPerPoly, *p.pmesh))
        return fail("building the polygons failed");
    if (p.pmesh->npolys == 0) return fail("no walkable area is left (ground too small or covered)");
    for (int i = 0; i < p.pmesh->npolys; ++i)
        p.pmesh->flags[i] = p.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    // No detail mesh: heights come from the polygons, which is exact for the flat arenas.
    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    params.cs = s.cellSize;
    params.ch = s.cellHeight;
    params.buildBvTree = true;
    data = nullptr;
    dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("creating the navmesh data failed");
    return true;
}

// The mesh of the library's bytes `data` (dtAlloc'd), which it takes over.
std::unique_ptr<NavMeshData> MeshOf(unsigned char* data, int dataSize, std::string& error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<NavMeshData> {
        error = why;
        return nullptr;
    };
    auto m = std::make_unique<DetourMesh>();
    m->nav = dtAllocNavMesh();
    if (!m->nav || dtStatusFailed(m->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("initialising the navmesh failed");
    }
    m->query = dtAllocNavMeshQuery();
    if (!m->query || dtStatusFailed(m->query->init(m->nav, kQueryNodes)))
        return fail("initialising the navmesh query failed");
    const dtNavMesh& constNav = *m->nav;
    const dtMeshTile* tile = constNav.getTile(0);
    m->polygons = tile && tile->header ? tile->header->polyCount : 0;
    m->FindInteriors();
    m->filter.setIncludeFlags(kWalkableFlag);
    m->filter.setExcludeFlags(0);
    return m;
}

}  // namespace

void SetBakeCacheFolder(std::string folder) { navcache::SetFolder(std::move(folder)); }

std::unique_ptr<NavMeshData> BakeNavMesh(const NavGeometry& g, const NavBakeSettings& s, std::string& error) {
    const uint64_t key = navcache::KeyOf(g, s, DT_NAVMESH_VERSION, kVertsPerPoly);
    std::vector<unsigned char> kept;
    if (navcache::Read(key, kept)) {
        startupmarks::Note("navmesh from the cache", 1);
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(kept.size()), DT_ALLOC_PERM));
        if (data) {
            std::copy(kept.begin(), kept.end(), data);
            std::string why;
            if (auto m = MeshOf(data, static_cast<int>(kept.size()), why)) return m;
        }
    }
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!BakeData(g, s, data, dataSize, error)) return nullptr;
    navcache::Write(key, data, static_cast<size_t>(dataSize));
    return MeshOf(data, dataSize, error);
}

}  // namespace dw
