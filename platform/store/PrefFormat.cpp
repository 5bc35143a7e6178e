#include "platform/store/PrefFormat.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

// The file format, version 1:
//
//   {
//     "version": 1,
//     "values": {
//       "Camp": { "int": 5 },
//       "MusicVolume": { "float": 0.5 },
//       "Name": { "string": "Alice" }
//     }
//   }
//
// Each value is an object with exactly one member whose name gives the kind. An "int" is a JSON
// integer in the range of a 32-bit int. A "float" is a JSON number in the range of a float, or one
// of the strings "nan", "inf", "-inf" (JSON has no literal for them); it is written with the
// fewest digits that read back as the same float. A "string" is a JSON string (UTF-8; invalid
// bytes are written as U+FFFD). Members other than "version" and "values" are ignored. Anything
// else (bad JSON, a number too large for a double, a root that is not an object, another version,
// a value of the wrong kind) makes the whole file corrupt.

namespace dw::prefformat {
namespace {

using json = nlohmann::json;

constexpr int kFormatVersion = 1;

json EncodeFloat(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // The shortest decimal form of the float, so that the file reads 0.3 rather than
    // 0.30000001192092896. Parsed as a double and cast back it must give the same float, sign of
    // zero included ("-0" parses as the integer 0); where it would not, the exact double value of
    // the float is written instead. fmt writes the shortest form whatever the locale.
    const std::string text = fmt::format("{}", f);
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_number()) {
        const auto back = static_cast<float>(parsed.get<double>());
        if (back == f && std::signbit(back) == std::signbit(f)) return parsed.get<double>();
    }
    return static_cast<double>(f);
}

// Reads one entry of "values"; on failure returns nothing and sets `error`.
std::optional<Value> DecodeValue(const json& entry, std::string& error) {
    if (!entry.is_object() || entry.size() != 1) {
        error = "is not an object with one of \"int\", \"float\" or \"string\"";
        return std::nullopt;
    }
    const auto it = entry.begin();
    const std::string& kind = it.key();
    const json& v = it.value();
    if (kind == "int") {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return Value(static_cast<int>(u));
        } else if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                return Value(static_cast<int>(i));
        }
        error = "has an \"int\" that is not a 32-bit integer";
        return std::nullopt;
    }
    if (kind == "float") {
        if (v.is_number()) {
            double d = v.get<double>();
            // Below 2^128 - 2^103 (the largest float plus half a step) a double rounds to a
            // finite float. The shortest form of the largest float, 3.4028235e+38, lies a
            // little above the largest float itself, so a plain "<= max()" would refuse it.
            if (std::fabs(d) < std::ldexp(1.0, 128) - std::ldexp(1.0, 103))
                return Value(static_cast<float>(d));
        } else if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "nan") return Value(std::numeric_limits<float>::quiet_NaN());
            if (s == "inf") return Value(std::numeric_limits<float>::infinity());
            if (s == "-inf") return Value(-std::numeric_limits<float>::infinity());
        }
        error = "has a \"float\" that is not a number in the range of a float";
        return std::nullopt;
    }
    if (kind == "string") {
        if (v.is_string()) return Value(v.get<std::string>());
        error = "has a \"string\" that is not a string";
        return std::nullopt;
    }
    error = "has the unknown kind \"" + kind + "\"";
    return std::nullopt;
}

}  // namespace

std::optional<Values> Decode(const std::string& text, std::string& error) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Parse errors, and numbers out of a double's range ("1e999").
        error = std::string("bad JSON: ") + e.what();
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "the top level is not a JSON object";
        return std::nullopt;
    }
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFormatVersion) {
        error = "\"version\" is missing or not " + std::to_string(kFormatVersion);
        return std::nullopt;
    }
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        error = "\"values\" is missing or not an object";
        return std::nullopt;
    }
    Values out;
    for (const auto& [key, entry] : values->items()) {
        std::string why;
        auto v = DecodeValue(entry, why);
        if (!v) {
            error = "value \"" + key + "\" " + why;
            return std::nullopt;
        }
        out.emplace(key, std::move(*v));
    }
    return out;
}

std::string Encode(const Values& values) {
    json vals = json::object();
    for (const auto& [key, v] : values) {
        if (const int* i = std::get_if<int>(&v)) {
            vals[key] = {{"int", *i}};
        } else if (const float* f = std::get_if<float>(&v)) {
            vals[key] = {{"float", EncodeFloat(*f)}};
        } else {
            vals[key] = {{"string", std::get<std::string>(v)}};
        }
    }
    // Keys are written with the same replacement as values: an invalid key must not make dump()
    // throw.
    json root = {{"version", kFormatVersion}, {"values", std::move(vals)}};
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace dw::prefformat
