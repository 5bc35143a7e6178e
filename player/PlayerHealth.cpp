#include "player/PlayerHealth.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/Rendering.h"
#include "player/PlayerAttack.h"
#include "player/PlayerMovement.h"

namespace {

constexpr const char* kColor = "_Color";

// Health regenerates only up to the top of its quarter of the range.
int RegenerationCeiling(int health) {
    if (health <= 25) return 25;
    if (health <= 50) return 50;
    if (health <= 75) return 75;
    return 100;
}

}  // namespace

void PlayerHealth::OnCreate() { currentHealth = maxHealth; }

void PlayerHealth::OnFrame() {
    const float now = engine().time();
    if (isInvulnerable) {
        invulnerableTimer -= engine().deltaTime();
        if (invulnerableTimer < 0) isInvulnerable = false;
    }
    maxHealth = RegenerationCeiling(currentHealth);
    if (now >= lastHitTime + regenerationDelay && now >= lastRegenerateTime + regenerationRate) {
        // Summed in 64 bits so that authored values near the int limit cannot wrap.
        currentHealth = static_cast<int>(
            std::clamp<int64_t>(int64_t{currentHealth} + healthRegeneration, INT_MIN, maxHealth));
        lastRegenerateTime = now;
        // The character that was not chosen regenerates too, every second; only the live one's
        // health belongs on the readout.
        GameManager* manager = GameManager::Instance.get();
        if (manager && manager->Player.get() == this)
            manager->SetHealthText(static_cast<float>(currentHealth));
    }
}

void PlayerHealth::TakeDamage(int damage) {
    if (currentHealth <= 0 || isInvulnerable || damageImmune) return;
    isInvulnerable = true;
    lastHitTime = engine().time();
    invulnerableTimer = timeInvulnerable;
    currentHealth -= damage;
    GameManager* manager = GameManager::Instance.get();
    if (manager) manager->SetHealthText(static_cast<float>(currentHealth));
    if (animator) animator->SetTrigger("Damage");
    // One blink at a time; a stopped blink is made opaque by the new one's last half.
    StopRoutine("Flash");
    StartRoutine("Flash", Flash(flashInterval, flashInterval));
    if (currentHealth > 0) return;
    if (playerMovement) playerMovement->Defeated();
    if (playerAttack) playerAttack->Defeated();
    const int dieId = engine().random().Range(1, 5);
    if (animator) {
        animator->SetInteger("DieID", dieId);
        animator->SetTrigger("Die");
    }
    if (manager) {
        manager->PlayerDied();
        manager->PlayerDeathComplete();
    }
}

void PlayerHealth::DeathComplete() {
    GameManager* manager = GameManager::Instance.get();
    if (manager && manager->Player.get() == this) manager->PlayerDeathComplete();
}

void PlayerHealth::SetAlpha(float alpha) {
    // Each renderer's material is its own copy, so objects sharing the asset are not affected.
    for (dw::Renderer* r : object().GetAllInChildren<dw::Renderer>()) {
        if (!r->material().HasColor(kColor)) continue;
        dw::Color c = r->material().GetColor(kColor);
        c.a = alpha;
        r->material().SetColor(kColor, c);
    }
}

dw::Routine PlayerHealth::Flash(float, float intervalTime) {
    const dw::WaitSeconds wait(intervalTime);
    // Every cycle ends visible, so the character is opaque when the invulnerability is over.
    while (isInvulnerable) {
        SetAlpha(0);
        co_await wait;
        SetAlpha(1);
        co_await wait;
    }
}

DW_REGISTER_COMPONENT(PlayerHealth) {
    t.Field("maxHealth", &PlayerHealth::maxHealth);
    t.Field("healthRegeneration", &PlayerHealth::healthRegeneration);
    t.Field("regenerationDelay", &PlayerHealth::regenerationDelay);
    t.Field("playerMovement", &PlayerHealth::playerMovement, dw::Wire::SameObject);
    t.Field("playerAttack", &PlayerHealth::playerAttack, dw::Wire::SameObject);
    t.Required("animator", &PlayerHealth::animator, dw::Wire::SameObject);
    t.Field("timeInvulnerable", &PlayerHealth::timeInvulnerable);
    t.Field("isInvulnerable", &PlayerHealth::isInvulnerable);
    t.Field("regenerationRate", &PlayerHealth::regenerationRate);
    t.Field("lastHitTime", &PlayerHealth::lastHitTime);
    t.Field("lastRegenerateTime", &PlayerHealth::lastRegenerateTime);
    t.Field("invulnerableTimer", &PlayerHealth::invulnerableTimer);
    t.Field("currentHealth", &PlayerHealth::currentHealth);
    t.Field("flashInterval", &PlayerHealth::flashInterval);
    t.Op("DeathComplete", &PlayerHealth::DeathComplete);
}
