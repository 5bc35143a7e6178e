#include "app/window/UiDraw.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/host/Gl.h"
#include "app/window/CoverAd.h"
#include "app/window/UiDrawLayout.h"
#include "app/window/UiGl.h"
#include "platform/ads/Ads.h"
#include "platform/content/Assets.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/media/Picture.h"
#include "platform/media/UI.h"
#include "player/FlashFade.h"

namespace {

// Every size the game's texts use is near one of these; others scale the nearest larger one.
const float kFontSizes[] = {14, 18, 24, 30, 36, 48, 60, 80, 100, 140};
// Above this size only ASCII and the game's signs are kept, so the atlas stays small.
constexpr float kFullRangeLimit = 48;
constexpr int kMaxPointers = 11;

ImU32 Col(dw::Color c, float alpha = 1) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

ImVec2 V(dw::Vec2 p) { return {p.x, p.y}; }

bool IsTouchControl(const dw::SceneObject& o) { return o.Get<dw::TouchStick>() || o.Get<dw::TouchButton>(); }

dw::Color Times(dw::Color a, dw::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A pressed and hovered look over a control's rectangle.
void Feedback(ImDrawList* dl, const PixelRect& r, bool pressed, bool hover, bool interactable) {
    if (!interactable) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(40, 40, 40, 110));
    else if (pressed) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(0, 0, 0, 70));
    else if (hover) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 28));
}

}  // namespace

struct UiDraw::Impl {
    std::vector<float> sizes;
    std::vector<ImFont*> fonts;
    ImVector<ImWchar> fullRanges, signRanges;
    bool imguiReady = false;
    std::unique_ptr<UiGl> gl;

    SDL_Window* window = nullptr;
    dw::Vec2 hover{0};
    bool hoverInside = false;
    float screenHeight = 720;
    float listBottom = 720;  // an open list stays above this: the banner at the bottom
    float pixelScale = 1;  // framebuffer pixels per game-screen pixel
    dw::Handle<dw::Dropdown> openDropdown;
    bool touchControlsShown = false;
    const dw::UiControl* focus = nullptr;
    std::string frameRate;
    std::string notice;
    std::string coverLine;
    std::vector<Caption> captions;
    float textScale = 1;
    float flashStrength = 1;

    std::map<std::string, GLuint> textures;        // by picture path; 0 when it would not load
    std::map<std::string, bool> missingPictures;   // names that name no picture asset
    int systemCursorShown = -1;

    ~Impl() {
        for (auto& [path, tex] : textures)
            if (tex) glDeleteTextures(1, &tex);
        if (imguiReady) {
            gl.reset();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
    }

    void LoadFonts(const std::string& fontPath);
    ImFont* FontFor(float size) const { return fonts[PickFontSize(sizes, size * pixelScale)]; }
    float LineWidth(const std::string& line, float size) const {
        return FontFor(size)->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
    }
    void Text(ImDrawList* dl, const std::string& text, float size, dw::Color color,
              dw::TextAlignment alignment, const PixelRect& box, bool wrap);
    const dw::Picture* PictureNamed(const std::string& name);
    GLuint TextureOf(const dw::Picture& picture);
    void DrawPicture(ImDrawList* dl, const dw::Picture& picture, dw::Color tint, const PixelRect& r);
    bool Pressed(const dw::UiWorld& ui, const dw::UiControl* c) const {
        for (int p = 0; p < kMaxPointers; ++p)
            if (ui.Captured(p) == c) return true;
        return false;
    }
    void DrawObject(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& o);
    void DrawTree(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (!touchControlsShown && IsTouchControl(o)) return;
        DrawObject(dl, ui, o);
        for (const auto& child : o.children()) DrawTree(dl, ui, *child);
    }
    void DrawDropdownList(ImDrawList* dl, const dw::UiWorld& ui);
    void DrawCaption(ImDrawList* dl, const Caption& c, dw::Vec2 screen);
    float ListBottom(dw::Engine& engine, dw::Vec2 screen) const;
    void DrawAds(ImDrawList* dl, dw::Engine& engine, dw::Vec2 screen);
    void FullScreenAd(ImDrawList* dl, dw::Vec2 screen, const char* title, const char* line);
    void DrawCursor(ImDrawList* dl, dw::Engine& engine);
};

void UiDraw::Impl::LoadFonts(const std::string& fontPath) {
    ImGuiIO& io = ImGui::GetIO();
    const ImWchar signs[] = {0x00D7, 0x00D7, 0x2022, 0x2022, 0x2026, 0x2026, 0x2190, 0x2193,
                             0x221E, 0x221E, 0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x2715, 0x2715, 0};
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
    for (float size : kFontSizes) {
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

void UiDraw::Impl::Text(ImDrawList* dl, const std::string& text, float size, dw::Color color,
                        dw::TextAlignment alignment, const PixelRect& box, bool wrap) {
    if (text.empty() || size <= 0 || color.a <= 0) return;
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
    for (size_t i = 0; i < lines.size(); ++i) {
        const ImVec2 p{std::round(at[i].x), std::round(at[i].y)};
        if (shadow)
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
    const PixelRect r = ToPixels(ui.RectOf(*placement), screenHeight);
    const bool hasImage = o.Get<dw::Image>() || o.Get<dw::RawImage>();
    const bool hovered = hoverInside && r.Contains(hover);

    for (const auto& c : o.components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (const auto* image = dynamic_cast<const dw::Image*>(c.get())) {
            const float alpha = o.Get<FlashFade>() ? flashStrength : 1;
            if (const dw::Picture* p = PictureNamed(image->picture)) DrawPicture(dl, *p, image->color, r);
            else dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(image->color, alpha));
        } else if (const auto* raw = dynamic_cast<const dw::RawImage*>(c.get())) {
            const dw::Picture* p = raw->picture ? raw->picture.get() : PictureNamed(raw->pictureName);
            if (p) DrawPicture(dl, *p, raw->color, r);
            else dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, Col(raw->color));
        } else if (const auto* button = dynamic_cast<const dw::Button*>(c.get())) {
            if (!hasImage) {
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(45, 50, 62, 235), 6);
                dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 60), 6);
            }
            Feedback(dl, r, Pressed(ui, button), hovered, button->interactable);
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
            Feedback(dl, r, Pressed(ui, dropdown), hovered, dropdown->interactable);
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
    for (const dw::Text* t : o.GetAll<dw::Text>())
        if (t->IsActiveAndEnabled())
            Text(dl, t->text, static_cast<float>(t->fontSize) * textScale, t->color, t->alignment, r, true);
    if (focus && o.Get<dw::UiControl>() == focus)
        dl->AddRect({r.x0 - 4, r.y0 - 4}, {r.x1 + 4, r.y1 + 4}, IM_COL32(255, 215, 80, 255), 6, 0, 4);
}

void UiDraw::Impl::DrawCaption(ImDrawList* dl, const Caption& c, dw::Vec2 screen) {
    if (c.text.empty() || c.color.a <= 0) return;
    const float size = c.size * textScale;
    float wide = 0;
    int lines = 0;
    for (size_t at = 0; at != std::string::npos; ++lines) {
        const size_t end = c.text.find('\n', at);
        wide = std::max(wide, LineWidth(c.text.substr(at, end == std::string::npos ? end : end - at), size));
        at = end == std::string::npos ? end : end + 1;
    }
    const float high = std::round(size * 1.08f) * static_cast<float>(lines);
    const float cy = screen.y * c.centreY;
    const PixelRect box{screen.x / 2 - wide / 2 - size * 0.6f, cy - high / 2 - size * 0.35f,
                        screen.x / 2 + wide / 2 + size * 0.6f, cy + high / 2 + size * 0.35f};
    if (c.panel)
        dl->AddRectFilled({box.x0, box.y0}, {box.x1, box.y1}, Col({0.04f, 0.04f, 0.06f, 0.72f}, c.color.a), 8);
    Text(dl, c.text, size, c.color, dw::TextAlignment::MiddleCenter, box, false);
}

float UiDraw::Impl::ListBottom(dw::Engine& engine, dw::Vec2 screen) const {
    float bottom = screen.y;
    if (auto* ads = engine.system<dw::AdServices>())
        if (dw::LocalAdUnitService* units = ads->localAdUnits())
            for (const auto& banner : units->banners())
                if (banner->visible()) {
                    const PixelRect r = BannerRect(banner->position(), banner->size(), screen);
                    if (r.y0 > screen.y / 2) bottom = std::min(bottom, r.y0);
                }
    return bottom;
}

void UiDraw::Impl::DrawDropdownList(ImDrawList* dl, const dw::UiWorld& ui) {
    dw::Dropdown* d = openDropdown.get();
    if (!d || !d->IsActiveAndEnabled() || !d->placement()) {
        openDropdown.reset();
        return;
    }
    const PixelRect r = ToPixels(ui.RectOf(*d->placement()), screenHeight);
    const auto rows = DropdownOptionRects(r, d->options().size(), listBottom);
    const float size = std::clamp(r.height() * 0.5f, 14.0f, 36.0f);
    if (rows.empty()) return;
    dl->AddRectFilled({rows.front().x0, rows.front().y0}, {rows.back().x1, rows.back().y1},
                      IM_COL32(28, 30, 38, 255), 4);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PixelRect& row = rows[i];
        if (static_cast<int>(i) == d->value())
            dl->AddRectFilled({row.x0, row.y0}, {row.x1, row.y1}, IM_COL32(214, 84, 48, 200));
        else if (hoverInside && row.Contains(hover))
            dl->AddRectFilled({row.x0, row.y0}, {row.x1, row.y1}, IM_COL32(255, 255, 255, 40));
        PixelRect caption = row;
        caption.x0 += size * 0.6f;
        Text(dl, d->options()[i], size, {0.95f, 0.95f, 0.95f, 1}, dw::TextAlignment::MiddleLeft,
             caption, false);
    }
    dl->AddRect({rows.front().x0, rows.front().y0}, {rows.back().x1, rows.back().y1},
                IM_COL32(255, 255, 255, 80), 4);
}

void UiDraw::Impl::FullScreenAd(ImDrawList* dl, dw::Vec2 screen, const char* title, const char* line) {
    dl->AddRectFilledMultiColor({0, 0}, V(screen), IM_COL32(70, 8, 8, 250), IM_COL32(70, 8, 8, 250),
                                IM_COL32(8, 8, 12, 250), IM_COL32(8, 8, 12, 250));
    const PixelRect all{0, 0, screen.x, screen.y};
    PixelRect upper = all, lower = all;
    upper.y1 = screen.y * 0.55f;
    lower.y0 = screen.y * 0.58f;
    Text(dl, title, 100, {0.95f, 0.2f, 0.15f, 1}, dw::TextAlignment::LowerCenter, upper, false);
    Text(dl, line, 30, {0.9f, 0.9f, 0.9f, 1}, dw::TextAlignment::UpperCenter, lower, true);
    PixelRect tag{16, screen.y - 40, 200, screen.y - 12};
    Text(dl, "House ad", 18, {1, 1, 1, 0.5f}, dw::TextAlignment::MiddleLeft, tag, false);
    const PixelRect close = FullScreenCloseRect(screen);
    const bool hot = hoverInside && close.Contains(hover);
    dl->AddCircleFilled(V(close.centre()), close.width() * 0.5f,
                        hot ? IM_COL32(255, 255, 255, 90) : IM_COL32(255, 255, 255, 40), 32);
    Text(dl, "\u2715", close.height() * 0.6f, {1, 1, 1, 1}, dw::TextAlignment::MiddleCenter, close, false);
}

void UiDraw::Impl::DrawAds(ImDrawList* dl, dw::Engine& engine, dw::Vec2 screen) {
    auto* ads = engine.system<dw::AdServices>();
    if (!ads) return;
    if (dw::LocalAdUnitService* units = ads->localAdUnits()) {
        for (const auto& banner : units->banners()) {
            if (!banner->visible()) continue;
            const PixelRect r = BannerRect(banner->position(), banner->size(), screen);
            dl->AddRectFilledMultiColor({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(120, 16, 12, 245),
                                        IM_COL32(30, 8, 8, 245), IM_COL32(30, 8, 8, 245),
                                        IM_COL32(120, 16, 12, 245));
            dl->AddRect({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 210, 120, 160));
            PixelRect left = r, right = r;
            left.x0 += 10;
            right.x0 = r.x0 + r.width() * 0.42f;
            right.x1 -= 8;
            const float big = std::clamp(r.height() * 0.48f, 14.0f, 36.0f);
            Text(dl, "DEADWAVE", big, {1, 0.85f, 0.5f, 1}, dw::TextAlignment::MiddleLeft, left, false);
            // The slogan's two sentences on a line each, shrunk to fit a narrow banner.
            const float small = std::max(14.0f, big * 0.6f);
            const float wide = std::max(LineWidth("Three arenas.", small), LineWidth("Endless waves.", small));
            Text(dl, "Three arenas.\nEndless waves.", FitLineSize(small, wide, right.width(), 9),
                 {1, 1, 1, 0.9f}, dw::TextAlignment::MiddleRight, right, false);
            if (hoverInside && r.Contains(hover))
                dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 25));
        }
    }
    if (CoverAdShown(engine) != CoverAdKind::None) FullScreenAd(dl, screen, "DEADWAVE", coverLine.c_str());
}

void UiDraw::Impl::DrawCursor(ImDrawList* dl, dw::Engine& engine) {
    const dw::Cursor* cursor = engine.system<dw::Cursor>();
    bool system = true;
    if (cursor && !cursor->visible) {
        system = false;
    } else if (cursor && cursor->HasImage()) {
        system = false;
        const dw::Picture* p = cursor->image() ? cursor->image().get() : PictureNamed(cursor->imageName());
        const dw::Vec2 at = hover - cursor->hotspot();
        if (!hoverInside) {
        } else if (p && !p->isImageFile && p->label.empty()) {
            // A described picture is only a colour: an arrow of that colour, its tip on the
            // hot spot, reads as a pointer where a filled square would not.
            const auto outline = CursorArrowOutline(
                {at.x, at.y, at.x + static_cast<float>(p->width), at.y + static_cast<float>(p->height)});
            std::vector<ImVec2> pts;
            for (const dw::Vec2& q : outline) pts.push_back(V(q));
            const ImVec2 head[] = {pts[0], pts[1], pts[6]};
            const dw::Color fill{p->color.r, p->color.g, p->color.b, 1};
            dl->AddConvexPolyFilled(head, 3, Col(fill));
            dl->AddConvexPolyFilled(pts.data() + 2, 4, Col(fill));
            dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), IM_COL32(20, 20, 20, 230),
                            ImDrawFlags_Closed, 1.5f);
        } else if (p) {
            DrawPicture(dl, *p, {1, 1, 1, 1},
                        {at.x, at.y, at.x + static_cast<float>(p->width), at.y + static_cast<float>(p->height)});
        } else {
            // A name with no picture behind it: a crosshair, centred on the pointer.
            const ImVec2 c = V(hover);
            dl->AddCircle(c, 11, IM_COL32(255, 255, 255, 230), 24, 2);
            dl->AddLine({c.x - 16, c.y}, {c.x - 5, c.y}, IM_COL32(255, 255, 255, 230), 2);
            dl->AddLine({c.x + 5, c.y}, {c.x + 16, c.y}, IM_COL32(255, 255, 255, 230), 2);
            dl->AddLine({c.x, c.y - 16}, {c.x, c.y - 5}, IM_COL32(255, 255, 255, 230), 2);
            dl->AddLine({c.x, c.y + 5}, {c.x, c.y + 16}, IM_COL32(255, 255, 255, 230), 2);
        }
    }
    if (static_cast<int>(system) != systemCursorShown) {
        SDL_ShowCursor(system ? SDL_ENABLE : SDL_DISABLE);
        systemCursorShown = system;
    }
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
    impl_->LoadFonts(fontPath);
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

    // A full-screen ad covers everything: only its close button answers.
    if (CoverAdShown(engine) != CoverAdKind::None) {
        if (FullScreenCloseRect(screen).Contains(p)) CloseCoverAd(engine);
        return true;
    }
    // Any press closes an open list; on a row it also chooses that option.
    if (dw::Dropdown* d = m.openDropdown.get()) {
        m.openDropdown.reset();
        if (d->IsActiveAndEnabled() && d->placement()) {
            const PixelRect r = ToPixels(ui->RectOf(*d->placement()), m.screenHeight);
            const int row = RowAt(DropdownOptionRects(r, d->options().size(), m.ListBottom(engine, screen)), p);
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

void UiDraw::Draw(dw::Engine& engine) {
    Impl& m = *impl_;
    ImGui_ImplSDL2_NewFrame();
    // Everything is drawn in game-screen pixels; the framebuffer scale maps them onto the
    // window (ScreenFit), so the interface scales with it.
    auto* ui = engine.system<dw::UiWorld>();
    if (ui) {
        ImGuiIO& io = ImGui::GetIO();
        const dw::Vec2 screen = ui->screenSize();
        int fw = 0, fh = 0;
        dw::gl::DrawableSize(m.window, fw, fh);
        if (fw > 0 && fh > 0 && screen.x >= 1 && screen.y >= 1) {
            io.DisplaySize = V(screen);
            io.DisplayFramebufferScale = {static_cast<float>(fw) / screen.x, static_cast<float>(fh) / screen.y};
            m.pixelScale = io.DisplayFramebufferScale.y;
        }
    }
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    if (ui) {
        const dw::Vec2 screen = ui->screenSize();
        m.screenHeight = screen.y;
        for (const dw::Canvas* canvas : ui->CanvasesInDrawOrder()) m.DrawTree(dl, *ui, canvas->object());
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
        m.DrawCursor(top, engine);
    }
    ImGui::Render();
    m.gl->Draw(*ImGui::GetDrawData());
}
