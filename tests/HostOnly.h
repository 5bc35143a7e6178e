#pragma once
// Tests that need the host itself. The browser build's suite runs as WebAssembly under node, where
// there is no program to start and no POSIX file system of the host's (FIFOs, devices, file
// permissions, fork): those tests are skipped there, saying why.
#include <gtest/gtest.h>

#include <string_view>

#define SKIP_UNLESS_PROGRAM_RUNS()                                                              \
    do {                                                                                        \
        if (std::string_view(DEADWAVE_EXE).empty())                                             \
            GTEST_SKIP() << "the program cannot be started from the WebAssembly test suite";   \
    } while (0)

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_HOST_FILES()                                                                   \
    GTEST_SKIP() << "needs the host's file system (FIFOs, devices, permissions, fork, injected I/O " \
                    "errors), which the WebAssembly build's file system does not have"
#else
#define SKIP_WITHOUT_HOST_FILES() \
    do {                          \
    } while (0)
#endif
