#include "bench/workloads/CrowdWorkload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/workloads/FrameStats.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/Physics.h"
#include "platform/core/Registry.h"
#include "zombies/EnemyAttack.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemyMovement.h"

namespace {

// Simulated seconds per iteration. The target's path is computed from it and not from the wall
// clock, so a slow machine sees the same path.
constexpr float kStep = 0.02f;
constexpr float kRingRadius = 60;
constexpr float kTwoPi = 6.2831853f;

// Authors a plain value through the component's registered field, as a content file would.
void Author(dw::Component& c, const std::string& field, const nlohmann::json& value) {
    std::string error;
    if (!dw::Registry::Author(c, field, value, error)) dw::Log::Write("Crowd workload: " + error);
}

// The transitions read only Run; the other seven parameters are declared but switch no state.
std::shared_ptr<const dw::AnimatorController> CrowdController() {
    std::string error;
    auto c = dw::AnimatorController::Parse(R"({
      "parameters": [
        {"name": "Health", "type": "int"}, {"name": "Damage", "type": "int"},
        {"name": "DoDamage", "type": "trigger"}, {"name": "Die", "type": "int"},
        {"name": "Death", "type": "trigger"}, {"name": "DoAttack", "type": "trigger"},
        {"name": "Speed", "type": "int"}, {"name": "Run", "type": "bool"}],
      "states": [{"name": "Idle", "length": 1}, {"name": "Run", "length": 0.8}],
      "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"param": "Run", "op": "true"}], "duration": 0.1},
        {"from": "Run", "to": "Idle", "conditions": [{"param": "Run", "op": "false"}], "duration": 0.1}]
    })",
                                           "crowd workload", error);
    if (!c) dw::Log::Write(error);
    return c;
}

// The zombie: a capsule of radius 0.4 with a cylinder part of 1.0, moved by position, health 30,
// with the real zombie components wired as content wires them.
dw::TemplateRef CrowdZombie() {
    auto root = std::make_unique<dw::SceneObject>("Zombie");
    root->SetTag("Zombie");
    root->Add<dw::Animator>()->controller = CrowdController();
    auto* body = root->Add<dw::CapsuleCollider>();
    body->radius = 0.4f;
    // The height includes both round caps: 1.0 + 2 * 0.4 = 1.8.
    body->height = 1.0f + 2 * 0.4f;
    root->Add<dw::NavAgent>();
    Author(*root->Add<EnemyHealth>(), "maxHealth", 30);
    root->Add<EnemyMovement>();
    root->Add<EnemyAttack>();
    dw::Registry::ApplyWiringTree(*root);
    return std::make_shared<dw::ObjectTemplate>("crowd/zombie", std::move(root));
}

// A sphere trigger of radius 0.1 flying at 40 units/s; gone after 50 units or at its first
// zombie, which it hurts by 10 as a bullet does.
class CrowdBullet : public dw::Component {
public:
    dw::Vec3 velocity{0};
    float travelled = 0;
    bool spent = false;
    // Borrowed from the Crowd that fires the bullet. It must be set before the first trigger
    // event, because OnTriggerEnter uses it unchecked.
    std::vector<dw::Handle<EnemyHealth>>* hits = nullptr;

    void OnPhysicsStep() override {
        const float dt = engine().deltaTime();
        object().SetPosition(object().position() + velocity * dt);
        // At 40 units/s a step of 0.02 s adds 0.8, so a bullet that hits nothing reaches the limit
        // of 50 on its 63rd step.
        travelled += dw::Length(velocity) * dt;
        if (travelled >= 50) engine().Destroy(&object());
    }
    void OnTriggerEnter(dw::Collider& other) override {
        // The flag limits a bullet to one zombie, even if more trigger events arrive before the
        // bullet is removed.
        if (spent || !other.object().CompareTag("Zombie")) return;
        EnemyHealth* zombie = other.object().Get<EnemyHealth>();
        if (!zombie) return;
        spent = true;
        zombie->TakeDamage(10, true);
        hits->push_back(zombie);
        engine().Destroy(&object());
    }
};

class Crowd {
public:
    explicit Crowd(int n) : zombie_(CrowdZombie()) {
        // Ring angles and bullet directions are drawn from this generator, so it is seeded before
        // the first spawn to keep runs comparable.
        engine_.random().Seed(12345);
        engine_.CreateScene("Crowd");
        dw::SceneObject* ground = engine_.CreateObject("Ground");
        // A box 1 high centred at -0.5 has its top at y = 0. It reaches 100 from the origin along
        // each axis, which leaves room for the ring of radius 60.
        ground->SetPosition({0, -0.5f, 0});
        ground->Add<dw::BoxCollider>()->size = {200, 1, 200};
        // The same box is the walkable surface: every zombie's agent is held on its navmesh, as
        // in a match.
        ground->Add<dw::NavSurface>()->size = {200, 1, 200};
        std::string error;
        // The bake needs the surface added above and comes before the spawns, whose agents need
        // the mesh. A failure is logged and the run goes on.
        if (!engine_.system<dw::NavWorld>()->Bake(*engine_.activeScene(), &error))
            dw::Log::Write("Crowd workload: " + error);
        target_ = engine_.CreateObject("Target");
        target_->SetPosition({10, 1, 0});
        // The target is set directly, since PlayerChosen would need a PlayerHealth.
        engine_.CreateObject("GameManager")->Add<GameManager>()->EnemyTarget = target_;
        // Read after the ground, navmesh and manager exist, so that their memory is not charged to
        // the zombies.
        residentBeforeSpawns = ResidentBytes();
        for (int i = 0; i < n; ++i) SpawnOnRing();
        // The match manager's first frame freezes the arena; the workload runs unfrozen. A frame
        // of no time runs no physics step.
        engine_.StepFrame(0);
        engine_.SetTimeScale(1);
    }

    // One iteration: respawn last step's dead, a bullet every 5th step, then one frame holding
    // exactly one physics step.
    void Step(int step) {
        for (const auto& h : hits_) {
            EnemyHealth* z = h.get();
            // Two bullets can hit one zombie in the same step and list it twice; the queued check
            // keeps it from being replaced twice, so the crowd stays at n.
            if (!z || z->GetCurrentHealth() > 0 || z->object().IsDestroyQueued()) continue;
            engine_.Destroy(&z->object());
            SpawnOnRing();
        }
        hits_.clear();
        const float t = static_cast<float>(step) * kStep;
        // One lap at 0.6 rad/s takes about 10.5 s, or 524 steps. Step 0 gives {10, 1, 0}, where
        // the constructor put the target.
        target_->SetPosition({10 * std::cos(0.6f * t), 1, 10 * std::sin(0.6f * t)});
        if (step % 5 == 0) FireBullet();
        engine_.StepFrame(kStep);
    }

    uint64_t residentBeforeSpawns = 0;

    int OnNavmesh() const {
        int n = 0;
        for (dw::SceneObject* z : engine_.FindAllWithTag("Zombie"))
            if (auto* agent = z->Get<dw::NavAgent>(); agent && agent->IsOnMesh()) ++n;
        return n;
    }

private:
    void SpawnOnRing() {
        const float a = engine_.random().Range(0.0f, kTwoPi);
        dw::SceneObject* o = engine_.Clone(
            *zombie_, {kRingRadius * std::cos(a), 1, kRingRadius * std::sin(a)}, dw::kIdentity);
        auto* health = o->Get<EnemyHealth>();
        health->SetType(ZombieType::Normal);
        health->StartChasePlayer();
    }
    void FireBullet() {
        const float a = engine_.random().Range(0.0f, kTwoPi);
        dw::SceneObject* b = engine_.CreateObject("Bullet");
        b->SetPosition(target_->position());
        auto* sphere = b->Add<dw::SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.1f;
        auto* bullet = b->Add<CrowdBullet>();
        bullet->velocity = dw::Vec3(std::cos(a), 0, std::sin(a)) * 40.0f;
        bullet->hits = &hits_;
    }

    // Declared first and so destroyed last, after the template and the handles in hits_.
    dw::Engine engine_;
    dw::TemplateRef zombie_;
    dw::SceneObject* target_ = nullptr;
    std::vector<dw::Handle<EnemyHealth>> hits_;
};

}  // namespace

int CrowdWorkloadSteps(int n) { return n >= 10000 ? 500 : 1500; }

CrowdResult RunCrowdWorkload(int n, int steps) {
    Crowd crowd(n);
    const uint64_t before = crowd.residentBeforeSpawns;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(std::max(steps, 0)));
    for (int i = 0; i < steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        crowd.Step(i);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    const uint64_t withFreed = ResidentBytes(false);
    const uint64_t after = ResidentBytes();
    const FrameStats s = StatsOf(std::move(ms));
    CrowdResult r;
    r.medianMs = s.medianMs;
    r.meanMs = s.meanMs;
    r.p99Ms = s.p99Ms;
    r.nsPerZombieStep = n > 0 ? s.medianMs * 1e6 / n : 0;
    r.bytesPerZombie = n > 0 && after > before ? static_cast<double>(after - before) / n : 0;
    r.bytesPerZombieWithFreed =
        n > 0 && withFreed > before ? static_cast<double>(withFreed - before) / n : 0;
    r.onNavmesh = crowd.OnNavmesh();
    return r;
}
