#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace dw {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};      // unit, facing the ray's origin
    float distance = 0;  // from the ray's origin along its direction
    Collider* collider = nullptr;
};

// The physics facility: a Bullet world (single precision) that mirrors the enabled colliders and
// rigid bodies of every loaded scene. Gravity is (0, -9.81, 0).
//
// One physics step (PhysicsStep, called by the engine after the components' physics steps):
//  1. Colliders moved by position (no rigid body, or a kinematic one) are placed from their scene
//     object's world placement; field changes of colliders and bodies are applied.
//  2. Bullet takes exactly one step of Δt.
//  3. Dynamic bodies are written back to their scene objects (position, rotation, velocities).
//  4. Reports, to every enabled component of both objects (A's components get B's collider and
//     B's get A's), in this order: trigger-enter for every pair with a trigger that began to
//     overlap this step; trigger-stay for every such pair that overlaps now, including the pairs
//     that entered this very step (so a new pair gets enter, then stay, in the same step);
//     collision-enter for every pair of solid colliders whose contact began this step. Within each
//     kind, pairs come in creation order of their colliders.
//
// Which pairs exist: a trigger pairs with every collider, as long as a component of either
// object hears contact reports (a body turned trigger lying among others that hear nothing costs
// nothing); two solid colliders pair only if at least one has a dynamic body. Solid colliders
// that are static, moved by position or kinematic never pair with each other, so a dense crowd of
// zombies costs no pairs. A pair with a trigger overlaps while the shapes touch or interpenetrate,
// tested on the shapes themselves (no contact manifold); a solid contact begins when Bullet first
// keeps a contact point for the pair (the shapes within about 2 cm).
//
// A collider disabled, deactivated or destroyed during the reports gets no further report of
// this step, and its pairs end without one. Colliders added during the reports take part from
// the next step.
//
// At time scale 0 the engine runs no physics step: nothing moves and nothing is reported.
class PhysicsWorld : public EngineSystem {
public:
    static constexpr float kGravity = -9.81f;

    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    void PhysicsStep(float dt) override;

    // Every enabled collider that overlaps the sphere, triggers included, in creation order.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius);
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out);
    // The nearest solid (non-trigger) collider along the ray within maxDistance. `direction` need
    // not be unit length; a zero direction hits nothing. Hits on boxes are exact; on spheres,
    // capsules and meshes Bullet's convex cast is within a few millimetres.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance);

    // Places colliders moved by position and applies field changes now, as a step would. Queries
    // do this themselves; it costs one pass over the colliders.
    void SyncTransforms();

    size_t colliderCount() const;
    // Broad-phase pairs (candidates) and pairs touching after the last step.
    size_t candidatePairCount() const;
    size_t touchingPairCount() const;

    // Used by Collider and Rigidbody.
    void Add(Collider& c);
    void Remove(Collider& c);
    void BodyChanged(Rigidbody& rb);
    void BodyGone(Rigidbody& rb);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dw
