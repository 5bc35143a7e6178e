#include "match/NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>

namespace numbertext {

std::string N0(int value) {
    // Through 64 bits so that the most negative int has a magnitude.
    const int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (wide < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Shortest(float value) { return fmt::format("{}", value); }

}  // namespace numbertext
