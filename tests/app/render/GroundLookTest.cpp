// The ground's layer is laid round what stands on the arena: each arena's props become the
// footprints the layer is worn round, and the camp fire's pool of light is baked into it at Low.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "MatchStatics.h"
#include "ScratchPath.h"
#include "app/render/SceneLook.h"
#include "app/run/MatchRunner.h"
#include "match/MapNames.h"
#include "platform/core/Engine.h"
#include "platform/media/Display.h"

namespace {

struct Looked {
    FrameLists low, high;
};

// The arena `map` in play, looked at once at Low and once at the top quality.
Looked LookAt(const std::string& map) {
    matchstatics::ResetArenaStatics();
    RunOptions o;
    o.map = map;
    o.invulnerable = true;
    o.timeLimit = 1000;
    o.prefsPath = ScratchPath("ground-look-prefs.json").string();
    std::filesystem::remove(o.prefsPath);
    Looked seen;
    {
        MatchRunner runner(o);
        std::string error;
        EXPECT_TRUE(runner.Start(error)) << error;
        for (int i = 0; i < 3; ++i) runner.Step();
        auto* quality = runner.engine().system<dw::QualitySettings>();
        SceneLook look;
        quality->SetQualityLevel(0);
        look.Prepare(runner.engine(), seen.low);
        quality->SetQualityLevel(static_cast<int>(quality->names().size()) - 1);
        look.Prepare(runner.engine(), seen.high);
    }
    matchstatics::ResetArenaStatics();
    return seen;
}

size_t CountOf(const FrameLists& f, FeatureKind kind) {
    return static_cast<size_t>(std::count_if(f.features.begin(), f.features.end(),
                                             [kind](const GroundFeature& g) { return g.kind == kind; }));
}

bool Near(glm::vec2 a, float x, float z) { return std::abs(a.x - x) < 0.2f && std::abs(a.y - z) < 0.2f; }

TEST(GroundLookTest, TheCampIsWornRoundItsFireTentsLogsAndCrates) {
    const Looked camp = LookAt(MapNames::MAPNAMES[1]);
    ASSERT_TRUE(camp.low.hasCamera);
    EXPECT_EQ(camp.low.features, camp.high.features) << "the layer is the same at every quality";
    ASSERT_EQ(CountOf(camp.low, FeatureKind::Hearth), 1u);
    EXPECT_EQ(CountOf(camp.low, FeatureKind::Dwelling), 4u);
    EXPECT_EQ(CountOf(camp.low, FeatureKind::Obstacle), 13u);  // seven logs, six crates
    for (const GroundFeature& g : camp.low.features) {
        EXPECT_GT(std::min(g.half.x, g.half.y), 0.1f);
        EXPECT_LT(std::max(g.half.x, g.half.y), 4.0f);
        if (g.kind == FeatureKind::Hearth) {
            EXPECT_TRUE(Near(g.at, 4, 11)) << g.at.x << ", " << g.at.y;
        }
        if (g.kind == FeatureKind::Dwelling) {
            EXPECT_TRUE(Near(g.at, 16, 8) || Near(g.at, -16, 8) || Near(g.at, 8, -16) || Near(g.at, -8, -16))
                << g.at.x << ", " << g.at.y;
        }
    }
    // The log seats lie round the fire, two along x and two along z: their footprints turn with them.
    int alongX = 0, alongZ = 0;
    for (const GroundFeature& g : camp.low.features) {
        if (g.kind != FeatureKind::Obstacle || glm::length(g.at - glm::vec2(4, 11)) > 3.5f) continue;
        const glm::vec2 axis(std::cos(g.turn), std::sin(g.turn));
        const glm::vec2 longest = g.half.x > g.half.y ? axis : glm::vec2(-axis.y, axis.x);
        (std::abs(longest.x) > 0.9f ? alongX : alongZ) += std::abs(longest.x) > 0.9f || std::abs(longest.y) > 0.9f;
    }
    EXPECT_EQ(alongX, 2);
    EXPECT_EQ(alongZ, 2);
    // At Low the fire's pool is the layer's, flickering with the fire; above, a glow on the ground.
    EXPECT_GT(camp.low.poolLight.x, 0.5f);
    EXPECT_EQ(camp.high.poolLight, dw::Vec3(0));
    EXPECT_LT(camp.low.groundGlow.size(), camp.high.groundGlow.size());
}

TEST(GroundLookTest, ALotWithoutAFireHasNoPoolOfLightAndNoPaths) {
    const Looked lot = LookAt(MapNames::MAPNAMES[0]);
    ASSERT_TRUE(lot.low.hasCamera);
    EXPECT_EQ(CountOf(lot.low, FeatureKind::Hearth), 0u);
    EXPECT_EQ(CountOf(lot.low, FeatureKind::Dwelling), 0u);
    EXPECT_GT(CountOf(lot.low, FeatureKind::Obstacle), 0u);  // the cars
    EXPECT_EQ(lot.low.poolLight, dw::Vec3(0));
}

}  // namespace
