#pragma once
// The interface drawing's own parts, shared by its files: UiDraw.cpp (fonts, the frame's order,
// the settings), UiDrawText.cpp (texts and their measures), UiDrawObjects.cpp (the canvases'
// objects and their pictures), UiDrawPointer.cpp (presses and hover), UiDrawOverlays.cpp
// (dropdown lists, house ads, the cursor, prompts), UiDrawArt.cpp (the game's looks: panels,
// buttons, tabs, the map's card, the menu's backdrop) and UiDrawHud.cpp (the HUD's clusters,
// bars and icons). Only these files include it.
#include "app/window/UiDraw.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/host/Gl.h"
#include "app/window/CoverAd.h"
#include "app/window/TouchTargets.h"
#include "app/window/UiDrawLayout.h"
#include "app/window/UiGl.h"
#include "match/FloatingEnemyScore.h"
#include "platform/ads/Ads.h"
#include "platform/content/Assets.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/media/Picture.h"
#include "platform/media/UI.h"
#include "player/FlashFade.h"

namespace uidraw {

constexpr int kMaxPointers = 11;

inline ImU32 Col(dw::Color c, float alpha = 1) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

inline ImVec2 V(dw::Vec2 p) { return {p.x, p.y}; }

inline bool IsTouchControl(const dw::SceneObject& o) { return o.Get<dw::TouchStick>() || o.Get<dw::TouchButton>(); }

inline dw::Color Scaled(dw::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

inline dw::Color Times(dw::Color a, dw::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The game's accent, along the top of every panel and under the selected tab, and the fill of
// the HUD's panels.
constexpr dw::Color kAccent{0.80f, 0.22f, 0.15f, 0.92f};
constexpr dw::Color kHudPanel{0.06f, 0.07f, 0.09f, 0.72f};

// A pressed and hovered look over a control's rectangle.
inline void Feedback(ImDrawList* dl, const PixelRect& r, bool pressed, bool hover, bool interactable) {
    if (!interactable) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(40, 40, 40, 110));
    else if (pressed) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(0, 0, 0, 70));
    else if (hover) dl->AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, IM_COL32(255, 255, 255, 28));
}

}  // namespace uidraw


using namespace uidraw;

struct UiDraw::Impl {
    std::vector<float> sizes;
    std::vector<ImFont*> fonts;
    std::vector<float> displaySizes;  // the display face's, for titles, buttons and the HUD
    std::vector<ImFont*> displayFonts;
    ImVector<ImWchar> fullRanges, signRanges;
    std::string fontPath;
    bool haveDisplayFonts = false;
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
    float tapSide = 0;
    float minText = 0;
    dw::Vec2 marginTopLeft{0}, marginBottomRight{0};
    std::string promptTitle, promptLine;
    std::string weaponName;  // the weapon in the player's hand, for its icon
    const dw::SceneObject* hudObject = nullptr;  // the HUD drawn this frame, and its clusters' panels
    std::vector<PixelRect> hudPanels;
    std::vector<std::pair<const dw::SceneObject*, float>> hudRaise;  // lines drawn higher, closing empty rows
    float hudBottom = 0;     // where the HUD's panels end this frame; score popups stay below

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

    // The text face at its first `count` sizes.
    void LoadFonts(const std::string& fontPath, size_t count);
    void LoadDisplayFonts(const std::string& fontPath, const std::string& signsPath);
    size_t TextSizesFor(float scale) const;
    // The fonts (and the atlas's texture) made, or made again, for a screen of `scale`
    // framebuffer pixels per game-screen pixel; nothing when those made already serve it.
    void EnsureFonts(float scale);
    // Framebuffer pixels per game-screen pixel now (0 before the window has a size), and the
    // whole screen's size in game-screen pixels.
    float ScreenScale(const dw::UiWorld& ui, ImVec2* display) const;
    // The display face from this size up, when it loaded.
    static constexpr float kDisplayFrom = 26;
    ImFont* FontFor(float size) const {
        if (size >= kDisplayFrom && !displayFonts.empty())
            return displayFonts[PickFontSize(displaySizes, size * pixelScale)];
        return fonts[PickFontSize(sizes, size * pixelScale)];
    }
    float LineWidth(const std::string& line, float size) const {
        return FontFor(size)->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
    }
    void Text(ImDrawList* dl, const std::string& text, float size, dw::Color color,
              dw::TextAlignment alignment, const PixelRect& box, bool wrap, bool outline = false);
    // Where a one-line text stands in `box` as Text draws it: across its advance, and down from
    // the top of the digits to the baseline (with `ink`, the extent of its own glyphs instead).
    PixelRect TextExtent(const dw::Text& t, const PixelRect& box, bool ink = false) const;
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
        if (&o == hudObject) HudFrames(dl);
        DrawObject(dl, ui, o);
        // Score popups first, under the rest of the interface: under the HUD's panels, and
        // under the pause screen that stopped them.
        for (const auto& child : o.children())
            if (child->Get<FloatingEnemyScore>()) DrawTree(dl, ui, *child);
        for (const auto& child : o.children()) {
            if (child->Get<FloatingEnemyScore>()) continue;
            DrawTree(dl, ui, *child);
            if (child->name() == "Blocker") ScreenCard(dl, ui, o);
        }
    }
    void DrawDropdownList(ImDrawList* dl, const dw::UiWorld& ui);
    void DrawCaption(ImDrawList* dl, const Caption& c, dw::Vec2 screen);
    float ListBottom(dw::Engine& engine, dw::Vec2 screen) const;
    void DrawAds(ImDrawList* dl, dw::Engine& engine, dw::Vec2 screen);
    void FullScreenAd(ImDrawList* dl, dw::Vec2 screen, const char* title, const char* line);
    void DrawCursor(ImDrawList* dl, dw::Engine& engine);
    void DrawPrompt(ImDrawList* dl, dw::Vec2 screen);

    // The game's looks (UiDrawArt.cpp).
    void Panel(ImDrawList* dl, const PixelRect& r, dw::Color color);
    void ButtonFace(ImDrawList* dl, const PixelRect& r, dw::Color color, bool pressed, bool hover, bool enabled);
    // A menu's tab: lit in the accent with a bar under it while its page shows.
    void TabFace(ImDrawList* dl, const PixelRect& r, bool selected, bool pressed, bool hover);
    // The pause and game-over screens: their title, lines and buttons on one panel, over the
    // screen's blocker. Nothing for other screens.
    void ScreenCard(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& screen);
    // A drawn picture on a card: shadow, face, frame and corner marks round it.
    void PictureCard(ImDrawList* dl, const PixelRect& r);
    void MenuBackdrop(ImDrawList* dl, dw::Vec2 screen);
    // The touch controls: a stick's base and knob, a round button ringed in its colour.
    void TouchStickFace(ImDrawList* dl, dw::Vec2 centre, dw::Vec2 knob, float radius, bool dragging);
    void TouchButtonFace(ImDrawList* dl, const PixelRect& r, dw::Color color, bool held);
    // The HUD (UiDrawHud.cpp): its clusters measured for the frame, their panels, and what goes
    // beside its texts.
    void LayOutHud(const dw::UiWorld& ui);
    void HudFrames(ImDrawList* dl);
    void HudExtras(ImDrawList* dl, const dw::SceneObject& o, const PixelRect& r, const dw::Text& t);
    PixelRect HealthBarRect(const PixelRect& line, const dw::Text& t) const;
    PixelRect WeaponIconRect(const PixelRect& line, const dw::Text& t) const;
};
