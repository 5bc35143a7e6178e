// Recorded matches played again: the same report, the frame where a changed game leaves the
// recording, the golden replays kept in tests/data/replays, and the command line's replay mode.
#include <gtest/gtest.h>

#include "HostOnly.h"
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ReplayFixture.h"
#include "app/run/MatchRunner.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayInput.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayRecorder.h"
#include "app/replay/ReplayState.h"
#include "app/window/WindowControls.h"
#include "match/PauseMenu.h"
#include "platform/content/Assets.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/store/PrefStore.h"
#include "platform/content/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kGoldenDir = fs::path(DEADWAVE_SOURCE_DIR) / "tests/data/replays";

// The report without its wall-clock figures, which differ from run to run.
Json Outcome(const MatchReport& r) {
    Json j = Json::parse(ReportJson(r));
    for (const char* wall : {"wall_seconds", "slowest_frame_ms", "mean_frame_ms_last_wave"}) j.erase(wall);
    return j;
}

class ReplayMatch : public ReplayFixture {
protected:
    MatchReport Record(RunOptions o, const fs::path& file) {
        matchstatics::ResetArenaStatics();
        o.headless = true;
        o.prefsPath = (dir_ / "prefs.json").string();
        o.recordPath = file.string();
        MatchRunner runner(o);
        std::string error;
        EXPECT_TRUE(runner.Start(error)) << error;
        while (runner.Step()) {
        }
        MatchReport report = runner.Finish();
        EXPECT_EQ(runner.recordError(), "");
        return report;
    }
};

}  // namespace

// The report of the replay is the report of the match, best scores included, and playing it
// leaves the preference file alone.
TEST_F(ReplayMatch, PlaybackGivesTheRecordedReportAndLeavesThePreferencesAlone) {
    {
        dw::PrefStore prefs((dir_ / "prefs.json").string());
        prefs.SetInt("Camp", 120);
    }
    RunOptions o;
    o.map = "Camp";
    o.autoplay = true;
    o.seed = 5;
    o.timeLimit = 30;
    const MatchReport recorded = Record(o, dir_ / "camp.dwr");
    ASSERT_GT(recorded.kills, 0);
    ASSERT_GT(recorded.score, 120);
    EXPECT_EQ(recorded.bestScoreBefore, 120);
    const std::string prefsAfterMatch = Slurp(dir_ / "prefs.json");

    const Replay replay = Parse(Slurp(dir_ / "camp.dwr"));
    EXPECT_TRUE(replay.complete);
    EXPECT_EQ(replay.map, "Camp");
    std::string error;
    EXPECT_TRUE(ReplayFits(replay, ContentHash(dw::Assets::ContentRoot()), error)) << error;

    std::string divergence;
    const MatchReport played = Play(replay, &divergence);
    EXPECT_EQ(divergence, "");
    EXPECT_EQ(Outcome(played), Outcome(recorded));
    EXPECT_EQ(Slurp(dir_ / "prefs.json"), prefsAfterMatch);
}

// A changed game shows up at the first checkpoint after the change, with the last one that held.
TEST_F(ReplayMatch, ADifferentCourseIsCaughtAtTheFirstCheckpointAfterIt) {
    RunOptions o;
    o.autoplay = true;
    o.seed = 8;
    o.timeLimit = 12;
    Record(o, dir_ / "lot.dwr");
    Replay replay = Parse(Slurp(dir_ / "lot.dwr"));
    ASSERT_GT(replay.frames.size(), 400u);
    uint32_t move = 0;
    for (; move < replay.channels.size(); ++move)
        if (replay.channels[move].find("Controls/MoveStick") != std::string::npos) break;
    ASSERT_LT(move, replay.channels.size());
    // Frames 301 to 330 walk somewhere else.
    for (size_t f = 300; f < 330; ++f) replay.frames[f].changes.push_back({move, {2, {1, 0}}});

    std::string divergence;
    Play(Parse(EncodeReplay(replay)), &divergence);
    EXPECT_NE(divergence.find("at frame 360 "), std::string::npos) << divergence;
    EXPECT_NE(divergence.find("it agreed at frame 240"), std::string::npos) << divergence;
}

// A match that ends before its recording does, or goes on after it, has left it too.
TEST_F(ReplayMatch, AMatchEndingAtAnotherFrameHasDiverged) {
    RunOptions o;
    o.seed = 2;
    o.timeLimit = 3;
    const MatchReport recorded = Record(o, dir_ / "short.dwr");
    Replay replay = Parse(Slurp(dir_ / "short.dwr"));
    std::string divergence;

    Replay longer = replay;
    longer.timeLimit = 2;  // the same input, but the match stops a second sooner
    Play(Parse(EncodeReplay(longer)), &divergence);
    EXPECT_NE(divergence.find("the match ended there"), std::string::npos) << divergence;

    Replay cut = replay;
    cut.frames.resize(cut.frames.size() - 10);
    const MatchReport played = Play(Parse(EncodeReplay(cut)), &divergence);
    EXPECT_NE(divergence.find("at frame " + std::to_string(cut.frames.size()) + " "), std::string::npos) << divergence;
    EXPECT_NE(divergence.find("the recording ends there"), std::string::npos) << divergence;
    EXPECT_EQ(played.frames, recorded.frames - 10);

    // A copy written while the match ran is only as long as it is: no divergence.
    cut.complete = false;
    Play(Parse(EncodeReplay(cut)), &divergence);
    EXPECT_EQ(divergence, "");
}

// A replay's numbers are put back only as the game could have recorded them: a touch button's
// press count far ahead of the button's presses it a few times, not billions of times (which hung
// playback), and a screen of 1e20 pixels is the largest screen, not a cast out of range.
TEST_F(ReplayMatch, NumbersNoGameRecordsArePutBackWithinReach) {
    matchstatics::ResetArenaStatics();
    dw::PrefStore prefs;
    dw::Engine engine;
    engine.SetPrefs(&prefs);
    ASSERT_TRUE(engine.system<dw::SceneManager>()->LoadSceneNow(2));
    dw::SceneObject* throwObject = engine.Find("Canvas UI/Controls/Throw");
    ASSERT_NE(throwObject, nullptr);
    auto* button = throwObject->Get<dw::TouchButton>();
    ASSERT_NE(button, nullptr);
    InputChannels channels(engine);
    const std::string channel = "t:Camp:Canvas UI/Controls/Throw";
    for (float presses : {1e6f, 3e38f, -5.0f}) {
        SCOPED_TRACE(presses);
        const uint64_t before = button->presses();
        channels.Apply(channel, ReplayValue{2, {0, presses}});
        EXPECT_LE(button->presses() - before, 16u);
    }
    channels.Apply("screen", ReplayValue{2, {1e20f, -1e20f}});
    const dw::Screen* screen = dw::Screen::Of(engine);
    EXPECT_EQ(screen->width(), 16384);
    EXPECT_EQ(screen->height(), 1);
}

// The window's kind of input: keys through the character's sticks, a pointer pressing the start
// control and holding the aim, the pause key and a window resize, all played back the same.
TEST_F(ReplayMatch, KeysPointerPressesAndPausePlayBackTheSame) {
    auto run = [](const Replay* replay, std::string* bytes) {
        matchstatics::ResetArenaStatics();
        dw::PrefStore prefs;
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        engine.random().Seed(21);
        std::vector<std::string> errors;
        EXPECT_TRUE(engine.system<dw::SceneManager>()->LoadSceneNow(2, &errors));
        auto* ui = engine.system<dw::UiWorld>();
        std::unique_ptr<ReplayRecorder> recorder;
        std::unique_ptr<ReplayPlayer> player;
        Replay head;
        head.map = "Camp";
        if (replay) player = std::make_unique<ReplayPlayer>(engine, *replay, 2);
        else recorder = std::make_unique<ReplayRecorder>(engine, head, 2, "");
        double pausedAt = -1;
        for (int frame = 0; frame < 600; ++frame) {
            if (!replay) {
                DeviceSnapshot d;
                if (frame == 1 || frame == 2) {
                    const dw::SceneObject* start = engine.Find("Canvas UI/Start Screen/Start");
                    EXPECT_NE(start, nullptr);
                    if (!start) return 0.0;
                    const dw::Vec2 at = ui->RectOf(*start->Get<dw::RectPlacement>()).center();
                    if (frame == 1) ui->PointerDown(0, at);
                    else ui->PointerUp(0, at);
                }
                if (frame == 50) engine.system<dw::Screen>()->SetSize(800, 600);
                d.forward = frame > 20 && frame < 200;
                d.left = frame > 120 && frame < 300;
                d.aimButton = frame > 60 && frame < 400;
                d.pointer = {frame * 2.0f, 300};
                if (frame == 250 || frame == 280) {
                    recorder->NotePauseToggle();
                    EXPECT_TRUE(TogglePause(engine));
                }
                DriveCharacterSticks(engine, d);
                engine.system<dw::InputWorld>()->SetKey("w", d.forward);
            }
            const float delta = replay ? player->BeforeFrame() : 1.0f / 60;
            if (recorder) recorder->BeforeFrame(delta);
            engine.StepFrame(delta);
            if (recorder) recorder->AfterFrame();
            if (player) player->AfterFrame();
            if (frame == 260) pausedAt = engine.timeScale();
        }
        EXPECT_EQ(pausedAt, 0.0) << "the pause key paused";
        EXPECT_EQ(engine.system<dw::Screen>()->width(), 800);
        if (player && player->divergence()) ADD_FAILURE() << DivergenceText(*player->divergence());
        if (recorder) *bytes = recorder->Bytes(true);
        return engine.timePrecise() + 1000.0 * static_cast<double>(GameStateHash(engine, 2) % 1000);
    };
    std::string bytes;
    const double recorded = run(nullptr, &bytes);
    const Replay replay = Parse(bytes);
    EXPECT_GT(recorded, 5.0);
    EXPECT_EQ(run(&replay, nullptr), recorded);
}

// ---------------------------------------------------------------- golden replays

// Short matches recorded once and kept: a change to the game that alters how they come out fails
// here, with the frame where the match first went another way. They are compared by outcome, not
// by game version or content hash, so a change that leaves the outcome alone passes.
class GoldenReplay : public ReplayMatch, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenReplay, ComesOutAsRecorded) {
    const std::string name = GetParam();
    const Replay replay = Golden(name);
    const Json expected = Json::parse(Slurp(kGoldenDir / (name + ".json")));
    std::string divergence;
    Json outcome = Outcome(Play(replay, &divergence));
    Json stored = expected;
    for (const char* wall : {"wall_seconds", "slowest_frame_ms", "mean_frame_ms_last_wave"}) stored.erase(wall);
    EXPECT_EQ(outcome.dump(2), stored.dump(2)) << name << ": " << (divergence.empty() ? "no checkpoint differs" : divergence);
    // The same match step by step, not only the same result: every checkpoint agrees, in every
    // build (the browser build runs this suite too).
    EXPECT_EQ(divergence, "") << name;
}

INSTANTIATE_TEST_SUITE_P(Replays, GoldenReplay,
                         ::testing::Values("parking-lot", "camp", "gas-station", "frenzy", "death"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::erase(n, '-');
                             return n;
                         });

// The goldens hold what they are kept for.
TEST_F(ReplayMatch, GoldensCoverAFrenzyWaveAndADeath) {
    const Json frenzy = Json::parse(Slurp(kGoldenDir / "frenzy.json"));
    EXPECT_TRUE(frenzy["waves"].back()["frenzy"].get<bool>());
    EXPECT_EQ(Json::parse(Slurp(kGoldenDir / "death.json"))["result"], "died");
}

// ---------------------------------------------------------------- the command line

namespace {

int RunProgram(const std::string& args, std::string& said) {
    std::string error;
    static int runs = 0;
    const fs::path out = fs::path(::testing::TempDir()) /
                         ("deadwave-replay-cli-" + std::to_string(::getpid()) + "-" + std::to_string(runs++) + ".txt");
    const int raw = std::system((std::string("\"") + DEADWAVE_EXE + "\" " + args + " > \"" + out.string() + "\" 2>&1").c_str());
    if (!ReadWholeFile(out.string(), said, error)) said = error;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

// Recorded and played by the program itself: the same report, wall-clock figures aside.
TEST_F(ReplayMatch, OnTheCommandLineAReplayWritesTheRecordedReport) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const std::string d = "\"" + dir_.string() + "/";
    std::string said;
    ASSERT_EQ(RunProgram("--headless --autoplay --map Camp --seed 4 --time-limit 20 --prefs " + d + "prefs.json\" --record " +
                             d + "match.dwr\" --report " + d + "recorded.json\"", said), 0) << said;
    ASSERT_EQ(RunProgram("--headless --replay " + d + "match.dwr\" --report " + d + "played.json\"", said), 0) << said;
    Json got = Json::parse(Slurp(dir_ / "played.json")), want = Json::parse(Slurp(dir_ / "recorded.json"));
    for (const char* wall : {"wall_seconds", "slowest_frame_ms", "mean_frame_ms_last_wave"}) got.erase(wall), want.erase(wall);
    EXPECT_EQ(got, want);
    EXPECT_GT(want["kills"].get<int>(), 0);
}

TEST_F(ReplayMatch, BadReplaysAndClashingOptionsOnTheCommandLineGiveOneLine) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const fs::path dir = dir_;
    fs::create_directories(dir / "content");
    RunOptions o;
    o.timeLimit = 2;
    Record(o, dir / "match.dwr");
    const std::string recorded = "\"" + (dir / "match.dwr").string() + "\"";
    std::string bytes = Slurp(dir / "match.dwr");
    std::ofstream(dir / "cut.dwr", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    bytes[bytes.size() / 2] ^= 0x10;
    std::ofstream(dir / "flipped.dwr", std::ios::binary) << bytes;
    fs::copy(DEADWAVE_SOURCE_DIR "/content", dir / "content", fs::copy_options::recursive);
    std::ofstream(dir / "content/README.md", std::ios::app) << "\nOne more line.\n";

    const struct Case {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"--headless --replay " + recorded + " --autoplay", 2, "cannot take --autoplay"},
        {"--headless --replay " + recorded + " --seed 4", 2, "cannot take --seed"},
        {"--replay " + recorded + " --map Camp", 2, "cannot take --map"},
        {"--headless --autoplay --time-limit 1 --record \"" + (dir / "no/such.dwr").string() + "\"", 2,
         "--record folder not found"},
        {"--headless --replay \"" + (dir / "none.dwr").string() + "\"", 1, "cannot open"},
        {"--headless --replay \"" + (dir / "cut.dwr").string() + "\"", 1, "cut short"},
        {"--headless --replay \"" + (dir / "flipped.dwr").string() + "\"", 1, "damaged"},
        {"--headless --replay \"" + (kGoldenDir / "death.json").string() + "\"", 1, "not a replay"},
        {"--headless --replay " + recorded, 0, "Replay of Parking Lot"},
        {"--headless --replay " + recorded + " --content \"" + (dir / "content").string() + "\"", 1, "other content"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(RunProgram(c.args, said), c.status) << c.args;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args << "\n" << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
}
