#include <charconv>
#include <cstdio>
#include <iostream>

#include "app/run/RunOptions.h"
#include "bench/workloads/ArenaWorkload.h"
#include "match/MapNames.h"

namespace {
constexpr int kDefaultFrames = 600;

int Bad(const std::string& message) {
    std::cerr << "deadwave: " << message << "\n";
    return 2;
}

bool ParseCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

int RunBenchArena(const std::vector<std::string>& args, int frames, bool framesGiven) {
    if (args.size() != 2) return Bad("--bench-arena needs a map and a number of zombies");
    const std::string& map = args[0];
    bool known = false;
    for (const auto& m : MapNames::MAPNAMES) known |= m == map;
    if (!known) return Bad("unknown map \"" + map + "\" (maps: \"Parking Lot\", \"Camp\", \"Gas Station\")");
    int zombies = 0;
    if (!ParseCount(args[1], zombies) || zombies < 1)
        return Bad("--bench-arena needs a number of zombies of at least 1, not \"" + args[1] + "\"");
    if (!framesGiven) frames = kDefaultFrames;
    if (frames < 1) return Bad("--frames must be at least 1");

    ArenaResult r;
    std::string error;
    if (!RunArenaWorkload(map, zombies, frames, r, error)) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    std::printf("arena workload: %s, %d zombies, %d frames of 1/60 s (spawning took %.1f ms)\n",
                r.map.c_str(), r.zombies, r.frames, r.spawnMs);
    std::printf("  median %.3f ms per frame, p99 %.3f ms, worst %.3f ms\n", r.medianMs, r.p99Ms,
                r.worstMs);
    std::printf("  %d of %d on the navmesh at the end; peak RSS %.1f MB, %.0f bytes per zombie\n",
                r.onNavmesh, r.zombies, r.peakRssMb, r.bytesPerZombie);
    std::printf("%s\n", ArenaJson(r).c_str());
    return 0;
}
