#include "app/render/PropModels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using dw::Color;
using dw::Vec3;

constexpr Color kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr Color kChrome{0.62f, 0.64f, 0.66f, 1};
constexpr Color kGlass{0.12f, 0.16f, 0.22f, 1};
constexpr Color kGunMetal{0.14f, 0.14f, 0.16f, 1};
constexpr Color kSteel{0.38f, 0.39f, 0.42f, 1};
constexpr Color kWood{0.42f, 0.26f, 0.13f, 1};

// Assembles a model from transformed unit primitives.
class Builder {
public:
    MeshData mesh;

    void Box(Vec3 centre, Vec3 size, Color c, float yawDeg = 0, float pitchDeg = 0) {
        glm::mat4 m = glm::translate(glm::mat4(1), centre);
        if (yawDeg != 0) m = glm::rotate(m, glm::radians(yawDeg), {0, 1, 0});
        if (pitchDeg != 0) m = glm::rotate(m, glm::radians(pitchDeg), {1, 0, 0});
        Add(dw::MeshShape::Box, glm::scale(m, size), c);
    }
    // A cylinder of `diameter` and `length` along `axis` (0 x, 1 y, 2 z).
    void Cylinder(Vec3 centre, float diameter, float length, int axis, Color c) {
        glm::mat4 m = glm::translate(glm::mat4(1), centre);
        if (axis == 0) m = glm::rotate(m, glm::radians(90.0f), {0, 0, 1});
        if (axis == 2) m = glm::rotate(m, glm::radians(90.0f), {1, 0, 0});
        Add(dw::MeshShape::Cylinder, glm::scale(m, {diameter, length, diameter}), c);
    }
    void Sphere(Vec3 centre, Vec3 size, Color c) {
        Add(dw::MeshShape::Sphere, glm::scale(glm::translate(glm::mat4(1), centre), size), c);
    }
    void Cone(Vec3 centre, float diameter, float length, int axis, Color c) {
        glm::mat4 m = glm::translate(glm::mat4(1), centre);
        if (axis == 2) m = glm::rotate(m, glm::radians(90.0f), {1, 0, 0});
        Add(dw::MeshShape::Cone, glm::scale(m, {diameter, length, diameter}), c);
    }
    // A flat triangle, wound counter-clockwise seen from the side it faces.
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Color col) {
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const uint32_t i = static_cast<uint32_t>(mesh.vertices.size());
        for (Vec3 p : {a, b, c}) mesh.vertices.push_back({p, n, {col.r, col.g, col.b}, col.a < 0 ? 1.0f : 0.0f});
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
    }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
        Triangle(a, b, c, col);
        Triangle(a, c, d, col);
    }

private:
    void Add(dw::MeshShape shape, const glm::mat4& m, Color c) {
        const int segments = shape == dw::MeshShape::Box ? 4 : 10;
        AppendMesh(mesh, BuildMesh(shape, segments), m, c);
    }
};

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// The drawn colour, lightened or darkened by k.
constexpr Color Paint(float k = 1) { return {k, k, k, -1}; }

MeshData Car(Vec3 s) {
    Builder b;
    const Color paint = Paint();
    const float w = s.x, l = s.z;
    b.Box({0, 0.55f, 0}, {w, 0.5f, l}, paint);                               // body
    b.Box({0, 0.82f, l * 0.36f}, {w * 0.96f, 0.06f, l * 0.26f}, Shade(paint, 1.08f));  // hood
    b.Box({0, 1.08f, -l * 0.06f}, {w * 0.84f, 0.5f, l * 0.46f}, kGlass);     // cabin glass
    b.Box({0, 1.35f, -l * 0.08f}, {w * 0.86f, 0.06f, l * 0.4f}, paint);      // roof
    for (float side : {-1.0f, 1.0f})                                          // pillars
        for (float z : {0.16f, -0.28f})
            b.Box({side * w * 0.41f, 1.08f, l * z}, {0.06f, 0.5f, 0.08f}, paint);
    b.Box({0, 0.38f, l * 0.5f}, {w * 1.02f, 0.16f, 0.1f}, kGunMetal);        // bumpers
    b.Box({0, 0.38f, -l * 0.5f}, {w * 1.02f, 0.16f, 0.1f}, kGunMetal);
    for (float side : {-1.0f, 1.0f}) {
        b.Box({side * w * 0.34f, 0.62f, l * 0.5f}, {0.34f, 0.12f, 0.05f}, {1, 0.95f, 0.75f, 1});
        b.Box({side * w * 0.36f, 0.62f, -l * 0.5f}, {0.3f, 0.1f, 0.05f}, {0.8f, 0.06f, 0.05f, 1});
        for (float z : {0.32f, -0.32f}) {
            b.Cylinder({side * w * 0.46f, 0.34f, l * z}, 0.68f, 0.24f, 0, kTyre);
            b.Cylinder({side * w * 0.53f, 0.34f, l * z}, 0.36f, 0.05f, 0, kChrome);
        }
    }
    return b.mesh;
}

MeshData Tent(Vec3 s) {
    Builder b;
    const Color canvas = Paint();
    const float hw = s.x * 0.5f, h = s.y, hl = s.z * 0.5f;
    const Color dark = Shade(canvas, 0.7f);
    // Two roof slopes meeting at a ridge along z, the ends closed, a dark door at the front.
    b.Quad({-hw, 0, -hl}, {-hw, 0, hl}, {0, h, hl}, {0, h, -hl}, canvas);
    b.Quad({hw, 0, hl}, {hw, 0, -hl}, {0, h, -hl}, {0, h, hl}, Shade(canvas, 0.9f));
    b.Triangle({-hw, 0, hl}, {hw, 0, hl}, {0, h, hl}, dark);
    b.Triangle({hw, 0, -hl}, {-hw, 0, -hl}, {0, h, -hl}, dark);
    b.Triangle({-hw * 0.35f, 0.01f, hl + 0.01f}, {hw * 0.35f, 0.01f, hl + 0.01f}, {0, h * 0.7f, hl + 0.01f},
               {0.06f, 0.05f, 0.04f, 1});
    b.Cylinder({0, h * 0.5f, hl + 0.05f}, 0.06f, h, 1, kWood);
    b.Cylinder({0, h * 0.5f, -hl - 0.05f}, 0.06f, h, 1, kWood);
    b.Box({0, h + 0.02f, 0}, {0.06f, 0.06f, s.z + 0.1f}, Shade(canvas, 0.6f));
    return b.mesh;
}

MeshData Pump(Vec3 s) {
    Builder b;
    const Color paint = Paint();
    b.Box({0, 0.08f, 0}, {s.x * 1.1f, 0.16f, s.z * 1.1f}, {0.5f, 0.5f, 0.5f, 1});
    b.Box({0, s.y * 0.45f, 0}, {s.x * 0.85f, s.y * 0.75f, s.z * 0.8f}, paint);
    b.Box({0, s.y * 0.9f, 0}, {s.x, s.y * 0.2f, s.z}, {0.92f, 0.92f, 0.9f, 1});
    b.Box({0, s.y * 0.62f, s.z * 0.41f}, {s.x * 0.6f, s.y * 0.16f, 0.03f}, {0.05f, 0.08f, 0.07f, 1});
    b.Box({s.x * 0.47f, s.y * 0.5f, 0}, {0.08f, 0.22f, 0.12f}, kGunMetal);   // nozzle holster
    b.Cylinder({s.x * 0.5f, s.y * 0.3f, 0.05f}, 0.05f, s.y * 0.4f, 1, kTyre); // hose
    return b.mesh;
}

MeshData Crate(Vec3 s) {
    Builder b;
    const Color board{0.55f, 0.38f, 0.2f, 1}, frame{0.36f, 0.23f, 0.11f, 1};
    b.Box({0, s.y * 0.5f, 0}, s * 0.94f, board);
    const float t = std::min(s.x, s.z) * 0.1f;
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) b.Box({x * (s.x - t) * 0.5f, s.y * 0.5f, z * (s.z - t) * 0.5f}, {t, s.y, t}, frame);
    for (float y : {t * 0.5f, s.y - t * 0.5f}) {
        for (float z : {-1.0f, 1.0f}) b.Box({0, y, z * (s.z - t) * 0.5f}, {s.x, t, t}, frame);
        for (float x : {-1.0f, 1.0f}) b.Box({x * (s.x - t) * 0.5f, y, 0}, {t, t, s.z}, frame);
    }
    // A diagonal brace on the front and back.
    const float diag = std::atan2(s.y, s.x) * 57.2958f;
    for (float z : {-1.0f, 1.0f}) {
        glm::mat4 m = glm::translate(glm::mat4(1), {0, s.y * 0.5f, z * s.z * 0.48f});
        m = glm::rotate(m, glm::radians(diag), {0, 0, 1});
        AppendMesh(b.mesh, BuildMesh(dw::MeshShape::Box, 4), glm::scale(m, {std::hypot(s.x, s.y) * 0.9f, t, t * 0.6f}), frame);
    }
    return b.mesh;
}

MeshData Barrier(Vec3 s) {
    Builder b;
    const Color concrete = Paint();
    b.Box({0, s.y * 0.14f, 0}, {s.x, s.y * 0.28f, s.z}, concrete);
    b.Box({0, s.y * 0.45f, 0}, {s.x, s.y * 0.34f, s.z * 0.62f}, Shade(concrete, 1.05f));
    b.Box({0, s.y * 0.82f, 0}, {s.x, s.y * 0.36f, s.z * 0.42f}, Shade(concrete, 1.1f));
    // Reflective bands.
    for (float x : {-0.3f, 0.3f})
        b.Box({x * s.x, s.y * 0.82f, 0}, {s.x * 0.14f, s.y * 0.2f, s.z * 0.44f}, {0.95f, 0.45f, 0.08f, 1});
    return b.mesh;
}

MeshData Dumpster(Vec3 s) {
    Builder b;
    const Color paint = Paint();
    b.Box({0, s.y * 0.5f, 0}, {s.x, s.y * 0.8f, s.z}, paint);
    b.Box({0, s.y * 0.93f, -0.05f}, {s.x * 1.02f, 0.08f, s.z * 1.04f}, Shade(paint, 0.55f), 0, -5);
    for (float x : {-0.4f, 0.4f})
        for (float z : {-0.38f, 0.38f}) b.Cylinder({x * s.x, 0.1f, z * s.z}, 0.2f, 0.1f, 0, kTyre);
    b.Box({0, s.y * 0.62f, s.z * 0.51f}, {s.x * 0.9f, 0.06f, 0.04f}, Shade(paint, 0.7f));
    return b.mesh;
}

MeshData LampPost(Vec3 s) {
    Builder b;
    const Color pole{0.28f, 0.3f, 0.32f, 1};
    b.Box({0, 0.2f, 0}, {0.45f, 0.4f, 0.45f}, {0.45f, 0.45f, 0.45f, 1});
    b.Cylinder({0, s.y * 0.5f, 0}, std::max(0.16f, s.x * 0.6f), s.y, 1, pole);
    b.Cylinder({0, s.y + 0.02f, 0}, 0.6f, 0.1f, 1, pole);  // the shade over the light
    return b.mesh;
}

MeshData FirePit(Vec3 s) {
    Builder b;
    const float r = s.x * 0.45f;
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / 10;
        const float k = 0.8f + 0.3f * std::sin(static_cast<float>(i) * 2.3f);
        b.Sphere({r * std::sin(a), 0.14f, r * std::cos(a)}, {0.5f * k, 0.34f * k, 0.45f * k},
                 {0.42f + 0.05f * k, 0.41f, 0.4f, 1});
    }
    for (int i = 0; i < 3; ++i) {
        glm::mat4 m = glm::translate(glm::mat4(1), {0, 0.12f, 0});
        m = glm::rotate(m, glm::radians(60.0f * static_cast<float>(i)), {0, 1, 0});
        m = glm::rotate(m, glm::radians(90.0f), {0, 0, 1});
        AppendMesh(b.mesh, BuildMesh(dw::MeshShape::Cylinder, 8), glm::scale(m, {0.18f, r * 1.3f, 0.18f}),
                   {0.16f, 0.1f, 0.06f, 1});
    }
    return b.mesh;
}

MeshData Log(Vec3 s) {
    Builder b;
    // Lying along its longest ground extent.
    const bool alongX = s.x >= s.z;
    const float length = std::max(s.x, s.z), d = std::max(0.3f, std::min({s.x, s.y * 1.6f, s.z}));
    b.Cylinder({0, d * 0.5f, 0}, d, length, alongX ? 0 : 2, {0.33f, 0.22f, 0.12f, 1});
    for (float e : {-0.5f, 0.5f}) {
        const Vec3 at = alongX ? Vec3(e * length, d * 0.5f, 0) : Vec3(0, d * 0.5f, e * length);
        b.Cylinder(at, d * 0.86f, 0.03f, alongX ? 0 : 2, {0.7f, 0.55f, 0.35f, 1});
    }
    return b.mesh;
}

MeshData Pillar(Vec3 s) {
    Builder b;
    const Color paint = Paint();
    b.Box({0, s.y * 0.5f, 0}, {s.x, s.y, s.z}, paint);
    b.Box({0, 0.5f, 0}, {s.x * 1.2f, 1.0f, s.z * 1.2f}, {0.85f, 0.12f, 0.1f, 1});
    b.Box({0, 0.1f, 0}, {s.x * 1.3f, 0.2f, s.z * 1.3f}, {0.4f, 0.4f, 0.4f, 1});
    return b.mesh;
}

}  // namespace

void AppendMesh(MeshData& into, const MeshData& part, const glm::mat4& m, Color c) {
    const glm::mat3 normals = glm::inverseTranspose(glm::mat3(m));
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    const uint32_t base = static_cast<uint32_t>(into.vertices.size());
    // A negative alpha marks paint: the drawn colour, shaded by the rgb.
    const float paint = c.a < 0 ? 1.0f : 0.0f;
    for (const MeshVertex& v : part.vertices)
        into.vertices.push_back({Vec3(m * glm::vec4(v.position, 1)), glm::normalize(normals * v.normal),
                                 v.color * Vec3(c.r, c.g, c.b), paint});
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const uint32_t a = part.indices[i], b = part.indices[i + 1], d = part.indices[i + 2];
        if (mirrored) into.indices.insert(into.indices.end(), {base + a, base + d, base + b});
        else into.indices.insert(into.indices.end(), {base + a, base + b, base + d});
    }
}

std::optional<Prop> PropForName(std::string_view name) {
    auto starts = [name](std::string_view p) { return name.substr(0, p.size()) == p; };
    if (starts("Car")) return Prop::Car;
    if (starts("Tent")) return Prop::Tent;
    if (starts("Pump ") && !starts("Pump Island")) return Prop::Pump;
    if (starts("Crate") || starts("Top Crate")) return Prop::Crate;
    if (starts("Barrier")) return Prop::Barrier;
    if (starts("Dumpster")) return Prop::Dumpster;
    if (starts("Lamp Post")) return Prop::LampPost;
    if (starts("Fire Pit")) return Prop::FirePit;
    if (starts("Log Seat") || starts("Fallen Log")) return Prop::Log;
    if (starts("Pillar")) return Prop::Pillar;
    return std::nullopt;
}

MeshData BuildProp(Prop prop, Vec3 size) {
    switch (prop) {
        case Prop::Car: return Car(size);
        case Prop::Tent: return Tent(size);
        case Prop::Pump: return Pump(size);
        case Prop::Crate: return Crate(size);
        case Prop::Barrier: return Barrier(size);
        case Prop::Dumpster: return Dumpster(size);
        case Prop::LampPost: return LampPost(size);
        case Prop::FirePit: return FirePit(size);
        case Prop::Log: return Log(size);
        case Prop::Pillar: return Pillar(size);
    }
    return Crate(size);
}

MeshData BuildWeapon(int slot) {
    Builder b;
    switch (slot) {
        case 1:  // assault rifle
            b.Box({0, 0.02f, 0.1f}, {0.07f, 0.11f, 0.5f}, kGunMetal);
            b.Cylinder({0, 0.04f, 0.48f}, 0.035f, 0.3f, 2, kSteel);
            b.Box({0, -0.09f, 0.15f}, {0.05f, 0.17f, 0.08f}, kGunMetal, 0, 12);
            b.Box({0, -0.06f, -0.02f}, {0.05f, 0.12f, 0.06f}, kGunMetal, 0, -15);
            b.Box({0, 0.0f, -0.24f}, {0.06f, 0.1f, 0.22f}, {0.24f, 0.2f, 0.16f, 1});
            b.Box({0, 0.1f, 0.12f}, {0.03f, 0.04f, 0.16f}, kSteel);
            break;
        case 2:  // marksman rifle
            b.Box({0, 0.02f, 0.1f}, {0.06f, 0.09f, 0.5f}, kWood);
            b.Cylinder({0, 0.04f, 0.55f}, 0.03f, 0.5f, 2, kGunMetal);
            b.Cylinder({0, 0.12f, 0.15f}, 0.06f, 0.3f, 2, kGunMetal);
            b.Box({0, -0.01f, -0.25f}, {0.06f, 0.13f, 0.28f}, kWood);
            b.Box({0, -0.06f, 0.0f}, {0.04f, 0.1f, 0.05f}, kGunMetal, 0, -15);
            break;
        case 3:  // shotgun
            b.Box({0, 0.02f, 0.05f}, {0.07f, 0.1f, 0.3f}, kGunMetal);
            b.Cylinder({-0.018f, 0.04f, 0.4f}, 0.035f, 0.5f, 2, kSteel);
            b.Cylinder({0.018f, 0.04f, 0.4f}, 0.035f, 0.5f, 2, kSteel);
            b.Box({0, -0.01f, 0.32f}, {0.07f, 0.06f, 0.18f}, kWood);
            b.Box({0, -0.03f, -0.24f}, {0.06f, 0.12f, 0.3f}, kWood, 0, 8);
            break;
        case 4:  // heavy machine gun
            b.Box({0, 0.03f, 0.1f}, {0.12f, 0.15f, 0.55f}, kSteel);
            b.Cylinder({0, 0.05f, 0.6f}, 0.06f, 0.5f, 2, kGunMetal);
            b.Cylinder({0, 0.05f, 0.6f}, 0.09f, 0.2f, 2, kGunMetal);
            b.Cylinder({0.0f, -0.1f, 0.12f}, 0.2f, 0.1f, 0, {0.3f, 0.32f, 0.2f, 1});
            b.Box({0, 0.14f, 0.1f}, {0.03f, 0.06f, 0.2f}, kGunMetal);
            b.Box({0, -0.02f, -0.24f}, {0.08f, 0.12f, 0.2f}, kGunMetal);
            break;
        case 5:  // flamethrower
            b.Box({0, 0.02f, 0.1f}, {0.1f, 0.12f, 0.4f}, {0.55f, 0.12f, 0.08f, 1});
            b.Cylinder({0, 0.04f, 0.5f}, 0.05f, 0.45f, 2, kSteel);
            b.Cylinder({0, 0.04f, 0.72f}, 0.08f, 0.06f, 2, kGunMetal);
            b.Cylinder({0, -0.12f, 0.12f}, 0.13f, 0.4f, 2, {0.75f, 0.6f, 0.1f, 1});
            b.Box({0, -0.07f, -0.06f}, {0.05f, 0.12f, 0.06f}, kGunMetal, 0, -15);
            break;
        case 6:  // submachine gun
            b.Box({0, 0.02f, 0.08f}, {0.07f, 0.11f, 0.34f}, kGunMetal);
            b.Cylinder({0, 0.04f, 0.32f}, 0.04f, 0.16f, 2, kSteel);
            b.Box({0, -0.14f, 0.12f}, {0.045f, 0.22f, 0.06f}, kGunMetal);
            b.Box({0, -0.06f, -0.04f}, {0.05f, 0.12f, 0.06f}, kGunMetal, 0, -15);
            break;
        case 7:  // rocket launcher
            b.Cylinder({0, 0.06f, 0.2f}, 0.16f, 1.05f, 2, {0.3f, 0.36f, 0.2f, 1});
            b.Cylinder({0, 0.06f, 0.74f}, 0.19f, 0.1f, 2, kGunMetal);
            b.Cone({0, 0.06f, 0.8f}, 0.11f, 0.14f, 2, {0.6f, 0.2f, 0.12f, 1});
            b.Box({0, 0.17f, 0.3f}, {0.05f, 0.07f, 0.14f}, kGunMetal);
            b.Box({0, -0.07f, 0.05f}, {0.05f, 0.12f, 0.06f}, kGunMetal, 0, -10);
            break;
        case 8:  // frenzy gun: a dark gun whose core glows through slots along it and at the muzzle
            b.Box({0, 0.02f, 0.12f}, {0.1f, 0.1f, 0.46f}, kGunMetal);
            b.Box({0, 0.075f, 0.13f}, {0.045f, 0.014f, 0.38f}, Paint(1.1f));
            for (float side : {-1.0f, 1.0f}) b.Box({side * 0.052f, 0.02f, 0.13f}, {0.008f, 0.035f, 0.36f}, Paint(0.9f));
            b.Cylinder({0, 0.03f, 0.42f}, 0.05f, 0.18f, 2, kSteel);
            b.Cylinder({0, 0.03f, 0.52f}, 0.075f, 0.04f, 2, Paint(1.2f));
            b.Box({0, -0.08f, -0.02f}, {0.05f, 0.12f, 0.06f}, kGunMetal, 0, -15);
            b.Box({0, 0.0f, -0.2f}, {0.06f, 0.09f, 0.14f}, kGunMetal);
            break;
        default:  // pistol
            b.Box({0, 0.02f, 0.1f}, {0.07f, 0.08f, 0.3f}, kGunMetal);
            b.Box({0, -0.08f, 0.0f}, {0.06f, 0.14f, 0.08f}, {0.2f, 0.17f, 0.14f, 1}, 0, -12);
            b.Cylinder({0, 0.02f, 0.26f}, 0.03f, 0.06f, 2, kSteel);
            break;
    }
    return b.mesh;
}
