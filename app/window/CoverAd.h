#pragma once
// The ads that cover the whole screen: a full-screen ad, the loading ad, the page a tapped banner
// opens. While one is up it owns every input: a press on its close sign, or Escape, Enter, Space
// and the pad's A, B or Start close it, and nothing reaches the screen beneath. The ones the game
// puts up by itself close on their own after a while, as the player expects of a house ad; the
// page the player opened stays until it is closed.
#include <string>

#include "app/window/WindowRules.h"

namespace dw {
class Engine;
}

enum class CoverAdKind { None, BannerPage, FullScreen, Loading };

// The covering ad on top now (the banner's page over a full-screen ad over the loading ad).
CoverAdKind CoverAdShown(dw::Engine& engine);
// Closes the covering ad on top; false when none is up.
bool CloseCoverAd(dw::Engine& engine);

// What the ad says, with how to close it on the device in use and, for the ones that close by
// themselves, the seconds left (whole, rounded up; below 0 says nothing of it).
std::string CoverAdLine(CoverAdKind kind, InputDevice device, double secondsLeft);

// Real time an ad has been up, closing it when it has been up long enough. Called every frame.
class CoverAdTimer {
public:
    static constexpr double kSeconds = 8;
    explicit CoverAdTimer(double seconds = kSeconds) : limit_(seconds) {}
    // The ad on top after this frame's `seconds` (it may just have been closed).
    CoverAdKind Frame(dw::Engine& engine, double seconds);
    // Seconds left before the ad on top closes; -1 when it does not close by itself.
    double secondsLeft() const { return left_; }

private:
    double limit_;
    CoverAdKind kind_ = CoverAdKind::None;
    double shown_ = 0;
    double left_ = -1;
};
