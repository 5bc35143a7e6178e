#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class PlayerAttack;
class PlayerMovement;
namespace dw {
class Animator;
}

// The character's health: whole points shown as a percentage, a blinking invulnerability after
// every hit, regeneration up to the top of the current quarter of the range, and the death steps.
class PlayerHealth : public dw::Component {
    DW_FIELDS_ACCESS(PlayerHealth);

public:
    void TakeDamage(int damage);
    bool IsAlive() const { return currentHealth > 0; }
    float GetCurrentHealth() const { return static_cast<float>(currentHealth); }
    // Animation event at the end of the death animation.
    void DeathComplete();
    // Ignores every hit while set (balancing and soak runs: the headless runner's --invulnerable).
    void SetDamageImmune(bool immune) { damageImmune = immune; }

    void OnCreate() override;
    void OnFrame() override;

private:
    // The blink: `time` is not used; each half of a blink lasts `intervalTime` seconds.
    dw::Routine Flash(float time, float intervalTime);
    void SetAlpha(float alpha);

    int maxHealth = 100;
    int healthRegeneration = 1;
    float regenerationDelay = 5;
    dw::Handle<PlayerMovement> playerMovement;
    dw::Handle<PlayerAttack> playerAttack;
    dw::Handle<dw::Animator> animator;
    float timeInvulnerable = 2;
    bool isInvulnerable = false;
    float regenerationRate = 1;
    float lastHitTime = 0;
    float lastRegenerateTime = 0;
    float invulnerableTimer = 0;
    int currentHealth = 100;
    float flashInterval = 0.1f;
    bool damageImmune = false;  // not authored
};
