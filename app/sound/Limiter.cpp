#include "app/sound/Limiter.h"

#include <algorithm>
#include <cmath>

Limiter::Limiter(int sampleRate, float ceiling, float release, float makeup)
    : ceiling_(ceiling), makeup_(makeup), recover_(1.0f - std::exp(-1.0f / (release * static_cast<float>(sampleRate)))) {}

void Limiter::Process(float* stereo, int frames) {
    for (int f = 0; f < frames; ++f) {
        float& l = stereo[2 * f];
        float& r = stereo[2 * f + 1];
        l = std::isfinite(l) ? l * makeup_ : 0;
        r = std::isfinite(r) ? r * makeup_ : 0;
        gain_ += recover_ * (1.0f - gain_);
        const float peak = std::max(std::abs(l), std::abs(r)) * gain_;
        if (peak > ceiling_) gain_ *= ceiling_ / peak;
        l = std::clamp(l * gain_, -ceiling_, ceiling_);
        r = std::clamp(r * gain_, -ceiling_, ceiling_);
    }
}
