// The replay file: what is written reads back the same, and every damaged or foreign file is
// refused with a line that says which.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/replay/ReplayFile.h"
#include "ScratchPath.h"

namespace {

Replay Sample() {
    Replay r;
    r.contentHash = 0x1234567890abcdefull;
    r.map = "Camp";
    r.seed = 99;
    r.timeLimit = 12.5;
    r.invulnerable = true;
    r.complete = true;
    r.seedAfterLoad = true;
    r.clock = {301.5, 320.25, 0.0125, 18000, 15075, 0};
    r.dress[0] = 2, r.dress[3] = 5;
    r.prefs = {{"Camp", ReplayPref::Int, -7, 0, ""}, {"MusicVolume", ReplayPref::Float, 0, 0.25f, ""},
               {"Name", ReplayPref::String, 0, 0, "Zed"}};
    r.channels = {"screen", "k:w", "s:Camp:Canvas UI/Controls/MoveStick"};
    ReplayFrame first{1.0f / 60, {}, {{0, {2, {1280, 720}}}, {1, {1, {1, 0}}}}, false, 0};
    ReplayFrame click{1.0f / 60, {{ReplayEventKind::PointerDown, 3, {10.5f, 20}, 0}, {ReplayEventKind::ChooseOption, 0, {1, 2}, 4}},
                      {{2, {2, {0.5f, -1}}}, {1, {}}}, false, 0};
    ReplayFrame empty{1.0f / 60, {}, {}, false, 0};
    ReplayFrame slower{0.05f, {}, {}, true, 0xfeedfacecafebeefull};
    r.frames = {first, click, empty, empty, empty, slower, {0.05f, {}, {}, false, 0}};
    return r;
}

std::string Refuse(const std::string& bytes) {
    Replay r;
    std::string error;
    EXPECT_FALSE(ParseReplay(bytes, r, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return error;
}

}  // namespace

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    const Replay in = Sample();
    Replay out;
    std::string error;
    ASSERT_TRUE(ParseReplay(EncodeReplay(in), out, error)) << error;
    EXPECT_EQ(out.gameVersion, kGameVersion);
    EXPECT_EQ(out.contentHash, in.contentHash);
    EXPECT_EQ(out.map, "Camp");
    EXPECT_EQ(out.seed, 99u);
    EXPECT_EQ(out.timeLimit, 12.5);
    EXPECT_TRUE(out.invulnerable);
    EXPECT_TRUE(out.complete);
    EXPECT_TRUE(out.seedAfterLoad);
    EXPECT_EQ(out.clock.time, 301.5);
    EXPECT_EQ(out.clock.realTime, 320.25);
    EXPECT_EQ(out.clock.accumulator, 0.0125);
    EXPECT_EQ(out.clock.frame, 18000u);
    EXPECT_EQ(out.clock.physicsSteps, 15075u);
    EXPECT_EQ(out.clock.timeScale, 0.0f);
    EXPECT_EQ(out.dress[0], 2);
    EXPECT_EQ(out.dress[3], 5);
    ASSERT_EQ(out.prefs.size(), 3u);
    EXPECT_EQ(out.prefs[0].intValue, -7);
    EXPECT_EQ(out.prefs[1].floatValue, 0.25f);
    EXPECT_EQ(out.prefs[2].stringValue, "Zed");
    EXPECT_EQ(out.channels, in.channels);
    ASSERT_EQ(out.frames.size(), in.frames.size());
    for (size_t i = 0; i < in.frames.size(); ++i) {
        const ReplayFrame &a = in.frames[i], &b = out.frames[i];
        EXPECT_EQ(a.delta, b.delta) << "frame " << i;
        EXPECT_EQ(a.hasCheckpoint, b.hasCheckpoint) << "frame " << i;
        EXPECT_EQ(a.checkpoint, b.checkpoint) << "frame " << i;
        ASSERT_EQ(a.changes.size(), b.changes.size()) << "frame " << i;
        for (size_t c = 0; c < a.changes.size(); ++c) {
            EXPECT_EQ(a.changes[c].channel, b.changes[c].channel);
            EXPECT_TRUE(a.changes[c].value == b.changes[c].value);
        }
        ASSERT_EQ(a.events.size(), b.events.size()) << "frame " << i;
        for (size_t e = 0; e < a.events.size(); ++e) {
            EXPECT_EQ(a.events[e].kind, b.events[e].kind);
            EXPECT_EQ(a.events[e].pointer, b.events[e].pointer);
            EXPECT_EQ(a.events[e].at, b.events[e].at);
            EXPECT_EQ(a.events[e].index, b.events[e].index);
        }
    }
}

TEST(ReplayFile, FramesThatHoldNothingCostLittle) {
    Replay r = Sample();
    const size_t before = EncodeReplay(r).size();
    r.frames.resize(r.frames.size() + 100000, r.frames.back());
    EXPECT_LT(EncodeReplay(r).size(), before + 8);
}

TEST(ReplayFile, EveryShortenedFileIsRefused) {
    const std::string file = EncodeReplay(Sample());
    for (size_t n = 0; n < file.size(); ++n) {
        const std::string error = Refuse(file.substr(0, n));
        if (n >= 12) {
            EXPECT_NE(error.find("cut short"), std::string::npos) << n << ": " << error;
        }
    }
}

TEST(ReplayFile, EveryFlippedBitIsRefused) {
    const std::string file = EncodeReplay(Sample());
    for (size_t byte = 0; byte < file.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = file;
            bad[byte] = static_cast<char>(bad[byte] ^ (1 << bit));
            const std::string error = Refuse(bad);
            // The lengths may come out shorter or longer than the file; everything else is damage.
            const char* expected = byte < 8 ? "not a replay" : byte < 12 ? "format version" : byte < 28 ? "" : "damaged";
            EXPECT_NE(error.find(expected), std::string::npos) << byte << "." << bit << ": " << error;
        }
}

TEST(ReplayFile, ForeignAndWrongFilesSayWhich) {
    const std::string file = EncodeReplay(Sample());
    std::string version = file;
    version[8] = 2;
    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {"", "not a replay"},
        {"{\"values\": {}}", "not a replay"},
        {version, "replay format version 2, this game reads version 1"},
        {file + "x", "past its end"},
    };
    for (const Case& c : cases) EXPECT_NE(Refuse(c.bytes).find(c.says), std::string::npos) << c.says;
}

// Bodies with a good checksum whose fields make no sense: written by something else, not by us.
TEST(ReplayFile, NonsenseInsideASoundFileIsRefused) {
    Replay head = Sample();
    const std::string base = EncodeReplayHead(head, 1);
    auto frame = [](std::initializer_list<int> bytes) {
        std::string s;
        for (int b : bytes) s += static_cast<char>(b);
        return s;
    };
    const std::string step60 = frame({0x55, 0x55, 0x55, 0x3c});  // f32 bits of about 0.013
    const struct Case {
        std::string body;
        const char* says;
    } cases[] = {
        {base + frame({0x01, 0, 0, 0, 0}), "frame step"},                                // a step of 0
        {base + frame({0x01, 0, 0, 0xc0, 0x7f}), "frame step"},                          // NaN
        {base + frame({0x10}), "before any frame step"},                                 // empty run first
        {base + frame({0x05}) + step60 + frame({1, 5, 0}), "never declared"},               // channel 5 of none
        {base + frame({0x05}) + step60 + frame({1, 0, 0}), "no name"},                   // unnamed channel
        {base + frame({0x05}) + step60 + frame({1, 0, 1, 'k', 3}), "more than two"},     // 3 numbers
        {base + frame({0x03}) + step60 + frame({1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "unknown kind"},
        {base + frame({0x03}) + step60 + frame({100}), "impossible count"},
        {base + frame({0x21}) + step60, "unknown parts"},
        {base, "0 frames where it says 1"},
        {base + frame({0x01}) + step60 + frame({0x01}) + step60, "bytes after the last frame"},
        {EncodeReplayHead(head, uint64_t(1) << 40), "more frames"},
    };
    for (const Case& c : cases) {
        const std::string error = Refuse(SealReplay(c.body, ""));
        EXPECT_NE(error.find(c.says), std::string::npos) << c.says << ": " << error;
    }
}

// A clock the game could never have had is damage: a huge time scale or accumulator would have
// the engine step its physics for ever when the replay is played or watched.
TEST(ReplayFile, ClockOutsideWhatTheGameMakesIsRefused) {
    const struct Case {
        dw::Engine::Clock clock;
        const char* says;
    } cases[] = {
        {{0, 0, 0, 0, 0, 3e38f}, "clock time scale"},
        {{0, 0, 0, 0, 0, 1.5f}, "clock time scale"},
        {{0, 0, 0, 0, 0, -0.0001f}, "clock time scale"},
        {{0, 0, 1e9, 0, 0, 1}, "clock accumulator"},
        {{0, 0, 0.5, 0, 0, 1}, "clock accumulator"},
        {{0, 0, -0.01, 0, 0, 1}, "clock accumulator"},
        {{1e300, 1e300, 0, 0, 0, 1}, "clock time out"},
        {{5, -1, 0, 0, 0, 1}, "clock time out"},
        {{NAN, 0, 0, 0, 0, 1}, "clock time out"},
        {{0, 0, 0, UINT64_MAX, 0, 1}, "clock count"},
        {{0, 0, 0, 0, UINT64_MAX, 1}, "clock count"},
    };
    for (const Case& c : cases) {
        Replay r = Sample();
        r.clock = c.clock;
        const std::string error = Refuse(EncodeReplay(r));
        EXPECT_NE(error.find("replay file is damaged (a " + std::string(c.says)), std::string::npos) << c.says << ": " << error;
    }
    // The edges a running game reaches still read.
    Replay r = Sample(), out;
    std::string error;
    for (dw::Engine::Clock edge : {dw::Engine::Clock{0, 0, 0, 0, 0, 0}, dw::Engine::Clock{1e7, 1e7, 0.0199, 600000000, 500000000, 1},
                                   dw::Engine::Clock{3, 4, -1e-9, 2, 1, 1}}) {
        r.clock = edge;
        EXPECT_TRUE(ParseReplay(EncodeReplay(r), out, error)) << error;
    }
}

TEST(ReplayFile, OtherGameVersionOrContentDoesNotFit) {
    Replay r = Sample();
    std::string error;
    EXPECT_TRUE(ReplayFits(r, r.contentHash, error)) << error;
    EXPECT_FALSE(ReplayFits(r, r.contentHash + 1, error));
    EXPECT_NE(error.find("other content"), std::string::npos) << error;
    r.gameVersion = "0.0.9";
    EXPECT_FALSE(ReplayFits(r, r.contentHash, error));
    EXPECT_NE(error.find("recorded by deadwave 0.0.9"), std::string::npos) << error;
}

// A replay is judged by its size before it is read: a 2 GB file is refused at once, not after
// seconds of reading and gigabytes of memory.
TEST(ReplayFile, FilePastTheSizeLimitIsRefusedUnread) {
    const std::string file = ScratchPath("huge.dwr").string();
    {
        std::ofstream out(file);
        out << "DWREPLAY";
    }
    std::filesystem::resize_file(file, uint64_t(1) << 30);  // 1 GB, sparse: the browser build's file calls stop below 2 GB
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(file, bytes, error));
    EXPECT_NE(error.find("it is 1073741824 bytes, more than the 268435456"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    std::filesystem::remove(file);
}
