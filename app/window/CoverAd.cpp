#include "app/window/CoverAd.h"

#include <cmath>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"

namespace {

struct Shown {
    CoverAdKind kind = CoverAdKind::None;
    std::shared_ptr<dw::LocalBannerView> banner;
    std::shared_ptr<dw::LocalFullScreenAd> fullScreen;
    dw::LocalPlacementAdService* placements = nullptr;
};

Shown Top(dw::Engine& engine) {
    Shown s;
    auto* ads = engine.system<dw::AdServices>();
    if (!ads) return s;
    if (dw::LocalAdUnitService* units = ads->localAdUnits()) {
        for (const auto& banner : units->banners())
            if (banner->open()) {
                s.kind = CoverAdKind::BannerPage;
                s.banner = banner;
                return s;
            }
        if ((s.fullScreen = units->showingFullScreenAd())) {
            s.kind = CoverAdKind::FullScreen;
            return s;
        }
    }
    if (dw::LocalPlacementAdService* placements = ads->localPlacements())
        if (!placements->showing().empty()) {
            s.kind = CoverAdKind::Loading;
            s.placements = placements;
        }
    return s;
}

}  // namespace

CoverAdKind CoverAdShown(dw::Engine& engine) { return Top(engine).kind; }

bool CloseCoverAd(dw::Engine& engine) {
    const Shown s = Top(engine);
    switch (s.kind) {
        case CoverAdKind::BannerPage: s.banner->Close(); return true;
        case CoverAdKind::FullScreen: s.fullScreen->Close(); return true;
        case CoverAdKind::Loading: s.placements->Close(); return true;
        case CoverAdKind::None: break;
    }
    return false;
}

std::string CoverAdLine(CoverAdKind kind, InputDevice device, double secondsLeft) {
    std::string pitch, back;
    switch (kind) {
        case CoverAdKind::BannerPage: pitch = "Hold the line for one more wave.", back = "go back"; break;
        case CoverAdKind::FullScreen: pitch = "The horde is coming.", back = "go back to the game"; break;
        case CoverAdKind::Loading: pitch = "Nine weapons. Five kinds of zombie.", back = "go on"; break;
        case CoverAdKind::None: return "";
    }
    std::string how;
    switch (device) {
        case InputDevice::Touch: how = "Tap \u2715 to "; break;
        case InputDevice::Gamepad: how = "Press A or B to "; break;
        case InputDevice::KeysAndMouse: how = "Click \u2715 or press Esc to "; break;
    }
    std::string line = pitch + " " + how + back + ".";
    if (secondsLeft >= 0)
        line += "\nCloses in " + std::to_string(static_cast<int>(std::ceil(secondsLeft))) + " s";
    return line;
}

CoverAdKind CoverAdTimer::Frame(dw::Engine& engine, double seconds) {
    CoverAdKind kind = CoverAdShown(engine);
    if (kind != kind_) shown_ = 0;
    else shown_ += seconds;
    kind_ = kind;
    left_ = -1;
    if (kind == CoverAdKind::None || kind == CoverAdKind::BannerPage) return kind;
    if (shown_ >= limit_) {
        CloseCoverAd(engine);
        kind_ = kind = CoverAdShown(engine);
        shown_ = 0;
        if (kind == CoverAdKind::None || kind == CoverAdKind::BannerPage) return kind;
    }
    left_ = limit_ - shown_;
    return kind;
}
