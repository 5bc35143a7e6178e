// How components and objects come and go: creation and enabling, activation of whole trees,
// and removal, queued to the end of the frame or at once.
#include <algorithm>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace dw {


void Engine::CreateAndEnable(Component& c) {
    if (c.destroyQueued_) return;
    if (!c.created_) {
        c.created_ = true;
        c.live_ = true;
        ++liveCount_;
        const TypeInfo* type = c.type();
        const uint8_t steps = type ? type->steps : uint8_t(kStepAll);
        for (int i = 0; i < kStepLists; ++i)
            if (steps & (1 << i)) {
                c.stepIndex_[i] = static_cast<int32_t>(stepLists_[i].slots.size());
                stepLists_[i].slots.push_back({reinterpret_cast<uintptr_t>(&c)});
            }
        c.OnCreate();
    }
    if (c.destroyQueued_ || !c.object_->activeInHierarchy_) return;
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
        if (!c.started_ && !c.startQueued_ && !c.destroyQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
    Refresh(c);
}

void Engine::ObjectBecameActive(SceneObject& o) {
    if (!o.activeSelf_ || o.activeInHierarchy_) return;
    o.activeInHierarchy_ = true;
    IndexTag(o);
    // Steps may add components or children, or deactivate the object again.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i)
        CreateAndEnable(*o.components_[i]);
    for (size_t i = 0; i < o.children().size() && o.activeInHierarchy_; ++i)
        ObjectBecameActive(*o.children()[i]);
}

void Engine::MarkActive(SceneObject& o) {
    if (!o.activeSelf_) return;
    if (!o.activeInHierarchy_) {
        o.activeInHierarchy_ = true;
        IndexTag(o);
    }
    for (auto& c : o.children()) MarkActive(*c);
}

void Engine::RunEnableSteps(SceneObject& o) {
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i)
        CreateAndEnable(*o.components_[i]);
    for (size_t i = 0; i < o.children().size() && o.activeInHierarchy_; ++i)
        RunEnableSteps(*o.children()[i]);
}

void Engine::ObjectsEnterTogether(const std::vector<SceneObject*>& roots) {
    std::vector<Handle<SceneObject>> entering;
    for (SceneObject* r : roots)
        if (r && r->activeSelf_ && !r->activeInHierarchy_ && r->scene()) {
            MarkActive(*r);
            entering.push_back(r);
        }
    for (auto& h : entering)
        if (SceneObject* r = h.get(); r && r->activeInHierarchy_) RunEnableSteps(*r);
}

void Engine::ObjectBecameInactive(SceneObject& o) {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    UnindexTag(o);
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        Refresh(c);
        if (c.enableCalled_) {
            c.enableCalled_ = false;
            c.OnDisable();
        }
        routines_.StopAll(c);
    }
    for (size_t i = 0; i < o.children().size(); ++i) ObjectBecameInactive(*o.children()[i]);
}

void Engine::ComponentAdded(Component& c) {
    if (c.object_->activeInHierarchy_) CreateAndEnable(c);
}

void Engine::ComponentEnabledChanged(Component& c) {
    if (!c.object_->activeInHierarchy_ || !c.created_) return;
    if (c.enabled_) {
        CreateAndEnable(c);
    } else {
        Refresh(c);
        if (c.enableCalled_) {
            c.enableCalled_ = false;
            c.OnDisable();
        }
    }
}

void Engine::ForgetComponent(Component& c) {
    routines_.StopAll(c);
    if (!c.live_) return;
    c.live_ = false;
    --liveCount_;
    for (int i = 0; i < kStepLists; ++i)
        if (c.stepIndex_[i] >= 0) {
            stepLists_[i].slots[static_cast<size_t>(c.stepIndex_[i])] = {};
            c.stepIndex_[i] = -1;
            ++stepLists_[i].holes;
        }
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyQueued_) return;
    c->destroyQueued_ = true;
    Refresh(*c);
    componentDestroyQueue_.push_back(c);
}

void Engine::Destroy(SceneObject* o, float delay) {
    if (!o) return;
    if (delay > 0) {
        delayed_.push_back({o, time_ + delay});
        return;
    }
    if (o->destroyQueued_) return;
    o->destroyQueued_ = true;
    destroyQueue_.push_back(o);
}

void Engine::DestroyTree(SceneObject& o) {
    for (auto& ch : o.children()) DestroyTree(*ch);
    for (auto& c : o.components_)
        if (c->created_ && c->live_) c->OnDestroy();
}

void Engine::DestroyNow(SceneObject* o) {
    if (!o) return;
    Handle<SceneObject> self(o);
    if (o->activeInHierarchy_) ObjectBecameInactive(*o);
    if (!self) return;
    DestroyTree(*o);
    if (!self) return;
    std::function<void(SceneObject&)> forget = [&](SceneObject& x) {
        for (auto& ch : x.children()) forget(*ch);
        for (auto& c : x.components_) ForgetComponent(*c);
    };
    forget(*o);
    Scene* const scene = o->scene();
    if (SceneObject* up = o->parent()) {
        auto& sib = up->OwnChildren();
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == o; });
        if (it != sib.end()) sib.erase(it);  // frees the subtree
    } else if (scene && detaching_) {
        o->detachPending_ = true;
        if (std::find(detachScenes_.begin(), detachScenes_.end(), scene) == detachScenes_.end())
            detachScenes_.push_back(scene);
    } else if (scene) {
        scene->Detach(o).reset();
    }
}

void Engine::DetachPendingRoots() {
    std::vector<std::unique_ptr<SceneObject>> gone;
    for (Scene* s : detachScenes_) {
        auto& roots = s->roots_;
        auto keep = std::stable_partition(roots.begin(), roots.end(),
                                          [](const auto& r) { return !r->detachPending_; });
        gone.insert(gone.end(), std::make_move_iterator(keep), std::make_move_iterator(roots.end()));
        roots.erase(keep, roots.end());
    }
    detachScenes_.clear();
    gone.clear();  // frees the subtrees
}

}  // namespace dw
