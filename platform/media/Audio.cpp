#include "platform/media/Audio.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace dw {

using OJson = nlohmann::ordered_json;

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

// ---- Decibels

float LinearToDecibels(float v) {
    if (!(v > 0)) return kSilenceDecibels;
    return std::max(kSilenceDecibels, 20.0f * std::log10(v));
}

float DecibelsToLinear(float dB) {
    if (!(dB > kSilenceDecibels)) return 0;
    return std::pow(10.0f, dB / 20.0f);
}

// ---- Reading our small JSON files

namespace {

// A reason about one key; the loader puts the file in front.
struct Failure {
    std::string key;
    std::string reason;
};

OJson ReadJsonFile(const std::string& file) {
    std::string text;
    if (!Assets::ReadText(file, text)) throw Failure{"", "cannot open the file"};
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) throw Failure{"", "not valid JSON: " + nul};
    OJson j;
    try {
        j = OJson::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers past a double
        throw Failure{"", std::string("not valid JSON: ") + e.what()};
    }
    if (!j.is_object()) throw Failure{"", "expected an object"};
    return j;
}

std::string Message(const std::string& file, const Failure& f) {
    return file + ": " + (f.key.empty() ? "" : f.key + ": ") + f.reason;
}

float Number(const OJson& j, const std::string& key, float lo, float hi) {
    float v = 0;
    if (!j.is_number()) throw Failure{key, "expected a number"};
    if (!jsonnumber::ToFloat(j, v)) throw Failure{key, fmt::format("must be from {} to {}", lo, hi)};
    if (!(v >= lo && v <= hi)) throw Failure{key, fmt::format("must be from {} to {}", lo, hi)};
    return v;
}

std::string String(const OJson& j, const std::string& key) {
    if (!j.is_string()) throw Failure{key, "expected a string"};
    return j.get<std::string>();
}

template <class E>
E Choice(const OJson& j, const std::string& key,
         const std::vector<std::pair<std::string, E>>& names) {
    std::string list;
    for (const auto& [n, e] : names) {
        if (j.is_string() && j.get<std::string>() == n) return e;
        list += (list.empty() ? "" : ", ") + n;
    }
    throw Failure{key, "expected one of " + list};
}

std::string Stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Asset paths under content/ may leave out ".json".
std::string WithJson(const std::string& path) {
    return std::filesystem::path(path).extension().empty() ? path + ".json" : path;
}

}  // namespace

// ---- Sound patches

namespace {

constexpr float kNyquist = kAudioSampleRate / 2.0f;
constexpr float kMaxClipSeconds = 60;

SoundLayer ReadLayer(const OJson& j, const std::string& at) {
    if (!j.is_object()) throw Failure{at, "expected an object"};
    SoundLayer l;
    auto type = j.find("type");
    if (type == j.end()) throw Failure{at + ".type", "missing (tone, noise or sweep)"};
    l.type = Choice<SoundLayer::Type>(*type, at + ".type",
                                      {{"tone", SoundLayer::Type::Tone},
                                       {"noise", SoundLayer::Type::Noise},
                                       {"sweep", SoundLayer::Type::Sweep}});
    const bool tone = l.type == SoundLayer::Type::Tone;
    const bool sweep = l.type == SoundLayer::Type::Sweep;
    const bool noise = l.type == SoundLayer::Type::Noise;
    bool sawFreq = false, sawFrom = false, sawTo = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string key = at + "." + k;
        const OJson& v = *it;
        if (k == "type") continue;
        if (k == "wave" && !noise) {
            l.wave = Choice<SoundLayer::Wave>(v, key,
                                              {{"sine", SoundLayer::Wave::Sine},
                                               {"square", SoundLayer::Wave::Square},
                                               {"saw", SoundLayer::Wave::Saw},
                                               {"triangle", SoundLayer::Wave::Triangle}});
        } else if (k == "freq" && tone) {
            l.frequency = Number(v, key, 1, kNyquist);
            sawFreq = true;
        } else if (k == "from" && sweep) {
            l.frequency = Number(v, key, 1, kNyquist);
            sawFrom = true;
        } else if (k == "to" && sweep) {
            l.toFrequency = Number(v, key, 1, kNyquist);
            sawTo = true;
        } else if (k == "cutoff") {
            l.cutoff = Number(v, key, 0, kNyquist);
        } else if (k == "highpass") {
            l.highpass = Number(v, key, 0, kNyquist);
        } else if (k == "wobble" && !noise) {
            l.wobble = Number(v, key, 0, 12);
        } else if (k == "gain") {
            l.gain = Number(v, key, 0, 4);
        } else if (k == "start") {
            l.start = Number(v, key, 0, kMaxClipSeconds);
        } else if (k == "end") {
            l.end = Number(v, key, 0, kMaxClipSeconds);
        } else if (k == "attack") {
            l.attack = Number(v, key, 0, kMaxClipSeconds);
        } else if (k == "decay") {
            l.decay = Number(v, key, 0, kMaxClipSeconds);
        } else if (k == "sustain") {
            l.sustain = Number(v, key, 0, 1);
        } else if (k == "release") {
            l.release = Number(v, key, 0, kMaxClipSeconds);
        } else if (k == "repeat") {
            l.repeat = Number(v, key, 0, kMaxClipSeconds);
        } else {
            const char* keys = tone    ? "type, wave, freq, wobble"
                               : sweep ? "type, wave, from, to, wobble"
                                       : "type";
            throw Failure{
                key,
                fmt::format("unknown key for a {} layer (expected {}, cutoff, highpass, gain, start, "
                            "end, attack, decay, sustain, release, repeat)",
                            tone    ? "tone"
                            : sweep ? "sweep"
                                    : "noise",
                            keys)};
        }
    }
    if (tone && !sawFreq) throw Failure{at + ".freq", "missing (Hz)"};
    if (sweep && !sawFrom) throw Failure{at + ".from", "missing (Hz)"};
    if (sweep && !sawTo) throw Failure{at + ".to", "missing (Hz)"};
    if (l.end >= 0 && l.end <= l.start) throw Failure{at + ".end", "must be after start"};
    return l;
}

SoundPatch ReadPatch(const OJson& j, const std::string& file) {
    SoundPatch p;
    p.name = Stem(file);
    bool sawLength = false, sawLayers = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            p.name = String(*it, k);
        } else if (k == "length") {
            p.length = Number(*it, k, 0.001f, kMaxClipSeconds);
            sawLength = true;
        } else if (k == "gain") {
            p.gain = Number(*it, k, 0, 4);
        } else if (k == "seed") {
            if (!jsonnumber::ToUint32(*it, p.seed))
                throw Failure{k, "expected a whole number from 0 to 4294967295"};
        } else if (k == "layers") {
            if (!it->is_array() || it->empty())
                throw Failure{k, "expected a non-empty array of layers"};
            for (size_t i = 0; i < it->size(); ++i)
                p.layers.push_back(ReadLayer((*it)[i], fmt::format("layers[{}]", i)));
            sawLayers = true;
        } else {
            throw Failure{k, "unknown key (expected name, length, gain, seed, layers)"};
        }
    }
    if (!sawLength) throw Failure{"length", "missing (seconds)"};
    if (!sawLayers) throw Failure{"layers", "missing"};
    for (size_t i = 0; i < p.layers.size(); ++i)
        if (p.layers[i].start >= p.length)
            throw Failure{fmt::format("layers[{}].start", i), "must be before the patch's length"};
    return p;
}

// The level of an envelope `t` seconds into a span of `span` seconds.
float Envelope(const SoundLayer& l, float t, float span) {
    float level;
    if (t < l.attack)
        level = t / l.attack;
    else if (t < l.attack + l.decay)
        level = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
    else
        level = l.sustain;
    float left = span - t;
    if (left < l.release) level *= std::max(0.0f, left / l.release);
    return level;
}

float Oscillator(SoundLayer::Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case SoundLayer::Wave::Sine:
            return static_cast<float>(std::sin(2 * std::numbers::pi * p));
        case SoundLayer::Wave::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case SoundLayer::Wave::Saw:
            return static_cast<float>(2 * p - 1);
        case SoundLayer::Wave::Triangle:
            return static_cast<float>(4 * std::abs(p - 0.5) - 1);
    }
    return 0;
}

}  // namespace

std::shared_ptr<AudioClip> Synthesize(const SoundPatch& patch) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = patch.name;
    const size_t total =
        static_cast<size_t>(std::lround(std::max(0.0f, patch.length) * kAudioSampleRate));
    std::vector<float> mix(total, 0.0f);
    const double dt = 1.0 / kAudioSampleRate;
    for (size_t li = 0; li < patch.layers.size(); ++li) {
        const SoundLayer& l = patch.layers[li];
        const float end = l.end < 0 ? patch.length : std::min(l.end, patch.length);
        const size_t first = static_cast<size_t>(std::lround(l.start * kAudioSampleRate));
        const size_t last =
            std::min(total, static_cast<size_t>(std::lround(end * kAudioSampleRate)));
        const float span = end - l.start;
        // Each layer has its own noise stream, so adding a layer does not change the others.
        uint32_t rng = (patch.seed + 1) * 2654435761u ^ static_cast<uint32_t>(li + 1) * 40503u;
        if (rng == 0) rng = 1;
        auto onePole = [](float hz) {
            return 1 - std::exp(-2 * std::numbers::pi_v<float> * hz / kAudioSampleRate);
        };
        const float lowpass = l.cutoff > 0 ? onePole(l.cutoff) : 1;
        const float highpass = l.highpass > 0 ? onePole(l.highpass) : 0;
        float filtered = 0, low = 0;
        double phase = 0;
        for (size_t i = first; i < last; ++i) {
            const float t = static_cast<float>((i - first) * dt);
            float value;
            if (l.type == SoundLayer::Type::Noise) {
                rng ^= rng << 13;
                rng ^= rng >> 17;
                rng ^= rng << 5;
                value = static_cast<float>(rng) / 2147483648.0f - 1.0f;
            } else {
                double f = l.frequency;
                if (l.type == SoundLayer::Type::Sweep)
                    f = l.frequency * std::pow(l.toFrequency / l.frequency, t / span);
                if (l.wobble > 0)
                    f *= std::pow(2.0, l.wobble * std::sin(2 * std::numbers::pi * 5 * t) / 12);
                value = Oscillator(l.wave, phase);
                phase += f * dt;
            }
            // White noise always ran through the low-pass (a cutoff of 0 passes it unchanged).
            if (l.cutoff > 0 || l.type == SoundLayer::Type::Noise) {
                filtered += lowpass * (value - filtered);
                value = filtered;
            }
            if (highpass > 0) {
                low += highpass * (value - low);
                value -= low;
            }
            float env = l.repeat > 0 ? Envelope(l, std::fmod(t, l.repeat), std::min(l.repeat, span))
                                     : Envelope(l, t, span);
            // The last period of a repeat may be cut short by the span: fade it out too.
            if (l.repeat > 0 && span - t < l.release)
                env = std::min(env, std::max(0.0f, (span - t) / l.release));
            mix[i] += value * env * l.gain;
        }
    }
    for (float& s : mix) s = std::clamp(s * patch.gain, -1.0f, 1.0f);
    clip->samples = std::move(mix);
    return clip;
}

std::optional<SoundPatch> ReadSoundPatchFile(const std::string& file, std::string& error) {
    try {
        return ReadPatch(ReadJsonFile(file), file);
    } catch (const Failure& f) {
        error = Message(file, f);
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        error = Message(file, Failure{"", e.what()});
        return std::nullopt;
    }
}

std::shared_ptr<AudioClip> LoadSoundPatchFile(const std::string& file, std::string& error) {
    try {
        return Synthesize(ReadPatch(ReadJsonFile(file), file));
    } catch (const Failure& f) {
        error = Message(file, f);
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        error = Message(file, Failure{"", e.what()});
        return nullptr;
    }
}

// ---- Mixers

void AudioMixer::Expose(std::string parameter, float defaultDb) {
    params_[std::move(parameter)] = Param{defaultDb, defaultDb};
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.db =
        std::isnan(dB) ? kSilenceDecibels : std::clamp(dB, kSilenceDecibels, kMaxDecibels);
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return std::nullopt;
    return it->second.db;
}

bool AudioMixer::HasParameter(std::string_view parameter) const {
    return params_.find(parameter) != params_.end();
}

void AudioMixer::ResetParameters() const {
    for (auto& [n, p] : params_) p.db = p.defaultDb;
}

float AudioMixer::GroupGain(std::string_view group) const {
    if (groups.empty()) return 1;
    const Group* g = &groups.front();
    for (const Group& x : groups)
        if (x.name == group) g = &x;
    float db = 0;
    for (const std::string& p : g->parameters) {
        float v = GetFloat(p).value_or(0);
        if (v <= kSilenceDecibels) return 0;
        db += v;
    }
    return DecibelsToLinear(std::min(db, kMaxDecibels));
}

std::shared_ptr<AudioMixer> LoadMixerFile(const std::string& file, std::string& error) {
    try {
        OJson j = ReadJsonFile(file);
        auto m = std::make_shared<AudioMixer>();
        m->name = Stem(file);
        const OJson* groups = nullptr;
        bool sawParams = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "name") {
                m->name = String(*it, k);
            } else if (k == "parameters") {
                if (!it->is_object() || it->empty())
                    throw Failure{k,
                                  "expected an object of exposed parameters in dB, such as "
                                  "{\"MusicVol\": 0}"};
                for (auto p = it->begin(); p != it->end(); ++p)
                    m->Expose(p.key(),
                              Number(*p, "parameters." + p.key(), kSilenceDecibels, kMaxDecibels));
                sawParams = true;
            } else if (k == "groups") {
                groups = &*it;
            } else {
                throw Failure{k, "unknown key (expected name, parameters, groups)"};
            }
        }
        if (!sawParams) throw Failure{"parameters", "missing"};
        if (!groups) throw Failure{"groups", "missing"};
        if (!groups->is_array() || groups->empty())
            throw Failure{"groups", "expected a non-empty array of groups"};
        std::set<std::string> names;
        for (size_t i = 0; i < groups->size(); ++i) {
            const OJson& g = (*groups)[i];
            const std::string at = fmt::format("groups[{}]", i);
            if (!g.is_object())
                throw Failure{at, "expected an object {\"name\": ..., \"parameters\": [...]}"};
            AudioMixer::Group group;
            bool sawName = false;
            for (auto it = g.begin(); it != g.end(); ++it) {
                const std::string key = at + "." + it.key();
                if (it.key() == "name") {
                    group.name = String(*it, key);
                    if (!names.insert(group.name).second)
                        throw Failure{key, "a group of that name comes earlier"};
                    sawName = true;
                } else if (it.key() == "parameters") {
                    if (!it->is_array()) throw Failure{key, "expected an array of parameter names"};
                    for (size_t p = 0; p < it->size(); ++p) {
                        std::string pk = fmt::format("{}[{}]", key, p);
                        std::string name = String((*it)[p], pk);
                        if (!m->HasParameter(name))
                            throw Failure{pk, "\"" + name + "\" is not an exposed parameter"};
                        group.parameters.push_back(name);
                    }
                } else {
                    throw Failure{key, "unknown key (expected name, parameters)"};
                }
            }
            if (!sawName) throw Failure{at + ".name", "missing"};
            m->groups.push_back(std::move(group));
        }
        return m;
    } catch (const Failure& f) {
        error = Message(file, f);
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        error = Message(file, Failure{"", e.what()});
        return nullptr;
    }
}

namespace {
const bool kAudioLoaders = [] {
    Assets::RegisterLoader<AudioClip>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<const AudioClip> {
            return LoadSoundPatchFile(Assets::FullPath(WithJson(path)), error);
        });
    Assets::RegisterLoader<AudioMixer>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<const AudioMixer> {
            return LoadMixerFile(Assets::FullPath(WithJson(path)), error);
        });
    return true;
}();
}  // namespace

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
