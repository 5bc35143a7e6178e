#include "app/replay/ReplayKeeper.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "app/replay/ReplayRecorder.h"
#include "app/replay/ReplayState.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "match/ScoreManager.h"
#include "player/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/media/ReplayLibrary.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/store/StoreSync.h"

namespace fs = std::filesystem;

namespace {

// "Parking Lot" -> "parking-lot"
std::string Slug(const std::string& map) {
    std::string s;
    for (char c : map) s += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool MatchOver(dw::Engine& engine) {
    const GameManager* gm = GameManager::Instance.get();
    const dw::SceneObject* gameOver = engine.Find("Canvas UI/Game Over");
    return gm && gameOver && gameOver->activeInHierarchy() && !gm->Player;
}

void Say(const std::string& line) { dw::Log::Write("replay: " + line); }

}  // namespace

// Tells the keeper when an arena has loaded and when a scene goes.
class ReplayKeeper::Hook : public dw::EngineSystem {
public:
    ReplayKeeper* keeper = nullptr;
    void OnSceneLoaded(dw::Scene& s) override {
        if (keeper && s.buildIndex() >= 1 && s.buildIndex() <= static_cast<int>(MapNames::MAPNAMES.size()))
            keeper->ArenaLoaded(s);
    }
    void OnSceneUnloading(dw::Scene& s) override {
        if (keeper) keeper->SceneUnloading(s);
    }
};

ReplayKeeper::ReplayKeeper(dw::Engine& engine, std::string folder, std::string alsoTo, uint64_t contentHash)
    : ReplayKeeper(engine, std::move(folder), std::move(alsoTo), [contentHash] { return contentHash; }) {}

ReplayKeeper::ReplayKeeper(dw::Engine& engine, std::string folder, std::string alsoTo,
                           std::function<uint64_t()> contentHash)
    : engine_(engine), folder_(std::move(folder)), alsoTo_(std::move(alsoTo)), hashContent_(std::move(contentHash)) {
    hook_ = &engine_.AddSystem(std::make_unique<Hook>());
    hook_->keeper = this;
    // What writes cut short by a crash left behind: the folder's and the --record file's.
    RemoveStaleReplayTemps(folder_);
    if (!alsoTo_.empty()) RemoveStaleTempsOf(alsoTo_);
    std::error_code ec;
    if (auto* library = engine_.system<dw::ReplayLibrary>())
        for (const std::string& map : MapNames::MAPNAMES) library->SetBestRun(map, fs::is_regular_file(BestPath(folder_, map), ec));
}

ReplayKeeper::~ReplayKeeper() {
    End(false);
    hook_->keeper = nullptr;
}

std::string ReplayKeeper::FolderBeside(const std::string& prefsPath) {
    const fs::path p(prefsPath);
    return ((p.has_parent_path() ? p.parent_path() : fs::path(".")) / "replays").string();
}

std::string ReplayKeeper::BestPath(const std::string& folder, const std::string& map) {
    return (fs::path(folder) / ("best-" + Slug(map) + ".dwr")).string();
}

std::string ReplayKeeper::NewMatchPath() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Names sort in the order the matches began: the number counts the matches of that second,
    // whatever their map.
    std::error_code ec;
    int next = 0;
    const std::string prefix = "match-" + std::string(stamp) + "-";
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) next = std::max(next, std::atoi(name.c_str() + prefix.size()) + 1);
    }
    char seq[16];
    std::snprintf(seq, sizeof seq, "%02d", std::clamp(next, 0, 99));
    return (fs::path(folder_) / (prefix + seq + "-" + Slug(map_) + ".dwr")).string();
}

void ReplayKeeper::ArenaLoaded(dw::Scene& scene) {
    End(false);
    if (paused_) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) Say("cannot make the folder " + folder_ + ": " + ec.message());
    map_ = MapNames::MAPNAMES[static_cast<size_t>(scene.buildIndex() - 1)];
    arena_ = &scene;
    // A seed of its own from here on: the match is then its seed and its input, whatever the
    // menus drew before it.
    const uint64_t seed = engine_.random().Next();
    engine_.random().Seed(seed);
    Replay head;
    if (hashContent_) {
        contentHash_ = hashContent_();
        hashContent_ = nullptr;
    }
    head.contentHash = contentHash_;
    head.map = map_;
    head.seed = seed;
    head.seedAfterLoad = true;
    head.invulnerable = invulnerable_;
    head.timeLimit = timeLimit_;
    head.clock = engine_.clock();
    if (const dw::PrefStore* prefs = engine_.prefs()) {
        head.prefs = SnapshotPrefs(*prefs);
        bestBefore_ = prefs->GetInt(map_, 0);
    }
    GetDress(head.dress);
    recorder_ = std::make_unique<ReplayRecorder>(engine_, std::move(head), scene.buildIndex(), NewMatchPath());
}

void ReplayKeeper::SceneUnloading(dw::Scene& scene) {
    if (&scene == arena_) End(false);
}

void ReplayKeeper::BeforeFrame(float delta) {
    begun_ = recorder_ != nullptr;
    if (recorder_) recorder_->BeforeFrame(delta);
}

void ReplayKeeper::AfterFrame() {
    // A recording that began inside this frame (an arena loads in the frame's scene-load step)
    // starts with the next one.
    if (!recorder_ || !begun_) return;
    recorder_->AfterFrame();
    if (!recorder_->saveError().empty()) {
        Say(recorder_->saveError());
        recorder_.reset();  // said once; the match goes on unrecorded
        return;
    }
    if (MatchOver(engine_)) End(true);
}

void ReplayKeeper::NotePauseToggle() {
    if (recorder_) recorder_->NotePauseToggle();
}

void ReplayKeeper::End(bool over) {
    if (!recorder_) return;
    std::unique_ptr<ReplayRecorder> recorder = std::move(recorder_);
    arena_ = nullptr;
    if (recorder->frames() == 0) return;
    std::string error;
    if (!recorder->Save(over, error)) {
        Say(error);
        return;
    }
    const std::string bytes = recorder->Bytes(over);
    if (!alsoTo_.empty() && !WriteFileAtomically(alsoTo_, bytes, true, error)) Say(error);
    const ScoreManager* score = ScoreManager::Instance.get();
    if (over && score && score->GetCurrentScore() > bestBefore_) {
        if (WriteFileAtomically(BestPath(folder_, map_), bytes, true, error)) {
            if (auto* library = engine_.system<dw::ReplayLibrary>()) library->SetBestRun(map_, true);
        } else {
            Say(error);
        }
    }
    Prune();
    // The browser keeps the folder in memory until it is copied to its own storage.
    dw::PersistFolder(folder_);
}

void ReplayKeeper::Prune() const {
    std::error_code ec;
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("match-", 0) == 0 && it->path().extension() == ".dwr") matches.push_back(it->path());
    }
    std::sort(matches.begin(), matches.end());
    for (size_t i = 0; i + kKeepLast < matches.size(); ++i) fs::remove(matches[i], ec);
}
