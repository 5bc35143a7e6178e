#include "app/render/FrameFx.h"

#include <algorithm>
#include <cmath>

void ScreenShake::Kick(float amount) { trauma_ = std::clamp(trauma_ + std::max(0.0f, amount), 0.0f, 1.0f); }

void ScreenShake::Advance(float dt) { trauma_ = std::max(0.0f, trauma_ - 1.8f * std::max(0.0f, dt)); }

dw::Vec3 ScreenShake::Offset(float t, float strength) const {
    const float k = trauma_ * trauma_ * std::clamp(strength, 0.0f, 1.0f);
    if (k <= 0) return dw::Vec3(0);
    // Three sines of unrelated rates per axis: a rough tremble without a random generator, so the
    // game's own random sequence is never touched.
    auto wobble = [t](float a, float b, float c) {
        return (std::sin(t * a) + std::sin(t * b + 1.3f) + std::sin(t * c + 2.1f)) / 3;
    };
    return {0.55f * k * wobble(47, 71, 93), 0.45f * k * wobble(53, 67, 89), 0.03f * k * wobble(37, 59, 83)};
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
