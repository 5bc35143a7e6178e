#include "app/sound/SoundCues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerHealth.h"

namespace {

float Hash01(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return static_cast<float>(k & 0xFFFFFF) / 16777216.0f;
}

bool Walking(const std::string& state) {
    std::string s = state;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("walk") != std::string::npos || s.find("strafe") != std::string::npos ||
           s.find("run") != std::string::npos;
}

}  // namespace

void SoundCues::Load() {
    loaded_ = true;
    std::string error;
    for (const char* path : {"sounds/groan1.json", "sounds/groan2.json"})
        if (auto clip = dw::Assets::Load<dw::AudioClip>(path, error)) groans_.push_back(clip);
    step_ = dw::Assets::Load<dw::AudioClip>("sounds/step.json", error);
}

void SoundCues::Collect(const dw::Engine& engine, std::vector<Cue>& out) {
    if (!loaded_) Load();
    const float now = engine.time();
    const float dt = lastTime_ < 0 || now < lastTime_ ? 0 : now - lastTime_;
    lastTime_ = now;
    if (dt <= 0) return;  // paused, or the first frame

    // Footsteps: two per stride cycle of the chosen character's walk.
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    if (player && step_) {
        if (const dw::Animator* a = player->object().Get<dw::Animator>(); a && Walking(a->CurrentStateName())) {
            const uint64_t key = (static_cast<uint64_t>(a->HandleSlot()) << 32) | a->HandleGeneration();
            const float phase = a->NormalizedTime() * 2;
            auto [it, fresh] = stepPhase_.try_emplace(key, phase);
            if (!fresh && std::floor(phase) != std::floor(it->second))
                out.push_back({step_, player->object().position(), 0.45f});
            it->second = phase;
        }
    }

    // Groans: each zombie now and then, about every four seconds, the near ones heard first.
    if (groans_.empty()) return;
    const int second = static_cast<int>(std::floor(now));
    if (second != groanSecond_) groanSecond_ = second, groansThisSecond_ = 0;
    const dw::Vec3 centre = player ? player->object().position() : dw::Vec3(0);
    std::vector<std::pair<float, const dw::SceneObject*>> due;
    for (const dw::SceneObject* z : engine.FindAllWithTag("Zombie")) {
        const uint64_t id = z->HandleSlot() * 2654435761ull + z->HandleGeneration();
        // A groan is due when the zombie's own clock crosses a whole period.
        const float period = 3.0f + 3.0f * Hash01(id);
        const float offset = period * Hash01(id ^ 0x5bd1e995ull);
        if (std::floor((now + offset) / period) == std::floor((now - dt + offset) / period)) continue;
        due.push_back({glm::length(z->position() - centre), z});
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, z] : due) {
        if (groansThisSecond_ >= kGroansPerSecond || distance > 30) break;
        ++groansThisSecond_;
        const uint64_t pick = static_cast<uint64_t>(now * 10) + z->HandleSlot();
        out.push_back({groans_[pick % groans_.size()], z->position(), 0.5f + 0.3f * Hash01(pick)});
    }
}
