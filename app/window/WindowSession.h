#pragma once
// The windowed program's session: one SDL window with its GL context, the engine it shows, and
// the devices fed into the engine's input and interface models. Frame() is one frame's work and
// never waits, so a host may call it from its own main loop (the browser's); Run() is the
// desktop's loop around it. The parts split by role: Window.cpp the frame, WindowSessionInput.cpp
// the devices, WindowSessionDisplay.cpp fullscreen, pacing and the scaled picture,
// WindowSessionScript.cpp the scripted events tests drive it with.
#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/sound/AudioOut.h"
#include "app/host/Gl.h"
#include "app/render/OccluderFade.h"
#include "app/host/Phone.h"
#include "app/render/Renderer3D.h"
#include "app/window/CoverAd.h"
#include "app/window/MatchCues.h"
#include "app/run/RunOptions.h"
#include "app/window/PhoneLayer.h"
#include "app/window/UiDraw.h"
#include "app/window/UiDrawLayout.h"
#include "app/window/WindowControls.h"
#include "app/window/WindowRules.h"
#include "menus/FrontendPrefs.h"
#include "menus/KeyBindings.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/store/PrefStore.h"

namespace dw {
class Engine;
class TouchButton;
class UiControl;
}  // namespace dw
class MatchRunner;
class ReplayKeeper;
class ReplayWatch;

// The switch for looking at the game from a script: DEADWAVE_SCREENSHOT=file.png writes frame
// DEADWAVE_SCREENSHOT_FRAME (default 120) and ends the program. Frames then step by a fixed
// 1/60 s, so the same frame shows the same moment however slow the machine.
struct ScreenshotRequest {
    std::string path;
    uint64_t frame = 120;
    bool wanted() const { return !path.empty(); }
};
ScreenshotRequest ScreenshotFromEnvironment();
// Writes the back buffer of `width` x `height` pixels to a PNG file.
bool WritePng(const std::string& path, int width, int height);

// Events a test (or a person at a shell) schedules by frame: DEADWAVE_SCRIPT holds entries
// separated by ';', each "FRAME ACTION ARGS" (see WindowSessionScript.cpp), and
// DEADWAVE_STATE names a file the session writes what it shows to when the script ends it.
struct ScriptStep {
    uint64_t frame = 0;
    std::vector<std::string> words;
};
bool ParseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error);

class WindowSession {
public:
    WindowSession(SDL_Window* window, dw::Engine& engine, dw::PrefStore& prefs, RunOptions options);
    ~WindowSession();

    bool Start(std::string& error);
    // One frame: events, the engine's step, the picture, the swap. False once the session ends.
    bool Frame();
    // Frames until the player quits (the desktop's loop); the program's exit status.
    int Run();
    void Quit() { running_ = false; }
    int status() const { return status_; }

    void SetScreenshot(ScreenshotRequest shot) { shot_ = std::move(shot); }
    // Every match is recorded by `keeper`; or, with `watch`, a replay plays instead of the game.
    void SetReplays(ReplayKeeper* keeper, ReplayWatch* watch) { keeper_ = keeper, watch_ = watch; }
    void SetScript(std::vector<ScriptStep> script, std::string stateFile);

private:
    // Devices (WindowSessionInput.cpp).
    void HandleEvent(const SDL_Event& e);
    void Key(const SDL_KeyboardEvent& k, bool down);
    void BoundInput(const std::string& name, bool down);
    void MouseButton(const SDL_MouseButtonEvent& b, bool down);
    void Finger(const SDL_TouchFingerEvent& f, Uint32 type);
    void PadDevice(int which, bool added);
    void PadAxis(SDL_GameControllerAxis axis, float value);
    void PadButton(SDL_GameControllerButton button, bool down);
    void SteerSticks();
    bool MenuKey(const SDL_KeyboardEvent& k);
    bool CoverAdEvent(const SDL_Event& e);
    void MenuMove(dw::Vec2 direction);
    void MenuPress();
    void Escape();
    void UsedDevice(InputDevice device);
    void ReleaseEverything();
    void SetThrowKey(int key, bool down);
    void ReloadBindings();

    // Display (WindowSessionDisplay.cpp).
    void ApplyDisplaySettings();
    void SetFullscreen(bool on);
    void ToggleFullscreen();
    void RememberWindowSize();
    void DrawWorld(int width, int height);
    void PaceFrame(Uint64 frameStart);
    void SyncScreenSize();
    void FollowWindowSize();
    dw::Vec2 WindowSize() const;
    dw::Vec2 ToScreen(float x, float y) const { return fit_.ToScreen({x, y}); }

    // Autoplay and the attract mode (Window.cpp).
    void StartBot(bool attract);
    void EndAttract();
    void StepBot(bool before);
    void FinishBot();

    // Replays (Window.cpp): watching one, and the map page's "Watch best run".
    bool WatchEvent(const SDL_Event& e);
    void PressWatchBar(dw::Vec2 at);
    void LeaveWatch();
    void ShapeWatchBar();
    void WatchBestRunIfAsked();
    void StopWatching();
    // A pause or resume made by the window itself (Escape, focus), which a recording must hold.
    void NotePauseToggle(bool toggled);

    // The phone's ways (WindowSessionPhone.cpp): the form, safe margins, the upright arena,
    // buzzes, sharpness, and the tap areas for the page's tests.
    void PhoneFrame();
    dw::Vec2 FullWindowSize() const;

    // Scripted events (WindowSessionScript.cpp).
    void RunScript();
    void WriteState() const;

    SDL_Window* window_;
    dw::Engine& engine_;
    dw::PrefStore& prefs_;
    RunOptions options_;
    Renderer3D renderer_;
    OccluderFade occluders_;
    UiDraw ui_;
    AudioOut audio_;
    bool soundWaits_ = true;  // the sound output is opened once the host allows it
    bool running_ = true;
    int status_ = 0;
    uint64_t frame_ = 0;
    Uint64 last_ = 0;
    double shownAt_ = -1, shownBefore_ = -1;  // the last two display frames' times (the browser)
    ScreenshotRequest shot_;

    ScreenFit fit_;
    DeviceSnapshot devices_;
    std::set<std::string> heldKeys_;  // by the mapping's key names
    unsigned throwKeys_ = 0;  // one bit per source of a throw
    std::vector<dw::Handle<dw::TouchButton>> throwHeld_;
    bool mouseOnUi_ = false;  // the left button's press went to the interface
    std::map<SDL_FingerID, int> fingers_;
    SDL_GameController* pad_ = nullptr;
    InputDevice device_ = InputDevice::KeysAndMouse;
    KeyBindings bindings_;
    int bindingsRevision_ = -1;

    // Gamepad navigation of the menus: the focused control and the stick's last direction.
    dw::Handle<dw::UiControl> focus_;
    dw::Vec2 padNav_{0};
    dw::Vec2 padStick_[2] = {dw::Vec2(0), dw::Vec2(0)};  // the left and right sticks as read
    unsigned padHeld_ = 0;  // bits: left and right trigger, left and right stick pushed halfway
    bool keyFocus_ = false;  // the keys moved the focus since the mouse last moved: show it

    // The banners and cues over a match, and whether a throw was held last frame.
    MatchCues cues_;
    bool throwHeldBefore_ = false;
    void StepCues(double seconds);
    void OpenSoundWhenAllowed();

    // The ad covering the screen: how long it has been up, and whether it was last frame.
    CoverAdTimer coverAd_;
    bool coverAdUp_ = false;

    // Display state as last applied.
    frontendprefs::Settings applied_;
    bool displayKnown_ = false;
    bool vsyncOn_ = false;
    bool fullscreenOn_ = false;
    bool softwarePacing_ = false;  // the offscreen driver: hold 60 a second and finish frames
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;

    // The frame-rate readout: frames and time since it was last written.
    int rateFrames_ = 0;
    double rateSpan_ = 0;
    double statsSpan_ = 0;
    std::string rateText_;

    // The bot in the window: --autoplay from the command line, or the menu's attract mode.
    std::unique_ptr<MatchRunner> bot_;
    bool attract_ = false;
    IdleTimer idle_;
    dw::PrefStore attractPrefs_;  // the attract match's store, so its scores are never kept

    ReplayKeeper* keeper_ = nullptr;
    ReplayWatch* watch_ = nullptr;
    std::unique_ptr<ReplayWatch> menuWatch_;  // a best run asked for on the map page

    std::vector<ScriptStep> script_;
    size_t scriptNext_ = 0;
    std::string stateFile_;
    SDL_Joystick* virtualPad_ = nullptr;

    PhoneLayer phone_;
    UiForm form_ = UiForm::Standard;
    phone::Margins margins_;
    bool turnPaused_ = false;  // the arena paused itself because the phone was held upright
};
