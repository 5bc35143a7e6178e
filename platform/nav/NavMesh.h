#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/nav/NavSeparation.h"

namespace dw {

class NavAgent;
class Scene;
class SceneObject;

// How a scene's navmesh is baked. Lengths in world units, the slope in degrees.
struct NavBakeSettings {
    float cellSize = 0.3f;       // voxel size on the ground plane
    float cellHeight = 0.2f;     // voxel size along y
    float agentRadius = 0.4f;    // walkable area is eroded by this much from edges and obstacles
    float agentHeight = 2.0f;    // clearance an agent needs under an overhang
    float agentMaxClimb = 0.4f;  // steps up to this height are walkable
    float agentMaxSlope = 45.0f;
};

// The navigation facility: one navmesh per scene, baked from the scene's NavSurface ground minus
// its NavObstacle footprints when the scene loads (or on request), and the constraint that keeps
// every enabled NavAgent on its scene's mesh. The constraint runs in BeforePhysicsStep, so after
// the components' physics steps have moved their objects and before the physics engine's step
// (this facility is installed before physics for that reason). In the same step agents keep apart
// (AgentSeparation): an agent overlapping others is pushed out of them, and the push is a move
// along the mesh like the rest, so a crowd spreads around what it chases instead of stacking.
class NavWorld : public EngineSystem {
public:
    explicit NavWorld(Engine& engine);
    ~NavWorld() override;

    // Bakes (or re-bakes) the navmesh of `scene` from the enabled NavSurface and NavObstacle
    // components of its active objects. A scene with no surface ends with no mesh. On failure
    // returns false with a reason in `error` (when given) and in the log; the scene is left with no
    // mesh. Agents find their place on the new mesh in the next physics step.
    bool Bake(Scene& scene, std::string* error = nullptr);
    bool HasMesh(const Scene& scene) const;
    void DropMesh(const Scene& scene);
    int PolygonCount(const Scene& scene) const;
    // The nearest point of the scene's mesh within `halfExtent` of `p` (x and z from the mesh, y
    // the mesh's height there); false when there is none.
    bool NearestPoint(const Scene& scene, Vec3 p, Vec3 halfExtent, Vec3& out) const;

    // Whether agents keep apart (on by default). Off, each agent only slides along the mesh.
    bool separation() const { return separation_; }
    void SetSeparation(bool on) { separation_ = on; }

    // Keeps bakes in `folder` for later runs of the program (see BakeNavMesh); empty, the
    // default, keeps none. For every engine of the process.
    static void SetBakeCacheFolder(std::string folder);

    const NavBakeSettings& settings() const { return settings_; }
    // Applies to the next bakes.
    void SetSettings(const NavBakeSettings& s) { settings_ = s; }

    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;
    void BeforePhysicsStep(float dt) override;

    // Moves longer than this (world units, on the ground plane) in one physics step count as a
    // placement: the agent is snapped to the nearest point of the mesh instead of sliding there.
    static constexpr float kPlacementDistance = 5.0f;

private:
    friend class NavAgent;
    struct Mesh;
    void Track(NavAgent& a);
    void Untrack(NavAgent& a);
    Mesh* MeshOf(const Scene* scene) const;
    // Brings the agent to `want`, its object's position `p` moved by its push, along the mesh.
    void Constrain(NavAgent& a, Mesh& m, Vec3 p, Vec3 want);

    Engine& engine_;
    NavBakeSettings settings_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::vector<NavAgent*> agents_;
    uint32_t nextMeshId_ = 1;
    bool separation_ = true;
    AgentSeparation apart_;
    std::vector<Mesh*> meshOf_;  // this step's, per agent
    std::vector<const SceneObject*> objectOf_;  // this step's, per agent
};

}  // namespace dw
