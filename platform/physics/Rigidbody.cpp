#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"

namespace dw {

namespace {
constexpr float kMinMass = 1e-4f;
}

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      freezeRotation(o.freezeRotation),
      velocity(o.velocity),
      angularVelocity(o.angularVelocity) {}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* w = world_) w->BodyGone(*this);
}

void Rigidbody::MovePosition(Vec3 target) {
    moveTarget_ = target;
    hasMove_ = true;
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    if (isKinematic) return;
    velocity += impulse / std::max(mass, kMinMass);
}

Collider* Rigidbody::collider() const { return driven_; }

void Rigidbody::OnEnable() {
    Engine* e = object().engine();
    if (PhysicsWorld* w = e ? e->system<PhysicsWorld>() : nullptr) w->BodyChanged(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->BodyChanged(*this);
}

DW_REGISTER_COMPONENT(Rigidbody) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
}

}  // namespace dw
