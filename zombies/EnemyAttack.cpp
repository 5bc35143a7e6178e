#include "zombies/EnemyAttack.h"

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"

namespace {
// Looked up anew at each use, because the manager or the player can go while the routine waits
// between checks.
PlayerHealth* CurrentPlayer() {
    GameManager* manager = GameManager::Instance.get();
    return manager ? manager->Player.get() : nullptr;
}
}  // namespace

void EnemyAttack::OnCreate() { attackDelay = dw::WaitSeconds(timeBetweenAttacks); }

// Both flags are reset before the routine starts. Rising holds strikes back until
// EnemyHealth::StartChasePlayer clears it, and canAttack, once false, is set again only here.
void EnemyAttack::OnEnable() {
    canAttack = true;
    rising = true;
    StartRoutine("AttackPlayer", AttackPlayer());
}

// Overwrites the attackRange and attackDamage loaded from content, so those values last only until
// the kind is set.
void EnemyAttack::SetType(ZombieType t) {
    type = t;
    if (t == ZombieType::Tank) {
        attackRange = 3;
        attackDamage = 20;
    } else {
        attackRange = t == ZombieType::Infected ? 7.0f : 1.5f;
        attackDamage = 10;
    }
}

void EnemyAttack::SetRising(bool r) { rising = r; }

void EnemyAttack::Defeated() { canAttack = false; }

// Checks every timeBetweenAttacks from one frame after the enable, attacking or not; ends for good
// at death or once the player is dead or gone.
dw::Routine EnemyAttack::AttackPlayer() {
    co_await dw::NextFrame{};
    if (!GameManager::Instance) co_return;
    for (;;) {
        // Defeated does not stop the waiting routine; it wakes after the rest of its delay and
        // leaves here, before it could strike again.
        if (!canAttack) co_return;
        if (!CheckPlayerStatus()) co_return;
        if (!rising && IsPlayerInRange()) {
            switch (type) {
                case ZombieType::Infected:
                    PoisonAttack();
                    break;
                case ZombieType::Tank:
                    ExplosionAttack();
                    break;
                default:
                    MeleAttack();
                    break;
            }
        }
        co_await attackDelay;
    }
}

// A match manager that has gone counts as a player that is gone.
bool EnemyAttack::CheckPlayerStatus() {
    if (PlayerHealth* player = CurrentPlayer(); player && player->IsAlive()) return true;
    canAttack = false;
    return false;
}

bool EnemyAttack::IsPlayerInRange() const {
    PlayerHealth* player = CurrentPlayer();
    return player && dw::Distance(object().position(), player->object().position()) <= attackRange;
}

void EnemyAttack::MeleAttack() {
    const int attackAnimation = engine().random().Range(1, 2);
    if (auto* a = animator.get()) {
        a->SetInteger("Attack", attackAnimation);
        a->SetTrigger("DoAttack");
    }
    if (PlayerHealth* player = CurrentPlayer()) player->TakeDamage(attackDamage);
}

// The self-damage runs the death sequence inside this step; the routine sees it at its next check.
void EnemyAttack::ExplosionAttack() {
    if (auto* effect = explosionAttack.get()) effect->Play();
    if (PlayerHealth* player = CurrentPlayer()) player->TakeDamage(attackDamage);
    // The damage goes through EnemyHealth so that score, animation and removal run as for any
    // other death. With the default maxHealth of 100, a health multiplier of up to 10 still leaves
    // 0 or less. Passing false leaves out blood and bullet impact.
    if (auto* health = Get<EnemyHealth>()) health->TakeDamage(1000, false);
}

void EnemyAttack::PoisonAttack() {
    if (auto* a = animator.get()) a->SetTrigger("DoAttack");
}

// Aims at where the player stands when the projectile leaves, not where they stood when
// PoisonAttack set the trigger. Reach is not tested again.
void EnemyAttack::PoisonAnimation() {
    if (PlayerHealth* player = CurrentPlayer()) InstantiateAttack(player->object().position());
}

// The projectile flies level at the release height, towards the point above or below `direction`.
dw::SceneObject* EnemyAttack::InstantiateAttack(dw::Vec3 direction) {
    dw::SceneObject* from = fireLocation.get();
    if (!fireBall || !from) return nullptr;
    const dw::Vec3 start = from->position();
    dw::SceneObject* projectile = engine().Clone(*fireBall, start, dw::kIdentity);
    projectile->LookAt(dw::Vec3(direction.x, start.y, direction.z));
    return projectile;
}

DW_REGISTER_COMPONENT(EnemyAttack) {
    t.Field("timeBetweenAttacks", &EnemyAttack::timeBetweenAttacks);
    t.Field("attackDamage", &EnemyAttack::attackDamage);
    t.Required("animator", &EnemyAttack::animator, dw::Wire::SameObject);
    t.Field("attackRange", &EnemyAttack::attackRange);
    t.Field("type", &EnemyAttack::type);
    t.Field("explosionAttack", &EnemyAttack::explosionAttack);
    t.Field("fireBall", &EnemyAttack::fireBall);
    t.Field("fireLocation", &EnemyAttack::fireLocation);
    t.Op("PoisonAnimation", &EnemyAttack::PoisonAnimation);
}
