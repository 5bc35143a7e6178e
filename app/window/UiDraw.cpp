#include <stb_image.h>

#include "app/window/UiDrawImpl.h"
#include "match/FloatingEnemyScore.h"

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

void UiDraw::Impl::Text(ImDrawList* dl, const std::string& text, float size, dw::Color color,
                        dw::TextAlignment alignment, const PixelRect& box, bool wrap, bool outline) {
    if (text.empty() || size <= 0 || color.a <= 0) return;
    size = std::max(size, minText);
    // The font rasterised nearest the size the text has on the framebuffer, so that a scaled
    // interface stays sharp.
    ImFont* font = FontFor(size);
    const float scale = size / font->FontSize;
    // Lines: at each newline, and where a word would cross the box's right edge.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    for (bool more = true; more;) {
        const char* lineEnd = std::find(s, end, '\n');
        more = lineEnd != end;
        const char* seg = s;
        do {
            const char* cut = lineEnd;
            if (wrap && box.width() > 0 && seg < lineEnd)
                cut = font->CalcWordWrapPositionA(scale, seg, lineEnd, box.width());
            if (cut <= seg) cut = std::min(lineEnd, seg + 1);
            if (cut < lineEnd)  // a character cut in half would draw as a stray glyph
                while (cut < lineEnd && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;
            lines.emplace_back(seg, cut);
            seg = cut;
            while (seg < lineEnd && *seg == ' ') ++seg;
        } while (seg < lineEnd);
        if (more) s = lineEnd + 1;
    }
    std::vector<float> widths;
    for (auto [a, b] : lines) {
        while (b > a && b[-1] == ' ') --b;
        widths.push_back(font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x);
    }
    const float lineHeight = std::round(size * 1.08f);
    const std::vector<dw::Vec2> at = LayoutTextLines(alignment, box, widths, lineHeight);
    // Light texts get a soft drop shadow, so they stay readable over a bright arena.
    const bool shadow = 0.3f * color.r + 0.6f * color.g + 0.1f * color.b > 0.4f;
    const float drop = std::clamp(size * 0.05f, 1.0f, 2.5f);
    // Over the scene a light text gets a dark outline all round instead.
    const float ring = std::clamp(size * 0.045f, 1.2f, 3.0f);
    // Four copies on the diagonals read as a ring and cost half of eight on a software renderer.
    const ImVec2 around[] = {{-ring, -ring}, {ring, -ring}, {-ring, ring}, {ring, ring}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const ImVec2 p{std::round(at[i].x), std::round(at[i].y)};
        if (shadow && outline) {
            for (const ImVec2& d : around)
                dl->AddText(font, size, {p.x + d.x, p.y + d.y}, Col({0.02f, 0.02f, 0.03f, 0.85f * color.a}),
                            lines[i].first, lines[i].second);
        } else if (shadow)
            dl->AddText(font, size, {p.x + drop, p.y + drop}, Col({0, 0, 0, 0.55f * color.a}),
                        lines[i].first, lines[i].second);
        dl->AddText(font, size, p, Col(color), lines[i].first, lines[i].second);
    }
}

const dw::Picture* UiDraw::Impl::PictureNamed(const std::string& name) {
    if (name.empty() || missingPictures.count(name)) return nullptr;
    std::string error;
    auto p = dw::Assets::Load<dw::Picture>(name, error);
    if (!p) {
        missingPictures[name] = true;
        dw::Log::Write("ui: picture \"" + name + "\": " + error);
        return nullptr;
    }
    // The asset cache keeps it alive for the run.
    return p.get();
}

GLuint UiDraw::Impl::TextureOf(const dw::Picture& picture) {
    auto it = textures.find(picture.path);
    if (it != textures.end()) return it->second;
    GLuint tex = 0;
    int w = 0, h = 0, n = 0;
    const std::string file = dw::Assets::FullPath(picture.path);
    if (unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
    } else {
        dw::Log::Write("ui: cannot decode " + file);
    }
    textures[picture.path] = tex;
    return tex;
}

void UiDraw::Impl::DrawPicture(ImDrawList* dl, const dw::Picture& picture, dw::Color tint,
                               const PixelRect& r) {
    if (picture.isImageFile) {
        if (GLuint tex = TextureOf(picture)) {
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), {r.x0, r.y0},
                         {r.x1, r.y1}, {0, 0}, {1, 1}, Col(tint));
            return;
        }
    }
    const dw::Color fill = Times(picture.color, tint);
    dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(fill));
    if (!picture.label.empty()) {
        const float lum = 0.3f * fill.r + 0.6f * fill.g + 0.1f * fill.b;
        const dw::Color ink = lum > 0.55f ? dw::Color{0.05f, 0.05f, 0.05f, tint.a}
                                          : dw::Color{1, 1, 1, tint.a};
        Text(dl, picture.label, std::clamp(r.height() * 0.25f, 14.0f, 48.0f), ink,
             dw::TextAlignment::MiddleCenter, r, true);
    }
}

void UiDraw::Impl::DrawObject(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& o) {
    const dw::RectPlacement* placement = o.Get<dw::RectPlacement>();
    if (!placement || !placement->IsActiveAndEnabled()) return;
    PixelRect r = ToPixels(ui.RectOf(*placement), screenHeight);
    // A score popup rising into the HUD's lines is held below them.
    if (o.Get<FloatingEnemyScore>() && r.y0 < hudBottom) {
        const float down = hudBottom - r.y0;
        r.y0 += down, r.y1 += down;
    }
    const bool hasImage = o.Get<dw::Image>() || o.Get<dw::RawImage>();
    const bool hovered = hoverInside && r.Contains(hover);
    const dw::UiControl* control = o.Get<dw::UiControl>();
    const bool blocker = r.width() >= 2000 && r.height() >= 2000;

    for (const auto& c : o.components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* image = dynamic_cast<const dw::Image*>(c.get())) {
            const float alpha = o.Get<FlashFade>() ? flashStrength : 1;
            const bool slider = dynamic_cast<const dw::Slider*>(control) != nullptr;
            if (const dw::Picture* p = PictureNamed(image->picture)) {
                DrawPicture(dl, *p, image->color, r);
            } else if (control && !blocker && !slider && !IsTouchControl(o)) {
                // A control's face, as a game's button: lit, pressed, greyed.
                ButtonFace(dl, r, image->color, Pressed(ui, control), hovered, control->interactable);
            } else if (o.Get<dw::TouchStick>()) {
                // A stick is its ring and knob, drawn below; no square behind them.
            } else if (const auto* touch = o.Get<dw::TouchButton>()) {
                const float radius = std::min(r.width(), r.height()) * 0.5f;
                const dw::Color face = Scaled(image->color, touch->held() ? 1.35f : 1.0f);
                dl->AddCircleFilled(V(r.centre()), radius, Col(face, 0.8f), 40);
                dl->AddCircle(V(r.centre()), radius, IM_COL32(255, 255, 255, 130), 40, 3);
            } else if (slider) {
                // The slider draws its own track.
            } else if (!control && !blocker && r.width() >= 200 && r.height() >= 150 && !o.Get<FlashFade>()) {
                Panel(dl, r, image->color);
            } else {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(image->color, alpha));
            }
        } else if (const auto* raw = dynamic_cast<const dw::RawImage*>(c.get())) {
            const dw::Picture* p = raw->picture ? raw->picture.get() : PictureNamed(raw->pictureName);
            if (p) DrawPicture(dl, *p, raw->color, r);
            else dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(raw->color));
        } else if (const auto* button = dynamic_cast<const dw::Button*>(c.get())) {
            if (!hasImage) {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(45, 50, 62, 235), 6);
                dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 60), 6);
            }
            if (!o.Get<dw::Image>() || blocker) Feedback(dl, r, Pressed(ui, button), hovered, button->interactable);
        } else if (const auto* slider = dynamic_cast<const dw::Slider*>(c.get())) {
            const float cy = r.centre().y;
            const float track = std::clamp(r.height() * 0.25f, 4.0f, 12.0f);
            const float hx = SliderHandleX(r, slider->normalizedValue());
            dl->AddRectFilled({r.x0, cy - track / 2}, {r.x1, cy + track / 2}, IM_COL32(20, 20, 26, 210),
                              track / 2);
            dl->AddRectFilled({r.x0, cy - track / 2}, {hx, cy + track / 2}, IM_COL32(214, 84, 48, 255),
                              track / 2);
            const float knob = std::clamp(r.height() * 0.45f, 8.0f, 22.0f);
            dl->AddCircleFilled({hx, cy}, knob, Pressed(ui, slider) ? IM_COL32(255, 220, 200, 255)
                                                                    : IM_COL32(240, 240, 240, 255));
            if (!slider->interactable) Feedback(dl, r, false, false, false);
        } else if (const auto* dropdown = dynamic_cast<const dw::Dropdown*>(c.get())) {
            if (!hasImage) {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(38, 41, 52, 240), 4);
                dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 70), 4);
            }
            const float size = std::clamp(r.height() * 0.5f, 14.0f, 36.0f);
            if (!dropdown->captionText) {
                PixelRect caption = r;
                caption.x0 += size * 0.6f;
                caption.x1 -= size * 1.6f;
                Text(dl, dropdown->shownText(), size, {0.95f, 0.95f, 0.95f, 1},
                     dw::TextAlignment::MiddleLeft, caption, false);
            }
            PixelRect arrow{r.x1 - size * 1.6f, r.y0, r.x1 - size * 0.4f, r.y1};
            Text(dl, openDropdown.get() == dropdown ? "\u25B2" : "\u25BC", size * 0.8f,
                 {0.95f, 0.95f, 0.95f, 0.9f}, dw::TextAlignment::MiddleCenter, arrow, false);
            if (!o.Get<dw::Image>()) Feedback(dl, r, Pressed(ui, dropdown), hovered, dropdown->interactable);
        } else if (const auto* stick = dynamic_cast<const dw::TouchStick*>(c.get())) {
            const float radius = std::max(stick->radius, 8.0f);
            const dw::Vec2 centre = r.centre();
            const dw::Vec2 knob = StickKnobCentre(r, {stick->Horizontal(), stick->Vertical()}, radius);
            const int a = stick->dragging() ? 90 : 55;
            dl->AddCircleFilled(V(centre), radius, IM_COL32(255, 255, 255, a / 3), 48);
            dl->AddCircle(V(centre), radius, IM_COL32(255, 255, 255, a + 40), 48, 3);
            dl->AddCircleFilled(V(knob), radius * 0.42f, IM_COL32(255, 255, 255, a + 70), 32);
        } else if (const auto* touch = dynamic_cast<const dw::TouchButton*>(c.get())) {
            if (!hasImage) {
                const float radius = std::min(r.width(), r.height()) * 0.5f;
                dl->AddCircleFilled(V(r.centre()), radius,
                                    touch->held() ? IM_COL32(255, 255, 255, 120) : IM_COL32(255, 255, 255, 50), 40);
                dl->AddCircle(V(r.centre()), radius, IM_COL32(255, 255, 255, 140), 40, 2);
            } else if (touch->held()) {
                Feedback(dl, r, true, false, true);
            }
        }
    }
    // Texts over their object's own fill.
    const dw::SceneObject* parent = o.parent();
    const bool overScene = !hasImage && !(parent && (parent->Get<dw::Image>() || parent->Get<dw::RawImage>()));
    for (const dw::Text* t : o.GetAll<dw::Text>())
        if (t->IsActiveAndEnabled()) {
            Text(dl, t->text, static_cast<float>(t->fontSize) * textScale, t->color, t->alignment, r, true, overScene);
            HudExtras(dl, o, r, *t);
        }
    if (focus && o.Get<dw::UiControl>() == focus)
        dl->AddRect({r.x0 - 4, r.y0 - 4}, {r.x1 + 4, r.y1 + 4}, IM_COL32(255, 215, 80, 255), 6, 0, 4);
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

bool UiDraw::PointerDown(dw::Engine& engine, int pointer, dw::Vec2 p) {
    Impl& m = *impl_;
    auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return false;
    m.screenHeight = ui->screenSize().y;
    const dw::Vec2 screen = ui->screenSize();
    if (!m.promptTitle.empty()) return true;

    // A full-screen ad covers everything: only its close button answers.
    if (CoverAdShown(engine) != CoverAdKind::None) {
        if (FullScreenCloseRect(screen, m.tapSide).Contains(p)) CloseCoverAd(engine);
        return true;
    }
    // Any press closes an open list; on a row it also chooses that option.
    if (dw::Dropdown* d = m.openDropdown.get()) {
        m.openDropdown.reset();
        if (d->IsActiveAndEnabled() && d->placement()) {
            const PixelRect r = ToPixels(ui->RectOf(*d->placement()), m.screenHeight);
            const int row = RowAt(DropdownOptionRects(r, d->options().size(), m.ListBottom(engine, screen), m.tapSide), p);
            if (row >= 0) d->SetValue(row);
        }
        return true;
    }
    if (auto* ads = engine.system<dw::AdServices>())
        if (dw::LocalAdUnitService* units = ads->localAdUnits())
            for (const auto& banner : units->banners())
                if (banner->visible() && BannerRect(banner->position(), banner->size(), screen).Contains(p)) {
                    banner->Open();
                    return true;
                }
    // A finger that misses a control by less than a fingertip presses it.
    if (pointer != 0 && m.tapSide > 0) p = TouchPressPoint(*ui, m.tapSide, p);
    const dw::Vec2 at = FlipY(p, m.screenHeight);
    if (pointer == 0)
        if (const dw::UiControl* c = ui->ControlAt<dw::UiControl>(at); c && IsTouchControl(c->object())) return false;
    return ui->PointerDown(pointer, at);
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

void UiDraw::PointerMove(dw::Engine& engine, int pointer, dw::Vec2 p) {
    if (auto* ui = engine.system<dw::UiWorld>()) ui->PointerMove(pointer, FlipY(p, ui->screenSize().y));
}

void UiDraw::PointerUp(dw::Engine& engine, int pointer, dw::Vec2 p) {
    auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return;
    const dw::Vec2 at = FlipY(p, ui->screenSize().y);
    dw::UiControl* pressed = ui->Captured(pointer);
    ui->PointerUp(pointer, at);
    // A click on a dropdown opens its list.
    auto* d = dynamic_cast<dw::Dropdown*>(pressed);
    if (d && d->interactable && d->IsActiveAndEnabled() && d->placement() &&
        ui->RectOf(*d->placement()).Contains(at))
        impl_->openDropdown = d;
}

void UiDraw::SetHover(dw::Vec2 p, bool inside) {
    impl_->hover = p;
    impl_->hoverInside = inside;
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
        m.hudBottom = m.HudBottom(*ui);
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
