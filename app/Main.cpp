// The command line. CLI11 is heavy to compile, so it stays in this one file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "app/CheckOptions.h"
#include "app/host/ContentLocation.h"
#include "app/replay/ReplayFile.h"
#include "app/run/RunOptions.h"
#include "match/MapNames.h"
#include "platform/core/StartupMarks.h"
#include "platform/store/PrefStore.h"

namespace {

// One line on stderr and exit status 2, for every bad argument.
int BadArgument(const std::string& message) {
    std::cerr << "deadwave: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    dw::startupmarks::Mark("main");
    CLI::App app{"Deadwave: a wave-based zombie shooter"};
    app.set_version_flag("--version", std::string("deadwave ") + kGameVersion);
    RunOptions o;
    bool checkContent = false;
    // Numbers arrive as text and are checked by checkoptions:: (the parser would take "nan",
    // "inf", "" and "-1" for a seed, "0x10" and " 5" for a count).
    std::string seed, timeLimit, frameDelta, benchCrowd, benchFrames, benchWave, benchStartup, benchRuns;
    std::vector<std::string> benchArena;
    app.add_flag("--headless", o.headless, "Run the frame loop with no window or sound, as fast as it can");
    app.add_option("--map", o.map, "Arena to play: \"Parking Lot\", \"Camp\" or \"Gas Station\"");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play");
    app.add_option("--seed", seed, "Seed of the random generator (0 to 2^64 - 1)");
    app.add_option("--time-limit", timeLimit, "Stop after this many seconds of game time");
    app.add_option("--frame-delta", frameDelta, "Seconds per frame in headless mode (default 1/60)");
    app.add_option("--report", o.reportPath, "Write a JSON report of the match to this file");
    app.add_option("--prefs", o.prefsPath, "Preference file (best scores, settings)");
    app.add_option("--content", o.contentDir, "Content folder (default: the game's own)");
    app.add_flag("--invulnerable", o.invulnerable, "The character takes no damage (balancing, soak runs)");
    app.add_flag("--summary", o.summary, "Print a short human summary at the end of a headless match");
    app.add_flag("--check-content", checkContent, "Load every scene and template and print each error");
    app.add_option("--bench-crowd", benchCrowd, "Run the crowd workload with N zombies and print the figures");
    app.add_option("--bench-arena", benchArena, "MAP N: time frames of a real arena with N zombies")->expected(2);
    app.add_option("--frames", benchFrames, "Frames that --bench-arena times (default 600)");
    app.add_option("--wave", benchWave, "Wave whose mix of zombie kinds --bench-arena spawns (default 16: the late waves')");
    app.add_option("--bench-startup", benchStartup, "MAP: time the start of a headless arena, phase by phase, in new processes");
    app.add_option("--runs", benchRuns, "Processes that --bench-startup starts (default 15)");
    app.add_option("--record", o.recordPath, "Write the replay of the match to this file");
    app.add_option("--replay", o.replayPath, "Play a recorded match again (headless: its report, and whether it came out the same)");

    // The parser reads "--headless=-1" as off and ignores "--help=nan": a switch takes no value.
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"--headless", "--autoplay", "--invulnerable", "--summary", "--check-content", "--help", "--version"})
            if (std::string_view(argv[i]).rfind(std::string(flag) + "=", 0) == 0)
                return BadArgument(std::string(flag) + " is a switch and takes no value, not \"" + argv[i] + "\"");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        return BadArgument(what.empty() ? "bad arguments (see --help)" : what);
    }
    o.mapGiven = app.count("--map") > 0;
    // An empty value is a mistake, not "not given".
    for (const auto& [flag, value] : {std::pair<const char*, const std::string&>{"--prefs", o.prefsPath},
                                      {"--report", o.reportPath}, {"--record", o.recordPath},
                                      {"--content", o.contentDir}, {"--replay", o.replayPath}})
        if (app.count(flag) && value.empty()) return BadArgument(std::string(flag) + " needs a path, not \"\"");
    // One kind of run at a time.
    const bool benchmark = app.count("--bench-crowd") || app.count("--bench-arena") || app.count("--bench-startup");
    if (app.count("--bench-crowd") && app.count("--bench-arena"))
        return BadArgument("--bench-crowd and --bench-arena are two runs; give one");
    if (app.count("--bench-startup") && (app.count("--bench-crowd") || app.count("--bench-arena")))
        return BadArgument("--bench-startup is a run of its own; give one benchmark");
    if (app.count("--runs") && !app.count("--bench-startup")) return BadArgument("--runs goes with --bench-startup");
    if (app.count("--frames") && !app.count("--bench-arena")) return BadArgument("--frames goes with --bench-arena");
    if (app.count("--wave") && !app.count("--bench-arena")) return BadArgument("--wave goes with --bench-arena");
    for (const char* matchOption : {"--headless", "--map", "--autoplay", "--seed", "--time-limit", "--frame-delta",
                                    "--report", "--prefs", "--invulnerable", "--summary", "--record", "--replay"}) {
        if (!app.count(matchOption)) continue;
        if (checkContent) return BadArgument(std::string("--check-content checks the content and plays no match; it cannot take ") + matchOption);
        if (benchmark) return BadArgument(std::string("a benchmark plays no match; it cannot take ") + matchOption);
    }
    if (checkContent && benchmark) return BadArgument("--check-content cannot be given with a benchmark");
    if (o.contentDir.empty()) o.contentDir = InstalledContentDir();

    if (!o.contentDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.contentDir, ec))
            return BadArgument("content folder not found: " + o.contentDir);
    }
    if (checkContent) return RunCheckContent(o.contentDir);
    if (app.count("--bench-crowd")) {
        int zombies = 0;
        if (auto bad = checkoptions::BenchZombies("--bench-crowd", benchCrowd, zombies)) return BadArgument(*bad);
        return RunBenchCrowd(zombies);
    }
    auto knownMap = [](const std::string& map) -> std::optional<std::string> {
        for (const auto& m : MapNames::MAPNAMES)
            if (m == map) return std::nullopt;
        return "unknown map \"" + map + "\" (maps: \"Parking Lot\", \"Camp\", \"Gas Station\")";
    };
    if (app.count("--bench-arena")) {
        int zombies = 0, frames = 600;
        if (auto bad = knownMap(benchArena.at(0))) return BadArgument(*bad);
        if (auto bad = checkoptions::BenchZombies("--bench-arena", benchArena.at(1), zombies)) return BadArgument(*bad);
        if (app.count("--frames"))
            if (auto bad = checkoptions::BenchFrames(benchFrames, frames)) return BadArgument(*bad);
        int wave = 0;  // the late waves'
        if (app.count("--wave"))
            if (auto bad = checkoptions::BenchWave(benchWave, wave)) return BadArgument(*bad);
        return RunBenchArena(benchArena[0], zombies, frames, wave);
    }
    if (app.count("--bench-startup")) {
        int runs = 15;
        if (auto bad = knownMap(benchStartup)) return BadArgument(*bad);
        if (app.count("--runs"))
            if (auto bad = checkoptions::BenchRuns(benchRuns, runs)) return BadArgument(*bad);
        return RunBenchStartup(benchStartup, runs, app.count("--content") ? o.contentDir : std::string());
    }
    if (auto bad = knownMap(o.map)) return BadArgument(*bad);
    if (app.count("--seed"))
        if (auto bad = checkoptions::Seed(seed, o.seed)) return BadArgument(*bad);
    if (app.count("--time-limit"))
        if (auto bad = checkoptions::TimeLimit(timeLimit, o.timeLimit)) return BadArgument(*bad);
    if (app.count("--frame-delta"))
        if (auto bad = checkoptions::FrameDelta(frameDelta, o.frameDelta)) return BadArgument(*bad);
    if (!o.prefsPath.empty())
        if (auto bad = checkoptions::PrefsPath(o.prefsPath)) return BadArgument(*bad);
    const std::string prefs = o.prefsPath.empty() ? dw::PrefStore::DefaultPath() : o.prefsPath;
    for (const auto& [flag, path] : {std::pair<const char*, const std::string&>{"--report", o.reportPath},
                                     {"--record", o.recordPath}})
        if (app.count(flag))
            if (auto bad = checkoptions::OutputPath(flag, path, prefs)) return BadArgument(*bad);
    if (app.count("--report") && app.count("--record") && checkoptions::SameFile(o.reportPath, o.recordPath))
        return BadArgument("--report and --record name the same file: " + o.recordPath);
    if (app.count("--report") && app.count("--replay") && checkoptions::SameFile(o.reportPath, o.replayPath))
        return BadArgument("--report must not name the replay it plays: " + o.replayPath);
    if (!o.replayPath.empty())
        for (const char* clash : {"--autoplay", "--seed", "--map", "--time-limit", "--frame-delta", "--invulnerable", "--record"})
            if (app.count(clash)) return BadArgument(std::string("--replay plays the match as it was recorded; it cannot take ") + clash);
    if (o.headless) return o.replayPath.empty() ? RunHeadless(o) : RunReplay(o);
    return RunWindow(o);
}
