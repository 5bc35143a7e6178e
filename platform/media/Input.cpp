#include "platform/media/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace dw {

template <>
const EnumNames& EnumNamesOf<TouchButtonMode>() {
    static const EnumNames names{{"press", static_cast<int>(TouchButtonMode::Press)},
                                 {"hold", static_cast<int>(TouchButtonMode::Hold)}};
    return names;
}

DW_REGISTER_COMPONENT(TouchStick) {
    t.Field("interactable", static_cast<bool TouchStick::*>(&UiControl::interactable));
    t.Field("radius", &TouchStick::radius);
}

DW_REGISTER_COMPONENT(TouchButton) {
    t.Field("interactable", static_cast<bool TouchButton::*>(&UiControl::interactable));
    t.Field("calls", &TouchButton::calls);
    t.Field("mode", &TouchButton::mode);
    t.Op("Press", &TouchButton::Press);
    t.Op("Release", &TouchButton::Release);
}

// ---------------------------------------------------------------- names

namespace {

constexpr float kTriggerHeld = 0.5f;

const std::set<std::string, std::less<>>& KeyNames() {
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> s{
            "space",      "return",   "escape",    "tab",        "backspace",   "delete",
            "insert",     "home",     "end",       "page up",    "page down",   "left",
            "right",      "up",       "down",      "left shift", "right shift", "left ctrl",
            "right ctrl", "left alt", "right alt", ",",          ".",           "/",
            ";",          "'",        "[",         "]",          "-",           "=",
            "`",          "\\"};
        for (char c = 'a'; c <= 'z'; ++c) s.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) s.insert(std::string(1, c));
        for (int i = 1; i <= 12; ++i) s.insert("f" + std::to_string(i));
        return s;
    }();
    return names;
}

const std::set<std::string, std::less<>>& GamepadButtonNames() {
    static const std::set<std::string, std::less<>> names{"a",
                                                          "b",
                                                          "x",
                                                          "y",
                                                          "back",
                                                          "guide",
                                                          "start",
                                                          "leftstick",
                                                          "rightstick",
                                                          "leftshoulder",
                                                          "rightshoulder",
                                                          "dpup",
                                                          "dpdown",
                                                          "dpleft",
                                                          "dpright"};
    return names;
}

const std::set<std::string, std::less<>>& GamepadAxisNames() {
    static const std::set<std::string, std::less<>> names{"leftx",  "lefty",       "rightx",
                                                          "righty", "lefttrigger", "righttrigger"};
    return names;
}

// Reads the mapping file's entries; every error names the entry ("axes.Horizontal.positive[1]").
class MappingParser {
public:
    MappingParser(const std::string& label, std::string& error) : label_(label), error_(error) {}

    bool Fail(const std::string& entry, const std::string& why) {
        error_ = label_ + ": " + (entry.empty() ? "" : entry + ": ") + why;
        return false;
    }

    bool Strings(const nlohmann::json& j, const std::string& entry, std::vector<std::string>& out,
                 bool (*valid)(std::string_view), const char* what) {
        if (!j.is_array())
            return Fail(entry, "expected an array of " + std::string(what) + " names");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e = entry + "[" + std::to_string(i) + "]";
            if (!j[i].is_string()) return Fail(e, "expected a " + std::string(what) + " name");
            std::string n = j[i].get<std::string>();
            if (!valid(n)) return Fail(e, "unknown " + std::string(what) + " name \"" + n + "\"");
            out.push_back(n);
        }
        return true;
    }

    bool Axis(const std::string& name, const nlohmann::json& j, InputAxisBinding& a) {
        std::string entry = "axes." + name;
        if (!j.is_object())
            return Fail(entry, "expected an object with negative, positive, gamepad, deadZone");
        for (const auto& [key, v] : j.items()) {
            std::string e = entry + "." + key;
            if (key == "negative") {
                if (!Strings(v, e, a.negativeKeys, &InputMapping::IsKeyName, "key")) return false;
            } else if (key == "positive") {
                if (!Strings(v, e, a.positiveKeys, &InputMapping::IsKeyName, "key")) return false;
            } else if (key == "gamepad") {
                std::vector<std::string> names;
                auto axisOrInverted = [](std::string_view n) {
                    if (!n.empty() && n[0] == '-') n.remove_prefix(1);
                    return InputMapping::IsGamepadAxisName(n);
                };
                if (!Strings(v, e, names, +axisOrInverted, "gamepad axis")) return false;
                for (const std::string& n : names) {
                    bool inverted = n[0] == '-';
                    a.gamepadAxes.push_back({inverted ? n.substr(1) : n, inverted});
                }
            } else if (key == "deadZone") {
                float dz = 0;
                if (!jsonnumber::ToFloat(v, dz) || dz < 0 || dz >= 1)
                    return Fail(e, "expected a number from 0 up to (not including) 1");
                a.deadZone = dz;
            } else {
                return Fail(e, "unknown key (keys: negative, positive, gamepad, deadZone)");
            }
        }
        if (a.negativeKeys.empty() && a.positiveKeys.empty() && a.gamepadAxes.empty())
            return Fail(entry, "binds no keys and no gamepad axes");
        return true;
    }

    bool Button(const std::string& name, const nlohmann::json& j, InputButtonBinding& b) {
        std::string entry = "buttons." + name;
        if (!j.is_object()) return Fail(entry, "expected an object with keys, mouse, gamepad");
        for (const auto& [key, v] : j.items()) {
            std::string e = entry + "." + key;
            if (key == "keys") {
                if (!Strings(v, e, b.keys, &InputMapping::IsKeyName, "key")) return false;
            } else if (key == "mouse") {
                if (!v.is_array())
                    return Fail(e,
                                "expected an array of mouse buttons (0 left, 1 right, 2 middle)");
                for (size_t i = 0; i < v.size(); ++i) {
                    int button = -1;
                    if (!jsonnumber::ToWholeInt(v[i], button) || button < 0 || button > 4)
                        return Fail(e + "[" + std::to_string(i) + "]",
                                    "expected a mouse button 0 to 4");
                    b.mouseButtons.push_back(button);
                }
            } else if (key == "gamepad") {
                auto valid = [](std::string_view n) {
                    return InputMapping::IsGamepadButtonName(n) ||
                           InputMapping::IsGamepadAxisName(n);
                };
                if (!Strings(v, e, b.gamepad, +valid, "gamepad button or axis")) return false;
            } else {
                return Fail(e, "unknown key (keys: keys, mouse, gamepad)");
            }
        }
        if (b.keys.empty() && b.mouseButtons.empty() && b.gamepad.empty())
            return Fail(entry, "binds no keys, mouse buttons or gamepad controls");
        return true;
    }

private:
    const std::string& label_;
    std::string& error_;
};

}  // namespace

bool InputMapping::IsKeyName(std::string_view name) { return KeyNames().count(name) > 0; }
bool InputMapping::IsGamepadButtonName(std::string_view name) {
    return GamepadButtonNames().count(name) > 0;
}
bool InputMapping::IsGamepadAxisName(std::string_view name) {
    return GamepadAxisNames().count(name) > 0;
}

bool InputMapping::Parse(const std::string& text, const std::string& label, InputMapping& out,
                         std::string& error) {
    MappingParser p(label, error);
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) return p.Fail("", "not valid JSON: " + nul);
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return p.Fail("", "not valid JSON");
    if (!j.is_object()) return p.Fail("", "expected an object with \"axes\" and \"buttons\"");
    InputMapping m;
    for (const auto& [key, v] : j.items()) {
        if (key != "axes" && key != "buttons")
            return p.Fail(key, "unknown key (keys: axes, buttons)");
        if (!v.is_object()) return p.Fail(key, "expected an object of named entries");
        for (const auto& [name, entry] : v.items()) {
            if (key == "axes") {
                if (!p.Axis(name, entry, m.axes[name])) return false;
            } else if (!p.Button(name, entry, m.buttons[name])) {
                return false;
            }
        }
    }
    out = std::move(m);
    return true;
}

bool InputMapping::LoadFile(const std::string& file, InputMapping& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(file, text)) {
        error = file + ": cannot open the file";
        return false;
    }
    return Parse(text, file, out, error);
}

// ---------------------------------------------------------------- world

InputWorld::InputWorld(Engine&) {
    std::string error;
    if (!LoadMapping(Assets::FullPath("input.json"), error)) Log::Write("Input: " + error);
}

bool InputWorld::LoadMapping(const std::string& file, std::string& error) {
    InputMapping m;
    if (!InputMapping::LoadFile(file, m, error)) return false;
    mapping_ = std::move(m);
    namesChanged_ = devicesChanged_ = true;
    return true;
}

void InputWorld::SetKey(std::string_view key, bool held) {
    devicesChanged_ = true;
    if (held)
        keys_.emplace(key);
    else if (auto it = keys_.find(key); it != keys_.end())
        keys_.erase(it);
}

void InputWorld::SetMouseButton(int button, bool held) {
    devicesChanged_ = true;
    if (held)
        mouse_.insert(button);
    else
        mouse_.erase(button);
}

void InputWorld::SetGamepadButton(std::string_view button, bool held) {
    devicesChanged_ = true;
    if (held)
        padButtons_.emplace(button);
    else if (auto it = padButtons_.find(button); it != padButtons_.end())
        padButtons_.erase(it);
}

void InputWorld::SetGamepadAxis(std::string_view axis, float value) {
    devicesChanged_ = true;
    padAxes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void InputWorld::SetDevices(Devices d) {
    devicesChanged_ = true;
    keys_ = std::move(d.keys);
    mouse_ = std::move(d.mouse);
    padButtons_ = std::move(d.padButtons);
    padAxes_ = std::move(d.padAxes);
    axisOverrides_ = std::move(d.axisOverrides);
    buttonOverrides_ = std::move(d.buttonOverrides);
    pointer_ = d.pointer;
    namesChanged_ = true;
}

void InputWorld::ReleaseAll() {
    devicesChanged_ = true;
    keys_.clear();
    mouse_.clear();
    padButtons_.clear();
    padAxes_.clear();
}

void InputWorld::SetAxisOverride(std::string_view name, float value) {
    devicesChanged_ = true;
    if (auto it = axisOverrides_.find(name); it != axisOverrides_.end()) {
        it->second = std::clamp(value, -1.0f, 1.0f);
        return;
    }
    axisOverrides_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
    namesChanged_ = true;
}
void InputWorld::ClearAxisOverride(std::string_view name) {
    devicesChanged_ = true;
    if (auto it = axisOverrides_.find(name); it != axisOverrides_.end()) {
        axisOverrides_.erase(it);
        namesChanged_ = true;
    }
}
void InputWorld::SetButtonOverride(std::string_view name, bool held) {
    devicesChanged_ = true;
    if (auto it = buttonOverrides_.find(name); it != buttonOverrides_.end()) {
        it->second = held;
        return;
    }
    buttonOverrides_[std::string(name)] = held;
    namesChanged_ = true;
}
void InputWorld::ClearButtonOverride(std::string_view name) {
    devicesChanged_ = true;
    if (auto it = buttonOverrides_.find(name); it != buttonOverrides_.end())
        buttonOverrides_.erase(it);
}
void InputWorld::ClearOverrides() {
    devicesChanged_ = true;
    axisOverrides_.clear();
    buttonOverrides_.clear();
    namesChanged_ = true;
}

float InputWorld::SampleAxis(const std::string& name) const {
    if (auto o = axisOverrides_.find(name); o != axisOverrides_.end()) return o->second;
    auto m = mapping_.axes.find(name);
    if (m == mapping_.axes.end()) return 0;
    const InputAxisBinding& a = m->second;
    auto anyHeld = [&](const std::vector<std::string>& ks) {
        return std::any_of(ks.begin(), ks.end(),
                           [&](const std::string& k) { return keys_.count(k) > 0; });
    };
    float best = (anyHeld(a.positiveKeys) ? 1.0f : 0.0f) - (anyHeld(a.negativeKeys) ? 1.0f : 0.0f);
    for (const auto& g : a.gamepadAxes) {
        auto it = padAxes_.find(g.name);
        float v = it == padAxes_.end() ? 0.0f : it->second;
        if (g.inverted) v = -v;
        if (std::fabs(v) <= a.deadZone) v = 0;
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return std::clamp(best, -1.0f, 1.0f);
}

bool InputWorld::SampleButton(const std::string& name) const {
    if (auto o = buttonOverrides_.find(name); o != buttonOverrides_.end()) return o->second;
    auto m = mapping_.buttons.find(name);
    if (m == mapping_.buttons.end()) return false;
    const InputButtonBinding& b = m->second;
    for (const auto& k : b.keys)
        if (keys_.count(k)) return true;
    for (int mb : b.mouseButtons)
        if (mouse_.count(mb)) return true;
    for (const auto& g : b.gamepad) {
        if (padButtons_.count(g)) return true;
        if (auto it = padAxes_.find(g); it != padAxes_.end() && it->second > kTriggerHeld)
            return true;
    }
    return false;
}

void InputWorld::OnFrameStart() {
    // With nothing fed since the last sample the values stand; only the edges of the last change
    // end, a frame after it.
    if (!devicesChanged_) {
        if (edges_)
            for (auto& [name, state] : buttons_) state.wasHeld = state.held;
        edges_ = false;
        return;
    }
    devicesChanged_ = false;
    // The axes are those of the mapping and the overrides; the buttons are every one seen, so
    // that a button whose override was cleared still reports its release. The lists are made
    // again only when a name may have come or gone.
    if (namesChanged_) {
        namesChanged_ = false;
        axes_.clear();
        for (const auto& [name, binding] : mapping_.axes) axes_[name];
        for (const auto& [name, value] : axisOverrides_) axes_[name];
        for (const auto& [name, binding] : mapping_.buttons) buttons_[name];
        for (const auto& [name, held] : buttonOverrides_) buttons_[name];
    }
    for (auto& [name, value] : axes_) value = SampleAxis(name);  // an override wins
    edges_ = false;
    for (auto& [name, state] : buttons_) {
        state.wasHeld = state.held;
        state.held = SampleButton(name);
        edges_ = edges_ || state.held != state.wasHeld;
    }
}

bool InputWorld::Known(std::string_view name, bool axis) const {
    bool known =
        axis ? (mapping_.axes.count(name) || axisOverrides_.count(name) || axes_.count(name))
             : (mapping_.buttons.count(name) || buttonOverrides_.count(name) ||
                buttons_.count(name));
    if (!known &&
        warned_.emplace(std::string(axis ? "axis " : "button ") + std::string(name)).second)
        Log::Write("Input: no " + std::string(axis ? "axis" : "button") + " named \"" +
                   std::string(name) + "\" in the input mapping");
    return known;
}

float InputWorld::GetAxis(std::string_view name) const {
    if (auto it = axes_.find(name); it != axes_.end()) return it->second;
    Known(name, true);
    return 0;
}

bool InputWorld::GetButton(std::string_view name) const {
    if (auto it = buttons_.find(name); it != buttons_.end()) return it->second.held;
    Known(name, false);
    return false;
}

bool InputWorld::GetButtonDown(std::string_view name) const {
    if (auto it = buttons_.find(name); it != buttons_.end())
        return it->second.held && !it->second.wasHeld;
    Known(name, false);
    return false;
}

bool InputWorld::GetButtonUp(std::string_view name) const {
    if (auto it = buttons_.find(name); it != buttons_.end())
        return !it->second.held && it->second.wasHeld;
    Known(name, false);
    return false;
}

// ---------------------------------------------------------------- touch controls

void TouchStick::SetValue(float horizontal, float vertical) {
    value_ = Vec2(std::clamp(horizontal, -1.0f, 1.0f), std::clamp(vertical, -1.0f, 1.0f));
}

void TouchStick::BeginDrag(Vec2 p) {
    const RectPlacement* r = placement();
    centre_ = r ? r->rect().center() : p;
    dragging_ = true;
    Drag(p);
}

void TouchStick::Drag(Vec2 p) {
    if (!dragging_) return;
    Vec2 d = (p - centre_) / (radius > 0 ? radius : 1.0f);
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len > 1) d /= len;
    value_ = d;
}

void TouchStick::EndDrag() {
    dragging_ = false;
    value_ = Vec2(0, 0);
}

void TouchButton::Press() {
    if (!interactable || held_) return;
    held_ = true;
    ++presses_;
    if (mode == TouchButtonMode::Press)
        for (const UiCall& c : std::vector<UiCall>(calls)) c.Invoke();
}

void TouchButton::Release() { held_ = false; }

void TouchButton::OnFrame() {
    if (held_ && mode == TouchButtonMode::Hold)
        for (const UiCall& c : std::vector<UiCall>(calls)) c.Invoke();
}

}  // namespace dw
