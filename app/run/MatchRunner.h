#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.h"
#include "app/run/RunOptions.h"
#include "platform/core/Handle.h"

namespace dw {
class Engine;
class PrefStore;
class SceneObject;
}  // namespace dw
class AutoplayBot;
class ReplayPlayer;
class ReplayRecorder;

// One wave as the report tells it.
struct WaveRecord {
    int number = 0;
    double startedAt = 0;  // game seconds
    std::array<int, 5> spawned{};  // Normal, Hulk, Tank, Infected, Crawling
    bool frenzy = false;
};

// Everything a headless match reports. Wall-clock figures are the only ones that differ between
// two runs with the same seed and options.
struct MatchReport {
    std::string map;
    uint64_t seed = 0;
    bool invulnerable = false;
    uint64_t frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::string result;  // "died", "time_limit", or "quit" (ended before it was over)
    std::vector<WaveRecord> waves;
    int kills = 0;
    int score = 0;
    int scoreMultiplier = 1;
    int64_t shots = 0;
    int64_t grenadesThrown = 0;
    int64_t pickupsTaken = 0;
    int bestScoreBefore = 0;
    int bestScoreAfter = 0;
    bool bestScoreSaved = true;  // false when the preference file could not be written
    std::map<std::string, std::string> texts;
    double slowestFrameMs = 0;           // wall clock
    double meanFrameMsAtLastWave = 0;    // wall clock, over the frames of the last wave begun
};

// Runs one match of an arena with no window: loads it through the scene manager, presses the
// arena's start control as a player would, then steps frames at a fixed delta until the match
// is over (game-over screen shown and the dead character removed) or the game-time limit.
class MatchRunner {
public:
    explicit MatchRunner(RunOptions options);
    // A match in an engine the caller owns (the window), with that engine's preference store.
    MatchRunner(RunOptions options, dw::Engine& engine);
    ~MatchRunner();

    // Before Start: plays `replay` (which must outlive the runner) instead of a new match. The
    // replay's map, seed, options and preference values replace the runner's; no bot plays, the
    // preference file is neither read nor written, and the start control is pressed when the
    // replay presses it.
    void SetReplay(const Replay* replay);
    // Before Start, in an engine the caller owns: calls around the frames the runner steps itself
    // (the first one, in Start), so that the caller's recording of the match holds them too.
    void SetFrameHooks(std::function<void(float)> before, std::function<void()> after) {
        beforeFrame_ = std::move(before), afterFrame_ = std::move(after);
    }

    // False (with the reason) when the arena cannot be loaded or has no start control.
    bool Start(std::string& error);
    // One frame; false once the match is over.
    bool Step();
    // Step in two halves, for a caller that steps the engine itself: before the frame (the bot,
    // invulnerability) and after it (the report's observations); false once the match is over.
    void BeforeFrame();
    bool AfterFrame();
    // The match ends here, before it is over, as a player's quit ends it: the report says "quit".
    void Quit() {
        if (report_.result.empty()) report_.result = "quit";
    }
    MatchReport Finish();
    dw::Engine& engine() { return *engine_; }
    const MatchReport& report() const { return report_; }
    // Zombies the runner is keeping track of: the living ones only, however long the match.
    size_t TrackedZombies() const { return seen_.size(); }
    // When playing a replay: where the match first left the recording (a checkpoint that
    // differs, or the match ending before or after the recorded one).
    const std::optional<ReplayDivergence>& divergence() const;
    // When recording (options.recordPath): the first failure to write the replay, or "".
    const std::string& recordError() const { return recordError_; }

private:
    void Observe();
    bool Over();
    void Frame();

    RunOptions options_;
    std::unique_ptr<dw::PrefStore> ownPrefs_;
    std::unique_ptr<dw::Engine> ownEngine_;
    dw::PrefStore* prefs_ = nullptr;
    dw::Engine* engine_ = nullptr;
    std::unique_ptr<AutoplayBot> bot_;
    const Replay* replay_ = nullptr;
    std::unique_ptr<ReplayPlayer> player_;
    std::unique_ptr<ReplayRecorder> recorder_;
    std::function<void(float)> beforeFrame_;
    std::function<void()> afterFrame_;
    std::optional<ReplayDivergence> endDivergence_;
    std::string recordError_;
    MatchReport report_;
    struct Living {
        dw::Handle<dw::SceneObject> zombie;
        uint64_t key;
    };
    // The zombies counted and not yet dead; `seen_` holds the same ones by handle slot and
    // generation, so both stay as small as the crowd on the field.
    std::vector<Living> living_;
    std::unordered_set<uint64_t> seen_;
    bool started_ = false;
    bool over_ = false;
    double wallStart_ = 0;
    double lastWaveWall_ = 0;
    uint64_t lastWaveFrames_ = 0;
};

// The report as JSON text.
std::string ReportJson(const MatchReport& r);
// The result in words for the summaries: "died", "time limit reached", "quit".
const char* ResultText(const std::string& result);
// Writes it to `path`; false when that failed.
bool WriteReportFile(const MatchReport& r, const std::string& path);
