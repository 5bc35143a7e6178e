#pragma once
// A recorded match: the game version and the content it was played with, the arena, the seed, the
// match options, the preference values the match reads, and every frame's step and input (only
// what changed), with a hash of the game state every few seconds. The byte layout is described in
// ReplayFile.cpp. Reading is a pure function over bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

// The version the replays of this build carry; a replay of another version is refused.
inline constexpr const char* kGameVersion = "0.1.2";
// The most frames a replay holds, about 19 hours at 60 frames a second; a longer count is damage,
// not a match.
inline constexpr uint64_t kMaxReplayFrames = uint64_t(1) << 22;

// A channel's value: absent (n = 0, a released key, a cleared override), or up to two numbers (a
// held key is 1, an axis one number, a stick or the pointer two).
struct ReplayValue {
    uint8_t n = 0;
    float v[2] = {0, 0};
    bool operator==(const ReplayValue& o) const {
        for (uint8_t i = 0; i < n; ++i)
            if (v[i] != o.v[i]) return false;
        return n == o.n;
    }
};

// The input set on one channel before a frame. Channel names say what they are: "k:" a key, "m:" a
// mouse button, "b:" a gamepad button, "a:" a gamepad axis, "oa:" and "ob:" the axis and button
// overrides, "pointer", "screen" (its size), "s:" a touch stick and "t:" a touch button (by scene
// name and object path, "ParkingLot:Canvas UI/Controls/MoveStick"; a button's value is whether
// it is held and how many presses it has had).
struct ReplayChange {
    uint32_t channel = 0;
    ReplayValue value;
};

enum class ReplayEventKind : uint8_t {
    PointerDown = 1,
    PointerMove,
    PointerUp,
    Click,
    SetSlider,
    ChooseOption,
    PauseToggle,  // the window's pause key
};
inline constexpr uint8_t kLastReplayEventKind = 7;

// A press, move or release that reached the interface between two frames, in the order it came.
struct ReplayEvent {
    ReplayEventKind kind = ReplayEventKind::Click;
    uint32_t pointer = 0;
    dw::Vec2 at{0, 0};
    uint32_t index = 0;
};

// The step a frame of `seconds` is given so that its replay can hold it: a replay's steps are above
// 0 and at most 1 s, while a window may see two frames in the same instant (the browser's clock is
// coarse) or a stall of several seconds (a tab in the background). The game's time is capped at
// 1/3 s a frame anyway.
inline constexpr float kLeastReplayStep = 1e-6f;
inline float ReplayableStep(double seconds) {
    return seconds >= 1 ? 1.0f : seconds > kLeastReplayStep ? static_cast<float>(seconds) : kLeastReplayStep;
}

struct ReplayFrame {
    float delta = 0;  // the real seconds handed to the frame
    std::vector<ReplayEvent> events;
    std::vector<ReplayChange> changes;
    bool hasCheckpoint = false;
    uint64_t checkpoint = 0;  // the game state's hash after the frame
};

// A preference value as the match found it when it began.
struct ReplayPref {
    std::string key;
    enum Kind : uint8_t { Int = 0, Float = 1, String = 2 } kind = Int;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Replay {
    std::string gameVersion = kGameVersion;
    uint64_t contentHash = 0;
    std::string map;
    uint64_t seed = 0;
    double timeLimit = 0;  // game seconds; 0 = none
    bool invulnerable = false;
    bool complete = false;  // false for the crash-safe copies written while the match ran
    // The engine's clock when the arena was loaded, and whether the seed was set after the load
    // (the window reseeds when an arena loads; the headless runner seeds before).
    dw::Engine::Clock clock;
    bool seedAfterLoad = false;
    // The character's dress: head, head colour, body, body colour.
    int dress[4] = {0, 0, 0, 0};
    std::vector<ReplayPref> prefs;
    std::vector<std::string> channels;
    std::vector<ReplayFrame> frames;
};

// Where playback first left the recording.
struct ReplayDivergence {
    enum Kind : uint8_t { Checkpoint, EndedEarly, WentOn } kind = Checkpoint;
    uint64_t frame = 0;        // the first frame whose checkpoint differs (counted from 1), the
                               // frame the match ended at, or the recording's last
    uint64_t agreedFrame = 0;  // the last frame whose checkpoint agreed, 0 for none
    double gameSeconds = 0;
};

// Everything up to the frames, in the file's layout; the recorder appends its frames after it.
std::string EncodeReplayHead(const Replay& r, uint64_t frameCount);
// One frame, declaring a channel the first time a change uses it (`declared` channels of
// `channels` are known to the reader so far; the count is advanced). The step is written only
// when it differs from `previousStep`.
void EncodeReplayFrame(const ReplayFrame& f, float previousStep, const std::vector<std::string>& channels,
                       uint32_t& declared, std::string& out);
// `count` frames that hold nothing at all (the same step as before, no input).
void EncodeEmptyReplayFrames(uint64_t count, std::string& out);
// The whole file from a head and the encoded frames (whose FNV-1a hash the recorder keeps as it
// goes).
std::string SealReplay(const std::string& head, const std::string& frames);
std::string SealReplay(const std::string& head, const std::string& frames, uint64_t framesHash);
// The whole file of a replay held in memory (tests, tools).
std::string EncodeReplay(const Replay& r);

// Reads a replay file's bytes. False with one line saying what is wrong (not a replay, another
// format version, cut short, damaged, or a field that makes no sense).
bool ParseReplay(std::string_view bytes, Replay& out, std::string& error);

// False with one line when the replay was made by another game version or with other content.
bool ReplayFits(const Replay& r, uint64_t contentHash, std::string& error);

// FNV-1a, 64 bits.
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 14695981039346656037ull);

// The disk (ReplayDisk.cpp).
//
// Replaces `path` with `bytes` atomically (a temporary file in the same folder, then a rename),
// so that a crash leaves the old file or the new one. `sync` also flushes the data to the disk
// before the rename. False with the reason.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, bool sync, std::string& error);
// The most bytes a replay file may have: its most frames, each with room for far more input than
// a frame of play has.
inline constexpr uint64_t kMaxReplayBytes = kMaxReplayFrames * 64;
// The whole file, if it has at most `maxBytes` (judged before it is read); false with the reason.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& error,
                   uint64_t maxBytes = kMaxReplayBytes);
// Temporary files that WriteFileAtomically left behind when the program died before the rename,
// last written over a minute ago (a write going on now is left alone): every `*.dwr.tmp-*` of a
// replays folder, or the `NAME.tmp-*` beside one file. Returns how many went.
size_t RemoveStaleReplayTemps(const std::string& folder);
size_t RemoveStaleTempsOf(const std::string& path);
