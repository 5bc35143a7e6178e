// --bench-startup: how long a headless arena takes from the start of its process to the end of its
// first frame, phase by phase. Each run is a new process of this program, so nothing is kept in
// memory from the run before; on disk, the runs share one preference folder, so the first run
// bakes the arena's navmesh and the others read the bake it kept (as a player's second start
// does). The program marks its moments (platform/core/StartupMarks) and this side reads them
// against the moment it started the process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/RunOptions.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A phase runs from one mark to the next; "start" is when the process was started.
struct Phase {
    const char* name;
    const char* from;
    const char* to;
};
constexpr Phase kPhases[] = {
    {"exec_to_main", "start", "main"},                 // loading the program and its libraries, static set-up
    {"engine_and_prefs", "main", "engine"},            // the command line, the preference file, the engine
    {"scene_read", "engine", "scene read"},            // the scene's and templates' JSON, into objects
    {"objects_created", "scene read", "objects created"},  // the objects enter the scene: creation steps
    {"navmesh_bake", "navmesh bake begins", "navmesh baked"},
    {"scene_loaded_rest", "objects created", "scene loaded"},  // what else a loaded scene starts (with the bake)
    {"first_frame", "scene loaded", "first frame"},
};

struct Run {
    std::map<std::string, long long> at;  // marks, ns since the process started; and the notes
    double exitMs = 0;                    // the whole process, to its end
};

bool RunOnce(const std::string& self, const std::vector<std::string>& args, const fs::path& marks, Run& run,
             std::string& error) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("DEADWAVE_STARTUP_MARKS=", 0) != 0) env.emplace_back(*e);
    env.push_back("DEADWAVE_STARTUP_MARKS=" + marks.string());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = args;
    all.insert(all.begin(), self);
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = Now();
    const int spawned = posix_spawn(&pid, self.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        error = "cannot start " + self + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitMs = static_cast<double>(Now() - start) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the arena's process failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                "); run it with --headless to see why";
        return false;
    }
    std::ifstream in(marks);
    std::string name;
    long long value = 0;
    run.at["start"] = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        name = line.substr(0, space);
        value = std::stoll(line.substr(space + 1));
        const bool moment = name != "clips synthesized" && name != "navmesh from the cache";
        run.at[name] = moment ? value - start : value;
    }
    for (const Phase& p : kPhases)
        if (!run.at.count(p.from) || !run.at.count(p.to)) {
            error = std::string("the arena's process left no mark \"") + (run.at.count(p.from) ? p.to : p.from) + "\"";
            return false;
        }
    return true;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    return {ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2, ms.front(), ms.back()};
}

double Ms(const Run& r, const char* from, const char* to) {
    return static_cast<double>(r.at.at(to) - r.at.at(from)) / 1e6;
}

}  // namespace

int RunBenchStartup(const std::string& map, int runs, const std::string& contentDir) {
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::cerr << "deadwave: cannot find this program's own file: " << ec.message() << "\n";
        return 1;
    }
    std::string scratch = (fs::temp_directory_path() / "deadwave-startup-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::cerr << "deadwave: cannot make a scratch folder in " << fs::temp_directory_path() << "\n";
        return 1;
    }
    // One frame of play: the match ends at the first frame after the start.
    std::vector<std::string> args = {"--headless", "--map", map, "--time-limit", "0.001",
                                     "--prefs", (fs::path(scratch) / "prefs.json").string()};
    if (!contentDir.empty()) args.insert(args.end(), {"--content", contentDir});
    std::vector<Run> done;
    std::string error;
    for (int i = 0; i < runs && error.empty(); ++i) {
        Run r;
        if (RunOnce(self, args, fs::path(scratch) / "marks.txt", r, error)) done.push_back(std::move(r));
    }
    fs::remove_all(scratch, ec);
    if (!error.empty()) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("start-up of %s, headless, to the end of its first frame: %d runs, each a new process "
                "(load average %.1f)\n", map.c_str(), runs, load);
    std::printf("  %-20s %9s %9s %9s\n", "phase (ms)", "median", "min", "max");
    nlohmann::ordered_json j;
    j["map"] = map;
    j["runs"] = runs;
    j["load"] = load;
    auto row = [&](const char* name, std::vector<double> ms) {
        const Spread s = SpreadOf(std::move(ms));
        std::printf("  %-20s %9.2f %9.2f %9.2f\n", name, s.median, s.min, s.max);
        j[std::string(name) + "_ms"] = std::round(s.median * 1000) / 1000;
    };
    for (const Phase& p : kPhases) {
        std::vector<double> ms;
        for (const Run& r : done) {
            double v = Ms(r, p.from, p.to);
            if (std::string_view(p.name) == "scene_loaded_rest") v -= Ms(r, "navmesh bake begins", "navmesh baked");
            ms.push_back(v);
        }
        row(p.name, ms);
    }
    std::vector<double> total, whole;
    for (const Run& r : done) {
        total.push_back(Ms(r, "start", "first frame"));
        whole.push_back(r.exitMs);
    }
    row("to_first_frame", total);
    row("whole_process", whole);
    const long long clips = done.back().at.count("clips synthesized") ? done.back().at.at("clips synthesized") : -1;
    std::printf("  sound clips synthesized before the first frame: %lld\n", clips);
    j["clips_synthesized"] = clips;
    int kept = 0;
    for (const Run& r : done) kept += r.at.count("navmesh from the cache") ? 1 : 0;
    std::printf("  navmesh read from the bake kept beside the preference file in %d of the %d runs\n", kept, runs);
    j["navmesh_kept_runs"] = kept;
    std::printf("%s\n", j.dump().c_str());
    return 0;
}
