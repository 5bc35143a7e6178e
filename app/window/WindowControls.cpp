#include "app/window/WindowControls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "match/GameManager.h"
#include "platform/media/Camera.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/core/Scene.h"
#include "platform/media/UI.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "player/PlayerInputPC.h"

namespace {

// USB HID usage ids (SDL's scancodes use the same numbers; Window.cpp checks a few).
constexpr int kHidA = 4;
constexpr int kHid1 = 30;
constexpr int kHidF1 = 58;
constexpr int kHidLeftCtrl = 224;

const std::array<std::string, 512>& ScancodeNames() {
    static const std::array<std::string, 512> names = [] {
        std::array<std::string, 512> n;
        for (int i = 0; i < 26; ++i) n[kHidA + i] = std::string(1, static_cast<char>('a' + i));
        // The digit row runs 1..9 then 0.
        for (int i = 0; i < 9; ++i) n[kHid1 + i] = std::string(1, static_cast<char>('1' + i));
        n[kHid1 + 9] = "0";
        for (int i = 0; i < 12; ++i) n[kHidF1 + i] = "f" + std::to_string(i + 1);
        const std::pair<int, const char*> rest[] = {
            {40, "return"},   {41, "escape"},    {42, "backspace"}, {43, "tab"},
            {44, "space"},    {45, "-"},         {46, "="},         {47, "["},
            {48, "]"},        {49, "\\"},        {51, ";"},         {52, "'"},
            {53, "`"},        {54, ","},         {55, "."},         {56, "/"},
            {73, "insert"},   {74, "home"},      {75, "page up"},   {76, "delete"},
            {77, "end"},      {78, "page down"}, {79, "right"},     {80, "left"},
            {81, "down"},     {82, "up"},        {88, "return"},  // keypad enter
        };
        for (const auto& [code, name] : rest) n[static_cast<size_t>(code)] = name;
        const char* modifiers[] = {"left ctrl",  "left shift",  "left alt",  nullptr,
                                   "right ctrl", "right shift", "right alt", nullptr};
        for (int i = 0; i < 8; ++i)
            if (modifiers[i]) n[static_cast<size_t>(kHidLeftCtrl + i)] = modifiers[i];
        return n;
    }();
    return names;
}

float LengthOf(dw::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

dw::Vec2 UnitOrZero(dw::Vec2 v) {
    float l = LengthOf(v);
    return l > 1e-5f ? v / l : dw::Vec2(0);
}

template <class F>
void ForEachCharacterInput(const dw::Engine& engine, F&& f) {
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            for (PlayerInputPC* input : root->GetAllInChildren<PlayerInputPC>())
                if (input->IsActiveAndEnabled() && !input->isPC) f(*input);
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool ThrowsAGrenade(const dw::TouchButton& button) {
    for (const dw::UiCall& call : button.calls)
        if (call.operation == "Throw" && dynamic_cast<PlayerAttack*>(call.target.get())) return true;
    return false;
}

}  // namespace

std::string_view KeyNameOfScancode(int scancode) {
    if (scancode < 0 || scancode >= 512) return {};
    return ScancodeNames()[static_cast<size_t>(scancode)];
}

float PadAxisValue(int raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

dw::Vec2 MoveFromKeys(bool left, bool right, bool back, bool forward) {
    dw::Vec2 v(static_cast<float>(right) - static_cast<float>(left),
               static_cast<float>(forward) - static_cast<float>(back));
    return UnitOrZero(v);
}

dw::Vec2 StickFromPad(dw::Vec2 pad, float deadZone) {
    dw::Vec2 v(pad.x, -pad.y);
    float l = LengthOf(v);
    if (l <= deadZone) return dw::Vec2(0);
    return l > 1 ? v / l : v;
}

dw::Vec2 Stronger(dw::Vec2 a, dw::Vec2 b) { return LengthOf(b) > LengthOf(a) ? b : a; }

std::optional<dw::Vec2> AimOnGround(const dw::Camera& camera, dw::Vec2 pointer, dw::Vec3 from) {
    const dw::Ray ray = camera.ScreenPointToRay(pointer);
    if (std::abs(ray.direction.y) < 1e-4f) return std::nullopt;
    const float t = (from.y - ray.origin.y) / ray.direction.y;
    if (t <= 0) return std::nullopt;
    const dw::Vec3 hit = ray.GetPoint(t);
    const dw::Vec2 d(hit.x - from.x, hit.z - from.z);
    if (LengthOf(d) < 1e-3f) return std::nullopt;
    return UnitOrZero(d);
}

dw::Vec2 AimFromScreenCentre(dw::Vec2 pointer, dw::Vec2 screen) {
    return UnitOrZero(pointer - screen * 0.5f);
}

CharacterSticks FindCharacterSticks(const dw::Engine& engine) {
    CharacterSticks out;
    ForEachCharacterInput(engine, [&](PlayerInputPC& input) {
        AddOnce(out.move, input.moveStick.get());
        AddOnce(out.aim, input.aimStick.get());
        if (!out.character) out.character = &input.object();
    });
    if (const GameManager* manager = GameManager::Instance.get())
        if (const PlayerHealth* player = manager->Player.get()) out.character = &player->object();
    return out;
}

void DriveCharacterSticks(dw::Engine& engine, const DeviceSnapshot& devices) {
    constexpr float kPadDeadZone = 0.2f;
    const CharacterSticks sticks = FindCharacterSticks(engine);
    if (sticks.move.empty() && sticks.aim.empty()) return;

    const dw::Vec2 move =
        Stronger(MoveFromKeys(devices.left, devices.right, devices.back, devices.forward),
                 StickFromPad(devices.leftPad, kPadDeadZone));

    dw::Vec2 aim = StickFromPad(devices.rightPad, kPadDeadZone);
    if (aim == dw::Vec2(0) && devices.aimButton) {
        const dw::Camera* camera = dw::Camera::Main(engine);
        std::optional<dw::Vec2> onGround;
        if (camera && sticks.character)
            onGround = AimOnGround(*camera, devices.pointer, sticks.character->position());
        if (onGround) {
            aim = *onGround;
        } else {
            const dw::Screen* screen = dw::Screen::Of(engine);
            const dw::Vec2 size = screen ? dw::Vec2(screen->width(), screen->height())
                                         : dw::Vec2(dw::Screen::kDefaultWidth,
                                                    dw::Screen::kDefaultHeight);
            aim = AimFromScreenCentre(devices.pointer, size);
        }
    }

    for (dw::TouchStick* s : sticks.move)
        if (!s->dragging()) s->SetValue(move.x, move.y);
    for (dw::TouchStick* s : sticks.aim)
        if (!s->dragging()) s->SetValue(aim.x, aim.y);
}

std::vector<dw::TouchButton*> FindThrowButtons(const dw::Engine& engine) {
    std::vector<dw::TouchButton*> out;
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            for (dw::TouchButton* button : root->GetAllInChildren<dw::TouchButton>())
                if (button->IsActiveAndEnabled() && ThrowsAGrenade(*button)) AddOnce(out, button);
    return out;
}

void DriveThrowButtons(dw::Engine& engine, bool held,
                       std::vector<dw::Handle<dw::TouchButton>>& holding) {
    if (!held) {
        for (const auto& h : holding)
            if (dw::TouchButton* button = h.get()) button->Release();
        holding.clear();
        return;
    }
    // Buttons that appear while the key is down (a scene loaded) are pressed too.
    for (dw::TouchButton* button : FindThrowButtons(engine)) {
        if (std::find(holding.begin(), holding.end(), button) != holding.end() || button->held()) continue;
        button->Press();
        holding.emplace_back(button);
    }
}

bool IsFocusable(const dw::Engine& engine, const dw::UiControl& control) {
    if (!control.IsActiveAndEnabled() || !control.interactable || !control.placement()) return false;
    if (const auto* button = dynamic_cast<const dw::Button*>(&control)) {
        // A screen's blocker is a button that does nothing.
        if (button->onClick.calls.empty() && button->onClick.listenerCount() == 0) return false;
    } else if (!dynamic_cast<const dw::Slider*>(&control) && !dynamic_cast<const dw::Dropdown*>(&control)) {
        return false;
    }
    const auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return false;
    const dw::Vec2 centre = ui->RectOf(*control.placement()).center();
    return ui->ControlAt<dw::UiControl>(centre) == &control;
}

namespace {

std::vector<dw::UiControl*> Focusable(const dw::Engine& engine, const dw::UiWorld& ui, const dw::UiControl* except) {
    std::vector<dw::UiControl*> out;
    for (const dw::Canvas* canvas : ui.CanvasesInDrawOrder())
        for (dw::UiControl* c : canvas->object().GetAllInChildren<dw::UiControl>())
            if (c != except && IsFocusable(engine, *c)) AddOnce(out, c);
    return out;
}

// Reading order: a row is controls whose centres lie within a few pixels of height.
float ReadingKey(dw::Vec2 centre) { return -std::round(centre.y / 8) * 8 * 4096 + centre.x; }

}  // namespace

dw::UiControl* FocusInOrder(const dw::Engine& engine, const dw::UiControl* from, int step) {
    const auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return nullptr;
    std::vector<dw::UiControl*> all = Focusable(engine, *ui, nullptr);
    if (all.empty()) return nullptr;
    auto key = [ui](const dw::UiControl* c) { return ReadingKey(ui->RectOf(*c->placement()).center()); };
    std::stable_sort(all.begin(), all.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    const auto at = std::find(all.begin(), all.end(), from);
    const int n = static_cast<int>(all.size());
    if (at == all.end()) return step >= 0 ? all.front() : all.back();
    const int i = static_cast<int>(at - all.begin());
    return all[static_cast<size_t>(((i + (step >= 0 ? 1 : -1)) % n + n) % n)];
}

dw::UiControl* NextFocus(const dw::Engine& engine, const dw::UiControl* from, dw::Vec2 direction) {
    const auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return nullptr;
    std::vector<dw::UiControl*> candidates = Focusable(engine, *ui, from);
    if (candidates.empty()) return nullptr;
    auto centre = [ui](const dw::UiControl& c) { return ui->RectOf(*c.placement()).center(); };
    const dw::Vec2 unit = UnitOrZero(direction);
    // Within 45 degrees of the direction first; failing that, anything on that side.
    dw::UiControl* best = nullptr;
    for (const bool narrow : {true, false}) {
        float bestScore = 0;
        for (dw::UiControl* c : candidates) {
            float score;
            if (!from || unit == dw::Vec2(0)) {
                const dw::Vec2 p = centre(*c);
                score = -p.y * 4 + p.x;  // reading order: top rows first, then left to right
            } else {
                const dw::Vec2 d = centre(*c) - centre(*from);
                const float ahead = d.x * unit.x + d.y * unit.y;
                const float aside = std::abs(d.x * unit.y - d.y * unit.x);
                if (ahead <= 1 || (narrow && aside > ahead)) continue;
                score = ahead + aside * 2;
            }
            if (!best || score < bestScore) best = c, bestScore = score;
        }
        if (best) break;
    }
    return best;
}

void PressControl(dw::UiControl& control) {
    if (auto* button = dynamic_cast<dw::Button*>(&control)) button->Click();
    else AdjustControl(control, 1);
}

bool AdjustControl(dw::UiControl& control, int step) {
    if (auto* slider = dynamic_cast<dw::Slider*>(&control)) {
        const float range = slider->maxValue() - slider->minValue();
        slider->SetValue(slider->value() + range * 0.1f * static_cast<float>(step));
        return true;
    }
    if (auto* dropdown = dynamic_cast<dw::Dropdown*>(&control)) {
        const int count = static_cast<int>(dropdown->options().size());
        if (count == 0) return true;
        dropdown->SetValue(((dropdown->value() + step) % count + count) % count);
        return true;
    }
    return false;
}
