#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace dw {

class Engine;

// A loaded scene: its root objects, its name and its build index (-1 when not in the build list).
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex)
        : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // A root (or a path below a root, "Canvas UI/HUD") by name, or nullptr.
    SceneObject* FindRoot(std::string_view path) const;

    // Takes ownership of a root object. An active object becomes active in the scene inside this
    // call, with the creation and enable steps of its components.
    SceneObject* AddRoot(std::unique_ptr<SceneObject> o);
    // Takes several roots at once (a loaded scene): all of them are active in the scene before
    // the first creation step runs.
    void AddRoots(std::vector<std::unique_ptr<SceneObject>> roots);

private:
    friend class Engine;
    friend class SceneObject;
    std::unique_ptr<SceneObject> Detach(SceneObject* o);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace dw
