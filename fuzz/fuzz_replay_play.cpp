// Replays that read, played: whatever a replay file says, the match it plays runs its frames and
// ends, never crashing nor hanging (libFuzzer's -timeout of scripts/fuzz catches a frame that
// never ends, as a huge time scale or accumulator in the clock once made). Each input plays up to
// kFrames frames of its arena in a fresh engine. Seeded from the golden replays (scripts/fuzz).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/replay/ReplayFile.h"
#include "app/run/MatchRunner.h"
#include "fuzz/FuzzInput.h"
#include "platform/core/Log.h"
#include "tests/MatchStatics.h"

namespace {

constexpr int kFrames = 240;

void Play(const Replay& replay) {
    matchstatics::ResetArenaStatics();
    RunOptions o;
    o.headless = true;
    MatchRunner runner(o);
    runner.SetReplay(&replay);
    std::string error;
    if (runner.Start(error)) {
        for (int i = 0; i < kFrames && runner.Step(); ++i) {
        }
    } else if (error.empty()) {
        __builtin_trap();  // a replay the match cannot start says why
    }
    runner.Finish();
    dw::Log::Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzinput::UseShippedContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as a file, else as the body of a file with a good checksum, so that the fuzzer
    // reaches the fields behind it.
    const std::string bytes = fuzzinput::Text(data, size);
    Replay replay;
    std::string error;
    if (ParseReplay(bytes, replay, error) || ParseReplay(SealReplay("", bytes), replay, error)) Play(replay);
    return 0;
}
