#pragma once
// Bakes kept on disk between runs of the program: the navmesh library's bytes of a bake, in a
// file named by a hash of everything the bake reads (the geometry, the settings, the build ids of
// the program and its libraries), so that a changed arena, setting or build never finds an old
// mesh. A file that does not read
// back whole (cut short, changed, of another format) is ignored and baked over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dw {

struct NavGeometry;
struct NavBakeSettings;

namespace navcache {

// The folder of the kept bakes; empty keeps none.
void SetFolder(std::string folder);
uint64_t KeyOf(const NavGeometry& g, const NavBakeSettings& s, int libraryVersion, int vertsPerPoly);
// The bytes kept under `key`; false when there are none that read back whole.
bool Read(uint64_t key, std::vector<unsigned char>& out);
// Keeps `size` bytes under `key`, replacing the file in one step; a failure keeps nothing.
void Write(uint64_t key, const unsigned char* data, size_t size);

}  // namespace navcache
}  // namespace dw
