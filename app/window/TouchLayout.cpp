#include "app/window/TouchLayout.h"

#include <algorithm>
#include <cmath>

UiForm FormFor(dw::Vec2 window) {
    if (!(window.x >= 1 && window.y >= 1)) return UiForm::Standard;
    if (window.y > window.x) return UiForm::Portrait;
    // Below three quarters of the reference the desktop's 50-60 pixel controls fall under 44.
    const float scale = std::min(window.x / 1280.0f, window.y / 720.0f);
    return scale < 0.75f ? UiForm::Compact : UiForm::Standard;
}

dw::Vec2 FormReference(UiForm form, dw::Vec2 landscapeReference) {
    if (form == UiForm::Standard) return landscapeReference;
    // A phone's forms fit a reference a little less tall, so that controls authored a finger
    // apart on the desktop (80 pixels) still are on a phone (44 CSS pixels at 390 tall).
    const dw::Vec2 phone{landscapeReference.x, std::round(landscapeReference.y * kPhoneReferenceShare)};
    return form == UiForm::Compact ? phone : dw::Vec2{phone.y, phone.x};
}

float TextFloor(UiForm form, float scale) {
    return form == UiForm::Standard ? 0 : kPortraitTextCss / std::max(scale, 1e-3f);
}

float TapSide(float scale) { return kTapSideCss / std::max(scale, 1e-3f); }

namespace {

PixelRect Grown(const PixelRect& r, float side, dw::Vec2 screen) {
    PixelRect g = r;
    auto grow = [side](float& lo, float& hi, float limit) {
        const float need = side - (hi - lo);
        if (need <= 0) return;
        lo -= need * 0.5f;
        hi += need * 0.5f;
        // Moved in from the screen's edges, as long as the screen is wide enough.
        if (lo < 0) hi = std::min(limit, hi - lo), lo = 0;
        if (hi > limit) lo = std::max(0.0f, lo - (hi - limit)), hi = limit;
    };
    grow(g.x0, g.x1, screen.x);
    grow(g.y0, g.y1, screen.y);
    return g;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

std::vector<PixelRect> TapAreas(const std::vector<PixelRect>& drawn, float side, dw::Vec2 screen) {
    std::vector<PixelRect> out;
    out.reserve(drawn.size());
    for (const PixelRect& r : drawn) out.push_back(Grown(r, side, screen));
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            if (!Overlap(out[i], out[j]) || Overlap(drawn[i], drawn[j])) continue;
            const PixelRect& a = drawn[i];
            const PixelRect& b = drawn[j];
            const float gapX = std::max(b.x0 - a.x1, a.x0 - b.x1);
            const float gapY = std::max(b.y0 - a.y1, a.y0 - b.y1);
            // Along the axis: the area of the one before ends, the other's begins, mid-gap.
            auto split = [](float aLo, float aHi, float bLo, float bHi, float& aEnd, float& aStart,
                            float& bEnd, float& bStart) {
                if (aHi <= bLo) {
                    const float mid = (aHi + bLo) * 0.5f;
                    aEnd = std::min(aEnd, mid), bStart = std::max(bStart, mid);
                } else {
                    const float mid = (bHi + aLo) * 0.5f;
                    bEnd = std::min(bEnd, mid), aStart = std::max(aStart, mid);
                }
            };
            if (gapX >= gapY) split(a.x0, a.x1, b.x0, b.x1, out[i].x1, out[i].x0, out[j].x1, out[j].x0);
            else split(a.y0, a.y1, b.y0, b.y1, out[i].y1, out[i].y0, out[j].y1, out[j].y0);
        }
    return out;
}

int TapAreaAt(const std::vector<PixelRect>& areas, dw::Vec2 p) {
    for (size_t i = areas.size(); i-- > 0;)
        if (areas[i].Contains(p)) return static_cast<int>(i);
    return -1;
}

dw::Vec2 ClampInto(const PixelRect& r, dw::Vec2 p) {
    return {std::clamp(p.x, r.x0, std::max(r.x0, r.x1)), std::clamp(p.y, r.y0, std::max(r.y0, r.y1))};
}

bool InWalkHalf(dw::Vec2 p, dw::Vec2 screen, bool leftHanded) {
    return leftHanded ? p.x >= screen.x * 0.5f : p.x < screen.x * 0.5f;
}

dw::Vec2 FloatingStickCentre(dw::Vec2 p, float radius, dw::Vec2 screen) {
    auto keep = [radius](float v, float limit) {
        return limit < 2 * radius ? limit * 0.5f : std::clamp(v, radius, limit - radius);
    };
    return {keep(p.x, screen.x), keep(p.y, screen.y)};
}

AnchoredPlace MirrorPlace(const AnchoredPlace& place, float referenceWidth) {
    AnchoredPlace m = place;
    m.anchor.x = 1 - place.anchor.x;
    // The pivot's offset from its anchor, turned to the other side.
    const float offset = place.position.x - place.anchor.x * referenceWidth;
    m.position.x = m.anchor.x * referenceWidth - offset;
    return m;
}
