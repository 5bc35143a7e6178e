#include "zombies/EnemyMovement.h"

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/core/Registry.h"
#include "zombies/EnemySpawner.h"

void EnemyMovement::OnEnable() {
    if (auto* agent = navigationAgent.get()) agent->SetEnabled(true);
    if (EnemySpawner* spawner = EnemySpawner::Instance.get())
        if (dw::TemplateRef effect = spawner->GetEnemySpawnEffect())
            spawnEffect = engine().Clone(*effect, object().position(), dw::kIdentity);
}

// The speed changes are relative, so apply a type once: from the default 4 a Hulk or Crawling gets
// 5 and a Tank 1, and a second call would shift the speed again.
void EnemyMovement::SetType(ZombieType t) {
    type = t;
    switch (t) {
        case ZombieType::Hulk:
        case ZombieType::Crawling:
            movementSpeed += 1;
            break;
        case ZombieType::Tank:
            movementSpeed -= 3;
            break;
        case ZombieType::Infected:
            stoppingDistance = 5;
            break;
        default:
            break;
    }
}

void EnemyMovement::ChasePlayer() {
    // The agent must already be enabled, so a defeated zombie cannot be set chasing here; the
    // spawn effect is removed either way.
    if (auto* agent = navigationAgent.get(); agent && agent->enabled()) chasePlayer = true;
    if (auto* effect = spawnEffect.get()) engine().Destroy(effect);
}

void EnemyMovement::Defeated() {
    chasePlayer = false;
    // With the agent off, a later StartMove may raise the flag, but the physics step still holds
    // the zombie.
    if (auto* agent = navigationAgent.get()) agent->SetEnabled(false);
}

void EnemyMovement::StopMove() { chasePlayer = false; }

void EnemyMovement::StartMove() { chasePlayer = true; }

namespace {
constinit dw::AnimParamName kRun{"Run"};
constinit dw::AnimParamName kSpeed{"Speed"};
}  // namespace

void EnemyMovement::OnPhysicsStep() {
    GameManager* manager = GameManager::Instance.get();
    if (!manager || !chasePlayer || type == ZombieType::None) return;
    dw::SceneObject* target = manager->EnemyTarget.get();
    dw::Animator* a = animator.get();
    dw::NavAgent* agent = navigationAgent.get();
    const dw::Vec3 position = object().position();
    const dw::Vec3 goal = target ? target->position() : position;
    const dw::Vec3 toGoal = goal - position;
    const float distance = dw::Length(toGoal);
    // Measured in three dimensions; a zombie exactly at its stopping distance holds.
    if (!target || !(distance > stoppingDistance) || !agent || !agent->enabled()) {
        if (a) a->SetBool(kRun, false);
        return;
    }
    // A full turn about world up: a target above or below tilts the zombie, and its forward is
    // then the way to the target (unless it stands on it, when the turn leaves it as it was).
    object().LookAt(goal, dw::kUp);
    const dw::Vec3 forward = distance > 1e-6f ? toGoal / distance : object().forward();
    dw::Engine& e = engine();
    object().SetPosition(position + forward * movementSpeed * e.deltaTime());
    const int speed = e.random().Range(1, 3);
    if (a) {
        a->SetInteger(kSpeed, speed);
        a->SetBool(kRun, true);
    }
}

DW_REGISTER_COMPONENT(EnemyMovement) {
    t.Required("navigationAgent", &EnemyMovement::navigationAgent, dw::Wire::SameObject);
    t.Required("animator", &EnemyMovement::animator, dw::Wire::SameObject);
    t.Field("spawnEffect", &EnemyMovement::spawnEffect);
    t.Field("stoppingDistance", &EnemyMovement::stoppingDistance);
    t.Field("movementSpeed", &EnemyMovement::movementSpeed);
    t.Field("type", &EnemyMovement::type);
    t.Op("StopMove", &EnemyMovement::StopMove);
    t.Op("StartMove", &EnemyMovement::StartMove);
}
