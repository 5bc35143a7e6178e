#include "platform/content/SceneManager.h"

#include <algorithm>

#include "platform/content/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/StartupMarks.h"

namespace dw {

const std::vector<std::string>& SceneManager::buildList() {
    if (!buildListRead_ || buildListRoot_ != Assets::ContentRoot()) {
        std::vector<std::string> errors;
        buildList_ = ContentLoader::ReadBuildList(errors);
        for (const auto& e : errors) Log::Write(e);
        buildListRoot_ = Assets::ContentRoot();
        buildListRead_ = true;
    }
    return buildList_;
}

int SceneManager::BuildIndexOf(std::string_view name) {
    const auto& list = buildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int SceneManager::activeBuildIndex() const {
    Scene* s = engine_.activeScene();
    return s ? s->buildIndex() : -1;
}

// ---------------------------------------------------------------- starting operations

SceneOperationRef SceneManager::Begin(SceneOperation::Kind kind, int buildIndex,
                                      std::string_view name) {
    auto op = std::make_shared<SceneOperation>();
    op->kind_ = kind;
    issued_.push_back(op);
    const auto& list = buildList();
    if (!name.empty()) buildIndex = BuildIndexOf(name);
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        std::string what = name.empty() ? "build index " + std::to_string(buildIndex)
                                        : "scene \"" + std::string(name) + "\"";
        Fail(*op, {what + " is not in the build list " + ContentLoader::FileLabel("scenes.json") +
                   " (" + std::to_string(list.size()) + " scenes)"});
        return op;
    }
    op->buildIndex_ = buildIndex;
    op->name_ = list[static_cast<size_t>(buildIndex)];
    return op;
}

SceneOperationRef SceneManager::LoadScene(int buildIndex) {
    auto op = Begin(SceneOperation::Kind::Replace, buildIndex, {});
    op->immediate_ = true;
    if (!op->done_) ops_.push_back(op);
    return op;
}

SceneOperationRef SceneManager::LoadScene(std::string_view name) {
    auto op = Begin(SceneOperation::Kind::Replace, -1, name.empty() ? "(no name)" : name);
    op->immediate_ = true;
    if (!op->done_) ops_.push_back(op);
    return op;
}

SceneOperationRef SceneManager::LoadSceneAsync(int buildIndex, bool additive) {
    auto op = Begin(additive ? SceneOperation::Kind::Additive : SceneOperation::Kind::Replace,
                    buildIndex, {});
    if (!op->done_) ops_.push_back(op);
    return op;
}

SceneOperationRef SceneManager::LoadSceneAsync(std::string_view name, bool additive) {
    auto op = Begin(additive ? SceneOperation::Kind::Additive : SceneOperation::Kind::Replace, -1,
                    name.empty() ? "(no name)" : name);
    if (!op->done_) ops_.push_back(op);
    return op;
}

Scene* SceneManager::LoadSceneNow(int buildIndex, std::vector<std::string>* errors) {
    auto op = Begin(SceneOperation::Kind::Replace, buildIndex, {});
    op->immediate_ = true;
    if (!op->done_) Step(*op);
    if (errors) *errors = op->errors_;
    return op->failed() ? nullptr : op->scene_;
}

Scene* SceneManager::LoadSceneNow(std::string_view name, std::vector<std::string>* errors) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        auto op = Begin(SceneOperation::Kind::Replace, -1, name.empty() ? "(no name)" : name);
        if (errors) *errors = op->errors_;
        return nullptr;
    }
    return LoadSceneNow(index, errors);
}

SceneOperationRef SceneManager::UnloadSceneAsync(Scene& scene) {
    for (auto& op : ops_)
        if (op->kind_ == SceneOperation::Kind::Unload && op->scene_ == &scene) return op;
    auto op = std::make_shared<SceneOperation>();
    op->kind_ = SceneOperation::Kind::Unload;
    issued_.push_back(op);
    const auto& scenes = engine_.scenes();
    bool loaded =
        std::any_of(scenes.begin(), scenes.end(), [&](auto& s) { return s.get() == &scene; });
    if (!loaded) {
        Fail(*op, {"cannot unload a scene that is not loaded"});
    } else if (&scene == engine_.persistentSceneIfAny()) {
        Fail(*op, {"the scene of objects kept across loads cannot be unloaded"});
    } else {
        op->scene_ = &scene;
        op->name_ = scene.name();
        op->buildIndex_ = scene.buildIndex();
        ops_.push_back(op);
    }
    return op;
}

// ---------------------------------------------------------------- advancing

void SceneManager::AdvanceLoads() {
    // A copy: taking over runs creation steps, which may start further operations (next frame).
    auto ops = ops_;
    for (auto& op : ops)
        if (!op->done_) Step(*op);
    ops_.erase(std::remove_if(ops_.begin(), ops_.end(), [](auto& op) { return op->done_; }),
               ops_.end());
    issued_.erase(
        std::remove_if(issued_.begin(), issued_.end(), [](auto& w) { return w.expired(); }),
        issued_.end());
}

void SceneManager::Step(SceneOperation& op) {
    if (op.kind_ == SceneOperation::Kind::Unload) {
        if (!op.scene_) {  // gone already, with another load
            op.progress_ = 1;
            op.done_ = true;
            return;
        }
        if (++op.step_ < kUnloadSteps) {
            op.progress_ = 0.9f * static_cast<float>(op.step_) / kUnloadSteps;
            return;
        }
        Scene* s = op.scene_;
        engine_.UnloadScene(*s);
        op.scene_ = nullptr;
        op.progress_ = 1;
        op.done_ = true;
        return;
    }
    if (op.immediate_) {
        if (Parse(op)) {
            startupmarks::Mark("scene read");
            Activate(op);
        }
        return;
    }
    if (op.step_ == 0 && !Parse(op)) return;
    if (op.step_ < kLoadSteps) {
        ++op.step_;
        op.progress_ =
            op.step_ == kLoadSteps ? 0.9f : 0.9f * static_cast<float>(op.step_) / kLoadSteps;
        return;
    }
    if (op.allowActivation_) Activate(op);
}

bool SceneManager::Parse(SceneOperation& op) {
    op.content_ = ContentLoader::LoadScene(op.name_);
    if (op.content_.ok()) return true;
    std::vector<std::string> errors = std::move(op.content_.errors);
    op.content_ = {};
    Fail(op, std::move(errors));
    return false;
}

void SceneManager::Fail(SceneOperation& op, std::vector<std::string> errors) {
    for (const auto& e : errors) Log::Write(e);
    op.errors_ = std::move(errors);
    op.done_ = true;
}

void SceneManager::Activate(SceneOperation& op) {
    Scene* kept = engine_.persistentSceneIfAny();
    Scene* previous = engine_.activeScene();
    if (op.kind_ == SceneOperation::Kind::Replace) {
        std::vector<Scene*> old;
        for (const auto& s : engine_.scenes())
            if (s.get() != kept) old.push_back(s.get());
        for (Scene* s : old) engine_.UnloadScene(*s);
        previous = nullptr;
    }
    Scene& scene = engine_.CreateScene(op.name_, op.buildIndex_);
    // The new scene is active while its objects enter it, so what their steps create lands there.
    engine_.SetActiveScene(scene);
    // Every object is active in the scene before the first creation step runs (file order).
    scene.AddRoots(std::move(op.content_.roots));
    op.content_ = {};
    if (previous && previous != kept) engine_.SetActiveScene(*previous);
    op.scene_ = &scene;
    op.progress_ = 1;
    op.done_ = true;
    startupmarks::Mark("objects created");
    engine_.NotifySceneLoaded(scene);
}

void SceneManager::OnSceneUnloading(Scene& scene) {
    for (auto& w : issued_)
        if (auto op = w.lock(); op && op->scene_ == &scene) op->scene_ = nullptr;
}

}  // namespace dw
