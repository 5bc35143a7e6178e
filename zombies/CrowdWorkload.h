#pragma once
// The fixed crowd workload that measures the zombie simulation (see bench/CrowdBench.cpp and
// `deadwave --bench-crowd N`): N real zombies chase a target circling the origin while bullets
// fly out of it, one physics step and one frame step per loop iteration, no rendering.

struct CrowdResult {
    double medianMs, meanMs, nsPerZombieStep;
};

// The workload's own step count for n zombies: 1,500, or 500 from 10,000 zombies on.
int CrowdWorkloadSteps(int n);

// Runs `steps` iterations with `n` zombies (seed 12345) and times each one.
CrowdResult RunCrowdWorkload(int n, int steps);
