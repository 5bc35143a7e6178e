// Building a collider's Bullet object, placing it from its scene object before a step or a
// query (Sync), and writing a body's step back to its object.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/PhysicsInternal.h"
#include "platform/core/SceneObject.h"

namespace dw {

using detail::BodyObject;
using detail::Bt;
using detail::Glm;
using detail::PhysicsProxy;

namespace {

constexpr float kMinMass = 1e-4f;

// Asks for the cache lines that hold bytes [from, to) of the block at `p`.
inline void PrefetchBytes(const void* p, size_t from, size_t to) {
    const auto first = reinterpret_cast<uintptr_t>(p) + from;
    const auto end = reinterpret_cast<uintptr_t>(p) + to;
    for (uintptr_t line = first & ~uintptr_t(63); line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// The fields of a Bullet object that Sync reads or writes for a collider that stands or is moved
// by position: its transform, and its box handle, shape, flags and surface values.
struct ObjectFields : btCollisionObject {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static constexpr size_t PlaceFrom() { return offsetof(ObjectFields, m_worldTransform); }
    static constexpr size_t PlaceTo() { return PlaceFrom() + sizeof(btTransform); }
    static constexpr size_t KeepFrom() { return offsetof(ObjectFields, m_broadphaseHandle); }
    static constexpr size_t KeepTo() { return offsetof(ObjectFields, m_restitution) + sizeof(btScalar); }
#pragma GCC diagnostic pop
};

// Each axis of `v` kept between 0 and `limit`: contacts may take velocity away, never add it.
Vec3 ClampTowardZero(Vec3 v, Vec3 limit) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(v[i], std::min(0.0f, limit[i]), std::max(0.0f, limit[i]));
    return out;
}

}  // namespace

void PhysicsWorld::Impl::DestroyObject(PhysicsProxy& p) {
    if (!p.object) return;
    if (auto* rb = p.rigid())
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(p.object.get());
    p.object.reset();
    p.hasBody = false;
    ReleaseShape(p);
}

namespace {
std::array<uint32_t, 10> SharedShapeKey(const detail::ShapeKey& key) {
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    return {static_cast<uint32_t>(key.kind), bits(key.dims.x),   bits(key.dims.y),
            bits(key.dims.z),               bits(key.scale.x),  bits(key.scale.y),
            bits(key.scale.z),              bits(key.center.x), bits(key.center.y),
            bits(key.center.z)};
}
}  // namespace

// The centre is part of a shared entry's key, though not of its shape, so that a collider reaches
// its whole key through its entry: colliders that differ only in their centre get equal shapes.
detail::ShapeEntry* PhysicsWorld::Impl::ShapeFor(const Collider& c, const detail::ShapeKey& key) {
    detail::ShapeEntry* entry = nullptr;
    if (key.kind == ColliderShape::Mesh)
        entry = new detail::ShapeEntry;
    else
        entry = &sharedShapes[SharedShapeKey(key)];
    if (!entry->shape) {
        entry->world = this;
        entry->key = key;
        entry->shape = detail::BuildShape(c, key);
    }
    ++entry->users;
    return entry;
}

// Drops the proxy's hold on its shape, and the shape with the last one.
void PhysicsWorld::Impl::ReleaseShape(detail::PhysicsProxy& p) {
    detail::ShapeEntry* entry = p.shape;
    if (!entry) return;
    p.shape = nullptr;
    if (--entry->users > 0) return;
    if (entry->key.kind == ColliderShape::Mesh)
        delete entry;
    else
        sharedShapes.erase(SharedShapeKey(entry->key));
}

namespace {
// Bullet's quaternion-to-matrix, with the terms that vanish for a turn about y alone (a crowd's)
// left out; the entries come out as Bullet's.
void SetBasis(btMatrix3x3& m, Quat q) {
    if (q.x != 0 || q.z != 0) {
        m.setRotation(Bt(q));
        return;
    }
    const float s = 2.0f / (q.y * q.y + q.w * q.w);
    const float ys = q.y * s, wy = q.w * ys, yy = q.y * ys;
    m.setValue(1 - yy, 0, wy, 0, 1, 0, -wy, 0, 1 - yy);
}
}  // namespace

btTransform PhysicsWorld::Impl::ShapeTransform(const PhysicsProxy& p) const {
    return btTransform(Bt(p.rot), Bt(ShapeOrigin(p)));
}

// The box a moved collider takes in the broad phase. A capsule's is worked out here from its axis,
// and a sphere's as Bullet works it out (a crowd moves thousands each step, shots dozens); every
// other shape, and a body the solver moves (its box also covers its motion), asks Bullet. All are
// widened by Bullet's contact threshold, as Bullet widens its own.
void PhysicsWorld::Impl::UpdateBox(btCollisionObject& obj) {
    const btCollisionShape* shape = obj.getCollisionShape();
    btBroadphaseProxy* handle = obj.getBroadphaseHandle();
    const int type = shape->getShapeType();
    if (handle && type == SPHERE_SHAPE_PROXYTYPE && obj.isStaticOrKinematicObject()) {
        const btVector3& c = obj.getWorldTransform().getOrigin();
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btVector3 t(gContactBreakingThreshold, gContactBreakingThreshold,
                          gContactBreakingThreshold);
        const btVector3 lo = (c - btVector3(r, r, r)) - t, hi = (c + btVector3(r, r, r)) + t;
        if ((hi - lo).length2() < btScalar(1e12)) {  // past that Bullet takes the object out
            broadphase.setAabb(handle, lo, hi, &dispatcher);
            return;
        }
    }
    if (!handle || type != CAPSULE_SHAPE_PROXYTYPE) {
        world.updateSingleAabb(&obj);
        return;
    }
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    const btTransform& t = obj.getWorldTransform();
    const btVector3 half = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btScalar r = capsule->getRadius() + gContactBreakingThreshold;
    btVector3 lo = t.getOrigin() - half, hi = t.getOrigin() + half;
    const btVector3 a = lo;
    lo.setMin(hi);
    hi.setMax(a);
    broadphase.setAabb(handle, lo - btVector3(r, r, r), hi + btVector3(r, r, r), &dispatcher);
}

void PhysicsWorld::Impl::Rebuild(PhysicsProxy& p) {
    DestroyObject(p);
    Collider& c = *p.collider;
    SceneObject& o = c.object();
    Rigidbody* rb = p.body;
    p.shape = ShapeFor(c, detail::ShapeKeyOf(c, o.lossyScale()));
    btCollisionShape* shape = p.shape->shape.get();
    p.trigger = c.isTrigger;
    p.hasBody = rb != nullptr;
    p.pos = o.position();
    p.rot = o.rotation();
    const bool kinematic = rb && rb->isKinematic;

    int group = detail::kGroupPassive, mask = detail::kGroupDynamic | detail::kGroupTrigger;
    if (rb && !kinematic)
        group = detail::kGroupDynamic, mask = detail::kGroupAll;
    else if (p.trigger)
        group = detail::kGroupTrigger, mask = detail::kGroupAll;
    int noResponse = p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;

    if (rb) {
        const bool freeze = rb->freezeRotation;
        const bool gravity = rb->useGravity;
        const float mass = std::max(rb->mass, kMinMass);
        float m = kinematic ? 0 : mass;
        btVector3 inertia(0, 0, 0);
        if (!kinematic && !freeze) shape->calculateLocalInertia(m, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, shape, inertia);
        info.m_startWorldTransform = ShapeTransform(p);
        info.m_friction = c.friction;
        info.m_restitution = c.bounciness;
        info.m_linearDamping = 0;  // drag is applied by Sync
        info.m_angularDamping = 0;
        auto body = std::make_unique<BodyObject>(info);
        body->mass = mass;
        body->kinematic = kinematic;
        body->freeze = freeze;
        body->gravity = gravity;
        int flags = body->getCollisionFlags() | noResponse;
        if (kinematic)
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        body->setActivationState(DISABLE_DEACTIVATION);
        if (freeze) body->setAngularFactor(0);
        if (!gravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setUserPointer(&p);
        world.addRigidBody(body.get(), group, mask);
        if (!gravity) body->setGravity(btVector3(0, 0, 0));
        if (!kinematic) {
            body->setLinearVelocity(Bt(rb->velocity));
            body->setAngularVelocity(freeze ? btVector3(0, 0, 0) : Bt(rb->angularVelocity));
        }
        p.object = std::move(body);
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shape);
        obj->setWorldTransform(ShapeTransform(p));
        obj->setFriction(c.friction);
        obj->setRestitution(c.bounciness);
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | noResponse);
        // A trigger must stay active for Bullet to test it against passive colliders (two
        // inactive objects are never tested); passive ones sleep and are refreshed when moved.
        obj->setActivationState(p.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        obj->setUserPointer(&p);
        world.addCollisionObject(obj.get(), group, mask);
        p.object = std::move(obj);
    }
    if (btBroadphaseProxy* handle = p.object->getBroadphaseHandle())
        detail::TwoTreeBroadphase::SetOwner(handle, &o);
}

// Applies field changes and places the Bullet object from its scene object. `stepping`: a step of
// `dt` follows, so drag, velocities and pending moves are applied too.
void PhysicsWorld::Impl::Sync(PhysicsProxy& p, float dt, bool stepping) {
    Collider& c = *p.collider;
    SceneObject& o = c.object();
    Rigidbody* rb = p.body;
    // Most colliders stand still: their placement is read only when something above them moved.
    const bool placed = o.PlacedSince(p.syncedAt);
    p.syncedAt = SceneObject::PlacementEpoch();
    Vec3 scale = placed ? o.lossyScale() : p.key().scale;
    if (p.trigger != c.isTrigger || p.hasBody != (rb != nullptr) ||
        (rb && p.rigid()->kinematic != rb->isKinematic) || !(p.key() == detail::ShapeKeyOf(c, scale))) {
        Rebuild(p);
    } else {
        // The object's surface values are the collider's as last applied (a dynamic move zeroes
        // the friction only within a step, between Sync and WriteBack).
        btCollisionObject& obj = *p.object;
        if (obj.getFriction() != c.friction || obj.getRestitution() != c.bounciness) {
            obj.setFriction(c.friction);
            obj.setRestitution(c.bounciness);
        }
        if (rb && !p.rigid()->kinematic) {
            const BodyObject& b = *p.rigid();
            if (b.mass != std::max(rb->mass, kMinMass) || b.freeze != rb->freezeRotation ||
                b.gravity != rb->useGravity)
                Rebuild(p);
        }
    }

    btCollisionObject& obj = *p.object;
    BodyObject* body = p.rigid();
    const bool kinematicMove = rb && body->kinematic && stepping && rb->hasMove_;
    Vec3 pos = p.pos;
    Quat rot = p.rot;
    if (placed || kinematicMove) {
        pos = o.position();
        rot = o.rotation();
    }
    if (kinematicMove) {
        pos = rb->moveTarget_;
        rb->hasMove_ = false;
        body->moving = true;
    }
    if (pos != p.pos || rot != p.rot) {
        p.pos = pos;
        p.rot = rot;
        // Written in place: a transform built aside and copied in is read back in wider pieces than
        // it was written, which stalls the copy (a crowd moves thousands each step).
        btTransform& t = obj.getWorldTransform();
        SetBasis(t.getBasis(), p.rot);
        t.setOrigin(Bt(ShapeOrigin(p)));
        if (body && !body->kinematic) obj.setInterpolationWorldTransform(obj.getWorldTransform());
        UpdateBox(obj);
    }
    if (!stepping || !body || body->kinematic) return;

    Vec3 v = rb->velocity / (1 + std::max(rb->drag, 0.0f) * dt);
    Vec3 w = rb->angularVelocity / (1 + std::max(rb->angularDrag, 0.0f) * dt);
    if (rb->hasMove_) {
        rb->hasMove_ = false;
        body->moving = true;
        body->moveVelocity = (rb->moveTarget_ - p.pos) / dt;
        body->ownVelocity = v + Vec3(0, body->gravity ? kGravity * dt : 0, 0);
        body->friction = body->getFriction();
        body->setFriction(0);
        v += body->moveVelocity;
    }
    body->setLinearVelocity(Bt(v));
    body->setAngularVelocity(body->freeze ? btVector3(0, 0, 0) : Bt(w));
}

void PhysicsWorld::Impl::SyncAll(float dt, bool stepping) {
    syncedEpoch = SceneObject::PlacementEpoch();
    syncDirty = false;
    bodies.clear();
    passiveListeners = 0;
    passiveTagHolders.clear();
    const std::string* lastTag = nullptr;
    const size_t n = proxies.size();
    for (size_t i = 0; i < n; ++i) {
        // Each collider's pieces live in separate allocations: ask for the ones ahead early, a
        // piece once the one that points at it has come, so that the loads of a dozen colliders
        // overlap this one's work instead of waiting in turn. Each piece is asked for by the
        // bytes Sync reads of it, which may straddle lines wherever its block begins.
        if (i + 12 < n) PrefetchBytes(proxies[i + 12].get(), 0, sizeof(PhysicsProxy));
        if (i + 8 < n) {
            const PhysicsProxy& ahead = *proxies[i + 8];
            PrefetchBytes(ahead.collider, 0, sizeof(CapsuleCollider));
            if (const btCollisionObject* next = ahead.object.get()) {
                PrefetchBytes(next, ObjectFields::PlaceFrom(), ObjectFields::PlaceTo());
                PrefetchBytes(next, ObjectFields::KeepFrom(), ObjectFields::KeepTo());
            }
        }
        if (i + 4 < n) {
            const PhysicsProxy& ahead = *proxies[i + 4];
            PrefetchBytes(&ahead.collider->object(), 0, sizeof(SceneObject));
            if (const btCollisionObject* next = ahead.object.get())
                PrefetchBytes(next->getBroadphaseHandle(), 0, detail::TwoTreeBroadphase::kProxyBytes);
        }
        PhysicsProxy& p = *proxies[i];
        Sync(p, dt, stepping);
        if (p.hasBody) bodies.push_back(&p);
        if (!p.trigger && !p.dynamic()) {
            const SceneObject& o = p.collider->object();
            if (o.HasContactListeners()) ++passiveListeners;
            // A crowd is of one tag or a few, mostly in runs.
            if (&o.tag() != lastTag) {
                lastTag = &o.tag();
                if (std::none_of(passiveTagHolders.begin(), passiveTagHolders.end(),
                                 [&](const SceneObject* h) { return &h->tag() == lastTag; }))
                    passiveTagHolders.push_back(&o);
            }
        }
    }
}

void PhysicsWorld::Impl::WriteBack(PhysicsProxy& p) {
    Rigidbody& rb = *p.body;
    SceneObject& o = p.collider->object();
    BodyObject& body = *p.rigid();
    if (body.kinematic) {
        if (body.moving) {
            o.SetPosition(p.pos);
            p.pos = o.position();
            body.moving = false;
        }
        return;
    }
    const btTransform& t = body.getWorldTransform();
    // A frozen body keeps the object's own rotation, untouched by float round trips.
    Quat rot = body.freeze ? p.rot : glm::normalize(Glm(t.getRotation()));
    Vec3 pos = Glm(t.getOrigin()) - rot * (p.key().scale * p.key().center);
    o.SetPositionAndRotation(pos, rot);
    p.pos = o.position();
    p.rot = o.rotation();

    Vec3 v = Glm(body.getLinearVelocity());
    if (body.moving) {
        v = ClampTowardZero(v - body.moveVelocity, body.ownVelocity);
        body.setFriction(body.friction);
        body.moving = false;
    }
    rb.velocity = v;
    rb.angularVelocity = body.freeze ? Vec3(0) : Glm(body.getAngularVelocity());
}

}  // namespace dw
