#pragma once
// The small tiling picture that patterns surfaces at the lowest quality, where the shader cannot
// afford to make its patterns up per pixel: one texture fetch instead. RGBA, each channel a
// pattern that tiles seamlessly across kDetailTile world units:
//   r  fine grain (grit, pores, weave)
//   g  soft patches a few units across (wear, damp, trodden earth)
//   b  the joints of concrete slabs kDetailTile / 2 units square (1 on a joint)
//   a  planks running along one axis: tone per plank, dark gaps between
// No GPU here.
#include <cstdint>
#include <vector>

inline constexpr float kDetailTile = 6;  // world units one repeat covers

std::vector<uint8_t> DetailTexture(int size);
