#pragma once
// Figures the workloads share: order statistics of per-step wall times and the process's memory.
#include <cstdint>
#include <vector>

struct FrameStats {
    double medianMs = 0, meanMs = 0, p99Ms = 0, worstMs = 0;
};

// Order statistics of `ms` (the nearest-rank 99th percentile); zeros for no samples.
FrameStats StatsOf(std::vector<double> ms);

// Resident memory of this process now (after handing freed heap pages back, so that a difference
// of two readings is what was added in between) and at its peak, in bytes; 0 where the system does
// not say. `poolPagesToo`: the small-block pool's wholly free pages go back first as well; without
// it the reading includes the blocks it keeps for reuse.
uint64_t ResidentBytes(bool poolPagesToo = true);
uint64_t PeakResidentBytes();
