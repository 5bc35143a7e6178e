#pragma once
// Pieces thrown by a blast or by a body torn apart: chunks that fly, tumble, land and lie a while,
// then sink into the ground. Pure functions of the burst and the clock, so a paused game shows a
// still picture and tests can follow a piece. No GPU here.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Math.h"

enum class BurstKind : uint8_t { Gibs, Rubble };

struct Burst {
    BurstKind kind = BurstKind::Gibs;
    dw::Vec3 position{0};  // where it burst, on the ground
    float born = 0;        // game seconds
    uint32_t seed = 0;
    float size = 1;        // scales the throw and the pieces
};

struct Chunk {
    glm::mat4 model{1};  // maps the unit box (or ball) onto the piece
    dw::Color color;
    bool landed = false;
    bool round = false;  // a lump of flesh rather than a shard
};

// Seconds the pieces last, sinking away over the last of them.
inline constexpr float kBurstLife = 6;
int ChunkCount(BurstKind kind);

// Every piece of the burst at game time `now` (none before it burst or once it is over).
void PoseChunks(const Burst& burst, float now, std::vector<Chunk>& out);
// Where piece `i` comes to rest on the ground, and when.
dw::Vec3 LandingOf(const Burst& burst, int i, float* when);
