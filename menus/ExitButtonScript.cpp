#include "menus/ExitButtonScript.h"

#include <algorithm>

#include "menus/LoadingProgress.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"

namespace {

// Compares addresses without dereferencing the scene, so a pointer to a scene that has since been
// removed can be passed.
bool IsLoaded(const dw::Engine& engine, const dw::Scene* scene) {
    const auto& scenes = engine.scenes();
    return scene && std::any_of(scenes.begin(), scenes.end(),
                                [scene](const auto& s) { return s.get() == scene; });
}

}  // namespace

void ExitButtonScript::ExitToMainMenu() {
    StartRoutine("LoadYourAsyncScene", LoadYourAsyncScene());
}

dw::Routine ExitButtonScript::LoadYourAsyncScene() {
    auto* scenes = engine().system<dw::SceneManager>();
    if (!scenes) co_return;
    // Remembered before the load begins, since the active scene may be a different one by the time
    // it finishes.
    dw::Scene* arena = engine().activeScene();
    const dw::SceneOperationRef load = scenes->LoadSceneAsync(0, true);
    if (loadingScreen) loadingScreen->SetActive(true);
    while (!load->isDone()) {
        loadingprogress::Show(load->progress(), slider.get(), progressText.get());
        co_await dw::NextFrame{};
    }
    if (load->failed()) {
        // No menu came up: unloading the arena would leave nothing on screen.
        if (loadingScreen) loadingScreen->SetActive(false);
        co_return;
    }
    // The scene is only trusted while the engine still lists it.
    if (IsLoaded(engine(), arena)) scenes->UnloadSceneAsync(*arena);
}

DW_REGISTER_COMPONENT(ExitButtonScript) {
    t.Required("loadingScreen", &ExitButtonScript::loadingScreen);
    t.Required("slider", &ExitButtonScript::slider);
    t.Required("progressText", &ExitButtonScript::progressText);
    t.Op("ExitToMainMenu", &ExitButtonScript::ExitToMainMenu);
}
