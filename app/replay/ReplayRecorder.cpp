#include "app/replay/ReplayRecorder.h"

#include "app/replay/ReplayState.h"
#include "platform/core/Engine.h"
#include "platform/media/UI.h"

ReplayRecorder::ReplayRecorder(dw::Engine& engine, Replay head, int arenaBuildIndex, std::string path)
    : engine_(engine), head_(std::move(head)), arena_(arenaBuildIndex), path_(std::move(path)), channels_(engine) {
    head_.channels.clear();
    head_.frames.clear();
    // The baseline starts empty, so the first frame carries every channel's value: playback
    // starts from the state the recording started in, whatever the window's size or keys.
    lastSave_ = std::chrono::steady_clock::now();
    if (auto* ui = engine_.system<dw::UiWorld>())
        ui->onEvent = [this](const dw::UiWorld::Event& e) {
            pending_.events.push_back({static_cast<ReplayEventKind>(e.kind), static_cast<uint32_t>(std::max(e.pointer, 0)),
                                       e.at, static_cast<uint32_t>(std::max(e.index, 0))});
        };
}

ReplayRecorder::~ReplayRecorder() {
    if (auto* ui = engine_.system<dw::UiWorld>()) ui->onEvent = nullptr;
}

uint32_t ReplayRecorder::ChannelOf(const std::string& name) {
    auto [it, added] = channelIds_.emplace(name, static_cast<uint32_t>(head_.channels.size()));
    if (added) head_.channels.push_back(name);
    return it->second;
}

void ReplayRecorder::NotePauseToggle() { pending_.events.push_back({ReplayEventKind::PauseToggle, 0, {0, 0}, 0}); }

void ReplayRecorder::BeforeFrame(float delta) {
    if (full()) return;
    // What changed since the last frame ended is what the devices, the bot or the frontend did.
    channels_.Sample(now_);
    DiffSamples(baseline_, now_, [this](const std::string& n) { return ChannelOf(n); }, pending_.changes);
    pending_.delta = delta;
}

void ReplayRecorder::AfterFrame() {
    if (full()) return;
    ++frames_;
    // A replay holds at most kMaxReplayFrames frames (a file with more is damage to the reader):
    // a longer match keeps the replay of its beginning, marked as cut off, and says so once.
    if (full() && saveError_.empty())
        saveError_ = "the match is longer than a replay can hold (" + std::to_string(kMaxReplayFrames) +
                     " frames); the replay stops there";
    if (frames_ % kCheckpointFrames == 0) {
        pending_.hasCheckpoint = true;
        pending_.checkpoint = GameStateHash(engine_, arena_);
    }
    if (pending_.delta == lastStep_ && pending_.events.empty() && pending_.changes.empty() && !pending_.hasCheckpoint) {
        ++emptyRun_;
    } else {
        EncodeEmptyReplayFrames(emptyRun_, encoded_);
        emptyRun_ = 0;
        EncodeReplayFrame(pending_, lastStep_, head_.channels, declared_, encoded_);
        lastStep_ = pending_.delta;
    }
    pending_.events.clear();
    pending_.changes.clear();
    pending_.hasCheckpoint = false;
    channels_.Sample(baseline_);

    const auto now = std::chrono::steady_clock::now();
    if (!path_.empty() && std::chrono::duration<double>(now - lastSave_).count() >= kSaveEverySeconds) {
        lastSave_ = now;
        // The copy only guards against a crash of this process: no flush to the disk, which could
        // hold the frame up.
        std::string error;
        if (!WriteFileAtomically(path_, Bytes(false), false, error) && saveError_.empty()) saveError_ = error;
    }
}

std::string ReplayRecorder::Bytes(bool complete) {
    Replay head = head_;
    head.complete = complete && !full();
    hash_ = Fnv1a(std::string_view(encoded_).substr(hashed_), hash_);
    hashed_ = encoded_.size();
    std::string run;
    EncodeEmptyReplayFrames(emptyRun_, run);
    const std::string headBytes = EncodeReplayHead(head, frames_);
    if (run.empty()) return SealReplay(headBytes, encoded_, hash_);
    return SealReplay(headBytes, encoded_ + run, Fnv1a(run, hash_));
}

bool ReplayRecorder::Save(bool complete, std::string& error) {
    if (path_.empty()) return true;
    return WriteFileAtomically(path_, Bytes(complete), true, error);
}
