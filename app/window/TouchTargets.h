#pragma once
// The controls a finger can press on the interface as it stands, with their tap areas
// (TouchLayout.h): what the window routes a touch by, and what tests and the browser's state
// hook measure.
#include <string>
#include <vector>

#include "app/window/TouchLayout.h"

namespace dw {
class UiControl;
class UiWorld;
}  // namespace dw

struct ControlTap {
    dw::UiControl* control = nullptr;
    std::string path;  // the object's path from its scene root
    PixelRect drawn;   // drawing pixels from the top-left
    PixelRect area;
};

// Every active, interactable control in drawing order that is the topmost control at its own
// centre (a full-screen blocker under a dialog's buttons is not), except the touch sticks and
// touch buttons, which are large and are never reached by a near miss; with tap areas of at
// least `side` pixels.
std::vector<ControlTap> ControlTapAreas(const dw::UiWorld& ui, float side);

// Where a touch at `p` (drawing pixels) presses: the point itself when it lands on such a
// control, else the nearest point of the control whose tap area holds it (over whatever full-
// screen control may lie below), else the point itself.
dw::Vec2 TouchPressPoint(const dw::UiWorld& ui, float side, dw::Vec2 p);
