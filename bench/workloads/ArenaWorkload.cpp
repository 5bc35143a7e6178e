#include "bench/workloads/ArenaWorkload.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/run/MatchRunner.h"
#include "bench/workloads/FrameStats.h"
#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemySpawner.h"

const char* const kArenaKindNames[5] = {"Normal", "Hulk", "Tank", "Infected", "Crawling"};

namespace {
using Clock = std::chrono::steady_clock;

constexpr ZombieType kKinds[5] = {ZombieType::Normal, ZombieType::Hulk, ZombieType::Tank,
                                  ZombieType::Infected, ZombieType::Crawling};

// The kinds of n zombies in the wave's shares (taken as parts of their sum), spread through the
// order: each next one is of the kind furthest behind its share.
std::vector<int> KindsInMix(int wave, int n) {
    const WaveShares s = SharesOfWave(wave);
    const double share[5] = {s.normal, s.hulk, s.tank, s.infected, s.crawling};
    double sum = 0;
    for (double v : share) sum += v;
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    int spawned[5] = {};
    for (int i = 0; i < n; ++i) {
        int pick = 0;
        double behind = -1e300;
        for (int k = 0; k < 5; ++k) {
            if (share[k] <= 0) continue;
            const double due = share[k] / sum * (i + 1) - spawned[k];
            if (due > behind) behind = due, pick = k;
        }
        ++spawned[pick];
        order.push_back(pick);
    }
    return order;
}
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

bool RunArenaWorkload(const std::string& map, int zombies, int frames, ArenaResult& out,
                      std::string& error, int wave) {
    RunOptions o;
    o.headless = o.invulnerable = true;
    o.map = map;
    o.seed = 1;
    // A preference file of its own, so that a benchmark never touches the player's best scores.
    o.prefsPath = (std::filesystem::temp_directory_path() / "deadwave-bench-arena-prefs.json").string();
    MatchRunner runner(o);
    if (!runner.Start(error)) return false;
    dw::Engine& engine = runner.engine();
    // The start control chooses the character, which switches the spawner on.
    PlayerHealth* player = nullptr;
    EnemySpawner* spawner = nullptr;
    for (int i = 0; i < 10 && !(player && spawner); ++i) {
        engine.StepFrame(1.0f / 60);
        GameManager* gm = GameManager::Instance.get();
        player = gm ? gm->Player.get() : nullptr;
        spawner = EnemySpawner::Instance.get();
    }
    if (!player || !spawner) {
        error = "the arena of \"" + map + "\" chose no character or has no wave spawner";
        return false;
    }
    player->SetDamageImmune(true);
    // Only the N zombies: the waves stay out.
    spawner->StopAllRoutines();

    const std::vector<int> kinds = KindsInMix(wave, zombies);
    out.wave = wave;
    for (int k : kinds) ++out.kinds[k];
    const uint64_t before = ResidentBytes();
    const auto spawnStart = Clock::now();
    for (int k : kinds) spawner->SpawnEnemy(kKinds[k]);
    out.spawnMs = MsSince(spawnStart);

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        engine.StepFrame(1.0f / 60);
        ms.push_back(MsSince(start));
    }
    const uint64_t after = ResidentBytes();

    const FrameStats s = StatsOf(std::move(ms));
    out.map = map;
    out.zombies = zombies;
    out.frames = frames;
    out.medianMs = s.medianMs;
    out.p99Ms = s.p99Ms;
    out.worstMs = s.worstMs;
    out.onNavmesh = 0;
    out.living = 0;
    for (dw::SceneObject* z : engine.FindAllWithTag("Zombie")) {
        ++out.living;
        if (auto* agent = z->Get<dw::NavAgent>(); agent && agent->IsOnMesh()) ++out.onNavmesh;
    }
    out.peakRssMb = static_cast<double>(PeakResidentBytes()) / (1024.0 * 1024.0);
    out.bytesPerZombie =
        zombies > 0 && after > before ? static_cast<double>(after - before) / zombies : 0;
    return true;
}

std::string ArenaJson(const ArenaResult& r) {
    nlohmann::ordered_json j;
    j["map"] = r.map;
    j["zombies"] = r.zombies;
    j["frames"] = r.frames;
    j["median_ms"] = r.medianMs;
    j["p99_ms"] = r.p99Ms;
    j["worst_ms"] = r.worstMs;
    j["on_navmesh"] = r.onNavmesh;
    j["peak_rss_mb"] = r.peakRssMb;
    j["living"] = r.living;
    j["wave"] = r.wave;
    for (int k = 0; k < 5; ++k) j["kinds"][kArenaKindNames[k]] = r.kinds[k];
    return j.dump();
}
