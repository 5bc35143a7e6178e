// Copies of objects and templates: a clone's tree, its components copied by their types, and
// references inside the copied tree pointed at the copies.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace dw {

namespace {
struct CloneMap final : RefMap {
    std::unordered_map<const Identity*, Identity*> map;
    SceneObject* Object(SceneObject* o) const override {
        auto it = map.find(o);
        return it == map.end() ? o : static_cast<SceneObject*>(it->second);
    }
    Component* Comp(Component* c) const override {
        auto it = map.find(c);
        return it == map.end() ? c : static_cast<Component*>(it->second);
    }
};

}  // namespace

std::unique_ptr<SceneObject> Engine::CopyTree(const SceneObject& source) const {
    CloneMap m;
    std::vector<Component*> copies;
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> copyNode =
        [&](const SceneObject& src) {
            std::unique_ptr<SceneObject> o(new SceneObject(src.name_));
            o->tag_ = src.tag_;
            o->activeSelf_ = src.activeSelf_;
            o->localPosition_ = src.localPosition_;
            o->localRotation_ = src.localRotation_;
            o->localScale_ = src.localScale_;
            m.map[&src] = o.get();
            o->components_.reserve(src.components_.size());
            for (const auto& c : src.components_) {
                if (c->destroyQueued_) continue;
                const TypeInfo* t = c->type();
                std::unique_ptr<Component> copy = t && t->copy ? t->copy(*c) : nullptr;
                if (!copy) {
                    Log::Write("Clone: component '" + (t ? t->name : std::string("?")) + "' on '" +
                               src.Path() + "' cannot be copied");
                    continue;
                }
                copy->object_ = o.get();
                o->CountListener(*copy, 1);
                m.map[c.get()] = copy.get();
                copies.push_back(copy.get());
                o->components_.push_back(std::move(copy));
            }
            if (!src.children().empty()) o->OwnChildren().reserve(src.children().size());
            for (const auto& ch : src.children()) {
                auto child = copyNode(*ch);
                child->LinkToParent(o.get());
                o->OwnChildren().push_back(std::move(child));
            }
            return o;
        };
    auto root = copyNode(source);
    for (Component* c : copies)
        if (const TypeInfo* t = c->type())
            for (const FieldInfo& f : t->fields) f.remap(*c, m);
    return root;
}

SceneObject* Engine::Clone(const SceneObject& source, Vec3 position, Quat rotation, SceneObject* parent) {
    auto copy = CopyTree(source);
    SceneObject* raw = copy.get();
    bool wantActive = raw->activeSelf_;
    raw->activeSelf_ = false;  // place first, then run the enable steps at the right spot
    Place(std::move(copy), parent);
    raw->SetPosition(position);
    raw->SetRotation(rotation);
    raw->SetActive(wantActive);
    return raw;
}

SceneObject* Engine::Clone(const SceneObject& source, SceneObject* parent, bool keepWorld) {
    Vec3 p = keepWorld ? source.position() : source.localPosition();
    Quat q = keepWorld ? source.rotation() : source.localRotation();
    auto copy = CopyTree(source);
    SceneObject* raw = copy.get();
    bool wantActive = raw->activeSelf_;
    raw->activeSelf_ = false;
    Place(std::move(copy), parent);
    if (keepWorld) {
        raw->SetPosition(p);
        raw->SetRotation(q);
    } else {
        raw->SetLocalPosition(p);
        raw->SetLocalRotation(q);
    }
    raw->SetActive(wantActive);
    return raw;
}

SceneObject* Engine::Clone(const ObjectTemplate& t, Vec3 position, Quat rotation, SceneObject* parent) {
    return Clone(t.root(), position, rotation, parent);
}

SceneObject* Engine::Clone(const ObjectTemplate& t, SceneObject* parent, bool keepWorld) {
    return Clone(t.root(), parent, keepWorld);
}

}  // namespace dw
