// The window session on a phone: the interface's form as the screen turns, the safe margins, the
// arena held upright (paused behind a prompt until the phone is turned back), the touch
// controls as the player set them, buzzes at hits and blasts, the drawing buffer's sharpness by
// quality, and the controls' tap areas for the page's tests.
#include <nlohmann/json.hpp>

#include "app/window/TouchTargets.h"
#include "app/window/WindowSession.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/media/UI.h"

void WindowSession::PhoneFrame() {
    // The margins change as the phone turns; reading them costs a style lookup, so twice a second.
    if (frame_ % 30 == 0) {
        const phone::Margins m = phone::SafeMargins();
        if (m.left != margins_.left || m.top != margins_.top || m.right != margins_.right || m.bottom != margins_.bottom) {
            margins_ = m;
            SyncScreenSize();
        }
    }
    if (FormFor(FullWindowSize()) != form_) SyncScreenSize();
    phone_.Arrange(engine_, form_, {applied_.stickSize, applied_.leftHanded});

    const bool touchy = form_ != UiForm::Standard || device_ == InputDevice::Touch;
    const float side = touchy ? TapSide(fit_.scale) : 0;
    ui_.SetTapSide(side);
    ui_.SetMinTextSize(TextFloor(form_, fit_.scale));

    // An arena held upright waits for the phone to be turned; it goes on once it is.
    const bool upright = form_ == UiForm::Portrait && !InMainMenu(engine_) && !watch_ && !attract_;
    if (upright && !turnPaused_ && EscapeFor(engine_) == EscapeAction::Pause) {
        Escape();
        turnPaused_ = true;
    } else if (!upright && turnPaused_) {
        if (EscapeFor(engine_) == EscapeAction::Resume) Escape();
        turnPaused_ = false;
    }
    if (upright) ui_.SetBlockingPrompt("Turn your phone", "The arena plays on its side. Turn the phone to go on.");
    else ui_.SetBlockingPrompt("", "");

    // A buzz at a hit and at a blast; on by default where touch comes first.
    const int pulse = phone_.HapticPulse(engine_);
    if (pulse > 0 && !watch_ && !attract_ && (applied_.vibration < 0 ? phone::TouchFirst() : applied_.vibration > 0))
        phone::Vibrate(pulse);

    // Low keeps the drawing buffer at 1.5 pixels a CSS pixel; higher qualities use the device's.
    if (const auto* quality = engine_.system<dw::QualitySettings>())
        phone::SetPixelRatioCap(quality->GetQualityLevel() <= 0 ? 1.5f : 0.0f);

    if (phone::TapTargetsWanted() && frame_ % 10 == 0)
        if (const auto* ui = engine_.system<dw::UiWorld>()) {
            auto css = [this](const PixelRect& r) {
                return nlohmann::json::array({fit_.origin.x + r.x0 * fit_.scale, fit_.origin.y + r.y0 * fit_.scale,
                                              fit_.origin.x + r.x1 * fit_.scale, fit_.origin.y + r.y1 * fit_.scale});
            };
            nlohmann::json out = nlohmann::json::array();
            for (const ControlTap& t : ControlTapAreas(*ui, side))
                out.push_back({{"path", t.path}, {"drawn", css(t.drawn)}, {"area", css(t.area)}});
            dw::Vec2 adTopLeft, adBottomRight;
            if (ui_.AdCloseButton(engine_, adTopLeft, adBottomRight)) {
                const PixelRect close{adTopLeft.x, adTopLeft.y, adBottomRight.x, adBottomRight.y};
                out.push_back({{"path", "ad/close"}, {"drawn", css(close)}, {"area", css(close)}});
            }
            nlohmann::json report{{"form", form_ == UiForm::Portrait ? "portrait" : form_ == UiForm::Compact ? "compact" : "standard"},
                                  {"controls", out}, {"prompt", upright},
                                  {"paused", EscapeFor(engine_) == EscapeAction::Resume}};
            phone::ReportTapTargets(report.dump().c_str());
        }
}
