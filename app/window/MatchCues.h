#pragma once
// What the window says over a match to help a new player, read from the match and never fed back
// into it (no random draws, no state): a short banner as each wave begins ("Wave 3", and
// "Frenzy" with the frenzy wave), a "No grenades" cue when a throw finds none left, and, in the
// first seconds of the matches played before the controls hint is marked seen, the controls on a
// panel along the bottom.
#include <string>
#include <vector>

#include "app/window/UiDraw.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {
class Engine;
}
class GameManager;

class MatchCues {
public:
    static constexpr double kBannerSeconds = 2.5;
    static constexpr double kCueSeconds = 1.5;
    static constexpr double kTeachSeconds = 20;
    static constexpr double kFade = 0.4;  // the last part of each, fading out

    // Every frame, with the real seconds it took. `throwPressed`: a throw began this frame (any
    // device). `teach`: the controls to show in the first seconds ("" when the hint is seen).
    void Frame(dw::Engine& engine, double seconds, bool throwPressed, const std::string& teach);
    // What to draw now, in drawing order.
    const std::vector<Caption>& captions() const { return captions_; }

private:
    dw::Handle<GameManager> match_;  // the match these cues follow; another one starts afresh
    int wave_ = 0;
    double bannerLeft_ = 0, cueLeft_ = 0;
    double played_ = 0;  // seconds of this match in play, unpaused
    std::string banner_;
    bool frenzy_ = false;
    std::vector<Caption> captions_;
};
