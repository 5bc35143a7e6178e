#pragma once
// What the window's keys and events mean where the player is, decided on the engine's model so
// tests can check it without a window: Escape, losing focus, the first-match controls hint and
// the attract mode's idle timer.
#include <string>

namespace dw {
class Engine;
}
class KeyBindings;

enum class EscapeAction {
    None,        // nothing to do (a load in progress)
    Pause,       // a match in play
    Resume,      // a paused match
    BackToMenu,  // an arena's start screen or its game-over screen
    AskQuit,     // the main menu: the quit dialog opens
    CancelQuit,  // the quit dialog is open: it closes
    CloseSettings,  // the pause screen's settings are open: back to the pause screen
};

// What Escape does now, and doing it.
EscapeAction EscapeFor(const dw::Engine& engine);
EscapeAction PressEscape(dw::Engine& engine);

namespace dw {
class UiControl;
}
// What Enter does where nothing is focused: the quit dialog's Quit while it is open; else nullptr.
dw::UiControl* ConfirmControl(const dw::Engine& engine);

// The window lost focus: a match in play pauses (true when it did).
bool PauseOnFocusLoss(dw::Engine& engine);

// A match is being played: a character chosen and alive, the game-over screen not shown.
bool MatchInPlay(const dw::Engine& engine);
// The main menu is the scene shown.
bool InMainMenu(const dw::Engine& engine);
// An arena's match is paused. The pause flag is the game's own and, by its rules, stays set when
// a paused match is left for the menu (until the next arena starts); outside an arena nothing is
// paused.
bool MatchPaused(const dw::Engine& engine);
// The player aims: a match in play and running. Only then is the pointer the arena's crosshair;
// the start, pause and game-over screens keep an arrow.
bool Aiming(const dw::Engine& engine);

enum class InputDevice { KeysAndMouse, Gamepad, Touch };

// The controls of `device` as the start screen's hint says them (keys as bound).
std::string ControlsHintText(InputDevice device, const KeyBindings& keys);
// Until the first match has been played on this device (the game-over screen has shown once),
// the arena's start screen shows the controls of the device in use; afterwards the hint stays
// hidden. Called every frame.
void UpdateControlsHint(dw::Engine& engine, InputDevice device, const KeyBindings& keys);

// The main menu's attract mode: after kIdleSeconds of real time on the menu with no input, the
// bot plays an arena until the player touches anything.
class IdleTimer {
public:
    static constexpr double kIdleSeconds = 60;
    explicit IdleTimer(double after = kIdleSeconds) : after_(after) {}
    // True in the frame the idle time is reached (then counting starts again).
    bool Frame(double seconds, bool inMenu);
    void Input() { idle_ = 0; }

private:
    double after_;
    double idle_ = 0;
};

// The name of the weapon in the match's player's hand; "" before a character is chosen.
std::string WeaponInHandName(const dw::Engine& engine);
