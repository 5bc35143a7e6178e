#include <cstdio>
#include <iostream>

#include "app/run/RunOptions.h"
#include "bench/workloads/ArenaWorkload.h"

int RunBenchArena(const std::string& map, int zombies, int frames, int wave) {
    ArenaResult r;
    std::string error;
    if (!RunArenaWorkload(map, zombies, frames, r, error, wave > 0 ? wave : kArenaDefaultWave)) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    std::printf("arena workload: %s, %d zombies, %d frames of 1/60 s (spawning took %.1f ms)\n",
                r.map.c_str(), r.zombies, r.frames, r.spawnMs);
    std::printf("  kinds in the mix of wave %d:", r.wave);
    for (int k = 0, shown = 0; k < 5; ++k)
        if (r.kinds[k] > 0) std::printf("%s %d %s", shown++ ? "," : "", r.kinds[k], kArenaKindNames[k]);
    std::printf("\n");
    std::printf("  median %.3f ms per frame, p99 %.3f ms, worst %.3f ms\n", r.medianMs, r.p99Ms,
                r.worstMs);
    std::printf("  %d of the %d living on the navmesh at the end; peak RSS %.1f MB, %.0f bytes per zombie\n",
                r.onNavmesh, r.living, r.peakRssMb, r.bytesPerZombie);
    std::printf("%s\n", ArenaJson(r).c_str());
    return 0;
}
