#include "platform/nav/NavBakeCache.h"

#include <link.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/nav/NavBackend.h"
#include "platform/nav/NavMesh.h"

namespace dw::navcache {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'D', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
// Far above an arena's mesh (tens of kilobytes): a larger file is not one of ours.
constexpr uint64_t kMaxBytes = uint64_t(64) << 20;

struct Header {
    char magic[8];
    uint64_t key;
    uint64_t hash;  // of the bytes that follow
    uint64_t size;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

std::string& Folder() {
    static std::string folder;
    return folder;
}

// FNV-1a, 64 bits.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    template <class T>
    void Array(const std::vector<T>& v) {
        Value(static_cast<uint64_t>(v.size()));
        Bytes(v.data(), v.size() * sizeof(T));
    }
};

// The build ids of the program and of every library loaded with it (the navmesh library among
// them): a mesh kept by another build of any of them is not read. Empty when the program has none.
std::string BuildIds() {
    std::string ids;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            auto& all = *static_cast<std::string*>(out);
            const bool program = all.empty();
            bool found = false;
            for (int i = 0; i < info->dlpi_phnum && !found; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                const char* end = p + ph.p_memsz;
                while (!found && p + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* n = reinterpret_cast<const ElfW(Nhdr)*>(p);
                    const char* name = p + sizeof *n;
                    const char* desc = name + ((n->n_namesz + 3) & ~3u);
                    if (desc + n->n_descsz > end) break;
                    if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                        all.append(desc, n->n_descsz);
                        all.push_back('/');
                        found = true;
                    }
                    p = desc + ((n->n_descsz + 3) & ~3u);
                }
            }
            return program && !found ? 1 : 0;  // no id of the program's own: stop, and keep nothing
        },
        &ids);
    return ids;
}

const std::string& TheBuild() {
    static const std::string ids = BuildIds();
    return ids;
}

uint64_t HashOf(const unsigned char* data, size_t size) {
    Hasher h;
    h.Bytes(data, size);
    return h.h;
}

// Files begin with the build's own prefix, so that one build's write can clear away what other
// builds kept (a new version's first start leaves no files of the old one behind).
std::string BuildPrefix() {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%08llx-",
                  static_cast<unsigned long long>(HashOf(reinterpret_cast<const unsigned char*>(TheBuild().data()),
                                                         TheBuild().size()) & 0xffffffffu));
    return name;
}

fs::path FileOf(const std::string& folder, uint64_t key) {
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return fs::path(folder) / (BuildPrefix() + name);
}

// Removes the files other builds kept, and what a run stopped while writing left a minute ago
// or more.
void ClearOthers(const std::string& folder) {
    std::error_code ec;
    const std::string mine = BuildPrefix();
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("navmesh-", 0) != 0) continue;
        std::error_code timeError;
        const bool partial = name.find(".tmp-") != std::string::npos;
        const bool old = partial && fs::last_write_time(it->path(), timeError) < stale && !timeError;
        if ((name.rfind(mine, 0) != 0 && !partial) || old) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

}  // namespace

void SetFolder(std::string folder) {
    std::lock_guard<std::mutex> hold(Lock());
    Folder() = std::move(folder);
}

uint64_t KeyOf(const NavGeometry& g, const NavBakeSettings& s, int libraryVersion, int vertsPerPoly) {
    Hasher h;
    h.Bytes("navmesh bake 1", 14);
    h.Bytes(TheBuild().data(), TheBuild().size());
    h.Value(libraryVersion);
    h.Value(vertsPerPoly);
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope})
        h.Value(v);
    h.Array(g.verts);
    h.Array(g.tris);
    h.Value(static_cast<uint64_t>(g.obstacles.size()));
    for (const auto& o : g.obstacles) {
        h.Array(o.hull);
        h.Value(o.minY);
        h.Value(o.maxY);
    }
    return h.h;
}

bool Read(uint64_t key, std::vector<unsigned char>& out) {
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(Lock());
        folder = Folder();
    }
    if (folder.empty() || TheBuild().empty()) return false;
    std::ifstream in(FileOf(folder, key), std::ios::binary);
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.size == 0 || h.size > kMaxBytes)
        return false;
    out.resize(static_cast<size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) return false;
    // Nothing may follow: a longer file is not the one written.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    return HashOf(out.data(), out.size()) == h.hash;
}

void Write(uint64_t key, const unsigned char* data, size_t size) {
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(Lock());
        folder = Folder();
    }
    if (folder.empty() || TheBuild().empty() || size == 0 || size > kMaxBytes) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = FileOf(folder, key);
    // Written aside and moved into place, so another run reads either no file or a whole one.
    const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.hash = HashOf(data, size);
    h.size = size;
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        ok = !out.fail();
    }
    if (ok) fs::rename(temp, file, ec);
    if (!ok || ec) fs::remove(temp, ec);
    ClearOthers(folder);
}

}  // namespace dw::navcache
