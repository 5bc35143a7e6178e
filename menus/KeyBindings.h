#pragma once
// The keys behind the player's actions in the window: two slots per action, each a key name of
// the input mapping (content/input.md), a gamepad button as "pad " and its mapping name ("pad x"),
// a trigger or a stick ("pad righttrigger", "pad leftstick"), a mouse button ("mouse left"), or
// empty. A stick bound to a walking or aiming action steers it; bound to any other it presses
// once pushed halfway, as a trigger does. Stored under "Key.<Action>.1" and
// "Key.<Action>.2"; a slot never stored keeps its default, and a stored name that is no key is
// reported in the log and replaced by the default. Escape always pauses and goes back, whatever
// is bound, so a player can never lock themselves out of the menus.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dw {
class PrefStore;
}

// New actions go at the end: the controls page calls a slot by its place (action * kSlots + slot).
enum class KeyAction { Forward, Back, Left, Right, Throw, Pause, Fullscreen, FrameRate, Fire, PointerThrow, Walk };

class KeyBindings {
public:
    static constexpr int kActions = 11;
    static constexpr const char* kPadPrefix = "pad ";
    static constexpr const char* kMousePrefix = "mouse ";
    static constexpr int kSlots = 2;

    // The defaults: W/Up, S/Down, A/Left, D/Right, Left Shift/G, P, F11, F3; aiming and firing
    // on the left mouse button and the right stick, throwing also on the right mouse button and
    // the right trigger, walking on the left stick.
    KeyBindings();
    static KeyBindings Load(const dw::PrefStore* prefs);
    // Writes every slot.
    void Save(dw::PrefStore& prefs) const;

    const std::string& Key(KeyAction action, int slot) const;
    // Puts `key` in the slot ("" clears it). Other slots holding the same key keep it: the
    // conflict is shown, not silently resolved.
    void Set(KeyAction action, int slot, std::string key);

    // Every action bound to `key` (empty for an unbound key or "").
    std::vector<KeyAction> ActionsOf(std::string_view key) const;
    bool Has(KeyAction action, std::string_view key) const;
    // Slots (action * kSlots + slot) whose key is also bound to another action.
    std::vector<int> ConflictingSlots() const;

    static std::string_view ActionName(KeyAction action);  // "Walk forward"
    static std::string_view PrefName(KeyAction action);    // "Forward"
    // A name a slot may hold: a key, "pad " and a gamepad button, trigger or stick, or "mouse "
    // and a button.
    static bool IsBindable(std::string_view name);
    // The pad's sticks and triggers, and the mouse's buttons, by their slot names.
    static constexpr const char* kLeftStick = "pad leftstick";
    static constexpr const char* kRightStick = "pad rightstick";
    static bool IsStick(std::string_view name) { return name == kLeftStick || name == kRightStick; }
    // How a key name reads on screen: "W", "Left Shift", "F11", "Pad X", "Right Stick", "Mouse Left".
    static std::string Display(std::string_view key);

    // Bumped by every change made through the settings page, so the window knows to reload.
    static int revision;

private:
    std::array<std::array<std::string, kSlots>, kActions> keys_;
};
