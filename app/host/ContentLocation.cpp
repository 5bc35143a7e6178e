#include "app/host/ContentLocation.h"

#include <filesystem>

#ifndef DEADWAVE_INSTALLED_CONTENT
#define DEADWAVE_INSTALLED_CONTENT "../share/deadwave/content"
#endif

std::string InstalledContentDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    const fs::path content = self.parent_path() / DEADWAVE_INSTALLED_CONTENT;
    if (!fs::is_regular_file(content / "scenes.json", ec)) return "";
    return fs::weakly_canonical(content, ec).string();
}
