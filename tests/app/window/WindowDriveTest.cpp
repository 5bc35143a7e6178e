// The real window, driven by scripted SDL events (DEADWAVE_SCRIPT) under Xvfb, or with SDL's
// offscreen driver where there is no Xvfb, and a virtual joystick for the pad. Each case starts
// the program, lets the script end it and reads what it says it shows (DEADWAVE_STATE).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <unistd.h>

#include "HostOnly.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool OnPath(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class WindowDrive : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_PROGRAM_RUNS();
#if defined(DEADWAVE_HAS_WINDOW) && !DEADWAVE_HAS_WINDOW
        GTEST_SKIP() << "this build has no window (built with DEADWAVE_FRONTEND=OFF)";
#endif
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id keeps two test runs on one machine (two build folders) apart.
        dir_ = fs::temp_directory_path() /
               ("deadwave-window-" + name + "-" + std::to_string(static_cast<long>(getpid())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with `args` and `script`; the state it wrote at the end (empty when it
    // did not start: no display of any kind).
    Json Drive(const std::string& args, const std::string& script, int* status = nullptr,
               const std::string& moreEnv = "") {
        const fs::path state = dir_ / "state.json";
        fs::remove(state);
        std::string env = "DEADWAVE_STATE='" + state.string() + "' DEADWAVE_SCRIPT='" + script +
                          "' SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + dir_.string() + "'";
        // Under the sanitizers: the system's X, GL and D-Bus libraries keep allocations until the
        // process ends, which the leak check would report as the program's own.
        env += " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " + moreEnv;
        // The program's own exit status, written by a shell around it: xvfb-run answers with
        // its own status when cleaning up after a parallel run trips it.
        const fs::path exitFile = dir_ / "exit-status";
        fs::remove(exitFile);
        std::ofstream(dir_ / "run.sh") << "\"$@\"\necho $? > '" << exitFile.string() << "'\n";
        const std::string run = "sh '" + (dir_ / "run.sh").string() + "' ";
        std::string launch;
        if (OnPath("xvfb-run")) {
            // With a window manager the program starts once it has taken the display.
            std::string wm;
            if (windowManager_) {
                std::ofstream(dir_ / "wm.sh") << "openbox > /dev/null 2>&1 &\nsleep 1\nexec \"$@\"\n";
                wm = "sh '" + (dir_ / "wm.sh").string() + "' ";
            }
            launch = "xvfb-run -a -s '-screen 0 " + screen_ + "x24' " + wm + "env " + env + " " + run;
        }
        else launch = env + " SDL_VIDEODRIVER=offscreen " + run;
        const std::string cmd = launch + "'" + DEADWAVE_EXE + "' --prefs '" + (dir_ / "prefs.json").string() + "' " +
                                args + " > '" + (dir_ / "log.txt").string() + "' 2>&1";
        const int raw = std::system(cmd.c_str());
        if (status) {
            *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            std::ifstream exitStatus(exitFile);
            exitStatus >> *status;
        }
        std::ifstream in(state);
        if (!in) return Json();
        return Json::parse(in, nullptr, false);
    }
    std::string Log() const {
        std::ifstream in(dir_ / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    Json Prefs() const {
        std::ifstream in(dir_ / "prefs.json");
        return in ? Json::parse(in, nullptr, false) : Json();
    }
    fs::path dir_;
    std::string screen_ = "1280x720";
    bool windowManager_ = false;
};

// Skips where the machine has no window or GL context to give, by the program's own lines for it
// (app/window/Window.cpp); any other run that left no state behind failed.
#define DRIVE_OR_SKIP(state)                                                                   \
    if ((state).is_null()) {                                                                   \
        const std::string log = Log();                                                         \
        if (log.find("deadwave: cannot open a window: ") != std::string::npos ||               \
            log.find("deadwave: no display to open a window on") != std::string::npos ||       \
            log.find("deadwave: no OpenGL 3.3 core context: ") != std::string::npos)           \
            GTEST_SKIP() << "no window could be opened:\n" << log;                            \
        FAIL() << "the program left no state:\n" << log;                                      \
    }

// 20: the soldier is chosen on the start screen (its button at 460, 390 of 1280x720).
constexpr const char* kStartMatch = "20 click 460 390; ";

TEST_F(WindowDrive, EscapeDoesWhatThePlaceAsks) {
    struct Case {
        const char* name;
        std::string args, script;
        const char* scenes;
        bool paused, quitDialog;
    };
    const Case cases[] = {
        {"menu", "", "10 key escape; 20 quit", "MainMenu", false, true},
        {"menu twice", "", "10 key escape; 15 key escape; 20 quit", "MainMenu", false, false},
        {"start screen", "--map Camp", "10 key escape; 60 quit", "MainMenu", false, false},
        {"match", "--map Camp", std::string(kStartMatch) + "40 key escape; 50 quit", "Camp", true, false},
        {"match again", "--map Camp", std::string(kStartMatch) + "40 key escape; 45 key escape; 50 quit", "Camp",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json s = Drive(c.args, c.script);
        DRIVE_OR_SKIP(s);
        EXPECT_EQ(s["scenes"], Json::array({c.scenes}));
        EXPECT_EQ(s["paused"], c.paused);
        EXPECT_EQ(s["pauseScreen"], c.paused);
        EXPECT_EQ(s["quitDialog"], c.quitDialog);
    }
}

TEST_F(WindowDrive, LosingFocusPausesTheMatch) {
    const Json s = Drive("--map \"Gas Station\"", std::string(kStartMatch) + "40 focus-lost; 200 quit");
    DRIVE_OR_SKIP(s);
    EXPECT_TRUE(s["paused"]);
    EXPECT_EQ(s["timeScale"], 0);
    EXPECT_LT(s["gameTime"].get<double>(), 1.0) << "the game clock stopped at the pause";
}

TEST_F(WindowDrive, TouchControlsShowAfterATouchAndHideWhenTheMouseMoves) {
    // The touch lands on the left stick (bottom-left), not on a button.
    const std::string touch = std::string(kStartMatch) + "40 touch 0.12 0.75; 42 touchup 0.12 0.75; ";
    Json s = Drive("--map Camp", touch + "50 quit");
    DRIVE_OR_SKIP(s);
    EXPECT_EQ(s["device"], "touch");
    EXPECT_TRUE(s["touchControlsShown"]);
    s = Drive("--map Camp", touch + "45 motion 600 300; 50 quit");
    EXPECT_EQ(s["device"], "keys-and-mouse");
    EXPECT_FALSE(s["touchControlsShown"]);
}

// The left stick sits at the bottom-left (0.12, 0.75 of the window); hidden on a desktop, it
// never takes the mouse: a press there aims and fires where it points.
TEST_F(WindowDrive, AMousePressOverTheHiddenStickFiresInsteadOfWalking) {
    const Json s = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "40 motion 154 540; 41 mousedown 154 540; 160 quit");
    DRIVE_OR_SKIP(s);
    const Json still = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "160 quit");
    EXPECT_GT(s["shots"].get<int>(), still["shots"].get<int>());
    EXPECT_EQ(s["character"], still["character"]) << "the press did not walk";
}

TEST_F(WindowDrive, F11AndAltEnterSwitchFullscreenAndTheSettingFollows) {
    Json s = Drive("", "10 key f11; 30 quit");
    DRIVE_OR_SKIP(s);
    EXPECT_TRUE(s["fullscreen"]);
    s = Drive("", "10 alt-enter; 30 quit");
    EXPECT_FALSE(s["fullscreen"]) << "the stored setting started it fullscreen; Alt+Enter left it";
    std::ifstream prefs(dir_ / "prefs.json");
    const Json stored = Json::parse(prefs);
    EXPECT_EQ(stored["values"]["Fullscreen"]["int"], 0);
}

TEST_F(WindowDrive, TheWindowComesBackAtTheSizeItWasLeftAt) {
    std::ofstream(dir_ / "prefs.json")
        << R"({"version": 1, "values": {"WindowWidth": {"int": 800}, "WindowHeight": {"int": 450}}})";
    const Json s = Drive("", "5 quit");
    DRIVE_OR_SKIP(s);
    EXPECT_EQ(s["window"], Json::array({800, 450}));
}

TEST_F(WindowDrive, AGamepadMovesThroughTheMenuAndPlaysAMatch) {
    Json s = Drive("", "5 pad-attach; 10 pad-button dpright 1; 11 pad-button dpright 0; "
                       "15 pad-button dpright 1; 16 pad-button dpright 0; 30 quit");
    DRIVE_OR_SKIP(s);
    ASSERT_TRUE(s["gamepad"]) << Log();
    EXPECT_EQ(s["device"], "gamepad");
    EXPECT_EQ(s["focus"], "Menu Canvas/Character Tab") << "the first press focuses the first tab, the next moves";

    // The left stick walks, the right one aims and fires.
    const Json before = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "5 pad-attach; 160 quit");
    s = Drive("--map Camp --invulnerable",
              std::string(kStartMatch) + "5 pad-attach; 40 pad-axis leftx 1; 41 pad-axis righty -1; 160 quit");
    EXPECT_GT(s["character"][0].get<double>(), before["character"][0].get<double>() + 1) << "walked right";
    EXPECT_GT(s["shots"].get<int>(), before["shots"].get<int>());

    s = Drive("--map Camp", std::string(kStartMatch) + "5 pad-attach; 40 pad-axis righttrigger 1; 50 quit");
    EXPECT_TRUE(s["throwHeld"]) << "the trigger throws";
    s = Drive("--map Camp", std::string(kStartMatch) + "5 pad-attach; 40 pad-button start 1; 41 pad-button start 0; 50 quit");
    EXPECT_TRUE(s["paused"]) << "Start pauses";

    // A pad button bound on the controls page.
    std::ofstream(dir_ / "prefs.json") << R"({"version": 1, "values": {"Key.Throw.2": {"string": "pad x"}}})";
    s = Drive("--map Camp", std::string(kStartMatch) + "5 pad-attach; 40 pad-button x 1; 50 quit");
    EXPECT_TRUE(s["throwHeld"]) << "X throws as bound";
}

// Aiming, firing and walking as bound on the controls page: a key fires; the sticks swap.
TEST_F(WindowDrive, FireAndTheSticksFollowTheirBindings) {
    const Json still = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "5 pad-attach; 160 quit");
    DRIVE_OR_SKIP(still);
    std::ofstream(dir_ / "prefs.json") << R"({"version": 1, "values": {"Key.Fire.1": {"string": "f"}}})";
    Json s = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "40 keydown f; 160 quit");
    EXPECT_GT(s["shots"].get<int>(), still["shots"].get<int>()) << "F held aims and fires";
    std::ofstream(dir_ / "prefs.json") << R"({"version": 1, "values": {"Key.Walk.1": {"string": "pad rightstick"},
        "Key.Fire.2": {"string": "pad leftstick"}}})";
    s = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "5 pad-attach; 40 pad-axis leftx 1; 160 quit");
    EXPECT_GT(s["shots"].get<int>(), still["shots"].get<int>()) << "the left stick aims and fires";
    EXPECT_EQ(s["character"], still["character"]) << "and does not walk";
    s = Drive("--map Camp --invulnerable", std::string(kStartMatch) + "5 pad-attach; 40 pad-axis rightx 1; 160 quit");
    EXPECT_GT(s["character"][0].get<double>(), still["character"][0].get<double>() + 1) << "the right stick walks";
}

TEST_F(WindowDrive, TheMatchOptionsHoldInTheWindow) {
    const fs::path report = dir_ / "report.json";
    int status = -1;
    const Json s = Drive("--map Camp --autoplay --invulnerable --time-limit 2 --report '" + report.string() + "'",
                         "100000 quit", &status);
    DRIVE_OR_SKIP(s);
    EXPECT_EQ(status, 0) << Log();
    std::ifstream in(report);
    ASSERT_TRUE(in) << "no report written";
    const Json r = Json::parse(in);
    EXPECT_EQ(r["result"], "time_limit");
    EXPECT_EQ(r["map"], "Camp");
    EXPECT_TRUE(r["invulnerable"]);
    EXPECT_GT(r["shots"].get<int>(), 0) << "the bot played";
    EXPECT_LT(s["frames"].get<int>(), 1000) << "the program ended at the limit, not at the script's end";
}

// A match walked by the touch stick (which floats to where the thumb lands) replays as it was
// played: the stick's values are the recorded input, its place on the screen is not the match's.
TEST_F(WindowDrive, AMatchWalkedByTouchReplaysAsPlayed) {
    const Json s = Drive("--map Camp --invulnerable", std::string(kStartMatch) +
                         "40 touch 0.10 0.70; 140 touchup 0.10 0.70; 160 touch 0.90 0.72; 260 touchup 0.90 0.72; 300 quit");
    DRIVE_OR_SKIP(s);
    ASSERT_EQ(s["device"], "touch");
    fs::path recorded;
    for (const auto& e : fs::directory_iterator(dir_ / "replays"))
        if (e.path().filename().string().rfind("match-", 0) == 0) recorded = e.path();
    ASSERT_FALSE(recorded.empty()) << "the match was not recorded";
    const fs::path out = dir_ / "replay.txt";
    const std::string cmd = "'" + std::string(DEADWAVE_EXE) + "' --headless --replay '" + recorded.string() + "' > '" +
                            out.string() + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << said;
    EXPECT_EQ(said.find("diverges"), std::string::npos) << said;
}

// SIGTERM and Ctrl+C end the session as a quit does: the match cut short is reported as a quit,
// the window's state is saved, and the program exits with 128 plus the signal.
TEST_F(WindowDrive, TermAndInterruptEndTheSessionAsAQuitDoes) {
    for (const auto& [name, number] : {std::pair<const char*, int>{"term", SIGTERM}, {"int", SIGINT}}) {
        SCOPED_TRACE(name);
        const fs::path report = dir_ / (std::string(name) + "-report.json");
        int status = -1;
        const Json s = Drive("--map Camp --autoplay --invulnerable --time-limit 1000 --report '" + report.string() + "'",
                             std::string("120 signal ") + name + "; 100000 quit", &status);
        DRIVE_OR_SKIP(s);
        EXPECT_EQ(status, 128 + number) << Log();
        EXPECT_LT(s["frames"].get<int>(), 200) << "the program ended at the signal";
        EXPECT_NE(Log().find(std::string("stopped by SIG") + (number == SIGTERM ? "TERM" : "INT")), std::string::npos)
            << Log();
        std::ifstream in(report);
        ASSERT_TRUE(in) << "no report written";
        EXPECT_EQ(Json::parse(in)["result"], "quit");
    }
}

TEST_F(WindowDrive, TheIdleMenuPlaysItselfUntilAKeyIsPressedAndKeepsNoScore) {
    std::ofstream(dir_ / "prefs.json") << R"({"version": 1, "values": {"Camp": {"int": 5}}})";
    const std::string wait = "DEADWAVE_ATTRACT_SECONDS=1";
    Json s = Drive("", "150 quit", nullptr, wait);
    DRIVE_OR_SKIP(s);
    EXPECT_TRUE(s["attract"]);
    EXPECT_EQ(s["scenes"].size(), 1u);
    EXPECT_NE(s["scenes"][0], "MainMenu");
    EXPECT_TRUE(s["matchInPlay"]) << "the bot plays";

    s = Drive("", "30 motion 10 10; 50 motion 20 20; 100 quit", nullptr, wait);
    EXPECT_FALSE(s["attract"]) << "the mouse moving counts as input";

    s = Drive("", "150 key space; 160 quit", nullptr, wait);
    EXPECT_FALSE(s["attract"]);
    EXPECT_EQ(s["scenes"], Json::array({"MainMenu"}));
    std::ifstream in(dir_ / "prefs.json");
    EXPECT_EQ(Json::parse(in)["values"]["Camp"]["int"], 5) << "the attract match's store is its own";
}

// ---- Without a mouse: the keys alone, or the pad alone, from the menu to a match and back.

std::string Presses(int frame, const std::string& key, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::to_string(frame + 2 * i) + " key " + key + "; ";
    return out;
}
std::string Pad(int frame, const std::string& button) {
    return std::to_string(frame) + " pad-button " + button + " 1; " + std::to_string(frame + 1) + " pad-button " +
           button + " 0; ";
}
// 100: Shift+Tab steps back from nothing to the last control, PLAY; the loading ad covers the
// arena's start screen by frame 200.
const std::string kKeysToTheAd = "100 keydown left shift; 102 key tab; 104 keyup left shift; 110 key return; ";
// The pad: down three times and right reach PLAY.
const std::string kPadToTheAd =
    "5 pad-attach; " + Pad(14, "dpdown") + Pad(18, "dpdown") + Pad(22, "dpdown") + Pad(26, "dpright") + Pad(110, "a");

TEST_F(WindowDrive, TheKeysAloneReachEveryScreenAndComeBack) {
    const bool haveWm = OnPath("openbox");
    for (const bool wm : {false, true}) {
        if (wm && !haveWm) continue;
        SCOPED_TRACE(wm ? "with a window manager" : "without a window manager");
        windowManager_ = wm;
        // Settings: the fourth control is its tab; the sixth there is the effects volume.
        Json s = Drive("", Presses(10, "tab", 4) + "30 key return; " + Presses(40, "tab", 6) + "60 key right; 70 quit");
        DRIVE_OR_SKIP(s);
        EXPECT_EQ(s["focus"], "Menu Canvas/SettingsPage/Effects");
        EXPECT_GT(Prefs()["values"]["SFXVolume"]["float"].get<double>(), 0.35) << "right raised it";
        // Controls: Enter on a key slot waits for the next key.
        s = Drive("", Presses(10, "tab", 5) + "30 key return; " + Presses(40, "tab", 6) + "60 key return; 70 key h; 80 quit");
        EXPECT_EQ(s["focus"], "Menu Canvas/ControlsPage/Walk left Key 2");
        EXPECT_EQ(Prefs()["values"]["Key.Left.2"]["string"], "h");
        // PLAY, the ad, the match, its pause screen and back to the menu.
        s = Drive("", kKeysToTheAd + "200 quit");
        EXPECT_EQ(s["scenes"], Json::array({"ParkingLot"}));
        EXPECT_TRUE(s["coverAd"]);
        const std::string match = kKeysToTheAd + "210 key space; " + Presses(220, "tab", 2) + "230 key return; ";
        s = Drive("", match + "250 quit");
        EXPECT_FALSE(s["coverAd"]) << "Space closed it";
        EXPECT_TRUE(s["matchInPlay"]) << "Enter chose the focused character";
        // The pause screen's settings: Enter opens them, Escape goes back to the pause screen.
        const std::string paused = match + "260 key escape; " + Presses(270, "tab", 3);
        s = Drive("", paused + "280 key return; 285 key tab; 290 quit");
        EXPECT_TRUE(s["paused"]);
        EXPECT_EQ(s["focus"], "Canvas UI/Pause Screen/Settings Page/Quality");
        s = Drive("", paused + "280 key return; 285 key escape; 290 quit");
        EXPECT_EQ(s["escape"], "resume") << "back on the pause screen";
        s = Drive("", paused + "280 key tab; 290 quit");
        EXPECT_EQ(s["focus"], "Canvas UI/Pause Screen/Main Menu");
        s = Drive("", paused + "280 key tab; 290 key return; 330 quit");
        EXPECT_EQ(s["scenes"], Json::array({"MainMenu"}));
        // Enter confirms the quit dialog: the program ends long before the script would.
        s = Drive("", "10 key escape; 20 key return; 300 quit");
        EXPECT_LT(s["frames"].get<int>(), 100);
    }
}

TEST_F(WindowDrive, ThePadAloneReachesEveryScreenAndComesBack) {
    Json s = Drive("", kPadToTheAd + "200 quit");
    DRIVE_OR_SKIP(s);
    EXPECT_TRUE(s["coverAd"]);
    const std::string match = kPadToTheAd + Pad(200, "a") + Pad(220, "dpdown") + Pad(224, "a");
    s = Drive("", match + "250 quit");
    EXPECT_FALSE(s["coverAd"]) << "A closed it";
    EXPECT_TRUE(s["matchInPlay"]);
    const std::string paused =
        match + Pad(260, "start") + Pad(270, "dpup") + Pad(274, "dpdown") + Pad(278, "dpdown") + Pad(282, "dpdown");
    s = Drive("", paused + "290 quit");
    EXPECT_TRUE(s["paused"]);
    EXPECT_EQ(s["focus"], "Canvas UI/Pause Screen/Main Menu");
    s = Drive("", paused + Pad(290, "a") + "330 quit");
    EXPECT_EQ(s["scenes"], Json::array({"MainMenu"}));
}

// The ad covers the start screen: what would act on it closes the ad instead, or nothing.
TEST_F(WindowDrive, WhileAnAdIsUpNothingReachesTheScreenBelow) {
    struct Case {
        const char* name;
        std::string script;
        bool adUp;
    };
    const Case cases[] = {
        {"escape", kKeysToTheAd + "200 key escape; 230 quit", false},
        {"enter", kKeysToTheAd + "200 key return; 230 quit", false},
        {"pad B", kPadToTheAd + Pad(200, "b") + "230 quit", false},
        {"pad A", kPadToTheAd + Pad(200, "a") + "230 quit", false},
        {"tab and w", kKeysToTheAd + "200 key tab; 202 keydown w; 230 quit", true},
        {"pad arrows", kPadToTheAd + Pad(200, "dpdown") + "205 pad-axis leftx 1; 230 quit", true},
        {"left alone", kKeysToTheAd + "700 quit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json s = Drive("", c.script);
        DRIVE_OR_SKIP(s);
        EXPECT_EQ(s["coverAd"], c.adUp);
        EXPECT_EQ(s["scenes"], Json::array({"ParkingLot"})) << "the start screen stayed";
        EXPECT_FALSE(s["matchInPlay"]) << "no character was chosen behind the ad";
        EXPECT_EQ(s["focus"], "");
    }
}

// A display larger than the window: with no window manager the fullscreen request changes
// nothing, and the screen keeps the window's layout (PLAY answers where it is drawn); with one
// the window fills the display. Either way the size kept for the next start is the windowed one.
TEST_F(WindowDrive, FullscreenLaysOutFromTheRealWindowAndKeepsTheWindowedSize) {
    screen_ = "1920x1080";
    const bool haveWm = OnPath("openbox");
    for (const bool wm : {false, true}) {
        if (wm && !haveWm) continue;
        SCOPED_TRACE(wm ? "with a window manager" : "without a window manager");
        windowManager_ = wm;
        fs::remove(dir_ / "prefs.json");
        const Json s = Drive("", "10 key f11; 60 quit");
        DRIVE_OR_SKIP(s);
        EXPECT_TRUE(s["fullscreen"]);
        EXPECT_EQ(s["window"], wm ? Json::array({1920, 1080}) : Json::array({1280, 720}));
        const Json stored = Prefs()["values"];
        EXPECT_EQ(stored["WindowWidth"]["int"], 1280);
        EXPECT_EQ(stored["WindowHeight"]["int"], 720);
        if (!wm) {
            fs::remove(dir_ / "prefs.json");
            const Json played = Drive("", "10 key f11; 100 click 640 625; 130 quit");
            EXPECT_EQ(played["scenes"], Json::array({"ParkingLot"})) << "the click landed on PLAY";
        }
    }
}

}  // namespace
