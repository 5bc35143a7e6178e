// The sculpted figures: every mesh the looks can ask for is closed, wound outward, bound to real
// bones of its skeleton and the size of the figure it dresses; skinning carries worn pieces
// exactly as the rigid parts moved, and bends the body smoothly at its joints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/ActorLooks.h"
#include "app/render/FigureBatch.h"
#include "app/render/FigureMesh.h"

namespace {

struct Named {
    std::string name;
    Figure figure;
};

// Every shape a match can show: each zombie kind in each of its shapes, each character.
std::vector<Named> AllFigures() {
    std::vector<Named> all;
    const ZombieType kinds[] = {ZombieType::Normal, ZombieType::Hulk, ZombieType::Tank, ZombieType::Infected,
                                ZombieType::Crawling};
    for (ZombieType kind : kinds)
        for (uint32_t seed = 0; seed < kZombieShapes; ++seed)
            all.push_back({"zombie " + std::to_string(static_cast<int>(kind)) + " shape " + std::to_string(seed),
                           ZombieFigure(kind, seed)});
    for (int head = 0; head < kHeadVariants; ++head)
        for (int body = 0; body < kBodyVariants; ++body)
            all.push_back({"character " + std::to_string(head) + "/" + std::to_string(body),
                           CharacterFigure(head, {0.8f, 0.2f, 0.2f, 1}, body, {0.2f, 0.3f, 0.8f, 1}, {0.3f, 0.3f, 0.3f, 1})});
    return all;
}

size_t PieceEnd(const SkinnedMesh& m, size_t piece) {
    return piece + 1 < m.pieceStarts.size() ? m.pieceStarts[piece + 1] : m.indices.size();
}

// The rigid parts' box of a figure in its rest pose.
std::pair<dw::Vec3, dw::Vec3> PartsBox(const Figure& f) {
    std::vector<glm::mat4> parts;
    PoseFigure(f, Pose{}, parts);
    dw::Vec3 low(1e9f), high(-1e9f);
    for (const glm::mat4& p : parts)
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) {
                    const dw::Vec3 c(p * glm::vec4(x, y, z, 1));
                    low = glm::min(low, c), high = glm::max(high, c);
                }
    return {low, high};
}

// The figure without what is sculpted over its body.
Figure Undressed(Figure f) {
    f.build.headwear = Headwear::None, f.build.pack = false;
    return f;
}

bool Adjacent(int a, int b) { return a == b || ParentOf(static_cast<Bone>(a)) == b || ParentOf(static_cast<Bone>(b)) == a; }

TEST(FigureMeshTest, EveryFigureIsClosedWoundOutwardAndBoundToItsSkeleton) {
    for (const Named& n : AllFigures()) {
        SCOPED_TRACE(n.name);
        const SkinnedMesh m = SculptFigure(n.figure);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The body's lofts, then one piece per part worn on it.
        size_t lofts = n.figure.build.shins < 1 ? 6 : 8;  // torso, head, arms, legs, and shoes on whole legs
        // Head gear (a hat with a peak is two), a pack with its two straps and the buckle across them.
        constexpr size_t kHeadwearLofts[] = {0, 1, 2, 1, 2};
        lofts += kHeadwearLofts[static_cast<size_t>(n.figure.build.headwear)] + (n.figure.build.pack ? 4 : 0);
        EXPECT_EQ(m.pieceStarts.size(), lofts + n.figure.parts.size() - n.figure.bodyParts);
        for (const SkinVertex& v : m.vertices) {
            ASSERT_LT(v.bones[0], kBoneCount);
            ASSERT_LT(v.bones[1], kBoneCount);
            ASSERT_GE(v.weight, 0.0f);
            ASSERT_LE(v.weight, 1.0f);
            // A blend is between a bone and its parent: the flesh round one joint.
            if (v.weight < 1) {
                EXPECT_TRUE(Adjacent(v.bones[0], v.bones[1])) << int(v.bones[0]) << " " << int(v.bones[1]);
            }
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        }
        for (size_t piece = 0; piece < m.pieceStarts.size(); ++piece) {
            // Each edge of a piece is met once each way: closed, and wound the same way round.
            std::map<std::pair<uint32_t, uint32_t>, int> edges;
            double volume = 0;
            int facingIn = 0;
            for (size_t i = m.pieceStarts[piece]; i < PieceEnd(m, piece); i += 3) {
                const uint32_t t[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
                for (int e = 0; e < 3; ++e) ++edges[{t[e], t[(e + 1) % 3]}];
                const dw::Vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position, c = m.vertices[t[2]].position;
                volume += glm::dot(a, glm::cross(b, c)) / 6;
                const dw::Vec3 face = glm::cross(b - a, c - a);
                const dw::Vec3 normals = m.vertices[t[0]].normal + m.vertices[t[1]].normal + m.vertices[t[2]].normal;
                if (glm::length(face) > 1e-9f && glm::dot(face, normals) <= 0) ++facingIn;
            }
            for (const auto& [edge, count] : edges) {
                ASSERT_EQ(count, 1) << "piece " << piece << " edge " << edge.first << "-" << edge.second;
                ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "piece " << piece << " is open";
            }
            EXPECT_GT(volume, 0) << "piece " << piece << " is inside out";
            EXPECT_EQ(facingIn, 0) << "piece " << piece;
        }
    }
}

TEST(FigureMeshTest, TheSculptFillsTheRigidFiguresBoxAndNoMore) {
    for (const Named& n : AllFigures()) {
        SCOPED_TRACE(n.name);
        // The body and its rigid parts; the gear sculpted over them is held to the box below.
        const auto [low, high] = PartsBox(n.figure);
        dw::Vec3 mlow(1e9f), mhigh(-1e9f);
        for (const SkinVertex& v : SculptFigure(Undressed(n.figure)).vertices) mlow = glm::min(mlow, v.position), mhigh = glm::max(mhigh, v.position);
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(mlow[a], low[a] - 0.05f) << "axis " << a;
            EXPECT_LE(mhigh[a], high[a] + 0.05f) << "axis " << a;
            EXPECT_GT(mhigh[a] - mlow[a], 0.8f * (high[a] - low[a])) << "axis " << a;
        }
        if (n.figure.build.shins >= 1) {
            EXPECT_NEAR(mlow.y, 0.0f, 0.03f) << "standing on the ground";
        }
    }
}

TEST(FigureMeshTest, SkinningCarriesWornPiecesLikeTheirRigidPartsAndBendsJointsSmoothly) {
    const Figure f = CharacterFigure(1, {0.8f, 0.2f, 0.2f, 1}, 3, {0.2f, 0.3f, 0.8f, 1}, {0.3f, 0.3f, 0.3f, 1});
    const SkinnedMesh m = SculptFigure(f);
    std::vector<glm::mat4> rest;
    PoseFigure(f, Pose{}, rest);
    // Mid-stride, shooting, and thrown down dead (the whole body turned about its pivot).
    for (const Pose& pose : {ClipPose(Gait::Armed, "Walk", 0.3f, 0), ClipPose(Gait::Armed, "Shoot", 0.5f, 0),
                             ClipPose(Gait::Armed, "Death2", 0.6f, 0)}) {
        std::vector<glm::mat4> posed;
        PoseFigure(f, pose, posed);
        std::array<glm::mat4, kBoneCount> skin;
        SkinMatrices(f, pose, skin);
        const size_t firstWorn = m.pieceStarts.size() - (f.parts.size() - f.bodyParts);
        for (size_t piece = firstWorn; piece < m.pieceStarts.size(); ++piece) {
            const size_t part = f.bodyParts + (piece - firstWorn);
            const glm::mat4 unit = glm::inverse(rest[part]);
            for (size_t i = m.pieceStarts[piece]; i < PieceEnd(m, piece); ++i) {
                const SkinVertex& v = m.vertices[m.indices[i]];
                ASSERT_EQ(v.weight, 1.0f);
                const dw::Vec3 rigid(posed[part] * unit * glm::vec4(v.position, 1));
                ASSERT_LT(glm::length(SkinPoint(v, skin) - rigid), 1e-4f) << "part " << part;
            }
        }
        // Where the flesh is bound to one bone alone it follows that bone exactly.
        for (const SkinVertex& v : m.vertices) {
            if (v.weight < 1) continue;
            const glm::mat4 bone = BoneMatrix(f, pose, static_cast<Bone>(v.bones[0]));
            const glm::mat4 atRest = BoneMatrix(f, Pose{}, static_cast<Bone>(v.bones[0]));
            ASSERT_LT(glm::length(SkinPoint(v, skin) - dw::Vec3(bone * glm::inverse(atRest) * glm::vec4(v.position, 1))), 1e-4f);
        }
    }
    // An elbow bent far keeps its flesh: the ring at the joint stays about as wide as at rest
    // rather than folding through itself.
    Pose bent;
    bent[Bone::ForearmR] = {110, 0, 0};
    std::array<glm::mat4, kBoneCount> skin;
    SkinMatrices(f, bent, skin);
    float restSpan = 0, bentSpan = 0;
    std::vector<dw::Vec3> ringAtRest, ringBent;
    for (const SkinVertex& v : m.vertices)
        if (v.bones[0] == static_cast<uint8_t>(Bone::UpperArmR) && v.bones[1] == static_cast<uint8_t>(Bone::ForearmR) &&
            std::abs(v.weight - 0.5f) < 1e-3f) {
            ringAtRest.push_back(v.position);
            ringBent.push_back(SkinPoint(v, skin));
        }
    ASSERT_GE(ringAtRest.size(), 6u);
    for (size_t i = 0; i < ringAtRest.size(); ++i)
        for (size_t j = 0; j < ringAtRest.size(); ++j) {
            restSpan = std::max(restSpan, glm::length(ringAtRest[i] - ringAtRest[j]));
            bentSpan = std::max(bentSpan, glm::length(ringBent[i] - ringBent[j]));
        }
    EXPECT_GT(bentSpan, 0.6f * restSpan);
}

// The sculpted head gear and pack: on their bone alone, sitting over the head and the back, in
// the accent colour, and the coarse cut of a character no dearer than its rigid gear was.
TEST(FigureMeshTest, WornPiecesSitOnTheirBoneAndTheCoarseCharacterStaysCheap) {
    for (int head = 0; head < kHeadVariants; ++head)
        for (int body = 0; body < kBodyVariants; ++body) {
            SCOPED_TRACE(std::to_string(head) + "/" + std::to_string(body));
            Figure f = CharacterFigure(head, {0.8f, 0.2f, 0.2f, 1}, body, {0.2f, 0.3f, 0.8f, 1}, {0.3f, 0.3f, 0.3f, 1});
            ASSERT_NE(f.build.headwear, Headwear::None);
            ASSERT_TRUE(f.build.pack);
            const SkinnedMesh dressed = SculptFigure(f);
            const SkinnedMesh plain = SculptFigure(Undressed(f));
            const auto [low, high] = PartsBox(f);
            const std::array<dw::Vec3, kBoneCount> rest = RestJoints(f);
            // The gear's lofts follow the body's and come before the rigid parts.
            const size_t first = 8, gear = dressed.pieceStarts.size() - plain.pieceStarts.size();
            ASSERT_GE(gear, 4u);
            float top = -1e9f, bareTop = -1e9f, backmost = 1e9f, bareBack = 1e9f;
            bool accent = false;
            for (const SkinVertex& v : plain.vertices) bareTop = std::max(bareTop, v.position.y), bareBack = std::min(bareBack, v.position.z);
            for (size_t piece = first; piece < first + gear; ++piece)
                for (size_t i = dressed.pieceStarts[piece]; i < PieceEnd(dressed, piece); ++i) {
                    const SkinVertex& v = dressed.vertices[dressed.indices[i]];
                    ASSERT_EQ(v.weight, 1.0f);
                    const Bone bone = static_cast<Bone>(v.bones[0]);
                    ASSERT_TRUE(bone == Bone::Head || bone == Bone::Torso) << int(v.bones[0]);
                    if (bone == Bone::Head) {
                        EXPECT_GT(v.position.y, rest[static_cast<size_t>(Bone::Head)].y - 0.12f) << "head gear hangs below the shoulders";
                    } else {
                        EXPECT_GT(v.position.y, rest[static_cast<size_t>(Bone::Pelvis)].y) << "the pack sits on the back";
                    }
                    // Within the body's box, give or take the gear's own thickness.
                    for (int a = 0; a < 3; ++a) {
                        ASSERT_GE(v.position[a], low[a] - 0.15f) << "axis " << a;
                        ASSERT_LE(v.position[a], high[a] + 0.15f) << "axis " << a;
                    }
                    top = std::max(top, v.position.y), backmost = std::min(backmost, v.position.z);
                    accent = accent || v.slot == Slot::Accent;
                }
            EXPECT_GT(top, bareTop + 0.01f) << "the gear adds to the head's outline";
            EXPECT_LT(backmost, bareBack - 0.005f) << "the pack stands out from the back";
            EXPECT_TRUE(accent);
            // The pack's straps run up the chest in the accent colour in both cuts, so the
            // character shows it from the front as well as on its back.
            const SkinnedMesh coarse = SculptFigure(f, FigureDetail::Coarse);
            const float chest = rest[static_cast<size_t>(Bone::Torso)].y;
            for (const SkinnedMesh* cut : {&dressed, &coarse}) {
                const bool strapsInFront = std::any_of(cut->vertices.begin(), cut->vertices.end(), [&](const SkinVertex& v) {
                    return v.slot == Slot::Accent && v.position.z > 0.1f && v.position.y > chest && std::abs(v.position.x) > 0.1f;
                });
                EXPECT_TRUE(strapsInFront) << (cut == &coarse ? "coarse" : "fine");
            }
            // The rigid gear cost 434 to 476 triangles by variant at the lowest quality; the
            // sculpted gear with its straps stays within a tenth more than that.
            EXPECT_LE(coarse.indices.size() / 3, 524u);
            EXPECT_LT(coarse.indices.size(), dressed.indices.size() / 2 + 60);
        }
}

TEST(FigureMeshTest, ShapesAreSharedByKindAndVariantAndTheCrawlerHasNoShoes) {
    std::set<uint64_t> shapes;
    for (uint32_t seed = 0; seed < 30; ++seed) shapes.insert(ZombieFigure(ZombieType::Normal, seed).shape);
    EXPECT_EQ(shapes.size(), kZombieShapes);
    EXPECT_NE(ZombieFigure(ZombieType::Normal, 0).shape, ZombieFigure(ZombieType::Infected, 0).shape);
    // Two zombies of one shape are one mesh, whatever their colours.
    const Figure a = ZombieFigure(ZombieType::Tank, 4), b = ZombieFigure(ZombieType::Tank, 4 + kZombieShapes * 7);
    ASSERT_EQ(a.shape, b.shape);
    const SkinnedMesh ma = SculptFigure(a), mb = SculptFigure(b);
    ASSERT_EQ(ma.vertices.size(), mb.vertices.size());
    for (size_t i = 0; i < ma.vertices.size(); ++i) ASSERT_EQ(ma.vertices[i].position, mb.vertices[i].position);
    auto shoes = [](const SkinnedMesh& m) {
        return std::count_if(m.vertices.begin(), m.vertices.end(), [](const SkinVertex& v) { return v.slot == Slot::Shoes; });
    };
    EXPECT_GT(shoes(SculptFigure(ZombieFigure(ZombieType::Normal, 0))), 0);
    EXPECT_EQ(shoes(SculptFigure(ZombieFigure(ZombieType::Crawling, 0))), 0);
}

TEST(FigureMeshTest, FigureShapesGiveOneMeshAShapeEvenToFiguresThatNameNone) {
    FigureShapes shapes;
    const int normal = shapes.Key(ZombieFigure(ZombieType::Normal, 1));
    EXPECT_EQ(shapes.Key(ZombieFigure(ZombieType::Normal, 1 + kZombieShapes)), normal);
    EXPECT_NE(shapes.Key(ZombieFigure(ZombieType::Hulk, 1)), normal);
    // A figure made afresh every frame with no shape named is still one mesh, not one a frame.
    Build lean;
    lean.width = 0.8f;
    const int plain = shapes.Key(HumanFigure({}));
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(shapes.Key(HumanFigure({})), plain);
    EXPECT_NE(shapes.Key(HumanFigure(lean)), plain);
    EXPECT_EQ(shapes.size(), 4u);
    EXPECT_FALSE(shapes.Build(plain, FigureDetail::Coarse).vertices.empty());
    EXPECT_TRUE(shapes.Build(99, FigureDetail::Fine).vertices.empty()) << "an unknown key builds nothing";
}

}  // namespace
