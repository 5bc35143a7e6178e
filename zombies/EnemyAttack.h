#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "zombies/ZombieType.h"

namespace dw {
class Animator;
class ParticleEffect;
class SceneObject;
}  // namespace dw
class ZombieFixture;

// A zombie's attacks: from one frame after its enable a routine checks every timeBetweenAttacks
// whether the player is within reach and, once the zombie has risen, strikes by kind: a blow, the
// Tank's explosion that also kills it, or the Infected's poison projectile.
class EnemyAttack : public dw::Component {
public:
    void SetType(ZombieType type);
    void SetRising(bool rising);
    void Defeated();
    dw::Handle<dw::SceneObject> GetFireLocation() const { return fireLocation; }

    // Started by the name "AttackPlayer" on this component at every enable.
    dw::Routine AttackPlayer();
    bool IsPlayerInRange() const;
    // Called by the poison attack's animation when the projectile leaves.
    void PoisonAnimation();

    bool CanAttack() const { return canAttack; }
    bool IsRising() const { return rising; }

    void OnCreate() override;
    void OnEnable() override;

private:
    DW_FIELDS_ACCESS(EnemyAttack);
    friend class ZombieFixture;

    bool CheckPlayerStatus();
    dw::SceneObject* InstantiateAttack(dw::Vec3 direction);
    void MeleAttack();
    void ExplosionAttack();
    void PoisonAttack();

    float timeBetweenAttacks = 0.5f;  // seconds
    int attackDamage = 10;
    dw::Handle<dw::Animator> animator;
    float attackRange = 1;  // world units, measured in three dimensions
    bool canAttack = false;
    bool rising = false;
    dw::WaitSeconds attackDelay;  // made once at creation from timeBetweenAttacks
    ZombieType type = ZombieType::None;
    dw::Handle<dw::ParticleEffect> explosionAttack;
    dw::TemplateRef fireBall;
    dw::Handle<dw::SceneObject> fireLocation;
};
