#include "app/sound/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTau = 2 * std::numbers::pi;
// The band's level under the effects: the music carries, the fight is heard over it.
constexpr float kMaster = 0.4f;
// The most samples the notes are made in one go (their sends' size).
constexpr int kStretch = 256;

// The scales' steps from the root, in semitones.
const int* ScaleSteps(MusicScore::Scale s) {
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    static const int dorian[] = {0, 2, 3, 5, 7, 9, 10};
    static const int phrygian[] = {0, 1, 3, 5, 7, 8, 10};
    static const int harmonic[] = {0, 2, 3, 5, 7, 8, 11};
    switch (s) {
        case MusicScore::Scale::Dorian: return dorian;
        case MusicScore::Scale::Phrygian: return phrygian;
        case MusicScore::Scale::Harmonic: return harmonic;
        default: return minor;
    }
}

double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

uint32_t Mix32(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return static_cast<uint32_t>(k);
}

float Unit(uint64_t k) { return static_cast<float>(Mix32(k) & 0xFFFFFF) / 16777216.0f; }

// Softens the corners of a naive saw or square so the high notes do not alias harshly.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

bool Hit(const std::string& pattern, int step) {
    return !pattern.empty() && (pattern[static_cast<size_t>(step)] == 'x' || pattern[static_cast<size_t>(step)] == 'o');
}

float Accent(const std::string& pattern, int step) { return pattern[static_cast<size_t>(step)] == 'x' ? 1.0f : 0.55f; }

}  // namespace

MusicSynth::MusicSynth(MusicScore score, int sampleRate)
    : score_(std::move(score)), rate_(sampleRate), stepSamples_(sampleRate * 15.0 / score_.tempo) {
    // The echo: three sixteenths, left and right in turn.
    const size_t echo = static_cast<size_t>(std::lround(stepSamples_ * 3));
    echoL_.assign(echo, 0.0f);
    echoR_.assign(echo, 0.0f);
    noiseSeed_ = score_.seed * 2654435761u + 1;
    notes_.reserve(64);
    sendL_.resize(kStretch);
    sendR_.resize(kStretch);
    sendEcho_.resize(kStretch);
    level_ = levelTarget_ = score_.PartFor(MusicSection::Calm).level;
}

float MusicSynth::Coefficient(float hz) const {
    return 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * hz / static_cast<float>(rate_));
}

int MusicSynth::NoteOf(int index) const {
    const int octave = index >= 0 ? index / 7 : -((-index + 6) / 7);
    const int within = index - octave * 7;
    return score_.root + 12 * octave + ScaleSteps(score_.scale)[within];
}

MusicSynth::Note MusicSynth::Tone(int midi, MusicScore::Wave wave, float gain, float pan) const {
    Note n;
    n.wave = wave;
    n.freq = n.freqTo = Hz(midi);
    n.gain = gain;
    n.pan = pan;
    return n;
}

double MusicSynth::Curve::At(double t, double from, double tau, double dt) {
    if (!started) {
        started = true;
        value = std::exp(-(t - from) / tau);
        factor = std::exp(-dt / tau);
    } else {
        // Far under anything heard: held at zero rather than left to crawl through denormals.
        value = value < 1e-30 ? 0.0 : value * factor;
    }
    return value;
}

inline float MusicSynth::Note::Next(double dt) {
    // The envelope: attack, an exponential fall to the sustain, and after `hold` the release.
    float env;
    if (t < attack) {
        env = static_cast<float>(t / attack);
    } else {
        const double falling = decay > 0 ? fall.At(t, attack, decay, dt) : 0.0;
        env = sustain + (1 - sustain) * static_cast<float>(falling);
    }
    if (t > hold) env *= static_cast<float>(fade.At(t, hold, std::max(0.001f, release), dt));
    if ((t > hold && t - hold > release * 7) || (sustain <= 0 && t > attack + decay * 7)) done = true;

    float v = 0;
    if (noise) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        v = static_cast<float>(rng) / 2147483648.0f - 1.0f;
    } else {
        double f = freq;
        if (glide > 0) {
            // freq * (freqTo / freq)^(t / glide), reaching freqTo at `glide`.
            if (t >= glide) {
                f = freq * (freqTo / freq);
            } else {
                if (!slide.started) {
                    slide.started = true;
                    slide.value = std::pow(freqTo / freq, t / glide);
                    slide.factor = std::pow(freqTo / freq, dt / glide);
                } else {
                    slide.value *= slide.factor;
                }
                f = freq * slide.value;
            }
        }
        if (vibrato > 0 && t > 0.15) {
            // 2^(vibrato * sin(5.5 Hz) / 12): the sine turned on by a rotation each sample, and
            // the power by its series (the exponent stays under 0.02).
            if (!swinging) {
                swinging = true;
                swingSin = std::sin(kTau * 5.5 * t);
                swingCos = std::cos(kTau * 5.5 * t);
                swingStepSin = std::sin(kTau * 5.5 * dt);
                swingStepCos = std::cos(kTau * 5.5 * dt);
            } else {
                const double s = swingSin * swingStepCos + swingCos * swingStepSin;
                swingCos = swingCos * swingStepCos - swingSin * swingStepSin;
                swingSin = s;
            }
            const double x = vibrato * swingSin / 12.0 * std::numbers::ln2;
            f *= 1 + x * (1 + x / 2 * (1 + x / 3 * (1 + x / 4 * (1 + x / 5))));
        }
        const double inc = f * dt;
        phase += inc;
        phase -= std::floor(phase);
        switch (wave) {
            case MusicScore::Wave::Sine: v = static_cast<float>(std::sin(kTau * phase)); break;
            case MusicScore::Wave::Triangle: v = static_cast<float>(4 * std::abs(phase - 0.5) - 1); break;
            case MusicScore::Wave::Saw: v = static_cast<float>(2 * phase - 1 - PolyBlep(phase, inc)); break;
            case MusicScore::Wave::Square: {
                // A pulse a third wide: more of the overtones a small speaker plays.
                double p2 = phase + (1 - 0.33);
                p2 -= std::floor(p2);
                v = static_cast<float>((phase < 0.33 ? 1 : -1) + PolyBlep(phase, inc) - PolyBlep(p2, inc));
                break;
            }
        }
    }
    if (lowpass > 0) v = lowState += lowpass * (v - lowState);
    if (highpass > 0) {
        highState += highpass * (v - highState);
        v -= highState;
    }
    t += dt;
    return v * env * gain;
}

// The notes one at a time over a stretch with no step and no clearing-out of finished notes in
// it: each sample's sums come out as if the notes were summed sample by sample.
void MusicSynth::RenderNotes(int frames) {
    const double dt = 1.0 / rate_;
    const auto n = static_cast<size_t>(frames);
    std::fill_n(sendL_.begin(), n, 0.0f);
    std::fill_n(sendR_.begin(), n, 0.0f);
    std::fill_n(sendEcho_.begin(), n, 0.0f);
    for (Note& note : notes_) {
        const float toLeft = std::min(1.0f, 1 - note.pan), toRight = std::min(1.0f, 1 + note.pan);
        for (size_t i = 0; i < n; ++i) {
            const float v = note.Next(dt);
            sendL_[i] += v * toLeft;
            sendR_[i] += v * toRight;
            if (note.echo) sendEcho_[i] += v;
        }
    }
}

void MusicSynth::Render(float* stereo, int frames) {
    int f = 0;
    while (f < frames) {
        if (untilStep_ <= 0) {
            if (!finished_.load()) Step();
            untilStep_ += stepSamples_;
        }
        // Up to the next step, the block's end, or the next sample after which finished notes
        // are cleared out (every 256th of the block), whichever comes first.
        const int toStep = static_cast<int>(std::ceil(untilStep_));
        const int toClear = ((f + 255) & ~255) - f + 1;
        const int run = std::min({toStep, frames - f, toClear, kStretch});
        RenderNotes(run);
        untilStep_ -= run;
        for (int i = 0; i < run; ++i, ++f) {
            const size_t at = static_cast<size_t>(i);
            float left = sendL_[at], right = sendR_[at];
            // Ping-pong: what comes back on the left goes out again on the right.
            const float backL = echoL_[echoAt_], backR = echoR_[echoAt_];
            echoL_[echoAt_] = sendEcho_[at] * 0.5f + backR * 0.45f;
            echoR_[echoAt_] = backL * 0.9f;
            echoAt_ = (echoAt_ + 1) % echoL_.size();
            left += backL * 0.6f;
            right += backR * 0.6f;
            level_ += 0.0002f * (levelTarget_ - level_);
            const float gain = level_ * kMaster;
            stereo[2 * f] = std::clamp(left * gain, -1.0f, 1.0f);
            stereo[2 * f + 1] = std::clamp(right * gain, -1.0f, 1.0f);
        }
        if (((f - 1) & 255) == 0) std::erase_if(notes_, [](const Note& n) { return n.done; });
    }
}

void MusicSynth::Step() {
    const int step = static_cast<int>(steps_ % 16);
    ++steps_;
    if (step == 0) {
        ++bar_;
        auto wanted = static_cast<MusicSection>(requested_.load());
        const auto now = static_cast<MusicSection>(playing_.load());
        if (now == MusicSection::Close) wanted = MusicSection::Close;  // the close plays out
        if (wanted == MusicSection::Close && closeBar_ < 0) closeBar_ = bar_;
        if (closeBar_ >= 0 && bar_ - closeBar_ >= score_.closeBars + 1) {
            finished_.store(true);
            return;
        }
        playing_.store(static_cast<int>(wanted));
        levelTarget_ = score_.PartFor(wanted).level;
    }
    const auto section = static_cast<MusicSection>(playing_.load());
    const MusicScore::Part& part = score_.PartFor(section);
    const int degree = score_.progression[static_cast<size_t>(bar_ % static_cast<int64_t>(score_.progression.size()))] - 1;
    if (section == MusicSection::Close) {
        Close(step, static_cast<int>(bar_ - closeBar_));
        return;
    }
    std::vector<int> chord = {NoteOf(degree), NoteOf(degree + 2), NoteOf(degree + 4)};
    // Every other round of the progression the chords gain their seventh.
    if ((bar_ / static_cast<int64_t>(score_.progression.size())) % 2 == 1) chord.push_back(NoteOf(degree + 6));
    // Chords voiced from G3 up, where a small speaker still plays them.
    while (chord[0] < 55)
        for (int& n : chord) n += 12;
    Drums(part, step);
    Bass(part, step, chord[0]);
    Chords(part, step, chord);
    Lead(part, step, chord);
}

void MusicSynth::Drums(const MusicScore::Part& part, int step) {
    if (Hit(part.kick, step)) {
        Note k = Tone(0, MusicScore::Wave::Sine, 0.4f * Accent(part.kick, step), 0);
        k.freq = 160;
        k.freqTo = 48;
        k.glide = 0.08;
        k.attack = 0.001f;
        k.decay = 0.09f;
        notes_.push_back(k);
        Note click;  // the beater: what a phone speaker plays of a kick
        click.noise = true;
        click.rng = noiseSeed_ += 7919;
        click.gain = 0.22f * Accent(part.kick, step);
        click.attack = 0.0005f;
        click.decay = 0.006f;
        click.lowpass = Coefficient(5000);
        click.highpass = Coefficient(900);
        notes_.push_back(click);
    }
    if (Hit(part.snare, step)) {
        Note body = Tone(0, MusicScore::Wave::Triangle, 0.3f * Accent(part.snare, step), -0.1f);
        body.freq = 230;
        body.freqTo = 170;
        body.glide = 0.05;
        body.attack = 0.001f;
        body.decay = 0.06f;
        notes_.push_back(body);
        Note rattle;
        rattle.noise = true;
        rattle.rng = noiseSeed_ += 104729;
        rattle.gain = 0.3f * Accent(part.snare, step);
        rattle.pan = -0.1f;
        rattle.attack = 0.001f;
        rattle.decay = 0.07f;
        rattle.lowpass = Coefficient(7000);
        rattle.highpass = Coefficient(1200);
        notes_.push_back(rattle);
    }
    if (Hit(part.hat, step)) {
        Note hat;
        hat.noise = true;
        hat.rng = noiseSeed_ += 15485863;
        hat.gain = 0.12f * Accent(part.hat, step);
        hat.pan = 0.45f;
        hat.attack = 0.0005f;
        hat.decay = part.hat[static_cast<size_t>(step)] == 'x' ? 0.03f : 0.015f;
        hat.highpass = Coefficient(7000);
        notes_.push_back(hat);
    }
}

void MusicSynth::Bass(const MusicScore::Part& part, int step, int chordRoot) {
    if (!Hit(part.bass, step)) return;
    // How long the note holds: to the next hit or rest, through the '-' steps.
    int length = 1;
    while (step + length < 16 && part.bass[static_cast<size_t>(step + length)] == '-') ++length;
    // Two octaves under the chord, but no lower than C2: under that a small speaker plays nothing.
    int midi = chordRoot - 24;
    while (midi < 36) midi += 12;
    if (part.bass[static_cast<size_t>(step)] == 'o') midi += 12;
    const double seconds = length * stepSamples_ / rate_;
    Note b = Tone(midi, MusicScore::Wave::Saw, 0.22f, 0);
    b.attack = 0.004f;
    b.decay = 0.15f;
    b.sustain = 0.6f;
    b.hold = seconds * 0.9;
    b.release = 0.03f;
    b.lowpass = Coefficient(700);
    notes_.push_back(b);
    // An octave up, quieter: the bass line as a small speaker can play it.
    Note up = Tone(midi + 12, MusicScore::Wave::Square, 0.12f, 0);
    up.attack = 0.004f;
    up.decay = 0.12f;
    up.sustain = 0.4f;
    up.hold = seconds * 0.9;
    up.release = 0.03f;
    up.lowpass = Coefficient(1800);
    notes_.push_back(up);
}

void MusicSynth::Chords(const MusicScore::Part& part, int step, const std::vector<int>& chord) {
    const double bar = 16 * stepSamples_ / rate_;
    const float pans[] = {-0.6f, 0.6f, 0.0f, -0.3f};
    auto pad = [&](float gain) {
        for (size_t i = 0; i < chord.size(); ++i) {
            Note n = Tone(chord[i], MusicScore::Wave::Saw, gain, pans[i]);
            n.attack = 0.3f;
            n.decay = 0.5f;
            n.sustain = 0.7f;
            n.hold = bar - 0.1;
            n.release = 0.25f;
            n.lowpass = Coefficient(2200);
            n.highpass = Coefficient(180);
            notes_.push_back(n);
        }
    };
    switch (part.chords) {
        case MusicScore::Chords::None:
            break;
        case MusicScore::Chords::Pad:
            if (step == 0) pad(0.09f);
            break;
        case MusicScore::Chords::Stabs:
            if (step == 0) pad(0.035f);
            if (step % 4 == 2) {
                for (size_t i = 0; i < chord.size(); ++i) {
                    Note n = Tone(chord[i] + 12, MusicScore::Wave::Saw, 0.09f, pans[i]);
                    n.attack = 0.002f;
                    n.decay = 0.09f;
                    n.lowpass = Coefficient(3500);
                    notes_.push_back(n);
                }
            }
            break;
        case MusicScore::Chords::Arp: {
            if (step == 0) pad(0.035f);
            static const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
            const int i = order[step % 8] % static_cast<int>(chord.size());
            Note n = Tone(chord[static_cast<size_t>(i)] + 12, MusicScore::Wave::Triangle, 0.13f, step % 2 ? 0.5f : -0.5f);
            n.attack = 0.002f;
            n.decay = 0.12f;
            n.echo = true;
            notes_.push_back(n);
            break;
        }
    }
}

// The lead's phrases are four bars: a motif, the motif with a new ending, another motif, and the
// first again ending on the chord's root. Each phrase draws from the seed and its own number.
void MusicSynth::Lead(const MusicScore::Part& part, int step, const std::vector<int>& chord) {
    if (part.lead <= 0 || step % 2 != 0) return;
    const int slot = step / 2;
    const int64_t phrase = bar_ / 4;
    const int inPhrase = static_cast<int>(bar_ % 4);
    const uint64_t base = (static_cast<uint64_t>(score_.seed) << 40) ^ static_cast<uint64_t>(phrase) * 0x9E3779B97F4A7C15ull;
    uint64_t motif = base + (inPhrase == 2 ? 2 : 0);
    if ((inPhrase == 1 || inPhrase == 3) && slot >= 5) motif = base + 10 + static_cast<uint64_t>(inPhrase);
    const uint64_t key = motif * 31 + static_cast<uint64_t>(slot);
    const bool plays = slot == 0 || Unit(key) < part.lead;
    if (!plays) return;
    // Strong slots land on the chord's tones, the others step through the scale.
    const int chordIndex = [&] {
        const int wanted = chord[0];
        for (int i = 0; i < 21; ++i)
            if (NoteOf(i) % 12 == wanted % 12) return i;
        return 0;
    }();
    int index;
    if (inPhrase == 3 && slot == 6) {
        index = chordIndex + 7;
    } else if (slot % 2 == 0) {
        const int tones[] = {0, 2, 4, 7};
        index = chordIndex + tones[Mix32(key) % 4];
        if (index > 12) index -= 7;
    } else {
        const int moves[] = {-2, -1, 1, 2};
        index = lastLead_ + moves[Mix32(key ^ 0xABCD) % 4];
    }
    index = std::clamp(index, 3, 13);
    lastLead_ = index;
    const bool last = inPhrase == 3 && slot == 6;
    Note n = Tone(NoteOf(index) + 12 * (1 + part.leadOctave), score_.lead, 0.12f, -0.15f);
    n.attack = 0.01f;
    n.decay = 0.2f;
    n.sustain = 0.65f;
    n.hold = (last ? 4 : 1.7) * stepSamples_ / rate_;
    n.release = last ? 0.3f : 0.06f;
    n.lowpass = Coefficient(4500);
    n.vibrato = 0.2f;
    n.echo = true;
    notes_.push_back(n);
}

// The close: the key's chord held over the close's bars and the lead falling to the root.
void MusicSynth::Close(int step, int barsIn) {
    const double bar = 16 * stepSamples_ / rate_;
    if (barsIn == 0 && step == 0) {
        levelTarget_ = score_.PartFor(MusicSection::Close).level;
        const int chord[] = {NoteOf(0) - 12, NoteOf(0), NoteOf(2), NoteOf(4)};
        const float pans[] = {0.0f, -0.6f, 0.6f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            Note n = Tone(chord[i], i == 0 ? MusicScore::Wave::Triangle : MusicScore::Wave::Saw, i == 0 ? 0.2f : 0.08f, pans[i]);
            n.attack = 0.05f;
            n.decay = 1.0f;
            n.sustain = 0.5f;
            n.hold = bar * score_.closeBars - 0.5;
            n.release = 0.6f;
            n.lowpass = Coefficient(2000);
            notes_.push_back(n);
        }
    }
    if (barsIn == 0 && step % 4 == 0) {
        const int falls[] = {11, 9, 8, 7};
        Note n = Tone(NoteOf(falls[step / 4]) + 12, score_.lead, 0.11f, -0.15f);
        n.attack = 0.01f;
        n.decay = 0.3f;
        n.sustain = 0.6f;
        n.hold = (step == 12 ? bar * (score_.closeBars - 1) + 3 * stepSamples_ / rate_ : 3.5 * stepSamples_ / rate_);
        n.release = 0.4f;
        n.lowpass = Coefficient(4000);
        n.vibrato = 0.25f;
        n.echo = true;
        notes_.push_back(n);
    }
}
