#include "player/PlayerInputPC.h"

#include "match/GameManager.h"
#include "platform/media/Camera.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "player/PlayerMovement.h"

namespace {

constexpr float kAimRayLength = 1000;  // world units
// The aim stick fires beyond this deflection; below it the character only turns.
constexpr double kFireDeflection = 0.1;

// An unassigned stick reads as centred, so callers need no null check.
dw::Vec2 StickValue(const dw::Handle<dw::TouchStick>& stick) {
    return stick ? dw::Vec2(stick->Horizontal(), stick->Vertical()) : dw::Vec2(0);
}

}  // namespace

bool PlayerInputPC::CanUpdate() const {
    const GameManager* manager = GameManager::Instance.get();
    return manager && manager->Player && &manager->Player->object() == &object();
}

void PlayerInputPC::OnFrame() {
    if (!CanUpdate()) return;
    WalkingInput();
    LookInput();
    AttackInput();
}

// The vertical axis becomes world z: a stick at (0.3, 0.4) gives (0.6, 0, 0.8). Without an input
// system the zero vector is still sent, which stops the character.
void PlayerInputPC::WalkingInput() {
    if (!playerMovement) return;
    dw::Vec2 hv(0);
    if (!isPC) hv = StickValue(moveStick);
    else if (const auto* input = engine().system<dw::InputWorld>())
        hv = {input->GetAxis("Horizontal"), input->GetAxis("Vertical")};
    // Any deflection walks at full speed; the amount only sets the direction.
    playerMovement->SetMoveDirection(dw::Normalized(dw::Vec3(hv.x, 0, hv.y)));
}

void PlayerInputPC::LookInput() {
    if (!playerAttack) return;
    if (!isPC) {
        const dw::Vec2 hv = StickValue(aimStick);
        // A centred stick sends nothing, so the character keeps its last look direction.
        const dw::Vec3 look(hv.x, 0, hv.y);
        // Not normalised: the length is the stick's deflection.
        if (dw::Length(look) > 0) playerAttack->SetLookDirection(look);
        return;
    }
    const auto* input = engine().system<dw::InputWorld>();
    const dw::Camera* camera = dw::Camera::Main(engine());
    auto* physics = engine().system<dw::PhysicsWorld>();
    if (!input || !camera || !physics) return;
    const dw::Ray ray = camera->ScreenPointToRay(input->pointer());
    const auto hit = physics->Raycast(ray.origin, ray.direction, kAimRayLength);
    if (!hit) return;
    // Flattened to the ground plane: a character at (2, 0, 1) and a hit at (5, 1, 5) give (3, 0,
    // 4).
    const dw::Vec3 d = hit->point - object().position();
    playerAttack->SetLookDirection({d.x, 0, d.z});
}

void PlayerInputPC::AttackInput() {
    if (!playerAttack) return;
    if (!isPC) {
        const dw::Vec2 hv = StickValue(aimStick);
        const float deflection = dw::Length(dw::Vec3(hv.x, 0, hv.y));
        // Compared as double: a deflection of 0.1f widens to slightly more than 0.1 and already
        // fires.
        if (static_cast<double>(deflection) > kFireDeflection) playerAttack->Fire();
        else playerAttack->StopFire();
        return;
    }
    const auto* input = engine().system<dw::InputWorld>();
    if (!input) return;
    // Throwing is reached only while Fire1 is neither held nor just released.
    if (input->GetButton("Fire1")) playerAttack->Fire();
    else if (input->GetButtonUp("Fire1")) playerAttack->StopFire();
    else if (input->GetButton("Fire3")) playerAttack->Throw();
}

DW_REGISTER_COMPONENT(PlayerInputPC) {
    t.Field("playerMovement", &PlayerInputPC::playerMovement, dw::Wire::SameObject);
    t.Field("playerAttack", &PlayerInputPC::playerAttack, dw::Wire::SameObject);
    t.Field("isPC", &PlayerInputPC::isPC);
    t.Field("moveStick", &PlayerInputPC::moveStick);
    t.Field("aimStick", &PlayerInputPC::aimStick);
}
