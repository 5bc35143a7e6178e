#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/StartupMarks.h"
#include "platform/nav/NavBackend.h"
#include "platform/nav/NavAgent.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace dw {

namespace {

// Half extents of the search for an agent's place: first close by, then across a large obstacle.
constexpr float kNearExtent[3] = {2, 4, 2};
constexpr float kFarExtent[3] = {25, 10, 25};

// The eight corners of a box in world space.
std::array<Vec3, 8> BoxCorners(const SceneObject& o, Vec3 center, Vec3 size) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        Vec3 s((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        c[static_cast<size_t>(i)] = o.TransformPoint(center + s * size);
    }
    return c;
}

void AddTopFace(NavGeometry& g, const SceneObject& o, const NavSurface& s) {
    auto c = BoxCorners(o, s.center, s.size);
    // The +y face, corners in order around it: (-x,-z) (+x,-z) (+x,+z) (-x,+z).
    const Vec3 quad[4] = {c[2], c[3], c[7], c[6]};
    int base = static_cast<int>(g.verts.size() / 3);
    for (const Vec3& v : quad) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    // Recast reads a triangle as facing up when cross(v1 - v0, v2 - v0) points up.
    Vec3 n = glm::cross(quad[1] - quad[0], quad[2] - quad[0]);
    if (n.y >= 0)
        g.tris.insert(g.tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        g.tris.insert(g.tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void AddFootprint(NavGeometry& g, const SceneObject& o, const NavObstacle& ob) {
    auto c = BoxCorners(o, ob.center, ob.size);
    // Convex hull of the corners seen from above (monotone chain).
    std::vector<Vec2> pts;
    NavGeometry::Footprint f;
    f.minY = f.maxY = c[0].y;
    for (const Vec3& v : c) {
        pts.push_back({v.x, v.z});
        f.minY = std::min(f.minY, v.y);
        f.maxY = std::max(f.maxY, v.y);
    }
    std::sort(pts.begin(), pts.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-6f) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-6f) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3) return;  // no area seen from above
    for (Vec2 p : hull) f.hull.insert(f.hull.end(), {p.x, 0.0f, p.y});
    g.obstacles.push_back(std::move(f));
}

void Gather(NavGeometry& g, const SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (NavSurface* s : o.GetAll<NavSurface>())
        if (s->enabled()) AddTopFace(g, o, *s);
    for (NavObstacle* ob : o.GetAll<NavObstacle>())
        if (ob->enabled()) AddFootprint(g, o, *ob);
    for (const auto& ch : o.children()) Gather(g, *ch);
}

}  // namespace

struct NavWorld::Mesh {
    const Scene* scene = nullptr;
    uint32_t id = 0;
    std::unique_ptr<NavMeshData> data;
};

NavWorld::NavWorld(Engine& engine) : engine_(engine) {}

NavWorld::~NavWorld() {
    for (NavAgent* a : agents_) {
        a->run_.world = nullptr;
        a->run_.slot = -1;
    }
}

// ---------------------------------------------------------------- baking

bool NavWorld::Bake(Scene& scene, std::string* error) {
    DropMesh(scene);
    auto fail = [&](const std::string& why) {
        std::string message = "Navigation: cannot bake scene '" + scene.name() + "': " + why;
        Log::Write(message);
        if (error) *error = message;
        return false;
    };

    startupmarks::Mark("navmesh bake begins");
    NavGeometry g;
    for (const auto& root : scene.roots()) Gather(g, *root);
    if (g.tris.empty()) return true;

    std::string why;
    auto data = BakeNavMesh(g, settings_, why);
    startupmarks::Mark("navmesh baked");
    if (!data) return fail(why);
    auto m = std::make_unique<Mesh>();
    m->scene = &scene;
    m->id = nextMeshId_++;
    m->data = std::move(data);
    meshes_.push_back(std::move(m));
    return true;
}

void NavWorld::DropMesh(const Scene& scene) {
    meshes_.erase(
        std::remove_if(meshes_.begin(), meshes_.end(), [&](auto& m) { return m->scene == &scene; }),
        meshes_.end());
}

NavWorld::Mesh* NavWorld::MeshOf(const Scene* scene) const {
    for (const auto& m : meshes_)
        if (m->scene == scene) return m.get();
    return nullptr;
}

bool NavWorld::HasMesh(const Scene& scene) const { return MeshOf(&scene) != nullptr; }

int NavWorld::PolygonCount(const Scene& scene) const {
    Mesh* m = MeshOf(&scene);
    return m ? m->data->PolygonCount() : 0;
}

bool NavWorld::NearestPoint(const Scene& scene, Vec3 p, Vec3 halfExtent, Vec3& out) const {
    Mesh* m = MeshOf(&scene);
    if (!m) return false;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {halfExtent.x, halfExtent.y, halfExtent.z};
    float q[3];
    if (!m->data->Nearest(c, e, q)) return false;
    out = Vec3(q[0], q[1], q[2]);
    return true;
}

void NavWorld::SetBakeCacheFolder(std::string folder) { dw::SetBakeCacheFolder(std::move(folder)); }

void NavWorld::OnSceneLoaded(Scene& scene) { Bake(scene); }

void NavWorld::OnSceneUnloading(Scene& scene) { DropMesh(scene); }

// ---------------------------------------------------------------- agents

void NavWorld::Track(NavAgent& a) {
    if (a.run_.world) return;
    a.run_.world = this;
    a.run_.slot = static_cast<int32_t>(agents_.size());
    agents_.push_back(&a);
}

void NavWorld::Untrack(NavAgent& a) {
    if (a.run_.world != this) return;
    auto i = static_cast<size_t>(a.run_.slot);
    agents_[i] = agents_.back();
    agents_[i]->run_.slot = static_cast<int32_t>(i);
    agents_.pop_back();
    a.run_.world = nullptr;
    a.run_.slot = -1;
    a.run_.polygon = 0;
}

namespace {

// How far ahead the agent loops ask for memory: an agent, then (once it has come) its object.
// In a horde of 100,000 the agents and their objects are far out of cache, and a step's work per
// agent is short: the requests must go out many agents before they are needed.
constexpr size_t kAgentAhead = 16;
constexpr size_t kObjectAhead = 8;

// The lines of an object that the agent loops read: its placement, parent and scene.
void PrefetchPlacement(const SceneObject* o) {
    const char* c = reinterpret_cast<const char*>(o);
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 127);
}

}  // namespace

void NavWorld::BeforePhysicsStep(float) {
    const Scene* lastScene = nullptr;
    Mesh* mesh = nullptr;
    const size_t n = agents_.size();
    meshOf_.resize(n);
    objectOf_.resize(n);
    apart_.Clear();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAgentAhead < n) __builtin_prefetch(agents_[i + kAgentAhead]);
        if (i + kObjectAhead < n) PrefetchPlacement(&agents_[i + kObjectAhead]->object());
        NavAgent* a = agents_[i];
        const SceneObject& o = a->object();
        objectOf_[i] = &o;
        const Scene* s = o.scene();
        if (s != lastScene) {
            lastScene = s;
            mesh = MeshOf(s);
        }
        meshOf_[i] = mesh;
        if (!mesh) a->run_.polygon = 0;
        if (!separation_) continue;
        // The radius is authored for the object's own size: a zombie grown by its kind keeps
        // others further off. Agents with no mesh neither push nor are pushed.
        const Vec3 p = o.position();
        const Vec3 scale = o.lossyScale();
        const float r = mesh ? a->radius * std::max(std::abs(scale.x), std::abs(scale.z)) : 0.0f;
        apart_.Add(p.x, p.z, r, mesh ? mesh->id : 0);
    }
    if (separation_) apart_.Solve();
    // The agents' objects were listed above: the requests for them need no agent first.
    for (size_t i = 0; i < n; ++i) {
        if (i + kAgentAhead < n) {
            const char* a = reinterpret_cast<const char*>(agents_[i + kAgentAhead]);
            __builtin_prefetch(a);
            __builtin_prefetch(a + 64);
        }
        if (i + kAgentAhead < n) PrefetchPlacement(objectOf_[i + kAgentAhead]);
        Mesh* m = meshOf_[i];
        if (!m) continue;
        NavAgent* a = agents_[i];
        const Vec3 p = a->object().position();
        Vec3 want = p;
        if (separation_) want += Vec3(apart_.pushX(i), 0, apart_.pushZ(i));
        Constrain(*a, *m, p, want);
    }
}

void NavWorld::Constrain(NavAgent& a, Mesh& m, Vec3 p, Vec3 want) {
    SceneObject& o = a.object();
    NavAgent::Run& r = a.run_;
    const float end[3] = {want.x, want.y, want.z};
    float result[3];
    uint32_t ref = 0;

    const float dx = want.x - r.position.x, dz = want.z - r.position.z;
    bool slide = r.polygon != 0 && r.meshId == m.id &&
                 dx * dx + dz * dz <= kPlacementDistance * kPlacementDistance;
    if (slide) {
        if (dx == 0 && dz == 0) {
            if (want.x != p.x || want.z != p.z) o.SetPosition(Vec3(want.x, p.y, want.z));
            return;
        }
        // Start and end at the same height: Detour bounds its search by the 3D distance.
        const float start[3] = {r.position.x, want.y, r.position.z};
        ref = m.data->MoveAlong(r.polygon, start, end, result);
        slide = ref != 0;
    }
    if (!slide) {
        ref = m.data->Nearest(end, kNearExtent, result);
        if (!ref) ref = m.data->Nearest(end, kFarExtent, result);
        if (!ref) {
            r.polygon = 0;  // off the mesh: left where it is, searched for again next step
            return;
        }
    }

    r.polygon = ref;
    r.meshId = m.id;
    if (result[0] != p.x || result[2] != p.z) {
        o.SetPosition(Vec3(result[0], p.y, result[2]));
        // Under a parent the world position goes through the parent's placement and back.
        r.position = o.parent() ? o.position() : Vec3(result[0], p.y, result[2]);
    } else {
        r.position = p;
    }
}

}  // namespace dw
