#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Animator;
class Rigidbody;
}  // namespace dw

// Walks the character's body in the input's direction at a fixed speed in every physics step,
// and feeds the walking blend with the direction seen from where the character faces.
class PlayerMovement : public dw::Component {
    DW_FIELDS_ACCESS(PlayerMovement);

public:
    void SetMoveDirection(dw::Vec3 direction) { MoveDirection = direction; }
    dw::Vec3 GetMoveDirection() const { return MoveDirection; }
    // The character is dead: it never moves again.
    void Defeated() { canMove = false; }

    void OnPhysicsStep() override;

private:
    // World axes; length 1 or 0 as the input gives it.
    dw::Vec3 MoveDirection{0};
    float speed = 6;  // world units per second
    bool canMove = true;
    float forwardAmount = 0;
    float turnAmount = 0;
    dw::Handle<dw::Animator> animator;
    dw::Handle<dw::Rigidbody> rigidBody;
};
