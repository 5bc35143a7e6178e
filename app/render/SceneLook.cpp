#include "app/render/SceneLook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/ActorLooks.h"
#include "app/render/OccluderFade.h"
#include "app/render/PropModels.h"
#include "app/render/Renderer3DMotion.h"
#include "app/render/SceneLookMemory.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/media/Camera.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/media/Rendering.h"
#include "platform/core/Scene.h"
#include "player/PlayerHealth.h"
#include "player/PlayerSelect.h"
#include "weapons/Bullet.h"
#include "weapons/Pickup.h"
#include "weapons/Weapon.h"

namespace {

constexpr int kPartSegments = 7;  // round parts of figures: low-poly, and cheap by the thousand
constexpr float kGroundWide = 16;    // a box this wide and deep is a ground

glm::mat4 PlacementOf(const dw::SceneObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.position());
    m *= glm::mat4_cast(o.rotation());
    return glm::scale(m, o.lossyScale());
}

// Rounds a size to centimetres for mesh keys.
int Cm(float v) { return static_cast<int>(std::lround(v * 100)); }

bool Unlit(const dw::Material& m) { return m.shader == "unlit"; }

// A faded occluder is not drawn see-through (a milky slab over half the picture) but solid and
// cut open round the character: the alpha it carries says how far open (see FrameLists::cut).
float CutAlpha(float fade) {
    return 1 + std::clamp((1 - fade) / (1 - OccluderFade::kFadedAlpha), 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------- frame lists and mesh keys

size_t FrameLists::instanceCount() const {
    size_t n = blended.size() + figureCount();
    for (const MeshBatch& b : batches) n += b.instances.size();
    return n;
}

size_t FrameLists::figureCount() const {
    size_t n = 0;
    for (const FigureBatch& b : figures) n += b.instances.size();
    return n;
}

void FrameLists::Clear() {
    hasCamera = false;
    for (MeshBatch& b : batches) b.instances.clear();
    batches.clear();
    blended.clear();
    figures.clear();
    ground.clear();
    groundGlow.clear();
    sprites.clear();
    glowSprites.clear();
    behind.clear();
    lights.clear();
    features.clear();
    poolLight = dw::Vec3(0);
    vignette = 0;
    flash = glm::vec4(0);
    cut = glm::vec3(0);
}

int MeshRecipes::Find(int kind, int which, dw::Vec3 size) {
    const auto key = std::make_tuple(kind, which, Cm(size.x), Cm(size.y), Cm(size.z));
    auto it = keys_.find(key);
    if (it != keys_.end()) return it->second;
    recipes_.push_back({kind, which, size});
    const int id = static_cast<int>(recipes_.size() - 1);
    keys_.emplace(key, id);
    return id;
}

int MeshRecipes::Shape(dw::MeshShape shape, dw::Vec3 size) {
    if (shape == dw::MeshShape::Capsule)
        return Find(1, static_cast<int>(std::lround(CapsuleRatio(size) * 10)), dw::Vec3(0));
    return Find(0, static_cast<int>(shape), dw::Vec3(0));
}

int MeshRecipes::Part(dw::MeshShape shape, dw::Vec3 size) {
    if (shape == dw::MeshShape::Capsule)
        return Find(5, static_cast<int>(std::lround(CapsuleRatio(size) * 10)), dw::Vec3(0));
    return Find(4, static_cast<int>(shape), dw::Vec3(0));
}

int MeshRecipes::Prop(int prop, dw::Vec3 size) { return Find(2, prop, size); }

int MeshRecipes::Ground() { return Find(6, 0, dw::Vec3(0)); }

bool MeshRecipes::IsGround(int key) const {
    return key >= 0 && static_cast<size_t>(key) < recipes_.size() && recipes_[static_cast<size_t>(key)].kind == 6;
}

int MeshRecipes::Weapon(int slot) { return Find(3, slot, dw::Vec3(0)); }

MeshData MeshRecipes::Build(int key) const {
    if (key < 0 || static_cast<size_t>(key) >= recipes_.size()) return BuildMesh(dw::MeshShape::Box);
    const Recipe& r = recipes_[static_cast<size_t>(key)];
    switch (r.kind) {
        case 1: return BuildCapsule(static_cast<float>(r.which) / 10);
        case 2: return BuildProp(static_cast<::Prop>(r.which), r.size);
        case 3: return BuildWeapon(r.which);
        case 4: return BuildMesh(static_cast<dw::MeshShape>(r.which), kPartSegments);
        case 5: return BuildCapsule(static_cast<float>(r.which) / 10, kPartSegments);
        case 6: return BuildMesh(dw::MeshShape::Box);
        default: return BuildMesh(static_cast<dw::MeshShape>(r.which));
    }
}

// ---------------------------------------------------------------- the frame

SceneLook::SceneLook() : memory_(std::make_unique<Memory>()) {}
SceneLook::~SceneLook() = default;

void SceneLook::Push(FrameLists& out, int mesh, const InstanceData& d, bool blended) {
    if (blended) {
        out.blended.push_back({mesh, d, glm::length(dw::Vec3(d.model[3]) - out.cameraPos)});
        return;
    }
    const bool mirrored = glm::determinant(glm::mat3(d.model)) < 0;
    const BatchShader shader = d.color.w > 1 ? BatchShader::Cut : recipes_.IsGround(mesh) ? BatchShader::Ground : BatchShader::Plain;
    const uint64_t key = (static_cast<uint64_t>(mesh) * 2 + (mirrored ? 1 : 0)) * 4 + static_cast<uint64_t>(shader);
    auto [it, fresh] = batchIndex_.try_emplace(key, out.batches.size());
    if (fresh) out.batches.push_back({mesh, mirrored, shader, {}});
    out.batches[it->second].instances.push_back(d);
}

void SceneLook::PushFigure(FrameLists& out, const Figure& figure, const Pose& pose, const glm::mat4& place,
                           const FigureLook& look) {
    const int shape = figureShapes_.Key(figure);
    const bool blended = look.alpha < 0.995f;
    auto [it, fresh] = figureIndex_.try_emplace(static_cast<uint64_t>(shape) * 2 + (blended ? 1 : 0), out.figures.size());
    if (fresh) out.figures.push_back({shape, blended, {}});
    std::vector<FigureInstance>& list = out.figures[it->second].instances;
    list.emplace_back();
    PackFigure(figure, pose, place, look, list.back());
}

void SceneLook::Prepare(dw::Engine& engine, FrameLists& out) {
    out.Clear();
    batchIndex_.clear();
    figureIndex_.clear();
    const float now = engine.time();
    const dw::Scene* scene = engine.activeScene();
    // A new scene, or time that went back (a reload), starts the picture's memory afresh.
    if (scene != memory_->scene || now < now_) {
        marks_.Clear();
        plays_.Clear();
        memory_->Reset(scene);
        now_ = now;
    }
    dt_ = std::clamp(now - now_, 0.0f, 0.25f);
    now_ = now;

    const dw::Camera* camera = dw::Camera::Main(engine);
    if (!camera) return;
    out.hasCamera = true;
    out.quality = 2;
    if (const auto* q = engine.system<dw::QualitySettings>()) {
        const int levels = static_cast<int>(q->names().size());
        const float rank = static_cast<float>(q->GetQualityLevel()) / static_cast<float>(std::max(1, levels - 1));
        out.quality = rank >= 0.99f && levels > 2 ? 3 : rank >= 0.6f ? 2 : rank >= 0.3f ? 1 : 0;
    }
    out.mood = MoodFor(scene ? scene->name() : std::string());
    memory_->lamps.clear();

    out.cameraPos = camera->object().position();
    out.cameraForward = camera->object().forward();
    out.proj = camera->ProjectionMatrix();
    glm::mat4 view = camera->ViewMatrix();
    shake_.Advance(dt_);
    float strength = 1;
    if (const dw::PrefStore* prefs = engine.prefs()) strength = std::clamp(prefs->GetFloat("ShakeStrength", 1.0f), 0.0f, 1.0f);
    const dw::Vec3 jolt = shake_.Offset(now, strength);
    if (jolt != dw::Vec3(0))
        view = glm::rotate(glm::translate(glm::mat4(1), {-jolt.x, -jolt.y, 0}), jolt.z, {0, 0, 1}) * view;
    out.view = view;
    out.focus = out.cameraPos + out.cameraForward * 15.0f;
    if (out.cameraForward.y < -0.05f) out.focus = out.cameraPos + out.cameraForward * (-out.cameraPos.y / out.cameraForward.y);
    out.focus.y = 0;

    const GameManager* manager = GameManager::Instance.get();
    memory_->presenting = false;
    memory_->playerPos.reset();
    memory_->nearestFoe.reset();
    if (manager)
        if (const PlayerHealth* p = manager->Player.get()) memory_->playerPos = p->object().position();
    // Frozen with no character chosen: the start screen.
    if (manager && !manager->Player.get() && engine.timeScale() == 0) Present(engine, out);

    for (const auto& s : engine.scenes())
        for (const auto& root : s->roots()) CollectObject(*root, glm::mat4(1), out);
    CollectEffects(engine, out);
    CollectBursts(out);
    CollectDecals(out);
    if (memory_->playerPos && !memory_->presenting) {
        const glm::vec4 clip = out.proj * out.view * glm::vec4(*memory_->playerPos + dw::Vec3(0, 1, 0), 1);
        if (clip.w > 0) out.cut = {clip.x / clip.w, clip.y / clip.w, 0.38f};
    }
    CollectScreen(engine, out);
    KeepBrightest(out.lights, out.focus, out.quality >= 2 ? 8 : 4);
    plays_.Prune(now);
    memory_->Prune(now);
}

// Before the match the arena's characters stand for the player to choose: the view comes down in
// front of them at eye height, each under its own button, and they turn to face it.
void SceneLook::Present(dw::Engine& engine, FrameLists& out) {
    std::vector<const dw::SceneObject*> characters;
    for (const auto& s : engine.scenes())
        for (const auto& root : s->roots())
            if (root->activeInHierarchy() && root->Get<PlayerSelect>()) characters.push_back(root.get());
    if (characters.empty()) return;
    dw::Vec3 mid(0);
    for (const dw::SceneObject* c : characters) mid += c->position();
    mid /= static_cast<float>(characters.size());
    const dw::Vec3 facing = characters.front()->forward();
    const dw::Vec3 eye = mid + facing * 5.4f + dw::Vec3(0, 1.3f, 0);
    const dw::Vec3 forward = glm::normalize(mid + dw::Vec3(0, 2.9f, 0) - eye);
    const dw::Vec3 right = glm::normalize(glm::cross(dw::Vec3(0, 1, 0), forward));
    const dw::Vec3 up = glm::cross(forward, right);
    glm::mat4 v(1);
    for (int i = 0; i < 3; ++i) {
        v[i][0] = right[i];
        v[i][1] = up[i];
        v[i][2] = -forward[i];
    }
    v[3][0] = -glm::dot(right, eye);
    v[3][1] = -glm::dot(up, eye);
    v[3][2] = glm::dot(forward, eye);
    out.view = v;
    out.cameraPos = eye;
    out.cameraForward = forward;
    out.focus = {mid.x, 0, mid.z};
    memory_->presenting = true;
    memory_->presentMid = mid;
    memory_->presentRight = right;
    // A key light on them from the camera's side.
    out.lights.push_back({eye + right * 2.0f + dw::Vec3(0, 1.5f, 0), 14, dw::Vec3(1.0f, 0.92f, 0.8f) * 2.2f});
    out.lights.push_back({mid - facing * 2.5f + dw::Vec3(0, 3, 0), 7, out.mood.lampColor * 1.5f});
}

void SceneLook::CollectObject(const dw::SceneObject& o, const glm::mat4& parentPose, FrameLists& out) {
    if (!o.activeInHierarchy()) return;
    const glm::mat4 place = parentPose * PlacementOf(o);
    if (CollectActor(o, place, out)) return;
    const bool display = CollectDisplay(o, place, out);

    bool skipCabin = false;
    for (const auto& c : o.components()) {
        const auto* r = dynamic_cast<const dw::Renderer*>(c.get());
        if (!r || !r->visible || !r->IsActiveAndEnabled()) continue;
        if (CollectProp(o, *r, place, out)) {
            skipCabin = true;
            continue;
        }
        CollectRenderer(o, *r, parentPose * PlacementOf(o), out);
    }

    // Pickup items bob and turn over their point, and glow so they are seen among the zombies.
    if (o.Get<Pickup>()) {
        for (const auto& child : o.children()) {
            if (!child->activeInHierarchy()) continue;
            const bool item = child->tag() == "Weapon" || child->tag() == "Throwable";
            if (!item) {
                CollectObject(*child, parentPose, out);
                continue;
            }
            const dw::Vec3 at = child->position();
            const float phase = at.x * 0.37f + at.z * 0.61f;
            const float bob = 0.35f + 0.15f * std::sin(now_ * 2.6f + phase);
            glm::mat4 pose = glm::translate(glm::mat4(1), at + dw::Vec3(0, bob, 0));
            pose = glm::rotate(pose, now_ * 1.6f + phase, {0, 1, 0});
            pose = parentPose * glm::translate(pose, -at);
            CollectObject(*child, pose, out);
            const bool weapon = child->tag() == "Weapon";
            const glm::vec3 tint = weapon ? glm::vec3(1, 0.75f, 0.25f) : glm::vec3(0.45f, 1, 0.35f);
            const float pulse = 0.75f + 0.25f * std::sin(now_ * 5 + phase);
            out.glowSprites.push_back({{at + dw::Vec3(0, bob, 0), 1.5f * pulse}, {tint, 0.55f}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
            out.lights.push_back({at + dw::Vec3(0, 1, 0), 4.5f, tint * (1.6f * pulse)});
        }
        return;
    }
    for (const auto& child : o.children()) {
        if (skipCabin && child->name() == "Cabin") continue;
        if (display && (child->name() == "Heads" || child->name() == "Bodies")) continue;
        CollectObject(*child, parentPose, out);
    }
}

bool SceneLook::CollectProp(const dw::SceneObject& o, const dw::Renderer& r, const glm::mat4& place,
                            FrameLists& out) {
    const auto prop = PropForName(o.name());
    if (!prop) return false;
    const dw::Material& material = r.material();
    const dw::Color color = material.color();
    const float fade = fade_ ? fade_->Of(r) : 1.0f;
    // The modelled prop stands on the ground under the box it replaces and fills its footprint.
    const dw::Vec3 bottom = r.center - dw::Vec3(0, r.size.y * 0.5f, 0);
    const glm::mat4 model = glm::translate(place, bottom);
    InstanceData d;
    d.model = model;
    d.color = {color.r, color.g, color.b, fade < 0.995f ? CutAlpha(fade) : 1.0f};
    d.extra = {0, 0, 0, static_cast<float>(SurfaceFor(material.name, *prop))};
    Push(out, recipes_.Prop(static_cast<int>(*prop), r.size), d, false);

    const dw::Vec3 base = dw::Vec3(model * glm::vec4(0, 0, 0, 1));
    if (*prop != Prop::LampPost && *prop != Prop::Pillar && base.y < 0.3f) {
        // Its footprint as the ground's layer sees it (what is stacked on it adds none): the
        // box's x and z axes as placed.
        const dw::Vec3 ax(model * glm::vec4(r.size.x * 0.5f, 0, 0, 0)), az(model * glm::vec4(0, 0, r.size.z * 0.5f, 0));
        GroundFeature g;
        g.at = {base.x, base.z};
        g.half = {glm::length(dw::Vec2(ax.x, ax.z)), glm::length(dw::Vec2(az.x, az.z))};
        g.turn = std::atan2(ax.z, ax.x);
        g.kind = *prop == Prop::FirePit ? FeatureKind::Hearth : *prop == Prop::Tent ? FeatureKind::Dwelling : FeatureKind::Obstacle;
        out.features.push_back(g);
    }
    if (*prop == Prop::LampPost) {
        const dw::Vec3 top = dw::Vec3(model * glm::vec4(0, r.size.y, 0, 1));
        out.lights.push_back({top - dw::Vec3(0, 0.4f, 0), 13, out.mood.lampColor * 2.4f});
        // At Low the ground is lit per vertex, so its pool of light is mostly this.
        out.groundGlow.push_back({{base.x, 0.025f, base.z, 11}, {out.mood.lampColor, out.quality == 0 ? 0.24f : 0.16f},
                                  {float(SpriteShape::Glow), 0, 0, 0}, {}});
        memory_->lamps.push_back(top);
    } else if (*prop == Prop::FirePit) {
        const float flicker = 0.8f + 0.12f * std::sin(now_ * 17) + 0.08f * std::sin(now_ * 29 + 1);
        out.lights.push_back({base + dw::Vec3(0, 1.0f, 0), 12, dw::Vec3(1.0f, 0.5f, 0.15f) * (2.6f * flicker)});
        // At Low its pool is baked into the ground's layer and flickers by this; above, the
        // ground is lit per pixel and a glow adds the haze.
        if (out.quality == 0) out.poolLight = dw::Vec3(1.0f, 0.48f, 0.16f) * (1.7f * flicker);
        else
            out.groundGlow.push_back({{base.x, 0.03f, base.z, 7.0f}, {1, 0.45f, 0.12f, 0.22f * flicker}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
        memory_->fires.push_back(base);
    } else if (*prop == Prop::Pump) {
        out.lights.push_back({base + dw::Vec3(0, 1.4f, 0.8f), 3, dw::Vec3(0.3f, 0.9f, 0.6f) * 0.6f});
    }
    return true;
}

void SceneLook::CollectRenderer(const dw::SceneObject& o, const dw::Renderer& r, const glm::mat4& place,
                                FrameLists& out) {
    const dw::Material& material = r.material();
    dw::Color color = material.color();
    // The station's canopy is a painted roof, not a sheet of glass.
    const bool canopy = o.name() == "Canopy";
    if (canopy) color = {0.46f, 0.48f, 0.52f, 1};
    // The canopy stands high over the play: it is always open round the character.
    const float fade = canopy ? OccluderFade::kFadedAlpha : fade_ ? fade_->Of(r) : 1.0f;
    if (color.a >= 0.995f && fade < 0.995f) color.a = CutAlpha(fade);
    else color.a *= fade;
    if (color.a <= 0.003f) return;
    const bool unlit = Unlit(material);
    InstanceData d;
    d.color = {color.r, color.g, color.b, color.a};
    if (material.HasColor("_EmissionColor")) {
        const dw::Color e = material.GetColor("_EmissionColor");
        d.extra = {e.r, e.g, e.b, 0};
    }
    // Unlit things shine: their colour is all emission.
    if (unlit) d.extra = {color.r, color.g, color.b, -1};
    else d.extra.w = static_cast<float>(canopy ? Surface::Plain : SurfaceFor(material.name, std::nullopt));

    // A weapon (in a hand or lying as a pickup) is its own model, not its stand-in box.
    if (const Weapon* w = o.Get<Weapon>()) {
        d.model = place;
        if (!unlit) d.color = {1, 1, 1, color.a};
        Push(out, recipes_.Weapon(w->GetWeaponIndex()), d, color.a < 0.995f);
        return;
    }
    // A shot is a streak of light from where it flew, not a ball.
    if (o.Get<Bullet>() && unlit) {
        const dw::Vec3 p = o.position(), f = o.forward();
        const float length = 2.2f;
        out.glowSprites.push_back({{p - f * (length * 0.5f), 0.09f}, {1, 0.85f, 0.5f, 0.95f},
                                   {float(SpriteShape::Streak), 0, 0, length}, {f, 0}});
        out.glowSprites.push_back({{p, 0.35f}, {1, 0.8f, 0.45f, 0.7f}, {float(SpriteShape::Soft), 0, 0, 0}, {}});
        if (out.quality >= 2) out.lights.push_back({p, 2.5f, {1.2f, 0.8f, 0.4f}});
        return;
    }
    const dw::Vec3 meshScale = r.shape == dw::MeshShape::Capsule ? CapsuleScale(r.size) : r.size;
    d.model = glm::scale(glm::translate(place, r.center), meshScale);
    const dw::Vec3 extent = meshScale * o.lossyScale();
    const bool ground = r.shape == dw::MeshShape::Box && extent.x >= kGroundWide && extent.z >= kGroundWide;
    Push(out, ground ? recipes_.Ground() : recipes_.Shape(r.shape, r.size), d, color.a < 0.995f);

    // The station's canopy is lit from below; glowing signs light what is round them.
    if (canopy) {
        for (float x : {-0.3f, 0.3f})
            for (float z : {-0.25f, 0.25f}) {
                const dw::Vec3 at = dw::Vec3(d.model * glm::vec4(x, -0.6f, z, 1));
                out.lights.push_back({at, 11, out.mood.lampColor * 2.2f});
                out.groundGlow.push_back({{at.x, 0.025f, at.z, 9}, {out.mood.lampColor, 0.14f}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
            }
    } else if (unlit && o.parent()) {
        if (std::max({extent.x, extent.y, extent.z}) >= 1.5f)
            out.lights.push_back({dw::Vec3(d.model[3]) + dw::Vec3(0, -0.5f, 0), 6, dw::Vec3(color.r, color.g, color.b) * 1.5f});
    }

    if (unlit && !o.parent()) {
        const float across = std::max({extent.x, extent.y, extent.z});
        if (across <= kGlowMaxAcross) {
            std::vector<ParticleInstance> glow;
            EmitGlow(dw::Vec3(d.model[3]), o.forward(), across, color, glow);
            for (const ParticleInstance& g : glow)
                out.glowSprites.push_back({{g.position, g.size}, {g.color.r, g.color.g, g.color.b, g.color.a}, {}, {}});
        }
    }
    if (!unlit && !o.Get<dw::Animator>() && (r.shape == dw::MeshShape::Sphere || r.shape == dw::MeshShape::Capsule)) {
        const dw::Vec3 p = dw::Vec3(d.model[3]);
        const dw::Vec3 s = o.lossyScale() * r.size;
        if (p.y < 3)
            out.ground.push_back({{p.x, 0.02f, p.z, 1.3f * std::max(s.x, s.z)}, {0, 0, 0, 0.45f}, {float(SpriteShape::Shadow), 0, 0, 0}, {}});
    }
}
