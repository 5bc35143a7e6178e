#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Trig.h"

namespace dw {

Quat AngleAxis(float degrees, Vec3 axis) {
    double s, c;
    SinCosDeg(0.5 * degrees, s, c);
    const Vec3 a = glm::normalize(axis);
    return Quat(static_cast<float>(c), a * static_cast<float>(s));
}

Quat Euler(Vec3 d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

Vec3 ToEuler(Quat q) {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; forward (third column) gives yaw and pitch.
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = AsinDeg(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = Atan2Deg(m[2][0], m[2][2]);
        z = Atan2Deg(m[0][1], m[1][1]);
    } else {
        y = Atan2Deg(-m[0][2], m[0][0]);
        z = 0;
    }
    auto deg = [](float v) { return v < 0 ? v + 360.0f : v; };
    return {deg(x), deg(y), deg(z)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len <= 1e-5f) return kIdentity;
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) <= 1e-6f) {
        // Looking straight along `up`: pick any right axis.
        r = glm::cross(std::abs(f.z) < 0.9f ? kForward : kRight, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Vec3 Normalized(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace dw
