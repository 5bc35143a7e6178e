#pragma once
// The geometry of the interface drawing: where texts, knobs, option lists and house ads go.
// The model measures screens from the bottom-left with y up; the drawing (and the window's mouse)
// measure from the top-left with y down. Everything here is in the drawing's pixels. No ImGui
// here, so tests can check the sums.
#include <cstddef>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/core/Math.h"
#include "platform/media/UI.h"

// A rectangle in drawing pixels: (x0, y0) top-left, (x1, y1) bottom-right.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    dw::Vec2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool Contains(dw::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// How the game's screen sits in a window. Canvases are laid out in reference pixels (1280x720),
// so the game's screen is the window measured in pixels scaled to fit the reference in both
// directions: it keeps the window's aspect, matches the reference along one axis and is larger
// along the other, where the anchors spread the controls apart. The interface is drawn scaled by
// `scale`, so a small window shows all of it and a large one shows it larger.
struct ScreenFit {
    dw::Vec2 window{1};  // window pixels, as the mouse reports them
    dw::Vec2 screen{1};  // game-screen pixels, whole numbers, at least 1 each
    float scale = 1;     // window pixels per game-screen pixel
    dw::Vec2 origin{0};  // where the game's screen starts in the window (inside safe margins)
    // A window point as a game-screen point; both measured from the top-left.
    dw::Vec2 ToScreen(dw::Vec2 windowPoint) const;
};
// A window of no size (minimised) keeps the reference.
ScreenFit FitScreen(dw::Vec2 window, dw::Vec2 reference);

// A model rectangle on a screen `screenHeight` pixels tall.
PixelRect ToPixels(const dw::ScreenRect& r, float screenHeight);
// A drawing point as a model point, and back (the same flip both ways).
dw::Vec2 FlipY(dw::Vec2 p, float screenHeight);

// The top-left corner of each line of a text block aligned in `box`. Lines are `lineHeight`
// apart; the block may overflow the box (it stays anchored at the aligned edge).
std::vector<dw::Vec2> LayoutTextLines(dw::TextAlignment alignment, const PixelRect& box,
                                      const std::vector<float>& lineWidths, float lineHeight);

// The font to draw a size with: the index of the smallest loaded size at least `requested` (fonts
// scale down cleanly), else of the largest. `loaded` is in increasing order, not empty.
size_t PickFontSize(const std::vector<float>& loaded, float requested);

// The centre of a touch stick's knob: the rectangle's centre moved by the stick's value times its
// radius (the value's y is up).
dw::Vec2 StickKnobCentre(const PixelRect& stick, dw::Vec2 value, float radius);

// The x of a slider's handle for a value at fraction `normalized` of its range.
float SliderHandleX(const PixelRect& slider, float normalized);

// The rows of an open dropdown's list: the height of the dropdown each (at least `minRow`, a
// fingertip on a touch screen), below it, or above it when the list would pass `bottom` (the
// screen's height, or the top of a banner along the bottom) and there is more room above.
std::vector<PixelRect> DropdownOptionRects(const PixelRect& dropdown, size_t count, float bottom,
                                           float minRow = 0);
// The row holding `p`, or -1.
int RowAt(const std::vector<PixelRect>& rows, dw::Vec2 p);

// Where a house banner of `size` shows at `position` on a screen of `screen` pixels.
PixelRect BannerRect(dw::AdPosition position, dw::AdSize size, dw::Vec2 screen);
// The close button of a full-screen house ad: a square at the top-right corner, at least
// `minSide` pixels across.
PixelRect FullScreenCloseRect(dw::Vec2 screen, float minSide = 0);

// The font size at which a single line `width` pixels wide at `size` fits into `room` pixels:
// `size` when it fits, else smaller in proportion, but not below `smallest`.
float FitLineSize(float size, float width, float room, float smallest);

// The outline of the drawn pointer arrow in `box`, tip first at the box's top-left corner (the
// hot spot), clockwise on screen. Points 0, 1 and 6 are the head, a triangle; points 2 to 5 the
// tail, a convex quad that overlaps the head, so the two fills cover the whole outline.
std::vector<dw::Vec2> CursorArrowOutline(const PixelRect& box);

// A line of one of the HUD's clusters: where the model puts it, and whether it shows (an empty
// line shows nothing).
struct HudRow {
    PixelRect rect;
    bool shown = true;
};
// How far up each line is drawn so that the cluster keeps no empty row between the lines it
// shows: a row that only empty lines hold, below the cluster's first shown line, closes up, and
// every shown line below it moves up by its height. 0 for the empty lines themselves.
std::vector<float> CloseUpRows(const std::vector<HudRow>& lines);
