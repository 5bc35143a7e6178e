#include "platform/physics/Collider.h"

#include <atomic>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/core/Registry.h"

namespace dw {

namespace {
uint64_t NextOrder() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
PhysicsWorld* WorldOf(const Component& c) {
    Engine* e = c.object().engine();
    return e ? e->system<PhysicsWorld>() : nullptr;
}
}  // namespace

Collider::Collider(ColliderShape shape) : shape_(shape), order_(NextOrder()) {}

Collider::Collider(const Collider& o)
    : Component(o),
      shape_(o.shape_),
      isTrigger(o.isTrigger),
      center(o.center),
      friction(o.friction),
      bounciness(o.bounciness),
      order_(NextOrder()) {}

Collider::~Collider() {
    // Normally OnDisable has taken it out already.
    if (proxy_) proxy_->world().Remove(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const { return proxy_ ? proxy_->body : nullptr; }

void Collider::OnEnable() {
    if (PhysicsWorld* w = WorldOf(*this)) w->Add(*this);
}

void Collider::OnDisable() {
    if (proxy_)
        if (PhysicsWorld* w = WorldOf(*this)) w->Remove(*this);
}

void Collider::OnDestroy() { OnDisable(); }

void MeshCollider::SetMesh(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    coneLength = 0;
    ++revision_;
}

void MeshCollider::SetCone(float length, float radius) {
    coneLength = length;
    coneRadius = radius;
    ++revision_;
}

namespace {
template <class T>
void DescribeCollider(TypeBuilder<T>& t) {
    t.template Field<bool>("isTrigger", &T::isTrigger);
    t.template Field<Vec3>("center", &T::center);
    t.template Field<float>("friction", &T::friction);
    t.template Field<float>("bounciness", &T::bounciness);
}
}  // namespace

DW_REGISTER_COMPONENT(SphereCollider) {
    DescribeCollider(t);
    t.Field("radius", &SphereCollider::radius);
}

DW_REGISTER_COMPONENT(CapsuleCollider) {
    DescribeCollider(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
}

DW_REGISTER_COMPONENT(BoxCollider) {
    DescribeCollider(t);
    t.Field("size", &BoxCollider::size);
}

DW_REGISTER_COMPONENT(MeshCollider) {
    DescribeCollider(t);
    t.Field("vertices", &MeshCollider::vertices);
    t.Field("indices", &MeshCollider::indices);
    t.Field("coneLength", &MeshCollider::coneLength);
    t.Field("coneRadius", &MeshCollider::coneRadius);
}

}  // namespace dw
