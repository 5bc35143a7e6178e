#pragma once
// Modelled props and weapons, built in code from coloured primitives into one mesh each, so that
// every car or crate is one instance of one mesh. No GPU here.
#include <optional>
#include <string_view>

#include "app/render/Renderer3DMesh.h"

enum class Prop : uint8_t { Car, Tent, Pump, Crate, Barrier, Dumpster, LampPost, FirePit, Log, Pillar };

// The prop an arena object's name asks for ("Car North 1", "Tent 2", "Pump West 1"...), if any.
std::optional<Prop> PropForName(std::string_view name);

// A prop standing on the ground at the origin, filling a footprint of `size` (the extents of the
// box that stood in for it, y its height), facing +z. The painted parts (a car's body, a pump's
// casing, a tent's canvas) take the colour the prop is drawn with; the rest keep their own.
MeshData BuildProp(Prop prop, dw::Vec3 size);

// A weapon held at its grip (the origin), pointing along +z, for a weapon slot (0 pistol,
// 1 assault rifle, 2 marksman rifle, 3 shotgun, 4 heavy machine gun, 5 flamethrower,
// 6 submachine gun, 7 rocket launcher, 8 the frenzy gun). Other slots get the pistol.
MeshData BuildWeapon(int slot);

// Adds `part` to `into`, moved by `transform` and coloured `color`; a negative alpha makes the
// part paint (the drawn colour shaded by the rgb).
void AppendMesh(MeshData& into, const MeshData& part, const glm::mat4& transform, dw::Color color);
