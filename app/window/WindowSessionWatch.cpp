// Replays in the window: the pause toggles a recording keeps, a best run watched from the map
// page, and the devices driving the watch (its bar's buttons by mouse or finger, its keys).
#include <optional>
#include <string>

#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayKeeper.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayWatch.h"
#include "app/window/TouchLayout.h"
#include "app/window/WindowSession.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/ReplayLibrary.h"

void WindowSession::NotePauseToggle(bool toggled) {
    if (toggled && keeper_) keeper_->NotePauseToggle();
}

// While a replay plays, the devices drive the watch, never the match.
bool WindowSession::WatchEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) LeaveWatch();
            else if (!e.key.repeat) watch_->Key(std::string(KeyNameOfScancode(e.key.keysym.scancode)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
            UsedDevice(InputDevice::KeysAndMouse);
            PressWatchBar(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_FINGERDOWN: {
            UsedDevice(InputDevice::Touch);
            const dw::Vec2 full = FullWindowSize();
            PressWatchBar(fit_.ToScreen({e.tfinger.x * full.x, e.tfinger.y * full.y}));
            return true;
        }
        case SDL_MOUSEMOTION:
            ui_.SetHover(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), true);
            return true;
        case SDL_MOUSEBUTTONUP: case SDL_KEYUP: case SDL_FINGERMOTION:
        case SDL_FINGERUP: case SDL_CONTROLLERAXISMOTION: case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
            return true;
        default: return false;
    }
}

void WindowSession::PressWatchBar(dw::Vec2 at) {
    watch_->Press(at.x, fit_.screen.y - at.y);
    if (watch_->quitPressed()) LeaveWatch();
}

// Escape or the bar's Quit: a best run watched from the menu goes back to it; a replay the
// command line asked for ends the program.
void WindowSession::LeaveWatch() {
    if (menuWatch_) StopWatching();
    else running_ = false;
}

// The bar takes a touch screen's form while touch is the device in use.
void WindowSession::ShapeWatchBar() {
    if (watch_) watch_->SetTouch(device_ == InputDevice::Touch, TapSide(fit_.scale));
}

// The map page asked for a map's best run: it plays in this engine, the menu comes back after.
void WindowSession::WatchBestRunIfAsked() {
    auto* library = engine_.system<dw::ReplayLibrary>();
    const std::optional<std::string> map = library ? library->TakeRequest() : std::nullopt;
    if (!map || !keeper_) return;
    Replay replay;
    std::string error;
    if (!LoadReplay(ReplayKeeper::BestPath(keeper_->folder(), *map), "", replay, error)) {
        dw::Log::Write("replay: " + error);
        return;
    }
    ReleaseEverything();
    keeper_->SetPaused(true);
    menuWatch_ = std::make_unique<ReplayWatch>(engine_, std::move(replay));
    watch_ = menuWatch_.get();
    if (!watch_->Start(error)) {
        dw::Log::Write("replay: " + error);
        StopWatching();
    }
}

void WindowSession::StopWatching() {
    watch_ = nullptr;
    menuWatch_.reset();
    keeper_->SetPaused(false);
    if (auto* scenes = engine_.system<dw::SceneManager>()) scenes->LoadSceneNow(0);
    SyncScreenSize();
}
