#include "bench/workloads/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>

#include "platform/core/SmallPool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

FrameStats StatsOf(std::vector<double> ms) {
    FrameStats s;
    if (ms.empty()) return s;
    s.meanMs = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    s.medianMs = ms.size() % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    // For 250 samples the rank is ceil(247.5) = 248, which is index 247 after sorting.
    const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
    s.p99Ms = ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
    s.worstMs = ms.back();
    return s;
}

namespace {
// A "Vm...:   1234 kB" line of /proc/self/status, in bytes.
uint64_t StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    // The prefix must start the line; stoull then skips the blanks and stops before the unit.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
    return 0;
}
}  // namespace

uint64_t ResidentBytes(bool poolPagesToo) {
    if (poolPagesToo) dw::pool::Trim();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return StatusKb("VmRSS");
}
uint64_t PeakResidentBytes() { return StatusKb("VmHWM"); }
