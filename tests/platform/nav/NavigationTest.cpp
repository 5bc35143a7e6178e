#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchPath.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSeparation.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace {

using dw::Vec3;

// Moves its object by position at a fixed velocity in every physics step, as the zombie's chase
// does, and records where each step found the object (after the previous step's constraint).
struct Pusher : dw::Component {
    Vec3 velocity{0};
    Vec3 lastSet{0};
    bool pushed = false;
    int deflected = 0;  // steps that found the object elsewhere than it was put
    std::vector<Vec3> path;
    void OnPhysicsStep() override {
        Vec3 p = object().position();
        if (pushed && p != lastSet) ++deflected;
        path.push_back(p);
        lastSet = p + velocity * engine().deltaTime();
        object().SetPosition(lastSet);
        pushed = true;
    }
};

// A 40 x 40 arena on y = 0 with a 2 x 2 x 2 box standing on the ground at (0, 1, 5).
struct Arena {
    dw::Engine e;
    dw::Scene& scene = e.CreateScene("Arena");
    dw::SceneObject* box = nullptr;
    dw::NavWorld& nav = *e.system<dw::NavWorld>();

    explicit Arena(float boxYaw = 0, bool bake = true) {
        auto* ground = e.CreateObject("Ground");
        ground->Add<dw::NavSurface>()->size = Vec3(40, 0, 40);
        box = e.CreateObject("Crate");
        box->SetPosition(Vec3(0, 1, 5));
        box->SetRotation(dw::Euler(Vec3(0, boxYaw, 0)));
        box->Add<dw::NavObstacle>()->size = Vec3(2, 2, 2);
        if (bake) {
            std::string error;
            EXPECT_TRUE(nav.Bake(scene, &error)) << error;
        }
    }
    bool InBox(Vec3 p) const {
        Vec3 l = box->InverseTransformPoint(Vec3(p.x, 1, p.z));
        return std::abs(l.x) < 1 && std::abs(l.z) < 1;
    }
    Pusher* Agent(Vec3 at, Vec3 velocity, bool enabled = true) {
        auto* o = e.CreateObject("Zombie");
        o->SetPosition(at);
        o->Add<dw::NavAgent>()->SetEnabled(enabled);
        auto* p = o->Add<Pusher>();
        p->velocity = velocity;
        return p;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) e.StepFrame(0.02f);
    }
};

TEST(NavigationBake, MeshComesFromSurfacesOnLoadAndGoesWithTheScene) {
    dw::Engine e;
    dw::Scene& scene = e.CreateScene("Arena");
    auto& nav = *e.system<dw::NavWorld>();
    e.CreateObject("Ground")->Add<dw::NavSurface>()->size = Vec3(20, 0, 20);
    EXPECT_FALSE(nav.HasMesh(scene));
    e.NotifySceneLoaded(scene);
    ASSERT_TRUE(nav.HasMesh(scene));
    EXPECT_GT(nav.PolygonCount(scene), 0);

    Vec3 q;
    ASSERT_TRUE(nav.NearestPoint(scene, Vec3(3, 0, -4), Vec3(1), q));
    EXPECT_FLOAT_EQ(q.x, 3);
    EXPECT_FLOAT_EQ(q.z, -4);
    EXPECT_NEAR(q.y, 0, 0.25f);  // the height is rounded to the voxel height
    // The edge of the ground is eroded by the agent radius, rounded up to whole cells.
    ASSERT_TRUE(nav.NearestPoint(scene, Vec3(12, 0, 0), Vec3(5), q));
    EXPECT_LE(q.x, 10 - nav.settings().agentRadius);
    EXPECT_GT(q.x, 10 - nav.settings().agentRadius - 3 * nav.settings().cellSize);

    e.UnloadScene(scene);
    EXPECT_EQ(nav.PolygonCount(scene), 0);
}

TEST(NavigationBake, SceneWithoutGroundHasNoMeshAndNoError) {
    dw::Engine e;
    dw::Scene& scene = e.CreateScene("Menu");
    e.CreateObject("Canvas");
    std::string error;
    EXPECT_TRUE(e.system<dw::NavWorld>()->Bake(scene, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(e.system<dw::NavWorld>()->HasMesh(scene));
}

TEST(NavigationBake, ObstacleFootprintIsCarvedOut) {
    Arena a;
    Vec3 q;
    ASSERT_TRUE(a.nav.NearestPoint(a.scene, Vec3(0.2f, 0, 5.1f), Vec3(3), q));
    EXPECT_FALSE(a.InBox(q));
    EXPECT_GT(std::abs(q.x) + std::abs(q.z - 5), 1.2f);  // kept at least about the agent radius off
}

// A bake kept on disk is read back as the same mesh and not written again; a damaged one is baked
// over; other geometry gets a file of its own; what another build kept goes at the next write.
TEST(NavigationBake, KeptBakeIsTheSameMeshAndADamagedOneIsBakedOver) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's navmesh library keeps no bakes";
#endif
    namespace fs = std::filesystem;
    const fs::path folder = ScratchPath("navmesh-cache");
    fs::remove_all(folder);
    dw::NavWorld::SetBakeCacheFolder(folder.string());
    auto files = [&] {
        std::vector<fs::path> out;
        for (const auto& f : fs::directory_iterator(folder)) out.push_back(f.path());
        return out;
    };
    // The mesh as its queries see it: polygons, and nearest points over the ground.
    auto probe = [](Arena& a) {
        std::vector<float> seen = {static_cast<float>(a.nav.PolygonCount(a.scene))};
        for (float x = -19; x <= 19; x += 2.5f)
            for (float z = -19; z <= 19; z += 2.5f) {
                Vec3 q(0);
                seen.push_back(a.nav.NearestPoint(a.scene, Vec3(x, 0, z), Vec3(3), q) ? 1.0f : 0.0f);
                seen.insert(seen.end(), {q.x, q.y, q.z});
            }
        return seen;
    };
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    fs::create_directories(folder);
    const fs::path otherBuild = folder / "navmesh-00000000-0000000000000001.bin";
    std::ofstream(otherBuild) << "kept by another build";
    std::vector<float> baked;
    {
        Arena a;
        baked = probe(a);
    }
    EXPECT_FALSE(fs::exists(otherBuild));
    ASSERT_EQ(files().size(), 1u);
    const fs::path kept = files().front();
    const std::string written = bytes(kept);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(kept, old);
    {
        Arena read;
        EXPECT_EQ(probe(read), baked);
    }
    EXPECT_EQ(fs::last_write_time(kept), old) << "a kept bake that reads back is not written again";

    std::string damaged = written;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x40);
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << damaged;
    {
        Arena again;
        EXPECT_EQ(probe(again), baked);
    }
    EXPECT_EQ(bytes(kept), written) << "the damaged file is baked over";

    { Arena turned(30); }
    EXPECT_EQ(files().size(), 2u) << "other geometry, another file";
    dw::NavWorld::SetBakeCacheFolder("");
    fs::remove_all(folder);
}

struct SlideCase {
    const char* name;
    float boxYaw;
    Vec3 start;
    Vec3 velocity;
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class NavigationSlide : public testing::TestWithParam<SlideCase> {};

TEST_P(NavigationSlide, AgentSlidesAroundObstacleAndNeverEntersIt) {
    const SlideCase& c = GetParam();
    Arena a(c.boxYaw);
    Pusher* p = a.Agent(c.start, c.velocity);
    a.Run(400);

    for (Vec3 q : p->path) ASSERT_FALSE(a.InBox(q)) << q.x << ", " << q.z;
    EXPECT_GT(p->deflected, 0);
    Vec3 end = p->object().position();
    // Past the obstacle, and later than the free push would have got there: it went round.
    size_t past = 0;
    while (past < p->path.size() && p->path[past].z <= 7) ++past;
    ASSERT_LT(past, p->path.size()) << "the agent got stuck at the obstacle";
    EXPECT_GT(past * 0.02f, (7 - c.start.z) / c.velocity.z + 0.3f);
    EXPECT_EQ(end.y, c.start.y);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, NavigationSlide,
    testing::Values(SlideCase{"FaceOn", 0, Vec3(-0.5f, 0, 0), Vec3(0.6f, 0, 3)},
                    SlideCase{"FromTheRight", 0, Vec3(0.4f, 1, 0), Vec3(-0.5f, 0, 3)},
                    SlideCase{"TurnedBox", 30, Vec3(0, 0, 0), Vec3(0.3f, 0, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationAgent, OnOpenGroundMovesExactlyAsPushed) {
    Arena a;
    Pusher* p = a.Agent(Vec3(-8, 0.9f, -8), Vec3(1.7f, 0, 2.3f));
    a.Run(100);
    EXPECT_EQ(p->deflected, 0);
    ASSERT_EQ(p->path.size(), 100u);
    EXPECT_EQ(p->object().position(), p->lastSet);
    EXPECT_TRUE(p->object().Get<dw::NavAgent>()->IsOnMesh());
}

TEST(NavigationAgent, DoesNothingWhenDisabledOrWithoutMesh) {
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled agent" : "scene not baked");
        Arena a(0, /*bake=*/disabled);
        Pusher* p = a.Agent(Vec3(0, 0, 0), Vec3(0, 0, 3), /*enabled=*/!disabled);
        a.Run(150);
        EXPECT_EQ(p->deflected, 0);
        bool entered = false;
        for (Vec3 q : p->path) entered = entered || a.InBox(q);
        EXPECT_TRUE(entered);
        EXPECT_FALSE(p->object().Get<dw::NavAgent>()->IsOnMesh());
    }
}

TEST(NavigationAgent, ObjectOffTheMeshIsSnappedToItsNearestPoint) {
    struct Case {
        const char* name;
        Vec3 start;
    };
    for (const Case& c : {Case{"inside the obstacle", Vec3(0.3f, 0, 5.2f)},
                          Case{"beyond the edge of the ground", Vec3(22, 1, 2)}}) {
        SCOPED_TRACE(c.name);
        Arena a;
        Pusher* p = a.Agent(c.start, Vec3(0));
        a.Run(2);
        Vec3 q = p->object().position();
        EXPECT_FALSE(a.InBox(q));
        EXPECT_LT(std::abs(q.x), 20 - a.nav.settings().agentRadius + 0.01f);
        EXPECT_LT(dw::Distance(q, c.start), 3.5f);
        EXPECT_EQ(q.y, c.start.y);
        EXPECT_TRUE(p->object().Get<dw::NavAgent>()->IsOnMesh());
    }
}

TEST(NavigationAgent, ReenabledAgentIsConstrainedAgain) {
    Arena a;
    Pusher* p = a.Agent(Vec3(0, 0, 0), Vec3(0, 0, 3));
    auto* agent = p->object().Get<dw::NavAgent>();
    agent->SetEnabled(false);
    a.Run(25);  // free to z = 1.5
    agent->SetEnabled(true);
    a.Run(150);
    EXPECT_LT(p->object().position().z, 4.0f);
    for (Vec3 q : p->path) ASSERT_FALSE(a.InBox(q));
}

// ---------------------------------------------------------------- keeping apart

float Closest(const std::vector<Pusher*>& ps) {
    float closest = 1e9f;
    for (size_t i = 0; i < ps.size(); ++i)
        for (size_t j = i + 1; j < ps.size(); ++j) {
            const Vec3 a = ps[i]->object().position(), b = ps[j]->object().position();
            closest = std::min(closest, std::hypot(a.x - b.x, a.z - b.z));
        }
    return closest;
}

TEST(NavigationSeparation, PileAtOnePointSpreadsOnTheMeshAndOutOfTheObstacle) {
    Arena a;
    // Forty agents dropped on one point just short of the crate.
    std::vector<Pusher*> pile;
    for (int i = 0; i < 40; ++i) pile.push_back(a.Agent(Vec3(0, 0, 3.5f), Vec3(0)));
    a.Run(300);
    const float reach = 2 * pile[0]->object().Get<dw::NavAgent>()->radius;
    EXPECT_GT(Closest(pile), 0.9f * reach);
    for (Pusher* p : pile) {
        ASSERT_TRUE(p->object().Get<dw::NavAgent>()->IsOnMesh());
        for (Vec3 q : p->path) ASSERT_FALSE(a.InBox(q)) << q.x << ", " << q.z;
    }
}

TEST(NavigationSeparation, AgentsWalkingIntoEachOtherStopApartUnlessItIsOff) {
    struct Case {
        const char* name;
        bool separation;
        float scale;  // of both objects
        float minApart, maxApart;  // in reaches (the sum of the scaled radii)
    };
    for (const Case& c : {Case{"on", true, 1, 0.85f, 1.0f}, Case{"grown", true, 2, 0.85f, 1.0f},
                          Case{"off", false, 1, 0, 0.05f}}) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.nav.SetSeparation(c.separation);
        Pusher* left = a.Agent(Vec3(-3, 0, -5), Vec3(1, 0, 0));
        Pusher* right = a.Agent(Vec3(3, 0, -5), Vec3(-1, 0, 0));
        for (Pusher* p : {left, right}) p->object().SetLocalScale(Vec3(c.scale));
        // The two meet half way after 3 s and keep walking at each other for 1.5 s; with no
        // separation they stand on one point at 3 s.
        float closest = 1e9f;
        for (int i = 0; i < 225; ++i) {
            a.Run(1);
            closest = std::min(closest, Closest({left, right}));
        }
        const float reach = 2 * c.scale * left->object().Get<dw::NavAgent>()->radius;
        EXPECT_GE(closest, c.minApart * reach);
        EXPECT_LE(closest, c.maxApart * reach);
        // Pushed straight back along their line, not off it.
        EXPECT_NEAR(left->object().position().z, -5, 1e-4f);
    }
}

TEST(NavigationSeparation, PushesPartOverlapsOnlyWithinAGroupAndSumToNothing) {
    dw::AgentSeparation s;
    s.Add(0, 0, 0.5f, 1);
    s.Add(0.6f, 0, 0.5f, 1);   // overlaps the first by 0.4
    s.Add(0.3f, 0.1f, 0.5f, 2);  // another mesh: overlaps both, pushes neither
    s.Add(5, 5, 0.5f, 1);      // alone
    s.Add(0, 0, 0.0f, 1);      // no radius: neither pushes nor is pushed
    s.Add(NAN, 0, 0.5f, 1);    // not a place
    s.Add(9, 9, 0.5f, 1);      // two on one point
    s.Add(9, 9, 0.5f, 1);
    s.Solve();
    ASSERT_EQ(s.size(), 8u);
    for (size_t i : {2u, 3u, 4u, 5u}) {
        EXPECT_EQ(s.pushX(i), 0) << i;
        EXPECT_EQ(s.pushZ(i), 0) << i;
    }
    // The overlapping two part along their line; the two on one point part too.
    EXPECT_GT(s.pushX(1), 0);
    EXPECT_EQ(s.pushZ(1), 0);
    EXPECT_GT(std::hypot(s.pushX(6), s.pushZ(6)), 0.05f);
    // Each pair's pushes are equal and opposite, and none is larger than its cap.
    for (size_t i : {0u, 6u}) {
        EXPECT_EQ(s.pushX(i), -s.pushX(i + 1)) << i;
        EXPECT_EQ(s.pushZ(i), -s.pushZ(i + 1)) << i;
    }
    for (size_t i : {0u, 1u, 6u, 7u})
        EXPECT_LE(std::hypot(s.pushX(i), s.pushZ(i)), dw::AgentSeparation::kMaxPushOfRadius * 0.5f + 1e-6f);
}

TEST(NavigationSeparation, AMirroredCrowdIsPushedAsTheMirrorImage) {
    // Small crowds of every size up to nine, spread over the edges of the grid's cells, and the
    // same crowds mirrored across x = 0: the cells cut them in other places and the neighbours
    // come in another order, but each pair must be met once and only once, so every push is the
    // mirror of the other's (up to the order of the sums).
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int n = 2; n <= 9; ++n)
        for (int trial = 0; trial < 20; ++trial) {
            dw::AgentSeparation a, b;
            for (int i = 0; i < n; ++i) {
                const float x = 0.3f + 1.6f * next(), z = 0.2f + 1.6f * next();
                const float r = 0.3f + 0.2f * next();
                a.Add(x, z, r, 1);
                b.Add(-x, z, r, 1);
            }
            a.Solve();
            b.Solve();
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_NEAR(a.pushX(i), -b.pushX(i), 1e-5f) << n << " agents, trial " << trial << ", agent " << i;
                EXPECT_NEAR(a.pushZ(i), b.pushZ(i), 1e-5f) << n << " agents, trial " << trial << ", agent " << i;
            }
        }
}

TEST(NavigationSeparation, AgentsFarApartAndAPileFarDenserThanTheCapStayLinear) {
    // Ten thousand on one point: each looks at kMaxNeighbours at most, and yet nearly every one
    // of them is pushed (the pile starts to spread at once; a few pushes may cancel out).
    dw::AgentSeparation s;
    for (int i = 0; i < 10000; ++i) s.Add(2, 3, 0.4f, 1);
    // And two far off, which must not blow the grid up to the distance between them.
    s.Add(-1e6f, 0, 0.4f, 1);
    s.Add(1e6f, 1e6f, 0.4f, 1);
    s.Solve();
    size_t pushed = 0;
    for (size_t i = 0; i < 10000; ++i) pushed += s.pushX(i) != 0 || s.pushZ(i) != 0;
    EXPECT_GT(pushed, 9900u);
    EXPECT_EQ(s.pushX(10000), 0);
    EXPECT_EQ(s.pushX(10001), 0);
}

}  // namespace
