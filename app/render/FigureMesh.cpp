#include "app/render/FigureMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "app/render/FigureSculpt.h"
#include "app/render/Renderer3DMesh.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// Round pieces worn on the body: as the old parts were cut, and coarser for the lowest quality.
constexpr int kPieceSegments = 6, kCoarsePieceSegments = 5;

// |s|^p with the sign of s: p below 1 pushes a circle toward a square.
float Shaped(float s, float p) { return std::copysign(std::pow(std::abs(s), p), s); }

// Face normals summed into the vertices of one piece, then made unit; and the piece turned
// inside out if it was wound the wrong way (its signed volume must be positive).
void FinishPiece(SkinnedMesh& m, size_t firstVertex, size_t firstIndex) {
    double volume = 0;
    for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
        const dw::Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                       c = m.vertices[m.indices[i + 2]].position;
        volume += glm::dot(a, glm::cross(b, c));
    }
    if (volume < 0)
        for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    for (size_t v = firstVertex; v < m.vertices.size(); ++v) m.vertices[v].normal = dw::Vec3(0);
    for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
        SkinVertex& a = m.vertices[m.indices[i]];
        SkinVertex& b = m.vertices[m.indices[i + 1]];
        SkinVertex& c = m.vertices[m.indices[i + 2]];
        const dw::Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n, b.normal += n, c.normal += n;
    }
    for (size_t v = firstVertex; v < m.vertices.size(); ++v) {
        const float l = glm::length(m.vertices[v].normal);
        m.vertices[v].normal = l > 1e-9f ? m.vertices[v].normal / l : dw::Vec3(0, 1, 0);
    }
}

}  // namespace

void AddLoft(SkinnedMesh& m, const Loft& loft) {
    const size_t firstVertex = m.vertices.size(), firstIndex = m.indices.size();
    m.pieceStarts.push_back(static_cast<uint32_t>(firstIndex));
    const int n = loft.segments;
    const auto& rings = loft.rings;
    auto put = [&](dw::Vec3 p, const Ring& r, Slot slot) {
        SkinVertex v;
        v.position = p;
        v.bones[0] = r.bind.a, v.bones[1] = r.bind.b;
        v.weight = r.bind.w;
        v.slot = slot;
        m.vertices.push_back(v);
        return static_cast<uint32_t>(m.vertices.size() - 1);
    };
    const float power = 1;
    for (const Ring& r : rings) {
        const float p = power - 0.75f * r.square;
        for (int i = 0; i < n; ++i) {
            const float a = kTau * static_cast<float>(i) / static_cast<float>(n);
            const float su = Shaped(std::sin(a), p), sv = Shaped(std::cos(a), p);
            const float reach = sv >= 0 ? r.front : r.back;
            const dw::Vec3 at = loft.axis * r.at + loft.across * (r.centre.x + r.half * su) +
                                loft.depth * (r.centre.y + reach * sv);
            put(at, r, std::cos(a) > r.frontFrom ? r.frontSlot : r.slot);
        }
    }
    const auto ring = [&](size_t k, int i) { return static_cast<uint32_t>(firstVertex + k * static_cast<size_t>(n) + static_cast<size_t>((i + n) % n)); };
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = ring(k, i), b = ring(k, i + 1), c = ring(k + 1, i + 1), d = ring(k + 1, i);
            m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    // Each end closed by a fan about a point pushed out along the axis.
    for (int end = 0; end < 2; ++end) {
        const size_t k = end == 0 ? 0 : rings.size() - 1;
        const Ring& r = rings[k];
        const float dome = end == 0 ? -loft.domeStart : loft.domeEnd;
        const dw::Vec3 tip = loft.axis * (r.at + dome) + loft.across * r.centre.x + loft.depth * r.centre.y;
        const uint32_t centre = put(tip, r, r.capSlot.value_or(r.slot));
        for (int i = 0; i < n; ++i) {
            if (end == 0) m.indices.insert(m.indices.end(), {centre, ring(k, i + 1), ring(k, i)});
            else m.indices.insert(m.indices.end(), {centre, ring(k, i), ring(k, i + 1)});
        }
    }
    FinishPiece(m, firstVertex, firstIndex);
}

namespace {

// A part worn on the body, as the old rigid shapes cut it, placed where it sits at rest and
// bound to its bone alone. The unit shapes come with split faces; their positions are welded so
// that the piece is closed like the lofts.
void AddRigidPart(SkinnedMesh& m, const RigPart& part, const glm::mat4& rest, int segments) {
    const MeshData shape = part.mesh == dw::MeshShape::Capsule ? BuildCapsule(CapsuleRatio(part.size), segments)
                                                               : BuildMesh(part.mesh, segments);
    const size_t firstVertex = m.vertices.size(), firstIndex = m.indices.size();
    m.pieceStarts.push_back(static_cast<uint32_t>(firstIndex));
    const glm::mat3 normals = glm::inverseTranspose(glm::mat3(rest));
    std::vector<uint32_t> remap(shape.vertices.size());
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        const dw::Vec3 p = dw::Vec3(rest * glm::vec4(shape.vertices[i].position, 1));
        uint32_t found = static_cast<uint32_t>(m.vertices.size());
        for (size_t v = firstVertex; v < m.vertices.size(); ++v)
            if (glm::length(m.vertices[v].position - p) < 1e-5f) found = static_cast<uint32_t>(v);
        if (found == m.vertices.size()) {
            SkinVertex v;
            v.position = p;
            v.normal = glm::normalize(normals * shape.vertices[i].normal);
            v.bones[0] = v.bones[1] = static_cast<uint8_t>(part.bone);
            v.weight = 1;
            v.slot = part.slot;
            m.vertices.push_back(v);
        }
        remap[i] = found;
    }
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        const uint32_t a = remap[shape.indices[i]], b = remap[shape.indices[i + 1]], c = remap[shape.indices[i + 2]];
        if (a == b || b == c || a == c) continue;  // a pole's triangles collapse once welded
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // Boxes keep their flat faces' look through the welded normals only roughly; the figure's
    // pieces are small enough for that. A mirrored part turns its triangles back outward.
    if (glm::determinant(glm::mat3(rest)) < 0)
        for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
    FinishPiece(m, firstVertex, firstIndex);
}

}  // namespace

SkinnedMesh SculptFigure(const Figure& figure, FigureDetail detail) {
    SkinnedMesh m;
    SculptBody(figure, detail == FigureDetail::Coarse, m);
    std::vector<glm::mat4> rest;
    PoseFigure(figure, Pose{}, rest);
    const int segments = detail == FigureDetail::Coarse ? kCoarsePieceSegments : kPieceSegments;
    for (size_t i = figure.bodyParts; i < figure.parts.size(); ++i) {
        // Specks too small to see at the lowest quality are left off it, unless they glow.
        const RigPart& part = figure.parts[i];
        const bool speck = part.size.x < 0.05f && part.size.y < 0.05f && part.size.z < 0.05f;
        if (detail == FigureDetail::Coarse && speck && part.slot != Slot::Glow) continue;
        AddRigidPart(m, part, rest[i], segments);
    }
    return m;
}

std::array<dw::Vec3, kBoneCount> RestJoints(const Figure& figure) {
    std::array<dw::Vec3, kBoneCount> rest;
    for (int i = 0; i < kBoneCount; ++i) {
        const int parent = ParentOf(static_cast<Bone>(i));
        rest[static_cast<size_t>(i)] =
            figure.joints[static_cast<size_t>(i)] + (parent < 0 ? dw::Vec3(0) : rest[static_cast<size_t>(parent)]);
    }
    return rest;
}

void SkinMatrices(const Figure& figure, const Pose& pose, std::array<glm::mat4, kBoneCount>& out) {
    BoneMatrices(figure, pose, out);
    // A bone's matrix at rest is the move to its joint; its inverse the move back.
    const std::array<dw::Vec3, kBoneCount> rest = RestJoints(figure);
    for (size_t i = 0; i < out.size(); ++i) out[i] = glm::translate(out[i], -rest[i]);
}

dw::Vec3 SkinPoint(const SkinVertex& v, const std::array<glm::mat4, kBoneCount>& skin) {
    const glm::vec4 p(v.position, 1);
    return dw::Vec3(skin[v.bones[0]] * p) * v.weight + dw::Vec3(skin[v.bones[1]] * p) * (1 - v.weight);
}
