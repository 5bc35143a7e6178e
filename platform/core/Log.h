#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dw {

// The engine's debug log. Every line is kept in memory so that tests can read it back, and is
// echoed to stderr when echo is on (the program turns it on; tests leave it off).
class Log {
public:
    static void Write(std::string_view line);
    static const std::vector<std::string>& Lines();
    static void Clear();
    static void SetEcho(bool echo);
    // Number of lines equal to `line` (a convenience for tests).
    static int Count(std::string_view line);
};

}  // namespace dw
