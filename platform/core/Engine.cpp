#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SmallPool.h"

namespace dw {

Engine::Engine() : routines_(*this) { InstallStandardSystems(*this); }

Engine::~Engine() {
    // Scenes go first, while the facilities their components use still exist.
    while (!scenes_.empty()) UnloadScene(*scenes_.back());
    systems_.clear();
}

size_t Engine::NextSystemKey() {
    static size_t next = 0;
    return next++;
}

void Engine::ForEachSystem(const std::function<void(EngineSystem&)>& f) {
    for (auto& s : systems_)
        if (s) f(*s);
}

void Engine::Count(std::string_view name, int64_t n) {
    for (auto& [k, v] : counters_)
        if (k == name) {
            v += n;
            return;
        }
    counters_.emplace_back(std::string(name), n);
}

int64_t Engine::Counter(std::string_view name) const {
    for (const auto& [k, v] : counters_)
        if (k == name) return v;
    return 0;
}

// ---------------------------------------------------------------- frame loop

void Engine::StepFrame(float realDelta) {
    ++frame_;
    for (auto& s : systems_)
        if (s) s->OnFrameStart();

    unscaledDelta_ = std::clamp(realDelta, 0.0f, kMaxDelta);
    realTime_ += std::max(realDelta, 0.0f);
    delta_ = unscaledDelta_ * timeScale_;
    time_ += delta_;

    // Components enabled since the last frame get their first-frame step before any physics step.
    RunFirstFrameSteps();
    accumulator_ += delta_;
    while (accumulator_ + 1e-9 >= fixedDelta_) {
        accumulator_ -= fixedDelta_;
        RunPhysicsStep();
        RunFirstFrameSteps();
    }

    RunFirstFrameSteps();
    RunStep(kStepFrame, [](Component& c) { c.OnFrame(); });
    for (auto& s : systems_)
        if (s) s->AfterFrameSteps(delta_);

    routines_.Step();

    RunStep(kStepAfterFrame, [](Component& c) { c.OnAfterFrame(); });
    for (auto& s : systems_)
        if (s) s->AdvanceLoads();

    EndOfFrame();
    for (auto& s : systems_)
        if (s) s->OnEndOfFrame();
}

static_assert(alignof(Component) > 1, "a step list keeps the runnable flag in the address's low bit");

template <class F> void Engine::RunStep(uint8_t bit, F&& call) {
    const int list = bit == kStepPhysics ? 0 : bit == kStepFrame ? 1 : 2;
    // The list can grow during the step (clones); slots are read afresh each time.
    const std::vector<LiveSlot>& slots = stepLists_[list].slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Components and their objects lie apart in memory: ask for the next ones' early, the
        // component first and, once it has come, its object.
        if (i + 8 < slots.size()) __builtin_prefetch(slots[i + 8].c());
        if (i + 4 < slots.size())
            if (const Component* ahead = slots[i + 4].c()) __builtin_prefetch(ahead->object_);
        const LiveSlot& s = slots[i];
        if (s.runnable()) call(*s.c());
    }
}

void Engine::Refresh(Component& c) {
    if (!c.live_) return;
    const bool runnable = c.started_ && c.enabled_ && !c.destroyQueued_ && c.object_->activeInHierarchy_;
    for (int i = 0; i < kStepLists; ++i)
        if (c.stepIndex_[i] >= 0) stepLists_[i].slots[static_cast<size_t>(c.stepIndex_[i])].SetRunnable(runnable);
}

void Engine::RunPhysicsStep() {
    inPhysics_ = true;
    ++physicsSteps_;
    RunStep(kStepPhysics, [](Component& c) { c.OnPhysicsStep(); });
    for (auto& s : systems_)
        if (s) s->BeforePhysicsStep(fixedDelta_);
    for (auto& s : systems_)
        if (s) s->PhysicsStep(fixedDelta_);
    inPhysics_ = false;
}

void Engine::RunFirstFrameSteps() {
    // The queue can grow while it runs (a first-frame step that clones).
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        Refresh(*c);
        c->OnFirstFrame();
    }
    startQueue_.clear();
}

void Engine::EndOfFrame() {
    for (size_t i = 0; i < delayed_.size();) {
        if (time_ + 1e-6 >= delayed_[i].due) {
            if (SceneObject* o = delayed_[i].object.get()) Destroy(o);
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
        } else {
            ++i;
        }
    }
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            if (c->created_) c->OnDestroy();
            ForgetComponent(*c);
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                c->object_->CountListener(*c, -1);
                list.erase(it);
            }
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Roots leave their scenes' lists in one pass at the end: a horde's worth of removals
        // would otherwise search and shift the list once each.
        detaching_ = true;
        for (auto& h : objs)
            if (SceneObject* o = h.get()) DestroyNow(o);
        detaching_ = false;
        DetachPendingRoots();
    }
    for (int k = 0; k < kStepLists; ++k) {
        StepList& list = stepLists_[k];
        if (list.holes <= 256 || list.holes * 4 <= list.slots.size()) continue;
        size_t j = 0;
        for (size_t i = 0; i < list.slots.size(); ++i)
            if (Component* c = list.slots[i].c()) {
                c->stepIndex_[k] = static_cast<int32_t>(j);
                list.slots[j++] = list.slots[i];
            }
        list.slots.resize(j);
        list.holes = 0;
    }
}

// ---------------------------------------------------------------- scenes

Scene& Engine::CreateScene(std::string name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    Scene& s = *scenes_.back();
    if (!active_ || active_ == persistent_) active_ = &s;
    return s;
}

void Engine::NotifySceneLoaded(Scene& s) {
    for (auto& sys : systems_)
        if (sys) sys->OnSceneLoaded(s);
}

void Engine::UnloadScene(Scene& s) {
    // Not deferred, even from inside the end-of-frame removals: the scene goes now.
    const bool wasDetaching = detaching_;
    detaching_ = false;
    std::erase(detachScenes_, &s);
    for (auto& r : s.roots_) r->detachPending_ = false;
    for (auto& sys : systems_)
        if (sys) sys->OnSceneUnloading(s);
    while (!s.roots_.empty()) {
        SceneObject* root = s.roots_.back().get();
        DestroyNow(root);
        if (!s.roots_.empty() && s.roots_.back().get() == root) s.roots_.pop_back();
    }
    if (persistent_ == &s) persistent_ = nullptr;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &s; });
    bool wasActive = active_ == &s;
    if (it != scenes_.end()) scenes_.erase(it);
    if (wasActive) {
        active_ = nullptr;
        for (auto& sc : scenes_)
            if (sc.get() != persistent_) active_ = sc.get();
    }
    detaching_ = wasDetaching;
    // A level's horde leaves its blocks in the pool; the next level need not find them there.
    pool::Trim();
}

Scene& Engine::persistentScene() {
    if (!persistent_) {
        scenes_.push_back(std::make_unique<Scene>(*this, "KeptAcrossLoads", -1));
        persistent_ = scenes_.back().get();
    }
    return *persistent_;
}

void Engine::KeepAcrossLoads(SceneObject& o) {
    SceneObject* root = &o;
    while (root->parent()) root = root->parent();
    Scene& target = persistentScene();
    Scene* from = root->scene();
    if (from == &target || !from) return;
    auto owned = from->Detach(root);
    root->MakeRootOf(&target);
    target.roots_.push_back(std::move(owned));
}

// ---------------------------------------------------------------- objects

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(std::move(name));
    return Place(std::move(o), parent);
}

SceneObject* Engine::Place(std::unique_ptr<SceneObject> o, SceneObject* parent) {
    SceneObject* raw = o.get();
    raw->Placed();
    if (parent) {
        raw->LinkToParent(parent);
        parent->OwnChildren().push_back(std::move(o));
        if (raw->activeSelf_ && parent->activeInHierarchy_) ObjectBecameActive(*raw);
        return raw;
    }
    Scene* s = active_ ? active_ : &CreateScene("Untitled");
    return s->AddRoot(std::move(o));
}

// ---------------------------------------------------------------- queries

void Engine::IndexTag(SceneObject& o) {
    if (o.tagSlot_ >= 0) return;
    auto it = std::find_if(tags_.begin(), tags_.end(), [&](const TagList& l) { return l.tag == *o.tag_; });
    if (it == tags_.end()) {
        tags_.push_back({*o.tag_, {}, 0});
        it = tags_.end() - 1;
    }
    o.tagList_ = static_cast<int32_t>(it - tags_.begin());
    o.tagSlot_ = static_cast<int32_t>(it->objects.size());
    it->objects.push_back(&o);
    ++it->live;
}

void Engine::UnindexTag(SceneObject& o) {
    if (o.tagSlot_ < 0) return;
    TagList& list = tags_[static_cast<size_t>(o.tagList_)];
    list.objects[static_cast<size_t>(o.tagSlot_)] = nullptr;
    --list.live;
    o.tagList_ = o.tagSlot_ = -1;
    // Each compaction follows at least as many removals as objects it keeps.
    const size_t holes = list.objects.size() - list.live;
    if (holes > 32 && holes > list.live) Compact(list);
}

void Engine::Compact(TagList& list) {
    size_t j = 0;
    for (SceneObject* o : list.objects)
        if (o) {
            o->tagSlot_ = static_cast<int32_t>(j);
            list.objects[j++] = o;
        }
    list.objects.resize(j);
}

const Engine::TagList* Engine::FindTagList(std::string_view tag) const {
    for (const TagList& l : tags_)
        if (l.tag == tag) return &l;
    return nullptr;
}

namespace {
template <class F> void VisitActive(const std::vector<std::unique_ptr<Scene>>& scenes, F&& f) {
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return true;
        if (!f(o)) return false;
        for (auto& c : o.children())
            if (!walk(*c)) return false;
        return true;
    };
    for (auto& s : scenes)
        for (auto& r : s->roots())
            if (!walk(*r)) return;
}
}  // namespace

SceneObject* Engine::Find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        for (auto& s : scenes_)
            if (SceneObject* o = s->FindRoot(name); o && o->activeInHierarchy()) return o;
        return nullptr;
    }
    SceneObject* found = nullptr;
    VisitActive(scenes_, [&](SceneObject& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (const TagList* list = FindTagList(tag)) {
        out.reserve(list->live);
        for (SceneObject* o : list->objects)
            if (o) out.push_back(o);
    }
    return out;
}

size_t Engine::CountWithTag(std::string_view tag) const {
    const TagList* list = FindTagList(tag);
    return list ? list->live : 0;
}

}  // namespace dw
