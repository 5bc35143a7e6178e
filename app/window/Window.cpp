// The windowed program: an SDL window with an OpenGL 3.3 core context, the engine's frame loop at
// real time, and the devices (keyboard, mouse, touch, gamepad) fed into the engine's input and
// interface models.
//
// Keys (as bound in the settings; these are the defaults): W A S D or the arrows walk; the left
// mouse button held on the arena aims at the pointer and fires; the right mouse button, left
// shift or G throws a grenade; Escape pauses and resumes a match, leaves an arena's start and
// game-over screens for the menu, and asks before quitting from the menu; F11 or Alt+Enter
// switches fullscreen; F3 shows the frame rate. A gamepad's sticks walk and aim, A or the right
// trigger throws, Start pauses, and the pad moves through the menus (A presses, B goes back).
// Switches for looking at the game from a script: DEADWAVE_SCREENSHOT (WindowSession.h),
// DEADWAVE_SCRIPT and DEADWAVE_STATE (WindowSessionScript.cpp), DEADWAVE_ATTRACT_SECONDS (the
// menu's wait before the attract mode) and DEADWAVE_STATS=1, which logs the frame rate.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/host/FrameWatch.h"
#include "app/host/Gl.h"
#include "app/host/Host.h"
#include "app/host/Phone.h"
#include "app/run/MatchRunner.h"
#include "app/replay/ReplayKeeper.h"
#include "app/replay/ReplayPlayer.h"
#include "app/replay/ReplayState.h"
#include "app/replay/ReplayWatch.h"
#include "app/run/StartupSettings.h"
#include "app/run/StopSignal.h"
#include "app/window/WindowSession.h"
#include "app/window/WindowTestScene.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "menus/QuitGame.h"
#include "platform/content/Assets.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/ReplayLibrary.h"
#include "platform/content/SceneManager.h"

// KeyNameOfScancode's table is written in USB HID numbers; SDL's scancodes are the same.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_RIGHT == 79 && SDL_SCANCODE_UP == 82 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

}  // namespace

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

WindowSession::WindowSession(SDL_Window* window, dw::Engine& engine, dw::PrefStore& prefs, RunOptions options)
    : window_(window), engine_(engine), prefs_(prefs), options_(std::move(options)) {}

WindowSession::~WindowSession() {
    if (pad_) SDL_GameControllerClose(pad_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
}

// A browser's page opens its sound at the player's first touch or key, and the game's output then
// on the next frame; the clips loaded by then make their samples at that first update.
void WindowSession::OpenSoundWhenAllowed() {
    if (!soundWaits_ || !host::SoundMayStart()) return;
    soundWaits_ = false;
    audio_.Open();
}

bool WindowSession::Start(std::string& error) {
    if (!dw::gl::CheckContext(error) || !ui_.Init(window_, kFontPath, error)) return false;
    // The driver compiles the interface's and the 3D shaders while the rest starts; they are
    // waited for after the fonts and the first scene.
    renderer_.StartInit();
    renderer_.SetFade(&occluders_);
    host::GiveTurn();
    OpenSoundWhenAllowed();
    host::GiveTurn();
    const char* driver = SDL_GetCurrentVideoDriver();
    softwarePacing_ = driver && std::string(driver) == "offscreen";
    // A phone's page starts in its touch form (the sticks and the touch hints), not waiting for
    // the first tap to learn there is no keyboard.
    if (phone::TouchFirst()) device_ = InputDevice::Touch;
    QuitGame::requested = false;
    // DEADWAVE_ATTRACT_SECONDS: how long the menu waits before the attract mode (tests).
    if (const char* after = std::getenv("DEADWAVE_ATTRACT_SECONDS")) {
        char* end = nullptr;
        const double seconds = std::strtod(after, &end);
        if (end != after && *end == '\0' && seconds > 0) idle_ = IdleTimer(seconds);
        else dw::Log::Write("window: DEADWAVE_ATTRACT_SECONDS is not a number of seconds: " + std::string(after));
    }
    ApplyStoredSettings(engine_);
    ApplyDisplaySettings();
    SyncScreenSize();
    ReloadBindings();
    host::GiveTurn();
    ui_.PrepareFonts(engine_);
    if (!ui_.FinishInit(error)) return false;
    host::GiveTurn();
    // The match options of a headless run hold in the window too: the bot plays, the character
    // takes no damage, the match stops at the time limit and its report is written.
    if (!watch_ && (options_.autoplay || options_.invulnerable || options_.timeLimit > 0 || !options_.reportPath.empty()))
        StartBot(false);
    if (!bot_ && !watch_) LoadFirstScene(engine_, options_, [this] { Quit(); });
    host::GiveTurn();
    // The first scene loaded while the driver went on compiling the 3D shaders; now they are
    // waited for.
    if (!renderer_.Init(error)) return false;
    host::GiveTurn();
    last_ = SDL_GetPerformanceCounter();
    return true;
}

void WindowSession::ReloadBindings() {
    if (bindingsRevision_ == KeyBindings::revision) return;
    bindingsRevision_ = KeyBindings::revision;
    bindings_ = KeyBindings::Load(&prefs_);
    SteerSticks();
}

// ---------------------------------------------------------------- cues for a new player

// A throw begins when any throw control goes down: a key, mouse or pad button, or a finger on
// the on-screen button.
void WindowSession::StepCues(double seconds) {
    bool throwing = devices_.throwButton;
    for (const dw::TouchButton* button : FindThrowButtons(engine_)) throwing = throwing || button->held();
    const bool pressed = throwing && !throwHeldBefore_;
    throwHeldBefore_ = throwing;
    const dw::PrefStore* prefs = engine_.prefs();
    const bool seen = prefs && prefs->GetInt(frontendprefs::kControlsHintSeen, 0) != 0;
    cues_.Frame(engine_, seconds, pressed, seen ? "" : ControlsHintText(device_, bindings_));
}

// ---------------------------------------------------------------- one frame

bool WindowSession::Frame() {
    if (!running_) return false;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double delta = static_cast<double>(start - last_) / frequency;
    last_ = start;
    if (shownBefore_ >= 0 && shownAt_ > shownBefore_) delta = shownAt_ - shownBefore_;
    constexpr double kFrameSeconds = 1.0 / 60.0;
    if (shot_.wanted() || !script_.empty()) delta = kFrameSeconds;

    // 1. Devices into the engine's models (the engine samples them at the frame's start).
    RunScript();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (QuitGame::requested || stopsignal::Requested()) running_ = false;
    if (!running_) return false;
    ReloadBindings();
    ApplyDisplaySettings();
    if (!watch_ && !(bot_ && (attract_ || options_.autoplay))) {
        DriveCharacterSticks(engine_, devices_);
        DriveThrowButtons(engine_, devices_.throwButton, throwHeld_);
    }
    UpdateControlsHint(engine_, device_, bindings_);
    const bool coverAdUp = coverAd_.Frame(engine_, delta) != CoverAdKind::None;
    if (coverAdUp && !coverAdUp_) ReleaseEverything();
    coverAdUp_ = coverAdUp;
    if (!bot_ && !watch_ && idle_.Frame(delta, InMainMenu(engine_))) StartBot(true);

    // 2. The engine's frame, at the real time that passed.
    ShapeWatchBar();
    if (watch_) {
        watch_->Frame(delta);
    } else {
        StepBot(true);
        const float step = ReplayableStep(delta);
        if (keeper_) keeper_->BeforeFrame(step);
        engine_.StepFrame(step);
        if (keeper_) keeper_->AfterFrame();
        StepBot(false);
        WatchBestRunIfAsked();
    }
    StepCues(delta);
    OpenSoundWhenAllowed();
    audio_.Update(engine_);
    WatchFrame(engine_, delta, watch_ != nullptr);

    // The readout, twice a second; DEADWAVE_STATS logs it every five seconds.
    ++rateFrames_;
    rateSpan_ += delta;
    statsSpan_ += delta;
    if (rateSpan_ >= 0.5) {
        char line[48];
        std::snprintf(line, sizeof line, "%.0f fps", rateFrames_ / rateSpan_);
        rateText_ = line;
        rateFrames_ = 0;
        rateSpan_ = 0;
    }
    if (statsSpan_ >= 5) {
        statsSpan_ = 0;
        if (std::getenv("DEADWAVE_STATS")) dw::Log::Write("window: " + rateText_);
    }

    // 3. The picture: the world, then the interface over it.
    FollowWindowSize();
    int fw = 0, fh = 0;
    dw::gl::DrawableSize(window_, fw, fh);
    occluders_.Update(engine_, static_cast<float>(delta));
    DrawWorld(fw, fh);
    ui_.SetTouchControlsShown(device_ == InputDevice::Touch && !watch_);  // a replay's fingers are its bar's
    ui_.SetFocus((pad_ || keyFocus_) && device_ != InputDevice::Touch ? focus_.get() : nullptr);
    ui_.SetCaptions(watch_ || attract_ ? std::vector<Caption>{} : cues_.captions());
    ui_.SetCoverAdLine(CoverAdLine(CoverAdShown(engine_), device_, coverAd_.secondsLeft()));
    ui_.SetFrameRateText(applied_.showFrameRate ? rateText_ : "");
    ui_.SetNotice(attract_ ? "Press any key to play" : "");
    ui_.SetWeaponInHand(WeaponInHandName(engine_));
    PhoneFrame();
    ui_.Draw(engine_);
    if (shot_.wanted() && frame_ >= shot_.frame) {
        glFinish();
        if (WritePng(shot_.path, fw, fh)) {
            dw::Log::Write("window: wrote " + shot_.path + " (frame " + std::to_string(frame_) + ")");
        } else {
            dw::Log::Write("window: could not write " + shot_.path);
            status_ = 1;
        }
        running_ = false;
        return false;
    }
    SDL_GL_SwapWindow(window_);
    ++frame_;
    PaceFrame(start);
    return running_;
}

int WindowSession::Run() {
    while (Frame()) {
    }
    // The command line's match cut short (the window closed, a signal): it ends as a quit.
    if (bot_ && !attract_) {
        bot_->Quit();
        FinishBot();
    }
    RememberWindowSize();
    WriteState();
    return status_;
}

// ---------------------------------------------------------------- the program

int RunWindow(const RunOptions& options) {
    // The command line was read in a task of its own; the window's start goes on in the next.
    // From here on a failed start ends through host::StartFailed.
    host::GiveTurn();
    dw::Log::SetEcho(true, host::LogSink());
    const ScreenshotRequest shot = ScreenshotFromEnvironment();
    Replay watched;
    if (!options.replayPath.empty()) {
        if (!options.contentDir.empty()) dw::Assets::SetContentRoot(options.contentDir);
        std::string error;
        if (!LoadReplay(options.replayPath, options.contentDir, watched, error)) {
            std::fprintf(stderr, "deadwave: %s\n", error.c_str());
            return host::StartFailed(1);
        }
    }
    std::vector<ScriptStep> script;
    if (const char* text = std::getenv("DEADWAVE_SCRIPT")) {
        std::string error;
        if (!ParseScript(text, script, error)) {
            std::fprintf(stderr, "deadwave: DEADWAVE_SCRIPT: %s\n", error.c_str());
            return host::StartFailed(2);
        }
    }

    // SIGTERM and Ctrl+C end the session as a quit does, by our handler rather than SDL's (which
    // turns them into a quit event only while it runs).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    stopsignal::Install();
    // Touches come as finger events only; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "deadwave: cannot open a window: %s (try --headless)\n", SDL_GetError());
        return host::StartFailed(1);
    }
    // With no display SDL falls back to a driver that shows nothing; a game nobody can see would
    // run on unnoticed, so that happens only when it is asked for (a screenshot, a script, or the
    // driver named in SDL_VIDEODRIVER).
    if (const char* current = SDL_GetCurrentVideoDriver()) {
        const std::string driver = current;
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && shot.path.empty() && script.empty() &&
            !(asked && driver == asked)) {
            std::fprintf(stderr, "deadwave: no display to open a window on (set DISPLAY, or use --headless)\n");
            SDL_Quit();
            return host::StartFailed(1);
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        dw::Log::Write(std::string("window: no gamepad support: ") + SDL_GetError());

    // The store outlives the engine that points at it, and is read before the window opens: the
    // window comes back at the size it was left at.
    if (!options.contentDir.empty()) dw::Assets::SetContentRoot(options.contentDir);
    dw::PrefStore prefs(options.prefsPath.empty() ? dw::PrefStore::DefaultPath() : options.prefsPath);
    for (const auto& map : MapNames::MAPNAMES) prefs.KeepLargest(map);  // best scores
    int width = dw::Screen::kDefaultWidth, height = dw::Screen::kDefaultHeight;
    if (host::ProgramOwnsWindow()) {
        width = std::clamp(prefs.GetInt(frontendprefs::kWindowWidth, width), 320, 7680);
        height = std::clamp(prefs.GetInt(frontendprefs::kWindowHeight, height), 180, 4320);
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            width = std::min(width, usable.w);
            height = std::min(height, usable.h);
        }
    }

    host::GiveTurn();

    dw::gl::RequestContextAttributes();
    SDL_Window* window = SDL_CreateWindow("Deadwave", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "deadwave: cannot open a window: %s (try --headless)\n", SDL_GetError());
        SDL_Quit();
        return host::StartFailed(1);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "deadwave: no %s context: %s (try --headless)\n", dw::gl::ContextName(), SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return host::StartFailed(1);
    }
    SDL_GL_MakeCurrent(window, context);
    host::GiveTurn();
    // Said once the session has started: asking the driver waits for it to be ready, which a
    // browser's GPU process is only after a while, and the start has other work meanwhile.
    const auto logContext = [] {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
        dw::Log::Write("window: " + driver + ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                       " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    };

    int status = 1;
    bool started = false;
    {
        // The session (and its GL objects) goes before the context.
        dw::Engine engine;  // with its standard facilities
        engine.SetPrefs(&prefs);
        engine.random().Seed(options.seed);
        if (auto* quality = engine.system<dw::QualitySettings>())
            quality->SetDefaultLevel(dw::gl::DefaultQualityLevel());
        host::GiveTurn();

        std::unique_ptr<ReplayKeeper> keeper;
        std::unique_ptr<ReplayWatch> watch;
        if (options.replayPath.empty()) {
            engine.AddSystem(std::make_unique<dw::ReplayLibrary>(engine));
            keeper = std::make_unique<ReplayKeeper>(engine, ReplayKeeper::FolderBeside(prefs.Path()), options.recordPath,
                                                    [] { return ContentHash(dw::Assets::ContentRoot()); });
        } else {
            watch = std::make_unique<ReplayWatch>(engine, std::move(watched));
        }

        WindowSession session(window, engine, prefs, options);
        session.SetReplays(keeper.get(), watch.get());
        session.SetScreenshot(shot);
        const char* state = std::getenv("DEADWAVE_STATE");
        session.SetScript(std::move(script), state ? state : "");
        std::string error;
        started = session.Start(error);
        logContext();
        if (started && watch && !watch->Start(error)) started = false;
        if (!started) std::fprintf(stderr, "deadwave: %s\n", error.c_str());
        else status = session.Run();
        engine.SetPrefs(&prefs);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (const int signal = stopsignal::Requested()) {
        std::fprintf(stderr, "deadwave: stopped by %s; the session ended as a quit ends it\n", stopsignal::Name(signal));
        status = stopsignal::ExitStatus(signal);
    }
    if (!started) return host::StartFailed(status);
    host::SessionEnded(status);
    return status;
}
