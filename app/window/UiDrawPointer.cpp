// The pointer over the interface: a prompt, a full-screen ad, an open dropdown's list and the
// banners take a press first, then the engine's UiWorld; a finger that just misses a control
// presses it.
#include "app/window/UiDrawImpl.h"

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
