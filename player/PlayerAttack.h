#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

class Throwable;
class Weapon;
namespace dw {
class Animator;
class AnimatorController;
}  // namespace dw

// Owns the timing of what the character does with its hands: faces the look direction, shows the
// aim marker, decides when a shot is due, starts throws and releases the grenade.
// All timers hold game time (scaled seconds).
class PlayerAttack : public dw::Component {
    DW_FIELDS_ACCESS(PlayerAttack);

    float firstAttackDelay = 0.2f;  // seconds
    dw::Handle<Weapon> weapon;
    dw::Handle<Throwable> throwable;

public:
    // Not normalised: the input passes the ground distance to what it aims at.
    dw::Vec3 LookDirection{0};

    // Also shows the weapon's count on the ammunition text.
    void SetWeapon(Weapon* newWeapon);
    void SetGrenade(dw::TemplateRef grenade);
    void SetAnimator(std::shared_ptr<const dw::AnimatorController> controller);
    void SetLookDirection(dw::Vec3 direction) { LookDirection = direction; }
    dw::Vec3 GetLookDirection() const { return LookDirection; }
    void Fire();
    void StopFire();
    void Throw();
    // Animation event at the release point of the throw.
    void InitiateGrenade();
    void UpdateCursorLocation();
    // -1 for the pistol and the frenzy weapon, and with no weapon in hand (nothing to replace).
    int GetBulletsRemaining() const;
    void Defeated() { canAttack = false; }

    Weapon* weaponInHand() const;
    Throwable* throwableInHand() const;

    void OnFrame() override;

private:
    dw::Handle<dw::Animator> animator;
    dw::Handle<dw::SceneObject> cursor;
    bool canAttack = true;
    float attackTimer = 0;       // game time of the last shot
    float throwTimer = 0;        // game time of the last accepted throw request
    float firstAttackTimer = 0;  // game time of the last StopFire
};
