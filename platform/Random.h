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
    int Range(int lo, int hi);
    // A number in [lo, hi].
    float Range(float lo, float hi);
    // A number in [0, 1].
    float Value();
    uint64_t Next();

private:
    uint64_t seed_ = 0;
    uint64_t s_[4] = {};
};

}  // namespace dw
