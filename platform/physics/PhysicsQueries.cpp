// The world's queries: sphere overlap and ray cast.
#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace dw {

using detail::Bt;
using detail::Glm;
using detail::PhysicsProxy;

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out);
    return out;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0)) return;
    SyncTransforms();
    struct Candidates final : btBroadphaseAabbCallback {
        std::vector<Collider*>* out;
        btVector3 c;
        float r;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* p = static_cast<const PhysicsProxy*>(obj->getUserPointer());
            if (p && detail::SphereOverlaps(*obj, c, r)) out->push_back(p->collider);
            return true;
        }
    } cb;
    cb.out = &out;
    cb.c = Bt(center);
    cb.r = radius;
    btVector3 ext(radius, radius, radius);
    impl_->broadphase.aabbTest(cb.c - ext, cb.c + ext, cb);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return a->creationOrder() < b->creationOrder();
    });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    Vec3 dir = Normalized(direction);
    if (dir == Vec3(0) || !(maxDistance > 0)) return std::nullopt;
    SyncTransforms();
    btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
    struct SolidOnly final : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // The collider's own flag, not Bullet's copy: a zombie that turned into a trigger this
            // frame already lets rays through before the next step syncs it.
            auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* p = static_cast<const PhysicsProxy*>(obj->getUserPointer());
            return p && !p->collider->isTrigger;
        }
    } cb(from, to);
    cb.m_collisionFilterGroup = detail::kGroupAll;
    cb.m_collisionFilterMask = detail::kGroupAll;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = Normalized(Glm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider =
        static_cast<const PhysicsProxy*>(cb.m_collisionObject->getUserPointer())->collider;
    return hit;
}

}  // namespace dw
