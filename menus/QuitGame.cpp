#include "menus/QuitGame.h"

#include "platform/core/Registry.h"

bool QuitGame::requested = false;

DW_REGISTER_COMPONENT(QuitGame) { t.Op("Quit", &QuitGame::Quit); }
