#include "player/PlayerMovement.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"

void PlayerMovement::OnPhysicsStep() {
    if (!canMove) return;
    MoveDirection.y = 0;
    const float dt = engine().deltaTime();
    if (rigidBody) {
        // At speed 6, a unit direction and a step of 0.02 s move the body 0.12 units.
        if (dw::Length(MoveDirection) > 0) rigidBody->MovePosition(object().position() + MoveDirection * speed * dt);
        else rigidBody->velocity = dw::Vec3(0);  // a standing character does not drift after a push
    }
    // Walking straight against the facing gives a forward amount of -1 and a turn of 0.
    const dw::Vec3 local = object().InverseTransformDirection(MoveDirection);
    forwardAmount = local.z;
    turnAmount = local.x;
    if (animator) {
        animator->SetFloat("Forward", forwardAmount, 0.1f, dt);
        animator->SetFloat("Turn", turnAmount, 0.1f, dt);
    }
}

DW_REGISTER_COMPONENT(PlayerMovement) {
    t.Field("MoveDirection", &PlayerMovement::MoveDirection);
    t.Field("speed", &PlayerMovement::speed);
    t.Field("canMove", &PlayerMovement::canMove);
    t.Field("forwardAmount", &PlayerMovement::forwardAmount);
    t.Field("turnAmount", &PlayerMovement::turnAmount);
    t.Required("animator", &PlayerMovement::animator, dw::Wire::SameObject);
    t.Required("rigidBody", &PlayerMovement::rigidBody, dw::Wire::SameObject);
}
