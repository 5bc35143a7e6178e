#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace dw {
namespace {
std::vector<std::string>& Store() {
    static std::vector<std::string> lines;
    return lines;
}
bool& Echo() {
    static bool echo = false;
    return echo;
}
Log::Sink& EchoSink() {
    static Log::Sink sink = nullptr;
    return sink;
}
}  // namespace

void Log::Write(std::string_view line) {
    // Keep the in-memory record bounded for very long runs.
    auto& lines = Store();
    if (lines.size() >= 100000) lines.erase(lines.begin(), lines.begin() + 50000);
    lines.emplace_back(line);
    if (!Echo()) return;
    if (Log::Sink sink = EchoSink())
        sink(line);
    else
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
const std::vector<std::string>& Log::Lines() { return Store(); }
void Log::Clear() { Store().clear(); }
void Log::SetEcho(bool echo, Sink sink) {
    Echo() = echo;
    EchoSink() = sink;
}
int Log::Count(std::string_view line) {
    const auto& lines = Store();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace dw
