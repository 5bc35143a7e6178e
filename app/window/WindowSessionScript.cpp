// Scripted events for driving the real window from a test: DEADWAVE_SCRIPT schedules SDL events
// by frame, pushed into SDL's own queue so they take the same path as a person's, and
// DEADWAVE_STATE names the file the session describes itself in when it ends. Frames step by a
// fixed 1/60 s while a script runs. Entries, separated by ';':
//
//   FRAME key NAME | keydown NAME | keyup NAME      a key by its mapping name ("escape", "w")
//   FRAME alt-enter                                 Alt+Enter
//   FRAME motion X Y | click X Y                    the mouse, in window pixels
//   FRAME mousedown X Y | mouseup X Y
//   FRAME touch X Y | touchup X Y                   a finger, in 0..1 of the window
//   FRAME focus-lost | focus-gained
//   FRAME pad-attach                                a virtual gamepad (SDL's virtual joystick)
//   FRAME pad-button NAME 1|0                       "a", "start", "dpdown", ...
//   FRAME pad-axis NAME VALUE                       "leftx", "righttrigger", ... in -1..1
//   FRAME quit                                      ends the session
//   FRAME signal term|int                           the program sends itself SIGTERM or SIGINT
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/window/WindowSession.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

namespace {

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\n");
    const size_t b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// How many words each action takes after its name.
int ArgumentsOf(const std::string& action) {
    if (action == "alt-enter" || action == "focus-lost" || action == "focus-gained" || action == "pad-attach" ||
        action == "quit")
        return 0;
    if (action == "key" || action == "keydown" || action == "keyup" || action == "signal") return 1;
    if (action == "motion" || action == "click" || action == "mousedown" || action == "mouseup" ||
        action == "touch" || action == "touchup" || action == "pad-button" || action == "pad-axis")
        return 2;
    return -1;
}

void PushKey(const std::string& name, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void PushFinger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void PushWindow(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* EscapeName(EscapeAction a) {
    switch (a) {
        case EscapeAction::Pause: return "pause";
        case EscapeAction::Resume: return "resume";
        case EscapeAction::BackToMenu: return "back-to-menu";
        case EscapeAction::AskQuit: return "ask-quit";
        case EscapeAction::CancelQuit: return "cancel-quit";
        case EscapeAction::CloseSettings: return "close-settings";
        case EscapeAction::None: break;
    }
    return "none";
}

std::string PathOf(const dw::SceneObject& o) {
    std::string path = o.name();
    for (const dw::SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error) {
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        entry = Trim(entry);
        if (entry.empty()) continue;
        std::istringstream words(entry);
        ScriptStep step;
        long long frame = -1;
        if (!(words >> frame) || frame < 0) {
            error = "\"" + entry + "\" does not start with a frame number";
            return false;
        }
        step.frame = static_cast<uint64_t>(frame);
        std::string action;
        words >> action;
        const int arguments = ArgumentsOf(action);
        if (arguments < 0) {
            error = "\"" + entry + "\": unknown action \"" + action + "\"";
            return false;
        }
        step.words.push_back(action);
        // A key name may hold a space ("left shift"): the rest of the entry is the name.
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        if (arguments == 1) {
            step.words.push_back(rest);
        } else if (arguments == 2) {
            std::istringstream two(rest);
            std::string a, b, extra;
            two >> a >> b;
            if (two >> extra) b.clear();
            step.words.push_back(a);
            step.words.push_back(b);
        } else if (!rest.empty()) {
            rest.clear();
            step.words.push_back("?");
        }
        const bool complete = static_cast<int>(step.words.size()) == arguments + 1 &&
                              std::all_of(step.words.begin(), step.words.end(), [](const std::string& w) { return !w.empty(); });
        if (!complete) {
            error = "\"" + entry + "\": " + action + " takes " + std::to_string(arguments) + " argument(s)";
            return false;
        }
        out.push_back(std::move(step));
    }
    return true;
}

void WindowSession::SetScript(std::vector<ScriptStep> script, std::string stateFile) {
    script_ = std::move(script);
    scriptNext_ = 0;
    stateFile_ = std::move(stateFile);
}

void WindowSession::RunScript() {
    while (scriptNext_ < script_.size() && script_[scriptNext_].frame <= frame_) {
        const std::vector<std::string>& w = script_[scriptNext_++].words;
        const std::string& action = w[0];
        auto number = [&w](size_t i) { return std::strtof(w[i].c_str(), nullptr); };
        auto pixel = [&](size_t i) { return static_cast<int>(number(i)); };
        if (action == "key") {
            PushKey(w[1], true);
            PushKey(w[1], false);
        } else if (action == "keydown" || action == "keyup") {
            PushKey(w[1], action == "keydown");
        } else if (action == "alt-enter") {
            PushKey("Return", true, KMOD_LALT);
            PushKey("Return", false, KMOD_LALT);
        } else if (action == "motion") {
            PushMouse(SDL_MOUSEMOTION, pixel(1), pixel(2));
        } else if (action == "click") {
            PushMouse(SDL_MOUSEMOTION, pixel(1), pixel(2));
            PushMouse(SDL_MOUSEBUTTONDOWN, pixel(1), pixel(2));
            PushMouse(SDL_MOUSEBUTTONUP, pixel(1), pixel(2));
        } else if (action == "mousedown" || action == "mouseup") {
            PushMouse(action == "mousedown" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, pixel(1), pixel(2));
        } else if (action == "touch" || action == "touchup") {
            PushFinger(action == "touch" ? SDL_FINGERDOWN : SDL_FINGERUP, number(1), number(2));
        } else if (action == "focus-lost" || action == "focus-gained") {
            PushWindow(window_, action == "focus-lost" ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED);
        } else if (action == "pad-attach") {
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "Deadwave test pad";
            const int index = SDL_JoystickAttachVirtualEx(&desc);
            virtualPad_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
            if (!virtualPad_) dw::Log::Write(std::string("window: no virtual gamepad: ") + SDL_GetError());
        } else if (action == "pad-button" && virtualPad_) {
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(w[1].c_str());
            SDL_JoystickSetVirtualButton(virtualPad_, b, number(2) != 0 ? 1 : 0);
        } else if (action == "pad-axis" && virtualPad_) {
            const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(w[1].c_str());
            const float v = std::clamp(number(2), -1.0f, 1.0f);
            SDL_JoystickSetVirtualAxis(virtualPad_, a, static_cast<Sint16>(v * 32767));
        } else if (action == "quit") {
            running_ = false;
        } else if (action == "signal") {
            std::raise(w[1] == "int" ? SIGINT : SIGTERM);
        }
    }
}

// What the session shows, as JSON, for the test that drove it.
void WindowSession::WriteState() const {
    if (stateFile_.empty()) return;
    std::ostringstream j;
    j << "{\n  \"frames\": " << frame_ << ",\n  \"scenes\": [";
    for (size_t i = 0; i < engine_.scenes().size(); ++i)
        j << (i ? ", " : "") << Quoted(engine_.scenes()[i]->name());
    const auto shown = [this](const char* path) {
        const dw::SceneObject* o = engine_.Find(path);
        return o && o->activeInHierarchy();
    };
    const char* devices[] = {"keys-and-mouse", "gamepad", "touch"};
    const dw::UiControl* focused = focus_.get();
    const dw::Vec2 size = WindowSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    j << "],\n  \"timeScale\": " << engine_.timeScale() << ",\n  \"paused\": "
      << (MatchPaused(engine_) ? "true" : "false") << ",\n  \"pauseScreen\": "
      << (shown("Canvas UI/Pause Screen") ? "true" : "false") << ",\n  \"quitDialog\": "
      << (shown("Menu Canvas/Quit Dialog") ? "true" : "false") << ",\n  \"matchInPlay\": "
      << (MatchInPlay(engine_) ? "true" : "false") << ",\n  \"escape\": " << Quoted(EscapeName(EscapeFor(engine_)))
      << ",\n  \"device\": " << Quoted(devices[static_cast<int>(device_)]) << ",\n  \"touchControlsShown\": "
      << (device_ == InputDevice::Touch ? "true" : "false") << ",\n  \"fullscreen\": "
      << (fullscreenOn_ ? "true" : "false") << ",\n  \"gamepad\": " << (pad_ ? "true" : "false")
      << ",\n  \"focus\": " << Quoted(focused ? PathOf(focused->object()) : "") << ",\n  \"throwHeld\": "
      << (devices_.throwButton ? "true" : "false") << ",\n  \"attract\": " << (attract_ ? "true" : "false")
      << ",\n  \"coverAd\": " << (CoverAdShown(engine_) != CoverAdKind::None ? "true" : "false")
      << ",\n  \"window\": [" << w << ", " << h
      << "],\n  \"gameTime\": " << engine_.timePrecise() << ",\n  \"shots\": " << engine_.Counter("shots");
    const GameManager* manager = GameManager::Instance.get();
    if (const PlayerHealth* player = manager ? manager->Player.get() : nullptr) {
        const dw::Vec3 p = player->object().position();
        j << ",\n  \"character\": [" << p.x << ", " << p.z << "]";
    }
    j << "\n}\n";
    std::ofstream out(stateFile_, std::ios::trunc);
    out << j.str();
    if (!out.flush()) dw::Log::Write("window: could not write " + stateFile_);
}
