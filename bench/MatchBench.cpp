#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/run/MatchRunner.h"
#include "platform/core/Engine.h"

namespace {

// A whole invulnerable match of the Parking Lot, played by the bot, through wave 10 (the first
// frenzy wave that is the largest of the first ten): how many game seconds run per wall second,
// and what a frame costs while wave 10 is on.
void BM_InvulnerableMatchToWave10(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        RunOptions o;
        o.headless = o.autoplay = o.invulnerable = true;
        o.map = "Parking Lot";
        o.seed = 7;
        o.timeLimit = 3600;
        o.prefsPath = (std::filesystem::temp_directory_path() / "deadwave-bench-prefs.json").string();
        MatchRunner runner(o);
        std::string error;
        if (!runner.Start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto wave = [&] { return runner.report().waves.empty() ? 0 : runner.report().waves.back().number; };
        const auto t0 = Clock::now();
        double wave10Seconds = 0, wave10Slowest = 0;
        int wave10Frames = 0;
        for (;;) {
            const bool during10 = wave() == 10;
            const auto f0 = Clock::now();
            if (!runner.Step() || wave() > 10) break;
            const double frame = std::chrono::duration<double>(Clock::now() - f0).count();
            if (during10) {
                wave10Seconds += frame;
                wave10Slowest = std::max(wave10Slowest, frame);
                ++wave10Frames;
            }
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        MatchReport r = runner.Finish();
        state.counters["game_s_per_wall_s"] = r.gameSeconds / wall;
        state.counters["game_seconds"] = r.gameSeconds;
        state.counters["waves_begun"] = r.waves.empty() ? 0 : r.waves.back().number;
        state.counters["wave10_mean_frame_ms"] = wave10Frames ? wave10Seconds * 1000 / wave10Frames : 0;
        state.counters["wave10_slowest_frame_ms"] = wave10Slowest * 1000;
        state.counters["slowest_frame_ms"] = r.slowestFrameMs;
    }
}
BENCHMARK(BM_InvulnerableMatchToWave10)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
