#include "platform/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/Log.h"
#include "platform/StoreSync.h"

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
// else (bad JSON, a root that is not an object, another version, a value of the wrong kind) makes
// the whole file corrupt: it is renamed to `<file>.corrupt-N`, the smallest N not already taken.

namespace dw {
namespace {

using json = nlohmann::json;
// The same as PrefStore::Value, which is private.
using Value = std::variant<int, float, std::string>;

constexpr int kFormatVersion = 1;

std::string ErrnoText(int err) { return std::strerror(err); }

void LogLine(const std::string& line) { Log::Write("PrefStore: " + line); }

json EncodeFloat(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // The shortest decimal form of the float, so that the file reads 0.3 rather than
    // 0.30000001192092896. Parsed as a double and cast back it must give the same float; where
    // double rounding would spoil that, the exact double value of the float is written instead.
    // fmt writes the shortest form that reads back as the same float, whatever the locale;
    // the JSON parser reads it back the same way.
    const std::string text = fmt::format("{}", f);
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_number() && static_cast<float>(parsed.get<double>()) == f) return parsed.get<double>();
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

// Parses the whole file; on failure returns nothing and sets `error`.
std::optional<std::map<std::string, Value>> DecodeFile(const std::string& text,
                                                       std::string& error) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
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
    std::map<std::string, Value> out;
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

std::string EncodeFile(const std::map<std::string, Value>& values) {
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
    json root = {{"version", kFormatVersion}, {"values", std::move(vals)}};
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a plain file stands where a folder of the path should be, so no file here.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = "cannot open it: " + ErrnoText(errno);
        return ReadResult::Failed;
    }
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read it: " + ErrnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Moves a corrupt file to `<path>.corrupt-N` with the smallest free N. Returns the new name, or
// an empty string (and sets `error`) when it could not be moved.
std::string SetAside(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
        if (std::rename(path.c_str(), candidate.c_str()) == 0) return candidate;
        error = ErrnoText(errno);
        return {};
    }
    error = "no free name";
    return {};
}

}  // namespace

PrefStore::PrefStore(const std::string& path) { Open(path); }

std::string PrefStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative paths in the XDG variables are to be ignored, as the XDG rules say.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/deadwave/prefs.json";
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home + "/.local/share/deadwave/prefs.json";
}

bool PrefStore::Open(const std::string& path) {
    path_ = path;
    values_.clear();
    if (path_.empty()) return true;

    std::string text;
    std::string why;
    switch (ReadWholeFile(path_, text, why)) {
        case ReadResult::Missing:
            return true;
        case ReadResult::Ok:
            if (auto decoded = DecodeFile(text, why)) {
                values_ = std::move(*decoded);
                return true;
            }
            break;
        case ReadResult::Failed:
            break;
    }

    // One line for the whole event: what was wrong, and where the file went.
    std::string moveError;
    std::string aside = SetAside(path_, moveError);
    std::string line = "preference file " + path_ + " is unreadable (" + why + "); ";
    line += aside.empty() ? "could not set it aside (" + moveError + ")" : "set aside as " + aside;
    line += "; starting from defaults";
    LogLine(line);
    return false;
}

int PrefStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : def;
}

void PrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Save();
}

void PrefStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    Save();
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Save();
}

bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) Save();
}

bool PrefStore::Save() {
    if (path_.empty()) return true;
    namespace fs = std::filesystem;

    const fs::path target(path_);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto fail = [&](const std::string& reason) {
        LogLine("could not write preference file " + path_ + " (" + reason +
                "); keeping the values in memory");
        return false;
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create folder " + dir.string() + ": " + ec.message());

    const std::string data = EncodeFile(values_);

    // The temporary file sits in the same folder so that the rename stays on one file system.
    std::string tmp = path_ + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot create a temporary file: " + ErrnoText(errno));
    ::fchmod(fd, 0644);
    if (!WriteAll(fd, data)) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp + ": " + ErrnoText(err));
    }
    if (!SyncToDisk(fd)) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot flush " + tmp + ": " + ErrnoText(err));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot close " + tmp + ": " + ErrnoText(err));
    }
    if (failBeforeRename) return false;
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot rename " + tmp + " over it: " + ErrnoText(err));
    }
    // Make the rename itself durable; the file is already complete either way.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        SyncToDisk(dfd);
        ::close(dfd);
    }
    PersistFolder(dir.string());
    return true;
}

}  // namespace dw
