#include "app/sound/SoundCues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"

namespace {

float Hash01(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return static_cast<float>(k & 0xFFFFFF) / 16777216.0f;
}

uint64_t KeyOf(const dw::SceneObject& o) {
    return (static_cast<uint64_t>(o.HandleSlot()) << 32) | o.HandleGeneration();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Has(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

float Flat(dw::Vec3 a, dw::Vec3 b) { return glm::length(dw::Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void SoundCues::Load() {
    loaded_ = true;
    std::string error;
    step_ = dw::Assets::Load<dw::AudioClip>("sounds/step.json", error);
    warning_ = dw::Assets::Load<dw::AudioClip>("sounds/tank_warning.json", error);
    bounce_ = dw::Assets::Load<dw::AudioClip>("sounds/grenade_bounce.json", error);
}

void SoundCues::Collect(const dw::Engine& engine, std::vector<Cue>& out) {
    if (!loaded_) Load();
    const float now = engine.time();
    const float dt = lastTime_ < 0 || now < lastTime_ ? 0 : now - lastTime_;
    lastTime_ = now;
    if (dt <= 0) return;  // paused, or the first frame
    const int second = static_cast<int>(std::floor(now));
    if (second != second_) second_ = second, groansThisSecond_ = 0, callsThisSecond_ = 0;
    Steps(engine, dt, out);
    Crowd(engine, now, dt, out);
    Bounces(engine, out);
}

// Footsteps: whenever the character covers ground, whatever its animation shows (it walks while
// it fires), one every stride, the feet in turn a little apart in loudness.
void SoundCues::Steps(const dw::Engine&, float dt, std::vector<Cue>& out) {
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    if (!player || !player->IsAlive() || !step_) {
        stepHave_ = false;
        return;
    }
    const dw::Vec3 at = player->object().position();
    if (!stepHave_) {
        stepHave_ = true;
        stepFrom_ = at;
        stepWalked_ = kStride * 0.5f;
        return;
    }
    const float moved = Flat(at, stepFrom_);
    stepFrom_ = at;
    // A jump across the arena (a respawn, a teleport) is not a walk.
    if (moved > 20 * dt + 0.5f) return;
    stepWalked_ += moved;
    if (stepWalked_ < kStride) return;
    stepWalked_ = std::fmod(stepWalked_, kStride);
    ++stepCount_;
    out.push_back({step_, at, stepCount_ % 2 ? 0.6f : 0.5f});
}

void SoundCues::Crowd(const dw::Engine& engine, float now, float dt, std::vector<Cue>& out) {
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    const dw::Vec3 centre = player ? player->object().position() : dw::Vec3(0);
    struct Due {
        float distance;
        const dw::SceneObject* z;
        CrowdVoices::Call call;
    };
    std::vector<Due> due;
    auto kindOf = [](const dw::SceneObject& z) {
        const EnemyHealth* h = z.Get<EnemyHealth>();
        return h ? h->GetType() : ZombieType::Normal;
    };
    for (const dw::SceneObject* z : engine.FindAllWithTag("Zombie")) {
        const uint64_t key = KeyOf(*z);
        auto [it, fresh] = zombies_.try_emplace(key);
        Zombie& seen = it->second;
        seen.lastSeen = now;
        const float distance = Flat(z->position(), centre);
        const dw::Animator* a = z->Get<dw::Animator>();
        const std::string state = a ? Lower(a->CurrentStateName()) : std::string();
        if (state != seen.state) {
            if (Has(state, {"rise"}) && (fresh || !Has(seen.state, {"rise"})))
                due.push_back({distance, z, CrowdVoices::Call::Rise});
            else if (Has(state, {"attack", "swipe", "spit"}))
                due.push_back({distance, z, CrowdVoices::Call::Attack});
            else if (Has(state, {"death", "die"}) && !seen.dead)
                seen.dead = true, due.push_back({distance, z, CrowdVoices::Call::Death});
            seen.state = state;
        }
        // The Tank's warning: it bursts when it reaches the character.
        if (player && warning_ && kindOf(*z) == ZombieType::Tank) {
            if (!seen.warned && distance <= kWarnDistance && !seen.dead) {
                seen.warned = true;
                out.push_back({warning_, z->position(), 0.9f});
            } else if (distance > kRearmDistance) {
                seen.warned = false;
            }
        }
        // A groan is due when the zombie's own clock crosses a whole period.
        const uint64_t id = key * 2654435761ull;
        const float period = 2.5f + 3.0f * Hash01(id);
        const float offset = period * Hash01(id ^ 0x5bd1e995ull);
        if (std::floor((now + offset) / period) != std::floor((now - dt + offset) / period))
            due.push_back({distance, z, CrowdVoices::Call::Groan});
    }
    // A zombie struck down leaves the "Zombie" tag as it falls: its death call if none yet.
    for (const dw::SceneObject* z : engine.FindAllWithTag("DeadZombie")) {
        auto it = zombies_.find(KeyOf(*z));
        if (it == zombies_.end() || it->second.dead) continue;
        it->second.dead = true;
        it->second.lastSeen = now;
        due.push_back({Flat(z->position(), centre), z, CrowdVoices::Call::Death});
    }
    std::erase_if(zombies_, [now](const auto& kv) { return now - kv.second.lastSeen > 2; });

    // The nearest first; deaths and attacks before rises and groans at the same distance.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        const bool ua = a.call == CrowdVoices::Call::Death || a.call == CrowdVoices::Call::Attack;
        const bool ub = b.call == CrowdVoices::Call::Death || b.call == CrowdVoices::Call::Attack;
        if (ua != ub) return ua;
        return a.distance < b.distance;
    });
    for (const Due& d : due) {
        if (callsThisSecond_ >= kCallsPerSecond || d.distance > 35) continue;
        if (d.call == CrowdVoices::Call::Groan && groansThisSecond_ >= kGroansPerSecond) continue;
        const uint64_t pick = static_cast<uint64_t>(now * 10) * 7919 + KeyOf(*d.z);
        auto clip = voices_.Clip(kindOf(*d.z), d.call, static_cast<int>(pick % 1000));
        if (!clip) continue;
        ++callsThisSecond_;
        if (d.call == CrowdVoices::Call::Groan) ++groansThisSecond_;
        const float base = d.call == CrowdVoices::Call::Groan ? 0.45f : 0.7f;
        out.push_back({clip, d.z->position(), base + 0.25f * Hash01(pick)});
    }
}

// A grenade bounces when its fall turns back up: the harder it came down, the louder.
void SoundCues::Bounces(const dw::Engine& engine, std::vector<Cue>& out) {
    if (!bounce_) return;
    std::unordered_map<uint64_t, float> now;
    for (const dw::SceneObject* g : engine.FindAllWithTag("Throwable")) {
        const dw::Rigidbody* body = g->Get<dw::Rigidbody>();
        if (!body || body->isKinematic) continue;
        const uint64_t key = KeyOf(*g);
        const float falling = -body->velocity.y;
        auto it = fallSpeed_.find(key);
        if (it != fallSpeed_.end() && it->second > 1.5f && falling < 0.3f * it->second)
            out.push_back({bounce_, g->position(), std::clamp(it->second / 8.0f, 0.25f, 1.0f)});
        now[key] = falling;
    }
    fallSpeed_ = std::move(now);
}
