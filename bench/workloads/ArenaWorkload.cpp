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

namespace {
using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

bool RunArenaWorkload(const std::string& map, int zombies, int frames, ArenaResult& out,
                      std::string& error) {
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

    const uint64_t before = ResidentBytes();
    const auto spawnStart = Clock::now();
    for (int i = 0; i < zombies; ++i) spawner->SpawnEnemy(ZombieType::Normal);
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
    for (dw::SceneObject* z : engine.FindAllWithTag("Zombie"))
        if (auto* agent = z->Get<dw::NavAgent>(); agent && agent->IsOnMesh()) ++out.onNavmesh;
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
    return j.dump();
}
