#include "app/window/UiDrawLayout.h"

#include <algorithm>
#include <cfloat>

dw::Vec2 ScreenFit::ToScreen(dw::Vec2 windowPoint) const {
    const dw::Vec2 p = windowPoint - origin;
    return {p.x * screen.x / window.x, p.y * screen.y / window.y};
}

ScreenFit FitScreen(dw::Vec2 window, dw::Vec2 reference) {
    ScreenFit fit;
    if (!(window.x >= 1 && window.y >= 1) || !(reference.x >= 1 && reference.y >= 1)) {
        fit.window = fit.screen = glm::max(reference, dw::Vec2(1));
        return fit;
    }
    fit.window = window;
    fit.scale = std::min(window.x / reference.x, window.y / reference.y);
    fit.screen = glm::max(glm::round(window / fit.scale), reference);
    return fit;
}

PixelRect ToPixels(const dw::ScreenRect& r, float screenHeight) {
    return {r.min.x, screenHeight - r.max.y, r.max.x, screenHeight - r.min.y};
}

dw::Vec2 FlipY(dw::Vec2 p, float screenHeight) { return {p.x, screenHeight - p.y}; }

std::vector<dw::Vec2> LayoutTextLines(dw::TextAlignment alignment, const PixelRect& box,
                                      const std::vector<float>& lineWidths, float lineHeight) {
    // The alignments run row by row: upper, middle, lower; left, centre, right in each.
    const int a = static_cast<int>(alignment);
    const int row = a / 3;
    const int column = a % 3;
    const float blockHeight = lineHeight * static_cast<float>(lineWidths.size());
    float y = row == 0 ? box.y0 : row == 2 ? box.y1 - blockHeight : box.y0 + (box.height() - blockHeight) * 0.5f;
    std::vector<dw::Vec2> out;
    out.reserve(lineWidths.size());
    for (float w : lineWidths) {
        float x = column == 0 ? box.x0 : column == 2 ? box.x1 - w : box.x0 + (box.width() - w) * 0.5f;
        out.push_back({x, y});
        y += lineHeight;
    }
    return out;
}

size_t PickFontSize(const std::vector<float>& loaded, float requested) {
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] >= requested) return i;
    return loaded.empty() ? 0 : loaded.size() - 1;
}

dw::Vec2 StickKnobCentre(const PixelRect& stick, dw::Vec2 value, float radius) {
    return stick.centre() + dw::Vec2(value.x, -value.y) * radius;
}

float SliderHandleX(const PixelRect& slider, float normalized) {
    return slider.x0 + std::clamp(normalized, 0.0f, 1.0f) * slider.width();
}

std::vector<PixelRect> DropdownOptionRects(const PixelRect& dropdown, size_t count, float bottom,
                                           float minRow) {
    const float row = std::max({dropdown.height(), minRow, 1.0f});
    const float list = row * static_cast<float>(count);
    const bool fitsBelow = dropdown.y1 + list <= bottom;
    const bool above = !fitsBelow && dropdown.y0 > bottom - dropdown.y1;
    std::vector<PixelRect> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        // Above, the first option sits furthest up, so the list reads top to bottom either way.
        const float y0 = above ? dropdown.y0 - list + k * row : dropdown.y1 + k * row;
        out.push_back({dropdown.x0, y0, dropdown.x1, y0 + row});
    }
    return out;
}

int RowAt(const std::vector<PixelRect>& rows, dw::Vec2 p) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Contains(p)) return static_cast<int>(i);
    return -1;
}

PixelRect BannerRect(dw::AdPosition position, dw::AdSize size, dw::Vec2 screen) {
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    float x = (screen.x - w) * 0.5f;
    float y = (screen.y - h) * 0.5f;
    switch (position) {
        case dw::AdPosition::Top: y = 0; break;
        case dw::AdPosition::Bottom: y = screen.y - h; break;
        case dw::AdPosition::TopLeft: x = 0, y = 0; break;
        case dw::AdPosition::TopRight: x = screen.x - w, y = 0; break;
        case dw::AdPosition::BottomLeft: x = 0, y = screen.y - h; break;
        case dw::AdPosition::BottomRight: x = screen.x - w, y = screen.y - h; break;
        case dw::AdPosition::Center: break;
    }
    return {x, y, x + w, y + h};
}

PixelRect FullScreenCloseRect(dw::Vec2 screen, float minSide) {
    const float side = std::max(std::clamp(screen.y * 0.08f, 36.0f, 72.0f), minSide);
    const float margin = side * 0.4f;
    return {screen.x - margin - side, margin, screen.x - margin, margin + side};
}

float FitLineSize(float size, float width, float room, float smallest) {
    if (width <= room || width <= 0) return size;
    return std::max(smallest, size * std::max(room, 0.0f) / width);
}

std::vector<dw::Vec2> CursorArrowOutline(const PixelRect& box) {
    // The classic pointer in a unit box: head from the tip down the left edge and back up to the
    // right, then the tail as a slanted bar below it.
    static const dw::Vec2 unit[] = {{0, 0},       {0.62f, 0.62f}, {0.36f, 0.64f}, {0.52f, 0.95f},
                                    {0.38f, 1.0f}, {0.22f, 0.69f}, {0, 0.86f}};
    std::vector<dw::Vec2> out;
    for (const dw::Vec2& u : unit) out.push_back({box.x0 + u.x * box.width(), box.y0 + u.y * box.height()});
    return out;
}

std::vector<float> CloseUpRows(const std::vector<HudRow>& lines) {
    std::vector<float> up(lines.size(), 0);
    float firstTop = FLT_MAX;
    for (const HudRow& l : lines)
        if (l.shown) firstTop = std::min(firstTop, l.rect.y0);
    std::vector<std::pair<float, float>> gaps;
    for (const HudRow& e : lines) {
        if (e.shown || e.rect.y0 < firstTop) continue;
        const bool crossed = std::any_of(lines.begin(), lines.end(), [&](const HudRow& s) {
            return s.shown && s.rect.y0 < e.rect.y1 && s.rect.y1 > e.rect.y0;
        });
        if (!crossed) gaps.emplace_back(e.rect.y0, e.rect.y1);
    }
    // Empty lines side by side (a caption and its value) hold one row.
    std::sort(gaps.begin(), gaps.end());
    std::vector<std::pair<float, float>> rows;
    for (const auto& g : gaps) {
        if (!rows.empty() && g.first <= rows.back().second) rows.back().second = std::max(rows.back().second, g.second);
        else rows.push_back(g);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].shown) continue;
        for (const auto& row : rows)
            if (row.second <= lines[i].rect.y0) up[i] += row.second - row.first;
    }
    return up;
}
