#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace dw {

class Collider;
class PhysicsWorld;

// A body moved by the physics world. It drives one collider of its object, the first to enter
// the world (a body without a collider takes no part; other colliders of the object are moved by
// position after it). Dynamic bodies fall, collide and are written back to their scene object
// after every physics step; kinematic bodies follow their scene object (or MovePosition) exactly
// and push dynamic bodies without being pushed. Dynamic bodies never sleep.
//
// The fields are the body's state: the world reads them before each physics step and writes
// `velocity` and `angularVelocity` back after it, so game code may set any of them at any time.
// A kinematic body switched to dynamic starts from `velocity` (usually zero) and falls.
class Rigidbody : public Component {
public:
    float mass = 1;  // kg; at least 1e-4 is used
    float drag = 0;  // per step: velocity *= 1 / (1 + drag × Δt)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;  // no turning from contacts (upright characters)
    Vec3 velocity{0};             // world units per second
    Vec3 angularVelocity{0};      // radians per second, world axes

    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    // Moves the body to `target` (world space) in the coming physics step; called from a physics
    // step it is this step. A kinematic body arrives exactly. A dynamic body is carried there by
    // the solver, with friction off for that step, so it arrives exactly when nothing is in the
    // way and stops at what is; the move leaves no lasting velocity (after the step `velocity` is
    // what it was, with gravity added, and reduced, never reversed, where contacts stopped it).
    void MovePosition(Vec3 target);
    // An instant change of momentum: velocity += impulse / mass. Ignored while kinematic.
    void AddImpulse(Vec3 impulse);

    // The collider this body drives, or nullptr.
    Collider* collider() const;
    bool hasPendingMove() const { return hasMove_; }
    Vec3 pendingMove() const { return moveTarget_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Vec3 moveTarget_{0};
    bool hasMove_ = false;
    Collider* driven_ = nullptr;     // set by the world
    PhysicsWorld* world_ = nullptr;  // the world that knows this body
};

}  // namespace dw
