#pragma once
// The interface on a phone, over the engine's interface model: the menus' placements in the
// compact and portrait forms (TouchLayout.h), the arena's touch controls at the player's stick
// size and handedness, the floating walk stick, and the moments a phone buzzes. What it moves it
// remembers, and puts back when the form or the settings change again, so the model's authored
// layout is what the desktop and every headless run see. A finger on a stick (the floating walk
// stick or another) drags the stick itself, not through the interface's routing: a recorded
// match keeps the sticks' values, which is all a replay needs of them, and a press recorded where
// a moved or mirrored stick stood would land on something else in a replay of the authored layout.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window/TouchLayout.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {
class Engine;
class RectPlacement;
class SceneObject;
class TouchStick;
class UiWorld;
enum class TextAlignment;
}  // namespace dw

struct PhoneSettings {
    float stickSize = 1;     // the sticks' size, times the authored one (0.75..1.5)
    bool leftHanded = false; // the walk stick on the right, the aim stick and buttons on the left
};

class PhoneLayer {
public:
    // Puts the menus of the loaded scenes in `form` and the touch controls to `settings`.
    // Cheap when nothing changed.
    void Arrange(dw::Engine& engine, UiForm form, const PhoneSettings& settings);
    UiForm form() const { return form_; }

    // A finger landed at `p` (drawing pixels from the top-left): true when a stick took it (a
    // stick under it, or the walk stick, which centres under a finger on no control in its half).
    bool FingerDown(dw::Engine& engine, int pointer, dw::Vec2 p, bool leftHanded);
    // True when the finger is a stick's.
    bool FingerMove(dw::Engine& engine, int pointer, dw::Vec2 p);
    bool FingerUp(dw::Engine& engine, int pointer);

    // How long the phone should buzz now, in milliseconds (0: not at all): when the player's
    // character loses health, and when a grenade goes off.
    int HapticPulse(const dw::Engine& engine);

private:
    struct Home {
        dw::Handle<dw::RectPlacement> placement;
        dw::Vec3 position{0};
        dw::Vec2 anchor{0.5f}, size{0}, pivot{0.5f};
        int fontSize = 0;  // the object's first text's, 0 without one
        dw::TextAlignment alignment{};  // and its alignment
        float radius = 0;  // a touch stick's
    };
    void Remember(dw::RectPlacement& placement);
    void RestoreAll();
    void ApplyForm(dw::Engine& engine);
    void ApplySticks(dw::Engine& engine);
    void ReleaseSticks();
    static dw::Vec2 CanvasPoint(const dw::UiWorld& ui, const dw::TouchStick& stick, dw::Vec2 p);

    UiForm form_ = UiForm::Standard;
    PhoneSettings settings_;
    std::vector<dw::SceneObject*> arrangedRoots_;  // the canvases arranged, to see a new scene
    std::vector<Home> homes_;
    std::vector<std::pair<dw::Handle<dw::SceneObject>, dw::Vec3>> movedModels_;  // 3D objects, their homes
    std::vector<dw::Handle<dw::SceneObject>> shown_;  // groups shown in a phone's form only

    std::map<int, dw::Handle<dw::TouchStick>> held_;  // the sticks fingers hold, by pointer
    int walkPointer_ = -1;                              // the finger on the floating walk stick
    dw::Vec3 walkHome_{0};

    std::map<uint64_t, int> health_;       // by the character's handle id
    std::set<std::pair<uintptr_t, uint32_t>> blasts_;  // the explosions already felt
};
