#include "menus/PlayGame.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/content/SceneManager.h"

void PlayGame::StartLevel() { StartRoutine("LoadYourAsyncScene", LoadYourAsyncScene()); }

dw::Routine PlayGame::LoadYourAsyncScene() {
    auto* scenes = engine().system<dw::SceneManager>();
    if (!scenes) co_return;
    const dw::SceneOperationRef load = scenes->LoadSceneAsync(sceneName);
    while (!load->isDone()) co_await dw::NextFrame{};
}

DW_REGISTER_COMPONENT(PlayGame) {
    t.Field("sceneName", &PlayGame::sceneName);
    t.Op("StartLevel", &PlayGame::StartLevel);
}
