#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/MatchRunner.h"
#include "platform/Engine.h"

namespace {

// A whole invulnerable match of the Parking Lot, played by the bot, up to the start of wave 10:
// how many game seconds run per wall second, and what a frame costs at the largest wave.
void BM_InvulnerableMatchToWave10(benchmark::State& state) {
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
        auto t0 = std::chrono::steady_clock::now();
        while (runner.Step())
            if (!runner.report().waves.empty() && runner.report().waves.back().number >= 10) break;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        MatchReport r = runner.Finish();
        state.counters["game_s_per_wall_s"] = r.gameSeconds / wall;
        state.counters["game_seconds"] = r.gameSeconds;
        state.counters["largest_wave"] = r.waves.empty() ? 0 : r.waves.back().number;
        state.counters["frame_ms_last_wave"] = r.meanFrameMsAtLastWave;
        state.counters["slowest_frame_ms"] = r.slowestFrameMs;
    }
}
BENCHMARK(BM_InvulnerableMatchToWave10)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
