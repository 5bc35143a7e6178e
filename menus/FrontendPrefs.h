#pragma once
// The settings of the program around the game (window, frame pacing, interface size, effects
// strength, the frame-rate readout, the first-match hint), kept in the preference store beside
// the game's own keys. The settings page writes them; the window reads them every frame, so a
// change applies at once. A stored value out of range is brought into range, never trusted.
#include <string>

namespace dw {
class PrefStore;
}

namespace frontendprefs {

inline const std::string kFullscreen = "Fullscreen";           // int 0/1
inline const std::string kVSync = "VSync";                     // int 0/1
inline const std::string kFrameCap = "FrameCap";               // int frames a second, 0 none
inline const std::string kResolutionScale = "ResolutionScale"; // float 0.5..1
inline const std::string kInterfaceScale = "InterfaceScale";   // float 0.75..1.5
inline const std::string kShakeStrength = "ShakeStrength";     // float 0..1 (flash and shake)
inline const std::string kShowFrameRate = "ShowFrameRate";     // int 0/1
inline const std::string kWindowWidth = "WindowWidth";         // int, the windowed size
inline const std::string kWindowHeight = "WindowHeight";
inline const std::string kControlsHintSeen = "ControlsHintSeen";  // int 0/1
inline const std::string kStickSize = "StickSize";             // float 0.75..1.5, the touch sticks' size
inline const std::string kLeftHanded = "LeftHanded";           // int 0/1: walk stick on the right
inline const std::string kVibration = "Vibration";             // int 0/1; absent: on where touch comes first

struct Settings {
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 0;
    float resolutionScale = 1;
    float interfaceScale = 1;
    float shakeStrength = 1;
    bool showFrameRate = false;
    float stickSize = 1;
    bool leftHanded = false;
    int vibration = -1;  // -1: not chosen (on for touch devices)
};

// The stored settings, each clamped into its range (defaults for absent keys).
Settings Read(const dw::PrefStore* prefs);

// The choices the settings page offers, in the order of its dropdowns.
inline constexpr int kFrameCaps[] = {0, 30, 60, 120, 144};
inline constexpr float kResolutionScales[] = {0.5f, 0.75f, 1.0f};
inline constexpr float kInterfaceScales[] = {0.75f, 1.0f, 1.25f, 1.5f};
inline constexpr float kStickSizes[] = {0.75f, 1.0f, 1.25f, 1.5f};

}  // namespace frontendprefs
