#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class PlayerAttack;
class WeaponFactory;
namespace dw {
class Animator;
}

// Decides what the character holds: the frenzy weapon during frenzy waves and the pistol after
// them, the pistol when a picked-up weapon runs empty, and what pickups hand over. Every switch
// reports the slot to the score keeper.
class PlayerSwitchWeapon : public dw::Component {
    DW_FIELDS_ACCESS(PlayerSwitchWeapon);

public:
    void FrenzyOn();
    void FrenzyOff();
    void SwitchWeapon(int weaponIndex);
    void SwitchThrowable(int throwableIndex);

    void OnFrame() override;
    void OnTriggerEnter(dw::Collider& other) override;

private:
    bool Dead() const;
    dw::Handle<dw::SceneObject> rightHand;  // the weapon in hand is its first child
    dw::Handle<WeaponFactory> weaponFactory;
    dw::Handle<PlayerAttack> playerAttack;
    dw::Handle<dw::Animator> animator;
    bool isFrenzy = false;
};
