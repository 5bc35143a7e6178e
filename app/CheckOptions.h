#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Checks of command-line values beyond what the option parser's types do. Each returns nothing
// when the value is fine, otherwise the one line to print (the program then exits with status 2).
namespace checkoptions {

// The most zombies the crowd workload is asked to make: ten times the largest benchmark.
constexpr int kMaxBenchCrowd = 100000;
// The most frames --bench-arena times: over four hours of play at 60 frames a second.
constexpr int kMaxBenchFrames = 1000000;
constexpr int kMaxBenchWave = 1000000;
// The most processes --bench-startup starts.
constexpr int kMaxBenchRuns = 1000;
// The longest time limit, in game seconds (about 115 days).
constexpr double kMaxTimeLimit = 10000000;
// The shortest frame step, in seconds: anything less makes a time-limited match endless.
constexpr double kMinFrameDelta = 1e-4;

// A whole number written the one way every count on the command line is: decimal digits only
// (no sign, spaces, hexadecimal or exponent), from `min` to `max`. `what` starts the message,
// "--frames must be a whole number": " from 1 to 1000000, not \"x\"" follows.
std::optional<std::string> WholeNumber(const std::string& what, const std::string& text, uint64_t min, uint64_t max,
                                       uint64_t& out);
// A plain decimal whole number from 0 to 2^64 - 1.
std::optional<std::string> Seed(const std::string& text, uint64_t& out);
// A finite number of game seconds from 0 (no limit) to kMaxTimeLimit.
std::optional<std::string> TimeLimit(const std::string& text, double& out);
// A number of seconds from kMinFrameDelta to 1.
std::optional<std::string> FrameDelta(const std::string& text, float& out);
// A number of zombies from 1 to kMaxBenchCrowd, for `flag` (--bench-crowd, --bench-arena).
std::optional<std::string> BenchZombies(const std::string& flag, const std::string& text, int& out);
// The frames --bench-arena times, from 1 to kMaxBenchFrames.
std::optional<std::string> BenchFrames(const std::string& text, int& out);
// The wave whose mix of kinds --bench-arena spawns, from 1 to kMaxBenchWave.
std::optional<std::string> BenchWave(const std::string& text, int& out);
// The runs of --bench-startup, from 1 to kMaxBenchRuns.
std::optional<std::string> BenchRuns(const std::string& text, int& out);
// The preference file given with --prefs: its folder must exist, and what stands at the path
// must be a readable regular file (or nothing). Reading a FIFO would block the start for ever.
std::optional<std::string> PrefsPath(const std::string& path);
// A file the program writes, for `flag` (--report, --record): its folder must exist and be
// writable; what stands at the path must be a regular file or nothing (a FIFO would block the
// write for ever, a link or a device would be replaced); and it must not be the preference file
// (`prefsPath`, after links) or one of its temporary files.
std::optional<std::string> OutputPath(const std::string& flag, const std::string& path, const std::string& prefsPath);
// Whether two paths name one file: the same after links and "..", or the same inode.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace checkoptions
