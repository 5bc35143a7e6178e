// The window session's display: the stored display settings applied as they change (fullscreen,
// vsync, frame cap, resolution scale, interface scale, flash strength), the windowed size kept
// for the next start, the world drawn at the resolution scale, and the frame pacing.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/host/Host.h"
#include "app/window/WindowSession.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

bool WritePng(const std::string& path, int width, int height) {
    // The back buffer's rows come bottom first; the file's go top first.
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

// In window pixels (the mouse's), from the drawable the server really gave: SDL's own sizes
// only tell how many drawable pixels a window pixel holds.
dw::Vec2 WindowSession::FullWindowSize() const {
    int w = 0, h = 0, sdlW = 0, sdlH = 0, realW = 0, realH = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &sdlW, &sdlH);
    dw::gl::DrawableSize(window_, realW, realH);
    if (w > 0 && h > 0 && sdlW > 0 && sdlH > 0 && realW > 0 && realH > 0) {
        w = static_cast<int>(std::lround(static_cast<double>(realW) * w / sdlW));
        h = static_cast<int>(std::lround(static_cast<double>(realH) * h / sdlH));
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Every frame: a size change that came without an event (a fullscreen switch nobody carried
// out) lays the screen out again.
void WindowSession::FollowWindowSize() {
    if (WindowSize() != fit_.window) SyncScreenSize();
}

// The window less its safe margins: the room the interface lays out in.
dw::Vec2 WindowSession::WindowSize() const {
    const dw::Vec2 full = FullWindowSize();
    return glm::max(full - dw::Vec2(margins_.left + margins_.right, margins_.top + margins_.bottom), dw::Vec2(1));
}

void WindowSession::SyncScreenSize() {
    // An upright window fits the reference turned on its side (TouchLayout.h).
    form_ = FormFor(FullWindowSize());
    fit_ = FitScreen(WindowSize(), FormReference(form_, {dw::Screen::kDefaultWidth, dw::Screen::kDefaultHeight}));
    fit_.origin = {margins_.left, margins_.top};
    ui_.SetSafeMargins(dw::Vec2(margins_.left, margins_.top) / fit_.scale,
                       dw::Vec2(margins_.right, margins_.bottom) / fit_.scale);
    // A replay keeps the screen it was recorded on: the arena's interface lays out as it did.
    if (watch_) return;
    if (auto* screen = engine_.system<dw::Screen>())
        screen->SetSize(static_cast<int>(fit_.screen.x), static_cast<int>(fit_.screen.y));
}

void WindowSession::ApplyDisplaySettings() {
    const frontendprefs::Settings s = frontendprefs::Read(engine_.prefs());
    if (!displayKnown_ || s.vsync != applied_.vsync) {
        // Adaptive vsync first where the driver has it, then plain vsync.
        vsyncOn_ = s.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
        if (!s.vsync) SDL_GL_SetSwapInterval(0);
        if (s.vsync && !vsyncOn_) dw::Log::Write("window: the driver refuses vsync; frames are paced by the cap");
    }
    if (host::ProgramOwnsWindow() && (!displayKnown_ || s.fullscreen != applied_.fullscreen))
        SetFullscreen(s.fullscreen);
    ui_.SetTextScale(s.interfaceScale);
    ui_.SetFlashStrength(s.shakeStrength);
    applied_ = s;
    displayKnown_ = true;
}

void WindowSession::SetFullscreen(bool on) {
    if (on == fullscreenOn_) return;
    if (on) RememberWindowSize();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        dw::Log::Write(std::string("window: fullscreen could not be switched: ") + SDL_GetError());
        return;
    }
    fullscreenOn_ = on;
    SyncScreenSize();
}

// F11 and Alt+Enter: the setting changes with it, so the settings page says the same.
void WindowSession::ToggleFullscreen() {
    prefs_.SetInt(frontendprefs::kFullscreen, fullscreenOn_ ? 0 : 1);
    ApplyDisplaySettings();
}

// The windowed size, for the next start; a fullscreen or maximised window keeps the last one.
void WindowSession::RememberWindowSize() {
    if (!host::ProgramOwnsWindow() || fullscreenOn_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    const dw::Vec2 size = WindowSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (w <= 0 || h <= 0) return;
    if (prefs_.GetInt(frontendprefs::kWindowWidth, -1) != w) prefs_.SetInt(frontendprefs::kWindowWidth, w);
    if (prefs_.GetInt(frontendprefs::kWindowHeight, -1) != h) prefs_.SetInt(frontendprefs::kWindowHeight, h);
}

// At a resolution scale below 1 the world is drawn into a smaller picture and stretched onto the
// window; the interface is always drawn at the window's own resolution.
void WindowSession::DrawWorld(int width, int height) {
    const float scale = applied_.resolutionScale;
    if (scale >= 0.999f || width <= 0 || height <= 0) {
        renderer_.Draw(engine_, width, height);
        return;
    }
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    if (w != sceneWidth_ || h != sceneHeight_ || !sceneFbo_) {
        if (!sceneFbo_) glGenFramebuffers(1, &sceneFbo_);
        if (!sceneColor_) glGenRenderbuffers(1, &sceneColor_);
        if (!sceneDepth_) glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            dw::Log::Write("window: no offscreen picture for the resolution scale; drawing at full size");
            renderer_.Draw(engine_, width, height);
            return;
        }
        sceneWidth_ = w;
        sceneHeight_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    renderer_.Draw(engine_, w, h, sceneFbo_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

// Where vsync drives the loop nothing waits here. Otherwise the frame cap holds (the offscreen
// driver, with no display to sync to, also finishes each frame first). The browser's loop waits
// for the display's next frame and keeps its time for the next frame's step.
void WindowSession::PaceFrame(Uint64 frameStart) {
    if (!host::ProgramOwnsWindow()) {
        shownBefore_ = shownAt_;
        shownAt_ = host::WaitForDisplayFrame();
        return;
    }
    if (softwarePacing_) glFinish();
    if (shot_.wanted() || !script_.empty()) return;
    // Vsync asked for but refused (or no display to sync to) holds 60 rather than spinning.
    int cap = applied_.frameCap;
    if (cap == 0 && (softwarePacing_ || (applied_.vsync && !vsyncOn_))) cap = 60;
    if ((vsyncOn_ && !softwarePacing_) || cap <= 0) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
    const double budget = 1.0 / cap;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
}
