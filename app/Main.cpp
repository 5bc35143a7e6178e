// The command line. CLI11 is heavy to compile, so it stays in this one file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/ReplayFile.h"
#include "app/RunOptions.h"
#include "match/MapNames.h"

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
    app.add_flag("--headless", o.headless, "Run the frame loop with no window or sound, as fast as it can");
    app.add_option("--map", o.map, "Arena to play: \"Parking Lot\", \"Camp\" or \"Gas Station\"");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play");
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--time-limit", o.timeLimit, "Stop after this many seconds of game time (headless)");
    app.add_option("--frame-delta", o.frameDelta, "Seconds per frame in headless mode (default 1/60)");
    app.add_option("--report", o.reportPath, "Write a JSON report of the match to this file");
    app.add_option("--prefs", o.prefsPath, "Preference file (best scores, settings)");
    app.add_option("--content", o.contentDir, "Content folder (default: the game's own)");
    app.add_flag("--invulnerable", o.invulnerable, "The character takes no damage (balancing, soak runs)");
    app.add_flag("--summary", o.summary, "Print a short human summary at the end of a headless match");
    app.add_flag("--check-content", checkContent, "Load every scene and template and print each error");
    app.add_option("--bench-crowd", benchCrowd, "Run the crowd workload with N zombies and print the figures");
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

    if (!o.contentDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(o.contentDir, ec))
            return BadArgument("content folder not found: " + o.contentDir);
    }
    if (checkContent) return RunCheckContent(o.contentDir);
    if (app.count("--bench-crowd")) {
        if (benchCrowd < 1) return BadArgument("--bench-crowd needs a number of zombies of at least 1");
        return RunBenchCrowd(benchCrowd);
    }
    bool known = false;
    for (const auto& m : MapNames::MAPNAMES) known |= m == o.map;
    if (!known) return BadArgument("unknown map \"" + o.map + "\" (maps: \"Parking Lot\", \"Camp\", \"Gas Station\")");
    if (o.timeLimit < 0) return BadArgument("--time-limit must not be negative");
    if (!(o.frameDelta > 0) || o.frameDelta > 1) return BadArgument("--frame-delta must be above 0 and at most 1");
    if (!o.prefsPath.empty()) {
        std::filesystem::path p(o.prefsPath);
        std::error_code ec;
        auto dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
        if (std::filesystem::is_directory(p, ec)) return BadArgument("--prefs names a folder: " + o.prefsPath);
        if (!std::filesystem::is_directory(dir, ec)) return BadArgument("--prefs folder not found: " + dir.string());
        if (std::filesystem::exists(p, ec) && !std::ifstream(p).good())
            return BadArgument("--prefs file cannot be read: " + o.prefsPath);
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
