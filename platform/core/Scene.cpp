#include "platform/core/Scene.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Engine.h"

namespace dw {

Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name() == first) {
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* o = r->FindChild(path.substr(slash + 1))) return o;
        }
    return nullptr;
}

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> o) {
    SceneObject* raw = o.get();
    raw->MakeRootOf(this);
    roots_.push_back(std::move(o));
    if (raw->activeSelf_) engine_.ObjectBecameActive(*raw);
    return raw;
}

void Scene::AddRoots(std::vector<std::unique_ptr<SceneObject>> roots) {
    std::vector<SceneObject*> raw;
    for (auto& o : roots) {
        raw.push_back(o.get());
        o->MakeRootOf(this);
        roots_.push_back(std::move(o));
    }
    engine_.ObjectsEnterTogether(raw);
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject* o) {
    // From the back: a scene unloading takes its roots from there, and a crowd's worth of
    // searches from the front would each cross the whole list.
    auto rit = std::find_if(roots_.rbegin(), roots_.rend(), [&](auto& r) { return r.get() == o; });
    if (rit == roots_.rend()) return nullptr;
    auto it = std::prev(rit.base());
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

}  // namespace dw
