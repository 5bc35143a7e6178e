#include "app/render/Debris.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr float kGravity = 18;

float Noise(uint32_t seed, uint32_t i, uint32_t salt) {
    uint32_t h = seed * 0x9E3779B1u ^ (i + 0x7F4A7C15u) * 0x85EBCA77u ^ (salt + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

struct Throw {
    dw::Vec3 velocity;
    dw::Vec3 extent;  // the piece's size
    dw::Vec3 spin;    // tumbling axis times turns per second
    float flight;     // seconds in the air
};

Throw ThrowOf(const Burst& b, int i) {
    const auto n = static_cast<uint32_t>(i);
    const float a = 6.2832f * (static_cast<float>(i) + Noise(b.seed, n, 1)) / static_cast<float>(ChunkCount(b.kind));
    const bool gibs = b.kind == BurstKind::Gibs;
    const float out = (gibs ? 2.5f : 3.5f) + 3.0f * Noise(b.seed, n, 2);
    const float up = (gibs ? 5.0f : 6.0f) + 4.0f * Noise(b.seed, n, 3);
    Throw t;
    t.velocity = dw::Vec3(std::cos(a) * out, up, std::sin(a) * out) * std::sqrt(std::max(0.2f, b.size));
    const float s = (gibs ? 0.08f : 0.09f) + (gibs ? 0.09f : 0.13f) * Noise(b.seed, n, 4);
    t.extent = dw::Vec3(s, s * (0.5f + 0.5f * Noise(b.seed, n, 5)), s * (0.7f + 0.6f * Noise(b.seed, n, 6))) *
               std::clamp(b.size, 0.5f, 1.4f);
    t.spin = dw::Vec3(Noise(b.seed, n, 7) - 0.5f, 0.3f, Noise(b.seed, n, 8) - 0.5f) * (10.0f + 8 * Noise(b.seed, n, 9));
    // Starts a little above the ground and falls back to lie on it at half its height.
    const float start = 0.8f * std::max(0.5f, b.size) - t.extent.y * 0.5f;
    t.flight = (t.velocity.y + std::sqrt(t.velocity.y * t.velocity.y + 2 * kGravity * start)) / kGravity;
    return t;
}

dw::Color ColorOf(const Burst& b, int i) {
    const float r = Noise(b.seed, static_cast<uint32_t>(i), 11);
    if (b.kind == BurstKind::Gibs) {
        if (r < 0.1f) return {0.62f, 0.58f, 0.5f, 1};   // bone
        if (r < 0.55f) return {0.4f, 0.05f, 0.04f, 1};  // flesh
        return {0.24f, 0.02f, 0.02f, 1};
    }
    if (r < 0.5f) return {0.26f, 0.25f, 0.23f, 1};      // broken concrete, tarmac, earth
    if (r < 0.8f) return {0.36f, 0.3f, 0.24f, 1};
    return {0.14f, 0.13f, 0.12f, 1};                     // charred
}

}  // namespace

int ChunkCount(BurstKind kind) { return kind == BurstKind::Gibs ? 14 : 10; }

dw::Vec3 LandingOf(const Burst& b, int i, float* when) {
    const Throw t = ThrowOf(b, i);
    if (when) *when = b.born + t.flight;
    const dw::Vec3 p = b.position + t.velocity * t.flight;
    return {p.x, t.extent.y * 0.5f, p.z};
}

void PoseChunks(const Burst& b, float now, std::vector<Chunk>& out) {
    const float age = now - b.born;
    if (age < 0 || age >= kBurstLife) return;
    const float sink = std::clamp((age - (kBurstLife - 1.5f)) / 1.5f, 0.0f, 1.0f);
    const float start = 0.8f * std::max(0.5f, b.size);
    for (int i = 0; i < ChunkCount(b.kind); ++i) {
        const Throw t = ThrowOf(b, i);
        const float flying = std::min(age, t.flight);
        dw::Vec3 p = b.position + t.velocity * flying;
        p.y = start + t.velocity.y * flying - 0.5f * kGravity * flying * flying;
        if (age >= t.flight) p.y = t.extent.y * 0.5f;
        p.y -= sink * t.extent.y;
        const float turn = glm::length(t.spin) * flying;
        glm::mat4 m = glm::translate(glm::mat4(1), p);
        // Landed pieces lie flat-ish: the tumble stops where it was, less its tilt off the ground.
        m = glm::rotate(m, turn, glm::normalize(t.spin));
        if (age >= t.flight) m = glm::rotate(glm::translate(glm::mat4(1), p), turn, dw::Vec3(0, 1, 0));
        out.push_back({glm::scale(m, t.extent), ColorOf(b, i), age >= t.flight, b.kind == BurstKind::Gibs && i % 3 != 0});
    }
}
