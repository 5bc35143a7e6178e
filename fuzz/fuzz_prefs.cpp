// The preference file, with a round-trip oracle: a file the store accepts saves to text that
// reads back to the very same values (floats bit for bit), and saving those again gives the same
// bytes.
#include <cmath>
#include <cstring>

#include "fuzz/FuzzInput.h"
#include "platform/store/PrefFormat.h"

namespace {

bool SameValue(const dw::prefformat::Value& a, const dw::prefformat::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        if (std::isnan(*fa)) return std::isnan(fb);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto values = dw::prefformat::Decode(fuzzinput::Text(data, size), error);
    if (!values) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string saved = dw::prefformat::Encode(*values);
    auto back = dw::prefformat::Decode(saved, error);
    if (!back || back->size() != values->size()) __builtin_trap();
    for (auto a = values->begin(), b = back->begin(); a != values->end(); ++a, ++b)
        if (a->first != b->first || !SameValue(a->second, b->second)) __builtin_trap();
    if (dw::prefformat::Encode(*back) != saved) __builtin_trap();
    return 0;
}
