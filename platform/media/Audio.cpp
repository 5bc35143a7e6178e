// Sources that play clips, and the world's list of what is playing.
#include "platform/media/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace dw {

DW_REGISTER_COMPONENT(AudioSource) {
    t.Field("clip", &AudioSource::clip);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("volume", &AudioSource::volume);
    t.Field("mixer", &AudioSource::mixer);
    t.Field("group", &AudioSource::group);
    t.Op("Play", &AudioSource::Play);
    t.Op("Stop", &AudioSource::Stop);
}

// ---- Sources

double AudioSource::Elapsed() const {
    return static_cast<double>(engine().realTime()) - run_.startedAt;
}

void AudioSource::Play() {
    Stop();
    if (!clip || !IsActiveAndEnabled()) return;
    run_.clip = clip;
    run_.startedAt = engine().realTime();
    ++run_.playCount;
    if (auto* world = engine().system<AudioWorld>()) world->Started(*this);
}

void AudioSource::Stop() { run_.clip.reset(); }

bool AudioSource::IsPlaying() const {
    if (!run_.clip) return false;
    return loop || Elapsed() < run_.clip->length();
}

float AudioSource::time() const {
    if (!IsPlaying()) return 0;
    double t = Elapsed();
    double len = run_.clip->length();
    return static_cast<float>(loop && len > 0 ? std::fmod(t, len) : t);
}

float AudioSource::OutputGain() const { return volume * (mixer ? mixer->GroupGain(group) : 1.0f); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

// ---- The world's list of voices

void AudioWorld::Started(AudioSource& s) {
    s.run_.voice = nextVoice_++;
    if (s.run_.listed) return;
    s.run_.listed = true;
    sources_.emplace_back(&s);
}

void AudioWorld::PlayOneShotAt(std::shared_ptr<const AudioClip> clip, Vec3 position, float volume,
                               std::shared_ptr<const AudioMixer> mixer, std::string group) {
    if (!clip) return;
    oneShots_.push_back({nextVoice_++, std::move(clip), static_cast<double>(engine_.realTime()),
                         volume, std::move(mixer), std::move(group), position});
}

std::vector<AudioWorld::Voice> AudioWorld::Playing() const {
    std::vector<Voice> out;
    for (const auto& h : sources_) {
        const AudioSource* s = h.get();
        if (!s || !s->IsPlaying()) continue;
        out.push_back({s->run_.voice, s, s->run_.clip, s->time(), s->loop, s->OutputGain(),
                       s->object().position()});
    }
    const double now = engine_.realTime();
    for (const OneShot& o : oneShots_) {
        double t = now - o.startedAt;
        if (t >= o.clip->length()) continue;
        float gain = o.volume * (o.mixer ? o.mixer->GroupGain(o.group) : 1.0f);
        out.push_back({o.id, nullptr, o.clip, static_cast<float>(t), false, gain, o.position});
    }
    return out;
}

void AudioWorld::OnEndOfFrame() {
    auto done = [](const Handle<AudioSource>& h) {
        AudioSource* s = h.get();
        if (s && !s->IsPlaying()) {
            s->run_.listed = false;
            s->run_.clip.reset();
        }
        return !s || !s->run_.listed;
    };
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), done), sources_.end());
    const double now = engine_.realTime();
    std::erase_if(oneShots_,
                  [now](const OneShot& o) { return now - o.startedAt >= o.clip->length(); });
}

}  // namespace dw
