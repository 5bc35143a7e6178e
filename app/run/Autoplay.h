#pragma once
#include <cstdint>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {
class Engine;
class SceneObject;
class TouchStick;
class TouchButton;
}  // namespace dw

// The autoplay bot. It plays through the controls a player touches: it sets the two on-screen
// sticks and presses the throw control; it reads the arena as a player sees it (where the
// zombies, the pickups and the walls are). It aims at the nearest living zombie, backs away
// from the crowd, takes pickups when the way is clear and throws grenades into groups.
class AutoplayBot {
public:
    explicit AutoplayBot(dw::Engine& engine) : engine_(engine) {}
    // Called once per frame, before the frame runs.
    void Update();

private:
    bool FindControls();
    dw::Vec3 ChooseWalk(dw::Vec3 self, const std::vector<dw::Vec3>& zombies);
    void PressThrow();

    dw::Engine& engine_;
    dw::Handle<dw::TouchStick> moveStick_;
    dw::Handle<dw::TouchStick> aimStick_;
    dw::Handle<dw::TouchButton> throwButton_;
    dw::Vec3 lastPosition_{0};
    int stuckFrames_ = 0;
    float sidestep_ = 1;
    int throwHeld_ = 0;
    float arenaHalfSize_ = 28;
};
