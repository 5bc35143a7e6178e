#include <cstdio>

#include "app/run/RunOptions.h"

// Built instead of the window when the frontend is switched off.
int RunWindow(const RunOptions&) {
    std::fputs("deadwave: this build has no window (built with DEADWAVE_FRONTEND=OFF); use --headless\n", stderr);
    return 2;
}
