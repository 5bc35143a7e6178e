#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

// Shows or hides the pause screen and stops or restarts game time. Resume is also what starts
// play in a freshly loaded arena.
class PauseMenu : public dw::Component {
    DW_FIELDS_ACCESS(PauseMenu);

public:
    // Process-wide; reset only by the creation of the next PauseMenu.
    static bool GameIsPaused;

    void Pause();
    void Resume();

    void OnCreate() override { GameIsPaused = false; }

private:
    dw::Handle<dw::SceneObject> pauseMenuUI;
};
