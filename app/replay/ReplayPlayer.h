#pragma once
// Plays a replay's input into an engine that has just loaded the replay's arena: the caller asks
// BeforeFrame for each frame's step, runs the engine's frame, then calls AfterFrame, which checks
// the recorded checkpoints. Watching in the window steps the same frames, only paced.
#include <cstdint>
#include <optional>
#include <string>

#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayInput.h"

namespace dw {
class Engine;
}

class ReplayPlayer {
public:
    ReplayPlayer(dw::Engine& engine, const Replay& replay, int arenaBuildIndex);

    bool done() const { return next_ >= replay_.frames.size(); }
    uint64_t frame() const { return next_; }
    // Puts the next frame's events and input into the engine; its step.
    float BeforeFrame();
    void AfterFrame();
    const std::optional<ReplayDivergence>& divergence() const { return divergence_; }

private:
    void Event(const ReplayEvent& e);

    dw::Engine& engine_;
    const Replay& replay_;
    int arena_;
    InputChannels channels_;
    uint64_t next_ = 0;
    uint64_t agreed_ = 0;
    std::optional<ReplayDivergence> divergence_;
};

// The window's pause key, as the window does it: pauses or resumes a match with a character in
// play; false when there is nothing to pause.
bool TogglePause(dw::Engine& engine);

// Reads a replay file and checks that it was made by this game with the content in `contentDir`
// (the content root when empty). False with one line naming the file.
bool LoadReplay(const std::string& path, const std::string& contentDir, Replay& out, std::string& error);

// One line for a divergence: "replay diverges from its recording at frame N (...)".
std::string DivergenceText(const ReplayDivergence& d);
