#pragma once
// Plays an engine's sounds through SDL2_mixer: every voice the AudioWorld lists gets a mixer
// channel for as long as it is listed, at the voice's gain (its volume times the mixer group's
// level, so "MusicVol" and "SFXVol" apply), panned and softened by where it plays in the world
// (the music and the interface's sounds play centred). It adds the crowd's groans and the
// footsteps (SoundCues). A music clip with a score (content/music/<clip name>.json) is played by
// MusicSynth in its place, following the match (MusicDirector). Everything is mixed in floats and
// the master goes through a limiter, so it never clips. With no sound device it falls back to
// SDL's dummy driver, and with no audio at all it stays silent: sound never stops the game.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <atomic>
#include <optional>
#include <string>

#include "app/sound/Limiter.h"
#include "app/sound/MusicDirector.h"
#include "app/sound/MusicScore.h"
#include "app/sound/SoundCues.h"
#include "platform/core/Math.h"

namespace dw {
class AudioClip;
class AudioMixer;
class Camera;
class Engine;
}  // namespace dw

// Where a sound in the world sits in the stereo picture: `pan` -0.9 (left) to 0.9 (right) by how
// far it is across the listener's view (9 units off to a side is as far as it goes), and a gain that falls off with distance, never below 0.3 so
// a fight at the arena's far side is still heard.
struct SpatialMix {
    float pan = 0;
    float gain = 1;
};
SpatialMix MixAt(dw::Vec3 source, dw::Vec3 listener, dw::Vec3 right);
SpatialMix HeardBy(const dw::Camera* camera, dw::Vec3 at);

class AudioOut {
public:
    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the device (SDL's audio subsystem is started here). False when there is no audio,
    // not even the dummy driver; Update then does nothing.
    bool Open();
    bool open() const { return open_; }
    // Starts the voices that are new since the last call, sets the gains of the others and stops
    // the channels of voices no longer listed. Once per frame, after the engine's step.
    void Update(const dw::Engine& engine);

private:
    struct Chunk;
    Chunk* ChunkFor(const std::shared_ptr<const dw::AudioClip>& clip);
    void PlayCues(const dw::Engine& engine, const dw::Camera* camera);
    // Makes the samples of cached clips not yet made: at least one, then more while the frame's
    // share of time lasts.
    void MakeClipsAhead();
    void Close();
    // The score of a music clip, read once; nullptr when it has none (the clip itself plays).
    const MusicScore* ScoreFor(const dw::AudioClip& clip);
    static std::string ScoreFile(const dw::AudioClip& clip);
    // Starts `score` in the music callback for voice `voice`; nullptr stops the music.
    void StartMusic(const MusicScore* score, uint64_t voice);
    static void MusicCallback(void* self, unsigned char* stream, int bytes);
    static void MasterCallback(void* self, unsigned char* stream, int bytes);

    bool open_ = false;
    uint64_t clipsMadeAt_ = 0;  // the asset cache's generation whose clips were listed to make
    std::vector<const dw::AudioClip*> clipsToMake_;
    bool openedNow_ = false;  // the device opened since the last Update
    int frequency_ = 44100;
    int channels_ = 2;
    // Converted clips, by clip; each keeps its clip alive so the key stays unique.
    std::map<const dw::AudioClip*, std::unique_ptr<Chunk>> chunks_;
    // Voice id to channel, and each channel's voice (a channel finished and reused belongs to
    // its new voice, so a gone voice must not halt it).
    std::map<uint64_t, int> voices_;
    std::vector<uint64_t> channelVoice_;
    std::shared_ptr<const dw::AudioMixer> musicMixer_, sfxMixer_;
    bool floats_ = true;  // the device mixes in floats (else 16-bit)
    // The streamed music: the synth belongs to the audio thread while hooked.
    std::map<std::string, std::optional<MusicScore>> scores_;
    std::unique_ptr<class MusicSynth> synth_;
    uint64_t musicVoice_ = 0;
    std::atomic<float> musicGain_{0};
    std::vector<float> musicBuffer_;
    MusicDirector director_;
    MusicSection loggedSection_ = MusicSection::Calm;
    Limiter limiter_;
    SoundCues cues_;
    std::vector<SoundCues::Cue> cueList_;
    // DEADWAVE_SOUND_LOG: every sound started, a line each (game seconds, clip name), for
    // scripts/sound-check to count what a player hears.
    std::FILE* log_ = nullptr;
    void Logged(const dw::Engine& engine, const dw::AudioClip& clip);
};
