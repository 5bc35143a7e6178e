#include <benchmark/benchmark.h>

#include "bench/workloads/ArenaWorkload.h"

namespace {

// Gas Station with 1,000 and 10,000 zombies spawned at once around the still character, 600
// frames of 1/60 s: the frame times that count are the counters.
void BM_GasStationHorde(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ArenaResult r;
    for (auto _ : state) {
        std::string error;
        if (!RunArenaWorkload("Gas Station", n, 600, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["median_ms"] = r.medianMs;
    state.counters["p99_ms"] = r.p99Ms;
    state.counters["worst_ms"] = r.worstMs;
    state.counters["on_navmesh"] = r.onNavmesh;
    state.counters["bytes_per_zombie"] = r.bytesPerZombie;
}
BENCHMARK(BM_GasStationHorde)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
