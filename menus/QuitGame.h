#pragma once
// The menu's way out: the quit dialog's button asks the program to end. The window (or any
// host) reads the request between frames; nothing else in the game ends the program.
#include "platform/core/Component.h"

class QuitGame : public dw::Component {
public:
    void Quit() { requested = true; }
    // Set by Quit; the host clears it when it starts.
    static bool requested;
};
