#pragma once
// Internal to the physics facility (PhysicsWorld*.cpp): the Bullet side of colliders and bodies.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/core/Handle.h"
#include "platform/physics/PhysicsBroadphase.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/SmallPool.h"
#include "platform/physics/Rigidbody.h"

namespace dw {
namespace detail {

// Collision filter groups. A pair is only made when each side's group is in the other's mask:
// passive proxies (solid, no dynamic body) never pair with each other.
enum : int { kGroupDynamic = 1, kGroupPassive = 2, kGroupTrigger = 4, kGroupAll = 7 };

// What a collider's Bullet shape is built from: its fields and its object's scale. A change
// rebuilds the shape.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Sphere;
    Vec3 dims{0};  // sphere (r), capsule (r, h), box (size), cone (length, radius)
    Vec3 scale{1};
    Vec3 center{0};
    uint32_t revision = 0;
    size_t vertexCount = 0;
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey ShapeKeyOf(const Collider& c, Vec3 scale);
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const ShapeKey& key);
// Exact test of a sphere against a proxy's shape at its world transform (touching counts).
bool SphereOverlaps(const btCollisionObject& obj, btVector3 center, float radius);
// Whether two proxies' shapes touch or interpenetrate at their world transforms, with no contact
// manifold: spheres exactly, other pairs by one closest-point search.
bool ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b);

inline btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat Glm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Bullet's island manager numbers the moving objects and marks every other one at each step,
// walking every collision object twice; a horde's passive colliders are thousands of those. This
// one walks the bodies only, in the order of the world's object array, and gives them the same
// numbers and marks: the rest keep the marks of a static object (island -1) that they were made
// with and that nothing else changes.
class BodyIslands final : public btSimulationIslandManager {
public:
    explicit BodyIslands(const btAlignedObjectArray<btRigidBody*>& bodies) : bodies_(bodies) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    const btAlignedObjectArray<btRigidBody*>& bodies_;  // the world's non-static bodies
    std::vector<btCollisionObject*> moving_;           // of those, the dynamic ones, in array order
};

// Bullet refreshes every active object's box at the start of a step. Sync has already refreshed
// every collider it moved, triggers included, so only the bodies the solver moves are left. The
// world's per-step walks over all its objects (kinematic states, islands) go over its bodies.
class SteppedWorld final : public btDiscreteDynamicsWorld {
public:
    SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                 btConstraintSolver* solver, btCollisionConfiguration* config);
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && !body->isStaticOrKinematicObject()) updateSingleAabb(body);
        }
    }
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }
};

// A Bullet shape and the key it was built from. A primitive's is shared by every collider of the
// world with the same key (a horde's zombies all have one capsule) and lives in the world's table
// while any of them uses it; a hull is its collider's own.
struct ShapeEntry {
    PhysicsWorld::Impl* world = nullptr;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    size_t users = 0;
};

// The Bullet object of a collider driven by a rigid body, with what only a body needs: the body
// fields it was built from, and the state of a MovePosition during a step.
struct BodyObject final : btRigidBody {
    using btRigidBody::btRigidBody;
    float mass = 0;
    bool kinematic = false;
    bool freeze = false;
    bool gravity = true;
    bool moving = false;
    Vec3 moveVelocity{0};
    Vec3 ownVelocity{0};  // the body's velocity before the move, with gravity for the step
    float friction = 0;   // the surface's own, given back after a dynamic move
};

// The Bullet side of one collider in the world. There is one per collider and a crowd has
// thousands, so it holds only what every collider needs: what its Bullet object was built from
// lives in the object and its shape entry (surface values, body fields, the shape key).
struct PhysicsProxy {
    // Kept off 64 bytes for the reason the broad phase's proxy is (PhysicsBroadphase.h).
    DW_POOLED_ALLOCATION

    Collider* collider = nullptr;
    std::unique_ptr<btCollisionObject> object;  // a BodyObject when `hasBody`
    ShapeEntry* shape = nullptr;
    Rigidbody* body = nullptr;  // the enabled body driving this collider, if any

    // The scene object's placement as last read from or written to it (its scale is the shape
    // key's), and the placement epoch of that reading.
    uint64_t syncedAt = 0;
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};

    uint32_t index : 30 = 0;  // in Impl::proxies
    // What the Bullet object was built as.
    uint32_t trigger : 1 = 0;
    uint32_t hasBody : 1 = 0;

    const ShapeKey& key() const { return shape->key; }
    BodyObject* rigid() const { return hasBody ? static_cast<BodyObject*>(object.get()) : nullptr; }
    bool dynamic() const { return hasBody && !rigid()->kinematic; }
    PhysicsWorld::Impl& world() const { return *shape->world; }
};

// A pair of colliders that touch, by creation order (lo < hi).
struct TouchPair {
    uint64_t lo = 0, hi = 0;
    bool trigger = false;
    Handle<Collider> a, b;
    bool operator<(const TouchPair& o) const {
        if (lo != o.lo) return lo < o.lo;
        if (hi != o.hi) return hi < o.hi;
        return trigger < o.trigger;
    }
    bool SameAs(const TouchPair& o) const {
        return lo == o.lo && hi == o.hi && trigger == o.trigger;
    }
};

// Which broad-phase pairs are made: the filter groups' rule, less the pairs with a trigger that no
// component of either object would hear.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    // Forgets what it learnt of the objects: before each step's search, as their components and
    // tags may have changed since the last.
    void Forget() { heard_[0] = heard_[1] = {}; }

private:
    // Whether `hearer` hears colliders of `other`'s object, remembered for the last hearer and tag
    // asked about on each side of a pair: a shot's search asks about it and a crowd of one tag
    // over and over.
    struct Heard {
        const SceneObject* hearer = nullptr;
        const std::string* tag = nullptr;
        bool hears = false;
    };
    static bool Hears(const SceneObject& hearer, const SceneObject& other, Heard& memo);
    mutable Heard heard_[2];
};

}  // namespace detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    void Add(Collider& c);
    // `touchObject` false from a destructor, when the object may be half torn down.
    void Remove(Collider& c, bool touchObject);
    void BodyChanged(Rigidbody& rb);
    void Link(detail::PhysicsProxy& p, Rigidbody& rb);
    void Unlink(Rigidbody& rb);

    // Building and placing.
    void Rebuild(detail::PhysicsProxy& p);
    void DestroyObject(detail::PhysicsProxy& p);
    void Sync(detail::PhysicsProxy& p, float dt, bool stepping);
    void SyncAll(float dt, bool stepping);
    void WriteBack(detail::PhysicsProxy& p);
    [[gnu::always_inline]] static Vec3 ShapeOrigin(const detail::PhysicsProxy& p) {
        const detail::ShapeKey& k = p.key();
        return k.center == Vec3(0) ? p.pos : p.pos + p.rot * (k.scale * k.center);
    }
    btTransform ShapeTransform(const detail::PhysicsProxy& p) const;
    // The shape for `key`: a primitive's is shared by every collider with the same key; a hull
    // is each collider's own.
    detail::ShapeEntry* ShapeFor(const Collider& c, const detail::ShapeKey& key);
    void ReleaseShape(detail::PhysicsProxy& p);
    void UpdateBox(btCollisionObject& obj);
    // A removed collider's pairs leave the touching lists at the start of the next report (so
    // that one put back meanwhile is entered afresh), all at once: a horde's corpses going in one
    // frame would otherwise cross the lists once each.
    void ForgetPairsOf(uint64_t order) {
        forgotten.push_back(order);
        if (forgotten.size() >= 4096) DropForgottenPairs();  // no step for a long while
    }
    void DropForgottenPairs();
    bool Forgotten(const detail::TouchPair& t) const;

    // Reports.
    void CollectTouching();
    void Report();
    void Deliver(const detail::TouchPair& pair, int kind);
    void Send(SceneObject& to, Collider& other, int kind);

    PhysicsWorld* owner = nullptr;
    // What the last full sync saw: queries skip the sync while nothing has moved or joined since.
    uint64_t syncedEpoch = ~uint64_t(0);
    bool syncDirty = true;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    detail::TwoTreeBroadphase broadphase{detail::kGroupPassive};
    detail::PairFilter pairFilter;
    btSequentialImpulseConstraintSolver solver;
    detail::SteppedWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<detail::PhysicsProxy>> proxies;
    // Primitive shapes in use, by kind and the bits of their size, scale and centre.
    std::map<std::array<uint32_t, 10>, detail::ShapeEntry> sharedShapes;
    std::vector<detail::TouchPair> touching;  // after the last step, sorted
    std::vector<detail::TouchPair> previous;
    std::vector<uint64_t> forgotten;  // creation orders of colliders removed since; sorted when dropped
    std::vector<detail::TouchPair> enters;      // scratch for one step
    std::vector<detail::TouchPair> current;     // scratch for one step
    std::vector<detail::PhysicsProxy*> bodies;  // proxies with a body, gathered by SyncAll
    size_t passiveListeners = 0;  // solid colliders with no dynamic body whose objects hear reports
    // An object of each tag that such colliders' objects carry, as of the last sync.
    std::vector<const SceneObject*> passiveTagHolders;
    std::vector<Handle<Component>> receivers;   // scratch for one report
};

}  // namespace dw
