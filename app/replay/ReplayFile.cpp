// The replay file, little-endian throughout:
//
//   "DWREPLAY"                 8 bytes
//   u32 format version         kFormatVersion
//   u64 body length            bytes after the hash
//   u64 head length            bytes of the body before the frames
//   u64 body hash              FNV-1a 64 of the frames, continued over the head (so that a
//                              recording in progress hashes each frame once, however often the
//                              head changes)
//   body:
//     str game version, u64 content hash, str map, u64 seed, f64 time limit,
//     varint flags (1 invulnerable, 2 complete, 4 seeded after the load),
//     the clock at the load: f64 time, f64 real time, f64 accumulator, u64 frame,
//       u64 physics steps, f32 time scale,
//     the dress: four varints (head, head colour, body, body colour),
//     varint preference count, then each: str key, u8 kind (0 int, 1 float, 2 string), value
//       (zigzag varint, f32 or str)
//     varint frame count, then the frames.
//
//   A frame starts with a varint tag. Its low four bits say what follows: 1 a new step (f32),
//   2 events, 4 changes, 8 a checkpoint. A tag with none of them stands for (tag >> 4) frames in a
//   row that hold nothing (the step of the frame before, no input, no checkpoint).
//     events:  varint count, then each: u8 kind, varint pointer, f32 x, f32 y, varint index
//     changes: varint count, then each: varint channel (when it equals the number of channels
//              declared so far, a str with the new channel's name follows), u8 n (0 to 2), n f32
//     checkpoint: u64
//
//   str is a varint length and the bytes. Varints are 7 bits a byte, low bits first, at most ten
//   bytes.
#include "app/replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

constexpr char kMagic[8] = {'D', 'W', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kPreambleSize = 8 + 4 + 8 + 8 + 8;

enum FrameBits : uint64_t { kStep = 1, kEvents = 2, kChanges = 4, kCheckpoint = 8, kBits = 15 };

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}
void PutF64(std::string& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    PutU64(out, bits);
}
void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}
void PutStr(std::string& out, std::string_view s) {
    PutVarint(out, s.size());
    out.append(s);
}

// Reads fields off the bytes; the first failure sticks and names itself.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t left() const { return b_.size() - at_; }
    void Fail(const std::string& what) {
        if (error_.empty()) error_ = what;
    }

    uint8_t U8(const char* what) {
        if (!Need(1, what)) return 0;
        return static_cast<uint8_t>(b_[at_++]);
    }
    uint32_t U32(const char* what) {
        if (!Need(4, what)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(b_[at_++])) << (8 * i);
        return v;
    }
    uint64_t U64(const char* what) {
        if (!Need(8, what)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<uint8_t>(b_[at_++])) << (8 * i);
        return v;
    }
    float F32(const char* what) {
        uint32_t bits = U32(what);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double F64(const char* what) {
        uint64_t bits = U64(what);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    uint64_t Varint(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            uint8_t byte = U8(what);
            if (!ok()) return 0;
            if (shift == 63 && byte > 1) break;
            v |= uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return v;
        }
        Fail(std::string("a malformed number in ") + what);
        return 0;
    }
    // A count of items each at least `minBytes` long: more than the bytes left can hold is damage.
    uint64_t Count(const char* what, size_t minBytes) {
        uint64_t n = Varint(what);
        if (ok() && n > left() / minBytes) Fail(std::string("an impossible count of ") + what);
        return ok() ? n : 0;
    }
    std::string Str(const char* what) {
        uint64_t n = Varint(what);
        if (!ok()) return {};
        if (n > left()) {
            Fail(std::string("a length past the end in ") + what);
            return {};
        }
        std::string s(b_.substr(at_, n));
        at_ += n;
        return s;
    }

private:
    bool Need(size_t n, const char* what) {
        if (!ok()) return false;
        if (left() < n) {
            Fail(std::string("it ends inside ") + what);
            return false;
        }
        return true;
    }
    std::string_view b_;
    size_t at_ = 0;
    std::string error_;
};

bool Finite(float f) { return std::isfinite(f); }

// The engine's clock when the arena loaded, held to what a running game can have: a time scale
// of 0 (paused) to 1, less than a frame's worth of unstepped time, and times and counts a few
// years of play could reach. Anything else is damage; a huge time scale or accumulator would have
// the engine step its physics for ever.
constexpr double kMaxClockSeconds = 1e8;             // over three years
constexpr uint64_t kMaxClockCount = uint64_t(1) << 40;  // frames or physics steps
void CheckClock(Reader& in, const dw::Engine::Clock& c) {
    if (!in.ok()) return;
    auto seconds = [](double d) { return std::isfinite(d) && d >= 0 && d <= kMaxClockSeconds; };
    if (!seconds(c.time) || !seconds(c.realTime)) in.Fail("a clock time out of range");
    // The engine steps while a step's worth is left, so a tiny rounding below zero is normal.
    else if (!(c.accumulator >= -1e-6 && c.accumulator <= dw::Engine::kMaxDelta))
        in.Fail("a clock accumulator out of range");
    else if (!(c.timeScale >= 0 && c.timeScale <= 1)) in.Fail("a clock time scale out of range");
    else if (c.frame > kMaxClockCount || c.physicsSteps > kMaxClockCount) in.Fail("a clock count out of range");
}

bool ParseFrame(Reader& in, ReplayFrame& f, std::vector<std::string>& channels, float& step) {
    const uint64_t tag = in.Varint("a frame");
    if (tag >> 4) in.Fail("a frame with unknown parts");
    if (tag & kStep) {
        step = in.F32("a frame's step");
        if (in.ok() && !(Finite(step) && step > 0 && step <= 1)) in.Fail("a frame step that is not above 0 and at most 1 s");
    }
    f.delta = step;
    if (tag & kEvents) {
        const uint64_t n = in.Count("events", 11);
        f.events.resize(n);
        for (ReplayEvent& e : f.events) {
            const uint8_t kind = in.U8("an event");
            if (in.ok() && (kind < 1 || kind > kLastReplayEventKind)) in.Fail("an event of an unknown kind");
            e.kind = static_cast<ReplayEventKind>(kind);
            const uint64_t pointer = in.Varint("an event's pointer");
            e.at.x = in.F32("an event's point");
            e.at.y = in.F32("an event's point");
            const uint64_t index = in.Varint("an event's option");
            if (in.ok() && (pointer > 1000 || index > 1000000)) in.Fail("an event with an impossible pointer or option");
            if (in.ok() && !(Finite(e.at.x) && Finite(e.at.y))) in.Fail("an event at a point that is not a number");
            e.pointer = static_cast<uint32_t>(pointer);
            e.index = static_cast<uint32_t>(index);
        }
    }
    if (tag & kChanges) {
        const uint64_t n = in.Count("input changes", 2);
        f.changes.resize(n);
        for (ReplayChange& c : f.changes) {
            const uint64_t id = in.Varint("an input change");
            if (!in.ok()) return false;
            if (id == channels.size()) {
                std::string name = in.Str("a channel name");
                if (in.ok() && name.empty()) in.Fail("an input channel with no name");
                channels.push_back(std::move(name));
            } else if (id > channels.size()) {
                in.Fail("an input change on a channel never declared");
            }
            c.channel = static_cast<uint32_t>(id);
            c.value.n = in.U8("an input value");
            if (in.ok() && c.value.n > 2) in.Fail("an input value of more than two numbers");
            for (uint8_t i = 0; in.ok() && i < c.value.n; ++i) {
                c.value.v[i] = in.F32("an input value");
                if (in.ok() && !Finite(c.value.v[i])) in.Fail("an input value that is not a number");
            }
        }
    }
    if (tag & kCheckpoint) {
        f.hasCheckpoint = true;
        f.checkpoint = in.U64("a checkpoint");
    }
    return in.ok();
}

}  // namespace

uint64_t Fnv1a(std::string_view bytes, uint64_t h) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string EncodeReplayHead(const Replay& r, uint64_t frameCount) {
    std::string out;
    PutStr(out, r.gameVersion);
    PutU64(out, r.contentHash);
    PutStr(out, r.map);
    PutU64(out, r.seed);
    PutF64(out, r.timeLimit);
    PutVarint(out, (r.invulnerable ? 1u : 0u) | (r.complete ? 2u : 0u) | (r.seedAfterLoad ? 4u : 0u));
    PutF64(out, r.clock.time);
    PutF64(out, r.clock.realTime);
    PutF64(out, r.clock.accumulator);
    PutU64(out, r.clock.frame);
    PutU64(out, r.clock.physicsSteps);
    PutF32(out, r.clock.timeScale);
    for (int d : r.dress) PutVarint(out, static_cast<uint64_t>(std::max(d, 0)));
    PutVarint(out, r.prefs.size());
    for (const ReplayPref& p : r.prefs) {
        PutStr(out, p.key);
        out += static_cast<char>(p.kind);
        if (p.kind == ReplayPref::Int) {
            const int64_t v = p.intValue;
            PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
        } else if (p.kind == ReplayPref::Float) {
            PutF32(out, p.floatValue);
        } else {
            PutStr(out, p.stringValue);
        }
    }
    PutVarint(out, frameCount);
    return out;
}

void EncodeReplayFrame(const ReplayFrame& f, float previousStep, const std::vector<std::string>& channels,
                       uint32_t& declared, std::string& out) {
    uint64_t tag = f.delta != previousStep ? uint64_t(kStep) : 0;
    if (!f.events.empty()) tag |= kEvents;
    if (!f.changes.empty()) tag |= kChanges;
    if (f.hasCheckpoint) tag |= kCheckpoint;
    PutVarint(out, tag);
    if (tag & kStep) PutF32(out, f.delta);
    if (tag & kEvents) {
        PutVarint(out, f.events.size());
        for (const ReplayEvent& e : f.events) {
            out += static_cast<char>(e.kind);
            PutVarint(out, e.pointer);
            PutF32(out, e.at.x);
            PutF32(out, e.at.y);
            PutVarint(out, e.index);
        }
    }
    if (tag & kChanges) {
        PutVarint(out, f.changes.size());
        for (const ReplayChange& c : f.changes) {
            PutVarint(out, c.channel);
            if (c.channel == declared) {
                PutStr(out, channels[c.channel]);
                ++declared;
            }
            out += static_cast<char>(c.value.n);
            for (uint8_t i = 0; i < c.value.n; ++i) PutF32(out, c.value.v[i]);
        }
    }
    if (f.hasCheckpoint) PutU64(out, f.checkpoint);
}

void EncodeEmptyReplayFrames(uint64_t count, std::string& out) {
    if (count > 0) PutVarint(out, count << 4);
}

std::string SealReplay(const std::string& head, const std::string& frames, uint64_t framesHash) {
    std::string out(kMagic, sizeof kMagic);
    out.reserve(kPreambleSize + head.size() + frames.size());
    PutU32(out, kFormatVersion);
    PutU64(out, head.size() + frames.size());
    PutU64(out, head.size());
    PutU64(out, Fnv1a(head, framesHash));
    out += head;
    out += frames;
    return out;
}

std::string SealReplay(const std::string& head, const std::string& frames) {
    return SealReplay(head, frames, Fnv1a(frames));
}

std::string EncodeReplay(const Replay& r) {
    std::string frames;
    uint32_t declared = 0;
    // A frame with the step of the one before and nothing else goes into a run of empty frames.
    uint64_t run = 0;
    float step = -1;
    for (const ReplayFrame& f : r.frames) {
        if (f.delta == step && f.events.empty() && f.changes.empty() && !f.hasCheckpoint) {
            ++run;
            continue;
        }
        EncodeEmptyReplayFrames(run, frames);
        run = 0;
        EncodeReplayFrame(f, step, r.channels, declared, frames);
        step = f.delta;
    }
    EncodeEmptyReplayFrames(run, frames);
    return SealReplay(EncodeReplayHead(r, r.frames.size()), frames);
}

bool ParseReplay(std::string_view bytes, Replay& out, std::string& error) {
    out = Replay{};
    if (bytes.size() < sizeof kMagic || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        error = "not a replay file";
        return false;
    }
    Reader pre(bytes.substr(sizeof kMagic));
    const uint32_t version = pre.U32("the format version");
    if (pre.ok() && version != kFormatVersion) {
        error = "replay format version " + std::to_string(version) + ", this game reads version " +
                std::to_string(kFormatVersion);
        return false;
    }
    const uint64_t length = pre.U64("the header");
    const uint64_t headLength = pre.U64("the header");
    const uint64_t hash = pre.U64("the header");
    if (!pre.ok()) {
        error = "replay file is cut short (" + pre.error() + ")";
        return false;
    }
    const uint64_t have = bytes.size() - kPreambleSize;
    if (have < length) {
        error = "replay file is cut short (" + std::to_string(have) + " of " + std::to_string(length) + " bytes)";
        return false;
    }
    if (have > length) {
        error = "replay file is damaged (" + std::to_string(have - length) + " bytes past its end)";
        return false;
    }
    const std::string_view body = bytes.substr(kPreambleSize);
    if (headLength > length) {
        error = "replay file is damaged (its header says it is longer than the file)";
        return false;
    }
    if (Fnv1a(body.substr(0, headLength), Fnv1a(body.substr(headLength))) != hash) {
        error = "replay file is damaged (its checksum does not match)";
        return false;
    }

    Reader in(body);
    out.gameVersion = in.Str("the game version");
    out.contentHash = in.U64("the content hash");
    out.map = in.Str("the map");
    out.seed = in.U64("the seed");
    out.timeLimit = in.F64("the time limit");
    if (in.ok() && !(std::isfinite(out.timeLimit) && out.timeLimit >= 0)) in.Fail("a time limit that is not a number of seconds");
    const uint64_t flags = in.Varint("the flags");
    if (in.ok() && flags > 7) in.Fail("unknown flags");
    out.invulnerable = flags & 1;
    out.complete = flags & 2;
    out.seedAfterLoad = flags & 4;
    out.clock.time = in.F64("the clock");
    out.clock.realTime = in.F64("the clock");
    out.clock.accumulator = in.F64("the clock");
    out.clock.frame = in.U64("the clock");
    out.clock.physicsSteps = in.U64("the clock");
    out.clock.timeScale = in.F32("the clock");
    CheckClock(in, out.clock);
    for (int& d : out.dress) {
        const uint64_t v = in.Varint("the dress");
        if (in.ok() && v > 1000) in.Fail("a dress out of range");
        d = static_cast<int>(v);
    }
    const uint64_t prefCount = in.Count("preferences", 3);
    out.prefs.resize(prefCount);
    for (ReplayPref& p : out.prefs) {
        p.key = in.Str("a preference");
        const uint8_t kind = in.U8("a preference");
        if (in.ok() && kind > ReplayPref::String) in.Fail("a preference of an unknown kind");
        p.kind = static_cast<ReplayPref::Kind>(kind);
        if (p.kind == ReplayPref::Int) {
            const uint64_t z = in.Varint("a preference");
            const int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
            if (in.ok() && (v < INT32_MIN || v > INT32_MAX)) in.Fail("a preference out of range");
            p.intValue = static_cast<int>(v);
        } else if (p.kind == ReplayPref::Float) {
            p.floatValue = in.F32("a preference");
        } else {
            p.stringValue = in.Str("a preference");
        }
    }
    const uint64_t frameCount = in.Varint("the frame count");
    if (in.ok() && frameCount > kMaxReplayFrames) in.Fail("more frames than a match can have");
    float step = 0;
    bool stepSet = false;
    while (in.ok() && in.left() > 0 && out.frames.size() < frameCount) {
        // A run of empty frames: peek at the tag without consuming the frame it may start.
        Reader peek = in;
        const uint64_t tag = peek.Varint("a frame");
        if (peek.ok() && (tag & kBits) == 0) {
            const uint64_t run = tag >> 4;
            in = peek;
            if (run == 0 || run > frameCount - out.frames.size()) in.Fail("a run of empty frames past the frame count");
            else if (!stepSet) in.Fail("empty frames before any frame step");
            else out.frames.resize(out.frames.size() + run, ReplayFrame{step, {}, {}, false, 0});
            continue;
        }
        if (peek.ok() && !(tag & kStep) && !stepSet) {
            in.Fail("a frame before any frame step");
            break;
        }
        ReplayFrame f;
        if (!ParseFrame(in, f, out.channels, step)) break;
        stepSet = true;
        out.frames.push_back(std::move(f));
    }
    if (in.ok() && out.frames.size() != frameCount)
        in.Fail(std::to_string(out.frames.size()) + " frames where it says " + std::to_string(frameCount));
    if (in.ok() && in.left() > 0) in.Fail("bytes after the last frame");
    if (!in.ok()) {
        error = "replay file is damaged (" + in.error() + ")";
        return false;
    }
    return true;
}

bool ReplayFits(const Replay& r, uint64_t contentHash, std::string& error) {
    if (r.gameVersion != kGameVersion) {
        error = "replay was recorded by deadwave " + r.gameVersion + ", this is deadwave " + kGameVersion;
        return false;
    }
    if (r.contentHash != contentHash) {
        error = "replay was recorded with other content (content hash differs)";
        return false;
    }
    return true;
}
