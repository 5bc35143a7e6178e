#pragma once
// Keeps the replay of every match played in the window: a recording starts when an arena has
// loaded and ends at the game-over screen (complete), or when the arena goes away or the program
// ends (cut off). The folder holds the last kKeepLast matches, "match-<date>-<time>-<n>-<map>.dwr",
// and each map's best run, "best-<map>.dwr". With --record the latest match is also copied to the
// file asked for. Write failures go to the log; the game goes on. The engine's replay library
// (when it has one) hears which maps have a best run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dw {
class Engine;
class Scene;
}  // namespace dw
class ReplayRecorder;

class ReplayKeeper {
public:
    static constexpr int kKeepLast = 20;

    ReplayKeeper(dw::Engine& engine, std::string folder, std::string alsoTo, uint64_t contentHash);
    // The content's hash, asked for when the first match begins (reading the whole content
    // folder is not work for the program's start).
    ReplayKeeper(dw::Engine& engine, std::string folder, std::string alsoTo, std::function<uint64_t()> contentHash);
    ~ReplayKeeper();
    ReplayKeeper(const ReplayKeeper&) = delete;
    ReplayKeeper& operator=(const ReplayKeeper&) = delete;

    // Around each engine frame.
    void BeforeFrame(float delta);
    void AfterFrame();
    void NotePauseToggle();
    bool recording() const { return recorder_ != nullptr; }
    // While paused (a kept replay is being watched) no arena that loads is recorded.
    void SetPaused(bool paused) { paused_ = paused; }
    const std::string& folder() const { return folder_; }
    // The match options the window runs the next matches with (--invulnerable, --time-limit), which
    // their replays must hold to play the same.
    void SetMatchOptions(bool invulnerable, double timeLimit) { invulnerable_ = invulnerable, timeLimit_ = timeLimit; }

    // The folder beside the preference file ("<its folder>/replays").
    static std::string FolderBeside(const std::string& prefsPath);
    // "best-parking-lot.dwr" in `folder`.
    static std::string BestPath(const std::string& folder, const std::string& map);

    // Called by the engine hook.
    void ArenaLoaded(dw::Scene& scene);
    void SceneUnloading(dw::Scene& scene);

private:
    void End(bool over);
    std::string NewMatchPath() const;
    void Prune() const;

    dw::Engine& engine_;
    std::string folder_;
    std::string alsoTo_;
    std::function<uint64_t()> hashContent_;
    uint64_t contentHash_ = 0;
    class Hook;
    Hook* hook_ = nullptr;  // owned by the engine
    std::unique_ptr<ReplayRecorder> recorder_;
    const dw::Scene* arena_ = nullptr;
    std::string map_;
    int bestBefore_ = 0;
    bool begun_ = false;
    bool invulnerable_ = false;
    double timeLimit_ = 0;
    bool paused_ = false;  // BeforeFrame ran for the recording in progress
};
