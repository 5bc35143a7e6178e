#pragma once
// Sounds a player expects that no rule plays: the character's footsteps, the crowd's voices (each
// zombie rising, groaning, attacking and dying in its kind's voice), the Tank's warning as it
// closes in before it bursts, and a grenade's bounce. Read off the engine's models each frame
// (who moves, which zombies are near, what state each is in), made from sound patches like the
// rest, and handed to the sound output to play once each on the effects volume. The timing comes
// from the models and from hashes of game time, never from the game's random generator, so a
// match plays out the same with or without them. No device here.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/sound/CrowdVoices.h"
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

    // The crowd's voices in any second: at most this many groans, and this many calls in all,
    // the nearest first.
    static constexpr int kGroansPerSecond = 4;
    static constexpr int kCallsPerSecond = 9;
    // A footstep every this many world units the character covers.
    static constexpr float kStride = 1.3f;
    // The Tank warns once when it comes this close, and again after it has been this far.
    static constexpr float kWarnDistance = 8.0f;
    static constexpr float kRearmDistance = 12.0f;

private:
    struct Zombie {
        std::string state;
        bool warned = false;
        bool dead = false;
        float lastSeen = 0;
    };
    void Load();
    void Steps(const dw::Engine& engine, float dt, std::vector<Cue>& out);
    void Crowd(const dw::Engine& engine, float now, float dt, std::vector<Cue>& out);
    void Bounces(const dw::Engine& engine, std::vector<Cue>& out);

    bool loaded_ = false;
    CrowdVoices voices_;
    std::shared_ptr<const dw::AudioClip> step_, warning_, bounce_;
    bool stepHave_ = false;
    dw::Vec3 stepFrom_{0};
    float stepWalked_ = 0;
    int stepCount_ = 0;
    std::unordered_map<uint64_t, Zombie> zombies_;
    std::unordered_map<uint64_t, float> fallSpeed_;  // by grenade: its downward speed last frame
    float lastTime_ = -1;
    int second_ = -1;
    int groansThisSecond_ = 0;
    int callsThisSecond_ = 0;
};
