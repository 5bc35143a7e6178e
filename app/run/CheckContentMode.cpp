#include <cstdio>

#include "app/run/RunOptions.h"
#include "platform/content/Assets.h"
#include "platform/content/Content.h"

int RunCheckContent(const std::string& contentDir) {
    std::string dir = contentDir.empty() ? dw::Assets::ContentRoot() : contentDir;
    std::vector<std::string> errors = dw::CheckContent(dir);
    for (const auto& e : errors) std::printf("%s\n", e.c_str());
    if (errors.empty()) {
        std::printf("content: no errors in %s\n", dir.c_str());
        return 0;
    }
    std::printf("content: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
    return 1;
}
