#pragma once
// Test scenes written in a few lines: JSON object texts, all of one file so that they can refer
// to each other, loaded through the strict content loader into a scene.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/content/Content.h"
#include "platform/core/Scene.h"

namespace scenetext {

// Adds the objects to `scene` as roots, in order; any loader error fails the test.
inline void LoadInto(dw::Scene& scene, std::initializer_list<std::string_view> objects) {
    std::string text = R"({ "objects": [)";
    bool first = true;
    for (std::string_view o : objects) {
        if (!first) text += ",";
        text += o;
        first = false;
    }
    text += "] }";
    dw::LoadedContent content = dw::ContentLoader::LoadSceneText("test.json", text);
    for (const std::string& e : content.errors) ADD_FAILURE() << e;
    for (auto& root : content.roots) scene.AddRoot(std::move(root));
}

}  // namespace scenetext
