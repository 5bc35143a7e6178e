#pragma once
// Sounds a player expects that no rule plays: the crowd's groans and the character's footsteps.
// Read off the engine's models each frame (who is walking, which zombies are near), made from
// sound patches like the rest, and handed to the sound output to play once each on the effects
// volume. The timing comes from hashes of game time, never from the game's random generator, so
// a match plays out the same with or without them. No device here.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace dw {
class AudioClip;
class Engine;
}  // namespace dw

class SoundCues {
public:
    struct Cue {
        std::shared_ptr<const dw::AudioClip> clip;
        dw::Vec3 position{0};
        float volume = 1;
    };
    // The cues that start this frame.
    void Collect(const dw::Engine& engine, std::vector<Cue>& out);

    // At most this many zombies groan in any second, the nearest first.
    static constexpr int kGroansPerSecond = 2;

private:
    void Load();
    bool loaded_ = false;
    std::vector<std::shared_ptr<const dw::AudioClip>> groans_;
    std::shared_ptr<const dw::AudioClip> step_;
    std::unordered_map<uint64_t, float> stepPhase_;  // by animator: where in its stride
    float lastTime_ = -1;
    int groanSecond_ = -1;
    int groansThisSecond_ = 0;
};
