#include "app/sound/AudioOut.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/sound/MusicSynth.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/media/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"

namespace {

constexpr int kChannels = 64;
// How long a frame may spend making clips' samples ahead of their first sound.
constexpr double kClipSecondsAFrame = 0.002;

bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(dw::kAudioSampleRate, AUDIO_F32SYS, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Whether the kernel lists a sound card. Without one, alsa-lib prints a page of errors to stderr
// before SDL moves on, so the sound servers are asked directly instead.
bool AlsaListsACard() {
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    bool any = false;
    while (std::getline(cards, line)) {
        if (line.find("no soundcards") != std::string::npos) return false;
        any |= line.find_first_not_of(" \t") != std::string::npos;
    }
    return any;
}

bool DriverBuiltIn(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::strcmp(SDL_GetAudioDriver(i), name) == 0) return true;
    return false;
}

// SDL's own choice of driver, or, with no card for ALSA, the sound servers it would try first.
bool TryDevice(std::string& why) {
    if (std::getenv("SDL_AUDIODRIVER") || AlsaListsACard()) {
        if (TryOpen()) return true;
        why = SDL_GetError();
        return false;
    }
    why = "no sound card";
    for (const char* server : {"pipewire", "pulseaudio"}) {
        if (!DriverBuiltIn(server)) continue;
        setenv("SDL_AUDIODRIVER", server, 1);
        if (TryOpen()) return true;
    }
    unsetenv("SDL_AUDIODRIVER");
    return false;
}

}  // namespace

struct AudioOut::Chunk {
    std::shared_ptr<const dw::AudioClip> clip;
    std::vector<float> pcm;        // interleaved at the device's rate and channel count
    std::vector<int16_t> pcm16;    // the same, for a device that does not mix in floats
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

AudioOut::AudioOut() = default;
AudioOut::~AudioOut() { Close(); }

bool AudioOut::Open() {
    std::string why;
    if (!TryDevice(why)) {
        // No sound card (a server, a container): SDL's dummy driver still runs the mixer.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!TryOpen()) {
            dw::Log::Write("audio: no sound (" + why + "; dummy driver: " + SDL_GetError() + ")");
            return false;
        }
        dw::Log::Write("audio: no sound device (" + why + "); playing to the dummy driver");
    }
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    channels_ = std::max(1, channels_);
    floats_ = format == AUDIO_F32SYS;
    // Three decibels more for the whole mix, which the limiter keeps from clipping.
    limiter_ = Limiter(frequency_, 0.89f, 0.15f, 1.41f);
    // The limiter and the music's conversion work on stereo floats.
    if (floats_ && channels_ == 2) Mix_SetPostMix(&AudioOut::MasterCallback, this);
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, 0);
    if (const char* path = std::getenv("DEADWAVE_SOUND_LOG"); path && *path) {
        log_ = std::fopen(path, "w");
        if (!log_) dw::Log::Write(std::string("audio: cannot write the sound log ") + path);
        else std::fprintf(log_, "# audio %s %d %d\n", format == AUDIO_F32SYS ? "f32" : "s16", frequency_, channels_);
    }
    open_ = true;
    openedNow_ = true;
    return true;
}

void AudioOut::Close() {
    if (!open_) return;
    StartMusic(nullptr, 0);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (log_) std::fclose(log_);
    log_ = nullptr;
    open_ = false;
}

void AudioOut::Logged(const dw::Engine& engine, const dw::AudioClip& clip) {
    if (log_) std::fprintf(log_, "%.3f %s\n", static_cast<double>(engine.time()), clip.name.c_str());
}

AudioOut::Chunk* AudioOut::ChunkFor(const std::shared_ptr<const dw::AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.get();
    auto c = std::make_unique<Chunk>();
    c->clip = clip;
    // Linear resampling when the device runs at another rate; mono copied to every channel.
    const std::vector<float>& in = clip->samples();
    const double step = static_cast<double>(dw::kAudioSampleRate) / frequency_;
    const size_t frames = in.empty() ? 0 : static_cast<size_t>(std::floor((in.size() - 1) / step)) + 1;
    c->pcm.resize(frames * static_cast<size_t>(channels_));
    for (size_t f = 0; f < frames; ++f) {
        const double pos = f * step;
        const size_t i = static_cast<size_t>(pos);
        const double t = pos - static_cast<double>(i);
        const double a = in[i];
        const double b = i + 1 < in.size() ? in[i + 1] : a;
        const auto v = static_cast<float>(std::clamp(a + (b - a) * t, -1.0, 1.0));
        for (int ch = 0; ch < channels_; ++ch) c->pcm[f * static_cast<size_t>(channels_) + static_cast<size_t>(ch)] = v;
    }
    if (!floats_) {
        c->pcm16.resize(c->pcm.size());
        for (size_t i = 0; i < c->pcm.size(); ++i) c->pcm16[i] = static_cast<int16_t>(std::lround(c->pcm[i] * 32767));
        c->pcm.clear();
    }
    if (!c->pcm.empty())
        c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                                     static_cast<Uint32>(c->pcm.size() * sizeof(float)));
    else if (!c->pcm16.empty())
        c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm16.data()),
                                     static_cast<Uint32>(c->pcm16.size() * sizeof(int16_t)));
    Chunk* raw = c.get();
    chunks_.emplace(clip.get(), std::move(c));
    return raw;
}

namespace {

// The music plays everywhere alike; so do the interface's sounds, whose objects stand in screen
// pixels, not in the world.
bool Spatial(const dw::AudioWorld::Voice& v, const dw::AudioMixer* music) {
    if (!v.source) return true;
    if (music && v.source->mixer.get() == music) return false;
    const dw::SceneObject& o = v.source->object();
    return !o.Get<dw::RectPlacement>();
}

}  // namespace

// The listener stands where the camera looks on the ground, facing as the camera faces.
SpatialMix HeardBy(const dw::Camera* camera, dw::Vec3 at) {
    if (!camera) return {};
    const dw::SceneObject& eye = camera->object();
    dw::Vec3 listener = eye.position() + eye.forward() * 10.0f;
    listener.y = 0;
    return MixAt(at, listener, eye.right());
}

SpatialMix MixAt(dw::Vec3 source, dw::Vec3 listener, dw::Vec3 right) {
    const dw::Vec3 d = source - listener;
    const float across = glm::dot(d, right);
    const float distance = glm::length(dw::Vec2(d.x, d.z));
    SpatialMix m;
    m.pan = std::clamp(across / 9.0f, -1.0f, 1.0f) * 0.9f;
    m.gain = std::clamp(1.0f - (distance - 12.0f) / 45.0f, 0.3f, 1.0f);
    return m;
}

void AudioOut::Update(const dw::Engine& engine) {
    if (!open_) return;
    const auto* world = engine.system<dw::AudioWorld>();
    if (!world) return;
    // The frame that opened the device does nothing more that it can leave to the next ones.
    const bool justOpened = openedNow_;
    openedNow_ = false;
    if (!musicMixer_) {
        std::string error;
        musicMixer_ = dw::Assets::Load<dw::AudioMixer>("mixers/music.json", error);
        sfxMixer_ = dw::Assets::Load<dw::AudioMixer>("mixers/sfx.json", error);
    }
    const dw::Camera* camera = dw::Camera::Main(engine);
    std::set<uint64_t> listed;
    bool music = false, startedMusic = false;
    for (const dw::AudioWorld::Voice& v : world->Playing()) {
        if (!v.clip) continue;
        listed.insert(v.id);
        const bool onMusic = v.source && musicMixer_ && v.source->mixer.get() == musicMixer_.get();
        // The music starts a frame after the device opened (reading its score takes a while).
        if (onMusic && v.loop && justOpened) {
            music = true;
            continue;
        }
        if (const MusicScore* score = onMusic && v.loop ? ScoreFor(*v.clip) : nullptr; score && !music) {
            music = true;
            if (v.id != musicVoice_) {
                startedMusic = true;
                StartMusic(score, v.id);
                Logged(engine, *v.clip);
            }
            musicGain_.store(std::clamp(v.gain, 0.0f, 1.0f));
            continue;
        }
        const SpatialMix mix = Spatial(v, musicMixer_.get()) ? HeardBy(camera, v.position) : SpatialMix{};
        // Mixer levels above 0 dB cannot go past the channel's full volume.
        const int volume =
            static_cast<int>(std::lround(std::clamp(v.gain * mix.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - mix.pan)));
        const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + mix.pan)));
        auto it = voices_.find(v.id);
        if (it != voices_.end()) {
            // -1: a voice that found every channel busy stays unheard.
            const int channel = it->second;
            if (channel >= 0 && channelVoice_[static_cast<size_t>(channel)] == v.id) {
                Mix_Volume(channel, volume);
                Mix_SetPanning(channel, left, right);
            }
            continue;
        }
        Chunk* c = ChunkFor(v.clip);
        if (!c || !c->chunk) continue;
        const int channel = Mix_PlayChannel(-1, c->chunk, v.loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            voices_[v.id] = -1;  // every channel busy: this voice stays unheard
            continue;
        }
        Mix_Volume(channel, volume);
        Mix_SetPanning(channel, left, right);
        Logged(engine, *v.clip);
        voices_[v.id] = channel;
        channelVoice_[static_cast<size_t>(channel)] = v.id;
    }
    if (!music && synth_) StartMusic(nullptr, 0);
    if (synth_) {
        const MusicSection section = director_.Choose(ReadMood(engine), engine.time());
        synth_->Request(section);
        if (section != loggedSection_ && log_)
            std::fprintf(log_, "%.3f music:%s\n", static_cast<double>(engine.time()), MusicSectionName(section));
        loggedSection_ = section;
    }
    PlayCues(engine, camera);
    if (!justOpened && !startedMusic) MakeClipsAhead();
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        const int channel = it->second;
        if (channel >= 0 && channelVoice_[static_cast<size_t>(channel)] == it->first) {
            Mix_HaltChannel(channel);
            channelVoice_[static_cast<size_t>(channel)] = 0;
        }
        it = voices_.erase(it);
    }
}

// Clips loaded since they were last looked for make their samples ahead of their first sound, on
// the frames after their scene loaded (behind its loading or start screen) or the device opened.
// A clip or a few milliseconds' worth a frame, so a scene full of clips spreads over frames instead
// of stalling one; a clip that must sound before its turn is made when it first plays.
void AudioOut::MakeClipsAhead() {
    if (const uint64_t generation = dw::Assets::CacheGeneration(); generation != clipsMadeAt_) {
        clipsMadeAt_ = generation;
        // The cache keeps these alive until it changes, and then they are listed anew.
        clipsToMake_.clear();
        // A music clip with a score is played by the score: its own samples are made only if
        // the score cannot be read, when the clip first plays.
        std::error_code ec;
        dw::Assets::ForEachCached<dw::AudioClip>([&](const dw::AudioClip& clip) {
            if (!std::filesystem::exists(ScoreFile(clip), ec)) clipsToMake_.push_back(&clip);
        });
    }
    const Uint64 began = SDL_GetPerformanceCounter();
    const auto budget = static_cast<Uint64>(SDL_GetPerformanceFrequency() * kClipSecondsAFrame);
    while (!clipsToMake_.empty()) {
        (void)clipsToMake_.back()->samples();
        clipsToMake_.pop_back();
        if (SDL_GetPerformanceCounter() - began >= budget) break;
    }
}

// The groans and footsteps no rule plays: once each, on the effects' group, placed like the rest.
void AudioOut::PlayCues(const dw::Engine& engine, const dw::Camera* camera) {
    cueList_.clear();
    cues_.Collect(engine, cueList_);
    const float group = sfxMixer_ ? sfxMixer_->GroupGain("Master") : 1.0f;
    for (const SoundCues::Cue& cue : cueList_) {
        Chunk* c = ChunkFor(cue.clip);
        if (!c || !c->chunk) continue;
        const SpatialMix mix = HeardBy(camera, cue.position);
        const int channel = Mix_PlayChannel(-1, c->chunk, 0);
        if (channel < 0 || channel >= kChannels) return;  // every channel busy: the rest go unheard
        channelVoice_[static_cast<size_t>(channel)] = 0;
        Logged(engine, *cue.clip);
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(cue.volume * group * mix.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - mix.pan))),
                       static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + mix.pan))));
    }
}

// ---- The streamed music and the master

std::string AudioOut::ScoreFile(const dw::AudioClip& clip) { return dw::Assets::FullPath("music/" + clip.name + ".json"); }

const MusicScore* AudioOut::ScoreFor(const dw::AudioClip& clip) {
    auto it = scores_.find(clip.name);
    if (it == scores_.end()) {
        std::optional<MusicScore> score;
        const std::string file = ScoreFile(clip);
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::string error;
            score = LoadMusicScoreFile(file, error);
            if (!score) dw::Log::Write("audio: " + error + "; playing the clip " + clip.name + " instead");
        }
        it = scores_.emplace(clip.name, std::move(score)).first;
    }
    return it->second ? &*it->second : nullptr;
}

void AudioOut::StartMusic(const MusicScore* score, uint64_t voice) {
    // Unhooking waits for the audio thread to be out of the callback.
    Mix_HookMusic(nullptr, nullptr);
    synth_.reset();
    musicVoice_ = voice;
    director_ = MusicDirector();
    loggedSection_ = MusicSection::Calm;
    if (!score) return;
    synth_ = std::make_unique<MusicSynth>(*score, frequency_);
    Mix_HookMusic(&AudioOut::MusicCallback, this);
}

void AudioOut::MusicCallback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    const int frames = bytes / (out->channels_ * (out->floats_ ? 4 : 2));
    out->musicBuffer_.resize(static_cast<size_t>(frames) * 2);
    out->synth_->Render(out->musicBuffer_.data(), frames);
    const float gain = out->musicGain_.load();
    for (int f = 0; f < frames; ++f) {
        for (int ch = 0; ch < out->channels_; ++ch) {
            const float v = gain * (out->channels_ == 1 ? 0.5f * (out->musicBuffer_[2 * static_cast<size_t>(f)] + out->musicBuffer_[2 * static_cast<size_t>(f) + 1])
                                                        : out->musicBuffer_[2 * static_cast<size_t>(f) + static_cast<size_t>(std::min(ch, 1))]);
            const size_t at = static_cast<size_t>(f) * static_cast<size_t>(out->channels_) + static_cast<size_t>(ch);
            if (out->floats_) reinterpret_cast<float*>(stream)[at] = v;
            else reinterpret_cast<int16_t*>(stream)[at] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        }
    }
}

void AudioOut::MasterCallback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<AudioOut*>(self);
    out->limiter_.Process(reinterpret_cast<float*>(stream), bytes / 8);
}
