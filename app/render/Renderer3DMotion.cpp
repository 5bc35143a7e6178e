#include "app/render/Renderer3DMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

enum class Aim { Forward, Up, Sphere, Ring };

// How one kind of effect looks. Speeds and offsets are world units at effect size 1.
struct KindLook {
    bool stream = false;
    int count = 16;
    float life = 0.4f;      // seconds a particle lives
    Aim aim = Aim::Sphere;
    float spread = 1;       // cone half-angle as tan(angle), for Forward and Up
    float speed = 4;
    float drag = 0;         // per second
    float gravity = 9;      // downwards; negative rises
    float startRadius = 0;  // particles start within this distance of the origin
    float startSize = 0.1f;
    float endSize = 0.05f;
    dw::Color startColor{1, 1, 1, 1};
    dw::Color endColor{1, 1, 1, 0};
    bool additive = true;
};

KindLook LookOf(std::string_view kind) {
    KindLook k;
    if (kind == "blood") {
        k.count = 34, k.life = 0.7f, k.aim = Aim::Up, k.spread = 1.6f, k.speed = 4.5f;
        k.startRadius = 0.1f, k.startSize = 0.2f, k.endSize = 0.1f;
        k.startColor = {0.65f, 0.03f, 0.03f, 1}, k.endColor = {0.35f, 0, 0, 0};
        k.additive = false;
    } else if (kind == "fire" || kind == "burn") {
        k.stream = true, k.count = 36, k.life = 0.7f, k.aim = Aim::Up, k.spread = 0.35f;
        k.speed = 1.2f, k.gravity = -0.8f, k.startRadius = 0.35f;
        k.startSize = 0.38f, k.endSize = 0.08f;
        k.startColor = {1, 0.75f, 0.25f, 0.9f}, k.endColor = {0.9f, 0.15f, 0.02f, 0};
    } else if (kind == "flame") {
        k.stream = true, k.count = 110, k.life = 0.5f, k.aim = Aim::Forward, k.spread = 0.18f;
        k.speed = 8, k.drag = 1.5f, k.gravity = -1.5f, k.startSize = 0.15f, k.endSize = 0.9f;
        k.startColor = {1, 0.85f, 0.35f, 0.9f}, k.endColor = {0.85f, 0.15f, 0.02f, 0};
    } else if (kind == "gibs") {
        k.count = 26, k.life = 1.1f, k.aim = Aim::Up, k.spread = 1.3f, k.speed = 7;
        k.gravity = 16, k.startRadius = 0.3f, k.startSize = 0.22f, k.endSize = 0.16f;
        k.startColor = {0.45f, 0.05f, 0.04f, 1}, k.endColor = {0.3f, 0.02f, 0.02f, 0.8f};
        k.additive = false;
    } else if (kind == "muzzle") {
        k.count = 10, k.life = 0.08f, k.aim = Aim::Forward, k.spread = 0.35f, k.speed = 5;
        k.gravity = 0, k.startSize = 0.35f, k.endSize = 0.12f;
        k.startColor = {1, 0.95f, 0.6f, 1}, k.endColor = {1, 0.6f, 0.15f, 0};
    } else if (kind == "explosion") {
        // The fireball: puffs thrown out and slowed, cooling from yellow to a dull red as they
        // rise; thin enough that overlapping ones keep their colours rather than burn white.
        k.count = 44, k.life = 0.9f, k.aim = Aim::Sphere, k.speed = 6.5f, k.drag = 3.5f;
        k.gravity = -1.2f, k.startRadius = 0.35f, k.startSize = 0.75f, k.endSize = 1.6f;
        k.startColor = {1, 0.62f, 0.22f, 0.5f}, k.endColor = {0.55f, 0.09f, 0.02f, 0};
    } else if (kind == "spawn") {
        k.count = 36, k.life = 1.2f, k.aim = Aim::Up, k.spread = 0.7f, k.speed = 3;
        k.gravity = 6, k.startRadius = 0.5f, k.startSize = 0.18f, k.endSize = 0.12f;
        k.startColor = {0.38f, 0.27f, 0.16f, 1}, k.endColor = {0.3f, 0.22f, 0.14f, 0};
        k.additive = false;
    } else if (kind == "smoke") {
        k.stream = true, k.count = 24, k.life = 1.8f, k.aim = Aim::Up, k.spread = 0.35f;
        k.speed = 0.8f, k.gravity = -0.2f, k.startRadius = 0.2f;
        k.startSize = 0.4f, k.endSize = 1.4f;
        k.startColor = {0.45f, 0.45f, 0.45f, 0.5f}, k.endColor = {0.3f, 0.3f, 0.3f, 0};
        k.additive = false;
    } else if (kind == "poison") {
        k.stream = true, k.count = 30, k.life = 1.0f, k.aim = Aim::Sphere, k.speed = 0.8f;
        k.gravity = -0.6f, k.startRadius = 0.3f, k.startSize = 0.25f, k.endSize = 0.5f;
        k.startColor = {0.45f, 1, 0.2f, 0.8f}, k.endColor = {0.2f, 0.6f, 0.1f, 0};
    } else if (kind == "marker") {
        k.stream = true, k.count = 16, k.life = 1.0f, k.aim = Aim::Ring, k.speed = 0;
        k.gravity = 0, k.startRadius = 0.5f, k.startSize = 0.16f, k.endSize = 0.16f;
        k.startColor = {1, 0.9f, 0.3f, 0.9f}, k.endColor = {1, 0.9f, 0.3f, 0.5f};
    } else {  // "spark" and anything unknown
        k.count = 18, k.life = 0.35f, k.aim = Aim::Sphere, k.speed = 5;
        k.startSize = 0.08f, k.endSize = 0.02f;
        k.startColor = {1, 0.95f, 0.6f, 1}, k.endColor = {1, 0.5f, 0.1f, 0};
    }
    return k;
}

// A well-mixed number in [0, 1) from three integers (a small integer hash).
float Noise(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

dw::Vec3 UnitVector(uint32_t seed, uint32_t i, uint32_t cycle) {
    const float z = 2 * Noise(seed, i, cycle * 4 + 1) - 1;
    const float a = 2 * kPi * Noise(seed, i, cycle * 4 + 2);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

dw::Vec3 Normalize(dw::Vec3 v, dw::Vec3 fallback) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : fallback;
}

dw::Color Mix(dw::Color a, dw::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

dw::Color Tint(dw::Color c, dw::Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// One particle `age` seconds after it left, of the cycle `cycle` (streams emit each particle
// again every life; bursts repeat only while looping).
ParticleInstance Particle(const KindLook& k, const EffectView& e, uint32_t i, uint32_t cycle,
                          float age, float life) {
    const float scale = std::max(e.size, 0.01f);
    const dw::Vec3 random = UnitVector(e.seed, i, cycle);
    dw::Vec3 start = e.position + random * (k.startRadius * scale * Noise(e.seed, i, cycle * 4 + 3));
    dw::Vec3 dir(0);
    switch (k.aim) {
        case Aim::Forward:
            dir = Normalize(Normalize(e.forward, {0, 0, 1}) + random * k.spread, {0, 0, 1});
            break;
        case Aim::Up: dir = Normalize(dw::Vec3(0, 1, 0) + random * k.spread, {0, 1, 0}); break;
        case Aim::Sphere: dir = random; break;
        case Aim::Ring: {
            // Evenly spaced round the origin on the ground, turning slowly.
            const float a = 2 * kPi * (static_cast<float>(i) / static_cast<float>(k.count)) +
                            e.elapsed * 1.5f;
            start = e.position + dw::Vec3(std::sin(a), 0.05f, std::cos(a)) * (k.startRadius * scale);
            dir = dw::Vec3(0);
            break;
        }
    }
    const float speed = k.speed * scale * (0.6f + 0.4f * Noise(e.seed, i, cycle * 4 + 4));
    const float travelled = k.drag > 0 ? speed * (1 - std::exp(-k.drag * age)) / k.drag : speed * age;
    ParticleInstance p;
    p.position = start + dir * travelled - dw::Vec3(0, 0.5f * k.gravity * scale * age * age, 0);
    const float t = std::clamp(age / life, 0.0f, 1.0f);
    p.size = (k.startSize + (k.endSize - k.startSize) * t) * scale;
    p.color = Tint(Mix(k.startColor, k.endColor, t), e.tint);
    p.additive = k.additive;
    return p;
}

}  // namespace

void EmitParticles(const EffectView& e, std::vector<ParticleInstance>& out) {
    const KindLook k = LookOf(e.kind);
    if (e.elapsed < 0) return;
    // A burst fades out within the effect's duration, however short.
    const float life =
        k.stream || e.duration <= 0 ? k.life : std::max(0.02f, std::min(k.life, e.duration));
    for (int n = 0; n < k.count; ++n) {
        const uint32_t i = static_cast<uint32_t>(n);
        float emitted;  // when this particle's current cycle left
        if (k.stream) {
            const float phase = life * static_cast<float>(n) / static_cast<float>(k.count);
            if (e.elapsed < phase) continue;
            emitted = phase + std::floor((e.elapsed - phase) / life) * life;
            if (!e.loop && e.duration > 0 && emitted > e.duration) continue;
        } else {
            emitted = e.loop ? std::floor(e.elapsed / life) * life : 0;
        }
        const float age = e.elapsed - emitted;
        if (age >= life) continue;
        const uint32_t cycle = static_cast<uint32_t>(std::max(0.0f, std::round(emitted / life)));
        out.push_back(Particle(k, e, i, cycle, age, life));
    }
}

void EmitGlow(dw::Vec3 position, dw::Vec3 forward, float across, dw::Color color,
              std::vector<ParticleInstance>& out) {
    constexpr int kTrail = 5;
    const float halo = std::max(0.35f, across * 3);
    const dw::Vec3 back = -Normalize(forward, {0, 0, 1});
    const dw::Color c{color.r, color.g, color.b, 1};
    out.push_back({position, halo, {c.r, c.g, c.b, 0.55f}, true});
    for (int i = 1; i <= kTrail; ++i) {
        const float t = static_cast<float>(i) / (kTrail + 1);
        out.push_back({position + back * (halo * 0.45f * static_cast<float>(i)), halo * (1 - 0.6f * t),
                       {c.r, c.g, c.b, 0.45f * (1 - t)}, true});
    }
}
