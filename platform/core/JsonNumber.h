#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Range-checked reads of JSON numbers for the content loaders. nlohmann's get<int>() and
// get<float>() cast whatever the number is, and a cast out of range (1e20 to an int, 1e300 to a
// float) is undefined behaviour; these refuse such numbers instead. Templates so that both the
// plain and the ordered JSON types take them.
namespace dw::jsonnumber {

// A JSON integer, or a float with no fraction, that fits in an int.
template <class J>
bool ToInt(const J& j, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    if (j.is_number_unsigned()) {
        const auto u = j.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto i = j.template get<std::int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.template get<double>();
        if (!(d >= lo && d <= hi) || std::trunc(d) != d) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// A JSON integer (no float) that fits in an int.
template <class J>
bool ToWholeInt(const J& j, int& out) {
    return (j.is_number_integer() || j.is_number_unsigned()) && ToInt(j, out);
}

// Any JSON number within the finite range of a float.
template <class J>
bool ToFloat(const J& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.template get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

// A JSON integer from 0 to 2^32 - 1.
template <class J>
bool ToUint32(const J& j, std::uint32_t& out) {
    if (!j.is_number_unsigned() && !(j.is_number_integer() && j.template get<std::int64_t>() >= 0))
        return false;
    const auto u = j.template get<std::uint64_t>();
    if (u > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(u);
    return true;
}

}  // namespace dw::jsonnumber
