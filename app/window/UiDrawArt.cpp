// The interface's looks as a game's: framed panels, buttons with a face that lights under the
// pointer and sinks when pressed, the health bar beside the HP text, the weapon's and the
// grenade's icons beside their counts, and a backdrop behind the main menu. All drawn with
// ImGui's shapes, from the model's own rectangles and colours; the texts stay as the model says.
#include <cctype>
#include <string_view>

#include "app/window/UiDrawImpl.h"

namespace {

// The number in a text ("HP 64%" is 64), or -1 when it has none.
int NumberIn(std::string_view s) {
    int n = -1;
    for (char ch : s) {
        if (std::isdigit(static_cast<unsigned char>(ch))) n = (n < 0 ? 0 : n * 10) + (ch - '0');
        else if (n >= 0) break;
    }
    return n;
}

// A weapon's silhouette in a box, pointing right: a body, a barrel and a grip, sized by kind.
void WeaponIcon(ImDrawList* dl, const PixelRect& r, std::string_view name, ImU32 ink, ImU32 edge) {
    const float w = r.width(), h = r.height();
    auto box = [&](float x0, float y0, float x1, float y1) {
        const ImVec2 a{r.x0 + x0 * w, r.y0 + y0 * h}, b{r.x0 + x1 * w, r.y0 + y1 * h};
        dl->AddRectFilled(a, b, ink, 2);
        dl->AddRect(a, b, edge, 2, 0, 1.5f);
    };
    if (name == "Pistol") {
        box(0.30f, 0.30f, 0.80f, 0.48f);
        box(0.32f, 0.46f, 0.46f, 0.80f);
    } else if (name == "Shotgun") {
        box(0.02f, 0.36f, 0.98f, 0.48f);
        box(0.02f, 0.46f, 0.28f, 0.70f);
        box(0.50f, 0.48f, 0.66f, 0.58f);
    } else if (name == "Flamethrower") {
        box(0.10f, 0.34f, 0.80f, 0.52f);
        box(0.80f, 0.38f, 0.98f, 0.48f);
        dl->AddCircleFilled({r.x0 + 0.30f * w, r.y0 + 0.68f * h}, 0.16f * h, ink);
        dl->AddCircle({r.x0 + 0.30f * w, r.y0 + 0.68f * h}, 0.16f * h, edge, 16, 1.5f);
    } else if (name == "Rocket Launcher") {
        box(0.02f, 0.32f, 0.98f, 0.52f);
        box(0.40f, 0.52f, 0.50f, 0.74f);
        box(0.90f, 0.28f, 0.98f, 0.56f);
    } else {
        // The rifles and machine guns: a stock, a long body, a magazine; longer for the heavier.
        const bool heavy = name == "Heavy Machine Gun" || name == "Frenzy Gun";
        const bool long_ = heavy || name == "Marksman Rifle" || name == "Assault Rifle";
        const float end = long_ ? 0.98f : 0.82f;
        box(0.02f, 0.38f, 0.20f, 0.62f);
        box(0.18f, 0.34f, end, 0.50f);
        box(0.48f, 0.50f, 0.60f, heavy ? 0.86f : 0.76f);
        if (name == "Marksman Rifle") box(0.40f, 0.22f, 0.70f, 0.32f);
    }
}

void GrenadeIcon(ImDrawList* dl, dw::Vec2 c, float radius, ImU32 ink, ImU32 edge) {
    dl->AddCircleFilled({c.x, c.y + radius * 0.15f}, radius, ink, 24);
    dl->AddCircle({c.x, c.y + radius * 0.15f}, radius, edge, 24, 1.5f);
    dl->AddRectFilled({c.x - radius * 0.35f, c.y - radius * 1.15f}, {c.x + radius * 0.35f, c.y - radius * 0.7f}, ink, 2);
    dl->AddLine({c.x + radius * 0.3f, c.y - radius * 1.0f}, {c.x + radius * 1.0f, c.y - radius * 0.3f}, edge, 2.5f);
    // The segments of its shell.
    dl->AddLine({c.x - radius * 0.9f, c.y + radius * 0.15f}, {c.x + radius * 0.9f, c.y + radius * 0.15f}, edge, 1);
    dl->AddLine({c.x, c.y - radius * 0.75f}, {c.x, c.y + radius * 1.1f}, edge, 1);
}

}  // namespace

void UiDraw::Impl::Panel(ImDrawList* dl, const PixelRect& r, dw::Color color) {
    const ImVec2 a{r.x0, r.y0}, b{r.x1, r.y1};
    const dw::Color top = Scaled(color, 1.35f), bottom = Scaled(color, 0.8f);
    dl->AddRectFilled(a, b, Col(bottom), 12);
    dl->AddRectFilledMultiColor({r.x0 + 2, r.y0 + 2}, {r.x1 - 2, r.y0 + std::min(r.height() * 0.5f, 160.0f)}, Col(top, 0.5f),
                                Col(top, 0.5f), Col(bottom, 0), Col(bottom, 0));
    dl->AddRect(a, b, IM_COL32(255, 255, 255, 38), 12, 0, 2);
    // A red bar along the top edge: the game's accent.
    dl->AddRectFilled({r.x0 + 14, r.y0 - 2}, {r.x1 - 14, r.y0 + 3}, IM_COL32(200, 54, 36, 230), 2);
}

void UiDraw::Impl::ButtonFace(ImDrawList* dl, const PixelRect& r, dw::Color color, bool pressed, bool hover,
                              bool enabled) {
    float lift = hover && enabled && !pressed ? 1.18f : 1.0f;
    if (pressed) lift = 0.78f;
    if (!enabled) color = {0.3f, 0.3f, 0.3f, color.a};
    const float sink = pressed ? 2 : 0;
    const ImVec2 a{r.x0, r.y0 + sink}, b{r.x1, r.y1 + sink};
    // A shadow under it, then the face lit from above, its edge, and a highlight at the top.
    if (!pressed) dl->AddRectFilled({r.x0 + 1, r.y0 + 4}, {r.x1 + 1, r.y1 + 4}, IM_COL32(0, 0, 0, 90), 8);
    dl->AddRectFilled(a, b, Col(Scaled(color, 0.82f * lift)), 8);
    dl->AddRectFilledMultiColor({a.x + 2, a.y + 2}, {b.x - 2, a.y + r.height() * 0.5f}, Col(Scaled(color, 1.3f * lift)),
                                Col(Scaled(color, 1.3f * lift)), Col(Scaled(color, 1.0f * lift)),
                                Col(Scaled(color, 1.0f * lift)));
    dl->AddRect(a, b, hover && enabled ? IM_COL32(255, 226, 170, 150) : IM_COL32(255, 255, 255, 55), 8, 0, 2);
    dl->AddLine({a.x + 8, a.y + 2}, {b.x - 8, a.y + 2}, IM_COL32(255, 255, 255, 60), 1.5f);
}

float UiDraw::Impl::HudBottom(const dw::UiWorld& ui) const {
    float bottom = 0;
    for (const dw::Canvas* canvas : ui.CanvasesInDrawOrder()) {
        const dw::SceneObject* hud = canvas->object().FindChild("HUD");
        if (!hud || !hud->activeInHierarchy()) continue;
        for (const auto& line : hud->children()) {
            const dw::Text* t = line->Get<dw::Text>();
            const dw::RectPlacement* p = line->Get<dw::RectPlacement>();
            if (!t || !p || t->text.empty() || !line->activeInHierarchy() || line->name() == "Frenzy") continue;
            const PixelRect r = ToPixels(ui.RectOf(*p), screenHeight);
            // Only the lines along the top edge; a caption in mid-screen is not a line.
            if (r.y0 < screenHeight * 0.3f) bottom = std::max(bottom, r.y1);
        }
    }
    return bottom;
}

void UiDraw::Impl::HudExtras(ImDrawList* dl, const dw::SceneObject& o, const PixelRect& r, const dw::Text& t) {
    const dw::SceneObject* parent = o.parent();
    const std::string_view parentName = parent ? std::string_view(parent->name()) : std::string_view();
    const float size = static_cast<float>(t.fontSize) * textScale;
    if (parentName == "HUD" && o.name() == "Health") {
        // A bar beside the text, green to red as it empties.
        const int pct = NumberIn(t.text);
        if (pct < 0) return;
        const float k = std::clamp(static_cast<float>(pct) / 100.0f, 0.0f, 1.0f);
        const float width = FontFor(size)->CalcTextSizeA(size, FLT_MAX, 0, t.text.c_str()).x;
        const float x0 = r.x0 + width + size * 0.4f;
        const float h = size * 0.42f;
        const float y0 = r.centre().y - h * 0.5f;
        const float barWidth = std::min(240.0f, std::max(120.0f, r.width() * 0.9f));
        dl->AddRectFilled({x0 - 3, y0 - 3}, {x0 + barWidth + 3, y0 + h + 3}, IM_COL32(0, 0, 0, 170), 5);
        const dw::Color fill{std::min(1.0f, 2 * (1 - k)), std::min(1.0f, 2 * k) * 0.85f, 0.12f, 1};
        if (k > 0) dl->AddRectFilled({x0, y0}, {x0 + barWidth * k, y0 + h}, Col(fill), 3);
        dl->AddRectFilledMultiColor({x0, y0}, {x0 + barWidth * k, y0 + h * 0.45f}, IM_COL32(255, 255, 255, 70),
                                    IM_COL32(255, 255, 255, 70), IM_COL32(255, 255, 255, 0), IM_COL32(255, 255, 255, 0));
        for (int tick = 1; tick < 4; ++tick) {
            const float x = x0 + barWidth * static_cast<float>(tick) * 0.25f;
            dl->AddLine({x, y0}, {x, y0 + h}, IM_COL32(0, 0, 0, 120), 1.5f);
        }
    } else if (parentName == "HUD" && o.name() == "Ammo" && !weaponName.empty()) {
        // The weapon in hand left of its count, its name's silhouette.
        const float width = FontFor(size)->CalcTextSizeA(size, FLT_MAX, 0, t.text.c_str()).x;
        const float iconH = std::min(size * 0.55f, 70.0f);
        const PixelRect icon{r.x1 - width - iconH * 2.4f - 12, r.centre().y - iconH * 0.5f, r.x1 - width - 12,
                             r.centre().y + iconH * 0.5f};
        WeaponIcon(dl, icon, weaponName, IM_COL32(235, 235, 225, 255), IM_COL32(0, 0, 0, 200));
    } else if (parentName == "Grenades" && o.name() == "Count") {
        const float radius = std::min(r.height() * 0.32f, 16.0f);
        GrenadeIcon(dl, {r.x0 + radius + 6, r.centre().y}, radius, IM_COL32(96, 122, 70, 255), IM_COL32(20, 26, 14, 255));
    }
}

void UiDraw::Impl::MenuBackdrop(ImDrawList* dl, dw::Vec2 screen) {
    const ImVec2 a = V(-marginTopLeft), b = V(screen + marginBottomRight);
    // Night falling to a red glow at the bottom, the horde's silhouettes against it, and the
    // corners darkened; light enough at the middle that the character on show stays in view.
    dl->AddRectFilledMultiColor(a, {b.x, b.y * 0.55f}, IM_COL32(6, 8, 12, 150), IM_COL32(6, 8, 12, 150),
                                IM_COL32(20, 14, 16, 60), IM_COL32(20, 14, 16, 60));
    dl->AddRectFilledMultiColor({a.x, b.y * 0.55f}, b, IM_COL32(20, 14, 16, 60), IM_COL32(20, 14, 16, 60),
                                IM_COL32(110, 22, 14, 170), IM_COL32(110, 22, 14, 170));
    const float ground = screen.y * 0.93f;
    uint32_t seed = 1234567;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Figures of a landscape screen's size whatever the screen's shape.
    const float tall = std::min(screen.y, 720.0f);
    for (float x = -20; x < screen.x + 40;) {
        const float h = tall * (0.07f + 0.05f * next());
        const float w = h * 0.32f;
        const ImU32 ink = IM_COL32(10, 6, 8, 210);
        // A shambling figure: head, leaning body, arms reaching ahead.
        const float lean = w * 0.35f;
        dl->AddCircleFilled({x + lean, ground - h + w * 0.3f}, w * 0.3f, ink, 12);
        const ImVec2 body[] = {{x + lean - w * 0.35f, ground - h + w * 0.6f}, {x + lean + w * 0.35f, ground - h + w * 0.6f},
                               {x + w * 0.4f, ground}, {x - w * 0.4f, ground}};
        dl->AddConvexPolyFilled(body, 4, ink);
        dl->AddLine({x + lean, ground - h + w * 0.9f}, {x + lean + w * 1.1f, ground - h + w * 1.05f}, ink, w * 0.16f);
        x += w * (1.6f + 2.4f * next());
    }
    dl->AddRectFilled({a.x, ground}, b, IM_COL32(8, 5, 6, 230));
}
