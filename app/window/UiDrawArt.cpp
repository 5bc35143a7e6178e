// The interface's looks as a game's: one frame for every panel, buttons with a face that lights
// under the pointer and sinks when pressed, tabs that show which page is open, the map's picture
// on a card, and a backdrop behind the main menu. All drawn with ImGui's shapes, from the
// model's own rectangles and colours; the texts stay as the model says.
#include "app/window/UiDrawImpl.h"

// Every frame of the game is this one: a dark face lit from the top, a faint edge, a shadow
// under it and the accent along its top edge.
void UiDraw::Impl::Panel(ImDrawList* dl, const PixelRect& r, dw::Color color) {
    const ImVec2 a{r.x0, r.y0}, b{r.x1, r.y1};
    const float round = std::min(10.0f, r.height() * 0.25f);
    const dw::Color top = Scaled(color, 1.45f), bottom = Scaled(color, 0.8f);
    dl->AddRectFilled({a.x + 1, a.y + 4}, {b.x + 1, b.y + 4}, Col({0, 0, 0, 0.3f * color.a}), round);
    dl->AddRectFilled(a, b, Col(bottom), round);
    dl->AddRectFilledMultiColor({r.x0 + 2, r.y0 + 2}, {r.x1 - 2, r.y0 + std::min(r.height() * 0.5f, 160.0f)},
                                Col(top, 0.6f), Col(top, 0.6f), Col(bottom, 0), Col(bottom, 0));
    dl->AddRect(a, b, IM_COL32(255, 255, 255, 42), round, 0, 1.5f);
    const float inset = std::max(round, 8.0f);
    dl->AddRectFilled({r.x0 + inset, r.y0 - 1.5f}, {r.x1 - inset, r.y0 + 2.5f}, Col(kAccent), 2);
}

void UiDraw::Impl::ButtonFace(ImDrawList* dl, const PixelRect& r, dw::Color color, bool pressed, bool hover,
                              bool enabled) {
    hover = hover && enabled && !pressed;
    float lift = hover ? 1.22f : 1.0f;
    if (pressed) lift = 0.7f;
    if (!enabled) color = {0.3f, 0.3f, 0.3f, color.a};
    const float sink = pressed ? 3 : 0;
    const ImVec2 a{r.x0, r.y0 + sink}, b{r.x1, r.y1 + sink};
    // Under the pointer a warm glow round it; pressed it sinks onto its shadow, darker, with the
    // light at its top gone.
    if (hover) dl->AddRect({a.x - 3, a.y - 3}, {b.x + 3, b.y + 3}, IM_COL32(255, 200, 120, 70), 10, 0, 4);
    if (!pressed) dl->AddRectFilled({r.x0 + 1, r.y0 + 4}, {r.x1 + 1, r.y1 + 4}, IM_COL32(0, 0, 0, 100), 8);
    dl->AddRectFilled(a, b, Col(Scaled(color, 0.82f * lift)), 8);
    if (pressed) {
        dl->AddRectFilledMultiColor({a.x + 2, a.y + 2}, {b.x - 2, a.y + r.height() * 0.35f}, IM_COL32(0, 0, 0, 90),
                                    IM_COL32(0, 0, 0, 90), IM_COL32(0, 0, 0, 0), IM_COL32(0, 0, 0, 0));
    } else {
        dl->AddRectFilledMultiColor({a.x + 2, a.y + 2}, {b.x - 2, a.y + r.height() * 0.5f},
                                    Col(Scaled(color, 1.3f * lift)), Col(Scaled(color, 1.3f * lift)),
                                    Col(Scaled(color, 1.0f * lift)), Col(Scaled(color, 1.0f * lift)));
        dl->AddLine({a.x + 8, a.y + 2}, {b.x - 8, a.y + 2}, IM_COL32(255, 255, 255, 60), 1.5f);
    }
    dl->AddRect(a, b, hover ? IM_COL32(255, 214, 150, 220) : IM_COL32(255, 255, 255, 55), 8, 0, 2);
}

void UiDraw::Impl::TabFace(ImDrawList* dl, const PixelRect& r, bool selected, bool pressed, bool hover) {
    if (!selected) {
        // The other pages' tabs stay flat and dark, lifting under the pointer.
        ButtonFace(dl, r, hover ? dw::Color{0.2f, 0.22f, 0.26f, 1} : dw::Color{0.13f, 0.14f, 0.17f, 1}, pressed,
                   hover, true);
        return;
    }
    // The page showing: its tab lit in the accent, outlined, with a bar and a notch under it
    // pointing at the page.
    const ImVec2 a{r.x0, r.y0}, b{r.x1, r.y1};
    dl->AddRectFilled({a.x - 3, a.y - 3}, {b.x + 3, b.y + 3}, IM_COL32(230, 70, 40, 60), 11);
    dl->AddRectFilledMultiColor(a, b, IM_COL32(226, 66, 42, 255), IM_COL32(226, 66, 42, 255),
                                IM_COL32(142, 26, 18, 255), IM_COL32(142, 26, 18, 255));
    dl->AddRect(a, b, IM_COL32(255, 222, 170, 230), 6, 0, 2);
    dl->AddLine({a.x + 8, a.y + 2}, {b.x - 8, a.y + 2}, IM_COL32(255, 255, 255, 90), 1.5f);
    const float cx = r.centre().x;
    dl->AddRectFilled({a.x + 6, b.y + 4}, {b.x - 6, b.y + 8}, IM_COL32(255, 206, 130, 255), 2);
    dl->AddTriangleFilled({cx - 9, b.y + 8}, {cx + 9, b.y + 8}, {cx, b.y + 16}, IM_COL32(255, 206, 130, 255));
}

void UiDraw::Impl::ScreenCard(ImDrawList* dl, const dw::UiWorld& ui, const dw::SceneObject& screen) {
    if (screen.name() != "Pause Screen" && screen.name() != "Game Over") return;
    PixelRect card{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& child : screen.children()) {
        const dw::RectPlacement* placement = child->Get<dw::RectPlacement>();
        // Its own lines and buttons; not the blocker, nor a page over it with a blocker of its own.
        if (!placement || !child->activeInHierarchy() || child->name() == "Blocker" || child->FindChild("Blocker"))
            continue;
        const PixelRect r = ToPixels(ui.RectOf(*placement), screenHeight);
        const dw::Text* t = child->Get<dw::Text>();
        if (t && t->text.empty()) continue;
        const PixelRect e = t && !child->Get<dw::UiControl>() ? TextExtent(*t, r) : r;
        card = {std::min(card.x0, e.x0), std::min(card.y0, e.y0), std::max(card.x1, e.x1), std::max(card.y1, e.y1)};
    }
    if (card.x0 > card.x1) return;
    Panel(dl, {card.x0 - 36, card.y0 - 28, card.x1 + 36, card.y1 + 28}, {0.08f, 0.09f, 0.11f, 0.9f});
}

void UiDraw::Impl::PictureCard(ImDrawList* dl, const PixelRect& r) {
    const float pad = 8;
    const PixelRect card{r.x0 - pad, r.y0 - pad, r.x1 + pad, r.y1 + pad};
    Panel(dl, card, {0.1f, 0.11f, 0.14f, 0.96f});
    // A faint survey grid under the picture, and marks at its corners.
    for (float x = r.x0 + 20; x < r.x1; x += 28)
        dl->AddLine({x, r.y0}, {x, r.y1}, IM_COL32(255, 255, 255, 10), 1);
    for (float y = r.y0 + 14; y < r.y1; y += 28)
        dl->AddLine({r.x0, y}, {r.x1, y}, IM_COL32(255, 255, 255, 10), 1);
    const float m = 18, t = 2.5f;
    const ImU32 mark = IM_COL32(255, 222, 170, 150);
    for (const ImVec2 corner : {ImVec2{r.x0, r.y0}, ImVec2{r.x1, r.y0}, ImVec2{r.x0, r.y1}, ImVec2{r.x1, r.y1}}) {
        const float dx = corner.x == r.x0 ? m : -m, dy = corner.y == r.y0 ? m : -m;
        const ImVec2 pts[] = {{corner.x, corner.y + dy}, corner, {corner.x + dx, corner.y}};
        dl->AddPolyline(pts, 3, mark, 0, t);
    }
}

void UiDraw::Impl::TouchStickFace(ImDrawList* dl, dw::Vec2 centre, dw::Vec2 knob, float radius, bool dragging) {
    // A dark base, ringed, with marks at its four edges; held, the ring takes the accent.
    const ImVec2 c = V(centre);
    dl->AddCircleFilled(c, radius, IM_COL32(0, 0, 0, dragging ? 80 : 55), 48);
    dl->AddCircle(c, radius, dragging ? Col(kAccent) : IM_COL32(255, 255, 255, 110), 48, 3);
    dl->AddCircle(c, radius * 0.62f, IM_COL32(255, 255, 255, 28), 40, 1.5f);
    const float tip = radius * 0.9f, base = radius * 0.78f, half = radius * 0.08f;
    for (const dw::Vec2 d : {dw::Vec2{0, -1}, dw::Vec2{1, 0}, dw::Vec2{0, 1}, dw::Vec2{-1, 0}}) {
        const dw::Vec2 side{-d.y, d.x};
        dl->AddTriangleFilled(V(centre + d * tip), V(centre + d * base + side * half), V(centre + d * base - side * half),
                              IM_COL32(255, 255, 255, 90));
    }
    const float k = radius * 0.42f;
    dl->AddCircleFilled({knob.x, knob.y + 3}, k, IM_COL32(0, 0, 0, 70), 32);
    dl->AddCircleFilled(V(knob), k, dragging ? IM_COL32(245, 240, 232, 235) : IM_COL32(235, 235, 230, 175), 32);
    dl->AddCircle(V(knob), k, IM_COL32(20, 20, 24, 160), 32, 2);
    dl->AddCircle(V(knob), k * 0.6f, IM_COL32(0, 0, 0, 35), 24, 2);
}

void UiDraw::Impl::TouchButtonFace(ImDrawList* dl, const PixelRect& r, dw::Color color, bool held) {
    const float radius = std::min(r.width(), r.height()) * 0.5f * (held ? 0.94f : 1.0f);
    const ImVec2 c = V(r.centre());
    const dw::Color ring{std::min(1.0f, color.r * 1.3f + 0.1f), std::min(1.0f, color.g * 1.3f + 0.1f),
                         std::min(1.0f, color.b * 1.3f + 0.1f), 0.9f};
    dl->AddCircleFilled(c, radius, held ? Col(Scaled(ring, 0.55f), 0.85f) : IM_COL32(10, 12, 16, 150), 40);
    dl->AddCircle(c, radius, Col(ring), 40, 3);
    dl->AddCircle(c, radius - 5, held ? Col(kAccent) : IM_COL32(255, 255, 255, 30), 40, 2);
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
