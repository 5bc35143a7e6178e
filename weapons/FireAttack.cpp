#include "weapons/FireAttack.h"

#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "zombies/EnemyHealth.h"

// The volume starts switched off at creation: the weapon may switch it on in the very frame it is
// put into the hand, before this component's first frame.
void FireAttack::OnCreate() {
    arc = Get<dw::MeshCollider>();
    if (dw::MeshCollider* volume = arc.get()) volume->SetEnabled(false);
}

void FireAttack::OnFirstFrame() {
    arc = Get<dw::MeshCollider>();
    damageTimer = engine().time();
}

void FireAttack::OnTriggerStay(dw::Collider& other) {
    if (!other.object().CompareTag("Zombie")) return;
    EnemyHealth* health = other.object().Get<EnemyHealth>();
    if (!health) return;
    // The burn's first step sets the zombie burning at once, inside this call.
    if (!health->IsBurning()) StartRoutine(health->Burn(burnDamage, burnRadius, burnDuration));
    if (CanDamage()) {
        health->TakeDamage(damage, false);
        BeginCountDown();
    }
}

bool FireAttack::CanDamage() const { return engine().time() >= damageTimer + damageDelay; }

void FireAttack::BeginCountDown() { damageTimer = engine().time(); }

DW_REGISTER_COMPONENT(FireAttack) {
    t.HearsTags({"Zombie"});
    t.Field("damage", &FireAttack::damage);
    t.Field("burnDamage", &FireAttack::burnDamage);
    t.Field("burnRadius", &FireAttack::burnRadius);
    t.Field("burnDuration", &FireAttack::burnDuration);
    t.Field("damageDelay", &FireAttack::damageDelay);
    t.Field("arc", &FireAttack::arc, dw::Wire::SameObject);
}
