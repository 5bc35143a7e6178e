#pragma once
// What the 3D renderer draws in a frame, worked out from the engine's models with no GPU: every
// mesh as an instance in a batch per mesh (so the draw calls stay flat however big the crowd),
// the figures of the characters and zombies posed from their animators, the modelled props, the
// particles, streaks and ground marks, the lights, and the full-screen tints. The renderer
// uploads these lists; tests and benchmarks read them.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/render/FigureBatch.h"
#include "app/render/FrameFx.h"
#include "app/render/Renderer3DMesh.h"
#include "app/render/Rig.h"
#include "platform/core/Math.h"
#include "app/render/Debris.h"
#include "app/render/GroundMarks.h"

namespace dw {
class Engine;
class SceneObject;
class Renderer;
}  // namespace dw

// How a surface is patterned in the shader (the `w` of an instance's `extra`).
// Figure: the characters and zombies, rimmed with light so they stand out of the dark; Hero: the
// player's own figure, rimmed in the light of its ring.
enum class Surface : int { Plain = 0, Asphalt, Dirt, Concrete, Wood, Metal, Canvas, Figure, Hero };

struct InstanceData {
    glm::mat4 model{1};
    glm::vec4 color{1};  // rgb, and alpha for the blended ones
    glm::vec4 extra{0};  // emission rgb, surface
};

// Which variant of the mesh shader a batch is drawn with, so that each pays only for its own:
// the ground reads the pattern and the layer of marks, faded occluders are cut open round the
// character, everything else is plain.
enum class BatchShader : uint8_t { Plain = 0, Ground, Cut };

struct MeshBatch {
    int mesh = 0;            // a key of MeshRecipes
    bool mirrored = false;   // drawn with the other winding
    BatchShader shader = BatchShader::Plain;
    std::vector<InstanceData> instances;
};

struct BlendedItem {
    int mesh = 0;
    InstanceData data;
    float depth = 0;  // from the camera, for drawing far to near
};

// Sprite shapes (the `x` of a sprite's `params`).
enum class SpriteShape : int { Soft = 0, Shadow, Blood, Scorch, Ring, Streak, Pool, Glow, Casing };

struct SpriteData {
    glm::vec4 centreSize{0};  // centre, and size across (a streak: its width)
    glm::vec4 color{0};
    glm::vec4 params{0};      // shape, rotation (radians), seed, streak length
    glm::vec4 axis{0};        // a streak's direction
};

// What the ground's layer is laid round when a match starts: the wear of the ground about the
// things that stand on it. A hearth (a camp fire) has a trodden clearing, ash and a pool of
// light baked round it; a dwelling (a tent) a path worn to the hearth; every other obstacle a
// dark rim of shade about its footprint.
enum class FeatureKind : int { Hearth = 1, Dwelling, Obstacle };

struct GroundFeature {
    glm::vec2 at{0};    // the footprint's centre on the ground (x, z)
    glm::vec2 half{0};  // half its extents along its own axes
    float turn = 0;     // radians about the vertical, from x toward z
    FeatureKind kind = FeatureKind::Obstacle;
    bool operator==(const GroundFeature&) const = default;
};

// The light of an arena.
struct Mood {
    dw::Vec3 sunDir{-0.4f, 1, -0.35f};  // toward the sun, unit
    dw::Vec3 sunColor{0.9f};
    dw::Vec3 sky{0.45f};
    dw::Vec3 ground{0.22f};
    dw::Vec3 fog{0.1f};
    dw::Vec3 lampColor{1, 0.8f, 0.55f};
    float fogNear = 40, fogFar = 120;
};

struct FrameLists {
    bool hasCamera = false;
    glm::mat4 view{1}, proj{1};
    dw::Vec3 cameraPos{0}, cameraForward{0, 0, 1}, focus{0};
    Mood mood;
    int quality = 2;        // 0 low, 1 middle, 2 high (shadow map), 3 the very top
    std::vector<MeshBatch> batches;
    std::vector<BlendedItem> blended;
    std::vector<FigureBatch> figures;     // the characters and zombies, skinned: a batch per shape
    std::vector<SpriteData> ground;       // flat marks, blended over the ground
    std::vector<SpriteData> groundGlow;   // flat, added (rings, pools of lamplight)
    std::vector<SpriteData> sprites;      // camera-facing, blended
    std::vector<SpriteData> glowSprites;  // camera-facing and streaks, added
    std::vector<SpriteData> behind;       // camera-facing, added only where something hides them
    std::vector<PointLight> lights;
    std::vector<GroundFeature> features;  // laid into the ground's layer when it is laid anew
    // The light of the pools baked into the ground's layer this frame (a fire's flicker): at Low
    // the ground's top takes it times the pool's strength there.
    dw::Vec3 poolLight{0};
    float vignette = 0;                   // 0 to 1: the red edge of low health
    float vignetteReach = 0;              // 0 to 1: how far in from the edge the red reaches
    glm::vec4 flash{0};                   // a full-screen tint: rgb, strength
    // Where faded occluders are cut open round the character: the centre in normalised device
    // coordinates and the radius as a fraction of the picture's height. Instances drawn cut
    // carry 1 + how far open (0 to 1) in their colour's alpha.
    glm::vec3 cut{0, 0, 0};
    size_t instanceCount() const;  // meshes, blended ones and figures
    size_t figureCount() const;
    void Clear();
};

// The meshes the lists name by key, and how to build each.
class MeshRecipes {
public:
    int Shape(dw::MeshShape shape, dw::Vec3 size);  // capsules by their ratio
    // A figure's part: the same shapes cut coarser, since a crowd holds thousands of them.
    int Part(dw::MeshShape shape, dw::Vec3 size);
    int Prop(int prop, dw::Vec3 size);
    // The box of a ground: drawn apart from the other boxes, with the ground's shader.
    int Ground();
    bool IsGround(int key) const;
    int Weapon(int slot);
    MeshData Build(int key) const;
    size_t size() const { return recipes_.size(); }

private:
    struct Recipe {
        int kind;  // 0 shape, 1 capsule, 2 prop, 3 weapon, 4 coarse shape, 5 coarse capsule, 6 ground
        int which;
        dw::Vec3 size;
    };
    int Find(int kind, int which, dw::Vec3 size);
    std::vector<Recipe> recipes_;
    std::map<std::tuple<int, int, int, int, int>, int> keys_;
};

class OccluderFade;

class SceneLook {
public:
    SceneLook();
    ~SceneLook();
    // Fills `out` for the engine's main camera; with no camera only `hasCamera` = false.
    void Prepare(dw::Engine& engine, FrameLists& out);
    const MeshRecipes& recipes() const { return recipes_; }
    const FigureShapes& figureShapes() const { return figureShapes_; }
    const GroundMarks& marks() const { return marks_; }
    // The marks that settled since the last call, as flat sprites for stamping into the ground
    // layer; `generation` changes whenever the layer must be cleared first.
    void TakeStamps(std::vector<SpriteData>& out, uint32_t& generation);
    // Renderers the fade names are drawn with their alpha times its factor (nullptr: none).
    void SetFade(const OccluderFade* fade) { fade_ = fade; }

private:
    struct Memory;
    void Present(dw::Engine& engine, FrameLists& out);
    void CollectObject(const dw::SceneObject& o, const glm::mat4& parentPose, FrameLists& out);
    bool CollectActor(const dw::SceneObject& o, const glm::mat4& place, FrameLists& out);
    bool CollectDisplay(const dw::SceneObject& o, const glm::mat4& place, FrameLists& out);
    bool CollectProp(const dw::SceneObject& o, const dw::Renderer& r, const glm::mat4& place, FrameLists& out);
    void CollectRenderer(const dw::SceneObject& o, const dw::Renderer& r, const glm::mat4& place, FrameLists& out);
    void CollectEffects(dw::Engine& engine, FrameLists& out);
    void CollectDecals(FrameLists& out);
    void CollectBursts(FrameLists& out);
    void AddBurst(BurstKind kind, dw::Vec3 at, float size, uint32_t seed);
    void EjectCasing(int slot, dw::Vec3 at, dw::Vec3 forward, uint32_t seed);
    // Shakes the camera by `kick`, shoving the view along `away` (a direction on the ground).
    void Shake(const FrameLists& out, const ShakeKick& kick, dw::Vec3 away, uint32_t seed);
    void CollectScreen(dw::Engine& engine, FrameLists& out);
    void Push(FrameLists& out, int mesh, const InstanceData& d, bool blended);
    void PushFigure(FrameLists& out, const Figure& figure, const Pose& pose, const glm::mat4& place, const FigureLook& look);

    MeshRecipes recipes_;
    FigureShapes figureShapes_;
    GroundMarks marks_;
    ScreenShake shake_;
    PlayTracker plays_;
    std::unique_ptr<Memory> memory_;
    std::unordered_map<uint64_t, size_t> batchIndex_;  // (mesh, mirrored, shader) to its batch this frame
    std::unordered_map<uint64_t, size_t> figureIndex_; // (shape, blended) to its batch this frame
    float now_ = 0, dt_ = 0;
    const OccluderFade* fade_ = nullptr;
};
