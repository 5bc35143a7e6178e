#include "app/render/GroundDetail.h"

#include <algorithm>
#include <cmath>

namespace {

float Hash(int x, int y, int salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                 static_cast<uint32_t>(salt) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Value noise on a lattice of `cells` per side that wraps, so the texture tiles.
float Noise(float u, float v, int cells, int salt) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, salt); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

std::vector<uint8_t> DetailTexture(int size) {
    size = std::max(size, 8);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float grain = 0.55f * Hash(x, y, 1) + 0.45f * Noise(u, v, size / 4, 2);
            const float patches = 0.6f * Noise(u, v, 3, 3) + 0.4f * Noise(u, v, 9, 4);
            // Two slabs a side; the joint a few texels wide, a little chipped.
            const float su = std::fmod(u * 2, 1.0f), sv = std::fmod(v * 2, 1.0f);
            const float edge = std::min({su, 1 - su, sv, 1 - sv}) * static_cast<float>(size) / 2;
            const float joint = edge < 1.5f + 1.5f * Hash(x / 3, y / 3, 5) ? 1.0f : 0.0f;
            // Eighteen planks a repeat: each its own tone, grain along it, a gap between.
            const float across = v * 18;
            const int plank = static_cast<int>(across);
            const float within = across - static_cast<float>(plank);
            const float tone = 0.55f + 0.35f * Hash(plank, 0, 6);
            const float fibre = 0.85f + 0.15f * Noise(u, v * 4, 16, 7);
            const float planks = (within < 0.08f ? 0.35f : 1.0f) * tone * fibre;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = Byte(grain);
            p[1] = Byte(patches);
            p[2] = Byte(joint);
            p[3] = Byte(planks);
        }
    return pixels;
}
