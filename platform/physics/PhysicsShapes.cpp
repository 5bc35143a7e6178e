// Bullet shapes for the colliders, and the exact sphere test of OverlapSphere.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"
#include "platform/core/Trig.h"

namespace dw::detail {

namespace {

constexpr int kConeSides = 16;
constexpr float kHullMargin = 0.01f;  // Bullet grows hulls by their margin; keep it small
constexpr float kBoxMargin = 0.04f;   // inside the box (Bullet keeps the outer faces exact)

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

ShapeKey ShapeKeyOf(const Collider& c, Vec3 scale) {
    ShapeKey k;
    k.kind = c.shape();
    k.scale = scale;
    k.center = c.center;
    switch (c.shape()) {
        case ColliderShape::Sphere:
            k.dims = Vec3(static_cast<const SphereCollider&>(c).radius, 0, 0);
            break;
        case ColliderShape::Capsule: {
            auto& cc = static_cast<const CapsuleCollider&>(c);
            k.dims = Vec3(cc.radius, cc.height, 0);
            break;
        }
        case ColliderShape::Box:
            k.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case ColliderShape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            k.dims = Vec3(m.coneLength, m.coneRadius, 0);
            k.revision = m.revision();
            k.vertexCount = m.vertices.size();
            break;
        }
    }
    return k;
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, const ShapeKey& key) {
    const Vec3 s = key.scale;
    switch (key.kind) {
        case ColliderShape::Sphere: {
            float r = key.dims.x * std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
            return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
        }
        case ColliderShape::Capsule: {
            float r = std::max(key.dims.x * MaxAbs(s.x, s.z), 1e-4f);
            float h = std::max(key.dims.y * std::fabs(s.y), 2 * r);
            return std::make_unique<btCapsuleShape>(r, h - 2 * r);
        }
        case ColliderShape::Box: {
            Vec3 half = glm::max(0.5f * glm::abs(key.dims * s), Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(Bt(half));
            // The margin sits inside the box; a thin box needs a thinner one.
            box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ColliderShape::Mesh: {
            auto& m = static_cast<const MeshCollider&>(c);
            auto hull = std::make_unique<btConvexHullShape>();
            if (m.coneLength > 0) {
                hull->addPoint(btVector3(0, 0, 0), false);
                for (int i = 0; i < kConeSides; ++i) {
                    float a = 360.0f * static_cast<float>(i) / kConeSides;
                    Vec3 p(m.coneRadius * CosDeg(a), m.coneRadius * SinDeg(a), m.coneLength);
                    hull->addPoint(Bt(p * s), false);
                }
            } else {
                for (Vec3 v : m.vertices) hull->addPoint(Bt(v * s), false);
            }
            if (hull->getNumPoints() == 0) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            hull->setMargin(kHullMargin);
            return hull;
        }
    }
    return nullptr;
}

bool SphereOverlaps(const btCollisionObject& obj, btVector3 center, float radius) {
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& t = obj.getWorldTransform();
    btVector3 local = t.invXform(center);
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(shape)->getRadius();
            return local.length2() <= (r + radius) * (r + radius);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            float hh = cap->getHalfHeight(), r = cap->getRadius();
            btVector3 onAxis(0, std::clamp(local.y(), -hh, hh), 0);
            return (local - onAxis).length2() <= (r + radius) * (r + radius);
        }
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 q(std::clamp(local.x(), -half.x(), half.x()),
                        std::clamp(local.y(), -half.y(), half.y()),
                        std::clamp(local.z(), -half.z(), half.z()));
            return (local - q).length2() <= radius * radius;
        }
        default: {
            btGjkEpaSolver2::sResults res;
            auto* convex = static_cast<const btConvexShape*>(shape);
            return btGjkEpaSolver2::SignedDistance(center, radius, convex, t, res) <= 0;
        }
    }
}

namespace {
// The axis of a capsule (along its local y) as a segment in world space, and its radius.
void CapsuleAxis(const btCollisionObject& o, btVector3& from, btVector3& to, btScalar& radius) {
    const auto* cap = static_cast<const btCapsuleShape*>(o.getCollisionShape());
    const btTransform& t = o.getWorldTransform();
    const btVector3 half = t.getBasis().getColumn(1) * cap->getHalfHeight();
    from = t.getOrigin() - half;
    to = t.getOrigin() + half;
    radius = cap->getRadius();
}

// Squared distance between the segments p0-p1 and q0-q1 (the closest pair of their points).
btScalar SegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                          const btVector3& q1) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length2();
    if (a <= SIMD_EPSILON) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > SIMD_EPSILON ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

bool CapsulesOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    btVector3 a0, a1, b0, b1;
    btScalar ra, rb;
    CapsuleAxis(a, a0, a1, ra);
    CapsuleAxis(b, b0, b1, rb);
    return SegmentDistance2(a0, a1, b0, b1) <= (ra + rb) * (ra + rb);
}
}  // namespace

bool ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        return SphereOverlaps(b, a.getWorldTransform().getOrigin(),
                              static_cast<const btSphereShape*>(sa)->getRadius());
    if (sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        return SphereOverlaps(a, b.getWorldTransform().getOrigin(),
                              static_cast<const btSphereShape*>(sb)->getRadius());
    if (sa->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && sb->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
        return CapsulesOverlap(a, b);
    // Every other shape is convex: one closest-point search, margins included, as Bullet's own
    // narrow phase makes it, reporting a depth of 0 or less for shapes that touch.
    struct Closest final : btDiscreteCollisionDetectorInterface::Result {
        bool touching = false;
        void setShapeIdentifiersA(int, int) override {}
        void setShapeIdentifiersB(int, int) override {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            touching = touching || depth <= 0;
        }
    } result;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector gjk(static_cast<const btConvexShape*>(sa), static_cast<const btConvexShape*>(sb),
                          &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = a.getWorldTransform();
    in.m_transformB = b.getWorldTransform();
    gjk.getClosestPoints(in, result, nullptr);
    return result.touching;
}

}  // namespace dw::detail
