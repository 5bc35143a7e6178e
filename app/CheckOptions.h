#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Checks of command-line values beyond what the option parser's types do. Each returns nothing
// when the value is fine, otherwise the one line to print (the program then exits with status 2).
namespace checkoptions {

// The most zombies the crowd workload is asked to make: ten times the largest benchmark.
constexpr int kMaxBenchCrowd = 100000;
// The longest time limit, in game seconds (about 115 days).
constexpr double kMaxTimeLimit = 10000000;
// The shortest frame step, in seconds: anything less makes a time-limited match endless.
constexpr double kMinFrameDelta = 1e-4;

// A plain decimal whole number from 0 to 2^64 - 1 (no sign, no spaces).
std::optional<std::string> Seed(const std::string& text, uint64_t& out);
// A finite number of game seconds from 0 (no limit) to kMaxTimeLimit.
std::optional<std::string> TimeLimit(const std::string& text, double& out);
// A number of seconds from kMinFrameDelta to 1.
std::optional<std::string> FrameDelta(const std::string& text, float& out);
std::optional<std::string> BenchCrowd(int zombies);
// The preference file given with --prefs: its folder must exist, and what stands at the path
// must be a readable regular file (or nothing). Reading a FIFO would block the start for ever.
std::optional<std::string> PrefsPath(const std::string& path);
// The report's file: its folder must exist and be writable before the match is played, and it
// must not be the preference file (`prefsPath`, after links) or one of its temporary files.
std::optional<std::string> ReportPath(const std::string& report, const std::string& prefsPath);

}  // namespace checkoptions
