#include "player/PlayerAttack.h"

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "weapons/Throwable.h"
#include "weapons/Weapon.h"

void PlayerAttack::OnFrame() {
    // A zero direction keeps the last facing. The marker hidden by StopFire comes back on the next
    // frame unless the direction is zero by then.
    if (!canAttack || dw::Length(LookDirection) == 0) return;
    object().LookAt(object().position() + LookDirection, dw::kUp);
    if (cursor) cursor->SetActive(true);
}

void PlayerAttack::SetWeapon(Weapon* newWeapon) {
    weapon = newWeapon;
    // A null weapon empties the hand but leaves the ammunition text unchanged.
    if (newWeapon && GameManager::Instance) GameManager::Instance->SetbulletRemaning(newWeapon->GetBulletsRemaining());
}

void PlayerAttack::SetGrenade(dw::TemplateRef grenade) {
    if (throwable) throwable->SetGrenade(std::move(grenade));
}

void PlayerAttack::SetAnimator(std::shared_ptr<const dw::AnimatorController> controller) {
    if (animator) animator->SetController(std::move(controller));
}

void PlayerAttack::Fire() {
    if (!canAttack || !weapon || !cursor) return;
    const float now = engine().time();
    // A full weapon reports no delay, so only the first-shot delay can hold its first shot back.
    const bool ready = now >= attackTimer + weapon->GetDelayTime();
    // Counted from the last StopFire, not from the press: with a delay of 0.2, a release at 10.0
    // holds the next shot until 10.2, even when the weapon itself is ready.
    const bool firstShotDelayPassed = now >= firstAttackTimer + firstAttackDelay;
    if (!ready || !firstShotDelayPassed) return;
    weapon->Fire(cursor->position());
    if (animator) animator->SetTrigger("Fire");
    attackTimer = now;
    engine().Count("shots");
}

void PlayerAttack::StopFire() {
    if (cursor) cursor->SetActive(false);
    firstAttackTimer = engine().time();
    if (weapon) weapon->StopFire();
}

void PlayerAttack::Throw() {
    if (!throwable || !canAttack) return;
    const float now = engine().time();
    if (now < throwTimer + throwable->GetDelayTime()) return;
    if (throwable->GetRemainingThrowables() < 1) return;
    // The grenade leaves at the animation's release point (InitiateGrenade).
    if (animator) animator->SetTrigger("Throw");
    // Stamped when the request is accepted, so the delay includes the animation's time before the
    // release; refused requests do not extend it.
    throwTimer = now;
}

void PlayerAttack::InitiateGrenade() {
    if (throwable && cursor) throwable->Throw(cursor->position());
}

// The aim marker keeps its authored place ahead of the character for every weapon, so a switch
// leaves it where it is.
void PlayerAttack::UpdateCursorLocation() {}

Throwable* PlayerAttack::throwableInHand() const { return throwable.get(); }

Weapon* PlayerAttack::weaponInHand() const { return weapon.get(); }

int PlayerAttack::GetBulletsRemaining() const { return weapon ? weapon->GetBulletsRemaining() : -1; }

DW_REGISTER_COMPONENT(PlayerAttack) {
    t.Field("firstAttackDelay", &PlayerAttack::firstAttackDelay);
    t.Field("weapon", &PlayerAttack::weapon, dw::Wire::InChildren);
    t.Field("throwable", &PlayerAttack::throwable, dw::Wire::InChildren);
    t.Field("LookDirection", &PlayerAttack::LookDirection);
    t.Required("animator", &PlayerAttack::animator, dw::Wire::SameObject);
    t.Required("cursor", &PlayerAttack::cursor);
    t.Field("canAttack", &PlayerAttack::canAttack);
    t.Field("attackTimer", &PlayerAttack::attackTimer);
    t.Field("throwTimer", &PlayerAttack::throwTimer);
    t.Field("firstAttackTimer", &PlayerAttack::firstAttackTimer);
    t.Op("InitiateGrenade", &PlayerAttack::InitiateGrenade);
    t.Op("Throw", &PlayerAttack::Throw);
}
