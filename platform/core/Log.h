#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dw {

// The engine's debug log. Every line is kept in memory so that tests can read it back, and is
// echoed when echo is on (the program turns it on; tests leave it off): to stderr, or to the
// sink given with it (the browser page keeps its own bounded log instead of the console).
class Log {
public:
    using Sink = void (*)(std::string_view line);
    static void Write(std::string_view line);
    static const std::vector<std::string>& Lines();
    static void Clear();
    static void SetEcho(bool echo, Sink sink = nullptr);
    // Number of lines equal to `line` (a convenience for tests).
    static int Count(std::string_view line);
};

}  // namespace dw
