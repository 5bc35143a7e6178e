#include "app/render/Renderer3DMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

uint32_t AddVertex(MeshData& m, dw::Vec3 p, dw::Vec3 n) {
    m.vertices.push_back({p, glm::normalize(n)});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat quad with corners in counter-clockwise order seen from outside.
void AddQuad(MeshData& m, dw::Vec3 a, dw::Vec3 b, dw::Vec3 c, dw::Vec3 d) {
    const dw::Vec3 n = glm::cross(b - a, c - a);
    uint32_t i = AddVertex(m, a, n);
    AddVertex(m, b, n);
    AddVertex(m, c, n);
    AddVertex(m, d, n);
    AddTriangle(m, i, i + 1, i + 2);
    AddTriangle(m, i, i + 2, i + 3);
}

// A point on the circle of radius r at angle a, in x-z; angles grow from +z toward +x.
dw::Vec3 Ring(float a, float r, float y) { return {r * std::sin(a), y, r * std::cos(a)}; }

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});        // +x
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});    // -x
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});        // +y
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});    // -y
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});        // +z
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});    // -z
    return m;
}

MeshData Plane() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
    return m;
}

// A disc at height y facing up (+1) or down (-1).
void AddDisc(MeshData& m, float y, float r, int segments, float facing) {
    const dw::Vec3 n(0, facing, 0);
    uint32_t centre = AddVertex(m, {0, y, 0}, n);
    for (int i = 0; i < segments; ++i) AddVertex(m, Ring(kTau * i / segments, r, y), n);
    for (int i = 0; i < segments; ++i) {
        uint32_t a = centre + 1 + static_cast<uint32_t>(i);
        uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
        // From +z toward +x is counter-clockwise about +y.
        if (facing > 0) AddTriangle(m, centre, a, b);
        else AddTriangle(m, centre, b, a);
    }
}

// Rows of rings from bottom to top, each ring given by its height, radius and the normal's
// (radial, vertical) direction; neighbouring rings are joined by quads. Seam vertices repeat so
// that every ring has segments + 1 vertices.
struct RingRow {
    float y, r;
    float nr, ny;
};

void AddLathe(MeshData& m, const std::vector<RingRow>& rows, int segments) {
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    const uint32_t perRing = static_cast<uint32_t>(segments + 1);
    for (const RingRow& row : rows)
        for (int i = 0; i <= segments; ++i) {
            float a = kTau * i / segments;
            dw::Vec3 radial(std::sin(a), 0, std::cos(a));
            AddVertex(m, Ring(a, row.r, row.y), radial * row.nr + dw::Vec3(0, row.ny, 0));
        }
    for (uint32_t r = 0; r + 1 < rows.size(); ++r)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            uint32_t a = first + r * perRing + i;  // lower ring
            uint32_t b = a + 1;
            uint32_t c = a + perRing;  // upper ring
            uint32_t d = c + 1;
            // Skip the triangles that collapse at a pole (radius 0 rows).
            if (rows[r].r > 0) AddTriangle(m, a, b, c);
            if (rows[r + 1].r > 0) AddTriangle(m, b, d, c);
        }
}

MeshData Sphere(int segments) {
    MeshData m;
    const int stacks = std::max(2, segments / 2);
    std::vector<RingRow> rows;
    for (int s = 0; s <= stacks; ++s) {
        float phi = std::numbers::pi_v<float> * s / stacks;  // 0 at the bottom pole
        float ny = -std::cos(phi);
        float nr = std::sin(phi);
        rows.push_back({0.5f * ny, 0.5f * nr, nr, ny});
    }
    rows.front().r = 0;
    rows.back().r = 0;
    AddLathe(m, rows, segments);
    return m;
}

MeshData Cylinder(int segments) {
    MeshData m;
    AddLathe(m, {{-0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
    AddDisc(m, 0.5f, 0.5f, segments, 1);
    AddDisc(m, -0.5f, 0.5f, segments, -1);
    return m;
}

MeshData Cone(int segments) {
    MeshData m;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const dw::Vec2 n = glm::normalize(dw::Vec2(1, 0.5f));
    AddLathe(m, {{-0.5f, 0.5f, n.x, n.y}, {0.5f, 0, n.x, n.y}}, segments);
    AddDisc(m, -0.5f, 0.5f, segments, -1);
    return m;
}

}  // namespace

MeshData BuildCapsule(float height, int segments) {
    height = std::max(1.0f, height);
    MeshData m;
    const int half = std::max(1, segments / 4);  // rings per hemisphere
    const float cap = height * 0.5f - 0.5f;      // height of the hemispheres' centres
    std::vector<RingRow> rows;
    for (int s = 0; s <= half; ++s) {
        float phi = 0.5f * std::numbers::pi_v<float> * s / half;
        rows.push_back({-cap - 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi),
                        -std::cos(phi)});
    }
    // At height 1 the two hemispheres meet: their shared ring is listed once.
    for (int s = cap > 1e-4f ? 0 : 1; s <= half; ++s) {
        float phi = 0.5f * std::numbers::pi_v<float> * s / half;
        rows.push_back({cap + 0.5f * std::sin(phi), 0.5f * std::cos(phi), std::cos(phi),
                        std::sin(phi)});
    }
    rows.front().r = 0;
    rows.back().r = 0;
    AddLathe(m, rows, segments);
    return m;
}

MeshData BuildMesh(dw::MeshShape shape, int segments) {
    segments = std::max(3, segments);
    switch (shape) {
        case dw::MeshShape::Box: return Box();
        case dw::MeshShape::Sphere: return Sphere(segments);
        case dw::MeshShape::Cylinder: return Cylinder(segments);
        case dw::MeshShape::Cone: return Cone(segments);
        case dw::MeshShape::Plane: return Plane();
        case dw::MeshShape::Capsule: return BuildCapsule(2, segments);
    }
    return Box();
}

float CapsuleRatio(dw::Vec3 size) {
    const float diameter = std::max(std::abs(size.x), 1e-4f);
    const float ratio = std::abs(size.y) / diameter;
    return std::max(1.0f, std::round(ratio * 10) / 10);
}

dw::Vec3 CapsuleScale(dw::Vec3 size) {
    return {size.x, size.y / CapsuleRatio(size), size.z};
}
