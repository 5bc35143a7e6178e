// Sound patches: reading them, and the clips they make.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/media/Audio.h"
#include "platform/media/AudioJson.h"

namespace dw {

using namespace audiojson;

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

size_t AudioClip::FramesOf(const SoundPatch& patch) {
    return static_cast<size_t>(std::lround(std::max(0.0f, patch.length) * kAudioSampleRate));
}

std::vector<float> AudioClip::Render(const SoundPatch& patch) {
    const size_t total = FramesOf(patch);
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
    return mix;
}

AudioClip::AudioClip(std::string clipName, std::vector<float> samples)
    : name(std::move(clipName)), samples_(std::move(samples)), frames_(samples_.size()) {}

AudioClip::AudioClip(const SoundPatch& patch)
    : name(patch.name), patch_(std::make_unique<SoundPatch>(patch)), frames_(FramesOf(patch)) {}

AudioClip::~AudioClip() = default;

namespace {
std::atomic<uint64_t> rendered{0};
}  // namespace

const std::vector<float>& AudioClip::samples() const {
    std::call_once(made_, [this] {
        if (!patch_) return;
        samples_ = Render(*patch_);
        patch_.reset();
        ++rendered;
    });
    return samples_;
}

uint64_t AudioClip::Rendered() { return rendered.load(); }

std::shared_ptr<AudioClip> Synthesize(const SoundPatch& patch) { return std::make_shared<AudioClip>(patch); }

std::optional<SoundPatch> ReadSoundPatchFile(const std::string& file, std::string& error) {
    return audiojson::Read<std::optional<SoundPatch>>(file, error,
                                                      [&](const OJson& j) { return ReadPatch(j, file); });
}

std::shared_ptr<AudioClip> LoadSoundPatchFile(const std::string& file, std::string& error) {
    auto patch = ReadSoundPatchFile(file, error);
    return patch ? Synthesize(*patch) : nullptr;
}

namespace {
const bool kClipLoader = [] {
    Assets::RegisterLoader<AudioClip>(
        [](const std::string& path, std::string& error) -> std::shared_ptr<const AudioClip> {
            return LoadSoundPatchFile(Assets::FullPath(WithJson(path)), error);
        });
    return true;
}();
}  // namespace


}  // namespace dw
