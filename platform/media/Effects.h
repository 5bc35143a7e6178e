#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Interned.h"
#include "platform/core/Math.h"

namespace dw {

// A particle effect: the play state of one burst or stream that the frontend draws as particles
// of `kind` ("blood", "fire", "muzzle", "explosion", "spawn", "marker", "smoke", "poison"...).
// An effect plays only while its object is active and the component enabled. A non-looping effect
// stops on its own after `duration` seconds of game time (it stands still at time scale 0); a
// looping one plays until stopped. Disabling stops it; enabling plays it again when `playOnAwake`.
class ParticleEffect : public Component {
public:
    SharedText kind = "spark";  // one of a few: shared, not copied into every effect
    Color color;
    float duration = 1;  // seconds of game time
    float size = 1;      // world units, a scale hint for the frontend
    bool loop = false;
    bool playOnAwake = false;
    // Removes the effect's object once the effect has run its duration (one-shot clones).
    bool destroyOnFinish = false;

    // Plays from the start, with the effects on the object's active descendants when
    // `withChildren`; an effect already playing keeps running as it was.
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true); }
    void Stop(bool withChildren);
    bool IsPlaying() const { return run_.playing; }
    // Seconds of game time since the last Play; 0 once stopped.
    float elapsed() const;
    // Rises by one at every Play that starts the effect, so the frontend can tell a new play from
    // a long one.
    uint32_t playCount() const { return run_.playCount; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EffectsWorld;
    void PlayOne();
    void StopOne();

    // Play state; a copy (a clone) starts stopped.
    struct Run {
        bool playing = false;
        bool listed = false;  // in the EffectsWorld's list
        uint32_t playCount = 0;
        double startedAt = 0;  // the engine's game time at Play
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    Run run_;
};

// Ends the playing effects whose duration of game time has passed, after the frame steps, and
// removes the objects of those that ask for it.
class EffectsWorld : public EngineSystem {
public:
    explicit EffectsWorld(Engine& engine) : engine_(engine) {}
    void AfterFrameSteps(float dt) override;
    // The effects playing now, in the order they started.
    std::vector<ParticleEffect*> Playing() const;

private:
    friend class ParticleEffect;
    void Track(ParticleEffect& e);

    Engine& engine_;
    std::vector<Handle<ParticleEffect>> playing_;
};

}  // namespace dw
