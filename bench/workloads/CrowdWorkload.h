#pragma once
// The fixed crowd workload that measures the zombie simulation (see bench/CrowdBench.cpp and
// `deadwave --bench-crowd N`): N real zombies chase a target circling the origin over a walkable
// ground with a baked navmesh, while bullets fly out of the target; one physics step and one
// frame step per loop iteration, no rendering.
#include <cstdint>

struct CrowdResult {
    double medianMs = 0, meanMs = 0, p99Ms = 0;
    double nsPerZombieStep = 0;  // from the median
    double bytesPerZombie = 0;   // resident memory the crowd added and holds, per zombie
    // The same while the pool still keeps the blocks freed since the spawn for reuse (the tree
    // nodes of colliders that then moved to the grid, routines that ended).
    double bytesPerZombieWithFreed = 0;
    int onNavmesh = 0;           // agents on a navmesh polygon after the last step
};

// The workload's own step count for n zombies: 1,500, or 500 from 10,000 zombies on.
int CrowdWorkloadSteps(int n);

// Runs `steps` iterations with `n` zombies (seed 12345) and times each one.
CrowdResult RunCrowdWorkload(int n, int steps);
