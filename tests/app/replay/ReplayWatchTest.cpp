// Watching a replay: paced by real time at each speed, paused, skipped to a wave, and played to
// its end the way it was recorded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MatchStatics.h"
#include "ReplayFixture.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayWatch.h"
#include "match/ScoreManager.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

using ReplayWatchTest = ReplayFixture;

TEST_F(ReplayWatchTest, WindowFramesRunTheRecordedFramesAtTheChosenSpeed) {
    // The camp golden steps 1/60 s a frame: 120 window frames of 1/60 s hold 120 of its frames at 1x.
    const struct {
        float speed;
        bool paused;
        uint64_t frames;
    } cases[] = {{0.5f, false, 60}, {1, false, 120}, {2, false, 240}, {4, false, 480}, {1, true, 0}};
    for (const auto& c : cases) {
        matchstatics::ResetArenaStatics();
        dw::Engine engine;
        ReplayWatch watch(engine, Golden("camp"));
        std::string error;
        ASSERT_TRUE(watch.Start(error)) << error;
        watch.SetSpeed(c.speed);
        if (c.paused) watch.TogglePause();
        for (int i = 0; i < 120; ++i) watch.Frame(1.0 / 60);
        // One frame either way: the real seconds and the steps are floats of different sizes.
        EXPECT_NEAR(static_cast<double>(watch.frame()), static_cast<double>(c.frames), 1.0) << c.speed;
    }
}

// A frame recorded during a stall (longer than the time a watch may owe) still plays, once the
// most that may be owed has passed, and the frames after it go on at the usual pace.
TEST_F(ReplayWatchTest, AFrameRecordedInAStallDoesNotStopTheWatch) {
    matchstatics::ResetArenaStatics();
    dw::Engine engine;
    Replay replay = Golden("camp");
    ASSERT_GT(replay.frames.size(), 100u);
    replay.frames[2].delta = 0.4f;
    ReplayWatch watch(engine, std::move(replay));
    std::string error;
    ASSERT_TRUE(watch.Start(error)) << error;
    for (int i = 0; i < 120; ++i) watch.Frame(1.0 / 60);
    // Two frames, about 0.25 s waiting on the long one, then the rest of the 2 s at 1/60 s each.
    EXPECT_GT(watch.frame(), 90u);
}

TEST_F(ReplayWatchTest, KeysAndTheBarsButtonsSteerIt) {
    dw::Engine engine;
    ReplayWatch watch(engine, Golden("frenzy"));
    std::string error;
    ASSERT_TRUE(watch.Start(error)) << error;
    EXPECT_TRUE(watch.Key("3"));
    EXPECT_EQ(watch.speed(), 2.0f);
    EXPECT_FALSE(watch.Key("q"));

    EXPECT_TRUE(watch.Key("n"));
    EXPECT_EQ(watch.wave(), 2);
    const uint64_t atWaveTwo = watch.frame();
    EXPECT_GT(atWaveTwo, 1000u);
    watch.SkipToWave(5);
    EXPECT_EQ(watch.wave(), 5);
    EXPECT_FALSE(watch.done());

    // The bar's pause button, found where it is drawn; a press beside the bar does nothing.
    const dw::SceneObject* pause = engine.Find("Replay Bar/Pause");
    ASSERT_NE(pause, nullptr);
    const dw::Vec2 at = engine.system<dw::UiWorld>()->RectOf(*pause->Get<dw::RectPlacement>()).center();
    EXPECT_TRUE(watch.Press(at.x, at.y));
    EXPECT_TRUE(watch.paused());
    EXPECT_FALSE(watch.Press(640, 400));
    EXPECT_TRUE(watch.paused());
    EXPECT_NE(watch.Status().find("paused"), std::string::npos) << watch.Status();
}

// On a touch screen the bar's buttons are a fingertip or more, Quit is one of them, and the
// keyboard's line goes; back on the keyboard the bar is as it was and Quit is gone.
TEST_F(ReplayWatchTest, OnATouchScreenTheBarIsFingertipButtonsWithAQuit) {
    dw::Engine engine;
    ReplayWatch watch(engine, Golden("camp"));
    std::string error;
    ASSERT_TRUE(watch.Start(error)) << error;
    const auto* ui = engine.system<dw::UiWorld>();
    const auto rect = [&](const char* name) {
        const dw::SceneObject* o = engine.Find(std::string("Replay Bar/") + name);
        return o ? ui->RectOf(*o->Get<dw::RectPlacement>()) : dw::ScreenRect{};
    };
    const std::string keys = "Space pause, 1-4 speed, N next wave, Esc quit";
    EXPECT_EQ(engine.Find("Replay Bar/Quit"), nullptr) << "hidden on the keyboard's bar";
    EXPECT_NE(watch.Status().find(keys), std::string::npos);

    watch.SetTouch(true, 96);
    watch.Frame(0);
    for (const char* name : {"Pause", "0.5x", "1x", "2x", "4x", "Next wave", "Quit"}) {
        const dw::ScreenRect r = rect(name);
        EXPECT_GE(r.size().x, 96) << name;
        EXPECT_GE(r.size().y, 96) << name;
        EXPECT_GE(r.min.x, 0) << name;
        EXPECT_LE(r.max.x, ui->screenSize().x) << name;
    }
    EXPECT_LT(rect("Pause").max.x, rect("0.5x").min.x) << "side by side, not over each other";
    EXPECT_EQ(watch.Status().find(keys), std::string::npos) << watch.Status();
    EXPECT_FALSE(watch.quitPressed());
    EXPECT_TRUE(watch.Press(rect("Quit").center().x, rect("Quit").center().y));
    EXPECT_TRUE(watch.quitPressed());

    watch.SetTouch(false, 96);
    watch.Frame(0);
    EXPECT_EQ(engine.Find("Replay Bar/Quit"), nullptr);
    EXPECT_NE(watch.Status().find(keys), std::string::npos);
    EXPECT_FLOAT_EQ(rect("Pause").size().y, 44);
}

// An invulnerable match with a frenzy wave, watched to its end, comes out as recorded.
TEST_F(ReplayWatchTest, WatchedToTheEndItComesOutAsRecorded) {
    dw::Engine engine;
    ReplayWatch watch(engine, Golden("frenzy"));
    std::string error;
    ASSERT_TRUE(watch.Start(error)) << error;
    for (int i = 0; i < 100000 && !watch.done(); ++i) watch.Frame(1.0 / 15);
    ASSERT_TRUE(watch.done());
    EXPECT_EQ(watch.Status().find("diverges"), std::string::npos) << watch.Status();
    ASSERT_NE(ScoreManager::Instance.get(), nullptr);
    const auto recorded = nlohmann::json::parse(Slurp(std::filesystem::path(DEADWAVE_SOURCE_DIR) / "tests/data/replays/frenzy.json"));
    EXPECT_EQ(ScoreManager::Instance->GetCurrentScore(), recorded["score"].get<int>());
}

// The window watches best runs in the engine that has played matches before: what those matches
// left behind (the game's statics, a paused time scale, the engine's pools) must not change what
// the watched match does.
TEST_F(ReplayWatchTest, AWatchAfterOtherMatchesInTheSameEngineComesOutAsRecorded) {
    dw::Engine engine;
    for (const char* name : {"death", "camp", "camp"}) {
        ReplayWatch watch(engine, Golden(name));
        std::string error;
        ASSERT_TRUE(watch.Start(error)) << error;
        for (int i = 0; i < 100000 && !watch.done(); ++i) watch.Frame(1.0 / 15);
        ASSERT_TRUE(watch.done()) << name;
        EXPECT_GT(watch.frame(), 1000u) << name;
        EXPECT_EQ(watch.Status().find("diverges"), std::string::npos) << name << ": " << watch.Status();
    }
}
