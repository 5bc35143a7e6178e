// The command line. CLI11 is heavy to compile, so it stays in this one file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/CheckOptions.h"
#include "app/host/ContentLocation.h"
#include "app/replay/ReplayFile.h"
#include "app/run/RunOptions.h"
#include "match/MapNames.h"
#include "platform/store/PrefStore.h"

namespace {

// One line on stderr and exit status 2, for every bad argument.
int BadArgument(const std::string& message) {
    std::cerr << "deadwave: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Deadwave: a wave-based zombie shooter"};
    app.set_version_flag("--version", std::string("deadwave ") + kGameVersion);
    RunOptions o;
    bool checkContent = false;
    int benchCrowd = 0;
    // Numbers arrive as text and are checked by checkoptions:: (the parser would take "nan",
    // "inf", "" and "-1" for a seed).
    std::string seed, timeLimit, frameDelta;
    std::vector<std::string> benchArena;
    int benchFrames = 0;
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
    app.add_option("--record", o.recordPath, "Write the replay of the match to this file");
    app.add_option("--replay", o.replayPath, "Play a recorded match again (headless: its report, and whether it came out the same)");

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
    if (o.contentDir.empty()) o.contentDir = InstalledContentDir();

    if (!o.contentDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.contentDir, ec))
            return BadArgument("content folder not found: " + o.contentDir);
    }
    if (checkContent) return RunCheckContent(o.contentDir);
    if (app.count("--bench-crowd")) {
        if (auto bad = checkoptions::BenchCrowd(benchCrowd)) return BadArgument(*bad);
        return RunBenchCrowd(benchCrowd);
    }
    if (app.count("--bench-arena")) return RunBenchArena(benchArena, benchFrames, app.count("--frames") > 0);
    bool known = false;
    for (const auto& m : MapNames::MAPNAMES) known |= m == o.map;
    if (!known) return BadArgument("unknown map \"" + o.map + "\" (maps: \"Parking Lot\", \"Camp\", \"Gas Station\")");
    if (app.count("--seed"))
        if (auto bad = checkoptions::Seed(seed, o.seed)) return BadArgument(*bad);
    if (app.count("--time-limit"))
        if (auto bad = checkoptions::TimeLimit(timeLimit, o.timeLimit)) return BadArgument(*bad);
    if (app.count("--frame-delta"))
        if (auto bad = checkoptions::FrameDelta(frameDelta, o.frameDelta)) return BadArgument(*bad);
    if (!o.prefsPath.empty())
        if (auto bad = checkoptions::PrefsPath(o.prefsPath)) return BadArgument(*bad);
    if (!o.reportPath.empty()) {
        const std::string prefs = o.prefsPath.empty() ? dw::PrefStore::DefaultPath() : o.prefsPath;
        if (auto bad = checkoptions::ReportPath(o.reportPath, prefs)) return BadArgument(*bad);
    }
    if (!o.recordPath.empty()) {
        std::filesystem::path p(o.recordPath);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) return BadArgument("--record names a folder: " + o.recordPath);
        if (!std::filesystem::is_directory(p.has_parent_path() ? p.parent_path() : ".", ec))
            return BadArgument("--record folder not found: " + p.parent_path().string());
    }
    if (!o.replayPath.empty())
        for (const char* clash : {"--autoplay", "--seed", "--map", "--time-limit", "--frame-delta", "--invulnerable", "--record"})
            if (app.count(clash)) return BadArgument(std::string("--replay plays the match as it was recorded; it cannot take ") + clash);
    if (o.headless) return o.replayPath.empty() ? RunHeadless(o) : RunReplay(o);
    return RunWindow(o);
}
