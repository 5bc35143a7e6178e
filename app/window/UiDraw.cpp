#include "app/window/UiDrawImpl.h"

namespace {

// Every size the game's texts use is near one of these; others scale the nearest larger one.
const float kFontSizes[] = {14, 18, 24, 30, 36, 48, 60, 80, 100, 140};
// Above this size only ASCII and the game's signs are kept, so the atlas stays small.
constexpr float kFullRangeLimit = 48;
// The display face of titles, buttons and the HUD (Debian's fonts-league-spartan), at these sizes;
// the signs it lacks (the infinity of an endless magazine, the arrows) come from the text face.
constexpr const char* kDisplayFontPath = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
const float kDisplaySizes[] = {30, 36, 48, 60, 80, 100, 140};
// The game's signs: times, bullet, ellipsis, arrows, infinity, triangles, the close cross. Kept
// for the atlas's build, which reads the ranges later.
const ImWchar kLatin[] = {0x0020, 0x00FF, 0};
const ImWchar kAscii[] = {0x0020, 0x007E, 0};
const ImWchar signs[] = {0x00D7, 0x00D7, 0x2022, 0x2022, 0x2026, 0x2026, 0x2190, 0x2193,
                          0x221E, 0x221E, 0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x2715, 0x2715, 0};

}  // namespace
void UiDraw::Impl::LoadFonts(const std::string& fontPath, size_t count) {
    ImGuiIO& io = ImGui::GetIO();
    fullRanges.clear();
    signRanges.clear();
    {
        ImFontGlyphRangesBuilder b;
        b.AddRanges(io.Fonts->GetGlyphRangesDefault());  // Latin and Latin-1
        b.AddRanges(signs);
        b.BuildRanges(&fullRanges);
    }
    {
        ImFontGlyphRangesBuilder b;
        const ImWchar ascii[] = {0x0020, 0x007E, 0};
        b.AddRanges(ascii);
        b.AddRanges(signs);
        b.BuildRanges(&signRanges);
    }
    const bool haveFile = std::filesystem::exists(fontPath);
    if (!haveFile) dw::Log::Write("ui: no font at " + fontPath + "; using the built-in one");
    for (size_t i = 0; i < count && i < std::size(kFontSizes); ++i) {
        const float size = kFontSizes[i];
        ImFont* f = nullptr;
        if (haveFile) {
            ImFontConfig cfg;
            cfg.OversampleH = size <= 36 ? 2 : 1;
            cfg.OversampleV = 1;
            f = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &cfg,
                                             size <= kFullRangeLimit ? fullRanges.Data : signRanges.Data);
        }
        if (!f) {
            ImFontConfig cfg;
            cfg.SizePixels = size;
            f = io.Fonts->AddFontDefault(&cfg);
        }
        sizes.push_back(size);
        fonts.push_back(f);
    }
}

void UiDraw::Impl::LoadDisplayFonts(const std::string& fontPath, const std::string& signsPath) {
    ImGuiIO& io = ImGui::GetIO();
    const bool haveSigns = std::filesystem::exists(signsPath);
    for (float size : kDisplaySizes) {
        ImFontConfig cfg;
        cfg.OversampleH = size <= 36 ? 2 : 1;
        cfg.OversampleV = 1;
        // The text face's rule: the large sizes keep ASCII (and the signs, merged below).
        ImFont* f = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &cfg, size <= kFullRangeLimit ? kLatin : kAscii);
        if (!f) {
            dw::Log::Write("ui: the display font at " + fontPath + " would not load");
            displayFonts.clear();
            displaySizes.clear();
            return;
        }
        if (haveSigns) {
            ImFontConfig merge;
            merge.MergeMode = true;
            merge.OversampleH = cfg.OversampleH;
            io.Fonts->AddFontFromFileTTF(signsPath.c_str(), size, &merge, signs);
        }
        displaySizes.push_back(size);
        displayFonts.push_back(f);
    }
}

// The text face serves the sizes under kDisplayFrom (all of them when the display face is
// missing), which on this screen reach kDisplayFrom * scale framebuffer pixels: its sizes up to
// the first that covers that, since a text takes the nearest size at or above its own. The display
// face keeps all its sizes. A small screen thus rasterises a fraction of what a large one does.
size_t UiDraw::Impl::TextSizesFor(float scale) const {
    if (!haveDisplayFonts) return std::size(kFontSizes);
    const float largest = kDisplayFrom * scale;
    for (size_t i = 0; i < std::size(kFontSizes); ++i)
        if (kFontSizes[i] >= largest) return i + 1;
    return std::size(kFontSizes);
}

void UiDraw::Impl::EnsureFonts(float scale) {
    const size_t wanted = TextSizesFor(scale);
    if (!fonts.empty() && wanted <= fonts.size()) return;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    sizes.clear();
    fonts.clear();
    displaySizes.clear();
    displayFonts.clear();
    LoadFonts(fontPath, wanted);
    if (haveDisplayFonts) {
        LoadDisplayFonts(kDisplayFontPath, fontPath);
        if (displayFonts.empty()) {
            // The display face would not load after all: the text face serves every size.
            haveDisplayFonts = false;
            EnsureFonts(scale);
            return;
        }
    }
    gl->UploadFonts();
}

float UiDraw::Impl::ScreenScale(const dw::UiWorld& ui, ImVec2* display) const {
    // The whole window, margins included; the interface's own origin moves inside them.
    const dw::Vec2 screen = ui.screenSize() + marginTopLeft + marginBottomRight;
    int fw = 0, fh = 0;
    dw::gl::DrawableSize(window, fw, fh);
    if (fw <= 0 || fh <= 0 || screen.x < 1 || screen.y < 1) return 0;
    if (display) *display = V(screen);
    return static_cast<float>(fh) / screen.y;
}

UiDraw::UiDraw() : impl_(std::make_unique<Impl>()) {}
UiDraw::~UiDraw() = default;

bool UiDraw::Init(SDL_Window* window, const std::string& fontPath, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The game owns the cursor (dw::Cursor).
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    impl_->window = window;
    impl_->fontPath = fontPath;
    impl_->haveDisplayFonts = std::filesystem::exists(kDisplayFontPath);
    if (!impl_->haveDisplayFonts) dw::Log::Write(std::string("ui: no display font at ") + kDisplayFontPath + "; titles use the text font");
    impl_->gl = std::make_unique<UiGl>();
    std::string glError;
    if (!impl_->gl->Init(glError) || !ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext())) {
        error = "the interface could not start its OpenGL drawing" + (glError.empty() ? "" : ": " + glError);
        impl_->gl.reset();
        ImGui::DestroyContext();
        return false;
    }
    impl_->imguiReady = true;
    return true;
}

bool UiDraw::FinishInit(std::string& error) {
    std::string glError;
    if (impl_->gl && impl_->gl->FinishInit(glError)) return true;
    error = "the interface could not start its OpenGL drawing" + (glError.empty() ? "" : ": " + glError);
    return false;
}

void UiDraw::SetTouchControlsShown(bool shown) { impl_->touchControlsShown = shown; }
void UiDraw::SetFocus(const dw::UiControl* control) { impl_->focus = control; }
void UiDraw::SetFrameRateText(std::string text) { impl_->frameRate = std::move(text); }
void UiDraw::SetNotice(std::string text) { impl_->notice = std::move(text); }
void UiDraw::SetCoverAdLine(std::string text) { impl_->coverLine = std::move(text); }
void UiDraw::SetCaptions(std::vector<Caption> captions) { impl_->captions = std::move(captions); }
void UiDraw::SetTextScale(float scale) { impl_->textScale = std::clamp(scale, 0.5f, 2.0f); }
void UiDraw::SetFlashStrength(float strength) { impl_->flashStrength = std::clamp(strength, 0.0f, 1.0f); }
void UiDraw::SetWeaponInHand(std::string name) { impl_->weaponName = std::move(name); }
void UiDraw::SetTapSide(float side) { impl_->tapSide = std::max(side, 0.0f); }
void UiDraw::SetMinTextSize(float size) { impl_->minText = std::max(size, 0.0f); }
void UiDraw::SetSafeMargins(dw::Vec2 topLeft, dw::Vec2 bottomRight) {
    impl_->marginTopLeft = glm::max(topLeft, dw::Vec2(0));
    impl_->marginBottomRight = glm::max(bottomRight, dw::Vec2(0));
}
void UiDraw::SetBlockingPrompt(std::string title, std::string line) {
    impl_->promptTitle = std::move(title);
    impl_->promptLine = std::move(line);
}

void UiDraw::PrepareFonts(const dw::Engine& engine) {
    Impl& m = *impl_;
    const auto* ui = engine.system<dw::UiWorld>();
    const float scale = ui ? m.ScreenScale(*ui, nullptr) : 0;
    m.EnsureFonts(scale > 0 ? scale : m.pixelScale);
}

void UiDraw::Draw(dw::Engine& engine) {
    Impl& m = *impl_;
    ImGui_ImplSDL2_NewFrame();
    // Everything is drawn in game-screen pixels; the framebuffer scale maps them onto the
    // window (ScreenFit), so the interface scales with it.
    auto* ui = engine.system<dw::UiWorld>();
    if (ui) {
        ImGuiIO& io = ImGui::GetIO();
        ImVec2 display;
        if (const float scale = m.ScreenScale(*ui, &display); scale > 0) {
            int fw = 0, fh = 0;
            dw::gl::DrawableSize(m.window, fw, fh);
            io.DisplaySize = display;
            io.DisplayFramebufferScale = {static_cast<float>(fw) / display.x, scale};
            m.pixelScale = scale;
        }
    }
    // A screen grown past the sizes the fonts were made for has them made again.
    m.EnsureFonts(m.pixelScale);
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    if (ui) {
        const dw::Vec2 screen = ui->screenSize();
        m.screenHeight = screen.y;
        m.LayOutHud(*ui);
        const auto canvases = ui->CanvasesInDrawOrder();
        for (const dw::Canvas* canvas : canvases)
            if (canvas->object().name() == "Menu Canvas") m.MenuBackdrop(dl, screen);
        for (const dw::Canvas* canvas : canvases) m.DrawTree(dl, *ui, canvas->object());
        ImDrawList* top = ImGui::GetForegroundDrawList();
        m.listBottom = m.ListBottom(engine, screen);
        m.DrawDropdownList(top, *ui);
        for (const Caption& c : m.captions) m.DrawCaption(top, c, screen);
        if (!m.notice.empty()) {
            const PixelRect band{0, screen.y - 120, screen.x, screen.y - 70};
            top->AddRectFilled({band.x0, band.y0}, {band.x1, band.y1}, IM_COL32(0, 0, 0, 150));
            m.Text(top, m.notice, 30, {1, 0.85f, 0.3f, 1}, dw::TextAlignment::MiddleCenter, band, false);
        }
        if (!m.frameRate.empty())
            m.Text(top, m.frameRate, 18, {1, 1, 0.6f, 1}, dw::TextAlignment::LowerLeft,
                   {8, screen.y - 40, 200, screen.y - 6}, false);
        m.DrawAds(top, engine, screen);
        m.DrawPrompt(top, screen);
        m.DrawCursor(top, engine);
    }
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    data->DisplayPos = V(-m.marginTopLeft);
    m.gl->Draw(*data);
}
