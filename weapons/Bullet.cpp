#include "weapons/Bullet.h"

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"
#include "zombies/EnemyHealth.h"

void Bullet::OnFirstFrame() { startPosition = object().position(); }

void Bullet::OnFrame() {
    object().Translate(dw::kForward * (travelSpeed * engine().deltaTime()));
    if (dw::Distance(startPosition, object().position()) > maxDistance) engine().Destroy(&object());
}

void Bullet::OnTriggerEnter(dw::Collider& other) {
    if (!other.object().CompareTag("Zombie")) return;
    // A projectile already on its way out (it hit, or passed its range) hits nothing more, even
    // when several zombies are reported before the end of the frame removes it.
    if (object().IsDestroyQueued()) return;

    if (isRocket) {
        std::vector<dw::Handle<dw::Collider>> inRange;
        if (auto* world = engine().system<dw::PhysicsWorld>())
            for (dw::Collider* c : world->OverlapSphere(object().position(), damageRadius)) inRange.emplace_back(c);
        // One hit per zombie collider in range: a zombie with two colliders is hit twice.
        for (const auto& c : inRange)
            if (c && c->object().CompareTag("Zombie"))
                if (auto* health = c->object().Get<EnemyHealth>()) health->TakeDamage(damage, false);
    } else if (auto* health = other.object().Get<EnemyHealth>()) {
        health->TakeDamage(damage, true);
    }

    if (impactEffect) engine().Clone(*impactEffect, object().position(), object().rotation());
    if (!dontDestroy) engine().Destroy(&object());
}

DW_REGISTER_COMPONENT(Bullet) {
    t.HearsTags({"Zombie"});
    t.Field("damage", &Bullet::damage);
    t.Field("maxDistance", &Bullet::maxDistance);
    t.Field("travelSpeed", &Bullet::travelSpeed);
    t.Field("isRocket", &Bullet::isRocket);
    t.Field("dontDestroy", &Bullet::dontDestroy);
    t.Field("damageRadius", &Bullet::damageRadius);
    t.Field("impactEffect", &Bullet::impactEffect);
}
