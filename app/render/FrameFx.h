#pragma once
// The renderer's own memory of what happened in the picture: the camera's shake, which effects
// just started, and the lights that matter most this frame. All of it runs on game time, so a
// paused game shows a still picture. No GPU here.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

// The camera's shake. Kicks add trauma (capped at 1) that drains over about half a second; the
// offset grows with the square of the trauma, so small knocks barely move and blasts jolt.
class ScreenShake {
public:
    void Kick(float amount);
    void Advance(float dt);
    float trauma() const { return trauma_; }
    // Offset of the view in its own right and up axes, world units, and a roll in radians, for
    // game time `t`; `strength` (0 to 1) is the player's shake setting.
    dw::Vec3 Offset(float t, float strength) const;

private:
    float trauma_ = 0;
};

// Tells the first frame of each play of an effect from the ones after, and keeps a stream that
// is restarted shot after shot (a flamethrower held down) running as one long play.
class PlayTracker {
public:
    struct Seen {
        bool started = false;  // a play not seen before
        float running = 0;     // seconds the effect has played without a break
    };
    // `key` names one effect for its life; `playCount` rises at every play.
    Seen Observe(uint64_t key, uint32_t playCount, float elapsed, float now);
    // Forgets the effects not seen for a while.
    void Prune(float now);
    void Clear() { seen_.clear(); }

    // A restart within this many seconds of the last frame it was seen continues the play.
    static constexpr float kJoin = 0.3f;

private:
    struct Entry {
        uint32_t playCount = 0;
        float since = 0;     // game time the unbroken play began
        float lastSeen = 0;
    };
    std::unordered_map<uint64_t, Entry> seen_;
};

struct PointLight {
    dw::Vec3 position{0};
    float radius = 6;
    dw::Vec3 color{1};  // already scaled by intensity
};

// Keeps the `count` lights that light most round `focus` (brightness over distance), in no
// particular order.
void KeepBrightest(std::vector<PointLight>& lights, dw::Vec3 focus, size_t count);
