// Whole matches of the shipped Parking Lot, run the way `deadwave --headless` runs them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>

#include "MatchStatics.h"
#include "HostOnly.h"
#include "app/replay/ReplayFile.h"
#include "app/run/MatchRunner.h"
#include "match/FloatingEnemyController.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/media/Audio.h"
#include "platform/store/PrefStore.h"
#include "player/PlayerHealth.h"
#include "ScratchPath.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// 1234567 -> "1,234,567"
std::string Grouped(int value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// "HP " and a number in its shortest form, then "%": HP 75%, HP 12.5%, HP -10%.
bool IsHealthText(const std::string& text) {
    if (text.size() < 5 || text.rfind("HP ", 0) != 0 || text.back() != '%') return false;
    const std::string number = text.substr(3, text.size() - 4);
    char* end = nullptr;
    std::strtof(number.c_str(), &end);
    return end == number.c_str() + number.size() && number.find_first_of("eE+ ") == std::string::npos;
}

class HeadlessMatch : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/content");
        fs::create_directories(dir_);
        fs::remove(prefs_);
    }
    void TearDown() override {
        ResetStatics();
        dw::Assets::SetContentRoot(previousRoot_);
    }
    static void ResetStatics() { matchstatics::ResetArenaStatics(); }

    RunOptions Options(uint64_t seed, double timeLimit, bool autoplay = true) const {
        RunOptions o;
        o.headless = true;
        o.autoplay = autoplay;
        o.seed = seed;
        o.timeLimit = timeLimit;
        o.prefsPath = prefs_.string();
        return o;
    }

    // Runs one match; `eachFrame` sees the runner after every frame.
    MatchReport Run(const RunOptions& o, const std::function<void(MatchRunner&)>& eachFrame = {}) {
        ResetStatics();
        MatchRunner runner(o);
        std::string error;
        EXPECT_TRUE(runner.Start(error)) << error;
        while (runner.Step())
            if (eachFrame) eachFrame(runner);
        return runner.Finish();
    }

    // The best score as a fresh start of the game reads it from the preference file.
    int StoredBest() const { return dw::PrefStore(prefs_.string()).GetInt("Parking Lot", -1); }

    // CTest runs the tests side by side: each has a folder of its own.
    fs::path dir_ = ScratchPath(std::string("match-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path prefs_ = dir_ / "prefs.json";

private:
    std::string previousRoot_;
};

// Overwhelms the character once the match has run for `seconds` of game time.
std::function<void(MatchRunner&)> KillAt(double seconds) {
    return [seconds](MatchRunner& runner) {
        GameManager* gm = GameManager::Instance.get();
        PlayerHealth* player = gm ? gm->Player.get() : nullptr;
        if (player && player->IsAlive() && runner.engine().timePrecise() >= seconds) player->TakeDamage(100000);
    };
}

TEST_F(HeadlessMatch, FirstWaveAndTextsFollowTheRules) {
    const MatchReport r = Run(Options(7, 70));

    EXPECT_EQ(r.result, "time_limit");
    EXPECT_EQ(r.map, "Parking Lot");
    EXPECT_FALSE(r.invulnerable);
    EXPECT_NEAR(r.gameSeconds, 70.0, 1.0 / 60);
    EXPECT_NEAR(static_cast<double>(r.frames), 70.0 * 60, 2);

    ASSERT_GE(r.waves.size(), 2u) << "50 zombies a second apart, then the second wave";
    const WaveRecord& first = r.waves[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_FALSE(first.frenzy);
    EXPECT_LT(first.startedAt, 0.2) << "the first wave begins a frame after the spawner wakes";
    EXPECT_EQ(first.spawned, (std::array<int, 5>{50, 0, 0, 0, 0})) << "wave 1 is 50 Normal zombies";
    EXPECT_GT(r.waves[1].startedAt, first.startedAt);
    EXPECT_EQ(r.waves[1].number, 2);

    int spawned = 0;
    for (const WaveRecord& w : r.waves)
        for (int n : w.spawned) spawned += n;
    EXPECT_GT(r.kills, 0);
    EXPECT_LE(r.kills, spawned);
    EXPECT_GT(r.shots, 0);
    EXPECT_GT(r.score, 0);
    EXPECT_GE(r.scoreMultiplier, 1);

    const int wave = r.waves.back().number;
    EXPECT_EQ(r.texts.at("wave"), "Wave" + std::to_string(wave));
    EXPECT_EQ(r.texts.at("game_over_wave"), "Wave " + std::to_string(wave));
    EXPECT_EQ(r.texts.at("score"), Grouped(r.score));
    EXPECT_TRUE(IsHealthText(r.texts.at("health"))) << r.texts.at("health");

    EXPECT_EQ(r.bestScoreBefore, 0);
    EXPECT_EQ(r.bestScoreAfter, 0) << "a match cut off by the time limit stores no best score";
    EXPECT_EQ(StoredBest(), -1);
}

TEST_F(HeadlessMatch, DeathStoresTheBestScoreAndOnlyABetterOneReplacesIt) {
    const MatchReport first = Run(Options(7, 300), KillAt(30));
    ASSERT_EQ(first.result, "died");
    ASSERT_GT(first.score, 0);
    EXPECT_LT(first.gameSeconds, 60) << "the match ends once the death has played out";
    EXPECT_EQ(first.bestScoreBefore, 0);
    EXPECT_EQ(first.bestScoreAfter, first.score);
    EXPECT_EQ(StoredBest(), first.score);
    EXPECT_EQ(first.texts.at("final_score"), "Final Score: " + Grouped(first.score));
    EXPECT_EQ(first.texts.at("health"), "HP 0%") << "the fatal hit went far below 0";

    // A shorter life scores less and leaves the stored best alone.
    const MatchReport second = Run(Options(8, 300), KillAt(3));
    ASSERT_EQ(second.result, "died");
    EXPECT_LT(second.score, first.score);
    EXPECT_EQ(second.bestScoreBefore, first.score);
    EXPECT_EQ(second.bestScoreAfter, first.score);
    EXPECT_EQ(StoredBest(), first.score);
}

// A preference file that must not be written over (here a folder stands at its place): the match
// is played, and the report says the new best score was not saved.
TEST_F(HeadlessMatch, BestScoreThatCannotBeSavedIsReportedSo) {
    fs::create_directories(prefs_);
    const MatchReport r = Run(Options(7, 300), KillAt(30));
    ASSERT_EQ(r.result, "died");
    ASSERT_GT(r.score, 0);
    EXPECT_EQ(r.bestScoreAfter, r.score);
    EXPECT_FALSE(r.bestScoreSaved);
    EXPECT_EQ(Json::parse(ReportJson(r))["best_score_saved"], false);
    EXPECT_TRUE(fs::is_directory(prefs_));
}

// Sounds play by their length alone: a match with no sound output makes no samples.
TEST_F(HeadlessMatch, PlaysWithoutSynthesizingASound) {
    const uint64_t before = dw::AudioClip::Rendered();
    const MatchReport r = Run(Options(7, 20));
    EXPECT_GT(r.shots, 0);
    EXPECT_EQ(dw::AudioClip::Rendered(), before);
}

// The runner counts every zombie that ever lived but keeps only those alive now.
TEST_F(HeadlessMatch, ZombieCountingKeepsOnlyTheLiving) {
    ResetStatics();
    MatchRunner runner(Options(7, 70));
    std::string error;
    ASSERT_TRUE(runner.Start(error)) << error;
    while (runner.Step()) {
    }
    EXPECT_GT(runner.report().kills, 20);
    EXPECT_EQ(runner.TrackedZombies(), runner.engine().FindAllWithTag("Zombie").size());
}

TEST_F(HeadlessMatch, SameSeedGivesTheSameReport) {
    auto withoutWallClock = [](const MatchReport& r) {
        Json j = Json::parse(ReportJson(r));
        for (const char* key : {"wall_seconds", "slowest_frame_ms", "mean_frame_ms_last_wave"}) j.erase(key);
        return j;
    };
    const Json a = withoutWallClock(Run(Options(11, 60)));
    const Json b = withoutWallClock(Run(Options(11, 60)));
    EXPECT_EQ(a, b) << a.dump(1) << "\n---\n" << b.dump(1);
    const Json other = withoutWallClock(Run(Options(12, 60)));
    EXPECT_NE(a, other) << "the seed decides the match";
}

// Nobody plays: the zombies reach the character, who dies unless invulnerable.
TEST_F(HeadlessMatch, InvulnerableCharacterOutlastsTheCrowd) {
    for (bool invulnerable : {false, true}) {
        SCOPED_TRACE(invulnerable ? "invulnerable" : "vulnerable");
        RunOptions o = Options(5, 240, false);
        o.invulnerable = invulnerable;
        const MatchReport r = Run(o);
        EXPECT_EQ(r.invulnerable, invulnerable);
        EXPECT_EQ(r.result, invulnerable ? "time_limit" : "died");
        EXPECT_EQ(r.shots, 0);
        EXPECT_EQ(Json::parse(ReportJson(r))["invulnerable"], invulnerable);
    }
}

// ---------------------------------------------------------------- the command line

struct CommandCase {
    const char* name;
    const char* args;
    int status;
    const char* message;  // expected within the first line of stderr
};

// Test names must not carry addresses, which change from run to run.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.args; }

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, BadInputGivesOneLineAndItsStatus) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const CommandCase& c = GetParam();
    const fs::path err = ScratchPath(std::string("cli-") + c.name + ".txt");
    const std::string cmd = std::string("\"") + DEADWAVE_EXE + "\" " + c.args + " > \"" +
                            err.string() + "\" 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    std::ifstream in(err);
    std::string first, rest;
    std::getline(in, first);
    EXPECT_NE(first.find(c.message), std::string::npos) << first;
    if (c.status == 2) {
        EXPECT_FALSE(std::getline(in, rest)) << "more than one line: " << rest;
    }
}

// A corrupt preference file does not stop a match: it is set aside, kept, and the player is told.
TEST(CommandLineTest, CorruptPreferenceFileIsSetAsideAndSaid) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const fs::path dir = ScratchPath("cli-corrupt-prefs");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path prefs = dir / "prefs.json";
    std::ofstream(prefs) << "{\"values\": {";
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = std::string("\"") + DEADWAVE_EXE + "\" --headless --autoplay --time-limit 2 --prefs \"" +
                            prefs.string() + "\" > /dev/null 2> \"" + err.string() + "\"";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    std::ifstream in(err);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("is corrupt"), std::string::npos) << said;
    EXPECT_NE(said.find("set aside as " + prefs.string() + ".corrupt-1"), std::string::npos) << said;
    std::ifstream aside(prefs.string() + ".corrupt-1");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "{\"values\": {") << "the player's old file is kept as it was";
}

// Runs the program with `args`; returns its exit status and puts its stderr in `said`.
int RunProgram(const std::string& args, std::string& said) {
    // CTest runs the tests side by side: a file of each test's own.
    const fs::path err = ScratchPath(std::string("cli-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    const std::string cmd = std::string("\"") + DEADWAVE_EXE + "\" " + args + " > /dev/null 2> \"" +
                            err.string() + "\"";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(err);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A report or a recording aimed at the preference file (by its name, through a link, or at one of
// its temporary files) would replace the best scores; one aimed at a FIFO would block for ever,
// and one at a link would replace the link. All are refused before the match.
TEST(CommandLineTest, OutputOverThePreferenceFileOrNotAPlainFileIsRefused) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const fs::path dir = ScratchPath("cli-output-paths");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path prefs = dir / "prefs.json";
    dw::PrefStore(prefs.string()).SetInt("Parking Lot", 999);
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = read(prefs);
    fs::create_symlink(prefs, dir / "link.json");
    std::ofstream(dir / "other.json") << "kept";
    fs::create_symlink(dir / "other.json", dir / "other-link.json");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    const struct {
        fs::path path;
        const char* says;
    } cases[] = {
        {prefs, "must not name the preference file"},
        {dir / "." / "prefs.json", "must not name the preference file"},
        {dir / "link.json", "must not name the preference file"},
        {dir / "prefs.json.tmp-AbC123", "must not name the preference file"},
        {dir / "fifo", "names a FIFO, not a file"},
        {dir / "other-link.json", "names a symbolic link, not a file"},
    };
    for (const char* flag : {"--report", "--record"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(flag) + " " + c.path.string());
            std::string said;
            EXPECT_EQ(RunProgram("--headless --autoplay --time-limit 1 --prefs \"" + prefs.string() + "\" " + flag +
                                     " \"" + c.path.string() + "\"",
                                 said),
                      2);
            EXPECT_NE(said.find(std::string(flag) + " " + c.says), std::string::npos) << said;
        }
    }
    EXPECT_EQ(read(prefs), before);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "other-link.json"));
    EXPECT_EQ(read(dir / "other.json"), "kept");
}

// A recording that cannot be written does not cost the report of a match that was played and
// saved: the report is written, then the failure is said (status 1).
TEST(CommandLineTest, FailedRecordingStillWritesTheReport) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const fs::path dir = ScratchPath("cli-failed-record");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A name the file system takes, but with no room for the ".tmp-XXXXXX" of the write beside it.
    const fs::path record = dir / (std::string(245, 'r') + ".dwr");
    const fs::path report = dir / "report.json";
    std::string said;
    EXPECT_EQ(RunProgram("--headless --autoplay --time-limit 1 --prefs \"" + (dir / "prefs.json").string() +
                             "\" --report \"" + report.string() + "\" --record \"" + record.string() + "\"",
                         said),
              1);
    EXPECT_NE(said.find("cannot write the replay"), std::string::npos) << said;
    std::ifstream in(report);
    const Json j = Json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object()) << "no report at " << report;
    EXPECT_EQ(j["result"], "time_limit");
}

// SIGTERM and Ctrl+C end a headless match as a quit does: the report (result "quit") and the
// replay are written, the preference file is saved, and the program exits with 128 plus the
// signal.
// Whether a running process has a handler of its own for `signal` (Linux: its SigCgt mask).
bool CatchesSignal(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

TEST(CommandLineTest, TermAndInterruptEndTheMatchAsAQuitDoes) {
    SKIP_UNLESS_PROGRAM_RUNS();
    SKIP_WITHOUT_HOST_FILES();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path dir = ScratchPath("cli-signal-" + std::to_string(signal));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string prefs = (dir / "prefs.json").string(), report = (dir / "report.json").string(),
                          record = (dir / "match.dwr").string(), err = (dir / "stderr.txt").string();
        // The match runs far longer than the test waits: only the signal ends it.
        const char* argv[] = {DEADWAVE_EXE, "--headless", "--autoplay", "--invulnerable", "--time-limit", "100000",
                              "--prefs", prefs.c_str(), "--report", report.c_str(), "--record", record.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        // A test run from a background shell has SIGINT ignored; the program gets the defaults.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, DEADWAVE_EXE, &files, &attr, const_cast<char* const*>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        // Once the program catches the signal (a loaded machine can take seconds to get there),
        // the arena loads and the match gets under way.
        for (int tries = 0; tries < 600 && !CatchesSignal(pid, signal); ++tries) usleep(50000);
        usleep(1500000);
        kill(pid, signal);
        int raw = 0;
        int waited = 0;
        for (; waited < 600 && waitpid(pid, &raw, WNOHANG) == 0; ++waited) usleep(50000);
        if (waited == 600) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            FAIL() << "the program went on after the signal";
        }
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself, with nothing saved";
        EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
        std::ifstream said(err);
        const std::string line((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_NE(line.find(std::string("stopped by ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT")), std::string::npos)
            << line;
        std::ifstream in(report);
        const Json j = Json::parse(in, nullptr, false);
        ASSERT_TRUE(j.is_object()) << "no report";
        EXPECT_EQ(j["result"], "quit");
        EXPECT_GT(j["frames"].get<int>(), 0);
        Replay replay;
        std::string bytes, error;
        ASSERT_TRUE(ReadWholeFile(record, bytes, error)) << error;
        EXPECT_TRUE(ParseReplay(bytes, replay, error)) << error;
        // The recording also holds the frame that started the match.
        EXPECT_EQ(replay.frames.size(), j["frames"].get<size_t>() + 1) << "the replay holds the match to its end";
    }
}

// A FIFO or a device given as the preference file is refused at once (reading a FIFO would block
// the start for ever); a FIFO at the default place is left alone and the match goes on.
TEST(CommandLineTest, PreferencePathThatIsNotAFileIsRefused) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const fs::path dir = ScratchPath("cli-fifo-prefs");
    fs::remove_all(dir);
    fs::create_directories(dir / "deadwave");
    const fs::path fifo = dir / "deadwave" / "prefs.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string said;
    EXPECT_EQ(RunProgram("--headless --autoplay --time-limit 1 --prefs \"" + fifo.string() + "\"", said), 2);
    EXPECT_NE(said.find("--prefs names a FIFO, not a file"), std::string::npos) << said;
    EXPECT_EQ(RunProgram("--headless --autoplay --time-limit 1 --prefs /dev/null", said), 2);
    EXPECT_NE(said.find("--prefs names a device, not a file"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // At the default place (no --prefs) the FIFO is left alone and the match runs on defaults.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const int status = RunProgram("--headless --autoplay --time-limit 1", said);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("is a FIFO, not a regular file"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// What the program writes on stdout when run with `args`; empty when it did not end with status 0.
std::string OutputOf(const std::string& args) {
    const fs::path out = ScratchPath("bench.txt");
    const std::string cmd = std::string("\"") + DEADWAVE_EXE + "\" " + args + " > \"" + out.string() + "\"";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(out, ec);
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? text : std::string();
}

// The figures' JSON: the last line of the output.
Json LastLineOf(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return Json::parse(last);
}

// The arena benchmark spawns its horde through the arena's own spawner and ends with one line of
// JSON that says how many stand on the navmesh and which kinds it spawned: by default the late
// waves' mix, and a chosen wave's with --wave.
TEST(CommandLineTest, BenchArenaEndsWithItsFiguresAsJson) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const std::string out = OutputOf("--bench-arena \"Gas Station\" 30 --frames 20");
    ASSERT_FALSE(out.empty());
    const Json j = LastLineOf(out);
    EXPECT_EQ(j["map"], "Gas Station");
    EXPECT_EQ(j["zombies"], 30);
    EXPECT_EQ(j["frames"], 20);
    EXPECT_EQ(j["on_navmesh"], j["living"]);
    EXPECT_EQ(j["wave"], 16);
    // Half Normal, the rest Hulk, Tank and Infected alike (0.5, 0.2, 0.2, 0.2).
    EXPECT_EQ(j["kinds"], Json::parse(R"({"Normal":14,"Hulk":6,"Tank":5,"Infected":5,"Crawling":0})"));
    for (const char* key : {"median_ms", "p99_ms", "worst_ms", "peak_rss_mb"}) EXPECT_GT(j[key].get<double>(), 0) << key;

    const std::string frenzy = OutputOf("--bench-arena Camp 10 --frames 2 --wave 5");
    EXPECT_NE(frenzy.find("kinds in the mix of wave 5: 10 Crawling\n"), std::string::npos) << frenzy;
}

// The start-up benchmark starts the arena in processes of its own and reads their marks back: the
// phases follow one another, so the phases add up to the time to the first frame (two runs: each
// median is a mean), the start makes no sound, and the second run reads the navmesh the first
// one baked.
TEST(CommandLineTest, BenchStartupPhasesAddUpToTheFirstFrame) {
    SKIP_UNLESS_PROGRAM_RUNS();
    const std::string out = OutputOf("--bench-startup Camp --runs 2");
    ASSERT_FALSE(out.empty());
    const Json j = LastLineOf(out);
    EXPECT_EQ(j["map"], "Camp");
    EXPECT_EQ(j["runs"], 2);
    EXPECT_EQ(j["clips_synthesized"], 0);
    EXPECT_EQ(j["navmesh_kept_runs"], 1);
    double sum = 0;
    for (const char* phase : {"exec_to_main", "engine_and_prefs", "scene_read", "objects_created", "navmesh_bake",
                              "scene_loaded_rest", "first_frame"}) {
        const double ms = j[std::string(phase) + "_ms"].get<double>();
        EXPECT_GE(ms, 0) << phase;
        sum += ms;
    }
    EXPECT_NEAR(sum, j["to_first_frame_ms"].get<double>(), 0.01);
    EXPECT_GE(j["whole_process_ms"].get<double>(), j["to_first_frame_ms"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandCase{"UnknownMap", "--headless --autoplay --map Nowhere", 2, "unknown map \"Nowhere\""},
        CommandCase{"NegativeTime", "--headless --autoplay --time-limit -5", 2, "--time-limit must not be negative"},
        CommandCase{"PrefsFolderMissing", "--headless --autoplay --prefs /no/such/folder/prefs.json", 2, "--prefs folder not found"},
        CommandCase{"ContentMissing", "--headless --autoplay --content /no/such/content", 2, "content folder not found"},
        CommandCase{"InvulnerableWithoutLimit", "--headless --invulnerable", 2, "--invulnerable needs --time-limit"},
        CommandCase{"UnknownFlag", "--no-such-flag", 2, "--no-such-flag"},
        CommandCase{"SeedNegative", "--headless --autoplay --seed -1", 2, "--seed must be a whole number from 0 to 18446744073709551615"},
        CommandCase{"SeedEmpty", "--headless --autoplay --seed \"\"", 2, "--seed must be a whole number"},
        CommandCase{"SeedPast64Bits", "--headless --autoplay --seed 18446744073709551616", 2, "--seed must be a whole number"},
        CommandCase{"TimeLimitNan", "--headless --invulnerable --time-limit nan", 2, "--time-limit must be a number of game seconds from 0 (no limit) to 10000000"},
        CommandCase{"TimeLimitInf", "--headless --invulnerable --time-limit inf", 2, "--time-limit must be a number"},
        CommandCase{"TimeLimitHuge", "--headless --invulnerable --time-limit 1e308", 2, "--time-limit must be a number"},
        CommandCase{"TimeLimitEmpty", "--headless --autoplay --time-limit \"\"", 2, "--time-limit must be a number"},
        CommandCase{"FrameDeltaTiny", "--headless --invulnerable --time-limit 1 --frame-delta 1e-30", 2, "--frame-delta must be a number of seconds from 0.0001 to 1"},
        CommandCase{"BenchCrowdHuge", "--bench-crowd 2147483647", 2, "--bench-crowd needs a number of zombies from 1 to 100000"},
        CommandCase{"ReportFolderMissing", "--headless --autoplay --report /no/such/folder/r.json", 2, "--report folder not found: /no/such/folder"},
        CommandCase{"NumbersPastADouble", "--check-content --content \"" DEADWAVE_SOURCE_DIR "/tests/app/run/overflow-content\"", 1, "Renderer.material: asset \"materials/huge.json\""},
        CommandCase{"BenchArenaUnknownMap", "--bench-arena Nowhere 10", 2, "unknown map \"Nowhere\""},
        CommandCase{"BenchArenaNoCount", "--bench-arena Camp ten", 2, "--bench-arena needs a number of zombies from 1 to 100000, not \"ten\""},
        CommandCase{"BenchArenaNoFrames", "--bench-arena Camp 10 --frames 0", 2, "--frames must be a whole number from 1 to 1000000, not \"0\""},
        CommandCase{"BenchArenaHuge", "--bench-arena Camp 2147483647", 2, "--bench-arena needs a number of zombies from 1 to 100000"},
        CommandCase{"BenchCrowdHex", "--bench-crowd 0x10", 2, "--bench-crowd needs a number of zombies from 1 to 100000, not \"0x10\""},
        CommandCase{"BenchCrowdSpaced", "--bench-crowd \" 5\"", 2, "--bench-crowd needs a number of zombies from 1 to 100000, not \" 5\""},
        CommandCase{"FramesHex", "--bench-arena Camp 10 --frames 0x10", 2, "--frames must be a whole number from 1 to 1000000"},
        CommandCase{"FramesWithoutBench", "--headless --autoplay --frames 10", 2, "--frames goes with --bench-arena"},
        CommandCase{"BenchArenaWaveZero", "--bench-arena Camp 10 --wave 0", 2, "--wave must be a whole number from 1 to 1000000, not \"0\""},
        CommandCase{"WaveWithoutBench", "--bench-crowd 10 --wave 3", 2, "--wave goes with --bench-arena"},
        CommandCase{"BenchStartupUnknownMap", "--bench-startup Nowhere", 2, "unknown map \"Nowhere\""},
        CommandCase{"BenchStartupNoRuns", "--bench-startup Camp --runs 0", 2, "--runs must be a whole number from 1 to 1000, not \"0\""},
        CommandCase{"RunsWithoutBench", "--bench-arena Camp 10 --runs 3", 2, "--runs goes with --bench-startup"},
        CommandCase{"BenchStartupAndAnother", "--bench-startup Camp --bench-crowd 10", 2, "--bench-startup is a run of its own; give one benchmark"},
        CommandCase{"BenchStartupWithAMatchOption", "--bench-startup Camp --autoplay", 2, "a benchmark plays no match; it cannot take --autoplay"},
        CommandCase{"TwoBenchmarks", "--bench-crowd 10 --bench-arena Camp 10", 2, "--bench-crowd and --bench-arena are two runs; give one"},
        CommandCase{"CheckContentWithAMatch", "--check-content --map Camp", 2, "--check-content checks the content and plays no match; it cannot take --map"},
        CommandCase{"CheckContentWithABenchmark", "--check-content --bench-crowd 5", 2, "--check-content cannot be given with a benchmark"},
        CommandCase{"BenchmarkWithAMatchOption", "--bench-crowd 5 --seed 3", 2, "a benchmark plays no match; it cannot take --seed"},
        CommandCase{"HeadlessGivenAValue", "--headless=-1 --autoplay", 2, "--headless is a switch and takes no value, not \"--headless=-1\""},
        CommandCase{"AutoplayGivenAValue", "--headless --autoplay=-1 --time-limit 1", 2, "--autoplay is a switch and takes no value"},
        CommandCase{"HelpGivenAValue", "--help=nan", 2, "--help is a switch and takes no value"},
        CommandCase{"EmptyPrefs", "--headless --autoplay --prefs \"\"", 2, "--prefs needs a path, not \"\""},
        CommandCase{"EmptyReport", "--headless --autoplay --report \"\"", 2, "--report needs a path, not \"\""},
        CommandCase{"EmptyRecord", "--headless --autoplay --record \"\"", 2, "--record needs a path, not \"\""},
        CommandCase{"EmptyContent", "--headless --autoplay --content \"\"", 2, "--content needs a path, not \"\""},
        CommandCase{"ReportOnADevice", "--headless --autoplay --report /dev/null", 2, "--report names a device, not a file: /dev/null"},
        CommandCase{"RecordOnADevice", "--headless --autoplay --record /dev/null", 2, "--record names a device, not a file: /dev/null"},
        CommandCase{"ContentAtTheTopOfTheFileSystem", "--check-content --content /dev", 1, "/dev/scenes.json: cannot read the file (no such file)"},
        CommandCase{"ReportOverTheReplay", "--headless --replay \"" DEADWAVE_SOURCE_DIR "/tests/data/replays/death.dwr\" --report \"" DEADWAVE_SOURCE_DIR "/tests/data/replays/../replays/death.dwr\"", 2, "--report must not name the replay it plays"},
        CommandCase{"ReportAndRecordOneFile", "--headless --autoplay --report /tmp/deadwave-cli-one.out --record /tmp/./deadwave-cli-one.out", 2, "--report and --record name the same file"},
        CommandCase{"BrokenContent", "--check-content --content \"" DEADWAVE_SOURCE_DIR "/tests/menus/broken-menu\"", 1, "scenes/Broken.json: Broken: unknown component type \"NoSuchComponent\""}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

}  // namespace
