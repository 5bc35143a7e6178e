#pragma once
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

class FloatingEnemyScore;
namespace dw {
class Engine;
}

// Creates the floating score popups over dead zombies. Static only; the template outlives arenas
// and the canvas is looked up again in every arena.
class FloatingEnemyController {
public:
    // The popup template (its root carries a FloatingEnemyScore); kept for the rest of the run.
    static dw::TemplateRef PopupScoreTxt;
    // The arena's overlay canvas, the object named "Canvas UI".
    static dw::Handle<dw::SceneObject> canvas;

    static void Initialize(dw::Engine& engine);
    static void CreateFloatingEnemyScore(dw::Engine& engine, const std::string& text, dw::SceneObject* location);
};
