#pragma once
// Colliders: the shapes that the physics world (PhysicsWorld.h) mirrors into Bullet. Bullet's own
// headers stay in the .cpp files: this header is included by most game code.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace dw {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct PhysicsProxy;
}

enum class ColliderShape : uint8_t { Sphere, Capsule, Box, Mesh };

// Base of every collider. A collider takes part in the physics world while it is enabled and its
// object is active; disabling it (SetEnabled(false)), deactivating or destroying its object takes
// it out at once, and the pairs it was in end without a report. Tags stay on the scene object.
//
// Placement: the shape sits at `center` in the object's own axes, turned and scaled with the
// object (see each shape for how a non-uniform scale applies). A collider whose object has an
// enabled Rigidbody is driven by that body (the first such collider of the object); every other
// collider is "moved by position": the world reads its placement from the scene object before
// each physics step.
//
// Field changes (isTrigger, center, sizes, friction, bounciness) and object moves take effect at
// the next physics step or query.
class Collider : public Component {
    // Beside the trigger flag, so that the floats and pointers after them pack: a crowd has
    // thousands of colliders.
    ColliderShape shape_;

public:
    // Solid colliders block dynamic bodies and report collision-enter; a trigger blocks nothing
    // and reports trigger-enter and trigger-stay.
    bool isTrigger = false;
    Vec3 center{0};
    // Surface properties used against dynamic bodies. Two surfaces combine as the geometric mean
    // of their frictions, sqrt(f1 * f2), and the larger of their bouncinesses.
    float friction = 0.6f;
    float bounciness = 0;

    ColliderShape shape() const { return shape_; }
    // Creation order: copies (clones) come after their source. Queries sort by it.
    uint64_t creationOrder() const { return order_; }
    // True while the collider is in a physics world.
    bool inWorld() const { return proxy_ != nullptr; }
    // The Rigidbody that drives this collider, or nullptr.
    Rigidbody* attachedRigidbody() const;

    Collider(const Collider& o);
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit Collider(ColliderShape shape);

private:
    friend class PhysicsWorld;
    uint64_t order_;
    detail::PhysicsProxy* proxy_ = nullptr;
};

// A sphere of `radius`; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    SphereCollider() : Collider(ColliderShape::Sphere) {}
};

// An upright capsule along the object's y axis: `height` is the whole height, tip to tip
// (at least 2 × radius; a smaller value gives a sphere). The radius scales by the larger of the
// x and z scales, the height by the y scale.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
};

// A box of full edge lengths `size`, scaled per axis.
class BoxCollider : public Collider {
public:
    Vec3 size{1};
    BoxCollider() : Collider(ColliderShape::Box) {}
};

// A convex volume, meant as a trigger (the flame's damage volume). Its shape is the convex hull of
// `vertices` (in the object's own space, offset by `center`, scaled per axis); a concave mesh
// counts as its hull. When `coneLength` is above 0 the vertices are ignored and the volume is a
// cone instead: the apex at `center`, opening along the object's +z to a base disc of
// `coneRadius` at `coneLength`.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // triangles, three per face; kept for drawing, the hull ignores them
    float coneLength = 0;
    float coneRadius = 0;

    MeshCollider() : Collider(ColliderShape::Mesh) {}
    // Replace the mesh (or the cone). Edits of `vertices` in place need one of these to be seen.
    void SetMesh(std::vector<Vec3> v, std::vector<int> i);
    void SetCone(float length, float radius);
    uint32_t revision() const { return revision_; }

private:
    uint32_t revision_ = 0;
};

}  // namespace dw
