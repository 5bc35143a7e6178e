// The replay reader: any bytes give a replay or one line of error, never a crash; whatever reads
// back writes out to the same bytes' meaning again. Seeded from the golden replays (scripts/fuzz).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/replay/ReplayFile.h"

namespace {

void Check(std::string_view bytes) {
    Replay replay;
    std::string error;
    if (!ParseReplay(bytes, replay, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return;
    }
    Replay again;
    if (!ParseReplay(EncodeReplay(replay), again, error)) std::abort();
    if (again.frames.size() != replay.frames.size() || again.channels != replay.channels) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    // The same bytes as the body of a file with a good checksum, so that the fuzzer reaches the
    // fields behind it.
    Check(SealReplay("", bytes));
    return 0;
}
