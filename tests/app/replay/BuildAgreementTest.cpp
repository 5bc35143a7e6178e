// What a replay rests on besides the game's own code, pinned to the same bits in every build: the
// navmesh library bakes each shipped arena into the same mesh and answers the same queries. The
// desktop and the browser build use different builds of that library (docs/DETERMINISM.md); the
// suite runs in both, so both must give the numbers below.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "MatchStatics.h"
#include "ReplayFixture.h"
#include "match/MapNames.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trig.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/store/PrefStore.h"

namespace {

uint64_t Mix(uint64_t h, uint32_t bits) { return (h ^ bits) * 1099511628211ull; }
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return Mix(h, bits);
}
uint64_t Mix(uint64_t h, dw::Vec3 v) { return Mix(Mix(Mix(h, v.x), v.y), v.z); }

// Walks its object round a circle at a fixed speed in every physics step, as a chase does, so the
// navmesh slides it along walls and round obstacles.
struct Walker : dw::Component {
    float degrees = 0;
    void OnPhysicsStep() override {
        degrees += 50 * engine().deltaTime();
        const dw::Vec3 step = dw::Vec3(dw::SinDeg(degrees), 0, dw::CosDeg(degrees)) * (6 * engine().deltaTime());
        object().SetPosition(object().position() + step);
    }
};

}  // namespace

using BuildAgreement = ReplayFixture;

TEST_F(BuildAgreement, EachArenasNavmeshAndItsAnswersAreTheSameBits) {
    uint64_t h = 1469598103934665603ull;
    for (int arena = 1; arena <= static_cast<int>(MapNames::MAPNAMES.size()); ++arena) {
        matchstatics::ResetArenaStatics();
        dw::PrefStore prefs;
        dw::Engine engine;
        engine.SetPrefs(&prefs);
        ASSERT_TRUE(engine.system<dw::SceneManager>()->LoadSceneNow(arena));
        dw::Scene& scene = *engine.activeScene();
        const dw::NavWorld& nav = *engine.system<dw::NavWorld>();
        ASSERT_TRUE(nav.HasMesh(scene)) << arena;
        h = Mix(h, static_cast<uint32_t>(nav.PolygonCount(scene)));
        // The nearest point of the mesh over a grid that crosses every obstacle and wall.
        for (float x = -31; x <= 31; x += 1.37f)
            for (float z = -31; z <= 31; z += 1.37f) {
                dw::Vec3 out;
                const bool found = nav.NearestPoint(scene, {x, 0.5f, z}, {1.5f, 3, 1.5f}, out);
                h = Mix(h, static_cast<uint32_t>(found));
                if (found) h = Mix(h, out);
            }
        // Agents sliding round the arena for ten seconds.
        std::vector<dw::SceneObject*> walkers;
        for (int i = 0; i < 6; ++i) {
            dw::SceneObject* o = engine.CreateObject("Walker " + std::to_string(i));
            o->SetPosition({-20.0f + 8 * i, 0, -12.0f + 5 * i});
            o->Add<dw::NavAgent>();
            o->Add<Walker>()->degrees = 60.0f * i;
            walkers.push_back(o);
        }
        engine.StepFrame(0.02f);  // the arena's first frame freezes it; time runs again as Resume does
        engine.SetTimeScale(1);
        const dw::Vec3 start = walkers[0]->position();
        for (int frame = 0; frame < 500; ++frame) {
            engine.StepFrame(0.02f);
            for (const dw::SceneObject* o : walkers) h = Mix(h, o->position());
        }
        EXPECT_GT(dw::Distance(walkers[0]->position(), start), 1) << "the walkers walk";
    }
    EXPECT_EQ(h, 7664384819356868762u);
}
