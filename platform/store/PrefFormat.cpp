#include "platform/store/PrefFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"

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
// no "values" object) makes the whole file corrupt. An entry that is not a valid value is dropped
// alone; a key given twice keeps the larger of two ints, otherwise the later value; a "values"
// given twice has its entries merged. Each of these is told in the notes.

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

namespace {

// One entry of "values" as the file gives it, before it is read as a value.
struct RawEntry {
    std::string key;
    json value;
};

// What the parser saw beyond the document it builds: every entry of every "values" object in file
// order (a plain parse keeps only the last of a duplicated key, and only the last "values"), and
// how many "values" members there were. The entries are taken out of the document as they pass.
class EntryCollector {
public:
    bool Event(json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                if (event == E::object_start && AtEntries()) members_.clear();
                stack_.push_back({event == E::object_start, {}});
                return true;
            case E::key:
                stack_.back().key = parsed.get<std::string>();
                return true;
            case E::object_end:
            case E::array_end:
                stack_.pop_back();
                return Completed(parsed, event == E::object_end);
            case E::value:
                return Completed(parsed, false);
        }
        return true;
    }

    std::vector<RawEntry> entries;
    int valuesMembers = 0, valuesObjects = 0;

private:
    struct Level {
        bool object;
        std::string key;
    };
    // Whether the stack stands at the root object's "values" member (depth 1), inside a "values"
    // object (2: its entries) or inside one of its entries (3: the entry's members).
    bool AtValuesDepth(size_t depth) const {
        if (stack_.size() != depth || !stack_[0].object || stack_[0].key != "values") return false;
        for (size_t i = 1; i < depth; ++i)
            if (!stack_[i].object) return false;
        return true;
    }
    bool AtRootValues() const { return AtValuesDepth(1); }
    bool AtEntries() const { return AtValuesDepth(2); }
    bool InEntry() const { return AtValuesDepth(3); }

    // A value is complete where the stack now stands. False drops it from the document.
    bool Completed(json& v, bool wasObject) {
        if (AtRootValues()) {
            ++valuesMembers;
            valuesObjects += v.is_object();
            return true;
        }
        if (AtEntries()) {
            const std::string& key = stack_[1].key;
            // {"int": 5, "int": 7} stands for the value given twice; the parser would keep the 7.
            bool twice = false;
            for (size_t i = 0; wasObject && i < members_.size() && !twice; ++i)
                for (size_t j = 0; j < i && !twice; ++j) twice = members_[i].key == members_[j].key;
            if (twice)
                for (RawEntry& m : members_) entries.push_back({key, json::object({{m.key, std::move(m.value)}})});
            else
                entries.push_back({key, std::move(v)});
            return false;
        }
        if (InEntry()) members_.push_back({stack_[2].key, v});
        return true;
    }

    std::vector<Level> stack_;
    std::vector<RawEntry> members_;
};

std::string Shown(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    return json(std::get<std::string>(v)).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::optional<Values> Decode(const std::string& text, std::string& error, std::vector<std::string>* notes) {
    // The parser takes a NUL byte for the end of the text and would accept what stands before it.
    if (std::string nul = jsontext::NulByte(text); !nul.empty()) {
        error = "bad JSON: " + nul;
        return std::nullopt;
    }
    EntryCollector collector;
    json root;
    try {
        root = json::parse(text, [&collector](int, json::parse_event_t e, json& parsed) { return collector.Event(e, parsed); });
    } catch (const json::exception& e) {
        // Parse errors, trailing data, and numbers out of a double's range ("1e999").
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
    if (collector.valuesObjects == 0) {
        error = "\"values\" is missing or not an object";
        return std::nullopt;
    }
    auto note = [notes](std::string line) {
        if (notes) notes->push_back(std::move(line));
    };
    if (collector.valuesMembers > 1)
        note("\"values\" is given " + std::to_string(collector.valuesMembers) + " times; their entries are merged" +
             (collector.valuesMembers > collector.valuesObjects ? " (those that are not objects are ignored)" : ""));

    // Every entry that reads is kept, whatever the others hold. A key given twice keeps the larger
    // of two ints (a best score never goes down), otherwise the later value.
    Values out;
    for (const RawEntry& raw : collector.entries) {
        std::string why;
        auto v = DecodeValue(raw.value, why);
        if (!v) {
            note("value \"" + raw.key + "\" " + why + "; it is dropped");
            continue;
        }
        auto [it, fresh] = out.emplace(raw.key, *v);
        if (fresh) continue;
        const int* a = std::get_if<int>(&it->second);
        const int* b = std::get_if<int>(&*v);
        const std::string both = Shown(it->second) + " and " + Shown(*v);
        if (a && b) {
            it->second = std::max(*a, *b);
            note("value \"" + raw.key + "\" is given twice (" + both + "); keeping the larger");
        } else {
            it->second = std::move(*v);
            note("value \"" + raw.key + "\" is given twice (" + both + "); keeping the later");
        }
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
