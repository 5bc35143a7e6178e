#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/run/Autoplay.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayRecorder.h"
#include "match/GameManager.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

namespace {

// What recording costs a frame: the recorder's two calls around each engine frame of a match the
// bot plays (the character cannot die, so the match runs as long as the benchmark wants), timed
// alone. bytes_per_game_minute is the size the replay grows by per minute of game time.
// A match of Parking Lot that the bot plays and nobody can lose, recorded.
struct RecordedMatch {
    dw::PrefStore prefs;
    dw::Engine engine;
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<AutoplayBot> bot;

    RecordedMatch() {
        dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/content");
        engine.SetPrefs(&prefs);
        engine.random().Seed(3);
        engine.system<dw::SceneManager>()->LoadSceneNow(1);
        Replay head;
        head.map = "Parking Lot";
        recorder = std::make_unique<ReplayRecorder>(engine, head, 1, "");
        bot = std::make_unique<AutoplayBot>(engine);
        engine.StepFrame(1.0f / 60);
        if (dw::SceneObject* start = engine.Find("Canvas UI/Start Screen/Start")) {
            auto* ui = engine.system<dw::UiWorld>();
            ui->Click(ui->RectOf(*start->Get<dw::RectPlacement>()).center());
        }
    }
    void BeforeFrame() {
        if (GameManager* gm = GameManager::Instance.get())
            if (PlayerHealth* p = gm->Player.get()) p->SetDamageImmune(true);
        bot->Update();
    }
};

void BM_RecordMatchFrame(benchmark::State& state) {
    RecordedMatch m;
    dw::Engine& engine = m.engine;
    ReplayRecorder& recorder = *m.recorder;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        m.BeforeFrame();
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

// The crash-safe copy a recording writes every few seconds, after 30 minutes of the bot's play
// (its input changes every frame, so this is about the largest a match's replay gets): the frame
// that writes it carries this cost.
void BM_CrashSafeCopyAfterHalfAnHour(benchmark::State& state) {
    RecordedMatch m;
    for (int frame = 0; frame < 30 * 60 * 60; ++frame) {
        m.BeforeFrame();
        m.recorder->BeforeFrame(1.0f / 60);
        m.engine.StepFrame(1.0f / 60);
        m.recorder->AfterFrame();
    }
    const std::string path = std::filesystem::temp_directory_path() / "deadwave-bench-replay.dwr";
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = m.recorder->Bytes(false);
        bytes = file.size();
        std::string error;
        if (!WriteFileAtomically(path, file, false, error)) state.SkipWithError(error.c_str());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_CrashSafeCopyAfterHalfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
