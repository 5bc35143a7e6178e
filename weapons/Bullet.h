#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"

// A projectile (bullet or rocket): flies straight along its own forward axis, hits the first
// living zombie whose collider enters its trigger volume, and is removed on impact or once it is
// farther than maxDistance from where it started. A rocket damages every zombie collider within
// damageRadius instead. Anything not tagged "Zombie" is flown through.
class Bullet : public dw::Component {
    DW_FIELDS_ACCESS(Bullet);

public:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(dw::Collider& other) override;

private:
    int damage = 0;
    float maxDistance = 0;  // world units
    float travelSpeed = 0;  // world units per second
    bool isRocket = false;
    bool dontDestroy = false;  // flies on after a hit and can hit again
    float damageRadius = 5;    // world units, rockets only
    dw::Vec3 startPosition{0};
    dw::TemplateRef impactEffect;
};
