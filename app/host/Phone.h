#pragma once
// What the device around the game offers a phone player: the screen's safe margins (notches and
// rounded corners), vibration, whether the main pointer is a finger, and the drawing buffer's
// pixel ratio. The browser has them (PhoneWeb.cpp); the desktop answers with none
// (PhoneDesktop.cpp).
namespace phone {

// Margins in window pixels (CSS pixels in the browser).
struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
};
Margins SafeMargins();
// A short buzz of `ms` milliseconds, where the device can.
void Vibrate(int ms);
// The main pointer is a finger (a phone or a tablet).
bool TouchFirst();
// The drawing buffer's pixels per CSS pixel: at most `cap`, or the device's own with 0.
void SetPixelRatioCap(float cap);
// Whether the page asks for the controls' tap areas (its tests do), and handing them over as a
// JSON text: [{path, drawn: [x0, y0, x1, y1], area: [...]}] in CSS pixels.
bool TapTargetsWanted();
void ReportTapTargets(const char* json);

}  // namespace phone
