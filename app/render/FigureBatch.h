#pragma once
// Posed figures as the skinned pass draws them: one batch per figure shape, each figure a run of
// texels (its bones' matrices with its place in the world folded in, its slots' colours, its
// flash, surface, glow and alpha) that the vertex shader reads by instance. No GPU here.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "app/render/FigureMesh.h"

// A figure's texels: three rows (a 3x4 matrix) per bone, a colour and alpha per slot, then the
// light it gives off (rgb, and its surface) where it does not glow and where it does.
inline constexpr int kFigureBoneTexels = 0;
inline constexpr int kFigureColorTexels = 3 * kBoneCount;                  // 33
inline constexpr int kFigureFlashTexel = kFigureColorTexels + kSlotCount;  // 41
inline constexpr int kFigureGlowTexel = kFigureFlashTexel + 1;
inline constexpr int kFigureTexels = kFigureGlowTexel + 1;                 // 43
// Figures a row of the texture holds: a row is exactly this many figures' texels.
inline constexpr int kFiguresPerRow = 24;

struct FigureInstance {
    std::array<glm::vec4, kFigureTexels> texels;
};

struct FigureBatch {
    int mesh = 0;          // a key of FigureShapes
    bool blended = false;  // drawn after the opaque world, with its alpha
    std::vector<FigureInstance> instances;
};

// How a posed figure is shown besides its shape and pose.
struct FigureLook {
    glm::vec3 flash{0};  // added light: a hit's white, a burning orange
    float glow = 0;      // how brightly the Glow slot shines
    float surface = 0;   // the shader's surface (Surface::Figure or Surface::Hero)
    float alpha = 1;
};

// `figure` in `pose`, placed by `place` (its object's matrix in the world).
void PackFigure(const Figure& figure, const Pose& pose, const glm::mat4& place, const FigureLook& look, FigureInstance& out);

// The meshes the figure batches name by key: one per figure shape, built when first drawn.
class FigureShapes {
public:
    int Key(const Figure& figure);
    SkinnedMesh Build(int key, FigureDetail detail) const;
    size_t size() const { return figures_.size(); }

private:
    std::vector<Figure> figures_;  // the first figure seen of each shape
    std::unordered_map<uint64_t, int> keys_;
};
