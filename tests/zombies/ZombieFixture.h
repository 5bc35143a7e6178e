#pragma once
// Small arenas for the zombie tests, built in code on the real engine: a ground box, the match
// manager and score keeper, a player character, and zombie templates made the way content makes
// them (an animation controller, a capsule body, a navigation agent, the three zombie components,
// blood and flame effects, a release point and an explosion effect).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "match/GameManager.h"
#include "match/ScoreManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/media/Audio.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/Physics.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyAttack.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemyMovement.h"
#include "zombies/EnemyPowers.h"
#include "zombies/EnemySpawner.h"
#include "zombies/SpawnPoint.h"
#include "zombies/ZombieImpact.h"

namespace zombietest {

// Sets an authored value through the component's registered field, as a content file would.
inline void Author(dw::Component& c, const std::string& field, const nlohmann::json& value) {
    std::string error;
    ASSERT_TRUE(dw::Registry::Author(c, field, value, error)) << error;
}

// Rises for 3 s (the event at its end calls StartChasePlayer), chases, spits (the event a
// quarter second in calls PoisonAnimation) and dies.
inline std::shared_ptr<const dw::AnimatorController> ZombieController() {
    static const std::shared_ptr<const dw::AnimatorController> controller = [] {
        std::string error;
        auto c = dw::AnimatorController::Parse(R"({
          "parameters": [
            {"name": "Health", "type": "int"}, {"name": "Damage", "type": "int"},
            {"name": "DoDamage", "type": "trigger"}, {"name": "Die", "type": "int"},
            {"name": "Death", "type": "trigger"}, {"name": "Attack", "type": "int"},
            {"name": "DoAttack", "type": "trigger"}, {"name": "Speed", "type": "int"},
            {"name": "Run", "type": "bool"}],
          "states": [
            {"name": "Rise", "length": 3, "loop": false, "events": [{"op": "StartChasePlayer", "time": 3}]},
            {"name": "Chase", "length": 1},
            {"name": "Spit", "length": 1, "loop": false, "events": [{"op": "PoisonAnimation", "time": 0.25}]},
            {"name": "Dead", "length": 1, "loop": false}],
          "defaultState": "Rise",
          "transitions": [
            {"from": "Rise", "to": "Chase", "exitTime": 1},
            {"from": "Chase", "to": "Spit", "conditions": [{"param": "DoAttack", "op": "set"}]},
            {"from": "Spit", "to": "Chase", "exitTime": 1},
            {"from": "*", "to": "Dead", "conditions": [{"param": "Death", "op": "set"}]}]
        })",
                                               "tests/zombie.json", error);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }();
    return controller;
}

inline std::shared_ptr<const dw::AudioClip> Clip(const std::string& name) {
    return std::make_shared<dw::AudioClip>(name, std::vector<float>(dw::kAudioSampleRate / 10, 0.1f));
}

}  // namespace zombietest

class ZombieFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one frame holds exactly one physics step

    dw::Engine e;
    dw::Scene& arena = e.CreateScene("Camp", 2);
    GameManager* manager = nullptr;
    ScoreManager* score = nullptr;
    PlayerHealth* player = nullptr;

    ZombieFixture() {
        dw::SceneObject* ground = e.CreateObject("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->Add<dw::BoxCollider>()->size = {200, 1, 200};
    }

    void Frame() { e.StepFrame(kStep); }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) Frame();
    }

    // The match manager and score keeper, a character standing at `at` (no invulnerability
    // after a hit and no regeneration unless asked), chosen, and time running.
    void StartMatch(dw::Vec3 at = {0, 0, 0}, float invulnerable = 0) {
        CreateMatch(at, invulnerable);
        Frame();  // the manager's first frame freezes the arena
        manager->PlayerChosen(player);
        e.SetTimeScale(1);
    }
    // The match manager, score keeper and character of StartMatch, with no frame run and no
    // character chosen yet.
    void CreateMatch(dw::Vec3 at = {0, 0, 0}, float invulnerable = 0) {
        manager = e.CreateObject("GameManager")->Add<GameManager>();
        score = e.CreateObject("ScoreManager")->Add<ScoreManager>();
        dw::SceneObject* body = e.CreateObject("Character");
        body->SetTag("Player");
        body->SetPosition(at);
        auto* capsule = body->Add<dw::CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        player = body->Add<PlayerHealth>();
        zombietest::Author(*player, "timeInvulnerable", invulnerable);
        zombietest::Author(*player, "healthRegeneration", 0);
    }
    dw::SceneObject& PlayerObject() const { return player->object(); }
    int PlayerHealthNow() const { return static_cast<int>(player->GetCurrentHealth()); }

    // A zombie template as content makes one; clones find their blood and flames by tag.
    dw::TemplateRef ZombieTemplate(int maxHealth = 100, const std::string& name = "Zombie") {
        auto root = std::make_unique<dw::SceneObject>(name);
        root->SetTag("Zombie");
        root->Add<dw::Animator>()->controller = zombietest::ZombieController();
        auto* body = root->Add<dw::CapsuleCollider>();
        body->center = {0, 0.9f, 0};
        body->radius = 0.4f;
        body->height = 1.8f;
        root->Add<dw::NavAgent>();
        auto* health = root->Add<EnemyHealth>();
        health->maxHealth = maxHealth;
        root->Add<EnemyMovement>();
        auto* attack = root->Add<EnemyAttack>();
        auto effect = [&](const char* childName, const char* tag, const char* kind, bool loop) {
            auto child = std::make_unique<dw::SceneObject>(childName);
            child->SetTag(tag);
            auto* fx = child->Add<dw::ParticleEffect>();
            fx->kind = kind;
            fx->loop = loop;
            return root->AddChild(std::move(child));
        };
        effect("Blood", "ZombieBlood", "blood", false);
        effect("Flames", "ZombieBurn", "fire", true);
        attack->explosionAttack =
            effect("Explosion", "Untagged", "explosion", false)->Get<dw::ParticleEffect>();
        auto release = std::make_unique<dw::SceneObject>("FireLocation");
        release->SetLocalPosition({0, 1.5f, 0.5f});
        attack->fireLocation = root->AddChild(std::move(release));
        dw::Registry::ApplyWiringTree(*root);
        return std::make_shared<dw::ObjectTemplate>(name, std::move(root));
    }

    // A clone of `zombie` at `at`, given its kind the way the spawner gives it (health factor
    // left out); `risen` ends its rising at once.
    EnemyHealth* Spawn(const dw::TemplateRef& zombie, dw::Vec3 at,
                       ZombieType type = ZombieType::Normal, bool risen = true) {
        dw::SceneObject* o = e.Clone(*zombie, at, dw::kIdentity);
        auto* health = o->Get<EnemyHealth>();
        health->SetType(type);
        if (risen) health->StartChasePlayer();
        return health;
    }

    // The poison projectile: a small trigger sphere.
    dw::TemplateRef ProjectileTemplate(int damage, float speed, float range) {
        auto root = std::make_unique<dw::SceneObject>("Poison");
        auto* sphere = root->Add<dw::SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.2f;
        auto* powers = root->Add<EnemyPowers>();
        powers->damage = damage;
        powers->travelSpeed = speed;
        powers->maxDistance = range;
        return std::make_shared<dw::ObjectTemplate>("Poison", std::move(root));
    }

    static dw::Animator& AnimatorOf(const dw::Component& c) {
        return *c.object().Get<dw::Animator>();
    }
    static dw::CapsuleCollider& BodyOf(const dw::Component& c) {
        return *c.object().Get<dw::CapsuleCollider>();
    }

    // Private state the tests read or set, as content or the engine would.
    static int& MaxHealth(EnemyHealth& h) { return h.maxHealth; }
    static int& ScoreValue(EnemyHealth& h) { return h.scoreValue; }
    static bool& Invulnerable(EnemyHealth& h) { return h.isInvulnerable; }
    static dw::Handle<dw::Text>& ScoreEarned(EnemyHealth& h) { return h.scoreEarned; }
    static dw::ParticleEffect* BurnEffect(EnemyHealth& h) { return h.burnEffect.get(); }
    static dw::ParticleEffect* HitParticles(EnemyHealth& h) { return h.hitParticles.get(); }
    static float& MovementSpeed(EnemyMovement& m) { return m.movementSpeed; }
    static float& StoppingDistance(EnemyMovement& m) { return m.stoppingDistance; }
    static dw::SceneObject* SpawnEffectOf(EnemyMovement& m) { return m.spawnEffect.get(); }
    static dw::NavAgent* AgentOf(EnemyMovement& m) { return m.navigationAgent.get(); }
    static float& AttackRange(EnemyAttack& a) { return a.attackRange; }
    static int& AttackDamage(EnemyAttack& a) { return a.attackDamage; }
    static float& TimeBetweenAttacks(EnemyAttack& a) { return a.timeBetweenAttacks; }
    static dw::TemplateRef& FireBall(EnemyAttack& a) { return a.fireBall; }
    static dw::ParticleEffect* ExplosionOf(EnemyAttack& a) { return a.explosionAttack.get(); }
    static std::vector<std::shared_ptr<const dw::AudioClip>>& BulletImpact(ZombieImpact& z) {
        return z.bulletImpact;
    }
    static dw::TemplateRef& SpawnEffectTemplate(SpawnPoint& p) { return p.spawnEffect; }

    // The spawner's authored values.
    struct SpawnerSetup {
        std::vector<dw::TemplateRef> normal, hulk, tank, infected, crawling;
        int remainingZombies = 0;
        float spawnRate = 5, waveRate = 5;
        dw::TemplateRef spawnEffect;
    };
    static void Configure(EnemySpawner& s, const SpawnerSetup& setup) {
        s.normalTemplates = setup.normal;
        s.hulkTemplates = setup.hulk;
        s.tankTemplates = setup.tank;
        s.infectedTemplates = setup.infected;
        s.crawlingTemplates = setup.crawling;
        s.remainingZombies = setup.remainingZombies;
        s.spawnRate = setup.spawnRate;
        s.waveRate = setup.waveRate;
        s.spawnEffect = setup.spawnEffect;
    }
    static void SetTexts(EnemySpawner& s, dw::Text* hud, dw::Text* dead, dw::SceneObject* frenzy) {
        s.waveNumber = hud;
        s.waveNumberdead = dead;
        s.Frenzy = frenzy;
    }
    static int MaxEnemies(const EnemySpawner& s) { return s.maxEnemies; }
    static void SpawnOne(EnemySpawner& s, ZombieType type) { s.SpawnEnemy(type); }
};
