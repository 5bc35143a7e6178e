// The soak runner: one long invulnerable bot match of an arena, watched for memory growth.
//
//   deadwave_soak --map "Camp" --hours 2 [--seed N] [--prefs FILE]
//
// Every twentieth of the match (in game time) it writes down the wave, the living zombies, the
// heap the game holds (the sanitizer's count of live allocations under ASan, malloc's otherwise),
// the resident set and its peak; at the end it prints those rows, the frame-time percentiles, and
// fails (status 1) when the heap grew: a game that keeps nothing per kill holds about the same
// heap late in the match as early on. The smallest heap of the last quarter of the match is held
// against the smallest of the second quarter (minima, so that the size of the crowd on the field
// at one moment does not count); more than 1 MB plus 5% is growth. Sanitizer reports end the
// program on their own (scripts/soak sets halt_on_error).
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DEADWAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEADWAVE_ASAN 1
#endif
#endif
#ifdef DEADWAVE_ASAN
// The sanitizer runtime's count of bytes the program holds (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/run/MatchRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "zombies/EnemySpawner.h"

namespace {

double HeapMb() {
#ifdef DEADWAVE_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1 << 20);
#elif defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
#else
    return 0;
#endif
}

// VmRSS or VmHWM of this process in MB; 0 where /proc is missing.
double ProcStatusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// Frame wall times in buckets 1% wide from 1 microsecond up, so that hours of frames take a few
// kilobytes.
class FrameTimes {
public:
    void Add(double ms) {
        const double b = std::log(std::max(ms, 1e-3) / 1e-3) / std::log(1.01);
        ++counts_[std::min(static_cast<size_t>(b), counts_.size() - 1)];
        ++total_;
        slowest_ = std::max(slowest_, ms);
    }
    double Percentile(double p) const {
        const auto want = static_cast<uint64_t>(std::ceil(p / 100.0 * static_cast<double>(total_)));
        uint64_t seen = 0;
        for (size_t i = 0; i < counts_.size(); ++i)
            if ((seen += counts_[i]) >= std::max<uint64_t>(want, 1)) return 1e-3 * std::pow(1.01, i + 1);
        return slowest_;
    }
    double Slowest() const { return slowest_; }

private:
    std::array<uint64_t, 2000> counts_{};
    uint64_t total_ = 0;
    double slowest_ = 0;
};

struct Sample {
    double gameSeconds;
    int wave;
    size_t living;
    double heapMb, rssMb, peakRssMb;
};

int Usage() {
    std::fprintf(stderr, "usage: deadwave_soak --map NAME --hours H [--seed N] [--prefs FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions o;
    o.headless = o.autoplay = o.invulnerable = true;
    double hours = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--map") o.map = value;
        else if (key == "--hours") hours = std::atof(value.c_str());
        else if (key == "--seed") o.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--prefs") o.prefsPath = value;
        else return Usage();
    }
    if (argc % 2 == 0 || !(hours > 0) || hours > 1000) return Usage();
    o.timeLimit = hours * 3600;

    MatchRunner runner(o);
    std::string error;
    if (!runner.Start(error)) {
        std::fprintf(stderr, "deadwave_soak: %s\n", error.c_str());
        return 1;
    }
    FrameTimes frames;
    std::vector<Sample> samples;
    const double every = o.timeLimit / 20;
    auto sample = [&] {
        const EnemySpawner* spawner = EnemySpawner::Instance.get();
        samples.push_back({runner.engine().timePrecise(), spawner ? spawner->GetWave() : 0,
                           runner.engine().FindAllWithTag("Zombie").size(), HeapMb(),
                           ProcStatusMb("VmRSS:"), ProcStatusMb("VmHWM:")});
    };
    sample();
    for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool more = runner.Step();
        frames.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!more) break;
        if (runner.engine().timePrecise() >= every * static_cast<double>(samples.size())) sample();
    }
    sample();
    const MatchReport r = runner.Finish();

    std::printf("soak %s: %.2f game hours, %llu frames, %.0f s of wall time, result %s\n", o.map.c_str(),
                r.gameSeconds / 3600, static_cast<unsigned long long>(r.frames), r.wallSeconds,
                r.result.c_str());
    std::printf("  %10s %6s %7s %9s %9s %9s\n", "game s", "wave", "zombies", "heap MB", "RSS MB", "peak MB");
    for (const Sample& s : samples)
        std::printf("  %10.0f %6d %7zu %9.1f %9.1f %9.1f\n", s.gameSeconds, s.wave, s.living, s.heapMb,
                    s.rssMb, s.peakRssMb);
    std::printf("  waves reached %d, kills %d; frame ms p50 %.3f, p95 %.3f, p99 %.3f, slowest %.3f\n",
                r.waves.empty() ? 0 : r.waves.back().number, r.kills, frames.Percentile(50),
                frames.Percentile(95), frames.Percentile(99), frames.Slowest());
    std::printf("  RSS %.1f MB at the start, %.1f MB at the end, peak %.1f MB\n", samples.front().rssMb,
                samples.back().rssMb, samples.back().peakRssMb);

    auto smallestHeap = [&](size_t from, size_t to) {
        double m = 1e300;
        for (size_t i = from; i < std::min(to, samples.size()); ++i) m = std::min(m, samples[i].heapMb);
        return m;
    };
    const double early = smallestHeap(5, 11), late = smallestHeap(15, samples.size());
    const double allowed = 1 + 0.05 * early;
    std::printf("  heap %.2f MB in the second quarter, %.2f MB in the last (allowed growth %.2f MB)\n",
                early, late, allowed);
    if (r.result != "time_limit") {
        std::printf("soak %s: FAILED: the invulnerable character died\n", o.map.c_str());
        return 1;
    }
    if (late - early > allowed) {
        std::printf("soak %s: FAILED: the heap grew by %.2f MB\n", o.map.c_str(), late - early);
        return 1;
    }
    return 0;
}
