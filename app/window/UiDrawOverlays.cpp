// The interface drawing's overlays: an open dropdown's list, the house ads, the drawn cursor and
// a prompt that takes every press.
#include "app/window/UiDrawImpl.h"
#include "app/window/WindowRules.h"
#include "match/GameManager.h"

void UiDraw::Impl::DrawDropdownList(ImDrawList* dl, const dw::UiWorld& ui) {
    dw::Dropdown* d = openDropdown.get();
    if (!d || !d->IsActiveAndEnabled() || !d->placement()) {
        openDropdown.reset();
        return;
    }
    const PixelRect r = ToPixels(ui.RectOf(*d->placement()), screenHeight);
    const auto rows = DropdownOptionRects(r, d->options().size(), listBottom, tapSide);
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
    dl->AddRectFilledMultiColor(V(-marginTopLeft), V(screen + marginBottomRight), IM_COL32(70, 8, 8, 250), IM_COL32(70, 8, 8, 250),
                                IM_COL32(8, 8, 12, 250), IM_COL32(8, 8, 12, 250));
    const PixelRect all{0, 0, screen.x, screen.y};
    PixelRect upper = all, lower = all;
    upper.y1 = screen.y * 0.55f;
    lower.y0 = screen.y * 0.58f;
    Text(dl, title, 100, {0.95f, 0.2f, 0.15f, 1}, dw::TextAlignment::LowerCenter, upper, false);
    Text(dl, line, 30, {0.9f, 0.9f, 0.9f, 1}, dw::TextAlignment::UpperCenter, lower, true);
    PixelRect tag{16, screen.y - 40, 200, screen.y - 12};
    Text(dl, "House ad", 18, {1, 1, 1, 0.5f}, dw::TextAlignment::MiddleLeft, tag, false);
    const PixelRect close = FullScreenCloseRect(screen, tapSide);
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
    // An arena's pointer picture is its crosshair, shown while the player aims; its start, pause
    // and game-over screens keep the arrow.
    const bool arenaButNotAiming = GameManager::Instance && !Aiming(engine);
    if (cursor && !cursor->visible) {
        system = false;
    } else if (cursor && cursor->HasImage() && !arenaButNotAiming) {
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

bool UiDraw::AdCloseButton(dw::Engine& engine, dw::Vec2& topLeft, dw::Vec2& bottomRight) const {
    auto* ui = engine.system<dw::UiWorld>();
    if (!ui) return false;
    const bool shown = CoverAdShown(engine) != CoverAdKind::None;
    const PixelRect r = FullScreenCloseRect(ui->screenSize(), impl_->tapSide);
    topLeft = {r.x0, r.y0};
    bottomRight = {r.x1, r.y1};
    return shown;
}

void UiDraw::Impl::DrawPrompt(ImDrawList* dl, dw::Vec2 screen) {
    if (promptTitle.empty()) return;
    dl->AddRectFilled(V(-marginTopLeft), V(screen + marginBottomRight), IM_COL32(8, 8, 10, 248));
    // A phone outline turning from upright to its side.
    const dw::Vec2 c{screen.x * 0.5f, screen.y * 0.36f};
    const float h = std::min(screen.x, screen.y) * 0.28f;
    const float w = h * 0.5f;
    dl->AddRect({c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}, IM_COL32(255, 255, 255, 90), 10, 0, 4);
    dl->AddRect({c.x - h * 0.5f, c.y - w * 0.5f}, {c.x + h * 0.5f, c.y + w * 0.5f}, IM_COL32(214, 84, 48, 255), 10, 0, 5);
    dl->PathArcTo(V(c), h * 0.75f, -2.6f, -1.9f, 16);
    dl->PathStroke(IM_COL32(214, 84, 48, 255), 0, 5);
    const PixelRect title{0, screen.y * 0.52f, screen.x, screen.y * 0.62f};
    const PixelRect line{screen.x * 0.08f, screen.y * 0.63f, screen.x * 0.92f, screen.y * 0.9f};
    Text(dl, promptTitle, 64, {1, 0.86f, 0.6f, 1}, dw::TextAlignment::MiddleCenter, title, false);
    Text(dl, promptLine, 32, {0.9f, 0.9f, 0.9f, 1}, dw::TextAlignment::UpperCenter, line, true);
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
