#include "app/sound/CrowdVoices.h"

#include <algorithm>
#include <string>

#include "platform/content/Assets.h"
#include "platform/core/Log.h"

namespace {

// Patch files by slot: the four calls, and the second groan.
constexpr const char* kPatchFiles[] = {"sounds/zombie_rise.json", "sounds/groan1.json",
                                       "sounds/zombie_attack.json", "sounds/zombie_death.json",
                                       "sounds/groan2.json"};
// Each variant's pitch against the kind's.
constexpr float kDetune[CrowdVoices::kVariants] = {1.0f, 0.93f, 1.08f};

}  // namespace

float CrowdVoices::PitchOf(ZombieType kind) {
    switch (kind) {
        case ZombieType::Hulk: return 0.8f;
        case ZombieType::Tank: return 0.62f;
        case ZombieType::Infected: return 1.3f;
        case ZombieType::Crawling: return 1.12f;
        default: return 1.0f;
    }
}

const dw::SoundPatch* CrowdVoices::Patch(Call call, int variant) {
    if (!loaded_) {
        loaded_ = true;
        for (size_t i = 0; i < patches_.size(); ++i) {
            std::string error;
            patches_[i] = dw::ReadSoundPatchFile(dw::Assets::FullPath(kPatchFiles[i]), error);
            if (!patches_[i]) dw::Log::Write("audio: " + error);
        }
    }
    size_t slot = static_cast<size_t>(call);
    if (call == Call::Groan && variant % 2 == 1 && patches_[4]) slot = 4;
    return patches_[slot] ? &*patches_[slot] : nullptr;
}

std::shared_ptr<const dw::AudioClip> CrowdVoices::Clip(ZombieType kind, Call call, int variant) {
    variant = ((variant % kVariants) + kVariants) % kVariants;
    const int key = (static_cast<int>(kind) * 8 + static_cast<int>(call)) * kVariants + variant;
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    const dw::SoundPatch* base = Patch(call, variant);
    std::shared_ptr<const dw::AudioClip> clip;
    if (base) {
        dw::SoundPatch p = *base;
        const float pitch = PitchOf(kind) * kDetune[variant];
        p.seed = p.seed * 31u + static_cast<uint32_t>(key);
        for (dw::SoundLayer& l : p.layers) {
            l.frequency = std::min(l.frequency * pitch, 20000.0f);
            l.toFrequency = std::min(l.toFrequency * pitch, 20000.0f);
            l.cutoff = std::min(l.cutoff * pitch, 20000.0f);
            l.highpass = std::min(l.highpass * pitch, 20000.0f);
        }
        auto made = dw::Synthesize(p);
        std::string kindName = "None";
        for (const auto& [name, value] : dw::EnumNamesOf<ZombieType>())
            if (value == static_cast<int>(kind)) kindName = name;
        made->name = base->name + "." + kindName;
        clip = std::move(made);
    }
    clips_.emplace(key, clip);
    return clip;
}
