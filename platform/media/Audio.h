#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace dw {

inline constexpr int kAudioSampleRate = 44100;
// The quietest level a mixer holds; it stands for silence.
inline constexpr float kSilenceDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;

// 20 * log10(v); 0 and below (and anything quieter than -80 dB) give -80 dB.
float LinearToDecibels(float v);
// 10^(dB / 20); -80 dB and below give 0.
float DecibelsToLinear(float dB);

// A sound patch: the small synthesis description stored in content/sounds/*.json (see the README
// there). Each layer is a tone, a noise or a frequency sweep under an attack-decay-sustain-release
// envelope; the layers are summed, scaled by `gain` and clipped to [-1, 1].
struct SoundLayer {
    enum class Type { Tone, Noise, Sweep };
    enum class Wave { Sine, Square, Saw, Triangle };
    Type type = Type::Tone;
    Wave wave = Wave::Sine;
    float frequency = 440;    // Hz: tone, and the start of a sweep
    float toFrequency = 440;  // Hz: the end of a sweep (exponential glide)
    float cutoff = 0;         // Hz, one-pole low-pass; 0 leaves the layer as it is
    float highpass = 0;       // Hz, one-pole high-pass; 0 leaves the layer as it is
    float wobble = 0;         // semitones of a 5 Hz pitch wobble (tone, sweep)
    float gain = 1;
    float start = 0;        // seconds from the clip's start
    float end = -1;         // seconds; below 0: the clip's end
    float attack = 0.005f;  // seconds from 0 to full level
    float decay = 0;        // seconds from full level down to `sustain`
    float sustain = 1;      // level held after the decay
    float release = 0.02f;  // seconds of fade to 0 before the layer's end
    float repeat = 0;       // seconds; above 0 the envelope restarts at this period
};

struct SoundPatch {
    std::string name;
    float length = 1;  // seconds
    float gain = 1;
    uint32_t seed = 1;  // noise generator seed: the same patch always makes the same samples
    std::vector<SoundLayer> layers;
};

// A sound: mono PCM float samples in [-1, 1] at kAudioSampleRate, made by our own synthesis. A
// clip made from a patch knows its length at once and makes its samples the first time they are
// read, so a run with no sound output (the headless runner, the rules' tests) never synthesizes:
// the game reads only a clip's name and length.
class AudioClip {
public:
    std::string name;

    AudioClip(std::string name, std::vector<float> samples);
    explicit AudioClip(const SoundPatch& patch);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    float length() const { return static_cast<float>(frames_) / kAudioSampleRate; }
    size_t frameCount() const { return frames_; }
    // The samples, made from the patch on the first call (safe from any thread).
    const std::vector<float>& samples() const;
    // How many clips have made their samples from a patch in this process.
    static uint64_t Rendered();

private:
    static size_t FramesOf(const SoundPatch& patch);
    static std::vector<float> Render(const SoundPatch& patch);

    mutable std::once_flag made_;
    mutable std::vector<float> samples_;
    mutable std::unique_ptr<SoundPatch> patch_;  // until the samples are made
    size_t frames_ = 0;
};

// A patch's clip (its samples are made when first read).
std::shared_ptr<AudioClip> Synthesize(const SoundPatch& patch);
// Reads a patch file (a full path) without synthesizing it, for a caller that makes variants of
// it; nullopt with `error` naming the file and the key on failure.
std::optional<SoundPatch> ReadSoundPatchFile(const std::string& file, std::string& error);
// Reads a patch file (a full path) into its clip; nullptr with `error` naming the file and the key
// on failure. The Assets loader for AudioClip takes paths under content/
// ("sounds/shot.json").
std::shared_ptr<AudioClip> LoadSoundPatchFile(const std::string& file, std::string& error);

// An audio mixer: groups that sources play through and exposed parameters in decibels. One mixer
// is one shared object: the asset cache hands the same mixer to every holder, and its parameters
// are live state, so they can be set through a const reference. A group's level is the sum of the
// parameters it lists (decibels add as gains multiply). Loaded from content/mixers/*.json.
class AudioMixer {
public:
    struct Group {
        std::string name;
        std::vector<std::string> parameters;
    };

    std::string name;
    std::vector<Group> groups;

    // Declares an exposed parameter with its default level.
    void Expose(std::string parameter, float defaultDb);
    // Sets an exposed parameter, clamped to [-80, 20] dB (NaN and -inf give -80). False, with
    // nothing changed, when the mixer exposes no such parameter.
    bool SetFloat(std::string_view parameter, float dB) const;
    std::optional<float> GetFloat(std::string_view parameter) const;
    bool HasParameter(std::string_view parameter) const;
    // Every exposed parameter back to its default.
    void ResetParameters() const;
    // The linear gain of a group (an empty name or an unknown one: the first group; 1 with none).
    float GroupGain(std::string_view group) const;

private:
    struct Param {
        float defaultDb = 0;
        mutable float db = 0;
    };
    std::map<std::string, Param, std::less<>> params_;
};

// Reads a mixer file (a full path); nullptr with `error` naming the file and the key on failure.
std::shared_ptr<AudioMixer> LoadMixerFile(const std::string& file, std::string& error);

// Plays a clip at its object. Playing runs in unscaled real time, so sounds go on at time scale 0.
// Play uses the clip set at that moment: changing `clip` takes effect at the next Play. Disabling
// the source or removing its object stops it.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;                         // linear gain
    std::shared_ptr<const AudioMixer> mixer;  // output; none: straight to the master output
    std::string group;                        // the mixer group; empty: the mixer's first

    // Plays `clip` from the start, cutting off whatever this source was playing. No clip: stops.
    void Play();
    void Stop();
    // True until the clip's length has passed in real time since Play; always while looping.
    bool IsPlaying() const;
    // Seconds into the clip (wrapped while looping); 0 when not playing.
    float time() const;
    // Rises by one at every Play, so the frontend can tell a restart from a long play.
    uint32_t playCount() const { return run_.playCount; }
    // The gain the frontend applies: volume times the mixer group's gain.
    float OutputGain() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioWorld;
    // Play state; a copy (a clone) starts silent.
    struct Run {
        std::shared_ptr<const AudioClip> clip;  // the clip Play started
        double startedAt = 0;                   // the engine's real time at Play
        uint64_t voice = 0;
        uint32_t playCount = 0;
        bool listed = false;  // in the AudioWorld's list
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    double Elapsed() const;
    Run run_;
};

// The sounds playing in one engine, for the frontend to mix. Sources list themselves when they
// play; a one-shot voice plays a clip at a point with no source, so it outlives the object that
// started it (an explosion's sound after the grenade is gone).
class AudioWorld : public EngineSystem {
public:
    struct Voice {
        uint64_t id = 0;  // new at every Play or one-shot, so a restart reads as a new voice
        const AudioSource* source = nullptr;  // nullptr for a one-shot voice
        std::shared_ptr<const AudioClip> clip;
        float time = 0;  // seconds into the clip
        bool loop = false;
        float gain = 1;  // volume times the mixer group's gain
        Vec3 position{0};
    };

    explicit AudioWorld(Engine& engine) : engine_(engine) {}
    // Every sound playing now: the sources (in the order they first played), then the one-shots.
    std::vector<Voice> Playing() const;
    // Plays `clip` once at `position`, tied to no object.
    void PlayOneShotAt(std::shared_ptr<const AudioClip> clip, Vec3 position, float volume = 1,
                       std::shared_ptr<const AudioMixer> mixer = nullptr, std::string group = {});
    void OnEndOfFrame() override;

private:
    friend class AudioSource;
    struct OneShot {
        uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        double startedAt;
        float volume;
        std::shared_ptr<const AudioMixer> mixer;
        std::string group;
        Vec3 position;
    };
    // Gives `s` a new voice id and lists it.
    void Started(AudioSource& s);

    Engine& engine_;
    std::vector<Handle<AudioSource>> sources_;
    std::vector<OneShot> oneShots_;
    uint64_t nextVoice_ = 1;
};

}  // namespace dw
