#include <cstdio>

#include "app/run/RunOptions.h"
#include "bench/workloads/CrowdWorkload.h"

int RunBenchCrowd(int zombies) {
    int steps = CrowdWorkloadSteps(zombies);
    CrowdResult r = RunCrowdWorkload(zombies, steps);
    std::printf("crowd workload: %d zombies, %d steps, %d on the navmesh at the end\n", zombies, steps,
                r.onNavmesh);
    std::printf("  median %.3f ms per step, mean %.3f ms, p99 %.3f ms\n", r.medianMs, r.meanMs, r.p99Ms);
    std::printf("  %.1f ns per zombie per step (from the median), %.0f bytes per zombie "
                "(%.0f with the blocks freed since the spawn still kept for reuse)\n",
                r.nsPerZombieStep, r.bytesPerZombie, r.bytesPerZombieWithFreed);
    return 0;
}
