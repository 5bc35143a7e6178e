#pragma once
// What moves on its own in the picture: the particles of playing effects and the glow of shots.
// Pure functions of the model's state and its clock, so a paused game shows a frozen picture and
// tests can read them; no GPU here.
#include <cstdint>
#include <string_view>
#include <vector>


#include "platform/core/Math.h"

// One camera-facing particle.
struct ParticleInstance {
    dw::Vec3 position;
    float size = 0;  // world units, the quad's side
    dw::Color color;
    bool additive = false;  // glows (fire, flashes) add light; the rest blends over
};

// A playing effect as the renderer sees it.
struct EffectView {
    std::string_view kind;
    dw::Color tint;  // the effect's colour; white keeps the kind's own colours
    dw::Vec3 position{0};
    dw::Vec3 forward{0, 0, 1};  // the effect object's +z: where jets and flashes point
    float size = 1;
    float elapsed = 0;  // game seconds since Play
    float duration = 1;
    bool loop = false;
    uint32_t seed = 0;  // differs between effects and between plays of one effect
};

// Appends the effect's live particles. Bursts (blood, gibs, muzzle, explosion, spawn, spark) throw all
// their particles at the start and fade out; streams (fire, smoke, poison, marker) keep emitting
// for the duration, or for ever while looping. Unknown kinds draw as sparks.
void EmitParticles(const EffectView& effect, std::vector<ParticleInstance>& out);

// A loose glowing thing (a shot, a spit) is a few pixels across from the camera's height: a halo
// round it and a fading trail behind it, along -forward, make it readable in flight. `across` is
// its largest extent in world units; the particles are additive and tinted by `color`.
void EmitGlow(dw::Vec3 position, dw::Vec3 forward, float across, dw::Color color,
              std::vector<ParticleInstance>& out);
// Whether a mesh of that extent counts as such a thing.
inline constexpr float kGlowMaxAcross = 0.6f;
