#pragma once
// The input model: named axes and buttons over the keyboard, the mouse and a gamepad, the pointer
// position, and the on-screen touch controls. The frontend feeds device state by name between
// frames; tests and the autoplay bot may also set axes, buttons and touch sticks directly.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/media/UI.h"

namespace dw {

// One named axis: keys push it to -1 or +1 (opposite keys cancel), gamepad axes add their
// analogue value; the strongest source wins. Gamepad values within the dead zone read 0.
struct InputAxisBinding {
    std::vector<std::string> negativeKeys;
    std::vector<std::string> positiveKeys;
    struct GamepadAxis {
        std::string name;  // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
        bool inverted = false;
    };
    std::vector<GamepadAxis> gamepadAxes;
    float deadZone = 0.1f;
};

// One named button: held while any of its keys, mouse buttons or gamepad buttons is held. A
// gamepad axis (a trigger) counts as held beyond half its travel.
struct InputButtonBinding {
    std::vector<std::string> keys;
    std::vector<int> mouseButtons;     // 0 left, 1 right, 2 middle
    std::vector<std::string> gamepad;  // buttons ("a", "b", ...) or axes ("righttrigger")
};

// The contents of an input mapping file (format in content/input.md).
struct InputMapping {
    std::map<std::string, InputAxisBinding, std::less<>> axes;
    std::map<std::string, InputButtonBinding, std::less<>> buttons;

    // Strict: unknown keys, names and entries are errors naming the file and the entry.
    static bool LoadFile(const std::string& file, InputMapping& out, std::string& error);
    // `label` names the source in errors.
    static bool Parse(const std::string& text, const std::string& label, InputMapping& out,
                      std::string& error);

    // The names the mapping file accepts.
    static bool IsKeyName(std::string_view name);
    static bool IsGamepadButtonName(std::string_view name);
    static bool IsGamepadAxisName(std::string_view name);
};

// The input facility (engine.system<InputWorld>()). Reads during a frame see the device state
// as it was when the frame started: held states and axes are sampled at OnFrameStart, and a
// button is "down" (or "up") in the frame whose sample first finds it held (or released).
class InputWorld : public EngineSystem {
public:
    // Loads content/input.json; a bad file is logged and leaves the mapping empty.
    explicit InputWorld(Engine& engine);

    bool LoadMapping(const std::string& file, std::string& error);
    void SetMapping(InputMapping mapping) {
        mapping_ = std::move(mapping);
        namesChanged_ = devicesChanged_ = true;
    }
    const InputMapping& mapping() const { return mapping_; }

    // ---- Reads (the game). Unknown names read 0 / false and are logged once each.
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    Vec2 pointer() const { return pointer_; }

    // ---- Device state (the frontend), by the names of the mapping file.
    void SetKey(std::string_view key, bool held);
    void SetMouseButton(int button, bool held);
    void SetGamepadButton(std::string_view button, bool held);
    void SetGamepadAxis(std::string_view axis, float value);
    // Screen pixels from the bottom-left.
    void SetPointer(Vec2 p) { pointer_ = p; }
    // Releases every key and button and centres every gamepad axis (the window lost focus).
    void ReleaseAll();

    // ---- Direct control (tests, the bot). An override replaces the devices for that name until
    // cleared; it also works for names the mapping does not have.
    void SetAxisOverride(std::string_view name, float value);
    void ClearAxisOverride(std::string_view name);
    void SetButtonOverride(std::string_view name, bool held);
    void ClearButtonOverride(std::string_view name);
    void ClearOverrides();

    // ---- The device state and overrides as one value, so that a match's input can be recorded
    // between frames and put back when it is played again.
    struct Devices {
        std::set<std::string, std::less<>> keys;
        std::set<int> mouse;
        std::set<std::string, std::less<>> padButtons;
        std::map<std::string, float, std::less<>> padAxes;
        std::map<std::string, float, std::less<>> axisOverrides;
        std::map<std::string, bool, std::less<>> buttonOverrides;
        Vec2 pointer{0, 0};
    };
    Devices devices() const { return {keys_, mouse_, padButtons_, padAxes_, axisOverrides_, buttonOverrides_, pointer_}; }
    void SetDevices(Devices d);

    void OnFrameStart() override;

private:
    struct ButtonState {
        bool held = false;
        bool wasHeld = false;
    };
    float SampleAxis(const std::string& name) const;
    bool SampleButton(const std::string& name) const;
    bool Known(std::string_view name, bool axis) const;

    InputMapping mapping_;
    std::set<std::string, std::less<>> keys_;
    std::set<int> mouse_;
    std::set<std::string, std::less<>> padButtons_;
    std::map<std::string, float, std::less<>> padAxes_;
    std::map<std::string, float, std::less<>> axisOverrides_;
    std::map<std::string, bool, std::less<>> buttonOverrides_;

    // Sampled at OnFrameStart.
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    mutable std::set<std::string, std::less<>> warned_;

    Vec2 pointer_{0, 0};
    bool namesChanged_ = true;    // the mapping's or the overrides' names, since OnFrameStart
    bool devicesChanged_ = true;  // anything sampling reads, since OnFrameStart
    bool edges_ = false;          // a button's held differs from its wasHeld
};

// An on-screen stick. Horizontal() and Vertical() are in -1..1. The frontend drags it: the value
// is the drag point's offset from the centre of the stick's rectangle divided by `radius`, kept
// within the unit circle; releasing returns it to 0. Tests and the bot set it with SetValue.
class TouchStick : public UiControl {
public:
    float radius = 60;  // pixels

    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    bool dragging() const { return dragging_; }

    // Each axis clamped to -1..1.
    void SetValue(float horizontal, float vertical);
    // Points in the reference pixels of the stick's canvas. A stick with no rectangle is centred
    // where the drag began.
    void BeginDrag(Vec2 p);
    void Drag(Vec2 p);
    void EndDrag();

    void OnPointerDown(Vec2 p) override { BeginDrag(p); }
    void OnPointerMove(Vec2 p) override { Drag(p); }
    void OnPointerUp(Vec2, bool) override { EndDrag(); }
    void OnDisable() override { EndDrag(); }

private:
    Vec2 value_{0, 0};
    Vec2 centre_{0, 0};
    bool dragging_ = false;
};

enum class TouchButtonMode { Press, Hold };
template <>
const EnumNames& EnumNamesOf<TouchButtonMode>();

// An on-screen button for actions. In "press" mode its calls run once when it is pressed; in
// "hold" mode they run in every frame step while it is held (the frame of the press included).
class TouchButton : public UiControl {
public:
    std::vector<UiCall> calls;
    TouchButtonMode mode = TouchButtonMode::Press;

    bool held() const { return held_; }
    // How many presses took effect; a press and a release between two frames leave `held` as it
    // was, so a match's recording counts them.
    uint64_t presses() const { return presses_; }
    void Press();
    void Release();

    void OnPointerDown(Vec2) override { Press(); }
    void OnPointerUp(Vec2, bool) override { Release(); }
    void OnFrame() override;
    void OnDisable() override { held_ = false; }

private:
    bool held_ = false;
    uint64_t presses_ = 0;
};

}  // namespace dw
