#include "player/PlayerSwitchWeapon.h"

#include "match/ScoreManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "weapons/Grenade.h"
#include "weapons/Pickup.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFactory.h"
#include "zombies/EnemySpawner.h"

namespace {

constexpr int kPistol = 0;
constexpr int kFrenzyWeapon = 8;

bool IsFrenzyWave(int wave) { return wave % 5 == 0; }

}  // namespace

// A dead character's hands are left alone: a new weapon would restart its animation in Idle, and
// the death animation, whose end removes the body, would never complete.
bool PlayerSwitchWeapon::Dead() const {
    const PlayerHealth* health = object().Get<PlayerHealth>();
    return health && !health->IsAlive();
}

void PlayerSwitchWeapon::OnFrame() {
    const EnemySpawner* spawner = EnemySpawner::Instance.get();
    if (!spawner || Dead()) return;
    // The wave number is 0 until the first wave begins, so every match starts with the frenzy
    // weapon for a moment and then the pistol.
    const int wave = spawner->GetWave();
    if (!isFrenzy && IsFrenzyWave(wave)) FrenzyOn();
    if (isFrenzy && !IsFrenzyWave(wave)) FrenzyOff();
    if (playerAttack && playerAttack->GetBulletsRemaining() == 0) SwitchWeapon(kPistol);
}

void PlayerSwitchWeapon::FrenzyOn() {
    isFrenzy = true;
    SwitchWeapon(kFrenzyWeapon);
}

void PlayerSwitchWeapon::FrenzyOff() {
    isFrenzy = false;
    SwitchWeapon(kPistol);
}

void PlayerSwitchWeapon::SwitchWeapon(int weaponIndex) {
    if (!weaponFactory || !rightHand || Dead()) return;
    dw::TemplateRef templ = weaponFactory->GetWeapon(weaponIndex);
    if (!templ) templ = weaponFactory->GetWeapon(kPistol);
    if (!templ) return;
    // The old weapon stays a child until the end of the frame: skip weapons already on their way
    // out, so that two switches in one frame still leave one weapon in the hand.
    for (const auto& child : rightHand->children()) {
        if (child->IsDestroyQueued()) continue;
        engine().Destroy(child.get());
        break;
    }
    dw::SceneObject* clone = engine().Clone(*templ, rightHand.get(), false);
    clone->SetLocalPosition(dw::Vec3(0));
    clone->SetLocalRotation(dw::kIdentity);
    Weapon* weapon = clone->Get<Weapon>();
    if (playerAttack && weapon) {
        playerAttack->SetWeapon(weapon);
        playerAttack->SetAnimator(weapon->GetAnimator());
    }
    if (animator) animator->SetTrigger("Draw");
    if (playerAttack) playerAttack->UpdateCursorLocation();
    // The slot asked for, also when the table fell back to the pistol.
    if (ScoreManager::Instance) ScoreManager::Instance->ChangeScoreMultiplier(weaponIndex);
}

void PlayerSwitchWeapon::SwitchThrowable(int throwableIndex) {
    if (!weaponFactory || !playerAttack || Dead()) return;
    if (dw::TemplateRef templ = weaponFactory->GetThrowable(throwableIndex)) playerAttack->SetGrenade(templ);
}

void PlayerSwitchWeapon::OnTriggerEnter(dw::Collider& other) {
    if (Dead()) return;
    dw::SceneObject& item = other.object();
    if (item.CompareTag("Weapon")) {
        const Weapon* weapon = item.GetInChildren<Weapon>();
        if (!weapon) return;
        SwitchWeapon(weapon->weaponIndex);
    } else if (item.CompareTag("Throwable")) {
        const Grenade* grenade = item.GetInChildren<Grenade>();
        if (!grenade) return;
        SwitchThrowable(grenade->GetThrowableIndex());
    } else {
        return;
    }
    if (auto* pickup = item.Get<Pickup>()) pickup->DestroyItem();
    item.SetActive(false);
    engine().Count("pickups_taken");
}

DW_REGISTER_COMPONENT(PlayerSwitchWeapon) {
    t.Required("rightHand", &PlayerSwitchWeapon::rightHand);
    t.Required("weaponFactory", &PlayerSwitchWeapon::weaponFactory);
    t.Required("playerAttack", &PlayerSwitchWeapon::playerAttack, dw::Wire::SameObject);
    t.Required("animator", &PlayerSwitchWeapon::animator, dw::Wire::SameObject);
    t.Field("isFrenzy", &PlayerSwitchWeapon::isFrenzy);
}
