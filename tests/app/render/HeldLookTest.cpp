// Who is drawn of the arena's characters and how what they hold is lit: the character passed over
// at the choice, the start screen's candidates, and a glowing weapon in the hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArenaInPlay.h"
#include "FigureAt.h"
#include "MatchStatics.h"
#include "app/render/SceneLook.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "player/PlayerSelect.h"
#include "weapons/Weapon.h"

namespace {

std::vector<const dw::SceneObject*> Characters(dw::Engine& engine) {
    std::vector<const dw::SceneObject*> found;
    for (const auto& s : engine.scenes())
        for (const auto& root : s->roots())
            if (root->Get<PlayerSelect>()) found.push_back(root.get());
    return found;
}

bool ShadowAt(const FrameLists& f, dw::Vec3 at) {
    return std::any_of(f.ground.begin(), f.ground.end(), [&](const SpriteData& s) {
        return s.params.x == float(SpriteShape::Shadow) && glm::length(glm::vec2(s.centreSize.x - at.x, s.centreSize.z - at.z)) < 0.5f;
    });
}

class HeldLookTest : public ArenaInPlay {
protected:
    SceneLook look_;
};

TEST_F(HeldLookTest, TheCharacterPassedOverAtTheChoiceStaysButIsNotDrawn) {
    for (int i = 0; i < 3; ++i) runner_->Step();
    const auto characters = Characters(runner_->engine());
    ASSERT_EQ(characters.size(), 2u);
    const dw::SceneObject* other = characters[0] == &player_->object() ? characters[1] : characters[0];
    ASSERT_TRUE(other->activeInHierarchy()) << "the game keeps it in the arena";
    FrameLists f;
    look_.Prepare(runner_->engine(), f);
    EXPECT_TRUE(FigureAt(f, player_->object().position()));
    EXPECT_TRUE(ShadowAt(f, player_->object().position()));
    EXPECT_FALSE(FigureAt(f, other->position()));
    EXPECT_FALSE(ShadowAt(f, other->position()));
    EXPECT_EQ(f.figureCount(), 1u);
}

TEST_F(HeldLookTest, AGlowingWeaponInTheHandShinesInItsSlotsAndKeepsADarkFrame) {
    // The spawner was stopped before wave 1: the character still holds the frenzy weapon that
    // every match hands over first.
    for (int i = 0; i < 3; ++i) runner_->Step();
    const Weapon* held = player_->object().GetInChildren<Weapon>();
    ASSERT_TRUE(held);
    ASSERT_EQ(held->GetWeaponIndex(), 8);
    FrameLists f;
    look_.Prepare(runner_->engine(), f);
    MeshRecipes recipes = look_.recipes();
    const int gun = recipes.Weapon(8);
    ASSERT_EQ(recipes.size(), look_.recipes().size()) << "the frame drew the frenzy gun";
    const auto batch = std::find_if(f.batches.begin(), f.batches.end(), [&](const MeshBatch& b) { return b.mesh == gun; });
    ASSERT_NE(batch, f.batches.end());
    ASSERT_EQ(batch->instances.size(), 1u);
    // Drawn in its own colours: no light, and no glow spread over the frame.
    EXPECT_LT(batch->instances[0].extra.w, -0.5f);
    // Its surface, by what colours it: the weapon's glow, or a dark colour of its own.
    float glowing = 0, dark = 0;
    const MeshData mesh = recipes.Build(gun);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const float area = 0.5f * glm::length(glm::cross(mesh.vertices[mesh.indices[i + 1]].position - a.position,
                                                         mesh.vertices[mesh.indices[i + 2]].position - a.position));
        if (a.paint > 0.5f) glowing += area;
        else if (std::max({a.color.x, a.color.y, a.color.z}) < 0.45f) dark += area;
        else ADD_FAILURE() << "a bright part that does not take the weapon's glow";
    }
    EXPECT_GT(glowing, 0.0f);
    EXPECT_GT(dark, 2 * glowing) << "mostly frame, the glow in its slots";
}

TEST(StartScreenLookTest, BothCandidatesStandDressedBeforeTheChoice) {
    matchstatics::ResetArenaStatics();
    {
        dw::Engine engine;
        std::vector<std::string> errors;
        ASSERT_TRUE(engine.system<dw::SceneManager>()->LoadSceneNow(1, &errors));
        for (int i = 0; i < 3; ++i) engine.StepFrame(0.02f);
        ASSERT_EQ(engine.timeScale(), 0.0f) << "frozen, waiting for the choice";
        SceneLook look;
        FrameLists f;
        look.Prepare(engine, f);
        EXPECT_EQ(f.figureCount(), 2u);
    }
    matchstatics::ResetArenaStatics();
}

}  // namespace
