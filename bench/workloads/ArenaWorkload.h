#pragma once
// The real-arena workload (`deadwave --bench-arena MAP N`, bench/ArenaBench.cpp): an arena loaded
// from its content with its spawner, spawn areas, navmesh, animators and physics, the chosen
// character standing still and invulnerable at its spawn point, and N zombies spawned at once
// through the spawner's own SpawnEnemy, in the mix of kinds of a chosen wave; then F frames of
// 1/60 s, each one timed.
#include <cstdint>
#include <string>

// The mix the benchmark spawns by default: that of the late waves (16 on), every kind that
// walks in them.
constexpr int kArenaDefaultWave = 16;

struct ArenaResult {
    std::string map;
    int zombies = 0;
    int wave = 0;                // whose mix of kinds was spawned
    int kinds[5] = {};           // how many of each: Normal, Hulk, Tank, Infected, Crawling
    int frames = 0;
    double medianMs = 0, p99Ms = 0, worstMs = 0;
    double spawnMs = 0;          // the N spawns, before the first timed frame
    int onNavmesh = 0;           // agents on a navmesh polygon after the last frame
    int living = 0;              // zombies alive then (tanks that reached the character burst)
    double peakRssMb = 0;        // the process's peak resident memory
    double bytesPerZombie = 0;   // resident memory the spawns and frames added, per zombie
};

// False with the reason in `error` when the arena cannot be loaded or played.
bool RunArenaWorkload(const std::string& map, int zombies, int frames, ArenaResult& out,
                      std::string& error, int wave = kArenaDefaultWave);

// The kinds' names in the order of ArenaResult::kinds.
extern const char* const kArenaKindNames[5];

// The result as one line of JSON: map, zombies, frames, median_ms, p99_ms, worst_ms, on_navmesh,
// peak_rss_mb, then living, wave and kinds (by name).
std::string ArenaJson(const ArenaResult& r);
