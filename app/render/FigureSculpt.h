#pragma once
// Inside FigureMesh: lofts (tubes of rings along an axis, closed at both ends) and the body
// sculpted from them.
#include <optional>
#include <vector>

#include "app/render/FigureMesh.h"

// What a ring's vertices follow: weight `w` on bone a, the rest on bone b.
struct Bind {
    uint8_t a = 0, b = 0;
    float w = 1;
};
inline Bind Rigid(Bone bone) { return {static_cast<uint8_t>(bone), static_cast<uint8_t>(bone), 1}; }
inline Bind Blend(Bone a, Bone b, float w) { return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), w}; }

// A cross-section: `at` along the loft's axis, its centre across (`across`, `depth`), half its
// width, how far it reaches toward +depth (front) and -depth (back), and how square it is (0 round,
// 1 a box with rounded corners). Vertices facing the front within `frontFrom` (a cosine; above 1
// none) wear `frontSlot` instead of `slot`.
struct Ring {
    float at = 0;
    dw::Vec2 centre{0};
    float half = 0, front = 0, back = 0;
    float square = 0;
    Bind bind;
    Slot slot = Slot::Skin;
    Slot frontSlot = Slot::Skin;
    float frontFrom = 2;
    std::optional<Slot> capSlot;  // the colour of the end it closes, when it is an end
};

struct Loft {
    dw::Vec3 axis{0, 1, 0}, across{1, 0, 0}, depth{0, 0, 1};
    int segments = 8;
    std::vector<Ring> rings;         // in order along the axis
    float domeStart = 0, domeEnd = 0;  // how far each end's middle bulges out
};

void AddLoft(SkinnedMesh& m, const Loft& loft);

// The body of `figure` from its proportions (figure.build) and joints: torso, head and neck, arms
// with hands, legs with shoes (or stumps), then what it wears sculpted with it (hair or a hat, a
// backpack with straps); coarse: with fewer rings and sides.
void SculptBody(const Figure& figure, bool coarse, SkinnedMesh& m);
