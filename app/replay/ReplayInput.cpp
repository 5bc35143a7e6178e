#include "app/replay/ReplayInput.h"

#include <algorithm>

#include "platform/media/Display.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace {

ReplayValue Held() { return ReplayValue{1, {1, 0}}; }
ReplayValue One(float v) { return ReplayValue{1, {v, 0}}; }
ReplayValue Two(float a, float b) { return ReplayValue{2, {a, b}}; }

bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (s.compare(0, n, prefix) != 0) return false;
    rest = s.substr(n);
    return true;
}

// A recorded number stands for what the game could have recorded, however a file puts it: a
// screen side from 1 to 16384 pixels, and a button's press count below 2^32, at most a few
// presses more than the button has had (a count of billions would press it for ever). A
// replay's numbers are finite; the rest is clamped, never cast out of range.
constexpr uint64_t kMostPressesAFrame = 16;
int ScreenSide(float v) { return static_cast<int>(std::clamp(v, 1.0f, 16384.0f)); }
uint64_t PressCount(float v) { return static_cast<uint64_t>(std::clamp(v, 0.0f, 4294967295.0f)); }

void Walk(const dw::SceneObject& o, const std::function<void(const dw::SceneObject&)>& f) {
    f(o);
    for (const auto& c : o.children()) Walk(*c, f);
}

}  // namespace

InputChannels::InputChannels(dw::Engine& engine) : engine_(engine) {
    if (auto* input = engine_.system<dw::InputWorld>()) devices_ = input->devices();
}

void InputChannels::FindControls() {
    std::vector<const dw::Scene*> scenes;
    for (const auto& s : engine_.scenes()) scenes.push_back(s.get());
    bool stale = scenes != scenesSeen_;
    for (const Control& c : controls_) stale |= !c.stick && !c.button;
    if (!stale) return;
    scenesSeen_ = std::move(scenes);
    controls_.clear();
    for (const auto& s : engine_.scenes())
        for (const auto& root : s->roots())
            Walk(*root, [&](const dw::SceneObject& o) {
                const std::string prefix = s->name() + ":" + o.Path();
                if (auto* stick = o.Get<dw::TouchStick>()) controls_.push_back({"s:" + prefix, stick, nullptr});
                if (auto* button = o.Get<dw::TouchButton>()) controls_.push_back({"t:" + prefix, nullptr, button});
            });
}

void InputChannels::Sample(InputSample& out) {
    out.clear();
    if (const auto* input = engine_.system<dw::InputWorld>()) {
        const dw::InputWorld::Devices d = input->devices();
        for (const auto& k : d.keys) out.emplace_back("k:" + k, Held());
        for (int m : d.mouse) out.emplace_back("m:" + std::to_string(m), Held());
        for (const auto& b : d.padButtons) out.emplace_back("b:" + b, Held());
        for (const auto& [a, v] : d.padAxes) out.emplace_back("a:" + a, One(v));
        for (const auto& [a, v] : d.axisOverrides) out.emplace_back("oa:" + a, One(v));
        for (const auto& [b, held] : d.buttonOverrides) out.emplace_back("ob:" + b, One(held ? 1.0f : 0.0f));
        out.emplace_back("pointer", Two(d.pointer.x, d.pointer.y));
    }
    if (const auto* screen = dw::Screen::Of(engine_))
        out.emplace_back("screen", Two(static_cast<float>(screen->width()), static_cast<float>(screen->height())));
    FindControls();
    for (const Control& c : controls_) {
        if (const dw::TouchStick* s = c.stick.get()) out.emplace_back(c.channel, Two(s->Horizontal(), s->Vertical()));
        else if (const dw::TouchButton* b = c.button.get())
            out.emplace_back(c.channel, Two(b->held() ? 1.0f : 0.0f, static_cast<float>(b->presses())));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

dw::Component* InputChannels::ControlAt(const std::string& channel) {
    auto it = resolved_.find(channel);
    if (it != resolved_.end() && it->second) return it->second.get();
    const size_t colon = channel.find(':', 2);
    if (colon == std::string::npos) return nullptr;
    const std::string scene = channel.substr(2, colon - 2);
    const std::string path = channel.substr(colon + 1);
    for (const auto& s : engine_.scenes()) {
        if (s->name() != scene) continue;
        dw::SceneObject* o = s->FindRoot(path);
        dw::Component* c = nullptr;
        if (o && channel[0] == 's') c = o->Get<dw::TouchStick>();
        if (o && channel[0] == 't') c = o->Get<dw::TouchButton>();
        if (c) {
            resolved_[channel] = c;
            return c;
        }
    }
    return nullptr;
}

void InputChannels::Apply(const std::string& channel, const ReplayValue& value) {
    std::string name;
    const bool on = value.n > 0;
    if (StartsWith(channel, "k:", name)) {
        if (on) devices_.keys.insert(name);
        else devices_.keys.erase(name);
    } else if (StartsWith(channel, "m:", name)) {
        const int button = std::atoi(name.c_str());
        if (on) devices_.mouse.insert(button);
        else devices_.mouse.erase(button);
    } else if (StartsWith(channel, "b:", name)) {
        if (on) devices_.padButtons.insert(name);
        else devices_.padButtons.erase(name);
    } else if (StartsWith(channel, "a:", name)) {
        if (on) devices_.padAxes[name] = value.v[0];
        else devices_.padAxes.erase(name);
    } else if (StartsWith(channel, "oa:", name)) {
        if (on) devices_.axisOverrides[name] = value.v[0];
        else devices_.axisOverrides.erase(name);
    } else if (StartsWith(channel, "ob:", name)) {
        if (on) devices_.buttonOverrides[name] = value.v[0] != 0;
        else devices_.buttonOverrides.erase(name);
    } else if (channel == "pointer") {
        if (value.n == 2) devices_.pointer = {value.v[0], value.v[1]};
    } else {
        if (channel == "screen") {
            if (auto* screen = engine_.system<dw::Screen>(); screen && value.n == 2)
                screen->SetSize(ScreenSide(value.v[0]), ScreenSide(value.v[1]));
        } else if (channel.rfind("s:", 0) == 0) {
            if (auto* stick = dynamic_cast<dw::TouchStick*>(ControlAt(channel)); stick && value.n == 2)
                stick->SetValue(value.v[0], value.v[1]);
        } else if (channel.rfind("t:", 0) == 0) {
            // The presses first (each one runs the button's calls), then whether it is held.
            if (auto* button = dynamic_cast<dw::TouchButton*>(ControlAt(channel)); button && value.n == 2) {
                const uint64_t presses = PressCount(value.v[1]);
                const uint64_t done = button->presses();
                const uint64_t tries = std::min(presses - std::min(presses, done), kMostPressesAFrame);
                for (uint64_t i = 0; i < tries; ++i) {
                    button->Release();
                    button->Press();
                }
                if (value.v[0] == 0 && button->held()) button->Release();
            }
        }
        return;
    }
    devicesTouched_ = true;
}

void InputChannels::ApplyDevices() {
    if (!devicesTouched_) return;
    devicesTouched_ = false;
    if (auto* input = engine_.system<dw::InputWorld>()) input->SetDevices(devices_);
}
