// The browser page's test hook: window.deadwave.state() (web/pre.js) parses what
// deadwave_state() returns: the game as a player sees it at the last frame shown
// ({scene, wave, score, health, player: [x, y, z], fps, frames shown, watching a replay, paused,
// ad: whether an ad covers the screen}), and the shots fired, stored best scores by map and the
// youngest explosion's age for the page's tests and pictures. Before the first frame the scene
// is "Loading".
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host/FrameWatch.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "match/PauseMenu.h"
#include "match/ScoreManager.h"
#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/media/Effects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "platform/store/PrefStore.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

const dw::Engine* g_engine = nullptr;
// Frame lengths of the last two seconds or so, for a steady frame rate.
std::vector<double> g_frames;
size_t g_next = 0;
constexpr size_t kWindow = 120;
std::string g_state;
bool g_watching = false;
long long g_frameCount = 0;

double FramesPerSecond() {
    double sum = 0;
    for (double s : g_frames) sum += s;
    return sum > 0 ? static_cast<double>(g_frames.size()) / sum : 0.0;
}

// A full-screen ad, an opened banner or a placement covers the game until it is closed.
bool AdCovers(const dw::Engine& engine) {
    auto* ads = engine.system<dw::AdServices>();
    if (!ads) return false;
    if (dw::LocalAdUnitService* units = ads->localAdUnits()) {
        for (const auto& banner : units->banners())
            if (banner->open()) return true;
        if (units->showingFullScreenAd()) return true;
    }
    if (dw::LocalPlacementAdService* placements = ads->localPlacements())
        if (!placements->showing().empty()) return true;
    return false;
}

EM_JS(void, TellPageTheFirstFrame, (), {
    if (Module.deadwaveFirstFrame) Module.deadwaveFirstFrame();
});

}  // namespace

void WatchFrame(const dw::Engine& engine, double seconds, bool watchingReplay) {
    g_engine = &engine;
    g_watching = watchingReplay;
    if (g_frameCount == 0) TellPageTheFirstFrame();
    ++g_frameCount;
    if (g_frames.size() < kWindow) {
        g_frames.push_back(seconds);
    } else {
        g_frames[g_next] = seconds;
        g_next = (g_next + 1) % kWindow;
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* deadwave_state() {
    nlohmann::json j;
    const dw::Scene* scene = g_engine ? g_engine->activeScene() : nullptr;
    j["scene"] = !g_engine ? "Loading" : scene ? scene->name() : "";
    const EnemySpawner* spawner = EnemySpawner::Instance.get();
    j["wave"] = spawner ? spawner->GetWave() : 0;
    const ScoreManager* score = ScoreManager::Instance.get();
    j["score"] = score ? score->GetCurrentScore() : 0;
    const GameManager* gm = GameManager::Instance.get();
    const PlayerHealth* player = gm ? gm->Player.get() : nullptr;
    j["health"] = player ? player->GetCurrentHealth() : 0.0f;
    if (player) {
        const dw::Vec3 p = player->object().position();
        j["player"] = {p.x, p.y, p.z};
    } else {
        j["player"] = nullptr;
    }
    j["fps"] = FramesPerSecond();
    j["frames"] = g_frameCount;
    j["watching"] = g_watching;
    // The watch bar's line: where a replay left its recording, if it did.
    const dw::SceneObject* status = g_watching && g_engine ? g_engine->Find("Replay Bar/Status") : nullptr;
    const dw::Text* line = status ? status->Get<dw::Text>() : nullptr;
    j["replayStatus"] = line ? line->text : "";
    j["paused"] = PauseMenu::GameIsPaused && gm != nullptr;
    j["ad"] = g_engine && AdCovers(*g_engine);
    // Beyond what a player sees, for the page's tests: shots fired and the stored best scores.
    j["shots"] = g_engine ? g_engine->Counter("shots") : 0;
    // The age in seconds of the youngest explosion playing (-1 with none), for pictures of one.
    float blast = -1;
    if (const auto* fx = g_engine ? g_engine->system<dw::EffectsWorld>() : nullptr)
        for (const dw::ParticleEffect* e : fx->Playing())
            if (e->kind == "explosion" && (blast < 0 || e->elapsed() < blast)) blast = e->elapsed();
    j["blast"] = blast;
    nlohmann::json best = nlohmann::json::object();
    if (const dw::PrefStore* prefs = g_engine ? g_engine->prefs() : nullptr)
        for (const auto& map : MapNames::MAPNAMES) best[map] = prefs->GetInt(map, 0);
    j["best"] = best;
    g_state = j.dump();
    return g_state.c_str();
}
