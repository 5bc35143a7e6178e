// The window's keeping of replays: a match started from the menu is recorded from its arena's
// load and plays back as it went; the folder keeps the last matches and each map's best run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostOnly.h"
#include "MatchStatics.h"
#include "ReplayFixture.h"
#include "app/run/Autoplay.h"
#include "app/run/MatchRunner.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayKeeper.h"
#include "app/replay/ReplayPlayer.h"
#include "match/ScoreManager.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

namespace fs = std::filesystem;

namespace {

class ReplayKeeperTest : public ReplayFixture {
protected:
    // One frame as the window runs it.
    static void Frame(dw::Engine& engine, ReplayKeeper& keeper, double seconds = 1.0 / 60) {
        const float step = ReplayableStep(seconds);
        keeper.BeforeFrame(step);
        engine.StepFrame(step);
        keeper.AfterFrame();
    }
    static bool PressStart(dw::Engine& engine) {
        dw::SceneObject* start = engine.Find("Canvas UI/Start Screen/Start");
        auto* ui = engine.system<dw::UiWorld>();
        return start && ui->Click(ui->RectOf(*start->Get<dw::RectPlacement>()).center());
    }
    std::vector<std::string> Kept(const char* prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_ / "replays"))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

TEST_F(ReplayKeeperTest, AMatchStartedFromTheMenuIsKeptAndPlaysBackAsItWent) {
    int score = 0;
    {
        dw::PrefStore prefs((dir_ / "prefs.json").string());
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        engine.random().Seed(77);
        ReplayKeeper keeper(engine, ReplayKeeper::FolderBeside(prefs.Path()), (dir_ / "asked.dwr").string(), 42);
        auto* scenes = engine.system<dw::SceneManager>();
        ASSERT_TRUE(scenes->LoadSceneNow(0));
        // Time goes by in the menu, then the arena loads over frames as the map page loads it.
        for (int i = 0; i < 90; ++i) Frame(engine, keeper);
        EXPECT_FALSE(keeper.recording());
        auto load = scenes->LoadSceneAsync(3);
        for (int i = 0; i < 20 && !load->isDone(); ++i) Frame(engine, keeper);
        ASSERT_TRUE(keeper.recording());
        ASSERT_GT(engine.timePrecise(), 1.0);
        for (int i = 0; i < 30; ++i) Frame(engine, keeper);
        ASSERT_TRUE(PressStart(engine));
        // The bot plays a while, then the character stands until the zombies end the match.
        AutoplayBot bot(engine);
        for (int i = 0; i < 20 * 60; ++i) {
            bot.Update();
            Frame(engine, keeper);
        }
        for (int i = 0; i < 300 * 60 && keeper.recording(); ++i) Frame(engine, keeper);
        ASSERT_FALSE(keeper.recording()) << "the match ended";
        ASSERT_NE(ScoreManager::Instance.get(), nullptr);
        score = ScoreManager::Instance->GetCurrentScore();
        ASSERT_GT(score, 0);
    }
    const auto matches = Kept("match-");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_NE(matches[0].find("-gas-station.dwr"), std::string::npos) << matches[0];
    EXPECT_EQ(Kept("best-"), std::vector<std::string>{"best-gas-station.dwr"});
    const Replay replay = Read(dir_ / "replays" / matches[0]);
    EXPECT_TRUE(replay.complete);
    EXPECT_TRUE(replay.seedAfterLoad);
    EXPECT_GT(replay.clock.time, 1.0);
    EXPECT_EQ(replay.contentHash, 42u);
    EXPECT_EQ(Read(dir_ / "asked.dwr").frames.size(), replay.frames.size());

    std::string divergence;
    const MatchReport played = Play(replay, &divergence);
    EXPECT_EQ(divergence, "");
    EXPECT_EQ(played.result, "died");
    EXPECT_EQ(played.score, score);
    EXPECT_EQ(played.bestScoreBefore, 0);
}

// The command line's match in the window (--autoplay --invulnerable --time-limit): the bot's runner
// steps the first frame and presses the start control itself, and the window's clock may give a
// frame no time or a stall; the kept replay still plays back as the match went.
TEST_F(ReplayKeeperTest, TheBotsMatchInTheWindowIsKeptWithItsOptionsFromItsFirstFrame) {
    MatchReport live;
    {
        dw::PrefStore prefs((dir_ / "prefs.json").string());
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        engine.random().Seed(31);
        ReplayKeeper keeper(engine, ReplayKeeper::FolderBeside(prefs.Path()), "", 42);
        RunOptions o;
        o.map = "Camp";
        o.autoplay = o.invulnerable = true;
        o.timeLimit = 30;
        MatchRunner runner(o, engine);
        keeper.SetMatchOptions(o.invulnerable, o.timeLimit);
        runner.SetFrameHooks([&](float delta) { keeper.BeforeFrame(delta); }, [&] { keeper.AfterFrame(); });
        std::string error;
        ASSERT_TRUE(runner.Start(error)) << error;
        for (int i = 0; i < 100000; ++i) {
            runner.BeforeFrame();
            Frame(engine, keeper, i == 100 ? 0.0 : i == 200 ? 5.0 : 1.0 / 60);
            if (!runner.AfterFrame()) break;
        }
        live = runner.Finish();
        ASSERT_EQ(live.result, "time_limit");
        ASSERT_GT(live.kills, 0);
    }
    const auto matches = Kept("match-");
    ASSERT_EQ(matches.size(), 1u);
    const Replay replay = Read(dir_ / "replays" / matches[0]);
    EXPECT_TRUE(replay.invulnerable);
    EXPECT_EQ(replay.timeLimit, 30);
    std::string divergence;
    const MatchReport played = Play(replay, &divergence);
    EXPECT_EQ(divergence, "");
    EXPECT_EQ(played.frames, live.frames);
    EXPECT_EQ(played.gameSeconds, live.gameSeconds);
    EXPECT_EQ(played.score, live.score);
    EXPECT_EQ(played.kills, live.kills);
    EXPECT_EQ(played.shots, live.shots);
    EXPECT_EQ(played.texts, live.texts);
}

TEST_F(ReplayKeeperTest, TheFolderKeepsTheLastMatchesAndNoBestWithoutAnEnd) {
    {
        dw::PrefStore prefs((dir_ / "prefs.json").string());
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        ReplayKeeper keeper(engine, ReplayKeeper::FolderBeside(prefs.Path()), "", 1);
        auto* scenes = engine.system<dw::SceneManager>();
        // Restarts: each load of an arena ends the match before it, cut off.
        for (int match = 0; match < ReplayKeeper::kKeepLast + 3; ++match) {
            ASSERT_TRUE(scenes->LoadSceneNow(1 + match % 3));
            for (int i = 0; i < 5; ++i) Frame(engine, keeper);
        }
    }
    const auto matches = Kept("match-");
    ASSERT_EQ(matches.size(), static_cast<size_t>(ReplayKeeper::kKeepLast));
    EXPECT_TRUE(Kept("best-").empty());
    for (const auto& m : matches) {
        const Replay r = Read(dir_ / "replays" / m);
        EXPECT_FALSE(r.complete) << m;
        EXPECT_EQ(r.frames.size(), 5u) << m;
    }
    // The three oldest went; the names keep the order the matches began in (the last one was in Camp).
    EXPECT_NE(matches.back().find("-camp.dwr"), std::string::npos) << matches.back();
    EXPECT_NE(matches.front().find("-parking-lot.dwr"), std::string::npos) << matches.front();
}

// The temporary files of replay writes that a crash cut short are swept when the keeper starts:
// the replays folder's and the --record file's, once a minute old, and nothing else.
TEST_F(ReplayKeeperTest, TemporaryFilesLeftByACrashAreSweptAtStart) {
    // Under node the WebAssembly C library sets a file's time in the wrong unit, so no file can
    // be aged there.
    SKIP_WITHOUT_HOST_FILES();
    const fs::path folder = dir_ / "replays";
    fs::create_directories(folder);
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    auto make = [&](const fs::path& p, bool aged) {
        std::ofstream(p) << "partial";
        if (aged) fs::last_write_time(p, old);
    };
    make(folder / "match-20270101-120000-00-camp.dwr.tmp-AbC123", true);
    make(folder / "best-camp.dwr.tmp-XyZ789", true);
    make(folder / "match-20270101-120001-00-camp.dwr.tmp-NoW000", false);  // a write going on now
    make(folder / "notes.txt.tmp-Keep00", true);                           // not a replay's
    make(folder / "best-camp.dwr", true);
    make(dir_ / "asked.dwr.tmp-Old111", true);
    make(dir_ / "other.dwr.tmp-Old222", true);  // beside the --record file, but not its own
    {
        dw::Engine engine;
        ReplayKeeper keeper(engine, folder.string(), (dir_ / "asked.dwr").string(), 42);
    }
    std::vector<std::string> left;
    for (const fs::path& d : {folder, dir_})
        for (const auto& e : fs::directory_iterator(d))
            if (e.is_regular_file()) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"best-camp.dwr", "match-20270101-120001-00-camp.dwr.tmp-NoW000",
                                              "notes.txt.tmp-Keep00", "other.dwr.tmp-Old222"}));
}

// Reading the content folder for its hash is left until a match begins, and done once.
TEST_F(ReplayKeeperTest, TheContentHashIsWorkedOutOnceWhenTheFirstArenaLoads) {
    int asked = 0;
    {
        dw::Engine engine;
        ReplayKeeper keeper(engine, (dir_ / "replays").string(), "", [&asked] {
            ++asked;
            return uint64_t{4242};
        });
        auto* scenes = engine.system<dw::SceneManager>();
        ASSERT_TRUE(scenes->LoadSceneNow(0));
        for (int i = 0; i < 10; ++i) Frame(engine, keeper);
        EXPECT_EQ(asked, 0) << "the menu needs no hash";
        for (int arena : {1, 2}) {
            ASSERT_TRUE(scenes->LoadSceneNow(arena));
            for (int i = 0; i < 10; ++i) Frame(engine, keeper);
            EXPECT_TRUE(keeper.recording());
        }
        EXPECT_EQ(asked, 1);
    }
    const std::vector<std::string> kept = Kept("match-");
    ASSERT_EQ(kept.size(), 2u);
    for (const std::string& name : kept) {
        std::string bytes, error;
        ASSERT_TRUE(ReadWholeFile((dir_ / "replays" / name).string(), bytes, error)) << error;
        Replay replay;
        ASSERT_TRUE(ParseReplay(bytes, replay, error)) << error;
        EXPECT_EQ(replay.contentHash, 4242u) << name;
    }
}
