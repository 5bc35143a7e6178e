// The CPU side of a frame's picture with a crowd in the arena: SceneLook working out every
// instance, mark and light. Counters: the mesh batches and the figures' batches (the draw calls
// of the main pass; the shadow pass repeats them) and the instances.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "MatchStatics.h"
#include "app/run/MatchRunner.h"
#include "app/render/SceneLook.h"
#include "platform/core/Engine.h"
#include "platform/content/Resources.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

void BM_FramePreparation(benchmark::State& state) {
    matchstatics::ResetArenaStatics();
    RunOptions o;
    o.invulnerable = true;
    o.timeLimit = 1e6;
    o.prefsPath = (std::filesystem::temp_directory_path() / "deadwave-bench-prefs.json").string();
    auto runner = std::make_unique<MatchRunner>(o);
    std::string error;
    if (!runner->Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (EnemySpawner::Instance) EnemySpawner::Instance->object().SetActive(false);
    const char* kinds[] = {"zombies/Normal", "zombies/Hulk", "zombies/Tank", "zombies/Infected", "zombies/Crawling"};
    const ZombieType types[] = {ZombieType::Normal, ZombieType::Hulk, ZombieType::Tank, ZombieType::Infected,
                                ZombieType::Crawling};
    const int zombies = static_cast<int>(state.range(0));
    for (int i = 0; i < zombies; ++i) {
        auto t = dw::Resources::LoadTemplate(kinds[i % 5]);
        const float x = static_cast<float>(i % 40) - 20, z = static_cast<float>(i / 40) - 12;
        dw::SceneObject* zombie = runner->engine().Clone(*t, {x, 0, z}, dw::kIdentity);
        zombie->Get<EnemyHealth>()->SetType(types[i % 5]);
    }
    for (int i = 0; i < 10; ++i) runner->Step();
    SceneLook look;
    FrameLists lists;
    for (auto _ : state) {
        look.Prepare(runner->engine(), lists);
        benchmark::DoNotOptimize(lists.batches.data());
    }
    state.counters["batches"] = static_cast<double>(lists.batches.size());
    state.counters["figureBatches"] = static_cast<double>(lists.figures.size());  // a draw each, however many figures
    state.counters["instances"] = static_cast<double>(lists.instanceCount());
    state.counters["sprites"] = static_cast<double>(lists.sprites.size() + lists.glowSprites.size() + lists.ground.size());
    runner.reset();
    matchstatics::ResetArenaStatics();
}
BENCHMARK(BM_FramePreparation)->Arg(20)->Arg(150)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
