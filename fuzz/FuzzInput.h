#pragma once
// What the fuzz targets share: the shipped content as the content folder (so that references to
// templates and assets resolve), the input handed to a file loader as a file, and the check that
// a loader which refuses an input says why.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Assets.h"

namespace fuzzinput {

inline void UseShippedContent() { dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/content"); }

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Removes the scratch folders of fuzz runs that have ended: libFuzzer ends a run with _Exit, past
// the exit handler that removes a folder, whenever a run is stopped, times out or finds a fault.
inline void RemoveEndedScratchDirs(const std::filesystem::path& temp) {
    const std::string prefix = "deadwave-fuzz-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code removeEc;
            std::filesystem::remove_all(it->path(), removeEc);
        }
    }
}

// A scratch folder of this process, removed at exit (and by the next run when an exit skips
// that).
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        const auto temp = std::filesystem::temp_directory_path();
        RemoveEndedScratchDirs(temp);
        auto d = temp / ("deadwave-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return d;
    }();
    return dir;
}

// Writes the input to `input<extension>` in the scratch folder and returns the file's path.
inline std::string AsFile(const uint8_t* data, size_t size, const std::string& extension) {
    const std::string path = (ScratchDir() / ("input" + extension)).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A loader that returns nothing must have said what was wrong, naming the file.
inline void ExpectReason(bool loaded, const std::string& error, const std::string& file) {
    if (!loaded && error.find(file) == std::string::npos) __builtin_trap();
}

// Hands the input as a file to `load(file, error)`, which returns a pointer (nullptr on failure).
template <class Load>
void LoadAsFile(Load load, const uint8_t* data, size_t size, const std::string& extension) {
    const std::string file = AsFile(data, size, extension);
    std::string error;
    const auto got = load(file, error);
    ExpectReason(got != nullptr, error, file);
}

}  // namespace fuzzinput
