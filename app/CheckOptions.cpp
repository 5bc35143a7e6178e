#include "app/CheckOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

namespace checkoptions {
namespace {

namespace fs = std::filesystem;

// A decimal number in the plain form people type: digits, one point, an exponent; no
// whitespace, hexadecimal, "nan" or "inf", all of which strtod would take.
bool PlainNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' &&
            c != '-' && c != '+')
            return false;
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    // Catches what the character filter lets through: "1.2.3" stops at the second point, "e5" is
    // not parsed at all, and "1e999" overflows.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(d)) return false;
    out = d;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The kind of thing at a path that is not a regular file, for messages.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A bare name such as "prefs.json" has an empty parent path, which is no directory to the file
// system; "." stands for the current folder instead.
fs::path FolderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

}  // namespace

std::optional<std::string> WholeNumber(const std::string& what, const std::string& text, uint64_t min, uint64_t max,
                                       uint64_t& out) {
    const std::string message = fmt::format("{} from {} to {}, not {}", what, min, max, Quoted(text));
    if (text.empty() || text.size() > 20) return message;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return message;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - digit) / 10) return message;
        v = v * 10 + digit;
    }
    if (v < min || v > max) return message;
    out = v;
    return std::nullopt;
}

std::optional<std::string> Seed(const std::string& text, uint64_t& out) {
    return WholeNumber("--seed must be a whole number", text, 0, UINT64_MAX, out);
}

std::optional<std::string> TimeLimit(const std::string& text, double& out) {
    double d = 0;
    // Negative numbers get a message of their own; text that is no number falls through to the
    // general one.
    if (PlainNumber(text, d) && d < 0) return std::string("--time-limit must not be negative");
    if (!PlainNumber(text, d) || d > kMaxTimeLimit)
        return fmt::format("--time-limit must be a number of game seconds from 0 (no limit) to {:.0f}, not {}",
                           kMaxTimeLimit, Quoted(text));
    out = d;
    return std::nullopt;
}

std::optional<std::string> FrameDelta(const std::string& text, float& out) {
    double d = 0;
    // The range is tested in double, before narrowing, so "0.0001" equals the minimum and passes.
    if (!PlainNumber(text, d) || !(d >= kMinFrameDelta && d <= 1))
        return fmt::format("--frame-delta must be a number of seconds from {:g} to 1, not {}",
                           kMinFrameDelta, Quoted(text));
    out = static_cast<float>(d);
    return std::nullopt;
}

std::optional<std::string> BenchZombies(const std::string& flag, const std::string& text, int& out) {
    uint64_t v = 0;
    if (auto bad = WholeNumber(flag + " needs a number of zombies", text, 1, kMaxBenchCrowd, v)) return bad;
    out = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> BenchFrames(const std::string& text, int& out) {
    uint64_t v = 0;
    if (auto bad = WholeNumber("--frames must be a whole number", text, 1, kMaxBenchFrames, v)) return bad;
    out = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> BenchWave(const std::string& text, int& out) {
    uint64_t v = 0;
    if (auto bad = WholeNumber("--wave must be a whole number", text, 1, kMaxBenchWave, v)) return bad;
    out = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> BenchRuns(const std::string& text, int& out) {
    uint64_t v = 0;
    if (auto bad = WholeNumber("--runs must be a whole number", text, 1, kMaxBenchRuns, v)) return bad;
    out = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> PrefsPath(const std::string& path) {
    const fs::path p(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return "--prefs names a folder: " + path;
    if (!fs::is_directory(FolderOf(p), ec)) return "--prefs folder not found: " + FolderOf(p).string();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // made at the first save
    // stat follows links, so a link to a regular file passes and a link to a FIFO is refused.
    if (!S_ISREG(st.st_mode))
        return std::string("--prefs names ") + KindName(st.st_mode) + ", not a file: " + path;
    if (::access(path.c_str(), R_OK) != 0)
        return "--prefs file cannot be read: " + path + " (" + std::strerror(errno) + ")";
    return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    struct stat as, bs;
    const bool sameInode = ::stat(a.c_str(), &as) == 0 && ::stat(b.c_str(), &bs) == 0 && as.st_dev == bs.st_dev &&
                           as.st_ino == bs.st_ino;
    return sameInode || fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

std::optional<std::string> OutputPath(const std::string& flag, const std::string& path, const std::string& prefsPath) {
    if (path.empty()) return flag + " needs a file name, not \"\"";
    const fs::path r(path);
    const fs::path dir = FolderOf(r);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return flag + " folder not found: " + dir.string();
    if (::access(dir.c_str(), W_OK) != 0) return flag + " folder is not writable: " + dir.string();
    if (fs::is_directory(r, ec)) return flag + " names a folder: " + path;

    // Links and ".." resolved on both sides; a hard link is the same file by its inode.
    const fs::path rc = fs::weakly_canonical(r, ec);
    const fs::path pc = fs::weakly_canonical(prefsPath, ec);
    const std::string tmpPrefix = pc.filename().string() + ".tmp-";
    const bool isTemp = rc.parent_path() == pc.parent_path() && rc.filename().string().rfind(tmpPrefix, 0) == 0;
    if (SameFile(path, prefsPath) || isTemp)
        return flag + " must not name the preference file (" + prefsPath + "), which holds the best scores";

    // What stands there itself, not what a link points at: the write replaces a link.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return flag + " cannot be written: " + path + " (" + std::strerror(errno) + ")";
    }
    if (S_ISLNK(st.st_mode)) return flag + " names a symbolic link, not a file: " + path;
    if (!S_ISREG(st.st_mode)) return flag + " names " + KindName(st.st_mode) + ", not a file: " + path;
    return std::nullopt;
}

}  // namespace checkoptions
