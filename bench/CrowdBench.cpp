#include <benchmark/benchmark.h>

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/physics/Physics.h"
#include "platform/core/Registry.h"
#include "bench/workloads/CrowdWorkload.h"
#include "zombies/EnemyAttack.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemyMovement.h"

namespace {

// The crowd workload, once per size, with its own step count. The figures that count are the
// counters: median, mean and p99 milliseconds per step and nanoseconds per zombie per step (from
// the median).
void BM_CrowdWorkload(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdResult r{};
    for (auto _ : state) r = RunCrowdWorkload(n, CrowdWorkloadSteps(n));
    state.counters["median_ms"] = r.medianMs;
    state.counters["mean_ms"] = r.meanMs;
    state.counters["p99_ms"] = r.p99Ms;
    state.counters["ns_per_zombie_step"] = r.nsPerZombieStep;
    state.counters["bytes_per_zombie"] = r.bytesPerZombie;
    state.counters["on_navmesh"] = r.onNavmesh;
}
BENCHMARK(BM_CrowdWorkload)
    ->Arg(110)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Lights zombies the way the flame volume does: the burn runs on the lighter.
class Lighter : public dw::Component {};

// 1,000 zombies shoulder to shoulder (capsules of radius 0.4 on a 0.8 grid, 40 by 25) and one
// flame touching the one in the middle: the time of that one call, in which the fire, handed on
// with one second less per hop, reaches the whole crowd.
void BM_FireThroughPackedCrowd(benchmark::State& state) {
    auto root = std::make_unique<dw::SceneObject>("Zombie");
    root->SetTag("Zombie");
    root->Add<dw::Animator>();
    auto* body = root->Add<dw::CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    root->Add<dw::NavAgent>();
    root->Add<EnemyHealth>();
    root->Add<EnemyMovement>();
    root->Add<EnemyAttack>();
    auto flames = std::make_unique<dw::SceneObject>("Flames");
    flames->SetTag("ZombieBurn");
    flames->Add<dw::ParticleEffect>()->loop = true;
    root->AddChild(std::move(flames));
    dw::Registry::ApplyWiringTree(*root);
    const dw::ObjectTemplate zombie("bench/zombie", std::move(root));

    size_t lit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<dw::Engine>();
        std::vector<EnemyHealth*> crowd;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 40; ++col)
                crowd.push_back(engine->Clone(zombie, {0.8f * col, 1, 0.8f * row}, dw::kIdentity)
                                    ->Get<EnemyHealth>());
        Lighter* flame = engine->CreateObject("Flame")->Add<Lighter>();
        engine->StepFrame(0.02f);
        EnemyHealth* first = crowd[12 * 40 + 20];
        state.ResumeTiming();

        flame->StartRoutine(first->Burn(5, 2.0f, 1000));

        state.PauseTiming();
        lit = 0;
        for (EnemyHealth* z : crowd) lit += z->IsBurning();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["zombies_lit"] = static_cast<double>(lit);
}
BENCHMARK(BM_FireThroughPackedCrowd)->Unit(benchmark::kMillisecond);

}  // namespace
