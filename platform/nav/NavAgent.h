#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace dw {

class NavWorld;

// Keeps its object on the walkable mesh of the object's scene. Whoever moves the object by
// position (the zombie's chase) moves it freely; in every physics step, after the components'
// physics steps, the agent slides that move along the mesh, so the object follows an obstacle's
// edge instead of passing through it. Only x and z are constrained: y stays the object's own (the
// arenas are flat, zombies stand at ground height). An object that starts off the mesh is snapped
// to the nearest point on it. A disabled agent, or one in a scene without a baked mesh, does
// nothing.
class NavAgent : public Component {
public:
    // Authored for the look of the content; the mesh is baked for NavBakeSettings::agentRadius.
    float radius = 0.5f;
    float height = 2.0f;

    // True once the agent has found its place on a baked mesh (and has not lost it since).
    bool IsOnMesh() const { return run_.polygon != 0; }

    void OnEnable() override;
    void OnDisable() override;
    ~NavAgent() override;

private:
    friend class NavWorld;

    // Where the agent last left its object; a copy (a clone) starts afresh.
    struct Run {
        NavWorld* world = nullptr;  // set while listed there
        int32_t slot = -1;          // index in the world's list
        uint32_t polygon = 0;       // Detour polygon of `position`, 0 when unknown
        uint32_t meshId = 0;        // the bake `polygon` belongs to
        Vec3 position{0};
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    Run run_;
};

// Walkable ground for the navmesh: the top face of a box centred at the object's `center` (local
// coordinates), `size` in the object's local units, so the object's scale and rotation apply. A
// `size.y` of 0 makes it a flat rectangle.
class NavSurface : public Component {
public:
    Vec3 size{1, 0, 1};
    Vec3 center{0};
};

// A static obstacle carved out of the navmesh: the footprint (seen from above) of a box centred at
// the object's `center`, `size` in the object's local units. Agents keep their centre at least
// NavBakeSettings::agentRadius away from it.
class NavObstacle : public Component {
public:
    Vec3 size{1};
    Vec3 center{0};
};

}  // namespace dw
