#include "app/window/TouchTargets.h"

#include <algorithm>

#include "platform/media/Input.h"
#include "platform/media/UI.h"

namespace {

bool IsTouchControl(const dw::SceneObject& o) { return o.Get<dw::TouchStick>() || o.Get<dw::TouchButton>(); }

void Collect(const dw::UiWorld& ui, const dw::SceneObject& o, float screenHeight, std::vector<ControlTap>& out) {
    if (!o.activeInHierarchy()) return;
    const dw::RectPlacement* placement = o.Get<dw::RectPlacement>();
    if (placement && placement->IsActiveAndEnabled() && !IsTouchControl(o)) {
        auto* control = const_cast<dw::UiControl*>(o.Get<dw::UiControl>());
        if (control && control->interactable && control->IsActiveAndEnabled()) {
            const dw::ScreenRect r = ui.RectOf(*placement);
            if (ui.ControlAt<dw::UiControl>(r.center()) == control)
                out.push_back({control, o.Path(), ToPixels(r, screenHeight), {}});
        }
    }
    for (const auto& child : o.children()) Collect(ui, *child, screenHeight, out);
}

}  // namespace

std::vector<ControlTap> ControlTapAreas(const dw::UiWorld& ui, float side) {
    const dw::Vec2 screen = ui.screenSize();
    std::vector<ControlTap> out;
    for (const dw::Canvas* canvas : ui.CanvasesInDrawOrder()) Collect(ui, canvas->object(), screen.y, out);
    std::vector<PixelRect> drawn;
    for (const ControlTap& c : out) drawn.push_back(c.drawn);
    const std::vector<PixelRect> areas = TapAreas(drawn, side, screen);
    for (size_t i = 0; i < out.size(); ++i) out[i].area = areas[i];
    return out;
}

dw::Vec2 TouchPressPoint(const dw::UiWorld& ui, float side, dw::Vec2 p) {
    const dw::Vec2 screen = ui.screenSize();
    const dw::UiControl* exact = ui.ControlAt<dw::UiControl>(FlipY(p, screen.y));
    const std::vector<ControlTap> taps = ControlTapAreas(ui, side);
    // A press on a control of its own is that control's.
    for (const ControlTap& t : taps)
        if (t.control == exact) return p;
    if (exact && IsTouchControl(exact->object())) return p;
    std::vector<PixelRect> areas;
    for (const ControlTap& t : taps) areas.push_back(t.area);
    const int at = TapAreaAt(areas, p);
    if (at < 0) return p;
    // A pixel inside the edge, so rounding on the way to the model cannot miss it.
    PixelRect inside = taps[static_cast<size_t>(at)].drawn;
    const float in = std::min({1.0f, inside.width() * 0.5f, inside.height() * 0.5f});
    inside.x0 += in, inside.x1 -= in, inside.y0 += in, inside.y1 -= in;
    return ClampInto(inside, p);
}
