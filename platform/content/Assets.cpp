#include "platform/content/Assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <map>
#include <unordered_map>

namespace dw {
namespace {
struct State {
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
    std::string root = DEADWAVE_SOURCE_DIR "/content";
    uint64_t generation = 0;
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
    if (asset) {
        s.cache[key] = asset;
        ++s.generation;
    }
    return asset;
}

void Assets::Put(std::type_index type, const std::string& path, std::shared_ptr<const void> asset) {
    S().cache[{type, path}] = std::move(asset);
    ++S().generation;
}

void Assets::ForEachCached(std::type_index type, const std::function<void(const void*)>& f) {
    for (const auto& [key, asset] : S().cache)
        if (key.first == type && asset) f(asset.get());
}

uint64_t Assets::CacheGeneration() { return S().generation; }

void Assets::SetContentRoot(std::string dir) {
    S().root = std::move(dir);
    S().cache.clear();
    ++S().generation;
}
const std::string& Assets::ContentRoot() { return S().root; }
std::string Assets::FullPath(const std::string& path) { return S().root + "/" + path; }

bool Assets::ReadText(const std::string& fullPath, std::string& out, std::string* why, uint64_t maxBytes) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Only regular files: a folder opens as a stream whose first read throws, and a FIFO would
    // block.
    std::error_code ec;
    const auto status = std::filesystem::status(fullPath, ec);
    if (!std::filesystem::exists(status)) return fail("no such file");
    if (std::filesystem::is_directory(status)) return fail("it is a folder");
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    const uintmax_t size = std::filesystem::file_size(fullPath, ec);
    auto tooLarge = [&](uintmax_t bytes) {
        return fail("it is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(maxBytes) +
                    " a file of the game can be");
    };
    if (!ec && size > maxBytes) return tooLarge(size);
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return fail("cannot open the file");
    out.clear();
    try {
        // At most one byte past the limit, so that a file grown since is refused as well.
        char buf[65536];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) {
            out.append(buf, static_cast<size_t>(in.gcount()));
            if (out.size() > maxBytes) return tooLarge(out.size());
        }
    } catch (const std::ios_base::failure&) {
        return fail("cannot read the file");  // a read error (EIO) thrown from the stream buffer
    }
    return in.bad() ? fail("cannot read the file") : true;
}
void Assets::ClearCache() {
    S().cache.clear();
    ++S().generation;
}

}  // namespace dw
