#pragma once
// What an arena leaves in the game's statics outlives it: the popup template and canvas, and
// the pause flag. The game plays one arena at a time; tests that load several in one process
// clear these between them.
#include "match/FloatingEnemyController.h"
#include "match/PauseMenu.h"

namespace matchstatics {

inline void ResetArenaStatics() {
    FloatingEnemyController::PopupScoreTxt.reset();
    FloatingEnemyController::canvas.reset();
    PauseMenu::GameIsPaused = false;
}

}  // namespace matchstatics
