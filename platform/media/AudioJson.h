#pragma once
// Reading the small JSON files of sound patches and mixers: each reader throws a Failure about one
// key, and the loader puts the file in front of it.
#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/JsonNumber.h"
#include "platform/core/JsonText.h"

namespace dw::audiojson {

using OJson = nlohmann::ordered_json;

struct Failure {
    std::string key;
    std::string reason;
};

inline OJson ReadJsonFile(const std::string& file) {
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

inline std::string Message(const std::string& file, const Failure& f) {
    return file + ": " + (f.key.empty() ? "" : f.key + ": ") + f.reason;
}

inline float Number(const OJson& j, const std::string& key, float lo, float hi) {
    float v = 0;
    if (!j.is_number()) throw Failure{key, "expected a number"};
    if (!jsonnumber::ToFloat(j, v)) throw Failure{key, fmt::format("must be from {} to {}", lo, hi)};
    if (!(v >= lo && v <= hi)) throw Failure{key, fmt::format("must be from {} to {}", lo, hi)};
    return v;
}

inline std::string String(const OJson& j, const std::string& key) {
    if (!j.is_string()) throw Failure{key, "expected a string"};
    return j.get<std::string>();
}

template <class E>
E Choice(const OJson& j, const std::string& key, const std::vector<std::pair<std::string, E>>& names) {
    std::string list;
    for (const auto& [n, e] : names) {
        if (j.is_string() && j.get<std::string>() == n) return e;
        list += (list.empty() ? "" : ", ") + n;
    }
    throw Failure{key, "expected one of " + list};
}

inline std::string Stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Asset paths under content/ may leave out ".json".
inline std::string WithJson(const std::string& path) {
    return std::filesystem::path(path).extension().empty() ? path + ".json" : path;
}

// Runs `read` on the file's JSON object; what it throws becomes `error`, and the result empty.
template <class R, class F>
R Read(const std::string& file, std::string& error, F&& read) {
    try {
        return read(ReadJsonFile(file));
    } catch (const Failure& f) {
        error = Message(file, f);
    } catch (const nlohmann::json::exception& e) {
        error = Message(file, Failure{"", e.what()});
    }
    return R{};
}

}  // namespace dw::audiojson
