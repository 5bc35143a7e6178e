#pragma once
// What the replay tests share: the shipped content, the arena statics cleared around each test, a
// folder of the test's own (ctest runs tests side by side), and reading and playing a replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "MatchStatics.h"
#include "app/run/MatchRunner.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayPlayer.h"
#include "platform/content/Assets.h"

class ReplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process too: two suites running at once (the desktop's and the WebAssembly one, or
        // two work trees) must not clear each other's folders.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("deadwave-replay-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/content");
        matchstatics::ResetArenaStatics();
    }
    void TearDown() override {
        matchstatics::ResetArenaStatics();
        dw::Assets::SetContentRoot(previousRoot_);
    }

    static std::string Slurp(const std::filesystem::path& p) {
        std::string bytes, error;
        EXPECT_TRUE(ReadWholeFile(p.string(), bytes, error)) << error;
        return bytes;
    }
    static Replay Parse(const std::string& bytes) {
        Replay r;
        std::string error;
        EXPECT_TRUE(ParseReplay(bytes, r, error)) << error;
        return r;
    }
    static Replay Read(const std::filesystem::path& p) { return Parse(Slurp(p)); }
    static Replay Golden(const std::string& name) {
        return Read(std::filesystem::path(DEADWAVE_SOURCE_DIR) / "tests/data/replays" / (name + ".dwr"));
    }

    // Plays `replay` headless; `divergence` gets the line saying where it left the recording, or "".
    static MatchReport Play(const Replay& replay, std::string* divergence = nullptr) {
        matchstatics::ResetArenaStatics();
        RunOptions o;
        o.headless = true;
        MatchRunner runner(o);
        runner.SetReplay(&replay);
        std::string error;
        EXPECT_TRUE(runner.Start(error)) << error;
        while (runner.Step()) {
        }
        MatchReport report = runner.Finish();
        if (divergence) *divergence = runner.divergence() ? DivergenceText(*runner.divergence()) : "";
        return report;
    }

    std::filesystem::path dir_;
    std::string previousRoot_;
};
