#include "match/PauseMenu.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

bool PauseMenu::GameIsPaused = false;

void PauseMenu::Pause() {
    if (pauseMenuUI) pauseMenuUI->SetActive(true);
    engine().SetTimeScale(0);
    GameIsPaused = true;
}

void PauseMenu::Resume() {
    if (pauseMenuUI) pauseMenuUI->SetActive(false);
    engine().SetTimeScale(1);
    GameIsPaused = false;
}

DW_REGISTER_COMPONENT(PauseMenu) {
    t.Required("pauseMenuUI", &PauseMenu::pauseMenuUI);
    t.Op("Pause", &PauseMenu::Pause);
    t.Op("Resume", &PauseMenu::Resume);
}
