#include "zombies/EnemyHealth.h"

#include <string>
#include <vector>

#include "match/ScoreManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"
#include "zombies/EnemyAttack.h"
#include "zombies/EnemyMovement.h"
#include "zombies/ZombieImpact.h"

// The blood and flame effects are found by the tags of their objects, which no wiring rule of the
// loader expresses; a zombie whose content leaves them out finds them here, at its creation (a
// clone of a template that found them carries them over, remapped to its own children). If
// several carry a tag, the last one found wins.
void EnemyHealth::WireTaggedEffects() {
    const bool findBlood = !hitParticles;
    const bool findBurn = !burnEffect;
    if (!findBlood && !findBurn) return;
    for (dw::ParticleEffect* e : object().GetAllInChildren<dw::ParticleEffect>(true)) {
        if (findBlood && e->object().CompareTag("ZombieBlood")) hitParticles = e;
        if (findBurn && e->object().CompareTag("ZombieBurn")) burnEffect = e;
    }
}

void EnemyHealth::OnCreate() { WireTaggedEffects(); }

void EnemyHealth::OnEnable() {
    currentHealth = maxHealth;
    if (auto* c = capsuleCollider.get()) c->isTrigger = false;
    isBurning = false;
    if (auto* a = animator.get()) a->SetInteger("Health", currentHealth);
}

void EnemyHealth::OnFrame() {
    if (auto* text = scoreEarned.get(); text && HideScoreEarned()) text->object().SetActive(false);
}

bool EnemyHealth::HideScoreEarned() { return engine().time() >= scoreTimer + scoreTimeDelay; }

void EnemyHealth::SetType(ZombieType t) {
    type = t;
    if (auto* m = enemyMovement.get()) m->SetType(t);
    if (auto* a = enemyAttack.get()) a->SetType(t);
}

void EnemyHealth::StartChasePlayer() {
    if (auto* a = enemyAttack.get()) a->SetRising(false);
    if (auto* m = enemyMovement.get()) m->ChasePlayer();
}

void EnemyHealth::HealthMultiplier(int multiplier) { currentHealth *= multiplier; }

void EnemyHealth::TakeDamage(int amount, bool fleshEffects) {
    if (currentHealth <= 0 || isInvulnerable) return;
    dw::Animator* a = animator.get();
    const int damageAnimation = engine().random().Range(1, 2);
    if (a) {
        a->SetInteger("Damage", damageAnimation);
        a->SetTrigger("DoDamage");
    }
    currentHealth -= amount;
    if (a) a->SetInteger("Health", currentHealth);
    if (currentHealth <= 0) Defeated();
    if (fleshEffects) {
        if (auto* blood = hitParticles.get()) blood->Play();
        if (auto* impact = ZombieImpact::Instance.get()) impact->PlayBulletImpact();
    }
}

void EnemyHealth::Defeated() {
    if (auto* a = enemyAttack.get()) a->Defeated();
    if (auto* m = enemyMovement.get()) m->Defeated();
    if (auto* c = capsuleCollider.get()) c->isTrigger = true;
    object().SetTag("DeadZombie");
    dw::Animator* a = animator.get();
    if (a) a->ResetTrigger("DoAttack");
    const int dieAnimation = engine().random().Range(1, 4);
    if (a) {
        a->SetInteger("Die", dieAnimation);
        a->SetTrigger("Death");
    }
    // Without a score keeper the kill earns nothing, so there are no points to show either.
    if (ScoreManager* score = ScoreManager::Instance.get()) {
        score->AddScore(scoreValue, &object());
        if (auto* text = scoreEarned.get()) {
            text->text = std::to_string(scoreValue * score->GetMultpilier());
            text->object().SetActive(true);
        }
    }
    scoreTimer = engine().time();
    if (auto* flames = burnEffect.get()) flames->Stop();
    StartRoutine(DestroyEnemy());
}

dw::Routine EnemyHealth::DestroyEnemy() {
    co_await dw::WaitSeconds(timeBeforeDestroy);
    engine().Destroy(&object());
}

dw::Routine EnemyHealth::Burn(int burnDamage, float burnRadius, int seconds) {
    // A burn that is cut short (its runner removed or deactivated) still puts its flames out and
    // clears the mark: a zombie left marked as burning could never be lit again.
    struct CutShort {
        dw::Handle<EnemyHealth> zombie;
        bool ended = false;
        ~CutShort() {
            EnemyHealth* z = zombie.get();
            if (ended || !z) return;
            if (auto* flames = z->burnEffect.get()) flames->Stop();
            z->isBurning = false;
        }
    } guard{this};

    isBurning = true;
    if (auto* flames = burnEffect.get()) flames->Play();
    const dw::WaitSeconds tick(1);
    for (int i = 0; i < seconds; ++i) {
        // The spread gets this burn's whole length less one, not the seconds that remain.
        BurnNearEnemy(burnDamage, burnRadius, seconds - 1);
        TakeDamage(burnDamage, false);
        co_await tick;
    }
    if (auto* flames = burnEffect.get()) flames->Stop();
    isBurning = false;
    guard.ended = true;
}

void EnemyHealth::BurnNearEnemy(int burnDamage, float burnRadius, int seconds) {
    if (seconds <= 0) return;
    auto* world = engine().system<dw::PhysicsWorld>();
    if (!world) return;
    // One list per depth of the chain: lighting a neighbour runs its first tick, which spreads
    // (and so queries) again before this loop goes on. The lists are kept for the next fire.
    static std::vector<std::vector<dw::Collider*>> lists;
    static size_t depth = 0;
    if (lists.size() <= depth) lists.resize(depth + 1);
    std::vector<dw::Collider*> found = std::move(lists[depth]);
    ++depth;
    world->OverlapSphere(object().position(), burnRadius, found);
    for (dw::Collider* c : found) {
        if (!c->object().CompareTag("Zombie")) continue;
        EnemyHealth* other = c->object().Get<EnemyHealth>();
        if (other && !other->IsBurning())
            StartRoutine(other->Burn(burnDamage, burnRadius, seconds));
    }
    --depth;
    lists[depth] = std::move(found);
}

DW_REGISTER_COMPONENT(EnemyHealth) {
    t.Field("maxHealth", &EnemyHealth::maxHealth);
    t.Field("scoreValue", &EnemyHealth::scoreValue);
    t.Field("type", &EnemyHealth::type);
    t.Required("enemyAttack", &EnemyHealth::enemyAttack, dw::Wire::SameObject);
    t.Required("enemyMovement", &EnemyHealth::enemyMovement, dw::Wire::SameObject);
    t.Required("animator", &EnemyHealth::animator, dw::Wire::SameObject);
    t.Required("capsuleCollider", &EnemyHealth::capsuleCollider, dw::Wire::SameObject);
    t.Field("burnEffect", &EnemyHealth::burnEffect);
    t.Field("hitParticles", &EnemyHealth::hitParticles);
    t.Field("scoreEarned", &EnemyHealth::scoreEarned);
    t.Field("isInvulnerable", &EnemyHealth::isInvulnerable);
    t.Field("scoreTimeDelay", &EnemyHealth::scoreTimeDelay);
    t.Field("timeBeforeDestroy", &EnemyHealth::timeBeforeDestroy);
    t.Op("StartChasePlayer", &EnemyHealth::StartChasePlayer);
}
