#pragma once
// Vectors, rotations and colours in the game's conventions: y up, the ground plane x-z, forward
// +z, right +x; a positive turn about y turns right (clockwise seen from above); angles in degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// A rotation about `axis` by `degrees`.
Quat AngleAxis(float degrees, Vec3 axis);
// Euler angles in degrees, applied z, then x, then y (so (0, 90, 0) is a right turn).
Quat Euler(Vec3 degrees);
Vec3 ToEuler(Quat q);
// The rotation whose +z points along `forward` with `up` as up; identity for a zero forward.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Unit vector in the same direction, or zero when the length is 1e-5 or less.
Vec3 Normalized(Vec3 v);
inline float Length(Vec3 v) { return glm::length(v); }
inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
Color Lerp(Color a, Color b, float t);

}  // namespace dw
