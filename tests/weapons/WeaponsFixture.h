#pragma once
// Small arenas for the weapon tests: a real engine with its standard systems (Bullet physics
// included), zombies with the real EnemyHealth, weapon, projectile and grenade templates built in
// code, and authoring of private fields through their registered declarations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/media/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

class EnemyHealth;

namespace weapons_test {

using ClipRef = std::shared_ptr<const dw::AudioClip>;

// Sets a field by its content name through the component type's own declaration, as the content
// loader does, so a field that is not registered (or registered under another name) fails here.
void Author(dw::Component& c, const std::string& field, int v);
void Author(dw::Component& c, const std::string& field, float v);
void Author(dw::Component& c, const std::string& field, bool v);
void Author(dw::Component& c, const std::string& field, const std::vector<int>& v);
void Author(dw::Component& c, const std::string& field, dw::SceneObject* v);
void Author(dw::Component& c, const std::string& field, dw::Component* v);
void Author(dw::Component& c, const std::string& field, dw::TemplateRef v);
void Author(dw::Component& c, const std::string& field, const std::vector<dw::TemplateRef>& v);
void Author(dw::Component& c, const std::string& field, const std::vector<ClipRef>& v);

// A free-standing object (in no scene) for building templates.
std::unique_ptr<dw::SceneObject> NewObject(const std::string& name, const std::string& tag = "Untagged");
// Wires the tree (editor-time wiring) and stores it as a template.
dw::TemplateRef MakeTemplate(std::unique_ptr<dw::SceneObject> root);
// A silent clip of `seconds`.
ClipRef Clip(float seconds, const std::string& name = "clip");

struct ProjectileValues {
    int damage = 10;
    float travelSpeed = 10;
    float maxDistance = 50;
    bool isRocket = false;
    bool dontDestroy = false;
    float damageRadius = 5;
    dw::TemplateRef impactEffect;
};

// Projectiles carry the tag "Shot" so tests can count them.
dw::TemplateRef ProjectileTemplate(const ProjectileValues& v = {});

struct FlameValues {
    int damage = 20;
    int burnDamage = 1;
    float burnRadius = 0.1f;
    int burnDuration = 3;
    float damageDelay = 0.5f;
};

struct WeaponValues {
    int kind = 1;
    int maxBullets = 10;
    int bulletRemaining = -1;  // below 0: equal to maxBullets, as templates author it
    float delayTime = 0.5f;
    std::vector<int> recoil;
    bool withAudio = true;
    dw::TemplateRef projectile;  // every kind but 5
    FlameValues flame;             // kind 5
};
// A weapon of `kind` holding `bulletRemaining` of `maxBullets` (full when below 0).
WeaponValues Gun(int kind, int maxBullets = 10, int bulletRemaining = -1);

// A weapon tagged "Weapon": children "Muzzle" (the fire location, 0.5 ahead of the root),
// "MuzzleFlash" (the muzzle effect) and, for kind 5, "Flame" (a looping effect, a cone-shaped
// trigger volume 4 long and the FireAttack) wired as the weapon's flame. One fire sound.
dw::TemplateRef WeaponTemplate(const WeaponValues& v);

struct GrenadeValues {
    float explodeDelay = 0.2f;
    float damageRadius = 1;
    int damage = 50;
    int throwableIndex = 0;
    dw::TemplateRef explodeEffect;
};
// A grenade tagged "Throwable": a kinematic body of mass 1, a solid sphere of radius 0.2, an audio
// source and one explosion sound ("bang").
dw::TemplateRef GrenadeTemplate(const GrenadeValues& v = {});

// A one-shot effect template tagged `tag`.
dw::TemplateRef EffectTemplate(const std::string& tag);

class WeaponsFixture : public ::testing::Test {
protected:
    WeaponsFixture();

    // Frames of `dt` seconds; 0.02 gives exactly one physics step per frame.
    void Step(int frames = 1, float dt = 0.02f);
    void StepSeconds(float seconds, float dt = 0.02f);

    // A living zombie standing at `at` (feet on the ground): tag "Zombie", a capsule of radius 0.5
    // and height 2, the real EnemyHealth and its blood ("ZombieBlood") and flame ("ZombieBurn")
    // effects as children.
    dw::SceneObject* Zombie(dw::Vec3 at, int maxHealth = 100);
    static EnemyHealth& Health(dw::SceneObject* zombie);
    static int HealthOf(dw::SceneObject* zombie);
    static dw::ParticleEffect& Blood(dw::SceneObject* zombie);
    static dw::ParticleEffect& Flames(dw::SceneObject* zombie);

    // A static floor whose top is at y = 0.
    dw::SceneObject* Floor();

    // The match manager with its ammunition text, started and running at time scale 1.
    dw::Text& AmmoText();

    size_t CountTagged(const std::string& tag) const { return e.CountWithTag(tag); }

    dw::Engine e;

private:
    dw::Text* ammoText_ = nullptr;
};

}  // namespace weapons_test
