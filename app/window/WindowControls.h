#pragma once
// How the keyboard, the mouse and a gamepad stand in for the on-screen sticks of touch mode, and
// the names the input mapping gives to keys. No device headers here: the window fills a
// DeviceSnapshot from its events, tests fill one by hand.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {
class Camera;
class Engine;
class SceneObject;
class TouchButton;
class TouchStick;
}  // namespace dw

// The mapping file's name of a key (content/input.md), by SDL scancode, which is the USB HID
// usage id of the physical key: WASD stays under the left hand on every keyboard layout. "" for
// keys the mapping has no name for.
std::string_view KeyNameOfScancode(int scancode);

// A gamepad axis reading (-32768..32767) as -1..1.
float PadAxisValue(int raw);

// What the devices hold in one frame.
struct DeviceSnapshot {
    // Movement keys: W/S/A/D or the arrows.
    bool forward = false;
    bool back = false;
    bool left = false;
    bool right = false;
    // Gamepad sticks as pads report them: -1..1, y positive downwards.
    dw::Vec2 leftPad{0};
    dw::Vec2 rightPad{0};
    // The left mouse button is held on the game (the press did not land on a control).
    bool aimButton = false;
    // A throw key is held: the right mouse button, left shift, G, or the pad's A.
    bool throwButton = false;
    dw::Vec2 pointer{0};  // screen pixels from the bottom-left
};

// The movement keys as a stick value: x right, y forward, each -1, 0 or 1 (opposite keys cancel),
// diagonals brought to length 1.
dw::Vec2 MoveFromKeys(bool left, bool right, bool back, bool forward);
// A pad stick as a stick value (y flipped so that pushing up reads forward). Readings within the
// dead zone give 0; the result stays within the unit circle.
dw::Vec2 StickFromPad(dw::Vec2 pad, float deadZone);
// The value of larger length (the first on a tie).
dw::Vec2 Stronger(dw::Vec2 a, dw::Vec2 b);

// The ground direction (x, z) from `from` toward the point where the pointer's ray meets the
// horizontal plane through `from`, of length 1; nothing when the ray misses the plane or the
// point is right under `from`.
std::optional<dw::Vec2> AimOnGround(const dw::Camera& camera, dw::Vec2 pointer, dw::Vec3 from);
// Without a camera: from the screen's centre toward the pointer (screen up is forward), length 1;
// zero at the centre.
dw::Vec2 AimFromScreenCentre(dw::Vec2 pointer, dw::Vec2 screen);

// The touch sticks of the characters that play in touch mode (PlayerInputPC with isPC off), each
// listed once, and the character the aim is measured from (the match's player once chosen, else
// the first such character; nullptr when there is none).
struct CharacterSticks {
    std::vector<dw::TouchStick*> move;
    std::vector<dw::TouchStick*> aim;
    dw::SceneObject* character = nullptr;
};
CharacterSticks FindCharacterSticks(const dw::Engine& engine);

// Sets every character stick that no pointer is dragging: the move sticks from the keys or the
// left pad stick (the stronger), the aim sticks from the right pad stick, else toward the pointer
// while the aim button is held, else 0.
void DriveCharacterSticks(dw::Engine& engine, const DeviceSnapshot& devices);

// The on-screen buttons that throw a character's grenade: active touch buttons with a call to
// the Throw of a character's attack, each listed once.
std::vector<dw::TouchButton*> FindThrowButtons(const dw::Engine& engine);

// Holds the throw buttons down while `held` and lets them go when it ends, as a finger would.
// `holding` is the caller's record of the buttons the keys hold: a button a finger already holds
// is left to the finger.
void DriveThrowButtons(dw::Engine& engine, bool held,
                       std::vector<dw::Handle<dw::TouchButton>>& holding);

// ---- Moving through the menus without a pointer (the gamepad).
namespace dw {
class UiControl;
}
// A control the pad can focus: an active, interactable button with something to do, slider or
// dropdown that is the topmost control at its own centre (nothing covers it).
bool IsFocusable(const dw::Engine& engine, const dw::UiControl& control);
// The focusable control nearest `from` in `direction` (screen axes, y up), preferring those
// straight ahead; with no `from` (or no direction) the one nearest the top-left. nullptr when
// there is none.
dw::UiControl* NextFocus(const dw::Engine& engine, const dw::UiControl* from, dw::Vec2 direction);
// Tab's order: the focusable control after `from` (`step` 1) or before it (-1) in reading order,
// top rows first, wrapping round; with no `from` the first (or the last). nullptr when none.
dw::UiControl* FocusInOrder(const dw::Engine& engine, const dw::UiControl* from, int step);
// What the pad's A does to a control: a button clicks, a dropdown steps to its next option.
void PressControl(dw::UiControl& control);
// Left (-1) or right (+1) on a slider (a tenth of its range) or a dropdown (an option); false
// for other controls.
bool AdjustControl(dw::UiControl& control, int step);
