// SceneLook's effects: particles with the weight of their moment (flashes, rings, marks on the
// ground, the shake), the flame jet, the full-screen tints, and each arena's light.
#include <algorithm>
#include <cmath>

#include "app/render/Renderer3DMotion.h"
#include "app/render/SceneLook.h"
#include "app/render/SceneLookMemory.h"
#include "match/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerHealth.h"
#include "weapons/Weapon.h"
#include "zombies/EnemyHealth.h"

namespace {

uint64_t KeyOf(const dw::Component& c) {
    return (static_cast<uint64_t>(c.HandleSlot()) << 32) | c.HandleGeneration();
}

float Hash01(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    return static_cast<float>(k & 0xFFFFFF) / 16777216.0f;
}

SpriteData Sprite(const ParticleInstance& p) {
    return {{p.position, p.size}, {p.color.r, p.color.g, p.color.b, p.color.a}, {0, 0, 0, 0}, {0, 0, 0, 0}};
}

float Sq(float x) { return x * x; }

}  // namespace

Mood MoodFor(const std::string& scene) {
    Mood m;
    if (scene == "ParkingLot") {  // night over the lot, under sodium lamps
        m.sunDir = glm::normalize(dw::Vec3(0.35f, 1, 0.55f));
        m.sunColor = {0.38f, 0.44f, 0.62f};
        m.sky = {0.24f, 0.27f, 0.38f};
        m.ground = {0.13f, 0.12f, 0.12f};
        m.fog = {0.035f, 0.045f, 0.08f};
        m.lampColor = {1.0f, 0.72f, 0.4f};
        m.fogNear = 35, m.fogFar = 110;
    } else if (scene == "Camp") {  // dusk in the woods, a low orange sun and the camp fire
        m.sunDir = glm::normalize(dw::Vec3(-0.85f, 0.42f, 0.5f));
        m.sunColor = {1.0f, 0.55f, 0.3f};
        m.sky = {0.34f, 0.27f, 0.38f};
        m.ground = {0.32f, 0.2f, 0.13f};  // the earth's warm bounce keeps the shaded sides of tents and logs in sight
        m.fog = {0.2f, 0.13f, 0.15f};
        m.lampColor = {1.0f, 0.6f, 0.3f};
        m.fogNear = 30, m.fogFar = 100;
    } else if (scene == "GasStation") {  // night, the station's cold canopy lights
        m.sunDir = glm::normalize(dw::Vec3(-0.3f, 1, 0.4f));
        m.sunColor = {0.34f, 0.38f, 0.5f};
        m.sky = {0.22f, 0.24f, 0.33f};
        m.ground = {0.12f, 0.12f, 0.13f};
        m.fog = {0.03f, 0.04f, 0.07f};
        m.lampColor = {0.82f, 0.93f, 1.0f};
        m.fogNear = 35, m.fogFar = 110;
    } else {
        m.sunDir = glm::normalize(dw::Vec3(-0.45f, 1.0f, -0.35f));
        m.sunColor = {0.95f, 0.9f, 0.8f};
        m.sky = {0.45f, 0.48f, 0.55f};
        m.ground = {0.24f, 0.22f, 0.2f};
        m.fog = {0.09f, 0.1f, 0.12f};
    }
    return m;
}

Surface SurfaceFor(const std::string& material, std::optional<Prop> prop) {
    if (prop == Prop::Crate || prop == Prop::Log) return Surface::Wood;
    if (prop == Prop::Barrier) return Surface::Concrete;
    if (prop == Prop::Tent) return Surface::Canvas;
    if (prop) return Surface::Plain;
    if (material == "asphalt") return Surface::Asphalt;
    if (material == "dirt") return Surface::Dirt;
    if (material == "concrete") return Surface::Concrete;
    if (material == "wood") return Surface::Wood;
    if (material == "metal") return Surface::Metal;
    if (material == "tent") return Surface::Canvas;
    return Surface::Plain;
}

// The weapon a muzzle belongs to (its weaponIndex), the pistol when none is found.
static int SlotOf(const dw::SceneObject& muzzle) {
    for (const dw::SceneObject* o = &muzzle; o; o = o->parent())
        if (const Weapon* weapon = o->Get<Weapon>()) return weapon->GetWeaponIndex();
    return 0;
}

// A spent case thrown out to the right of the gun, to lie where it lands; a shotgun's is a red
// shell. Guns that fire no cartridges throw none.
void SceneLook::EjectCasing(int slot, dw::Vec3 at, dw::Vec3 forward, uint32_t seed) {
    if (slot == 5 || slot == 7) return;
    const dw::Vec3 f = glm::normalize(dw::Vec3(forward.x, 0, forward.z) + dw::Vec3(1e-4f, 0, 0));
    const dw::Vec3 right(f.z, 0, -f.x);
    const float r = Hash01(seed * 977ull + 13), s = Hash01(seed * 131ull + 7);
    const dw::Vec3 p = at + right * (0.7f + 0.7f * r) - f * (0.5f * s);
    marks_.Add({slot == 3 ? DecalKind::Shell : DecalKind::Casing, {p.x, 0, p.z}, slot == 3 ? 0.2f : 0.13f, r * 6.28f, now_, seed});
}

void SceneLook::Shake(const FrameLists& out, const ShakeKick& kick, dw::Vec3 away, uint32_t seed) {
    // The ground direction as the screen shows it: along the view's right and up axes.
    const glm::mat4& view = out.view;
    const dw::Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
    away.y = 0;
    const dw::Vec2 onScreen(glm::dot(away, right), glm::dot(away, up));
    // The view tips toward the side it is shoved to; a push straight up or down tips either way.
    float side = onScreen.x > 0.05f ? -1.0f : onScreen.x < -0.05f ? 1.0f : (Hash01(seed) < 0.5f ? -1.0f : 1.0f);
    shake_.Jolt(onScreen, kick.push, kick.roll * side);
    shake_.Rumble(kick.trauma);
}

void SceneLook::CollectEffects(dw::Engine& engine, FrameLists& out) {
    std::vector<ParticleInstance> particles;
    const auto* effects = engine.system<dw::EffectsWorld>();
    for (const dw::ParticleEffect* fx : effects ? effects->Playing() : std::vector<dw::ParticleEffect*>{}) {
        const uint64_t key = KeyOf(*fx);
        const PlayTracker::Seen seen = plays_.Observe(key, fx->playCount(), fx->elapsed(), now_);
        const dw::SceneObject& o = fx->object();
        EffectView v;
        v.kind = fx->kind;
        v.tint = fx->color;
        v.position = o.position();
        v.forward = o.forward();
        v.size = fx->size;
        v.elapsed = fx->elapsed();
        v.duration = fx->duration;
        v.loop = fx->loop;
        v.seed = fx->HandleSlot() * 7919u + fx->playCount();
        const float e = v.elapsed;
        const dw::Vec3 p = v.position;
        const dw::Vec3 tint(fx->color.r, fx->color.g, fx->color.b);

        if (fx->kind == "explosion") {
            if (seen.started) {
                const dw::Vec3 away = out.focus - dw::Vec3(p.x, 0, p.z);
                Shake(out, BlastKick(glm::length(away), v.size), away, v.seed);
                marks_.Add({DecalKind::Scorch, {p.x, 0, p.z}, v.size * 1.1f, Hash01(key) * 6.28f, now_, v.seed});
                AddBurst(BurstKind::Rubble, p, 0.8f, v.seed);
                memory_->blasts.push_back({p, now_, v.size});
            }
            if (e < 0.45f) out.lights.push_back({p + dw::Vec3(0, 1.5f, 0), v.size * 4, dw::Vec3(1, 0.6f, 0.25f) * (5 * Sq(1 - e / 0.45f))});
            // A white-hot core that shrinks as the fireball cools round it.
            if (e < 0.22f)
                out.glowSprites.push_back({{p + dw::Vec3(0, 0.6f, 0), v.size * (1.1f - 1.5f * e)},
                                           {1, 0.93f, 0.75f, 0.85f * (1 - e / 0.22f)}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
            // The shock front races out along the ground, thin and bright, with a scorched glow
            // behind it that fades slower.
            if (e < 0.45f) {
                const float ring = v.size * (0.3f + 2.9f * std::sqrt(e / 0.45f));
                out.groundGlow.push_back({{p.x, 0.04f, p.z, ring}, {1, 0.78f, 0.45f, 0.95f * (1 - e / 0.45f)},
                                          {float(SpriteShape::Ring), 0, 0, 0}, {}});
            }
            if (e < 0.9f)
                out.groundGlow.push_back({{p.x, 0.035f, p.z, v.size * 2.4f}, {1, 0.45f, 0.12f, 0.5f * Sq(1 - e / 0.9f)},
                                          {float(SpriteShape::Glow), 0, 0, 0}, {}});
            // Sparks thrown low and fast, each a short streak with a bright head.
            if (e < 0.5f)
                for (uint32_t i = 0; i < 14; ++i) {
                    const float a = 6.2832f * (static_cast<float>(i) + Hash01(v.seed * 131ull + i)) / 14;
                    const float rise = 0.15f + 0.5f * Hash01(v.seed * 71ull + i * 7);
                    const dw::Vec3 dir = glm::normalize(dw::Vec3(std::sin(a), rise, std::cos(a)));
                    const float speed = 13 + 7 * Hash01(v.seed * 29ull + i * 3);
                    const float gone = speed * (1 - std::exp(-3 * e)) / 3;
                    const dw::Vec3 head = p + dw::Vec3(0, 0.5f, 0) + dir * gone - dw::Vec3(0, 4.5f * e * e, 0);
                    const float k = 1 - e / 0.5f;
                    out.glowSprites.push_back({{head - dir * 0.45f, 0.08f}, {1, 0.8f, 0.4f, 0.95f * k},
                                               {float(SpriteShape::Streak), 0, 0, 0.9f * k + 0.2f}, {dir, 0}});
                }
            if (e < 0.15f) {
                const float close = std::clamp(1.3f - glm::length(dw::Vec3(p.x, 0, p.z) - out.focus) / 20, 0.0f, 1.0f);
                const float k = 0.45f * close * (1 - e / 0.15f);
                if (k > out.flash.w) out.flash = {1, 0.8f, 0.55f, k};
            }
            // A Tank bursts into pieces.
            if (const dw::SceneObject* parent = o.parent())
                if (const auto* h = parent->Get<EnemyHealth>(); h && h->GetType() == ZombieType::Tank) {
                    if (seen.started) {
                        AddBurst(BurstKind::Gibs, p, 1.3f, v.seed * 31u);
                        const dw::Vec3 away = out.focus - dw::Vec3(p.x, 0, p.z);
                        Shake(out, BurstKick(glm::length(away)), away, v.seed);
                    }
                    EffectView g = v;
                    g.kind = "gibs";
                    g.size = 1;
                    g.tint = {1, 1, 1, 1};
                    EmitParticles(g, particles);
                }
        } else if (fx->kind == "muzzle") {
            if (seen.started) {
                const int slot = SlotOf(o);
                EjectCasing(slot, p, v.forward, v.seed);
                Shake(out, ShotKick(slot), -v.forward, v.seed);
            }
            const float k = std::clamp(1 - e / std::max(0.02f, v.duration), 0.0f, 1.0f);
            out.lights.push_back({p, 5, dw::Vec3(1, 0.75f, 0.35f) * (3.5f * k)});
            // Its light on the ground round the shooter's feet: at Low the only light it casts
            // there, since the ground is lit per vertex.
            const dw::Vec3 pool = p + v.forward * 0.6f;
            out.groundGlow.push_back({{pool.x, 0.03f, pool.z, 4.5f}, {1, 0.7f, 0.35f, (out.quality == 0 ? 0.4f : 0.28f) * k},
                                      {float(SpriteShape::Glow), 0, 0, 0}, {}});
            // Two short petals to the sides: a star rather than a dot.
            const dw::Vec3 f = glm::normalize(dw::Vec3(v.forward.x, 0, v.forward.z) + dw::Vec3(1e-4f, 0, 0));
            const dw::Vec3 side(f.z, 0, -f.x);
            for (float s : {-1.0f, 1.0f}) {
                const dw::Vec3 petal = glm::normalize(f * 0.55f + side * s);
                const float reach = v.size * (0.5f + 0.6f * k);
                out.glowSprites.push_back({{p + petal * (reach * 0.5f), v.size * 0.3f}, {1, 0.85f, 0.5f, 0.8f * k},
                                           {float(SpriteShape::Streak), 0, 0, reach}, {-petal, 0}});
            }
            out.glowSprites.push_back({{p + v.forward * (0.15f * v.size), v.size * 2.8f * (0.6f + 0.4f * k)},
                                       {1, 0.9f, 0.6f, 0.9f * k}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
            // A tongue of fire out of the barrel, longest at the shot's first instant.
            const float tongue = v.size * (1.4f + 2.0f * k);
            // (A streak is brightest at its head: this one's head is at the muzzle.)
            out.glowSprites.push_back({{p + v.forward * (tongue * 0.5f), v.size * 0.55f}, {1, 0.8f, 0.4f, 0.95f * k},
                                       {float(SpriteShape::Streak), 0, 0, tongue}, {-v.forward, 0}});
        } else if (fx->kind == "blood") {
            if (seen.started) {
                const float r = Hash01(key ^ fx->playCount());
                const dw::Vec3 at = p + v.forward * (-0.4f - 0.5f * r);
                marks_.Add({DecalKind::Blood, {at.x, 0, at.z}, 0.8f + 0.7f * r, r * 6.28f, now_, v.seed});
            }
        } else if (const auto* cone = o.Get<dw::MeshCollider>(); cone && cone->coneLength > 0 &&
                                                                  (fx->kind == "fire" || fx->kind == "flame")) {
            // The flamethrower: one jet along its damage cone while the trigger is held, however
            // often the shots restart the effect.
            v.kind = "flame";
            v.loop = true;
            v.elapsed = seen.running;
            v.seed = fx->HandleSlot() * 7919u;
            v.size = cone->coneLength / 2.25f;
            const float flicker = 0.85f + 0.15f * std::sin(now_ * 31);
            const dw::Vec3 f = glm::normalize(v.forward);
            out.lights.push_back({p + f * (cone->coneLength * 0.5f), cone->coneLength * 1.6f, dw::Vec3(1, 0.55f, 0.2f) * (3.2f * flicker)});
            out.glowSprites.push_back({{p + f * (cone->coneLength * 0.3f), 0.35f}, {1, 0.85f, 0.45f, 0.8f * flicker},
                                       {float(SpriteShape::Streak), 0, 0, cone->coneLength * 0.6f}, {f, 0}});
        } else if (fx->kind == "fire" && out.quality >= 2) {
            out.lights.push_back({p + dw::Vec3(0, 0.6f, 0), 3.5f, dw::Vec3(1, 0.5f, 0.15f) * 1.4f});
        }
        EmitParticles(v, particles);
    }
    // Camp fires burn for ever.
    for (const dw::Vec3& at : memory_->fires) {
        EffectView v;
        v.kind = "fire";
        v.tint = {1, 0.7f, 0.3f, 1};
        v.position = at + dw::Vec3(0, 0.2f, 0);
        v.size = 1.6f;
        v.elapsed = now_;
        v.loop = true;
        v.seed = 4242;
        EmitParticles(v, particles);
    }
    for (const ParticleInstance& pi : particles) (pi.additive ? out.glowSprites : out.sprites).push_back(Sprite(pi));
    const dw::Vec3 eye = out.cameraPos, fwd = out.cameraForward;
    std::stable_sort(out.sprites.begin(), out.sprites.end(), [&](const SpriteData& a, const SpriteData& b) {
        return glm::dot(dw::Vec3(a.centreSize) - eye, fwd) > glm::dot(dw::Vec3(b.centreSize) - eye, fwd);
    });
}

// How a mark looks, live or stamped into the ground layer.
static SpriteData MarkSprite(const Decal& d, float size) {
    glm::vec4 color{0.24f, 0.015f, 0.015f, 0.75f};
    SpriteShape shape = SpriteShape::Blood;
    switch (d.kind) {
        case DecalKind::Pool: color = {0.18f, 0.008f, 0.008f, 0.9f}, shape = SpriteShape::Pool; break;
        case DecalKind::Scorch: color = {0.03f, 0.025f, 0.02f, 0.6f}, shape = SpriteShape::Scorch; break;
        case DecalKind::Casing: color = {0.62f, 0.46f, 0.18f, 0.9f}, shape = SpriteShape::Casing; break;
        case DecalKind::Shell: color = {0.55f, 0.08f, 0.06f, 0.9f}, shape = SpriteShape::Casing; break;
        default: break;
    }
    return {{d.position.x, 0.015f, d.position.z, size}, color, {float(shape), d.rotation, static_cast<float>(d.seed % 997), 0}, {}};
}

void SceneLook::CollectDecals(FrameLists& out) {
    std::vector<GroundMarks::Visible> live;
    marks_.Advance(now_, live);
    for (const auto& v : live) out.ground.push_back(MarkSprite(*v.decal, v.size));
}

void SceneLook::TakeStamps(std::vector<SpriteData>& out, uint32_t& generation) {
    std::vector<Decal> settled;
    marks_.TakeStamps(settled);
    for (const Decal& d : settled) out.push_back(MarkSprite(d, d.size));
    generation = marks_.generation();
}

void SceneLook::AddBurst(BurstKind kind, dw::Vec3 at, float size, uint32_t seed) {
    const Burst b{kind, {at.x, 0, at.z}, now_, seed, size};
    memory_->bursts.push_back(b);
    // Each piece of a body leaves a smear where it lands.
    if (kind != BurstKind::Gibs) return;
    for (int i = 0; i < ChunkCount(kind); ++i) {
        float when = 0;
        const dw::Vec3 p = LandingOf(b, i, &when);
        marks_.Add({DecalKind::Blood, {p.x, 0, p.z}, 0.45f + 0.3f * Hash01(seed + static_cast<uint64_t>(i)), static_cast<float>(i), when,
                    seed + static_cast<uint32_t>(i)});
    }
}

void SceneLook::CollectBursts(FrameLists& out) {
    for (const auto& d : memory_->deaths) {
        for (const auto& b : memory_->blasts)
            if (now_ - b.born < 0.3f && glm::length(dw::Vec3(d.at.x - b.at.x, 0, d.at.z - b.at.z)) < 0.9f * b.size + 1)
                d.actor->blownApart = true;
        if (d.actor->blownApart) AddBurst(BurstKind::Gibs, d.at, d.scale, d.seed * 7u + 1);
        marks_.Add({DecalKind::Pool, {d.at.x, 0, d.at.z}, (d.actor->blownApart ? 2.2f : 1.6f) * d.scale, d.at.x * 3.1f + d.at.z,
                    now_, d.seed});
    }
    memory_->deaths.clear();
    std::vector<Chunk> chunks;
    std::vector<ParticleInstance> smoke;
    const int box = recipes_.Part(dw::MeshShape::Box, dw::Vec3(1));
    const int ball = recipes_.Part(dw::MeshShape::Sphere, dw::Vec3(1));
    for (const Burst& b : memory_->bursts) {
        chunks.clear();
        PoseChunks(b, now_, chunks);
        for (const Chunk& c : chunks) {
            InstanceData d;
            d.model = c.model;
            d.color = {c.color.r, c.color.g, c.color.b, 1};
            d.extra = {0, 0, 0, static_cast<float>(Surface::Plain)};
            Push(out, c.round ? ball : box, d, false);
        }
        // A blast's smoke hangs over its scorch and thins out.
        if (b.kind == BurstKind::Rubble) {
            EffectView v;
            v.kind = "smoke";
            v.tint = {0.55f, 0.52f, 0.5f, 0.9f};
            v.position = b.position + dw::Vec3(0, 0.4f, 0);
            v.size = 1.3f * b.size;
            v.elapsed = now_ - b.born;
            v.duration = 4.2f;  // the last puffs fade as the burst ends
            v.seed = b.seed;
            EmitParticles(v, smoke);
        }
    }
    for (const ParticleInstance& pi : smoke) (pi.additive ? out.glowSprites : out.sprites).push_back(Sprite(pi));
}

void SceneLook::CollectScreen(dw::Engine& engine, FrameLists& out) {
    float strength = 1;
    if (const dw::PrefStore* prefs = engine.prefs()) strength = std::clamp(prefs->GetFloat("ShakeStrength", 1.0f), 0.0f, 1.0f);
    out.flash.w *= strength;
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    if (!player) {
        memory_->lastPlayerHealth = -1;
        return;
    }
    const float h = player->GetCurrentHealth();
    if (memory_->lastPlayerHealth >= 0 && h < memory_->lastPlayerHealth) {
        memory_->hurtAt = now_;
        // Knocked away from the nearest zombie, the likeliest striker (a poison ball from afar
        // comes from no side the picture knows: a roll alone).
        const uint32_t seed = static_cast<uint32_t>(now_ * 1000);
        dw::Vec3 away(0);
        if (memory_->nearestFoe && memory_->playerPos && glm::length(*memory_->nearestFoe - *memory_->playerPos) < 3)
            away = *memory_->playerPos - *memory_->nearestFoe;
        Shake(out, HitKick(memory_->lastPlayerHealth - h), away, seed);
    }
    memory_->lastPlayerHealth = h;
    const EdgeTint edge = LowHealthEdge(h, now_, now_ - memory_->hurtAt);
    out.vignette = edge.strength;
    out.vignetteReach = edge.reach;
}
