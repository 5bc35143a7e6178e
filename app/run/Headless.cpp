#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/run/MatchRunner.h"
#include "app/run/RunOptions.h"
#include "app/run/StopSignal.h"
#include "platform/core/Log.h"

namespace {
void PrintSummary(const MatchReport& r) {
    int lastWave = r.waves.empty() ? 0 : r.waves.back().number;
    std::printf("Deadwave, %s (seed %llu%s)\n", r.map.c_str(), static_cast<unsigned long long>(r.seed),
                r.invulnerable ? ", invulnerable" : "");
    std::printf("  %s after %.1f s of game time (%llu frames, %.2f s of wall time)\n",
                ResultText(r.result), r.gameSeconds,
                static_cast<unsigned long long>(r.frames), r.wallSeconds);
    std::printf("  waves reached: %d   kills: %d   shots: %lld   grenades: %lld   pickups: %lld\n",
                lastWave, r.kills, static_cast<long long>(r.shots), static_cast<long long>(r.grenadesThrown),
                static_cast<long long>(r.pickupsTaken));
    if (r.bestScoreSaved)
        std::printf("  score: %d (multiplier x%d)   best score: %d before, %d now\n", r.score,
                    r.scoreMultiplier, r.bestScoreBefore, r.bestScoreAfter);
    else
        std::printf("  score: %d (multiplier x%d)   best score: %d before, %d not saved (the "
                    "preference file could not be written)\n",
                    r.score, r.scoreMultiplier, r.bestScoreBefore, r.bestScoreAfter);
}
}  // namespace

int RunHeadless(const RunOptions& options) {
    if (options.invulnerable && options.timeLimit <= 0) {
        std::cerr << "deadwave: --invulnerable needs --time-limit (an invulnerable match never ends)\n";
        return 2;
    }
    if (!options.autoplay && options.timeLimit <= 0) {
        std::cerr << "deadwave: a headless match without --autoplay needs --time-limit (nobody plays it)\n";
        return 2;
    }
    MatchRunner runner(options);
    std::string error;
    // Trouble with the preference file (unreadable, set aside, a failed write) is only logged in
    // the game; here it is said on stderr as well, each line once.
    size_t said = 0;
    auto sayPrefsTrouble = [&said] {
        const auto& lines = dw::Log::Lines();
        for (; said < lines.size(); ++said)
            if (lines[said].rfind("PrefStore: ", 0) == 0) std::cerr << "deadwave: " << lines[said].substr(11) << "\n";
    };
    const bool started = runner.Start(error);
    sayPrefsTrouble();
    if (!started) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    stopsignal::Install();
    while (runner.Step()) {
        if (stopsignal::Requested()) {
            runner.Quit();
            break;
        }
    }
    MatchReport report = runner.Finish();
    sayPrefsTrouble();
    // The match and its save are done: the report is written whatever became of the recording.
    int status = 0;
    if (!options.reportPath.empty() && !WriteReportFile(report, options.reportPath)) {
        std::cerr << "deadwave: cannot write the report to " << options.reportPath << "\n";
        status = 1;
    }
    if (!runner.recordError().empty()) {
        std::cerr << "deadwave: cannot write the replay: " << runner.recordError() << "\n";
        status = 1;
    }
    if (options.summary || options.reportPath.empty()) PrintSummary(report);
    if (const int signal = stopsignal::Requested()) {
        std::cerr << "deadwave: stopped by " << stopsignal::Name(signal) << "; the match ended as a quit ends it\n";
        return stopsignal::ExitStatus(signal);
    }
    return status;
}
