#include "app/render/FrameFx.h"

#include <algorithm>
#include <cmath>

namespace {

// The spring that brings a jolt back: about 3.2 swings a second, half damped.
constexpr float kOmega = 20.0f, kDamping = 0.5f;
// An impulse of speed v swings the spring out to 0.546 v / kOmega at its first peak.
constexpr float kPeak = 0.546f;
constexpr float kStep = 1.0f / 240;

float Hash(int i, int channel) {
    uint32_t k = static_cast<uint32_t>(i) * 0x9E3779B1u + static_cast<uint32_t>(channel) * 0x85EBCA77u;
    k ^= k >> 15;
    k *= 0x2C1B3C6Du;
    k ^= k >> 12;
    return static_cast<float>(k & 0xFFFF) / 32767.5f - 1;
}

// Value noise: random heights at whole numbers joined by a curve with no kink (-1 to 1).
float Smooth(float x, int channel) {
    const float f = std::floor(x), u = x - f;
    const float w = u * u * u * (u * (u * 6 - 15) + 10);
    const int i = static_cast<int>(f);
    return Hash(i, channel) + (Hash(i + 1, channel) - Hash(i, channel)) * w;
}

}  // namespace

void ScreenShake::Jolt(dw::Vec2 direction, float push, float roll) {
    const float len = glm::length(direction);
    const dw::Vec2 d = len > 1e-6f ? direction / len : dw::Vec2(0);
    const float v = std::max(0.0f, push) * kOmega / kPeak;
    speed_ += dw::Vec3(d.x * v, d.y * v, roll * kOmega / kPeak);
}

void ScreenShake::Rumble(float trauma) { trauma_ = std::clamp(trauma_ + std::max(0.0f, trauma), 0.0f, 1.0f); }

void ScreenShake::Advance(float dt) {
    dt = std::max(0.0f, dt);
    trauma_ = std::max(0.0f, trauma_ - 1.8f * dt);
    if (swing_ == dw::Vec3(0) && speed_ == dw::Vec3(0)) return;
    step_ += std::min(dt, 0.25f);
    while (step_ >= kStep) {
        step_ -= kStep;
        speed_ += (-kOmega * kOmega * swing_ - 2 * kDamping * kOmega * speed_) * kStep;
        swing_ += speed_ * kStep;
    }
    // Settled: exactly still, so a still camera draws the same picture frame after frame.
    if (glm::length(swing_) < 1e-4f && glm::length(speed_) < 2e-3f) swing_ = speed_ = dw::Vec3(0), step_ = 0;
}

bool ScreenShake::still() const { return trauma_ == 0 && swing_ == dw::Vec3(0) && speed_ == dw::Vec3(0); }

dw::Vec3 ScreenShake::Offset(float t, float strength) const {
    strength = std::clamp(strength, 0.0f, 1.0f);
    if (strength == 0) return dw::Vec3(0);
    dw::Vec3 o = swing_;
    if (trauma_ > 0) {
        // Nine wanders a second: a rumble the eye can follow, not a buzz.
        const float k = trauma_ * trauma_, x = t * 9;
        o += dw::Vec3(0.32f * Smooth(x, 1), 0.26f * Smooth(x, 2), 0.022f * Smooth(x * 0.8f, 3)) * k;
    }
    return o * strength;
}

ShakeKick ShotKick(int slot) {
    // pistol, assault rifle, marksman rifle, shotgun, heavy machine gun, flamethrower,
    // submachine gun, rocket launcher, frenzy gun
    static constexpr ShakeKick kicks[] = {
        {0.035f, 0.004f, 0}, {0.04f, 0.004f, 0}, {0.09f, 0.008f, 0.05f}, {0.13f, 0.012f, 0.12f}, {0.055f, 0.005f, 0.02f},
        {0.0f, 0.0f, 0.03f}, {0.025f, 0.003f, 0}, {0.16f, 0.01f, 0.15f}, {0.04f, 0.004f, 0},
    };
    if (slot < 0 || slot >= static_cast<int>(std::size(kicks))) return kicks[0];
    return kicks[slot];
}

ShakeKick BlastKick(float distance, float size) {
    const float near = std::clamp(1.2f - std::max(0.0f, distance) / 25, 0.0f, 1.0f);
    const float big = std::clamp(size / 4, 0.5f, 1.5f);
    const float k = near * near * big;
    return {0.6f * k, 0.05f * k, std::min(1.0f, 0.85f * k)};
}

ShakeKick BurstKick(float distance) {
    const float k = std::clamp(1.15f - std::max(0.0f, distance) / 35, 0.0f, 1.0f);
    return {0.42f * k, 0.04f * k, 0.6f * k};
}

ShakeKick HitKick(float damage) {
    const float k = std::clamp(std::max(0.0f, damage) / 25, 0.35f, 1.0f);
    return {0.2f * k, 0.03f * k, 0.4f * k};
}

EdgeTint LowHealthEdge(float health, float t, float sinceHit) {
    if (health <= 0) return {};
    EdgeTint e;
    const float low = std::clamp((50 - health) / 40, 0.0f, 1.0f);
    if (low > 0) {
        // A heart from 60 beats a minute at half health to 130 near death: a beat and its echo.
        const float phase = t * (60 + 70 * low) / 60;
        const float u = phase - std::floor(phase);
        auto pulse = [u](float at, float width) { return std::exp(-(u - at) * (u - at) / (width * width)); };
        const float beat = std::max(pulse(0.08f, 0.06f), 0.55f * pulse(0.3f, 0.07f));
        e.strength = low * (0.45f + 0.55f * beat);
        e.reach = 0.35f + 0.55f * low + 0.1f * low * beat;
    }
    if (sinceHit >= 0 && sinceHit < kHitFlash) {
        const float k = (1 - sinceHit / kHitFlash) * (1 - sinceHit / kHitFlash);
        e.strength = std::max(e.strength, 0.85f * k);
        e.reach = std::max(e.reach, 0.3f + 0.5f * k);
    }
    e.strength = std::min(e.strength, 1.0f);
    e.reach = std::min(e.reach, 1.0f);
    return e;
}

PlayTracker::Seen PlayTracker::Observe(uint64_t key, uint32_t playCount, float elapsed, float now) {
    Seen s;
    auto it = seen_.find(key);
    if (it == seen_.end()) {
        seen_.emplace(key, Entry{playCount, now - elapsed, now});
        s.started = true;
        s.running = elapsed;
        return s;
    }
    Entry& e = it->second;
    if (e.playCount != playCount) {
        s.started = true;
        if (now - e.lastSeen > kJoin) e.since = now - elapsed;
        e.playCount = playCount;
    }
    e.lastSeen = now;
    s.running = now - e.since;
    return s;
}

void PlayTracker::Prune(float now) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (now - it->second.lastSeen > 2.0f || it->second.lastSeen > now) it = seen_.erase(it);
        else ++it;
    }
}

void KeepBrightest(std::vector<PointLight>& lights, dw::Vec3 focus, size_t count) {
    if (lights.size() <= count) return;
    auto score = [focus](const PointLight& l) {
        const float bright = l.color.x + l.color.y + l.color.z;
        const float d = glm::length(l.position - focus);
        return bright * l.radius / (1 + d * d * 0.05f);
    };
    std::nth_element(lights.begin(), lights.begin() + static_cast<long>(count), lights.end(),
                     [&](const PointLight& a, const PointLight& b) { return score(a) > score(b); });
    lights.resize(count);
}
