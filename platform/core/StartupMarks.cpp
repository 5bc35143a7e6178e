#include "platform/core/StartupMarks.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dw::startupmarks {

namespace {

struct Line {
    const char* name;
    long long value;
};

struct State {
    const char* file = nullptr;
    std::vector<Line> lines;
    State() {
        const char* f = std::getenv("DEADWAVE_STARTUP_MARKS");
        if (f && *f) file = f;
        if (file) lines.reserve(32);
    }
};

State& S() {
    static State s;
    return s;
}

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

bool On() { return S().file != nullptr; }

void Mark(const char* name) {
    if (On()) S().lines.push_back({name, Now()});
}

void Note(const char* name, long long value) {
    if (On()) S().lines.push_back({name, value});
}

void Write() {
    State& s = S();
    if (!s.file) return;
    std::FILE* f = std::fopen(s.file, "w");
    if (!f) return;
    for (const Line& l : s.lines) std::fprintf(f, "%s %lld\n", l.name, l.value);
    std::fclose(f);
}

}  // namespace dw::startupmarks
