#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace dw {

class Component;
class ObjectTemplate;
class PrefStore;
class SceneObject;

// A facility of the engine (physics, navigation, animation, audio, UI, input...). The engine calls
// these hooks at fixed points of the frame; see Engine::StepFrame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}
    // After the components' physics steps, before the physics engine's step.
    virtual void BeforePhysicsStep(float) {}
    virtual void PhysicsStep(float) {}
    // After the components' frame steps.
    virtual void AfterFrameSteps(float) {}
    virtual void AdvanceLoads() {}
    virtual void OnEndOfFrame() {}
    virtual void OnSceneLoaded(Scene&) {}
    virtual void OnSceneUnloading(Scene&) {}
};

// The engine model: scenes and their objects, game time, the frame loop, routines, the random
// generator and the facilities. Headless and deterministic: the frontend (or a test) calls
// StepFrame with the real time that passed.
class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    ~Engine();

    // ---- Time. Game time is scaled; deltas are capped at maxDelta before scaling.
    float time() const { return static_cast<float>(time_); }
    double timePrecise() const { return time_; }
    float deltaTime() const { return inPhysics_ ? fixedDelta_ : delta_; }
    float frameDelta() const { return delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return fixedDelta_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float realTime() const { return static_cast<float>(realTime_); }
    uint64_t frameCount() const { return frame_; }
    uint64_t physicsStepCount() const { return physicsSteps_; }
    bool inPhysicsStep() const { return inPhysics_; }
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    // The clock as one value, so that a recorded match can be played again from where it began.
    struct Clock {
        double time = 0, realTime = 0, accumulator = 0;
        uint64_t frame = 0, physicsSteps = 0;
        float timeScale = 1;
    };
    Clock clock() const { return {time_, realTime_, accumulator_, frame_, physicsSteps_, timeScale_}; }
    void SetClock(const Clock& c) {
        time_ = c.time, realTime_ = c.realTime, accumulator_ = c.accumulator;
        frame_ = c.frame, physicsSteps_ = c.physicsSteps, timeScale_ = c.timeScale;
    }

    // One frame, in this order: input; game time; physics steps (components, then the physics
    // engine and its reports) while the accumulated time holds a fixed step; first-frame steps;
    // frame steps; routines; after-frame steps; scene loads; end-of-frame removals.
    void StepFrame(float realDelta);

    // ---- Scenes.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene& s) { active_ = &s; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Destroys a scene and everything in it now (the scene manager spreads this over frames).
    void UnloadScene(Scene& s);
    // The scene that is never unloaded; objects kept across loads move there.
    Scene& persistentScene();
    Scene* persistentSceneIfAny() const { return persistent_; }
    void KeepAcrossLoads(SceneObject& o);

    // ---- Objects.
    // A new empty object at the root of the active scene (or under `parent`).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies of `source` (a template's root or any object): every field value copied, references
    // inside the tree remapped to the copy. The enable steps run inside this call when the copy is
    // active. Placed at `position`/`rotation` in world space; under `parent` when given.
    SceneObject* Clone(const SceneObject& source, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Placed as the source is placed: under `parent`, keeping the source's local placement, or
    // at its world placement when `keepWorld` is set.
    SceneObject* Clone(const SceneObject& source, SceneObject* parent = nullptr, bool keepWorld = false);
    SceneObject* Clone(const ObjectTemplate& t, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    SceneObject* Clone(const ObjectTemplate& t, SceneObject* parent = nullptr, bool keepWorld = false);
    // Removal at the end of the frame, or after `delay` seconds of game time.
    void Destroy(SceneObject* o, float delay = 0);
    void Destroy(Component* c);
    void DestroyNow(SceneObject* o);
    // Searches of the loaded scenes. The active objects are indexed by tag, so that finding or
    // counting them costs nothing per object that carries another tag; they come in the order
    // they joined the index (became active with the tag, or took it while active).
    SceneObject* Find(std::string_view name) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    size_t CountWithTag(std::string_view tag) const;

    // ---- Tallies of what happened (shots, throws, pickups), for reports and tests. They change
    // nothing in the game.
    void Count(std::string_view name, int64_t n = 1);
    int64_t Counter(std::string_view name) const;

    // ---- Services.
    Random& random() { return random_; }
    RoutineRunner& routines() { return routines_; }
    PrefStore* prefs() const { return prefs_; }
    void SetPrefs(PrefStore* p) { prefs_ = p; }

    template <class T> T* system() const {
        size_t k = SystemKey<T>();
        return k < systems_.size() ? static_cast<T*>(systems_[k].get()) : nullptr;
    }
    template <class T> T& AddSystem(std::unique_ptr<T> s) {
        size_t k = SystemKey<T>();
        if (systems_.size() <= k) systems_.resize(k + 1);
        T& ref = *s;
        systems_[k] = std::move(s);
        return ref;
    }
    void ForEachSystem(const std::function<void(EngineSystem&)>& f);

    // ---- Lifecycle, used by SceneObject and Component.
    void ObjectBecameActive(SceneObject& o);
    // A whole scene entering at once: every active object is active in the scene before the first
    // creation step runs, so searches inside those steps see all of them.
    void ObjectsEnterTogether(const std::vector<SceneObject*>& roots);
    void ObjectBecameInactive(SceneObject& o);
    void ComponentAdded(Component& c);
    void ComponentEnabledChanged(Component& c);
    void NotifySceneLoaded(Scene& s);
    // Keep the tag index in step with an object's activity and tag.
    void IndexTag(SceneObject& o);
    void UnindexTag(SceneObject& o);
    size_t liveComponentCount() const { return liveCount_; }

private:
    static size_t NextSystemKey();
    template <class T> static size_t SystemKey() {
        static const size_t k = NextSystemKey();
        return k;
    }
    void CreateAndEnable(Component& c);
    void MarkActive(SceneObject& o);
    void RunEnableSteps(SceneObject& o);
    void RunFirstFrameSteps();
    void RunPhysicsStep();
    void EndOfFrame();
    void DestroyTree(SceneObject& o);
    void DetachPendingRoots();
    void ForgetComponent(Component& c);
    void Refresh(Component& c);
    template <class F> void RunStep(uint8_t bit, F&& call);
    SceneObject* Place(std::unique_ptr<SceneObject> copy, SceneObject* parent);
    std::unique_ptr<SceneObject> CopyTree(const SceneObject& source) const;

    double time_ = 0;
    double realTime_ = 0;
    double accumulator_ = 0;
    float delta_ = 0;
    float unscaledDelta_ = 0;
    float fixedDelta_ = 0.02f;
    float timeScale_ = 1;
    uint64_t frame_ = 0;
    uint64_t physicsSteps_ = 0;
    bool inPhysics_ = false;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;

    // For each of the physics, frame and after-frame steps, the created components whose type has
    // that step, in creation order; holes are null until compacted. `runnable` caches started,
    // enabled, active and not removed, so that a step visits only the components it calls, and no
    // step visits the components of the others.
    struct LiveSlot {
        uintptr_t bits = 0;  // the component's address, with `runnable` in bit 0
        Component* c() const { return reinterpret_cast<Component*>(bits & ~uintptr_t(1)); }
        bool runnable() const { return bits & 1; }
        void SetRunnable(bool r) { bits = (bits & ~uintptr_t(1)) | uintptr_t(r); }
    };
    struct StepList {
        std::vector<LiveSlot> slots;
        size_t holes = 0;
    };
    static constexpr int kStepLists = 3;  // list i holds the step of bit 1 << i
    StepList stepLists_[kStepLists];
    size_t liveCount_ = 0;
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<SceneObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    bool detaching_ = false;  // end-of-frame removals: roots are detached together afterwards
    std::vector<Scene*> detachScenes_;
    struct Delayed {
        Handle<SceneObject> object;
        double due;
    };
    std::vector<Delayed> delayed_;

    // The active objects by tag: slots emptied by an object that left are filled by compaction,
    // which keeps the order.
    struct TagList {
        std::string tag;
        std::vector<SceneObject*> objects;
        size_t live = 0;
    };
    const TagList* FindTagList(std::string_view tag) const;
    void Compact(TagList& list);
    std::vector<TagList> tags_;

    std::vector<std::pair<std::string, int64_t>> counters_;
    Random random_;
    RoutineRunner routines_;
    PrefStore* prefs_ = nullptr;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
};

// Adds the standard facilities to a new engine (see Systems.cpp).
void InstallStandardSystems(Engine& engine);

}  // namespace dw
