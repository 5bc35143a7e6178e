// The devices of the window session: keys through the player's bindings, the mouse, touches and
// a gamepad, into the engine's input and interface models; the touch controls show only while
// touch is the device in use, and the pad moves through the menus.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/host/Host.h"
#include "app/window/CoverAd.h"
#include "app/window/WindowSession.h"
#include "match/PauseMenu.h"
#include "menus/ControlsMenu.h"
#include "menus/FrontendPrefs.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/media/UI.h"

namespace {

constexpr int kMousePointer = 0;
constexpr int kFirstTouchPointer = 1;
constexpr int kMaxTouches = 10;
// The bits of throwKeys_: what is bound to a throw (keys, mouse buttons, pad controls), and the
// pad's A, which always throws in play.
constexpr int kThrowFromKeys = 0, kThrowFromPadA = 1;
// A trigger, or a stick bound like a button, counts as pressed from halfway.
constexpr float kPadHeld = 0.5f;
constexpr const char* kMouseButtonNames[] = {"left", "right", "middle", "x1", "x2"};

int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

ControlsMenu* ListeningControlsMenu(const dw::Engine& engine) {
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            for (ControlsMenu* menu : root->GetAllInChildren<ControlsMenu>())
                if (menu->IsActiveAndEnabled() && menu->listening() >= 0) return menu;
    return nullptr;
}

}  // namespace

void WindowSession::UsedDevice(InputDevice device) {
    idle_.Input();
    device_ = device;
}

void WindowSession::SetThrowKey(int key, bool down) {
    if (down) throwKeys_ |= 1u << key;
    else throwKeys_ &= ~(1u << key);
    devices_.throwButton = throwKeys_ != 0;
}

void WindowSession::ReleaseEverything() {
    if (auto* input = engine_.system<dw::InputWorld>()) input->ReleaseAll();
    const dw::Vec2 away = devices_.pointer;
    if (mouseOnUi_) ui_.PointerUp(engine_, kMousePointer, FlipY(away, fit_.screen.y));
    for (const auto& [id, pointer] : fingers_) ui_.PointerUp(engine_, pointer, {-1, -1});
    fingers_.clear();
    mouseOnUi_ = false;
    devices_ = DeviceSnapshot{};
    devices_.pointer = away;
    heldKeys_.clear();
    throwKeys_ = 0;
    padHeld_ = 0;
    padStick_[0] = padStick_[1] = dw::Vec2(0);
    DriveThrowButtons(engine_, false, throwHeld_);
}

void WindowSession::Escape() {
    if (attract_) {
        EndAttract();
        return;
    }
    const EscapeAction action = PressEscape(engine_);
    NotePauseToggle(action == EscapeAction::Pause || action == EscapeAction::Resume);
    if (action == EscapeAction::Pause || action == EscapeAction::Resume) ReleaseEverything();
    focus_.reset();
}

void WindowSession::Key(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat) return;
    const std::string name(KeyNameOfScancode(k.keysym.scancode));
    if (down) UsedDevice(InputDevice::KeysAndMouse);
    if (down && attract_) {
        EndAttract();
        return;
    }
    if (down) {
        if (ControlsMenu* menu = ListeningControlsMenu(engine_)) {
            if (!name.empty()) menu->TakeKey(name);
            return;
        }
    }
    if (!name.empty())
        if (auto* input = engine_.system<dw::InputWorld>()) input->SetKey(name, down);
    if (down && k.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        Escape();
        return;
    }
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    if (down && alt && host::ProgramOwnsWindow() &&
        (k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
        ToggleFullscreen();
        return;
    }
    if (down && !alt && MenuKey(k)) return;
    BoundInput(name, down);
}

// The menus' keys, as the pad has them: Tab and Shift+Tab step through the controls, the arrows
// move (and change a focused slider or dropdown), Enter and Space press. A match in play keeps
// them (the arrows walk); its pause screen is a menu.
bool WindowSession::MenuKey(const SDL_KeyboardEvent& k) {
    if (MatchInPlay(engine_) && !PauseMenu::GameIsPaused) return false;
    switch (k.keysym.scancode) {
        case SDL_SCANCODE_TAB: {
            const bool shift = (k.keysym.mod & KMOD_SHIFT) || heldKeys_.count("left shift") || heldKeys_.count("right shift");
            const int step = shift ? -1 : 1;
            dw::UiControl* focused = focus_.get();
            if (focused && !IsFocusable(engine_, *focused)) focused = nullptr;
            if (dw::UiControl* next = FocusInOrder(engine_, focused, step)) focus_ = next;
            break;
        }
        case SDL_SCANCODE_UP: MenuMove({0, 1}); break;
        case SDL_SCANCODE_DOWN: MenuMove({0, -1}); break;
        case SDL_SCANCODE_LEFT: MenuMove({-1, 0}); break;
        case SDL_SCANCODE_RIGHT: MenuMove({1, 0}); break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE: MenuPress(); break;
        default: return false;
    }
    keyFocus_ = true;
    return true;
}

// While an ad covers the screen it takes the keys and the pad's buttons: the closing ones close
// it, the rest go nowhere. Releases pass, so nothing stays held.
bool WindowSession::CoverAdEvent(const SDL_Event& e) {
    if (CoverAdShown(engine_) == CoverAdKind::None) return false;
    switch (e.type) {
        case SDL_KEYDOWN: {
            if (e.key.repeat) return true;
            UsedDevice(InputDevice::KeysAndMouse);
            const SDL_Scancode code = e.key.keysym.scancode;
            if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER ||
                code == SDL_SCANCODE_SPACE)
                CloseCoverAd(engine_);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            UsedDevice(InputDevice::Gamepad);
            const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B ||
                button == SDL_CONTROLLER_BUTTON_START)
                CloseCoverAd(engine_);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: return true;
        default: return false;
    }
}

// A key or pad button by its binding name: the held ones walk and throw, a press does the rest.
void WindowSession::BoundInput(const std::string& name, bool down) {
    if (down && !name.empty()) heldKeys_.insert(name);
    else heldKeys_.erase(name);
    auto held = [this](KeyAction a) {
        return std::any_of(heldKeys_.begin(), heldKeys_.end(),
                           [&](const std::string& key) { return bindings_.Has(a, key); });
    };
    devices_.forward = held(KeyAction::Forward);
    devices_.back = held(KeyAction::Back);
    devices_.left = held(KeyAction::Left);
    devices_.right = held(KeyAction::Right);
    // A stick bound to aiming steers it (SteerSticks) rather than holding the button.
    devices_.aimButton = std::any_of(heldKeys_.begin(), heldKeys_.end(), [this](const std::string& key) {
        return !KeyBindings::IsStick(key) && bindings_.Has(KeyAction::Fire, key);
    });
    SetThrowKey(kThrowFromKeys, held(KeyAction::Throw) || held(KeyAction::PointerThrow));
    if (!down) return;
    if (host::ProgramOwnsWindow() && bindings_.Has(KeyAction::Fullscreen, name)) ToggleFullscreen();
    if (bindings_.Has(KeyAction::FrameRate, name))
        prefs_.SetInt(frontendprefs::kShowFrameRate, applied_.showFrameRate ? 0 : 1);
    if (bindings_.Has(KeyAction::Pause, name)) {
        const EscapeAction now = EscapeFor(engine_);
        if (now == EscapeAction::Pause || now == EscapeAction::Resume) Escape();
    }
}

void WindowSession::MouseButton(const SDL_MouseButtonEvent& b, bool down) {
    if (b.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as fingers
    const int index = MouseButtonIndex(b.button);
    if (index < 0) return;
    if (down) UsedDevice(InputDevice::KeysAndMouse);
    if (down && attract_) {
        EndAttract();
        return;
    }
    const std::string name = std::string(KeyBindings::kMousePrefix) + kMouseButtonNames[index];
    if (down)
        if (ControlsMenu* menu = ListeningControlsMenu(engine_)) {
            menu->TakeKey(name);
            return;
        }
    auto* input = engine_.system<dw::InputWorld>();
    const dw::Vec2 at = ToScreen(static_cast<float>(b.x), static_cast<float>(b.y));
    if (index == 0) {
        // A press on the interface is the interface's: the game does not see it as a shot. The
        // touch controls never take the mouse (UiDraw), so a press over a stick still fires.
        if (down) {
            mouseOnUi_ = ui_.PointerDown(engine_, kMousePointer, at);
            if (mouseOnUi_) return;
        } else if (mouseOnUi_) {
            ui_.PointerUp(engine_, kMousePointer, at);
            mouseOnUi_ = false;
            return;
        }
    }
    BoundInput(name, down);
    if (input) input->SetMouseButton(index, down);
}

void WindowSession::Finger(const SDL_TouchFingerEvent& f, Uint32 type) {
    const dw::Vec2 full = FullWindowSize();
    const dw::Vec2 at = fit_.ToScreen({f.x * full.x, f.y * full.y});
    if (type == SDL_FINGERDOWN) {
        UsedDevice(InputDevice::Touch);
        if (attract_) {
            EndAttract();
            return;
        }
        int pointer = kFirstTouchPointer;
        for (bool taken = true; taken && pointer < kFirstTouchPointer + kMaxTouches;) {
            taken = false;
            for (const auto& [id, p] : fingers_)
                if (p == pointer) taken = true;
            if (taken) ++pointer;
        }
        if (pointer >= kFirstTouchPointer + kMaxTouches) return;
        fingers_[f.fingerId] = pointer;
        // A thumb on no control in the walk half takes the floating walk stick.
        if (turnPaused_ || !phone_.FingerDown(engine_, pointer, at, applied_.leftHanded))
            ui_.PointerDown(engine_, pointer, at);
        return;
    }
    auto it = fingers_.find(f.fingerId);
    if (it == fingers_.end()) return;
    if (type == SDL_FINGERMOTION) {
        if (!phone_.FingerMove(engine_, it->second, at)) ui_.PointerMove(engine_, it->second, at);
    } else {
        if (!phone_.FingerUp(engine_, it->second)) ui_.PointerUp(engine_, it->second, at);
        fingers_.erase(it);
    }
}

void WindowSession::PadDevice(int which, bool added) {
    if (added && !pad_) {
        pad_ = SDL_GameControllerOpen(which);
        if (pad_) dw::Log::Write(std::string("window: gamepad ") + SDL_GameControllerName(pad_));
    } else if (!added && pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        focus_.reset();
        ReleaseEverything();
    }
}

// The sticks bound to walking and aiming (the first of each action's slots holding one).
void WindowSession::SteerSticks() {
    auto stickFor = [this](KeyAction action) {
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
            const std::string& key = bindings_.Key(action, slot);
            if (key == KeyBindings::kLeftStick) return padStick_[0];
            if (key == KeyBindings::kRightStick) return padStick_[1];
        }
        return dw::Vec2(0);
    };
    devices_.leftPad = stickFor(KeyAction::Walk);
    devices_.rightPad = stickFor(KeyAction::Fire);
}

// The pad drives the match while one is in play and the menus otherwise (the pause screen too).
void WindowSession::PadAxis(SDL_GameControllerAxis axis, float v) {
    if (std::abs(v) > 0.5f) {
        UsedDevice(InputDevice::Gamepad);
        if (attract_) {
            EndAttract();
            return;
        }
    }
    if (auto* input = engine_.system<dw::InputWorld>())
        if (const char* name = SDL_GameControllerGetStringForAxis(axis)) input->SetGamepadAxis(name, v);
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) padStick_[0].x = v;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) padStick_[0].y = v;
    if (axis == SDL_CONTROLLER_AXIS_RIGHTX) padStick_[1].x = v;
    if (axis == SDL_CONTROLLER_AXIS_RIGHTY) padStick_[1].y = v;
    SteerSticks();
    // Triggers, and sticks, as the buttons they may be bound as: pressed from halfway.
    const bool inPlay = MatchInPlay(engine_) && !PauseMenu::GameIsPaused;
    const struct {
        const char* name;
        bool held;
    } pressed[] = {{"pad lefttrigger", axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? v > kPadHeld : (padHeld_ & 1) != 0},
                   {"pad righttrigger", axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? v > kPadHeld : (padHeld_ & 2) != 0},
                   {KeyBindings::kLeftStick, glm::length(padStick_[0]) > kPadHeld},
                   {KeyBindings::kRightStick, glm::length(padStick_[1]) > kPadHeld}};
    for (unsigned i = 0; i < 4; ++i) {
        const bool was = (padHeld_ >> i) & 1u;
        if (pressed[i].held == was) continue;
        padHeld_ ^= 1u << i;
        if (pressed[i].held)
            if (ControlsMenu* menu = ListeningControlsMenu(engine_)) {
                menu->TakeKey(pressed[i].name);
                continue;
            }
        // Held in a menu, it acts once the match is in play and it is pressed again.
        if (inPlay || !pressed[i].held) BoundInput(pressed[i].name, pressed[i].held);
    }
    // The left stick steps the menus' focus once per push, like the pad's arrows.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) {
        const dw::Vec2 stick = StickFromPad(padStick_[0], 0.5f);
        const bool wasPushed = padNav_ != dw::Vec2(0);
        padNav_ = stick;
        const bool inMenus = !MatchInPlay(engine_) || PauseMenu::GameIsPaused;
        if (inMenus && !wasPushed && stick != dw::Vec2(0)) MenuMove(stick);
    }
}

void WindowSession::PadButton(SDL_GameControllerButton button, bool down) {
    if (down) UsedDevice(InputDevice::Gamepad);
    if (down && attract_) {
        EndAttract();
        return;
    }
    const char* padName = SDL_GameControllerGetStringForButton(button);
    if (down && padName)
        if (ControlsMenu* menu = ListeningControlsMenu(engine_)) {
            menu->TakeKey(std::string(KeyBindings::kPadPrefix) + padName);
            return;
        }
    if (auto* input = engine_.system<dw::InputWorld>(); input && padName) input->SetGamepadButton(padName, down);
    if (padName) BoundInput(std::string(KeyBindings::kPadPrefix) + padName, down);
    const bool playing = MatchInPlay(engine_) && !PauseMenu::GameIsPaused;
    if (button == SDL_CONTROLLER_BUTTON_A) SetThrowKey(kThrowFromPadA, down && playing);
    if (!down) return;
    if (button == SDL_CONTROLLER_BUTTON_START) {
        if (MatchInPlay(engine_)) Escape();
        else MenuPress();
        return;
    }
    if (playing) return;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: MenuPress(); break;
        case SDL_CONTROLLER_BUTTON_B: Escape(); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: MenuMove({0, 1}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: MenuMove({0, -1}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: MenuMove({-1, 0}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: MenuMove({1, 0}); break;
        default: break;
    }
}

// Left and right change a focused slider or dropdown; otherwise the focus moves.
void WindowSession::MenuMove(dw::Vec2 direction) {
    dw::UiControl* focused = focus_.get();
    if (focused && !IsFocusable(engine_, *focused)) focused = nullptr;
    if (focused && std::abs(direction.x) > std::abs(direction.y) && AdjustControl(*focused, direction.x > 0 ? 1 : -1))
        return;
    if (dw::UiControl* next = NextFocus(engine_, focused, direction)) focus_ = next;
}

void WindowSession::MenuPress() {
    dw::UiControl* focused = focus_.get();
    if ((!focused || !IsFocusable(engine_, *focused)) && ConfirmControl(engine_)) {
        PressControl(*ConfirmControl(engine_));
        return;
    }
    if (!focused || !IsFocusable(engine_, *focused)) {
        focus_ = NextFocus(engine_, nullptr, {0, 0});
        return;
    }
    PressControl(*focused);
}

void WindowSession::HandleEvent(const SDL_Event& e) {
    if (watch_ && WatchEvent(e)) return;
    if (CoverAdEvent(e)) return;
    auto* input = engine_.system<dw::InputWorld>();
    switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SyncScreenSize();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                       e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                // Another window, alt-tab, a call: the match waits for the player.
                NotePauseToggle(PauseOnFocusLoss(engine_));
                ReleaseEverything();
            } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                ui_.SetHover({-1, -1}, false);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            NotePauseToggle(PauseOnFocusLoss(engine_));
            ReleaseEverything();
            break;
        case SDL_KEYDOWN: Key(e.key, true); break;
        case SDL_KEYUP: Key(e.key, false); break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            UsedDevice(InputDevice::KeysAndMouse);
            keyFocus_ = false;
            const dw::Vec2 at = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            devices_.pointer = FlipY(at, fit_.screen.y);
            if (input) input->SetPointer(devices_.pointer);
            ui_.SetHover(at, true);
            if (mouseOnUi_) ui_.PointerMove(engine_, kMousePointer, at);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: MouseButton(e.button, true); break;
        case SDL_MOUSEBUTTONUP: MouseButton(e.button, false); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(e.tfinger, e.type); break;
        case SDL_CONTROLLERDEVICEADDED: PadDevice(e.cdevice.which, true); break;
        case SDL_CONTROLLERDEVICEREMOVED: PadDevice(e.cdevice.which, false); break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), PadAxisValue(e.caxis.value));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(static_cast<SDL_GameControllerButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default: break;
    }
}
