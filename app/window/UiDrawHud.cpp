// The HUD's looks: its lines along the top gathered into three framed clusters (health and wave
// on the left, score and multipliers in the middle, the weapon and its ammunition on the right),
// the health bar beside the HP text, the weapon's silhouette beside its count and the grenade's
// beside the grenades left. The texts stay as the model says and where it puts them.
#include <cctype>
#include <string_view>

#include "app/window/UiDrawImpl.h"
#include "app/window/UiLooks.h"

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

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool ShowsALine(const dw::SceneObject& hud, const dw::SceneObject& line) {
    const dw::Text* t = line.Get<dw::Text>();
    return line.parent() == &hud && t && t->IsActiveAndEnabled() && !t->text.empty() && line.activeInHierarchy() &&
           line.Get<dw::RectPlacement>() && line.name() != "Frenzy";
}

// An icon's pieces in `box`: every outline first, thick, then every fill over them, so the
// pieces read as one silhouette with one dark edge round it.
void DrawIcon(ImDrawList* dl, const std::vector<IconPiece>& pieces, const PixelRect& box, dw::Color ink, ImU32 accent,
              ImU32 edge, float edgeWidth) {
    const float w = box.width(), h = box.height();
    std::vector<ImVec2> pts;
    auto place = [&](const IconPiece& p) {
        pts.clear();
        for (const dw::Vec2& q : p.points) pts.push_back({box.x0 + q.x * w, box.y0 + q.y * h});
    };
    for (const IconPiece& p : pieces) {
        place(p);
        if (p.radius > 0) dl->AddCircle(pts[0], p.radius * h, edge, 24, edgeWidth * 2);
        else dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), edge, ImDrawFlags_Closed, edgeWidth * 2);
    }
    // The fills twice: in the ink above the middle, a shade darker below it (grips, magazines,
    // the underside), so the silhouette reads as lit from above.
    const ImU32 light = Col(ink), shade = Col(Scaled(ink, 0.75f));
    const float middle = box.y0 + h * 0.47f;
    for (int half = 0; half < 2; ++half) {
        if (half == 0) dl->PushClipRect({box.x0 - edgeWidth, box.y0 - edgeWidth}, {box.x1 + edgeWidth, middle}, true);
        else dl->PushClipRect({box.x0 - edgeWidth, middle}, {box.x1 + edgeWidth, box.y1 + edgeWidth}, true);
        for (const IconPiece& p : pieces) {
            place(p);
            const ImU32 fill = p.accent ? accent : half == 0 ? light : shade;
            if (p.radius > 0) dl->AddCircleFilled(pts[0], p.radius * h, fill, 24);
            else dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), fill);
        }
        dl->PopClipRect();
    }
}

}  // namespace

PixelRect UiDraw::Impl::HealthBarRect(const PixelRect& line, const dw::Text& t) const {
    const PixelRect text = TextExtent(t, line);
    const float size = std::max(static_cast<float>(t.fontSize) * textScale, minText);
    const float h = text.height() * 0.62f;
    const float x0 = text.x1 + size * 0.35f;
    const float cy = (text.y0 + text.y1) * 0.5f;
    return {x0, cy - h * 0.5f, x0 + std::min(200.0f, std::max(120.0f, line.width() * 0.7f)), cy + h * 0.5f};
}

PixelRect UiDraw::Impl::WeaponIconRect(const PixelRect& line, const dw::Text& t) const {
    // As tall as the count's digits (within reason: an endless magazine's infinity is drawn
    // large), centred on what the count shows, just left of it.
    const PixelRect digits = TextExtent(t, line);
    const PixelRect ink = TextExtent(t, line, true);
    const float h = std::min(digits.height() * 1.05f, 54.0f);
    const float cy = (ink.y0 + ink.y1) * 0.5f;
    const float x1 = ink.x0 - digits.height() * 0.35f;
    return {x1 - h * kWeaponIconAspect, cy - h * 0.5f, x1, cy + h * 0.5f};
}

void UiDraw::Impl::LayOutHud(const dw::UiWorld& ui) {
    hudObject = nullptr;
    hudPanels.clear();
    hudRaise.clear();
    hudBottom = 0;
    const dw::SceneObject* hud = nullptr;
    for (const dw::Canvas* canvas : ui.CanvasesInDrawOrder())
        if (const dw::SceneObject* h = canvas->object().FindChild("HUD"); h && h->activeInHierarchy()) {
            hud = h;
            break;
        }
    if (!hud) return;
    hudObject = hud;
    // The lines along the top edge (a caption in mid-screen is not a line), by side.
    struct Line {
        const dw::SceneObject* object;
        PixelRect rect;
    };
    std::vector<Line> lines[3];
    std::vector<HudRow> rows[3];
    for (const auto& child : hud->children()) {
        const dw::SceneObject& line = *child;
        const dw::RectPlacement* placement = line.Get<dw::RectPlacement>();
        if (!placement || !line.Get<dw::Text>() || line.name() == "Frenzy") continue;
        const PixelRect r = ToPixels(ui.RectOf(*placement), screenHeight);
        if (r.y0 >= screenHeight * 0.3f) continue;
        const int side = static_cast<int>(SideOf(*placement));
        lines[side].push_back({&line, r});
        rows[side].push_back({r, ShowsALine(*hud, line)});
    }
    for (int side = 0; side < 3; ++side) {
        const std::vector<float> up = CloseUpRows(rows[side]);
        PixelRect extent;
        bool any = false;
        for (size_t i = 0; i < lines[side].size(); ++i) {
            if (!rows[side][i].shown) continue;
            PixelRect r = lines[side][i].rect;
            if (up[i] > 0) {
                r.y0 -= up[i], r.y1 -= up[i];
                hudRaise.emplace_back(lines[side][i].object, up[i]);
            }
            const dw::SceneObject& line = *lines[side][i].object;
            const dw::Text& t = *line.Get<dw::Text>();
            PixelRect e = TextExtent(t, r);
            if (line.name() == "Health" && NumberIn(t.text) >= 0) e = Union(e, HealthBarRect(r, t));
            if (line.name() == "Ammo" && !weaponName.empty()) e = Union(e, WeaponIconRect(r, t));
            extent = any ? Union(extent, e) : e;
            any = true;
        }
        if (!any) continue;
        const PixelRect panel{extent.x0 - 12, extent.y0 - 10, extent.x1 + 12, extent.y1 + 10};
        hudPanels.push_back(panel);
        hudBottom = std::max(hudBottom, panel.y1);
    }
}

void UiDraw::Impl::HudFrames(ImDrawList* dl) {
    for (const PixelRect& panel : hudPanels) Panel(dl, panel, kHudPanel);
}

void UiDraw::Impl::HudExtras(ImDrawList* dl, const dw::SceneObject& o, const PixelRect& r, const dw::Text& t) {
    const dw::SceneObject* parent = o.parent();
    const std::string_view parentName = parent ? std::string_view(parent->name()) : std::string_view();
    if (parentName == "HUD" && o.name() == "Health") {
        // A bar beside the text, green to red as it empties, in quarters.
        const int pct = NumberIn(t.text);
        if (pct < 0) return;
        const float k = std::clamp(static_cast<float>(pct) / 100.0f, 0.0f, 1.0f);
        const PixelRect bar = HealthBarRect(r, t);
        const float x0 = bar.x0, y0 = bar.y0, h = bar.height(), width = bar.width();
        dl->AddRectFilled({x0 - 3, y0 - 3}, {bar.x1 + 3, bar.y1 + 3}, IM_COL32(0, 0, 0, 190), 4);
        dl->AddRectFilled({x0, y0}, {bar.x1, bar.y1}, IM_COL32(40, 14, 12, 220), 3);
        const dw::Color fill{std::min(1.0f, 2 * (1 - k)), std::min(1.0f, 2 * k) * 0.85f, 0.12f, 1};
        if (k > 0) {
            dl->AddRectFilled({x0, y0}, {x0 + width * k, bar.y1}, Col(fill), 3);
            dl->AddRectFilledMultiColor({x0, y0}, {x0 + width * k, y0 + h * 0.45f}, IM_COL32(255, 255, 255, 80),
                                        IM_COL32(255, 255, 255, 80), IM_COL32(255, 255, 255, 0),
                                        IM_COL32(255, 255, 255, 0));
        }
        for (int tick = 1; tick < 4; ++tick) {
            const float x = x0 + width * static_cast<float>(tick) * 0.25f;
            dl->AddLine({x, y0}, {x, bar.y1}, IM_COL32(0, 0, 0, 130), 1.5f);
        }
        dl->AddRect({x0 - 3, y0 - 3}, {bar.x1 + 3, bar.y1 + 3}, IM_COL32(255, 255, 255, 45), 4, 0, 1.5f);
    } else if (parentName == "HUD" && o.name() == "Ammo" && !weaponName.empty()) {
        const PixelRect icon = WeaponIconRect(r, t);
        const float edge = std::clamp(icon.height() * 0.045f, 1.2f, 3.0f);
        DrawIcon(dl, WeaponSilhouette(weaponName), icon, {0.93f, 0.91f, 0.86f, 1}, Col(kAccent),
                 IM_COL32(6, 6, 8, 235), edge);
    } else if (parentName == "Grenades" && o.name() == "Count") {
        const float side = std::min(r.height() * 0.78f, 36.0f);
        const PixelRect icon{r.x0 + 8, r.centre().y - side * 0.5f, r.x0 + 8 + side, r.centre().y + side * 0.5f};
        DrawIcon(dl, GrenadeSilhouette(), icon, {0.45f, 0.55f, 0.32f, 1}, Col(kAccent), IM_COL32(8, 10, 6, 235),
                 1.5f);
    }
}
