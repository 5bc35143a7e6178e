#pragma once
// Scratch files and folders of this test process. CTest runs the tests side by side, and other
// checkouts' test runs on the machine share the system's scratch folder: every name carries the
// process id, so no two runs meet in a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ScratchPath(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / ("deadwave-" + std::to_string(::getpid()) + "-" + name);
}
