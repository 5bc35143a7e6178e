#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/Autoplay.h"
#include "app/ReplayRecorder.h"
#include "match/GameManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/PrefStore.h"
#include "platform/SceneManager.h"
#include "platform/SceneObject.h"
#include "platform/UI.h"
#include "player/PlayerHealth.h"

namespace {

// What recording costs a frame: the recorder's two calls around each engine frame of a match the
// bot plays (the character cannot die, so the match runs as long as the benchmark wants), timed
// alone. bytes_per_game_minute is the size the replay grows by per minute of game time.
void BM_RecordMatchFrame(benchmark::State& state) {
    dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/content");
    dw::PrefStore prefs;
    dw::Engine engine;
    engine.SetPrefs(&prefs);
    engine.random().Seed(3);
    engine.system<dw::SceneManager>()->LoadSceneNow(1);
    Replay head;
    head.map = "Parking Lot";
    ReplayRecorder recorder(engine, head, 1, "");
    AutoplayBot bot(engine);
    engine.StepFrame(1.0f / 60);
    if (dw::SceneObject* start = engine.Find("Canvas UI/Start Screen/Start")) {
        auto* ui = engine.system<dw::UiWorld>();
        ui->Click(ui->RectOf(*start->Get<dw::RectPlacement>()).center());
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        if (GameManager* gm = GameManager::Instance.get())
            if (PlayerHealth* p = gm->Player.get()) p->SetDamageImmune(true);
        bot.Update();
        const auto t0 = Clock::now();
        recorder.BeforeFrame(1.0f / 60);
        const auto t1 = Clock::now();
        engine.StepFrame(1.0f / 60);
        const auto t2 = Clock::now();
        recorder.AfterFrame();
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    const double minutes = engine.timePrecise() / 60;
    if (minutes > 0)
        state.counters["bytes_per_game_minute"] = static_cast<double>(recorder.Bytes(false).size()) / minutes;
}
BENCHMARK(BM_RecordMatchFrame)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
