#include <cstdio>

#include "app/RunOptions.h"
#include "zombies/CrowdWorkload.h"

int RunBenchCrowd(int zombies) {
    int steps = CrowdWorkloadSteps(zombies);
    CrowdResult r = RunCrowdWorkload(zombies, steps);
    std::printf("crowd workload: %d zombies, %d steps\n", zombies, steps);
    std::printf("  median %.3f ms per step, mean %.3f ms per step, %.1f ns per zombie per step\n",
                r.medianMs, r.meanMs, r.nsPerZombieStep);
    return 0;
}
