#pragma once
// Records a match as it is played: the frontend (or the headless runner) calls BeforeFrame with
// the frame's step just before the engine's frame and AfterFrame just after. The frames are kept
// encoded in memory; the file is written at the end and, as a copy that survives a crash, every
// kSaveEverySeconds of real time. Nothing in a frame touches the disk otherwise.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayInput.h"

namespace dw {
class Engine;
}

class ReplayRecorder {
public:
    // A checkpoint after every this many frames (two seconds at 60 frames a second).
    static constexpr uint64_t kCheckpointFrames = 120;
    static constexpr double kSaveEverySeconds = 10;

    // Starts recording the match of `head.map` (arena at `arenaBuildIndex`) from the engine's
    // next frame; the head carries the version, content hash, seed, options and preferences.
    // An empty `path` keeps the replay in memory only.
    ReplayRecorder(dw::Engine& engine, Replay head, int arenaBuildIndex, std::string path);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The window's pause key (the interface's own presses are noted by the interface itself).
    void NotePauseToggle();
    void BeforeFrame(float delta);
    void AfterFrame();

    uint64_t frames() const { return frames_; }
    // The replay holds all the frames it can: the rest of the match goes unrecorded.
    bool full() const { return frames_ >= kMaxReplayFrames; }
    // The file as it stands; `complete` marks a match that ended.
    std::string Bytes(bool complete);
    // Writes the file (atomically, flushed to the disk). False with the reason.
    bool Save(bool complete, std::string& error);
    const std::string& path() const { return path_; }
    // The last crash-safe save's failure, if any (said once by the caller).
    const std::string& saveError() const { return saveError_; }

private:
    uint32_t ChannelOf(const std::string& name);
    void FlushRun(std::string& out) const;

    dw::Engine& engine_;
    Replay head_;
    int arena_;
    std::string path_;
    InputChannels channels_;
    InputSample baseline_, now_;
    std::map<std::string, uint32_t> channelIds_;
    uint32_t declared_ = 0;
    std::string encoded_;
    uint64_t hash_ = Fnv1a("");  // of encoded_'s first hashed_ bytes
    size_t hashed_ = 0;
    ReplayFrame pending_;
    float lastStep_ = -1;
    uint64_t emptyRun_ = 0;
    uint64_t frames_ = 0;
    std::chrono::steady_clock::time_point lastSave_;
    std::string saveError_;
};
