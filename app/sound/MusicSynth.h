#pragma once
// Plays a MusicScore as it goes: a small band (drums, bass, chords, a lead with an echo) whose
// notes are made a sixteenth at a time while the sound output asks for samples, so nothing is
// rendered ahead and a match's start costs nothing. The lead's phrases come from the score's seed
// and the bar's number, so the music never comes round the same within a match. The section
// asked for takes over at the next bar; the close plays its bars and then the music ends. No
// device here: the sound output's music callback calls Render on its own thread, and Request is
// safe to call from any thread.
#include <atomic>
#include <cstdint>
#include <vector>

#include "app/sound/MusicScore.h"

class MusicSynth {
public:
    explicit MusicSynth(MusicScore score, int sampleRate = 44100);

    // The section to play from the next bar on.
    void Request(MusicSection s) { requested_.store(static_cast<int>(s)); }
    // The section playing now.
    MusicSection section() const { return static_cast<MusicSection>(playing_.load()); }
    // True once the close has played out; Render then gives silence.
    bool finished() const { return finished_.load(); }
    // Bars begun so far (the first bar is bar 0).
    int64_t bar() const { return bar_; }
    const MusicScore& score() const { return score_; }

    // Writes `frames` frames of interleaved stereo, in [-1, 1] times the score's levels.
    void Render(float* stereo, int frames);

private:
    // exp(-(t - from) / tau) as t goes on by dt a sample: exact where it starts, then a factor.
    struct Curve {
        bool started = false;
        double value = 1, factor = 1;
        double At(double t, double from, double tau, double dt);
    };
    struct Note {
        bool noise = false;
        MusicScore::Wave wave = MusicScore::Wave::Sine;
        double freq = 0, freqTo = 0, glide = 0;  // Hz; glide: seconds to reach freqTo (0: none)
        double phase = 0;
        float gain = 1, pan = 0;
        float attack = 0.005f, decay = 0.1f, sustain = 0, release = 0.05f;
        double hold = 0;  // seconds before the release begins
        double t = 0;
        float lowpass = 0, highpass = 0;  // one-pole coefficients; 0: off
        float lowState = 0, highState = 0;
        float vibrato = 0;  // semitones
        bool echo = false;
        uint32_t rng = 1;
        bool done = false;
        // The exponential curves (the fall to the sustain, the release, the glide, the vibrato's
        // swing) go on from their last value by one sample's factor, worked out where each begins,
        // rather than from the time on every sample.
        Curve fall, fade, slide;
        bool swinging = false;
        double swingSin = 0, swingCos = 1, swingStepSin = 0, swingStepCos = 1;
        [[gnu::always_inline]] float Next(double dt);
    };
    // Adds `frames` samples of every note to the left, right and echo sends.
    void RenderNotes(int frames);
    void Step();
    void Drums(const MusicScore::Part& part, int step);
    void Bass(const MusicScore::Part& part, int step, int chordRoot);
    void Chords(const MusicScore::Part& part, int step, const std::vector<int>& chord);
    void Lead(const MusicScore::Part& part, int step, const std::vector<int>& chord);
    void Close(int step, int barsIn);
    float Coefficient(float hz) const;
    // MIDI note of scale index i (0 = the root; 7 = an octave up).
    int NoteOf(int index) const;
    Note Tone(int midi, MusicScore::Wave wave, float gain, float pan) const;

    MusicScore score_;
    int rate_;
    double stepSamples_;
    double untilStep_ = 0;  // samples until the next step
    int64_t steps_ = 0;
    int64_t bar_ = -1;
    int64_t closeBar_ = -1;
    std::atomic<int> requested_{0};
    std::atomic<int> playing_{0};
    std::atomic<bool> finished_{false};
    float level_ = 1, levelTarget_ = 1;
    int lastLead_ = 0;  // scale index of the lead's last note
    std::vector<Note> notes_;
    std::vector<float> echoL_, echoR_;
    std::vector<float> sendL_, sendR_, sendEcho_;  // one stretch of samples between steps
    size_t echoAt_ = 0;
    uint32_t noiseSeed_ = 1;
};
