#include "platform/content/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/content/Assets.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"

namespace dw {
namespace {

struct State {
    std::string root;  // the content folder the cache was filled from
    std::map<std::string, TemplateRef, std::less<>> cache;
    // Templates being loaded, outermost first: a template that needs one of these is a cycle.
    std::vector<std::string> loading;
};

State& S() {
    static State s;
    return s;
}

void FollowContentRoot() {
    State& s = S();
    if (s.root != Assets::ContentRoot()) {
        s.cache.clear();
        s.root = Assets::ContentRoot();
    }
}

}  // namespace

Resources::Outcome Resources::Load(const std::string& path) {
    FollowContentRoot();
    State& s = S();
    Outcome out;
    if (auto it = s.cache.find(path); it != s.cache.end()) {
        out.ref = it->second;
        return out;
    }
    if (auto it = std::find(s.loading.begin(), s.loading.end(), path); it != s.loading.end()) {
        out.reason = "template cycle: ";
        for (; it != s.loading.end(); ++it) out.reason += "@" + *it + " -> ";
        out.reason += "@" + path;
        return out;
    }
    std::string rel = "templates/" + path + ".json";
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(Assets::FullPath(rel), ec)) {
        out.reason =
            "missing template \"@" + path + "\" (no file " + ContentLoader::FileLabel(rel) + ")";
        return out;
    }
    s.loading.push_back(path);
    LoadedContent loaded = ContentLoader::LoadTemplateFile(path);
    s.loading.pop_back();
    if (!loaded.ok() || loaded.roots.size() != 1) {
        out.reason = "template \"@" + path + "\" has errors";
        out.errors = std::move(loaded.errors);
        return out;
    }
    out.ref = std::make_shared<ObjectTemplate>(path, std::move(loaded.roots.front()));
    s.cache[path] = out.ref;
    return out;
}

TemplateRef Resources::LoadTemplate(const std::string& path, std::string* error) {
    Outcome got = Load(path);
    if (got.ref) return got.ref;
    std::vector<std::string> lines = got.errors;
    if (lines.empty()) lines.push_back(got.reason);
    std::string joined;
    for (const auto& l : lines) {
        Log::Write(l);
        joined += (joined.empty() ? "" : "\n") + l;
    }
    if (error) *error = joined;
    return nullptr;
}

void Resources::ClearCache() { S().cache.clear(); }

}  // namespace dw
