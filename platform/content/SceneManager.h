#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/Engine.h"

namespace dw {

// One scene load or unload in progress. Progress runs from 0 to 0.9 while the scene loads and is
// 1 once it is done. A load that fails is done at once with its errors and changes nothing.
class SceneOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    // The scene loaded (once done), or the scene being unloaded (until done).
    Scene* scene() const { return scene_; }

    // While false, a load holds at 0.9 and its scene does not take over. Default true.
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class SceneManager;
    enum class Kind { Replace, Additive, Unload };
    Kind kind_ = Kind::Replace;
    bool immediate_ = false;  // parse and take over in one step (LoadScene)
    int buildIndex_ = -1;
    std::string name_;
    int step_ = 0;  // scene-load steps done
    float progress_ = 0;
    bool done_ = false;
    bool allowActivation_ = true;
    std::vector<std::string> errors_;
    LoadedContent content_;
    Scene* scene_ = nullptr;
};

using SceneOperationRef = std::shared_ptr<SceneOperation>;

// The game's scenes: the build list (content/scenes.json; 0 the main menu, then the arenas in map
// order), the active scene, and loads and unloads that advance over frames in the engine's
// scene-load step. Loads count frames, not game time, so they go on at time scale 0.
//
// A load parses its file on its first step, climbs to 0.9 over kLoadSteps steps and takes over on
// the step after (once activation is allowed). Taking over, for a replacing load: every other
// scene but the persistent one is unloaded, the new scene is created and made active, its objects
// enter it (creation and enable steps run), then systems hear OnSceneLoaded. An additive load
// does the same without unloading anything; the previously active scene stays active.
class SceneManager : public EngineSystem {
public:
    static constexpr int kLoadSteps = 3;
    static constexpr int kUnloadSteps = 2;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    // Scene names by build index, read from the content folder (again when the folder changes).
    const std::vector<std::string>& buildList();
    // -1 when the name is not in the build list.
    int BuildIndexOf(std::string_view name);
    int sceneCountInBuildList() { return static_cast<int>(buildList().size()); }

    Scene* activeScene() const { return engine_.activeScene(); }
    // The active scene's build index, -1 when there is none.
    int activeBuildIndex() const;

    // A replacing load that takes over in this frame's scene-load step, all at once (safe to call
    // from a component of the scene it replaces).
    SceneOperationRef LoadScene(int buildIndex);
    SceneOperationRef LoadScene(std::string_view name);
    // A replacing load done inside the call, for the program's start and for tests: never call it
    // from a component step. nullptr on failure, with the errors in `errors` and in the log.
    Scene* LoadSceneNow(int buildIndex, std::vector<std::string>* errors = nullptr);
    Scene* LoadSceneNow(std::string_view name, std::vector<std::string>* errors = nullptr);

    SceneOperationRef LoadSceneAsync(int buildIndex, bool additive = false);
    SceneOperationRef LoadSceneAsync(std::string_view name, bool additive = false);
    // Unloads `scene` over kUnloadSteps steps. The persistent scene cannot be unloaded.
    SceneOperationRef UnloadSceneAsync(Scene& scene);

    // Operations not yet done.
    size_t pendingCount() const { return ops_.size(); }

    void AdvanceLoads() override;
    void OnSceneUnloading(Scene& scene) override;

private:
    SceneOperationRef Begin(SceneOperation::Kind kind, int buildIndex, std::string_view name);
    void Step(SceneOperation& op);
    bool Parse(SceneOperation& op);
    void Activate(SceneOperation& op);
    void Fail(SceneOperation& op, std::vector<std::string> errors);

    Engine& engine_;
    std::vector<std::string> buildList_;
    std::string buildListRoot_;
    bool buildListRead_ = false;
    std::vector<SceneOperationRef> ops_;
    // Every operation still held by someone, so that none keeps pointing at an unloaded scene.
    std::vector<std::weak_ptr<SceneOperation>> issued_;
};

}  // namespace dw
