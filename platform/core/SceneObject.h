#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Handle.h"
#include "platform/core/Interned.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/SmallPool.h"

namespace dw {

class Component;
class Engine;
class Scene;

// An object of a scene (or of a stored template): a name, a tag, an active flag, a placement
// relative to its parent, ordered children and components. It owns its children and components.
class SceneObject : public Identity {
public:
    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    ~SceneObject() override;
    DW_POOLED_ALLOCATION

    const std::string& name() const { return *name_; }
    void SetName(std::string name) { name_ = SharedName(std::move(name)); }
    const std::string& tag() const { return *tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return *tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs the creation and enable steps of the subtree's components inside this call;
    // deactivating runs their disable steps and ends the routines they run.
    void SetActive(bool active);

    SceneObject* parent() const { return up_ & 1 ? nullptr : reinterpret_cast<SceneObject*>(up_); }
    size_t ChildCount() const { return children().size(); }
    SceneObject* Child(size_t i) const { return children()[i].get(); }
    const std::vector<std::unique_ptr<SceneObject>>& children() const {
        return children_ ? *children_ : NoChildren();
    }
    // Moves this object under `parent` (nullptr: a root of its scene), keeping its world placement
    // or its local placement as asked.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    // Takes ownership of `child` as the last child, keeping its local placement. Works on
    // free-standing trees too (the content loader builds them before they enter a scene).
    SceneObject* AddChild(std::unique_ptr<SceneObject> child);
    // A descendant by a path of child names ("HUD/Health"), or nullptr.
    SceneObject* FindChild(std::string_view path) const;
    // The path of names from the scene root ("Canvas UI/HUD/Health").
    std::string Path() const;

    // A child is in its root's scene.
    Scene* scene() const {
        const SceneObject* root = this;
        while (!(root->up_ & 1)) root = reinterpret_cast<const SceneObject*>(root->up_);
        return reinterpret_cast<Scene*>(root->up_ & ~uintptr_t(1));
    }
    // The engine this object lives in; nullptr for a stored template.
    Engine* engine() const;
    bool IsDestroyQueued() const { return destroyQueued_; }

    // Placement. Rotations are quaternions; scale is per axis.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Placed();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q;
        Placed();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Placed();
    }
    // Grows whenever any object anywhere is placed, turned, scaled or re-parented, so that a
    // facility can tell cheaply that nothing has moved since it last looked.
    static uint64_t PlacementEpoch() { return placementEpoch_; }
    // Whether this object's world placement may have changed after the epoch `e` was read: it, or
    // an object above it, was placed since.
    bool PlacedSince(uint64_t e) const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (o->placedAt_ > e) return true;
        return false;
    }
    Vec3 position() const { return parent() ? ParentedPosition() : localPosition_; }
    Quat rotation() const { return parent() ? ParentedRotation() : localRotation_; }
    Vec3 lossyScale() const { return parent() ? parent()->lossyScale() * localScale_ : localScale_; }
    void SetPosition(Vec3 p) {
        if (parent()) return SetParentedPosition(p);
        localPosition_ = p;
        Placed();
    }
    void SetRotation(Quat q) {
        if (parent()) return SetParentedRotation(q);
        localRotation_ = q;
        Placed();
    }
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    // Points +z at `target` with `up` as up (a target at the object's own position leaves it).
    void LookAt(Vec3 target, Vec3 up = kUp);
    // Turns about one of the object's own axes (axis given in its own space).
    void Rotate(Vec3 localAxis, float degrees);
    // Moves along the object's own axes.
    void Translate(Vec3 localDelta);
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Directions use the rotation only.
    Vec3 TransformDirection(Vec3 local) const;
    Vec3 InverseTransformDirection(Vec3 world) const;

    // Components. Adding to an object that is active in the scene runs the creation and enable
    // steps inside the call.
    template <class T, class... Args> T* Add(Args&&... args);
    // A component made elsewhere (the loader); its type record is looked up when not set.
    Component* AddComponent(std::unique_ptr<Component> c);
    const ComponentList& components() const { return components_; }
    // Whether any component here (enabled or not) hears trigger or collision reports.
    bool HasContactListeners() const { return contactListeners_ > 0; }
    // Whether a component here (enabled or not) hears reports about colliders of `other`'s object:
    // one that hears every tag, or one that declared it hears `other`'s tag.
    bool HearsContactsFrom(const SceneObject& other) const {
        if (contactListeners_ == 0) return false;
        return contactListeners_ > tagLimitedListeners_ || LimitedListenerHears(other.tag_);
    }
    // The first component of type T on this object (removed ones excluded), or nullptr.
    template <class T> T* Get() const;
    template <class T> std::vector<T*> GetAll() const;
    // This object first, then its children depth first, in child order.
    template <class T> T* GetInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetAllInChildren(bool includeInactive = false) const;

private:
    friend class Engine;
    friend class Scene;
    friend class RoutineRunner;
    void CountListener(const Component& c, int delta);
    bool LimitedListenerHears(const std::string* tag) const;
    template <class F> void VisitSubtree(bool includeInactive, F&& f) const;

    void Placed() { placedAt_ = ++placementEpoch_; }
    Vec3 ParentedPosition() const;
    void SetParentedPosition(Vec3 p);
    void SetParentedRotation(Quat q);
    Quat ParentedRotation() const;

    static inline uint64_t placementEpoch_ = 0;
    uint64_t placedAt_ = 0;  // the epoch of this object's last own placement
    SharedName name_;  // a clone shares its source's
    explicit SceneObject(const SharedName& name) : name_(name) {}
    // Tags are few and shared by many objects (every zombie is "Zombie"): each is kept once.
    const std::string* tag_ = Untagged();
    static const std::string* Untagged() {
        static const std::string* untagged = Interned("Untagged");
        return untagged;
    }
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool detachPending_ = false;  // destroyed, to leave its scene's roots at the end of the pass
    uint16_t contactListeners_ = 0;  // components whose type hears contact reports
    uint16_t tagLimitedListeners_ = 0;  // of those, the ones that hear only some tags
    int32_t tagList_ = -1;  // place in the engine's tag index while active
    int32_t tagSlot_ = -1;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // The parent, or for a root its scene (null for a free-standing tree) with bit 0 set: one
    // word for both, as a child's scene is its root's.
    uintptr_t up_ = 1;
    void LinkToParent(SceneObject* p) { up_ = reinterpret_cast<uintptr_t>(p); }
    void MakeRootOf(Scene* s) { up_ = reinterpret_cast<uintptr_t>(s) | 1; }
    // Held by pointer: most objects (a horde's zombies) have no children.
    std::unique_ptr<std::vector<std::unique_ptr<SceneObject>>> children_;
    static const std::vector<std::unique_ptr<SceneObject>>& NoChildren() {
        static const std::vector<std::unique_ptr<SceneObject>> none;
        return none;
    }
    std::vector<std::unique_ptr<SceneObject>>& OwnChildren() {
        if (!children_) children_ = std::make_unique<std::vector<std::unique_ptr<SceneObject>>>();
        return *children_;
    }
    ComponentList components_;
    // The first of the routines its components run, linked through their entries in start order:
    // most objects run none, and one head here costs less than one in every component.
    RoutineRunner::Entry* routines_ = nullptr;
};

}  // namespace dw

#include "platform/core/Component.h"
#include "platform/core/TypeOf.h"

namespace dw {

template <class T, class... Args> T* SceneObject::Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->typeIndex_ = TypeIndex<T>();
    AddComponent(std::move(c));
    return raw;
}

namespace detail {
template <class T> T* AsType(Component* c) {
    if (c->typeIndex() == TypeIndex<T>()) return static_cast<T*>(c);
    if (!c->typeIndex()) return dynamic_cast<T*>(c);
    const TypeInfo* want = &TypeOf<T>();
    const TypeInfo* have = c->type();
    int known = CachedIsA(have, want);
    if (known >= 0) return known ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    RememberIsA(have, want, t != nullptr);
    return t;
}
}  // namespace detail

template <class T> T* SceneObject::Get() const {
    for (const auto& c : components_)
        if (!c->destroyQueued_)
            if (auto* t = detail::AsType<T>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetAll() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyQueued_)
            if (auto* t = detail::AsType<T>(c.get())) out.push_back(t);
    return out;
}

template <class F> void SceneObject::VisitSubtree(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeSelf_) return;
    if (!f(*this)) return;
    for (const auto& ch : children()) ch->VisitSubtree(includeInactive, f);
}

template <class T> T* SceneObject::GetInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitSubtree(includeInactive, [&](const SceneObject& o) {
        if (found) return false;
        found = o.Get<T>();
        return found == nullptr;
    });
    return found;
}

template <class T> std::vector<T*> SceneObject::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    VisitSubtree(includeInactive, [&](const SceneObject& o) {
        for (T* t : o.GetAll<T>()) out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace dw
