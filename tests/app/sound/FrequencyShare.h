#pragma once
// How much of a sound a phone's speaker plays: the share of its energy above a frequency, through
// a plain FFT of a power-of-two stretch of it. For tests.
#include <complex>
#include <utility>
#include <vector>

namespace freqshare {

// `samples` interleaved with `stride` channels; the first channel is read.
inline double ShareAbove(const std::vector<float>& samples, size_t stride, double hz, double rate = 44100) {
    size_t n = 1;
    while (n * 2 <= samples.size() / stride) n *= 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = samples[stride * i];
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * 3.141592653589793 / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    double all = 0, high = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double e = std::norm(a[k]);
        all += e;
        if (static_cast<double>(k) * rate / static_cast<double>(n) >= hz) high += e;
    }
    return all > 0 ? high / all : 0;
}

}  // namespace freqshare
