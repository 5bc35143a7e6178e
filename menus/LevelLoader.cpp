#include "menus/LevelLoader.h"

#include <cstdint>

#include "ads/LoadingAd.h"
#include "menus/LoadingProgress.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"

int LevelLoader::currentSceneIndex = 0;

void LevelLoader::changeScene(int change) {
    const int64_t last = static_cast<int64_t>(sceneIndex.size()) - 1;
    // Summed wide so that an authored step of any size cannot overflow.
    const int64_t next = static_cast<int64_t>(currentSceneIndex) + change;
    if (next > last)
        currentSceneIndex = 0;
    else if (next < 0)
        currentSceneIndex = static_cast<int>(last);
    else
        currentSceneIndex = static_cast<int>(next);
}

void LevelLoader::LoadLevel() {
    if (LoadingAd* ad = loadingAd.get()) {
        ad->HideBannerAd();
        ad->ShowLoadingAd();
    }
    StartRoutine("LoadAsynchronously", LoadAsynchronously());
}

dw::Routine LevelLoader::LoadAsynchronously() {
    auto* scenes = engine().system<dw::SceneManager>();
    if (!scenes || currentSceneIndex < 0 ||
        currentSceneIndex >= static_cast<int>(sceneIndex.size()))
        co_return;
    const dw::SceneOperationRef load =
        scenes->LoadSceneAsync(sceneIndex[static_cast<size_t>(currentSceneIndex)]);
    if (loadingScreen) loadingScreen->SetActive(true);
    while (!load->isDone()) {
        loadingprogress::Show(load->progress(), slider.get(), progressText.get());
        co_await dw::NextFrame{};
    }
    // A load that took over has removed this menu, and this routine with it. One that failed
    // (its errors are in the log) leaves the menu usable again.
    if (load->failed() && loadingScreen) loadingScreen->SetActive(false);
}

DW_REGISTER_COMPONENT(LevelLoader) {
    t.Required("loadingScreen", &LevelLoader::loadingScreen);
    t.Required("loadingAd", &LevelLoader::loadingAd);
    t.Required("slider", &LevelLoader::slider);
    t.Required("progressText", &LevelLoader::progressText);
    t.Field("sceneIndex", &LevelLoader::sceneIndex);
    t.Op("changeScene", &LevelLoader::changeScene);
    t.Op("LoadLevel", &LevelLoader::LoadLevel);
}
