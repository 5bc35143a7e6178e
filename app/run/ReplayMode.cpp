// `deadwave --headless --replay FILE`: plays a recorded match again with no window and says
// whether it came out as recorded.
#include <fstream>
#include <iostream>

#include "app/run/MatchRunner.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayState.h"
#include "app/run/RunOptions.h"
#include "app/run/StopSignal.h"
#include "platform/content/Assets.h"

// Reads and checks a replay for this game and its content. False with one line.
bool LoadReplay(const std::string& path, const std::string& contentDir, Replay& out, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (!ParseReplay(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::string dir = contentDir.empty() ? dw::Assets::ContentRoot() : contentDir;
    if (!ReplayFits(out, ContentHash(dir), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

int RunReplay(const RunOptions& options) {
    Replay replay;
    std::string error;
    if (!LoadReplay(options.replayPath, options.contentDir, replay, error)) {
        std::cerr << "deadwave: " << error << "\n";
        return 1;
    }
    MatchRunner runner(options);
    runner.SetReplay(&replay);
    if (!runner.Start(error)) {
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
    const MatchReport report = runner.Finish();
    if (!options.reportPath.empty() && !WriteReportFile(report, options.reportPath)) {
        std::cerr << "deadwave: cannot write the report to " << options.reportPath << "\n";
        return 1;
    }
    if (options.summary || options.reportPath.empty())
        std::cout << "Replay of " << report.map << " (seed " << report.seed << "): " << report.frames << " frames, "
                  << ResultText(report.result) << ", score " << report.score
                  << ", wave " << (report.waves.empty() ? 0 : report.waves.back().number)
                  << (replay.complete ? "" : " (the recording was cut off)") << "\n";
    if (const int signal = stopsignal::Requested()) {
        std::cerr << "deadwave: stopped by " << stopsignal::Name(signal) << " before the replay ended\n";
        return stopsignal::ExitStatus(signal);
    }
    if (runner.divergence()) {
        std::cerr << "deadwave: " << DivergenceText(*runner.divergence()) << "\n";
        return 1;
    }
    return 0;
}
