#pragma once
// The interface's rules for fingers: the form the menus take on a screen (the desktop's, a small
// landscape screen's, an upright phone's), tap areas of at least a fingertip around every control,
// the floating walk stick and the left-handed mirror. All in drawing pixels from the top-left
// (UiDrawLayout.h); no ImGui and no engine here, so tests can check the sums.
#include <vector>

#include "app/window/UiDrawLayout.h"
#include "platform/core/Math.h"

// The smallest side of a tap area, in CSS pixels (a fingertip).
inline constexpr float kTapSideCss = 44;
// Texts on an upright phone are at least this tall, in CSS pixels.
inline constexpr float kPortraitTextCss = 12;

// How the interface is laid out on a window of `window` CSS pixels: Standard is the desktop's
// window; Compact a landscape screen so small that the controls would come out under a
// fingertip's size (a phone on its side, a small window); Portrait a window taller than wide.
enum class UiForm { Standard, Compact, Portrait };
UiForm FormFor(dw::Vec2 window);
// The share of the reference's height a phone's forms fit to.
inline constexpr float kPhoneReferenceShare = 700.0f / 720.0f;
// The reference the game's screen is fitted to in each form: a phone's a little less tall (its
// canvases keep their own reference; the screen is just that much smaller around them), and an
// upright window that turned on its side, so that the interface keeps a phone's width.
dw::Vec2 FormReference(UiForm form, dw::Vec2 landscapeReference);

// The smallest text size in game-screen pixels in a form at `scale` CSS pixels each: 12 CSS
// pixels on a phone's forms, none on the desktop's.
float TextFloor(UiForm form, float scale);
// A fingertip's side in game-screen pixels when one such pixel is `scale` CSS pixels.
float TapSide(float scale);

// The tap areas of controls drawn at `drawn` (in drawing order, later ones over earlier ones):
// each grown about its centre to at least `side` in both directions and kept on a screen of
// `screen` pixels (moved in from an edge rather than cut by it); where two grown areas would
// overlap, both end at the middle of the gap between the two drawn rectangles (along the axis
// that separates them most), so a finger between two controls presses the nearer one. Controls
// whose drawn rectangles overlap keep their areas (the later one wins, as it is drawn over).
std::vector<PixelRect> TapAreas(const std::vector<PixelRect>& drawn, float side, dw::Vec2 screen);
// The index of the last area holding `p`, or -1.
int TapAreaAt(const std::vector<PixelRect>& areas, dw::Vec2 p);
// The point of `r` nearest `p`: where a press in a control's tap area lands on the control.
dw::Vec2 ClampInto(const PixelRect& r, dw::Vec2 p);

// The half of the screen where a thumb that lands on no control takes the walk stick: the left
// half, the right one for a left-handed player.
bool InWalkHalf(dw::Vec2 p, dw::Vec2 screen, bool leftHanded);
// Where the floating walk stick centres for a thumb at `p`: under the thumb, moved in so that the
// whole ring of `radius` stays on the screen.
dw::Vec2 FloatingStickCentre(dw::Vec2 p, float radius, dw::Vec2 screen);

// A placement mirrored left to right (the left-handed swap): the anchor's x and the pivot's
// offset from it change sides on a canvas `referenceWidth` pixels wide. Positions are the
// pivot's, in the canvas's reference pixels.
struct AnchoredPlace {
    dw::Vec2 anchor{0.5f};
    dw::Vec2 position{0};
};
AnchoredPlace MirrorPlace(const AnchoredPlace& place, float referenceWidth);
