#include "platform/store/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/StoreSync.h"
#include "platform/store/PrefFormat.h"

namespace dw {
namespace {

namespace fs = std::filesystem;
using Step = PrefStore::Step;
using Fault = std::optional<PrefStore::Fault>;

std::string ErrnoText(int err) { return std::strerror(err); }

void LogLine(const std::string& line) { Log::Write("PrefStore: " + line); }

// The errno a test wants `step` to fail with, or 0.
int Injected(const Fault& fault, Step step) {
    return fault && fault->step == step ? fault->error : 0;
}

std::string FolderOf(const std::string& file) {
    fs::path p(file);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// ---- The file system. Every POSIX call of the store is in these few functions (the browser
// build's libc has them all, flock as a no-op; flushes go through SyncToDisk, which the browser
// build leaves to PersistFolder).

// What a path names, for the message when it is not a regular file.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// `path` with every symbolic link of its last part followed, so that a save replaces the file
// the link points at and not the link. A dangling link gives its target (the first save makes it).
bool FollowLinks(const std::string& path, std::string& out, std::string& error) {
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p.string();
            return true;
        }
        std::error_code ec;
        fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            error = "cannot read the link: " + ec.message();
            return false;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    error = "too many levels of symbolic links";
    return false;
}

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// The game writes a few hundred bytes; a file past this is not one it wrote, and is not read in.
constexpr off_t kMaxFileBytes = off_t(1) << 20;

std::string TooLargeText(uintmax_t bytes) {
    return "it is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
           " a preference file can be";
}

// Reads the whole file at `path`. `mode` gets its permission bits.
ReadResult ReadWholeFile(const std::string& path, std::string& text, mode_t& mode,
                         std::string& error, const Fault& fault) {
    struct stat st;
    if (int err = Injected(fault, Step::OpenFile)) {
        error = "cannot open it: " + ErrnoText(err);
        return ReadResult::Failed;
    }
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR: a plain file stands where a folder of the path should be, so no file here.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        error = "cannot look at it: " + ErrnoText(errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = KindName(st.st_mode);
        return ReadResult::NotRegular;
    }
    // O_NONBLOCK: a FIFO put in its place since the stat cannot hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = "cannot open it: " + ErrnoText(errno);
        return ReadResult::Failed;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = KindName(st.st_mode);
        ::close(fd);
        return ReadResult::NotRegular;
    }
    mode = st.st_mode & 07777;
    if (st.st_size > kMaxFileBytes) {
        error = TooLargeText(static_cast<uintmax_t>(st.st_size));
        ::close(fd);
        return ReadResult::TooLarge;
    }
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (int err = Injected(fault, Step::ReadFile)) n = -1, errno = err;
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read it: " + ErrnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxFileBytes)) {  // grown since the fstat
            error = TooLargeText(text.size());
            ::close(fd);
            return ReadResult::TooLarge;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// An advisory lock on a folder for as long as the object lives, shared by every program using a
// preference file there. Where locks are not to be had the store goes on without one, saying so
// once (`said`).
class FolderLock {
public:
    FolderLock(const std::string& dir, const Fault& fault, bool& said) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int err = Injected(fault, Step::Lock);
        while (!err && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) err = errno;
        }
        if (err && !said)
            LogLine("cannot lock folder " + dir + " (" + ErrnoText(err) + "); saving without a lock");
        said = said || err;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Removes `<file>.tmp-*` left behind by saves that were killed before their rename. Called under
// the folder lock, so no save of another program is halfway.
void RemoveStaleTemps(const std::string& file) {
    const fs::path target(file);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

bool WriteAll(int fd, const std::string& data, const Fault& fault) {
    if (int err = Injected(fault, Step::Write)) {
        errno = err;
        return false;
    }
    const int shortError = Injected(fault, Step::ShortWrite);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // The injected short write: half the data goes out, then the disk is full.
        if (shortError && left < data.size()) {
            errno = shortError;
            return false;
        }
        ssize_t n = ::write(fd, p, shortError ? std::max<size_t>(left / 2, 1) : left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Writes `data` to a new temporary file beside `target`, with permissions `mode`, and flushes it
// to the disk. Returns its name, or an empty string (the file removed, `error` set).
std::string WriteTempFile(const std::string& target, const std::string& data, mode_t mode,
                          const Fault& fault, std::string& error) {
    std::string tmp = target + ".tmp-XXXXXX";
    int err = Injected(fault, Step::CreateTemp);
    const int fd = err ? -1 : ::mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create a temporary file: " + ErrnoText(err ? err : errno);
        return {};
    }
    auto failed = [&](const std::string& what, int e, bool open) {
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        error = what + " " + tmp + ": " + ErrnoText(e);
        return std::string();
    };
    // mkstemp makes the file 0600.
    err = Injected(fault, Step::Chmod);
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (err)
        LogLine("cannot set the permissions of " + tmp + " (" + ErrnoText(err) +
                "); saving it as it is");
    if (!WriteAll(fd, data, fault)) return failed("cannot write", errno, true);
    err = Injected(fault, Step::Sync);
    if (!err && !SyncToDisk(fd)) err = errno;
    if (err) return failed("cannot flush", err, true);
    err = Injected(fault, Step::Close);
    if (::close(fd) != 0 && !err) err = errno;
    if (err) return failed("cannot close", err, false);
    return tmp;
}

// Makes a rename in `dir` durable. Returns 0 or the errno.
int SyncFolder(const std::string& dir, const Fault& fault) {
    if (int err = Injected(fault, Step::SyncFolder)) return err;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return errno;
    int err = SyncToDisk(dfd) ? 0 : errno;
    ::close(dfd);
    // Some file systems cannot sync a folder at all; that is no failure of ours.
    return err == EINVAL ? 0 : err;
}

// Moves a corrupt file to `<path>.corrupt-N` with the smallest free N. Returns the new name, or
// an empty string (and sets `error`) when it could not be moved.
std::string SetAside(const std::string& path, std::string& error) {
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
    target_.clear();
    values_.clear();
    touched_.clear();
    readOnly_ = false;
    unsaved_ = false;
    if (path_.empty()) return true;

    std::string why;
    auto refuse = [&](const std::string& what) {
        readOnly_ = true;
        LogLine("preference file " + path_ + " " + what + "; running on defaults and saving nothing");
        return false;
    };
    if (!FollowLinks(path_, target_, why)) return refuse("cannot be followed (" + why + ")");

    std::error_code ec;
    const std::string dir = FolderOf(target_);
    std::optional<FolderLock> lock;
    if (fs::is_directory(dir, ec)) {
        lock.emplace(dir, fault, lockFailureSaid_);
        RemoveStaleTemps(target_);
    }

    std::string text;
    mode_t mode = 0;
    const ReadResult read = ReadWholeFile(target_, text, mode, why, fault);
    switch (read) {
        case ReadResult::Missing:
            return true;
        case ReadResult::NotRegular:
            return refuse("is " + why + ", not a regular file");
        case ReadResult::Failed:
            // A healthy file may fail to open for a while (too many open files, a flaky disk):
            // it is left for a later start, and nothing is written over it meanwhile.
            return refuse("is unreadable (" + why + "); it is left as it is");
        case ReadResult::Ok:
        case ReadResult::TooLarge:
            break;
    }
    std::vector<std::string> repairs;
    auto decoded = read == ReadResult::TooLarge ? std::nullopt : prefformat::Decode(text, why, &repairs);
    if (decoded) {
        // Entries that could not be kept as they were: the rest of the file stands, and the next
        // save writes it without them.
        for (const std::string& r : repairs) LogLine("preference file " + path_ + ": " + r);
        values_ = std::move(*decoded);
        return true;
    }

    // One line for the whole event: what was wrong, and where the file went.
    std::string moveError;
    std::string aside = SetAside(target_, moveError);
    std::string line = "preference file " + path_ + " is corrupt (" + why + "); ";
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

void PrefStore::Touch(const std::string& key) {
    touched_.insert(key);
    unsaved_ = true;
}

void PrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    Touch(key);
    Save();
}

void PrefStore::SetFloat(const std::string& key, float value) {
    values_[key] = value;
    Touch(key);
    Save();
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    Touch(key);
    Save();
}

bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    Touch(key);
    Save();
}

void PrefStore::Merge(const Values& file) {
    Values merged = file;
    for (const auto& key : touched_) {
        auto ours = values_.find(key);
        if (ours == values_.end())
            merged.erase(key);
        else
            merged[key] = ours->second;
    }
    for (const auto& key : largest_) {
        auto ours = values_.find(key);
        auto theirs = file.find(key);
        const int* a = ours == values_.end() ? nullptr : std::get_if<int>(&ours->second);
        const int* b = theirs == file.end() ? nullptr : std::get_if<int>(&theirs->second);
        if (a && b) merged[key] = std::max(*a, *b);
    }
    values_ = std::move(merged);
}

bool PrefStore::Save() {
    if (path_.empty()) {
        unsaved_ = false;
        return true;
    }
    if (readOnly_) return false;  // said once, at Open
    auto fail = [&](const std::string& reason) {
        LogLine("could not write preference file " + path_ + " (" + reason +
                "); keeping the values in memory");
        return false;
    };

    const std::string dir = FolderOf(target_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create folder " + dir + ": " + ec.message());

    FolderLock lock(dir, fault, lockFailureSaid_);
    // What another program saved since we last looked.
    std::string text;
    std::string why;
    mode_t mode = 0644;
    switch (ReadWholeFile(target_, text, mode, why, fault)) {
        case ReadResult::Ok:
            // A file gone corrupt since leaves ours as all there is.
            if (auto file = prefformat::Decode(text, why)) Merge(*file);
            break;
        case ReadResult::Missing:
        case ReadResult::TooLarge:  // ours is all there is
            break;
        case ReadResult::NotRegular:
            return fail("it is now " + why + ", not a regular file");
        case ReadResult::Failed:
            return fail("cannot read it again before writing: " + why);
    }
    // The temporary file sits beside the target so that the rename stays on one file system; the
    // new file keeps the old one's permissions.
    const std::string tmp = WriteTempFile(target_, prefformat::Encode(values_), mode, fault, why);
    if (tmp.empty()) return fail(why);
    if (failBeforeRename) return false;
    int err = Injected(fault, Step::Rename);
    if (!err && std::rename(tmp.c_str(), target_.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return fail("cannot rename " + tmp + " over it: " + ErrnoText(err));
    }
    touched_.clear();
    unsaved_ = false;
    // The file is complete either way; only a power cut could still undo the rename.
    if (int serr = SyncFolder(dir, fault))
        LogLine("saved " + path_ + " but cannot flush folder " + dir + " (" + ErrnoText(serr) +
                "); a power cut may undo the save");
    PersistFolder(dir);
    return true;
}

}  // namespace dw
