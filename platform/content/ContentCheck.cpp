// The content checker: every scene of the build list and every template, loaded once each.
#include <algorithm>
#include <filesystem>

#include "platform/content/Assets.h"
#include "platform/content/Content.h"

namespace dw {
namespace fs = std::filesystem;

namespace {

void AddUnique(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const auto& m : more)
        if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
}

}  // namespace

std::vector<std::string> CheckContent(const std::string& contentDir) {
    std::string previous = Assets::ContentRoot();
    Assets::SetContentRoot(contentDir);
    Resources::ClearCache();

    std::vector<std::string> errors;
    std::vector<std::string> listErrors;
    std::vector<std::string> scenes = ContentLoader::ReadBuildList(listErrors);
    AddUnique(errors, listErrors);
    for (const auto& name : scenes)
        if (!name.empty()) AddUnique(errors, ContentLoader::LoadScene(name).errors);

    fs::path templates = fs::path(contentDir) / "templates";
    std::vector<std::string> paths;
    std::error_code ec;
    if (fs::is_directory(templates, ec))
        for (const auto& e : fs::recursive_directory_iterator(templates, ec))
            if (e.is_regular_file() && e.path().extension() == ".json")
                paths.push_back(
                    e.path().lexically_relative(templates).replace_extension().generic_string());
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        Resources::Outcome got = Resources::Load(p);
        if (got.ref) continue;
        if (got.errors.empty())
            AddUnique(errors, {got.reason});
        else
            AddUnique(errors, got.errors);
    }

    Assets::SetContentRoot(previous);
    Resources::ClearCache();
    return errors;
}

}  // namespace dw
