#include <gtest/gtest.h>

#include <string>

#include "match/MatchFixture.h"
#include "menus/CustomizeModels.h"
#include "platform/physics/Collider.h"
#include "platform/media/Rendering.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerHealth.h"
#include "player/PlayerSelect.h"

namespace {

using matchtest::MatchFixture;

constexpr std::string_view kCustomizer = R"({ "name": "Customizer", "components": [ { "type": "CustomizeModels",
    "heads": ["Customizer"], "bodies": ["Customizer"], "colors": ["materials/p0.json"] } ] })";

class PlayerSelectTest : public MatchFixture {
protected:
    // The stored customization, loaded by the customization screen's first frame.
    void StoreChoice(int head, int headColor, int body, int bodyColor) {
        // The preferences must be written before the screen is loaded, because its first frame is
        // what reads them.
        prefs.SetInt("PlayerHead", head);
        prefs.SetInt("PlayerColorHead", headColor);
        prefs.SetInt("PlayerBody", body);
        prefs.SetInt("PlayerColorBody", bodyColor);
        Load({kCustomizer});
        Frames();
    }
    // The red channel identifies the material, since the palette entries checked here differ in
    // it.
    float RedOf(std::string_view path) { return Find<dw::Renderer>(path)->material().GetColor("_Color").r; }
    bool Shown(std::string_view path) { return Obj(path)->activeSelf(); }
};

TEST_F(PlayerSelectTest, ChoosingDressesTheCharacterWithTheCustomization) {
    StoreChoice(2, 1, 0, 3);
    LoadArenaWithPlayer();
    Frames();
    Choose();
    EXPECT_TRUE(Shown("Player/Head2"));
    EXPECT_FALSE(Shown("Player/Head0"));
    EXPECT_FALSE(Shown("Player/Head1"));
    EXPECT_FLOAT_EQ(RedOf("Player/Head2"), 0.1f);  // palette entry 1
    EXPECT_TRUE(Shown("Player/Body0"));
    EXPECT_FALSE(Shown("Player/Body1"));
    EXPECT_FLOAT_EQ(RedOf("Player/Body0"), 0.3f);  // palette entry 3
    EXPECT_FALSE(Find<PlayerSelect>("Player")->enabled());
    EXPECT_EQ(GameManager::Instance->Player.get(), Find<PlayerHealth>("Player"));
}

TEST_F(PlayerSelectTest, AStoredChoiceOutsideTheArraysLeavesThatPartUndressed) {
    // Head 7 lies beyond the three heads, so none is shown and its color has nothing to apply to.
    // Body 1 exists but color 9 is outside the palette, so the body appears in its own material.
    // Neither case stops the match from starting.
    StoreChoice(7, 0, 1, 9);
    LoadArenaWithPlayer();
    Frames();
    Choose();
    for (const char* head : {"Player/Head0", "Player/Head1", "Player/Head2"}) EXPECT_FALSE(Shown(head));
    EXPECT_TRUE(Shown("Player/Body1"));
    EXPECT_FLOAT_EQ(RedOf("Player/Body1"), 0.0f);  // its authored material
    EXPECT_EQ(GameManager::Instance->Player.get(), Find<PlayerHealth>("Player"));
}

TEST_F(PlayerSelectTest, TheOtherCharacterBecomesIntangible) {
    // The reference names an object and, after the hash sign, the component wanted on it.
    Load({matchtest::kArena, matchtest::Character("Player", R"(, "otherCharacter": "Other#PlayerSelect")"),
          matchtest::Character("Other")});
    Frames();
    Choose();
    EXPECT_FALSE(Find<dw::CapsuleCollider>("Other")->enabled());
    EXPECT_TRUE(Find<dw::CapsuleCollider>("Player")->enabled());
    EXPECT_NE(Find<PlayerHealth>("Other"), nullptr);  // keeps its own components
}

TEST_F(PlayerSelectTest, ChoosingWithoutAnotherCharacterStillStartsTheMatch) {
    LoadArenaWithPlayer();
    Frames();
    Choose();
    EXPECT_NE(GameManager::Instance->Player.get(), nullptr);
    EXPECT_TRUE(Find<dw::CapsuleCollider>("Player")->enabled());
}

TEST_F(PlayerSelectTest, EnablingAgainRepeatsTheWholeChoice) {
    LoadArenaWithPlayer();
    Frames();
    Choose();
    // Moving the character away first shows that the second choice really places it at the spawn
    // point again, rather than finding it still there.
    Obj("Player")->SetPosition({-8, 0, 1});
    Choose();
    EXPECT_EQ(Obj("Player")->position(), dw::Vec3(3, 0, 4));
    EXPECT_FALSE(Find<PlayerSelect>("Player")->enabled());
}

TEST_F(PlayerSelectTest, TheBodyIsRemovedASecondAfterTheDeathAnimation) {
    LoadArenaWithPlayer();
    StartRunning();
    Choose();
    // A nonzero drag makes the later 0 proof that the death handling wrote it.
    Find<dw::Rigidbody>("Player")->drag = 4;
    Find<PlayerHealth>("Player")->TakeDamage(100);
    // Stands in for the animation's closing event, which is offered to every component on the
    // character; the one-second countdown starts here.
    for (const auto& c : Obj("Player")->components()) c->Invoke("DeathComplete");
    EXPECT_EQ(Find<dw::Rigidbody>("Player")->drag, 0.0f);
    // The two waits bracket the removal: still present after 0.9 s, gone after 1.1 s.
    Seconds(0.9f);
    EXPECT_NE(arena->FindRoot("Player"), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(arena->FindRoot("Player"), nullptr);
    EXPECT_EQ(GameManager::Instance->Player.get(), nullptr);
    EXPECT_TRUE(Obj("GameOverCanvas")->activeSelf());
}

TEST_F(PlayerSelectTest, TheCustomizationIsLoadedByTheFirstFrameOfTheScreenOnly) {
    prefs.SetInt("PlayerHead", 2);
    prefs.SetInt("PlayerColorBody", 3);
    Load({kCustomizer});
    EXPECT_EQ(CustomizeModels::GetHead(), 0);  // nothing before the screen's first frame
    Frames();
    // The screen lists a single head, yet the stored index 2 comes through unclamped. Range checks
    // therefore belong to whoever dresses a character.
    EXPECT_EQ(CustomizeModels::GetHead(), 2);
    EXPECT_EQ(CustomizeModels::GetHeadColor(), 0);  // absent: 0
    EXPECT_EQ(CustomizeModels::GetBody(), 0);
    EXPECT_EQ(CustomizeModels::GetBodyColor(), 3);
    EXPECT_FALSE(prefs.HasKey("PlayerBody"));  // loading stores nothing
}

}  // namespace
