#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace dw {

// Shared, read-only assets (animation controllers, sound clips, materials, pictures, mixers)
// loaded by path under the content folder and cached by type and path. Each asset type registers
// one loader; loaders report a reason a person can act on through `error`.
class Assets {
public:
    using Loader = std::function<std::shared_ptr<const void>(const std::string& path, std::string& error)>;

    static void RegisterLoader(std::type_index type, Loader loader);
    template <class A>
    static void RegisterLoader(std::function<std::shared_ptr<const A>(const std::string&, std::string&)> f) {
        RegisterLoader(std::type_index(typeid(A)),
                       [f](const std::string& p, std::string& e) -> std::shared_ptr<const void> { return f(p, e); });
    }

    static std::shared_ptr<const void> Load(std::type_index type, const std::string& path, std::string& error);
    template <class A> static std::shared_ptr<const A> Load(const std::string& path, std::string& error) {
        return std::static_pointer_cast<const A>(Load(std::type_index(typeid(A)), path, error));
    }
    // Puts an asset made in code into the cache under `path` (tests, generated assets).
    static void Put(std::type_index type, const std::string& path, std::shared_ptr<const void> asset);
    // Calls `f` on every cached asset of `type`. CacheGeneration() rises whenever the cache
    // changes, so a caller can tell when to look again.
    static void ForEachCached(std::type_index type, const std::function<void(const void*)>& f);
    template <class A> static void ForEachCached(const std::function<void(const A&)>& f) {
        ForEachCached(std::type_index(typeid(A)), [&f](const void* a) { f(*static_cast<const A*>(a)); });
    }
    static uint64_t CacheGeneration();

    // The content folder; defaults to the source tree's content/.
    static void SetContentRoot(std::string dir);
    static const std::string& ContentRoot();
    // The full file path of a path under the content folder.
    static std::string FullPath(const std::string& path);
    // The most bytes a content file may have: far above any the game ships, far below what would
    // take long to read.
    static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;
    // The whole file at a full path, as bytes; false when it is not a regular file, is larger
    // than `maxBytes` (judged before it is read), or cannot be opened or read. `why`, when given,
    // gets the reason.
    static bool ReadText(const std::string& fullPath, std::string& out, std::string* why = nullptr,
                         uint64_t maxBytes = kMaxFileBytes);
    static void ClearCache();
};

}  // namespace dw
