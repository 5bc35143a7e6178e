#include <cstdio>
#include <iostream>

#include "app/run/RunOptions.h"
#include "bench/workloads/ArenaWorkload.h"

int RunBenchArena(const std::string& map, int zombies, int frames) {
    ArenaResult r;
    std::string error;
    if (!RunArenaWorkload(map, zombies, frames, r, error)) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    std::printf("arena workload: %s, %d zombies, %d frames of 1/60 s (spawning took %.1f ms)\n",
                r.map.c_str(), r.zombies, r.frames, r.spawnMs);
    std::printf("  median %.3f ms per frame, p99 %.3f ms, worst %.3f ms\n", r.medianMs, r.p99Ms,
                r.worstMs);
    std::printf("  %d of %d on the navmesh at the end; peak RSS %.1f MB, %.0f bytes per zombie\n",
                r.onNavmesh, r.zombies, r.peakRssMb, r.bytesPerZombie);
    std::printf("%s\n", ArenaJson(r).c_str());
    return 0;
}
