#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the command line asked for, after checking.
struct RunOptions {
    bool headless = false;
    bool autoplay = false;
    bool invulnerable = false;
    bool summary = false;
    std::string map = "Parking Lot";
    bool mapGiven = false;
    uint64_t seed = 1;
    double timeLimit = 0;  // game seconds; 0 = no limit
    float frameDelta = 1.0f / 60.0f;
    std::string reportPath;
    std::string prefsPath;
    std::string contentDir;
    std::string recordPath;  // write the match's replay here
    std::string replayPath;  // play this replay instead of a new match
};

// Each mode returns the program's exit status.
int RunCheckContent(const std::string& contentDir);
int RunHeadless(const RunOptions& options);
int RunBenchCrowd(int zombies);
// The zombies come in the mix of kinds of wave `wave`, or of the late waves when it is 0.
int RunBenchArena(const std::string& map, int zombies, int frames, int wave);
// Starts the arena `runs` times, each in a new process of this program, and prints the phases.
int RunBenchStartup(const std::string& map, int runs, const std::string& contentDir);
int RunWindow(const RunOptions& options);
int RunReplay(const RunOptions& options);  // headless playback of options.replayPath
