#include "menus/FrontendPrefs.h"

#include <algorithm>
#include <cmath>

#include "platform/store/PrefStore.h"

namespace frontendprefs {

namespace {
// std::clamp would let NaN through, so non-finite values take the default instead.
float Within(float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; }
}  // namespace

Settings Read(const dw::PrefStore* prefs) {
    Settings s;
    if (!prefs) return s;
    s.fullscreen = prefs->GetInt(kFullscreen, 0) != 0;
    s.vsync = prefs->GetInt(kVSync, 1) != 0;
    s.frameCap = std::clamp(prefs->GetInt(kFrameCap, 0), 0, 1000);
    if (s.frameCap > 0 && s.frameCap < 15) s.frameCap = 15;
    s.resolutionScale = Within(prefs->GetFloat(kResolutionScale, 1), 0.25f, 1, 1);
    s.interfaceScale = Within(prefs->GetFloat(kInterfaceScale, 1), 0.5f, 2, 1);
    s.shakeStrength = Within(prefs->GetFloat(kShakeStrength, 1), 0, 1, 1);
    s.showFrameRate = prefs->GetInt(kShowFrameRate, 0) != 0;
    s.stickSize = Within(prefs->GetFloat(kStickSize, 1), 0.75f, 1.5f, 1);
    s.leftHanded = prefs->GetInt(kLeftHanded, 0) != 0;
    if (prefs->HasKey(kVibration)) s.vibration = prefs->GetInt(kVibration, 1) != 0 ? 1 : 0;
    return s;
}

}  // namespace frontendprefs
