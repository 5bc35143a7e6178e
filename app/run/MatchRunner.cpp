#include "app/run/MatchRunner.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/run/Autoplay.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "app/replay/ReplayState.h"
#include "app/run/StartupSettings.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "match/ScoreManager.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/StartupMarks.h"
#include "platform/media/Audio.h"
#include "platform/nav/NavMesh.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

namespace {
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The texts the report carries, by the names the arenas give their objects.
const std::pair<const char*, const char*> kTexts[] = {
    {"health", "Canvas UI/HUD/Health"},          {"ammunition", "Canvas UI/HUD/Ammo"},
    {"score", "Canvas UI/HUD/Score"},            {"final_score", "Canvas UI/Game Over/Final Score"},
    {"wave", "Canvas UI/HUD/Wave"},              {"game_over_wave", "Canvas UI/Game Over/Wave"},
};
}  // namespace

MatchRunner::MatchRunner(RunOptions options) : options_(std::move(options)) {}
MatchRunner::MatchRunner(RunOptions options, dw::Engine& engine)
    : options_(std::move(options)), prefs_(engine.prefs()), engine_(&engine) {}
MatchRunner::~MatchRunner() = default;

void MatchRunner::SetReplay(const Replay* replay) {
    replay_ = replay;
    options_.map = replay->map;
    options_.seed = replay->seed;
    options_.timeLimit = replay->timeLimit;
    options_.invulnerable = replay->invulnerable;
    options_.autoplay = false;
    options_.recordPath.clear();
}

const std::optional<ReplayDivergence>& MatchRunner::divergence() const {
    static const std::optional<ReplayDivergence> none;
    if (player_ && player_->divergence()) return player_->divergence();
    return endDivergence_ ? endDivergence_ : none;
}

// One engine frame, fed by the replay or recorded into one.
void MatchRunner::Frame() {
    float delta = options_.frameDelta;
    if (player_) delta = player_->BeforeFrame();
    if (recorder_) recorder_->BeforeFrame(delta);
    if (beforeFrame_) beforeFrame_(delta);
    engine_->StepFrame(delta);
    if (afterFrame_) afterFrame_();
    if (player_) player_->AfterFrame();
    if (recorder_) recorder_->AfterFrame();
}

bool MatchRunner::Start(std::string& error) {
    if (!engine_) {
        if (!options_.contentDir.empty()) dw::Assets::SetContentRoot(options_.contentDir);
        if (replay_) {
            ownPrefs_ = std::make_unique<dw::PrefStore>();
            RestorePrefs(replay_->prefs, *ownPrefs_);
        } else {
            const std::string prefsFile = options_.prefsPath.empty() ? dw::PrefStore::DefaultPath() : options_.prefsPath;
            ownPrefs_ = std::make_unique<dw::PrefStore>(prefsFile);
            // The arenas' baked navmeshes are kept beside the preference file for the next start.
            dw::NavWorld::SetBakeCacheFolder((std::filesystem::path(prefsFile).parent_path() / "navmesh-cache").string());
        }
        ownEngine_ = std::make_unique<dw::Engine>();
        prefs_ = ownPrefs_.get();
        engine_ = ownEngine_.get();
        engine_->SetPrefs(prefs_);
        ApplyStoredSettings(*engine_);
        // The replay's clock and dress after the stored settings, which would dress the
        // character from the preference values.
        if (replay_) {
            engine_->SetClock(replay_->clock);
            SetDress(replay_->dress);
        }
        if (!replay_ || !replay_->seedAfterLoad) engine_->random().Seed(options_.seed);
    }
    dw::startupmarks::Mark("engine");
    if (!prefs_) {
        error = "the engine has no preference store";
        return false;
    }
    for (const auto& map : MapNames::MAPNAMES) prefs_->KeepLargest(map);
    if (options_.autoplay) bot_ = std::make_unique<AutoplayBot>(*engine_);

    report_.map = options_.map;
    report_.seed = options_.seed;
    report_.invulnerable = options_.invulnerable;
    report_.bestScoreBefore = prefs_->GetInt(options_.map, 0);

    const auto& names = MapNames::MAPNAMES;
    auto it = std::find(names.begin(), names.end(), options_.map);
    if (it == names.end()) {
        error = "unknown map \"" + options_.map + "\"";
        return false;
    }
    int buildIndex = static_cast<int>(it - names.begin()) + 1;
    std::vector<std::string> errors;
    auto* scenes = engine_->system<dw::SceneManager>();
    if (!scenes->LoadSceneNow(buildIndex, &errors)) {
        error = "cannot load the arena of \"" + options_.map + "\"";
        for (const auto& e : errors) error += "\n  " + e;
        return false;
    }
    dw::startupmarks::Mark("scene loaded");
    if (replay_ && replay_->seedAfterLoad) engine_->random().Seed(options_.seed);
    if (replay_) player_ = std::make_unique<ReplayPlayer>(*engine_, *replay_, buildIndex);
    // In the window's engine the window keeps the replays (ReplayKeeper).
    if (!options_.recordPath.empty() && ownEngine_) {
        Replay head;
        head.contentHash = ContentHash(dw::Assets::ContentRoot());
        head.map = options_.map;
        head.seed = options_.seed;
        head.timeLimit = options_.timeLimit;
        head.invulnerable = options_.invulnerable;
        head.prefs = SnapshotPrefs(*prefs_);
        GetDress(head.dress);
        recorder_ = std::make_unique<ReplayRecorder>(*engine_, std::move(head), buildIndex, options_.recordPath);
        RemoveStaleTempsOf(options_.recordPath);  // left by a run killed while it wrote
    }
    // The first frame runs the first-frame steps (the arena freezes itself), then the start
    // control is pressed where a player would press it (a replay presses it itself).
    Frame();
    if (dw::startupmarks::On()) {
        dw::startupmarks::Mark("first frame");
        dw::startupmarks::Note("clips synthesized", static_cast<long long>(dw::AudioClip::Rendered()));
        dw::startupmarks::Write();
    }
    wallStart_ = lastWaveWall_ = WallSeconds();
    started_ = true;
    if (replay_) return true;
    dw::SceneObject* start = engine_->Find("Canvas UI/Start Screen/Start");
    auto* ui = engine_->system<dw::UiWorld>();
    auto* placement = start ? start->Get<dw::RectPlacement>() : nullptr;
    if (!placement || !ui->Click(ui->RectOf(*placement).center())) {
        error = "the arena has no start control at \"Canvas UI/Start Screen/Start\"";
        started_ = false;
        return false;
    }
    return true;
}

bool MatchRunner::Step() {
    if (!started_ || over_) return false;
    if (player_ && player_->done()) {
        // The recording ran out before the match ended: it was cut off (a crash-safe copy) or
        // this match goes on where the recorded one ended.
        if (replay_->complete && !endDivergence_)
            endDivergence_ = ReplayDivergence{ReplayDivergence::WentOn, player_->frame(), 0, engine_->timePrecise()};
        over_ = true;
        return false;
    }
    BeforeFrame();
    double t0 = WallSeconds();
    Frame();
    report_.slowestFrameMs = std::max(report_.slowestFrameMs, (WallSeconds() - t0) * 1000.0);
    return AfterFrame();
}

void MatchRunner::BeforeFrame() {
    if (!started_ || over_) return;
    if (options_.invulnerable)
        if (GameManager* gm = GameManager::Instance.get())
            if (PlayerHealth* p = gm->Player.get()) p->SetDamageImmune(true);
    if (bot_) bot_->Update();
}

bool MatchRunner::AfterFrame() {
    if (!started_ || over_) return false;
    ++report_.frames;
    Observe();
    over_ = Over();
    if (over_ && player_ && !player_->done() && !endDivergence_)
        endDivergence_ = ReplayDivergence{ReplayDivergence::EndedEarly, player_->frame(), 0, engine_->timePrecise()};
    if (recorder_ && recordError_.empty()) recordError_ = recorder_->saveError();
    return !over_;
}

void MatchRunner::Observe() {
    if (EnemySpawner* spawner = EnemySpawner::Instance.get()) {
        int wave = spawner->GetWave();
        if (wave > 0 && (report_.waves.empty() || report_.waves.back().number != wave)) {
            double now = WallSeconds();
            lastWaveWall_ = now;
            lastWaveFrames_ = report_.frames;
            report_.waves.push_back({wave, engine_->timePrecise(), {}, wave % 5 == 0});
        }
    }
    // New zombies count for the wave that spawned them; a zombie that dies counts as a kill.
    for (dw::SceneObject* z : engine_->FindAllWithTag("Zombie")) {
        uint64_t key = (uint64_t(z->HandleSlot()) << 32) | z->HandleGeneration();
        if (!seen_.insert(key).second) continue;
        living_.push_back({dw::Handle<dw::SceneObject>(z), key});
        if (report_.waves.empty()) continue;
        if (auto* h = z->Get<EnemyHealth>()) {
            int t = static_cast<int>(h->GetType());
            if (t >= 1 && t <= 5) ++report_.waves.back().spawned[static_cast<size_t>(t - 1)];
        }
    }
    for (size_t i = 0; i < living_.size();) {
        dw::SceneObject* z = living_[i].zombie.get();
        if (!z || !z->CompareTag("Zombie")) {
            if (z) ++report_.kills;
            seen_.erase(living_[i].key);
            living_[i] = living_.back();
            living_.pop_back();
        } else {
            ++i;
        }
    }
}

bool MatchRunner::Over() {
    if (options_.timeLimit > 0 && engine_->timePrecise() + 1e-9 >= options_.timeLimit) {
        report_.result = "time_limit";
        return true;
    }
    GameManager* gm = GameManager::Instance.get();
    dw::SceneObject* gameOver = engine_->Find("Canvas UI/Game Over");
    if (gm && gameOver && gameOver->activeInHierarchy() && !gm->Player) {
        report_.result = "died";
        return true;
    }
    return false;
}

MatchReport MatchRunner::Finish() {
    if (recorder_) {
        std::string error;
        if (!recorder_->Save(over_, error) && recordError_.empty()) recordError_ = error;
    }
    double now = WallSeconds();
    report_.wallSeconds = now - wallStart_;
    report_.gameSeconds = engine_ ? engine_->timePrecise() : 0;
    if (report_.result.empty()) report_.result = "time_limit";
    uint64_t lastFrames = report_.frames - lastWaveFrames_;
    if (lastFrames > 0) report_.meanFrameMsAtLastWave = (now - lastWaveWall_) * 1000.0 / double(lastFrames);
    if (!engine_) return report_;
    if (ScoreManager* s = ScoreManager::Instance.get()) {
        report_.score = s->GetCurrentScore();
        report_.scoreMultiplier = s->GetMultpilier();
    }
    report_.shots = engine_->Counter("shots");
    report_.grenadesThrown = engine_->Counter("grenades_thrown");
    report_.pickupsTaken = engine_->Counter("pickups_taken");
    report_.bestScoreAfter = prefs_->GetInt(options_.map, 0);
    report_.bestScoreSaved = !prefs_->Unsaved();
    for (const auto& [key, path] : kTexts) {
        dw::SceneObject* o = nullptr;
        // Texts on screens that are hidden still count: search the arena's tree directly.
        for (const auto& s : engine_->scenes())
            if (!o) o = s->FindRoot(path);
        auto* text = o ? o->Get<dw::Text>() : nullptr;
        report_.texts[key] = text ? text->text : "";
    }
    // The fatal hit may take health below 0; a share of health is never below none.
    if (std::string& health = report_.texts["health"]; health.rfind("HP -", 0) == 0) health = "HP 0%";
    return report_;
}

std::string ReportJson(const MatchReport& r) {
    nlohmann::ordered_json j;
    j["map"] = r.map;
    j["seed"] = r.seed;
    j["invulnerable"] = r.invulnerable;
    j["frames"] = r.frames;
    j["game_seconds"] = r.gameSeconds;
    j["wall_seconds"] = r.wallSeconds;
    j["result"] = r.result;
    auto waves = nlohmann::ordered_json::array();
    static const char* kinds[] = {"Normal", "Hulk", "Tank", "Infected", "Crawling"};
    for (const auto& w : r.waves) {
        nlohmann::ordered_json spawned;
        for (size_t k = 0; k < 5; ++k) spawned[kinds[k]] = w.spawned[k];
        waves.push_back({{"number", w.number}, {"started_at", w.startedAt}, {"spawned", spawned}, {"frenzy", w.frenzy}});
    }
    j["waves"] = waves;
    j["kills"] = r.kills;
    j["score"] = r.score;
    j["score_multiplier"] = r.scoreMultiplier;
    j["shots"] = r.shots;
    j["grenades_thrown"] = r.grenadesThrown;
    j["pickups_taken"] = r.pickupsTaken;
    j["best_score_before"] = r.bestScoreBefore;
    j["best_score_after"] = r.bestScoreAfter;
    j["best_score_saved"] = r.bestScoreSaved;
    nlohmann::ordered_json texts;
    for (const auto& [k, v] : r.texts) texts[k] = v;
    j["texts"] = texts;
    j["slowest_frame_ms"] = r.slowestFrameMs;
    j["mean_frame_ms_last_wave"] = r.meanFrameMsAtLastWave;
    return j.dump(2) + "\n";
}

const char* ResultText(const std::string& result) {
    return result == "died" ? "died" : result == "quit" ? "quit" : "time limit reached";
}

bool WriteReportFile(const MatchReport& r, const std::string& path) {
    // Only into a regular file: a FIFO put there since the command line was checked must not
    // block the end of the match, nor a link be followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
    const std::string text = ReportJson(r);
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}
