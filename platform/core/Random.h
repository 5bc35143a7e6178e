#pragma once
#include <cstdint>

namespace dw {

// The game's one seedable generator, so that a seed and the inputs replay a match exactly.
// Integer ranges exclude the upper bound; float ranges include both ends.
class Random {
public:
    explicit Random(uint64_t seed = 12345) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    // A whole number in [lo, hi); lo when hi <= lo.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
        // Multiply-shift keeps the draw unbiased enough for spans far below 2^32.
        uint64_t r = (Next() >> 32) * span >> 32;
        return static_cast<int>(lo + static_cast<int64_t>(r));
    }
    // A number in [lo, hi].
    float Range(float lo, float hi);
    // A number in [0, 1].
    float Value();
    // xoshiro256**: small, fast and the same on every platform, unlike the standard
    // distributions. In the header: a crowd draws once per zombie each step.
    uint64_t Next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t seed_ = 0;
    uint64_t s_[4] = {};
};

}  // namespace dw
