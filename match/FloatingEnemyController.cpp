#include "match/FloatingEnemyController.h"

#include "match/FloatingEnemyScore.h"
#include "platform/media/Camera.h"
#include "platform/core/Engine.h"
#include "platform/content/Resources.h"

dw::TemplateRef FloatingEnemyController::PopupScoreTxt;
dw::Handle<dw::SceneObject> FloatingEnemyController::canvas;

namespace {
constexpr const char* kCanvasName = "Canvas UI";
constexpr const char* kPopupPath = "Prefabs/PopupScore";
}  // namespace

void FloatingEnemyController::Initialize(dw::Engine& engine) {
    canvas = engine.Find(kCanvasName);
    if (PopupScoreTxt) return;
    // A failed load is logged by the loader and tried again in the next arena.
    PopupScoreTxt = dw::Resources::LoadTemplate(kPopupPath);
}

void FloatingEnemyController::CreateFloatingEnemyScore(dw::Engine& engine, const std::string& text,
                                                       dw::SceneObject* location) {
    if (!canvas) canvas = engine.Find(kCanvasName);
    const dw::Camera* camera = dw::Camera::Main(engine);
    // Without a template, a canvas, a camera or a place there is nowhere to show the popup.
    if (!PopupScoreTxt || !canvas || !camera || !location) return;
    const dw::Vec3 screen = camera->WorldToScreenPoint(location->position());
    dw::SceneObject* popup = engine.Clone(*PopupScoreTxt, canvas.get(), false);
    popup->SetPosition({screen.x, screen.y, 0});
    if (auto* score = popup->Get<FloatingEnemyScore>()) score->SetText(text);
}
