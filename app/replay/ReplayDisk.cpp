// The replay files on the disk: written whole and atomically, read whole within a size limit,
// and the temporary files of writes that a crash cut short swept away.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/replay/ReplayFile.h"
#include "platform/content/Assets.h"
#include "platform/store/StoreSync.h"

namespace {

namespace fs = std::filesystem;

// Removes the files of `folder` whose names `stale` picks and that were last written over a
// minute ago: a write in progress (this program's or another's) lasts milliseconds.
size_t RemoveOldTemps(const fs::path& folder, const std::function<bool(const std::string&)>& stale) {
    constexpr auto kOld = std::chrono::minutes(1);
    size_t removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || !stale(it->path().filename().string())) continue;
        const auto written = it->last_write_time(fileEc);
        if (!fileEc && now - written > kOld && fs::remove(it->path(), fileEc)) ++removed;
    }
    return removed;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, bool sync, std::string& error) {
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Through SyncToDisk, never ::fsync itself: in the browser an fsync suspends the program,
    // which only the frame loop's own calls may do.
    const bool synced = !sync || dw::SyncToDisk(fd);
    if (!(::close(fd) == 0 && synced)) {
        error = "cannot flush " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error, uint64_t maxBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder";
        return false;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot open " + path;
        return false;
    }
    std::string why;
    if (!dw::Assets::ReadText(path, out, &why, maxBytes)) {
        error = "cannot read " + path + " (" + why + ")";
        return false;
    }
    return true;
}

size_t RemoveStaleReplayTemps(const std::string& folder) {
    return RemoveOldTemps(folder, [](const std::string& name) { return name.find(".dwr.tmp-") != std::string::npos; });
}

size_t RemoveStaleTempsOf(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".tmp-";
    return RemoveOldTemps(p.has_parent_path() ? p.parent_path() : fs::path("."),
                          [&prefix](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}
