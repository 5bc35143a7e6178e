#pragma once
// Articulated low-poly figures for the characters and the zombies: a skeleton of eleven bones,
// parts (boxes, spheres, capsules) hung on them that give each figure its proportions and what it
// wears, and poses built from the animator's state. No GPU here: FigureMesh sculpts the drawn
// mesh from a figure, and skins it by the bone matrices of its pose.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Math.h"
#include "platform/media/Rendering.h"

enum class Bone : uint8_t {
    Pelvis, Torso, Head, UpperArmL, ForearmL, UpperArmR, ForearmR, ThighL, ShinL, ThighR, ShinR
};
inline constexpr int kBoneCount = 11;

// What a part is coloured with; a figure's look fills one colour per slot.
// Accent: a bright colour that picks the character out of a crowd.
enum class Slot : uint8_t { Skin, Shirt, Pants, Shoes, Gear, Glow, Detail, Accent };
inline constexpr int kSlotCount = 8;

// Joint angles in degrees, each about the bone's own joint: x swings a hanging limb's far end
// forward (and an upright bone's top backward), y turns right seen from above, z tilts an upright
// bone's top toward +x (and a hanging limb's end toward -x).
struct Pose {
    std::array<dw::Vec3, kBoneCount> angles{};
    dw::Vec3 root{0};      // the whole figure's offset from where it stands
    float pitch = 0;       // the whole figure leans forward (falls backward when negative)
    float roll = 0;        // and tips toward +x
    float pivot = 0;       // height of the point the whole figure leans about (0 = the feet)

    dw::Vec3& operator[](Bone b) { return angles[static_cast<size_t>(b)]; }
    const dw::Vec3& operator[](Bone b) const { return angles[static_cast<size_t>(b)]; }
};

// `a` at t = 0, `b` at t = 1, every angle and offset in between.
Pose BlendPoses(const Pose& a, const Pose& b, float t);

struct RigPart {
    Bone bone;
    dw::MeshShape mesh;
    dw::Vec3 size;           // extents of the part (a capsule: diameter, height, diameter)
    dw::Vec3 centre;         // from the bone's joint, in the bone's rest axes
    dw::Vec3 tilt{0};        // the part's own turn on its bone, degrees (same axes as Pose)
    Slot slot = Slot::Skin;
};

// What a figure wears over its torso and arms (its sculpted clothes).
// Torn: a shirt ripped open down the front, the skin showing through.
enum class Top : uint8_t { Shirt, LongSleeves, Jacket, Vest, Armour, Torn };

// What a character wears on its head, and whether it carries a pack (sculpted with the body).
enum class Headwear : uint8_t { None, Hair, Helmet, Hood, Cap };

// Proportions of a human figure; 1 everywhere is a grown adult of about 1.8 units.
struct Build {
    float height = 1;    // scales every length
    float width = 1;     // shoulders and torso across
    float bulk = 1;      // thickness of arms and legs
    float arms = 1;      // arm length
    float belly = 0;     // a swollen belly of this diameter (0 = none)
    float head = 1;      // head size
    float shins = 1;     // how much of the lower legs is left (a crawler's are torn off)
    float brow = 0;      // a heavy brow jutting over the eyes (0 to 1)
    float hump = 0;      // muscle heaped over the shoulders and the upper back (0 to 1)
    Top top = Top::Shirt;
    Headwear headwear = Headwear::None;
    bool pack = false;   // a backpack with straps over the shoulders
};

// A figure: where each joint sits on its parent at rest, the parts, and a colour per slot.
struct Figure {
    std::array<dw::Vec3, kBoneCount> joints{};
    std::vector<RigPart> parts;
    std::array<dw::Color, kSlotCount> colors{};
    float glow = 0;  // how strongly the Glow slot shines (0 to 1)
    Build build;          // the proportions the body was made with
    size_t bodyParts = 0; // parts[0, bodyParts) are the body's own; the rest are worn or grown on it
    // What the figure's shape was made from: figures with the same key share one mesh, whatever
    // their colours (0: not shared).
    uint64_t shape = 0;
};

// The parent of each bone (the pelvis has none: -1).
int ParentOf(Bone b);


// A humanoid standing on the ground at the origin and facing +z: pelvis, torso, head, upper and
// lower arms with hands, thighs and shins with feet. Colours are left for the look to fill.
Figure HumanFigure(const Build& build);

// The object-space matrix of every part of `figure` in `pose`, in the order of `figure.parts`;
// each maps the unit mesh of the part's shape onto the part.
void PoseFigure(const Figure& figure, const Pose& pose, std::vector<glm::mat4>& out);
// The object-space matrix of every bone's joint in `pose`, by bone.
void BoneMatrices(const Figure& figure, const Pose& pose, std::array<glm::mat4, kBoneCount>& out);
// The object-space matrix of one bone's joint in `pose`.
glm::mat4 BoneMatrix(const Figure& figure, const Pose& pose, Bone bone);

// How a figure moves: an armed character, an upright zombie, a crawling zombie.
enum class Gait : uint8_t { Armed, Shambler, Crawler };

// The pose for an animator state, by its name (matched without regard to case: "Idle", "Walk",
// "WalkBack", "StrafeLeft", "StrafeRight", "Run", "Shoot", "Fire", "Throw", "Draw", "Hit",
// "Hit1", "Rise", "Swipe", "Spit", "Death1".."Death4", and "Present" for a character shown off
// on a start screen; anything else stands idle) at the
// animator's normalised time. `phase` (0 to 1) shifts the looping clips so a crowd does not march
// in step.
Pose ClipPose(Gait gait, std::string_view state, float normalizedTime, float phase);
