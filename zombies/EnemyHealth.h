#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "zombies/ZombieType.h"

namespace dw {
class Animator;
class CapsuleCollider;
class ParticleEffect;
class Text;
}  // namespace dw
class EnemyAttack;
class EnemyMovement;
class ZombieFixture;

// The hub of a zombie: its health and the single entry for every kind of damage, burning and the
// spreading of fire, the zombie's kind handed on to movement and attack, and the death sequence
// (stop, score, points text, removal of the body).
class EnemyHealth : public dw::Component {
public:
    void SetType(ZombieType type);
    // Called by the rising animation's event once the zombie stands.
    void StartChasePlayer();
    bool IsBurning() const { return isBurning; }
    void HealthMultiplier(int multiplier);
    void TakeDamage(int amount, bool fleshEffects);
    // Burns this zombie: one tick of `burnDamage` at once and then every second, `seconds` ticks
    // in all, spreading at every tick. Whoever starts it runs it (StartRoutine on itself); it
    // ends early when that component goes, or when this zombie does.
    dw::Routine Burn(int burnDamage, float burnRadius, int seconds);
    // Lights the zombies within `burnRadius` that are not burning, run by this component.
    void BurnNearEnemy(int burnDamage, float burnRadius, int seconds);

    int GetCurrentHealth() const { return currentHealth; }
    ZombieType GetType() const { return type; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    DW_FIELDS_ACCESS(EnemyHealth);
    friend class ZombieFixture;

    bool HideScoreEarned();
    void Defeated();
    dw::Routine DestroyEnemy();
    void WireTaggedEffects();

    int maxHealth = 100;
    int scoreValue = 10;
    ZombieType type = ZombieType::None;
    dw::Handle<EnemyAttack> enemyAttack;
    dw::Handle<EnemyMovement> enemyMovement;
    dw::Handle<dw::Animator> animator;
    dw::Handle<dw::CapsuleCollider> capsuleCollider;
    dw::Handle<dw::ParticleEffect> burnEffect;
    dw::Handle<dw::ParticleEffect> hitParticles;
    dw::Handle<dw::Text> scoreEarned;
    float scoreTimer = 0;          // game time of the death
    float scoreTimeDelay = 0.5f;   // seconds
    float timeBeforeDestroy = 10;  // seconds
    int currentHealth = 0;
    bool isInvulnerable = false;
    bool isBurning = false;
};
