#pragma once
#include <memory>
#include <string>

#include "platform/core/SceneObject.h"

namespace dw {

// A stored object tree that is cloned into scenes. Its objects never run: they are in no scene.
class ObjectTemplate {
public:
    ObjectTemplate(std::string path, std::unique_ptr<SceneObject> root)
        : path_(std::move(path)), root_(std::move(root)) {}
    const std::string& path() const { return path_; }
    SceneObject& root() const { return *root_; }
    // The first component of type T on the root.
    template <class T> T* Get() const { return root_->Get<T>(); }

private:
    std::string path_;
    std::unique_ptr<SceneObject> root_;
};

using TemplateRef = std::shared_ptr<ObjectTemplate>;

}  // namespace dw
