#include "platform/content/Assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

namespace dw {
namespace {
struct State {
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
    std::string root = DEADWAVE_SOURCE_DIR "/content";
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Assets::RegisterLoader(std::type_index type, Loader loader) { S().loaders[type] = std::move(loader); }

std::shared_ptr<const void> Assets::Load(std::type_index type, const std::string& path, std::string& error) {
    auto& s = S();
    auto key = std::make_pair(type, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto l = s.loaders.find(type);
    if (l == s.loaders.end()) {
        error = "no loader for this kind of asset";
        return nullptr;
    }
    auto asset = l->second(path, error);
    if (asset) s.cache[key] = asset;
    return asset;
}

void Assets::Put(std::type_index type, const std::string& path, std::shared_ptr<const void> asset) {
    S().cache[{type, path}] = std::move(asset);
}

void Assets::SetContentRoot(std::string dir) {
    S().root = std::move(dir);
    S().cache.clear();
}
const std::string& Assets::ContentRoot() { return S().root; }
std::string Assets::FullPath(const std::string& path) { return S().root + "/" + path; }

bool Assets::ReadText(const std::string& fullPath, std::string& out) {
    // Only regular files: a folder opens as a stream whose first read throws, and a FIFO would
    // block.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) return false;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // a read error (EIO) thrown from the stream buffer
    }
    return !in.bad();
}
void Assets::ClearCache() { S().cache.clear(); }

}  // namespace dw
