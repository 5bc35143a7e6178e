#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dw::prefformat {

// One stored value and the whole set, by key, as the preference file holds them.
using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;

// The values of a whole preference file, or nothing (with the reason in `error`) when the text is
// not a file of this format at all. An entry that is not a valid value is dropped by itself, and a
// key given twice keeps one value; each such repair adds a line to `notes`. Never throws.
std::optional<Values> Decode(const std::string& text, std::string& error, std::vector<std::string>* notes = nullptr);

// The file text for `values`. Decode(Encode(v)) gives v back exactly (floats bit for bit, NaN as
// NaN), except that invalid UTF-8 in strings is written as U+FFFD.
std::string Encode(const Values& values);

}  // namespace dw::prefformat
