// One physics step with N capsules moved by position (zombies, no rigid body) and 100 moving
// sphere triggers (bullets), on a static ground box. Goals: under 2 ms at N = 1,000 and under 16 ms
// at N = 10,000 per step, on one core.
//
//   Spread: the zombies walk about anywhere in a 160 x 160 area and the bullets fly out from the
//           centre, so that some of them are inside zombies at any time.
//   Crowd:  the zombies are packed in a disc of radius 6 around the centre (what the crowd
//           workload ends in), each still moving every step; the bullets fly through the crowd.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace {

using dw::SceneObject;
using dw::Vec3;

constexpr float kStep = 0.02f;
constexpr int kBullets = 100;

struct Scene {
    dw::Engine engine;
    dw::PhysicsWorld* world = engine.system<dw::PhysicsWorld>();
    std::vector<SceneObject*> zombies;
    std::vector<SceneObject*> bullets;
    std::vector<Vec3> bulletDir;
    std::mt19937 rng{12345};

    Scene(int n, float crowd) {
        SceneObject* ground = engine.CreateObject("Ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->Add<dw::BoxCollider>()->size = {200, 1, 200};
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < n; ++i) {
            SceneObject* z = engine.CreateObject("Zombie");
            Vec3 p;
            do p = Vec3(u(rng), 0, u(rng));
            while (crowd > 0 && glm::length(p) > 1);
            z->SetPosition(Vec3(p.x * (crowd > 0 ? crowd : 80), 1, p.z * (crowd > 0 ? crowd : 80)));
            z->SetTag("Zombie");
            auto* c = z->Add<dw::CapsuleCollider>();
            c->radius = 0.4f;
            c->height = 1.8f;
            zombies.push_back(z);
        }
        for (int i = 0; i < kBullets; ++i) {
            SceneObject* b = engine.CreateObject("Bullet");
            float a = 2 * 3.14159265f * static_cast<float>(i) / kBullets;
            bulletDir.push_back(Vec3(std::cos(a), 0, std::sin(a)));
            b->SetPosition(Vec3(0, 1, 0) + bulletDir.back() * static_cast<float>(i % 50));
            auto* c = b->Add<dw::SphereCollider>();
            c->radius = 0.1f;
            c->isTrigger = true;
            bullets.push_back(b);
        }
    }

    // What game code does between steps: every zombie and bullet moves. Zombies walk at 4 units
    // per second around the centre, so that the work is the same in every step.
    void Move() {
        for (SceneObject* z : zombies) {
            Vec3 p = z->position();
            Vec3 to = Vec3(0, 1, 0) - p;
            float d = std::max(glm::length(to), 0.1f);
            z->SetPosition(p + Vec3(to.z, 0, -to.x) * (0.08f / d));
        }
        for (size_t i = 0; i < bullets.size(); ++i) {
            Vec3 p = bullets[i]->position() + bulletDir[i] * 0.8f;  // 40 units per second
            if (glm::length(p) > 50) p = Vec3(0, 1, 0);
            bullets[i]->SetPosition(p);
        }
    }
};

void Step(benchmark::State& state, float crowd) {
    Scene s(static_cast<int>(state.range(0)), crowd);
    for (int i = 0; i < 5; ++i) {  // let the pairs settle
        s.Move();
        s.world->PhysicsStep(kStep);
    }
    for (auto _ : state) {
        s.Move();
        s.world->PhysicsStep(kStep);
    }
    state.counters["candidates"] = static_cast<double>(s.world->candidatePairCount());
    state.counters["touching"] = static_cast<double>(s.world->touchingPairCount());
    state.counters["ns/zombie"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStepSpread(benchmark::State& state) { Step(state, 0); }
void BM_PhysicsStepCrowd(benchmark::State& state) { Step(state, 6); }

// Queries between steps: each pays one pass to place what moved.
void BM_OverlapSphereAfterMoves(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), 0);
    s.world->PhysicsStep(kStep);
    std::vector<dw::Collider*> found;
    for (auto _ : state) {
        s.Move();
        s.world->OverlapSphere({0, 1, 0}, 5, found);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_RaycastNoMoves(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), 0);
    s.world->PhysicsStep(kStep);
    for (auto _ : state) benchmark::DoNotOptimize(s.world->Raycast({0, 20, -20}, {0, -1, 1}, 1000));
}

}  // namespace

BENCHMARK(BM_PhysicsStepSpread)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStepCrowd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapSphereAfterMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastNoMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
