#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class MeshCollider;
}

// The flame of the flame weapon, on the object of its mesh trigger volume (which the weapon
// switches on while firing). Every zombie in the volume is set burning, with the burn run by this
// component; direct damage reaches one zombie per damageDelay, shared by all of them.
class FireAttack : public dw::Component {
    DW_FIELDS_ACCESS(FireAttack);

public:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnTriggerStay(dw::Collider& other) override;

private:
    bool CanDamage() const;
    void BeginCountDown();

    int damage = 0;
    int burnDamage = 0;    // per second of burning
    float burnRadius = 0;  // world units
    int burnDuration = 0;  // seconds
    float damageDelay = 0;  // seconds
    dw::Handle<dw::MeshCollider> arc;
    float damageTimer = 0;  // game time of the last direct damage
};
