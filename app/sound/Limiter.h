#pragma once
// The master's limiter: the sum of every sound, music and effects, raised by `makeup` (a small
// speaker wants every decibel) and held under `ceiling` so a burst of shots and explosions never
// clips. It takes the gain down at once when a sample would pass the ceiling and gives it back
// over `release` seconds. No device here.
class Limiter {
public:
    explicit Limiter(int sampleRate = 44100, float ceiling = 0.89f, float release = 0.15f, float makeup = 1);
    // Interleaved stereo, in place.
    void Process(float* stereo, int frames);
    float gain() const { return gain_; }

private:
    float ceiling_;
    float makeup_;
    float recover_;  // per frame, towards a gain of 1
    float gain_ = 1;
};
