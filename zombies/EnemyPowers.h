#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class ZombieFixture;

// The Infected's poison projectile: flies straight ahead, hurts the player it touches and
// vanishes beyond its range. It does not depend on the zombie that released it.
class EnemyPowers : public dw::Component {
public:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(dw::Collider& other) override;

private:
    DW_FIELDS_ACCESS(EnemyPowers);
    friend class ZombieFixture;

    int damage = 0;
    float maxDistance = 0;  // world units from the start of the flight
    float travelSpeed = 0;  // world units per second
    dw::Vec3 startPosition{0};
};
