#pragma once
// Tests that start the deadwave program itself. The browser build's suite runs as WebAssembly
// under node, where there is no program to start: those tests are skipped there, saying why.
#include <gtest/gtest.h>

#include <string_view>

#define SKIP_UNLESS_PROGRAM_RUNS()                                                              \
    do {                                                                                        \
        if (std::string_view(DEADWAVE_EXE).empty())                                             \
            GTEST_SKIP() << "the program cannot be started from the WebAssembly test suite";   \
    } while (0)
