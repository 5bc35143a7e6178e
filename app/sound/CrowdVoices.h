#pragma once
// The zombies' voices: each call (rising from the ground, groaning, attacking, dying) is one patch,
// sung by every kind at its own pitch (a Tank low, an Infected high) and in a few variants each,
// a little apart in pitch and grain, so fifty zombies sound like fifty and not like one played
// fifty times. Clips are made the first time they are called for. No device here.
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "platform/media/Audio.h"
#include "zombies/ZombieType.h"

class CrowdVoices {
public:
    enum class Call { Rise, Groan, Attack, Death };
    static constexpr int kVariants = 3;

    // The pitch of a kind against the patches' own (1: a Normal).
    static float PitchOf(ZombieType kind);
    // The clip of `call` by `kind`, variant `variant` (any number: taken modulo kVariants);
    // nullptr when the call's patch is missing or broken (logged once).
    std::shared_ptr<const dw::AudioClip> Clip(ZombieType kind, Call call, int variant);

private:
    const dw::SoundPatch* Patch(Call call, int variant);
    bool loaded_ = false;
    // By call; the groan has two patches, taken in turn by variant.
    std::array<std::optional<dw::SoundPatch>, 5> patches_;
    std::map<int, std::shared_ptr<const dw::AudioClip>> clips_;
};
