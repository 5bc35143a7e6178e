#pragma once
// The renderer's own memory of what happened in the picture: the camera's shake, which effects
// just started, and the lights that matter most this frame. All of it runs on game time, so a
// paused game shows a still picture. No GPU here.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

// The camera's shake, in two layers. A jolt shoves the view along a direction on the screen (away
// from a blast, back along a gun's recoil) and tips it a little; a damped spring brings it back
// within about a third of a second with one small overshoot. Trauma (capped at 1) drives a
// rumble of smooth noise whose size grows with the square of the trauma, so small knocks barely
// move and blasts jolt; it drains over about half a second. Everything is scaled by the player's
// shake setting at the end, so a setting of 0 is a still camera.
class ScreenShake {
public:
    // `direction` is in the view's right and up axes (need not be unit length; zero gives a roll
    // alone); `push` in world units of the first swing's reach; `roll` in radians.
    void Jolt(dw::Vec2 direction, float push, float roll);
    void Rumble(float trauma);
    void Advance(float dt);
    float trauma() const { return trauma_; }
    // Offset of the view in its own right and up axes, world units, and a roll in radians, for
    // game time `t`; `strength` (0 to 1) is the player's shake setting.
    dw::Vec3 Offset(float t, float strength) const;
    bool still() const;

private:
    dw::Vec3 swing_{0}, speed_{0};  // the spring: right, up, roll
    float trauma_ = 0;
    float step_ = 0;  // time carried over between fixed spring steps
};

// What shakes the camera and by how much: each cause's jolt along a screen direction and the
// trauma it adds.
struct ShakeKick {
    float push = 0;    // world units
    float roll = 0;    // radians, before the side is chosen
    float trauma = 0;
};
// A shot of the weapon in `slot` (its weaponIndex): a tiny recoil, the heavy guns more.
ShakeKick ShotKick(int slot);
// A grenade's or rocket's blast `distance` world units from the middle of the view, `size` its
// effect's size; nothing from past 30 units.
ShakeKick BlastKick(float distance, float size);
// A Tank bursting `distance` units away: a thump felt across the arena.
ShakeKick BurstKick(float distance);
// The character losing `damage` health.
ShakeKick HitKick(float damage);

// The red edge of low health: `strength` of the red (0 to 1) and how far in from the screen's
// edge it reaches (0 to 1 of its band).
struct EdgeTint {
    float strength = 0;
    float reach = 0;
};
// For the character at `health` of 100 at game time `t`, `sinceHit` seconds after it last lost
// health: nothing above 50, then a heartbeat (a beat and its echo) that quickens, grows and
// reaches further in as health falls; each hit flashes the edge for kHitFlash seconds, at any
// health. Dead: nothing (the game-over screen has its own look).
EdgeTint LowHealthEdge(float health, float t, float sinceHit);
constexpr float kHitFlash = 0.33f;  // seconds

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
