#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "zombies/ZombieType.h"

namespace dw {
class Animator;
class NavAgent;
class SceneObject;
}  // namespace dw
class ZombieFixture;

// A zombie's chase: after rising it turns to face the player and walks straight at it in every
// physics step, until it is within its stopping distance. Its navigation agent keeps it on the
// walkable mesh; the agent's enabled flag gates the chase.
class EnemyMovement : public dw::Component {
public:
    void SetType(ZombieType type);
    void ChasePlayer();
    void Defeated();
    void StopMove();
    void StartMove();

    bool IsChasing() const { return chasePlayer; }

    void OnEnable() override;
    void OnPhysicsStep() override;

private:
    DW_FIELDS_ACCESS(EnemyMovement);
    friend class ZombieFixture;

    dw::Handle<dw::NavAgent> navigationAgent;
    dw::Handle<dw::Animator> animator;
    dw::Handle<dw::SceneObject> spawnEffect;  // the clone shown while rising
    float stoppingDistance = 0;               // world units
    float movementSpeed = 4;                  // world units per second
    bool chasePlayer = false;
    ZombieType type = ZombieType::None;
};
