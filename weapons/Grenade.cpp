#include "weapons/Grenade.h"

#include <vector>

#include "platform/media/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "zombies/EnemyHealth.h"

void Grenade::ApplyForce(dw::Vec3 force) {
    // Runs before this clone's first frame, so `rb` comes from the template's wiring.
    if (!rb) rb = Get<dw::Rigidbody>();
    dw::Rigidbody* body = rb.get();
    if (!body) return;
    body->isKinematic = false;
    body->AddImpulse(force);
}

void Grenade::OnFirstFrame() {
    rb = Get<dw::Rigidbody>();
    exploded = false;
    audioSource = Get<dw::AudioSource>();
}

void Grenade::OnFrame() {
    explodeDelay -= engine().deltaTime();
    // A kinematic grenade (one lying on a pickup point) never goes off by its fuse.
    const dw::Rigidbody* body = rb.get();
    if (explodeDelay <= 0 && !exploded && body && !body->isKinematic) Explode();
}

void Grenade::OnCollisionEnter(dw::Collider& other) {
    dw::Log::Write("Grenade hit " + other.object().name());
    // Once exploded it is gone at the end of the frame; later contacts of the same frame (a second
    // zombie, a second physics step) must not set it off again.
    if (other.object().CompareTag("Zombie") && !exploded) Explode();
}

void Grenade::Explode() {
    const int s = engine().random().Range(0, static_cast<int>(fireSound.size()));
    exploded = true;

    const dw::Vec3 at = object().position();
    std::vector<dw::Handle<dw::Collider>> inRange;
    if (auto* world = engine().system<dw::PhysicsWorld>())
        for (dw::Collider* c : world->OverlapSphere(at, damageRadius)) inRange.emplace_back(c);
    // One hit per zombie collider in range: a zombie with two colliders is hit twice.
    for (const auto& c : inRange)
        if (c && c->object().CompareTag("Zombie"))
            if (auto* health = c->object().Get<EnemyHealth>()) health->TakeDamage(damage, false);

    if (explodeEffect) engine().Clone(*explodeEffect, at, object().rotation());

    if (dw::AudioSource* audio = audioSource.get(); audio && s < static_cast<int>(fireSound.size())) {
        audio->clip = fireSound[static_cast<size_t>(s)];
        // The grenade and its source go at the end of this frame, which would cut the bang off
        // after one frame: it plays as a voice of its own at the explosion, with the source's
        // volume and mixer group.
        if (auto* sounds = engine().system<dw::AudioWorld>())
            sounds->PlayOneShotAt(audio->clip, at, audio->volume, audio->mixer, audio->group);
        else
            audio->Play();
    }

    engine().Destroy(&object());
}

DW_REGISTER_COMPONENT(Grenade) {
    t.Field("explodeDelay", &Grenade::explodeDelay);
    t.Field("damageRadius", &Grenade::damageRadius);
    t.Field("damage", &Grenade::damage);
    t.Field("throwableIndex", &Grenade::throwableIndex);
    t.Field("explodeEffect", &Grenade::explodeEffect);
    t.Field("rb", &Grenade::rb, dw::Wire::SameObject);
    t.Field("audioSource", &Grenade::audioSource, dw::Wire::SameObject);
    t.Field("fireSound", &Grenade::fireSound);
}
