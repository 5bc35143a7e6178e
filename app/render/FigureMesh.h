#pragma once
// Sculpted, skinned meshes of the figures: a body lofted ring by ring along the skeleton at rest
// (tapered limbs, shoulders, hands, shoes, a face with brow and jaw, clothes' hems), each ring
// bound to one or two bones so elbows, knees, hips and shoulders bend smoothly, and the figure's
// own pieces (hair, helmets, boils, packs) bound rigidly to their bone. Colours stay by slot: a
// vertex names the slot whose colour it wears, so one mesh serves every colouring of its shape.
// No GPU here: the renderer uploads these and skins them in the vertex shader.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/render/Rig.h"

struct SkinVertex {
    dw::Vec3 position;  // at rest, in the figure's space
    dw::Vec3 normal;    // unit length
    uint8_t bones[2] = {0, 0};
    float weight = 1;   // of bones[0]; bones[1] takes the rest
    Slot slot = Slot::Skin;
};

struct SkinnedMesh {
    std::vector<SkinVertex> vertices;
    // Triangles counter-clockwise seen from outside. Every piece is closed on its own: each edge
    // of a piece is shared by two of its triangles (pieces meet and overlap, never stitch).
    std::vector<uint32_t> indices;
    std::vector<uint32_t> pieceStarts;  // the first index of each piece
};

// How finely a figure is cut: Coarse for the lowest quality, where software GL pays for every
// triangle of a crowd.
enum class FigureDetail : uint8_t { Fine, Coarse };

// The figure's mesh: its body from the proportions it was built with, then every part past the
// body's own ones as a rigid piece of its bone.
SkinnedMesh SculptFigure(const Figure& figure, FigureDetail detail = FigureDetail::Fine);

// Where each bone's joint sits at rest, in the figure's space (no joint is turned at rest).
std::array<dw::Vec3, kBoneCount> RestJoints(const Figure& figure);

// The matrices that carry the rest mesh into `pose`, in the figure's space: bone i's posed
// matrix times the inverse of its matrix at rest.
void SkinMatrices(const Figure& figure, const Pose& pose, std::array<glm::mat4, kBoneCount>& out);

// A vertex of `mesh` carried into `pose` by `skin` (the blend of its two bones' matrices).
dw::Vec3 SkinPoint(const SkinVertex& v, const std::array<glm::mat4, kBoneCount>& skin);
