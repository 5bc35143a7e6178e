// SceneLook's figures: the characters and the zombies, posed from their animators.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/ActorLooks.h"
#include "app/render/SceneLook.h"
#include "app/render/SceneLookMemory.h"
#include "menus/CustomizeModels.h"
#include "platform/anim/Animator.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/media/Effects.h"
#include "platform/media/Rendering.h"
#include "platform/physics/Collider.h"
#include "platform/core/SceneObject.h"
#include "match/GameManager.h"
#include "player/PlayerHealth.h"
#include "player/PlayerSelect.h"
#include "weapons/Weapon.h"
#include "zombies/EnemyHealth.h"

namespace {

uint64_t KeyOf(const dw::Component& c) {
    return (static_cast<uint64_t>(c.HandleSlot()) << 32) | c.HandleGeneration();
}

const dw::Renderer* RendererOf(const dw::SceneObject* o) { return o ? o->Get<dw::Renderer>() : nullptr; }

dw::Color ColorOf(const dw::SceneObject* o, dw::Color fallback) {
    const dw::Renderer* r = RendererOf(o);
    return r ? r->material().color() : fallback;
}

// The shown child of a group of variants ("Model/Heads"), or -1 when none is shown.
int ShownChild(const dw::SceneObject* group) {
    if (!group) return -1;
    int i = 0;
    for (const auto& c : group->children()) {
        if (c->activeSelf()) return i;
        ++i;
    }
    return -1;
}

const dw::SceneObject* Child(const dw::SceneObject* o, const std::string& name) {
    if (!o) return nullptr;
    for (const auto& c : o->children())
        if (c->name() == name) return c.get();
    return nullptr;
}

// The palette colour `index` for a character not dressed yet (the start screen), by the
// customization's choice.
dw::Color PaletteColor(int index) {
    std::string error;
    auto m = dw::Assets::Load<dw::Material>("materials/palette_" + std::to_string(index) + ".json", error);
    return m ? m->color() : dw::Color{0.5f, 0.5f, 0.5f, 1};
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

uint64_t ColorBits(dw::Color c) {
    return static_cast<uint64_t>(std::lround(c.r * 255)) | static_cast<uint64_t>(std::lround(c.g * 255)) << 8 |
           static_cast<uint64_t>(std::lround(c.b * 255)) << 16;
}

const Weapon* WeaponInHand(const dw::SceneObject& o) {
    const dw::SceneObject* hand = Child(&o, "RightHand");
    if (!hand) return nullptr;
    for (const auto& c : hand->children())
        if (c->activeInHierarchy())
            if (const Weapon* w = c->Get<Weapon>()) return w;
    return nullptr;
}

// The figure a holder of "Heads", "Bodies" and "Legs" is dressed as: the shown head and body in
// their colours, or before anything is shown (an arena's start screen) the customization's choice.
// Rebuilds `m.figure` when the dress changed; returns what it was built from. `alpha` is the
// body's, for the hit blink.
uint64_t Dress(const dw::SceneObject* model, ActorMemory& m, float& alpha) {
    const dw::SceneObject* heads = Child(model, "Heads");
    const dw::SceneObject* bodies = Child(model, "Bodies");
    int head = ShownChild(heads), body = ShownChild(bodies);
    dw::Color headColor, bodyColor;
    if (head >= 0) headColor = ColorOf(heads->children()[static_cast<size_t>(head)].get(), headColor);
    else head = CustomizeModels::GetHead(), headColor = PaletteColor(CustomizeModels::GetHeadColor());
    if (body >= 0) {
        bodyColor = ColorOf(bodies->children()[static_cast<size_t>(body)].get(), bodyColor);
        alpha = bodyColor.a;
    } else {
        body = CustomizeModels::GetBody(), bodyColor = PaletteColor(CustomizeModels::GetBodyColor());
    }
    const dw::Color legs = ColorOf(Child(model, "Legs"), {0.22f, 0.24f, 0.3f, 1});
    const uint64_t look =
        Mix(Mix(Mix(0xCBF29CE484222325ull, static_cast<uint64_t>(head) * 16 + static_cast<uint64_t>(body)), ColorBits(headColor)),
            Mix(ColorBits(bodyColor), ColorBits(legs)));
    if (m.look != look) {
        m.figure = CharacterFigure(head, headColor, body, bodyColor, legs);
        m.gait = Gait::Armed;
    }
    return look;
}

// A character passed over at the choice: made intangible when the other was chosen, and never
// dressed. It stays where it stood, but it is nobody the player plays or meets, so it is not
// drawn; the start screen shows it dressed by the customization's choice, as a candidate.
bool Passed(const dw::SceneObject& character, const dw::SceneObject* model) {
    const auto* body = character.Get<dw::CapsuleCollider>();
    if (!body || body->enabled()) return false;
    return ShownChild(Child(model, "Heads")) < 0 && ShownChild(Child(model, "Bodies")) < 0;
}

}  // namespace

// The customization screen's display character: dressed like the arenas' characters, at ease on
// its stand.
bool SceneLook::CollectDisplay(const dw::SceneObject& o, const glm::mat4& place, FrameLists& out) {
    if (o.Get<dw::Animator>() || !Child(&o, "Heads") || !Child(&o, "Bodies")) return false;
    ActorMemory& m = memory_->actors[(static_cast<uint64_t>(o.HandleSlot()) << 32) | o.HandleGeneration()];
    m.lastSeen = now_;
    float alpha = 1;
    m.look = Dress(&o, m, alpha);
    const Pose pose = ClipPose(Gait::Armed, "Present", now_ * 0.25f, 0);
    // It stands on its stand (the object's own renderer, drawn as usual).
    float stand = 0;
    if (const dw::Renderer* r = o.Get<dw::Renderer>()) stand = r->center.y + r->size.y * 0.5f;
    FigureLook look;
    look.surface = static_cast<float>(Surface::Figure);
    PushFigure(out, m.figure, pose, glm::translate(place, {0, stand, 0}), look);
    out.ground.push_back({{o.position().x, o.position().y + stand + 0.01f, o.position().z, 1.2f}, {0, 0, 0, 0.5f},
                          {float(SpriteShape::Shadow), 0, 0, 0}, {}});
    return true;
}

bool SceneLook::CollectActor(const dw::SceneObject& o, const glm::mat4& place, FrameLists& out) {
    const dw::Animator* animator = o.Get<dw::Animator>();
    if (!animator || !animator->IsActiveAndEnabled()) return false;
    const EnemyHealth* zombie = o.Get<EnemyHealth>();
    const PlayerSelect* character = zombie ? nullptr : o.Get<PlayerSelect>();
    if (!zombie && !character) return false;

    const dw::SceneObject* model = Child(&o, "Model");
    if (character && !memory_->presenting && Passed(o, model)) return true;

    ActorMemory& m = memory_->actors[KeyOf(*animator)];
    m.lastSeen = now_;
    float alpha = 1;
    if (zombie) {
        const uint64_t look = static_cast<uint64_t>(zombie->GetType());
        if (m.look != look) {
            const uint32_t seed = animator->HandleSlot() * 2654435761u + animator->HandleGeneration();
            m.figure = ZombieFigure(zombie->GetType(), seed);
            m.gait = ZombieGait(zombie->GetType());
            m.phase = static_cast<float>(seed % 1000) / 1000.0f;
            m.look = look;
        }
    } else {
        const uint64_t look = Dress(model, m, alpha);
        m.look = look;
    }

    // The pose: the state's clip, blended from the last frame's pose so state changes ease in.
    std::string state = animator->CurrentStateName();
    if (character && memory_->presenting) state = "Present";
    const Pose target = ClipPose(m.gait, state, animator->NormalizedTime(), m.phase);
    if (!m.posed) m.pose = target;
    else m.pose = BlendPoses(m.pose, target, 1 - std::exp(-dt_ / 0.07f));
    m.posed = true;

    Pose pose = m.pose;
    const bool dead = o.tag() == "DeadZombie";
    if (zombie && !dead && memory_->playerPos) {
        const dw::Vec3 at = o.position();
        const auto& foe = memory_->nearestFoe;
        if (!foe || glm::length(at - *memory_->playerPos) < glm::length(*foe - *memory_->playerPos)) memory_->nearestFoe = at;
    }
    if (dead && m.diedAt < 0) {
        m.diedAt = now_;
        const dw::Vec3 p = o.position();
        // Its pool, or its pieces if a blast tore it apart, once this frame's blasts are known.
        memory_->deaths.push_back({&m, p, o.lossyScale().x, animator->HandleSlot()});
    }
    if (dead && m.blownApart) return true;
    // Bodies sink away before they are removed.
    if (dead && now_ - m.diedAt > 3.2f) pose.root.y -= 0.6f * (now_ - m.diedAt - 3.2f);

    glm::mat4 base = place;
    if (character && memory_->presenting) {
        // Seen from the front, left and right swap: each character stands under its own button.
        const dw::Vec3 p = o.position();
        const dw::Vec3 across = memory_->presentRight * (2 * glm::dot(memory_->presentMid - p, memory_->presentRight));
        base = glm::translate(glm::mat4(1), across) * place;
    }

    // A blown-up Tank leaves no body.
    float glow = m.figure.glow;
    dw::Vec3 flash(0);
    if (zombie) {
        for (const auto& c : o.children()) {
            const auto* fx = c->Get<dw::ParticleEffect>();
            if (!fx) continue;
            // Struck: a white flash that dies away over a tenth of a second.
            if (c->tag() == "ZombieBlood" && fx->IsPlaying() && fx->elapsed() < 0.1f)
                flash = dw::Vec3(1.3f, 1.2f, 1.1f) * (1 - fx->elapsed() / 0.1f);
            if (fx->kind == "explosion" && fx->playCount() > 0) return true;
        }
        if (zombie->GetType() == ZombieType::Tank) {
            // Swells brighter and pulses faster as it closes on the character.
            float near = 0;
            if (memory_->playerPos) {
                const float d = glm::length(*memory_->playerPos - o.position());
                near = std::clamp((7.0f - d) / 4.0f, 0.0f, 1.0f);
            }
            glow = 0.35f + 0.65f * near * (0.6f + 0.4f * std::sin(now_ * (6 + 14 * near)));
            glow *= 1.2f;
        } else {
            glow *= 0.8f + 0.2f * std::sin(now_ * 3 + m.phase * 6.28f);
        }
        if (zombie->IsBurning()) flash += dw::Vec3(0.5f, 0.18f, 0.02f) * (0.7f + 0.3f * std::sin(now_ * 23));
    }

    const GameManager* manager = GameManager::Instance.get();
    const bool chosen = character && manager && manager->Player.get() && &manager->Player->object() == &o;
    const Surface surface = chosen && !memory_->presenting ? Surface::Hero : Surface::Figure;
    FigureLook look;
    look.flash = flash;
    look.glow = std::max(0.0f, glow);
    look.surface = static_cast<float>(surface);
    look.alpha = alpha;
    PushFigure(out, m.figure, pose, base, look);
    if (character) {
        // The weapon in the right hand is the weapon the character holds.
        if (const Weapon* w = WeaponInHand(o); w && !state.empty()) {
            const float arm = m.figure.joints[static_cast<size_t>(Bone::ForearmR)].y;
            glm::mat4 hand = base * BoneMatrix(m.figure, pose, Bone::ForearmR);
            hand = glm::translate(hand, {0, arm, 0.02f});
            hand = glm::rotate(hand, glm::radians(90.0f), {1, 0, 0});
            InstanceData d;
            d.model = glm::scale(hand, o.lossyScale());
            const dw::Renderer* r = w->object().Get<dw::Renderer>();
            const dw::Material* mat = r ? &r->material() : nullptr;
            const dw::Color c = mat ? mat->color() : dw::Color{};
            d.color = {1, 1, 1, alpha};
            // A glowing weapon shines in its painted parts only: its frame stays dark.
            if (mat && mat->shader == "unlit") d.color = {c.r, c.g, c.b, alpha}, d.extra = {c.r, c.g, c.b, -1};
            Push(out, recipes_.Weapon(w->GetWeaponIndex()), d, alpha < 0.995f);
        }
        // The aim marker and the throw point are the character's other children.
        for (const auto& c : o.children())
            if (c->name() == "Cursor" && !memory_->presenting) CollectObject(*c, glm::mat4(1), out);
    }
    // A contact shadow under every figure.
    const dw::Vec3 p = o.position();
    if (chosen && !memory_->presenting && !dead) {
        // The player's own figure is ringed in light: found at a glance in any crowd.
        const float pulse = 0.85f + 0.15f * std::sin(now_ * 4);
        out.groundGlow.push_back({{p.x, 0.035f, p.z, 2.0f}, {0.35f, 0.85f, 1.0f, 0.95f * pulse}, {float(SpriteShape::Ring), 0, 0, 0}, {}});
        out.groundGlow.push_back({{p.x, 0.03f, p.z, 2.6f}, {0.3f, 0.7f, 1.0f, 0.22f}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
        // Hidden behind a crowd or a wall, it shows through as a ring of the same light: a metre
        // before the chest, so that its own body never hides it (nearer, its head stood in front
        // of the ring seen from above and wore the ring's light as a cyan cap).
        const dw::Vec3 chest = p + dw::Vec3(0, 1.0f, 0);
        const dw::Vec3 front = chest + glm::normalize(out.cameraPos - chest) * 1.0f;
        out.behind.push_back({{front, 1.5f}, {0.35f, 0.85f, 1.0f, 0.9f}, {float(SpriteShape::Ring), 0, 0, 0}, {}});
        out.behind.push_back({{front, 1.1f}, {0.3f, 0.7f, 1.0f, 0.35f}, {float(SpriteShape::Glow), 0, 0, 0}, {}});
    }
    if (zombie && zombie->GetType() == ZombieType::Infected && !dead) {
        // The infected seep: a sickly green pool of light goes with them.
        // (Tighter at Low, where a crowd's worth of added light is dear to fill.)
        const bool low = out.quality == 0;
        out.groundGlow.push_back({{p.x, 0.028f, p.z, (low ? 1.1f : 1.6f) * o.lossyScale().x}, {0.45f, 1.0f, 0.15f, low ? 0.5f : 0.4f},
                                  {float(SpriteShape::Glow), 0, 0, 0}, {}});
    }
    const float across = (zombie && zombie->GetType() == ZombieType::Hulk ? 1.9f : 1.3f) * o.lossyScale().x;
    out.ground.push_back({{p.x, 0.02f, p.z, across}, {0, 0, 0, 0.55f}, {float(SpriteShape::Shadow), 0, 0, 0}, {}});
    return true;
}
