// The windowed program: an SDL window with an OpenGL 3.3 core context, the engine's frame loop at
// real time, and the devices (keyboard, mouse, touch, gamepad) fed into the engine's input and
// interface models.
//
// Keys: W A S D or the arrows walk; the left mouse button held on the arena aims at the pointer
// and fires; the right mouse button, left shift or G throws a grenade; Escape pauses and resumes
// a match, and quits from the menus. A gamepad's sticks walk and aim, A throws, Start pauses.
// Switches for looking at the game from a script: DEADWAVE_SCREENSHOT (below) and
// DEADWAVE_STATS=1, which logs the frame rate and what was drawn every five seconds.
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/AudioOut.h"
#include "app/Gl.h"
#include "app/Renderer3D.h"
#include "app/ReplayKeeper.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayState.h"
#include "app/ReplayWatch.h"
#include "app/RunOptions.h"
#include "app/UiDraw.h"
#include "app/UiDrawLayout.h"
#include "app/WindowControls.h"
#include "app/WindowTestScene.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "match/PauseMenu.h"
#include "player/PlayerHealth.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/ReplayLibrary.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

// KeyNameOfScancode's table is written in USB HID numbers; SDL's scancodes are the same.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_RIGHT == 79 && SDL_SCANCODE_UP == 82 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kMousePointer = 0;
constexpr int kFirstTouchPointer = 1;
constexpr int kMaxTouches = 10;

// The switch for looking at the game from a script: DEADWAVE_SCREENSHOT=file.png writes frame
// DEADWAVE_SCREENSHOT_FRAME (default 120) and ends the program. Frames then step by a fixed
// 1/60 s, so the same frame shows the same moment however slow the machine.
struct ScreenshotRequest {
    std::string path;
    uint64_t frame = 120;
    bool wanted() const { return !path.empty(); }
};

ScreenshotRequest ScreenshotFromEnvironment() {
    ScreenshotRequest r;
    if (const char* p = std::getenv("DEADWAVE_SCREENSHOT")) r.path = p;
    if (const char* f = std::getenv("DEADWAVE_SCREENSHOT_FRAME")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(f, &end, 10);
        if (end != f && *end == '\0') r.frame = n;
        else dw::Log::Write("window: DEADWAVE_SCREENSHOT_FRAME is not a frame number: " + std::string(f));
    }
    return r;
}

// Reads the back buffer (rows bottom first) and writes it top first.
bool WritePng(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    flipped.data() + static_cast<size_t>(y) * row);
    return stbi_write_png(path.c_str(), width, height, 3, flipped.data(), static_cast<int>(row)) != 0;
}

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

// The scene to start in: the arena asked for, else the main menu, else the first arena, else the
// window's own test scene with the reasons on it.
void LoadFirstScene(dw::Engine& engine, const RunOptions& options, std::function<void()> quit) {
    auto* scenes = engine.system<dw::SceneManager>();
    std::vector<std::string> errors;
    int index = 0;
    if (options.mapGiven) {
        const auto& names = MapNames::MAPNAMES;
        const auto it = std::find(names.begin(), names.end(), options.map);
        index = it == names.end() ? 1 : static_cast<int>(it - names.begin()) + 1;
        if (it == names.end()) dw::Log::Write("window: no map \"" + options.map + "\"; opening " + names[0]);
    }
    if (scenes && scenes->LoadSceneNow(index, &errors)) return;
    if (scenes && index == 0) {
        dw::Log::Write("window: the main menu did not load; opening " + MapNames::MAPNAMES[0]);
        std::vector<std::string> more;
        if (scenes->LoadSceneNow(1, &more)) return;
        errors.insert(errors.end(), more.begin(), more.end());
    }
    std::string message = "No scene of the build list could be loaded.";
    for (size_t i = 0; i < errors.size() && i < 4; ++i) message += "\n" + errors[i];
    BuildWindowTestScene(engine, message, std::move(quit));
}

// The active pause menu of the loaded scenes, or nullptr.
PauseMenu* FindPauseMenu(const dw::Engine& engine) {
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            if (PauseMenu* p = root->GetInChildren<PauseMenu>()) return p;
    return nullptr;
}

// DEADWAVE_STATS: every five seconds of real time, a log line with the frame rate, the longest
// frame and what the renderer drew in the last one.
class FrameRateLog {
public:
    explicit FrameRateLog(bool on) : on_(on) {}
    void Frame(double seconds, const Renderer3D::Stats& drawn) {
        if (!on_) return;
        ++frames_;
        span_ += seconds;
        longest_ = std::max(longest_, seconds);
        if (span_ < 5) return;
        char line[160];
        std::snprintf(line, sizeof line,
                      "window: %.1f fps, longest frame %.0f ms; %d meshes, %d particles, shadows %d",
                      frames_ / span_, longest_ * 1000, drawn.meshes, drawn.particles, drawn.shadowMode);
        dw::Log::Write(line);
        frames_ = 0;
        span_ = longest_ = 0;
    }

private:
    bool on_;
    int frames_ = 0;
    double span_ = 0, longest_ = 0;
};

class WindowSession {
public:
    WindowSession(SDL_Window* window, dw::Engine& engine) : window_(window), engine_(engine) {}

    bool Start(std::string& error);
    // Runs frames until the player quits; the program's exit status.
    int Run(const ScreenshotRequest& shot, bool throttle);
    void Quit() { running_ = false; }
    // Every match is recorded by `keeper`; or, with `watch`, a replay plays instead of the game.
    void SetReplays(ReplayKeeper* keeper, ReplayWatch* watch) { keeper_ = keeper, watch_ = watch; }

private:
    void HandleEvent(const SDL_Event& e);
    bool WatchEvent(const SDL_Event& e);
    void WatchBestRunIfAsked();
    void StopWatching();
    void Key(const SDL_KeyboardEvent& k, bool down);
    void MouseButton(const SDL_MouseButtonEvent& b, bool down);
    void Finger(const SDL_TouchFingerEvent& f, Uint32 type);
    void PadDevice(const SDL_ControllerDeviceEvent& d, bool added);
    void Escape(bool mayQuit);
    void SyncScreenSize();
    void ReleaseEverything();
    void SetThrowKey(int key, bool down);
    dw::Vec2 WindowSize() const;
    // A window point of an SDL event as a game-screen point (top-left origin).
    dw::Vec2 ToScreen(float x, float y) const { return fit_.ToScreen({x, y}); }

    SDL_Window* window_;
    dw::Engine& engine_;
    Renderer3D renderer_;
    UiDraw ui_;
    AudioOut audio_;
    bool running_ = true;

    ScreenFit fit_;
    DeviceSnapshot devices_;
    unsigned throwKeys_ = 0;  // one bit per held throw key
    std::vector<dw::Handle<dw::TouchButton>> throwHeld_;
    bool mouseOnUi_ = false;  // the left button's press went to the interface
    std::map<SDL_FingerID, int> fingers_;
    SDL_GameController* pad_ = nullptr;
    ReplayKeeper* keeper_ = nullptr;
    ReplayWatch* watch_ = nullptr;
    std::unique_ptr<ReplayWatch> menuWatch_;  // a best run asked for on the map page
};

bool WindowSession::Start(std::string& error) {
    if (!renderer_.Init(error)) return false;
    if (!ui_.Init(window_, kFontPath, error)) return false;
    audio_.Open();
    SyncScreenSize();
    return true;
}

dw::Vec2 WindowSession::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void WindowSession::SyncScreenSize() {
    fit_ = FitScreen(WindowSize(), {dw::Screen::kDefaultWidth, dw::Screen::kDefaultHeight});
    // A replay keeps the screen it was recorded on: the arena's interface lays out as it did.
    if (watch_) return;
    if (auto* screen = engine_.system<dw::Screen>())
        screen->SetSize(static_cast<int>(fit_.screen.x), static_cast<int>(fit_.screen.y));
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
    throwKeys_ = 0;
    DriveThrowButtons(engine_, false, throwHeld_);
}

void WindowSession::Escape(bool mayQuit) {
    // In an arena with a character in play, Escape pauses and resumes; before the match starts,
    // after it ends and in the menus it quits.
    const GameManager* manager = GameManager::Instance.get();
    PauseMenu* pause = FindPauseMenu(engine_);
    if (pause && manager && manager->Player) {
        if (keeper_) keeper_->NotePauseToggle();
        if (PauseMenu::GameIsPaused) pause->Resume();
        else pause->Pause();
        return;
    }
    if (mayQuit) running_ = false;
}

void WindowSession::Key(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat) return;
    const SDL_Scancode code = k.keysym.scancode;
    const std::string_view name = KeyNameOfScancode(code);
    if (!name.empty())
        if (auto* input = engine_.system<dw::InputWorld>()) input->SetKey(name, down);
    switch (code) {
        case SDL_SCANCODE_W: case SDL_SCANCODE_UP: devices_.forward = down; break;
        case SDL_SCANCODE_S: case SDL_SCANCODE_DOWN: devices_.back = down; break;
        case SDL_SCANCODE_A: case SDL_SCANCODE_LEFT: devices_.left = down; break;
        case SDL_SCANCODE_D: case SDL_SCANCODE_RIGHT: devices_.right = down; break;
        case SDL_SCANCODE_LSHIFT: SetThrowKey(0, down); break;
        case SDL_SCANCODE_G: SetThrowKey(1, down); break;
        case SDL_SCANCODE_ESCAPE:
            if (down) Escape(true);
            break;
        default: break;
    }
}

void WindowSession::MouseButton(const SDL_MouseButtonEvent& b, bool down) {
    if (b.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as fingers
    const int index = MouseButtonIndex(b.button);
    if (index < 0) return;
    auto* input = engine_.system<dw::InputWorld>();
    const dw::Vec2 at = ToScreen(static_cast<float>(b.x), static_cast<float>(b.y));
    if (index == 1) SetThrowKey(2, down);
    if (index == 0) {
        // A press on the interface is the interface's: the game does not see it as a shot.
        if (down) {
            mouseOnUi_ = ui_.PointerDown(engine_, kMousePointer, at);
            if (mouseOnUi_) return;
        } else if (mouseOnUi_) {
            ui_.PointerUp(engine_, kMousePointer, at);
            mouseOnUi_ = false;
            return;
        }
        devices_.aimButton = down;
    }
    if (input) input->SetMouseButton(index, down);
}

void WindowSession::Finger(const SDL_TouchFingerEvent& f, Uint32 type) {
    const dw::Vec2 at{f.x * fit_.screen.x, f.y * fit_.screen.y};
    if (type == SDL_FINGERDOWN) {
        int pointer = kFirstTouchPointer;
        for (bool taken = true; taken && pointer < kFirstTouchPointer + kMaxTouches;) {
            taken = false;
            for (const auto& [id, p] : fingers_)
                if (p == pointer) taken = true;
            if (taken) ++pointer;
        }
        if (pointer >= kFirstTouchPointer + kMaxTouches) return;
        fingers_[f.fingerId] = pointer;
        ui_.PointerDown(engine_, pointer, at);
        return;
    }
    auto it = fingers_.find(f.fingerId);
    if (it == fingers_.end()) return;
    if (type == SDL_FINGERMOTION) {
        ui_.PointerMove(engine_, it->second, at);
    } else {
        ui_.PointerUp(engine_, it->second, at);
        fingers_.erase(it);
    }
}

void WindowSession::PadDevice(const SDL_ControllerDeviceEvent& d, bool added) {
    if (added && !pad_) {
        pad_ = SDL_GameControllerOpen(d.which);
        if (pad_) dw::Log::Write(std::string("window: gamepad ") + SDL_GameControllerName(pad_));
    } else if (!added && pad_ &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == d.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        ReleaseEverything();
    }
}

// While a replay plays, the devices drive the watch, never the match.
bool WindowSession::WatchEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && menuWatch_) StopWatching();
            else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) running_ = false;
            else if (!e.key.repeat) watch_->Key(std::string(KeyNameOfScancode(e.key.keysym.scancode)));
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            const dw::Vec2 at = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            watch_->Press(at.x, fit_.screen.y - at.y);
            return true;
        }
        case SDL_MOUSEMOTION:
            ui_.SetHover(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), true);
            return true;
        case SDL_MOUSEBUTTONUP: case SDL_KEYUP: case SDL_FINGERDOWN: case SDL_FINGERMOTION:
        case SDL_FINGERUP: case SDL_CONTROLLERAXISMOTION: case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
            return true;
        default: return false;
    }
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

void WindowSession::HandleEvent(const SDL_Event& e) {
    if (watch_ && WatchEvent(e)) return;
    auto* input = engine_.system<dw::InputWorld>();
    switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
            else if (e.window.event == SDL_WINDOWEVENT_LEAVE) ui_.SetHover({-1, -1}, false);
            break;
        case SDL_KEYDOWN: Key(e.key, true); break;
        case SDL_KEYUP: Key(e.key, false); break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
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
        case SDL_CONTROLLERDEVICEADDED: PadDevice(e.cdevice, true); break;
        case SDL_CONTROLLERDEVICEREMOVED: PadDevice(e.cdevice, false); break;
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            const float v = PadAxisValue(e.caxis.value);
            if (const char* name = SDL_GameControllerGetStringForAxis(axis); name && input)
                input->SetGamepadAxis(name, v);
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) devices_.leftPad.x = v;
            if (axis == SDL_CONTROLLER_AXIS_LEFTY) devices_.leftPad.y = v;
            if (axis == SDL_CONTROLLER_AXIS_RIGHTX) devices_.rightPad.x = v;
            if (axis == SDL_CONTROLLER_AXIS_RIGHTY) devices_.rightPad.y = v;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (const char* name = SDL_GameControllerGetStringForButton(button); name && input)
                input->SetGamepadButton(name, down);
            if (button == SDL_CONTROLLER_BUTTON_START && down) Escape(false);
            if (button == SDL_CONTROLLER_BUTTON_A) SetThrowKey(3, down);
            break;
        }
        default: break;
    }
}

int WindowSession::Run(const ScreenshotRequest& shot, bool throttle) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    constexpr double kFrameSeconds = 1.0 / 60.0;
    uint64_t frame = 0;
    int status = 0;
    FrameRateLog rate(std::getenv("DEADWAVE_STATS") != nullptr);
    while (running_) {
        // 1. Devices into the engine's models (the engine samples them at the frame's start).
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        if (!running_) break;
        if (!watch_) {
            DriveCharacterSticks(engine_, devices_);
            DriveThrowButtons(engine_, devices_.throwButton, throwHeld_);
        }

        // 2. The engine's frame, at the real time that passed.
        const Uint64 now = SDL_GetPerformanceCounter();
        double delta = static_cast<double>(now - last) / frequency;
        last = now;
        rate.Frame(delta, renderer_.stats());
        if (shot.wanted()) delta = kFrameSeconds;
        if (watch_) {
            watch_->Frame(delta);
        } else {
            if (keeper_) keeper_->BeforeFrame(static_cast<float>(delta));
            engine_.StepFrame(static_cast<float>(delta));
            if (keeper_) keeper_->AfterFrame();
            WatchBestRunIfAsked();
        }
        audio_.Update(engine_);

        // 3. The picture: the world, then the interface over it.
        int fw = 0, fh = 0;
        SDL_GL_GetDrawableSize(window_, &fw, &fh);
        renderer_.Draw(engine_, fw, fh);
        ui_.Draw(engine_);
        if (shot.wanted() && frame >= shot.frame) {
            glFinish();
            if (WritePng(shot.path, fw, fh)) {
                dw::Log::Write("window: wrote " + shot.path + " (frame " + std::to_string(frame) + ")");
            } else {
                dw::Log::Write("window: could not write " + shot.path);
                status = 1;
            }
            break;
        }
        SDL_GL_SwapWindow(window_);
        ++frame;

        // Without vsync (the offscreen driver, or a driver that refuses it) hold 60 frames a
        // second; the software renderer also needs the frame finished before the next.
        if (throttle) {
            glFinish();
            if (!shot.wanted()) {
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
                if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
            }
        }
    }
    if (pad_) SDL_GameControllerClose(pad_);
    return status;
}

}  // namespace

int RunWindow(const RunOptions& options) {
    dw::Log::SetEcho(true);
    const ScreenshotRequest shot = ScreenshotFromEnvironment();
    Replay watched;
    if (!options.replayPath.empty()) {
        if (!options.contentDir.empty()) dw::Assets::SetContentRoot(options.contentDir);
        std::string error;
        if (!LoadReplay(options.replayPath, options.contentDir, watched, error)) {
            std::fprintf(stderr, "deadwave: %s\n", error.c_str());
            return 1;
        }
    }

    // Touches come as finger events only; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "deadwave: cannot open a window: %s (try --headless)\n", SDL_GetError());
        return 1;
    }
    // With no display SDL falls back to a driver that shows nothing; a game nobody can see would
    // run on unnoticed, so that happens only when it is asked for (a screenshot, or the driver
    // named in SDL_VIDEODRIVER).
    if (const char* current = SDL_GetCurrentVideoDriver()) {
        const std::string driver = current;
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && shot.path.empty() && !(asked && driver == asked)) {
            std::fprintf(stderr, "deadwave: no display to open a window on (set DISPLAY, or use --headless)\n");
            SDL_Quit();
            return 1;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        dw::Log::Write(std::string("window: no gamepad support: ") + SDL_GetError());

    dw::gl::RequestContextAttributes();
    SDL_Window* window = SDL_CreateWindow("Deadwave", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          dw::Screen::kDefaultWidth, dw::Screen::kDefaultHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "deadwave: cannot open a window: %s (try --headless)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "deadwave: no %s context: %s (try --headless)\n", dw::gl::ContextName(), SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
    const bool throttle = !vsync || driver == "offscreen";
    dw::Log::Write("window: " + driver + ", OpenGL " +
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + (vsync ? ", vsync" : ""));

    int status = 1;
    {
        // The store outlives the engine that points at it; the session (and its GL objects)
        // goes before the context.
        if (!options.contentDir.empty()) dw::Assets::SetContentRoot(options.contentDir);
        dw::PrefStore prefs(options.prefsPath.empty() ? dw::PrefStore::DefaultPath() : options.prefsPath);
        dw::Engine engine;  // with its standard facilities
        engine.SetPrefs(&prefs);
        engine.random().Seed(options.seed);

        std::unique_ptr<ReplayKeeper> keeper;
        std::unique_ptr<ReplayWatch> watch;
        if (options.replayPath.empty()) engine.AddSystem(std::make_unique<dw::ReplayLibrary>(engine));
        if (options.replayPath.empty())
            keeper = std::make_unique<ReplayKeeper>(engine, ReplayKeeper::FolderBeside(prefs.Path()), options.recordPath,
                                                    ContentHash(dw::Assets::ContentRoot()));
        else
            watch = std::make_unique<ReplayWatch>(engine, std::move(watched));

        WindowSession session(window, engine);
        session.SetReplays(keeper.get(), watch.get());
        std::string error;
        if (!session.Start(error)) {
            std::fprintf(stderr, "deadwave: %s\n", error.c_str());
        } else if (watch && !watch->Start(error)) {
            std::fprintf(stderr, "deadwave: %s\n", error.c_str());
        } else {
            if (!watch) LoadFirstScene(engine, options, [&session] { session.Quit(); });
            status = session.Run(shot, throttle);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
