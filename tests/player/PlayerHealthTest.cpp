#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "match/MatchFixture.h"
#include "platform/anim/Animator.h"
#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/media/Rendering.h"
#include "player/FlashFade.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "player/PlayerMovement.h"

namespace {

using matchtest::MatchFixture;

// A chosen character in a running arena; `health` replaces the health component's authored values.
class PlayerHealthTest : public MatchFixture {
protected:
    void Start(std::string_view health = R"({ "type": "PlayerHealth" })") {
        std::string character = matchtest::Character();
        // 26 is the length of the searched text. If the character's JSON no longer contains it,
        // find returns npos and replace throws std::out_of_range, so a mismatch cannot pass
        // silently.
        character.replace(character.find(R"({ "type": "PlayerHealth" })"), 26, health);
        Load({matchtest::kArena, character,
              R"({ "name": "Crate", "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] })"});
        StartRunning();
        Choose();
        Seconds(0.1f);
        health_ = Find<PlayerHealth>("Player");
    }
    PlayerHealth* Health() { return health_; }
    dw::Animator* Anim() { return Find<dw::Animator>("Player"); }
    bool Took(const char* trigger) {
        const bool set = Anim()->GetTrigger(trigger);
        Anim()->ResetTrigger(trigger);
        return set;
    }
    float AlphaOf(std::string_view path) { return Find<dw::Renderer>(path)->material().GetColor("_Color").a; }

    PlayerHealth* health_ = nullptr;
};

TEST_F(PlayerHealthTest, AHitShowsItsHealthAndRegenerationRefillsTheQuarterAfterFiveSeconds) {
    Start();
    Health()->TakeDamage(30);
    EXPECT_EQ(Health()->GetCurrentHealth(), 70);
    EXPECT_EQ(TextOf("Canvas UI/Health"), "HP 70%");
    EXPECT_TRUE(Took("Damage"));
    Seconds(4.9f);
    EXPECT_EQ(Health()->GetCurrentHealth(), 70);
    Seconds(0.2f);
    EXPECT_EQ(Health()->GetCurrentHealth(), 71);
    EXPECT_EQ(TextOf("Canvas UI/Health"), "HP 71%");
    Seconds(1);
    EXPECT_EQ(Health()->GetCurrentHealth(), 72);
    Seconds(10);
    EXPECT_EQ(Health()->GetCurrentHealth(), 75);
    EXPECT_EQ(TextOf("Canvas UI/Health"), "HP 75%");
}

struct Band {
    int damage;
    int ceiling;
};

class RegenerationBandTest : public PlayerHealthTest, public ::testing::WithParamInterface<Band> {};

// Health never regenerates across a quarter boundary.
TEST_P(RegenerationBandTest, RegenerationStopsAtTheTopOfTheHealthBand) {
    // The stronger regeneration is needed to fill a band in time: from 26 to 50 takes 24 points,
    // which one point a second from the fifth second on would not supply in 12.
    Start(R"({ "type": "PlayerHealth", "healthRegeneration": 5 })");
    Health()->TakeDamage(GetParam().damage);
    Seconds(12);
    EXPECT_EQ(Health()->GetCurrentHealth(), GetParam().ceiling) << 100 - GetParam().damage;
}

// The cases sit at and around the boundaries: damage 76 leaves 24, where a step of 5 would reach
// 29 and is cut to 25; damage 75 leaves exactly 25, which stays; damage 74 leaves 26, which climbs
// to 50.
INSTANTIATE_TEST_SUITE_P(Bands, RegenerationBandTest,
                         ::testing::Values(Band{76, 25}, Band{75, 25}, Band{74, 50}, Band{60, 50}, Band{50, 50},
                                           Band{49, 75}, Band{25, 75}, Band{24, 100}, Band{1, 100}));

class AuthoredHealthTest : public PlayerHealthTest, public ::testing::WithParamInterface<int> {};

TEST_P(AuthoredHealthTest, AnAuthoredHealthAboveAHundredIsCutAtTheFirstTick) {
    Start(R"({ "type": "PlayerHealth", "maxHealth": )" + std::to_string(GetParam()) + " }");
    // A float cannot hold INT_MAX exactly; the cast rounds it to 2147483648, so both sides are
    // compared in the same precision.
    EXPECT_EQ(Health()->GetCurrentHealth(), static_cast<float>(GetParam()));
    Seconds(5);
    EXPECT_EQ(Health()->GetCurrentHealth(), 100);
}

// The int limit must not wrap when the tick adds to it.
INSTANTIATE_TEST_SUITE_P(Authored, AuthoredHealthTest, ::testing::Values(150, INT_MAX));

// Every selectable character regenerates, the one not chosen included; the readout shows only
// the live character's health.
TEST_F(PlayerHealthTest, TheHealthReadoutFollowsOnlyTheLiveCharacter) {
    Load({matchtest::kArena, matchtest::Character(), matchtest::Character("Other")});
    StartRunning();
    Choose();
    auto* health = Find<PlayerHealth>("Player");
    health->TakeDamage(30);
    // Looks at every frame, since a readout overwritten by the other character's tick could be put
    // right by the live one's next tick.
    for (int frame = 0; frame < static_cast<int>(12 / kStep); ++frame) {
        Frames();
        const std::string shown = TextOf("Canvas UI/Health");
        ASSERT_EQ(shown, "HP " + std::to_string(static_cast<int>(health->GetCurrentHealth())) + "%")
            << "at " << engine.time();
    }
    EXPECT_EQ(health->GetCurrentHealth(), 75);
}

TEST_F(PlayerHealthTest, HitsDuringTheInvulnerabilityAreIgnoredEntirely) {
    Start();
    Health()->TakeDamage(10);
    Took("Damage");
    // A marker text: rewriting the readout with the same 90% would otherwise go unnoticed.
    Find<dw::Text>("Canvas UI/Health")->text = "unchanged";
    // 1.9 seconds is within the invulnerability and 2.1 is past it; both come before the first
    // regeneration tick, so 80 is exact.
    Seconds(1.9f);
    Health()->TakeDamage(10);
    EXPECT_EQ(Health()->GetCurrentHealth(), 90);
    EXPECT_FALSE(Took("Damage"));
    EXPECT_EQ(TextOf("Canvas UI/Health"), "unchanged");
    Seconds(0.2f);
    Health()->TakeDamage(10);
    EXPECT_EQ(Health()->GetCurrentHealth(), 80);
}

// The immunity of 2 s ends when its timer falls below 0, not at 0: sixteen steps of 1/8 s bring it
// to exactly 0 and the character is still immune; the next step ends it.
TEST_F(PlayerHealthTest, TheImmunityEndsOnlyOnceItsTimerIsBelowZero) {
    Start();
    Health()->TakeDamage(10);
    for (int i = 0; i < 16; ++i) engine.StepFrame(0.125f);
    Health()->TakeDamage(10);
    EXPECT_EQ(Health()->GetCurrentHealth(), 90) << "the timer is exactly 0";
    engine.StepFrame(0.125f);
    Health()->TakeDamage(10);
    EXPECT_EQ(Health()->GetCurrentHealth(), 80);
}

TEST_F(PlayerHealthTest, AFatalHitStopsTheCharacterAndEndsTheMatch) {
    Start();
    Health()->TakeDamage(90);
    Seconds(2.1f);
    Health()->TakeDamage(30);  // 10 to -20
    EXPECT_FALSE(Health()->IsAlive());
    EXPECT_EQ(TextOf("Canvas UI/Health"), "HP -20%");
    EXPECT_TRUE(Took("Die"));
    const int dieId = Anim()->GetInteger("DieID");
    EXPECT_GE(dieId, 1);
    EXPECT_LE(dieId, 4);
    EXPECT_EQ(GameManager::Instance->EnemyTarget.get(), nullptr);     // PlayerDied
    EXPECT_TRUE(Obj("GameOverCanvas")->activeSelf());                  // then PlayerDeathComplete
    const dw::Vec3 at = Obj("Player")->position();
    Find<PlayerMovement>("Player")->SetMoveDirection({1, 0, 0});
    Find<dw::TouchStick>("ControlsCanvas/Move")->SetValue(1, 0);
    Find<dw::TouchStick>("ControlsCanvas/Aim")->SetValue(1, 0);
    Seconds(0.5f);
    EXPECT_EQ(Obj("Player")->position(), at);
    EXPECT_FALSE(Took("Fire"));

    // Together with the half second before, this outlasts the invulnerability, so the hit is
    // refused because the character is dead.
    Seconds(2.1f);
    Health()->TakeDamage(5);  // a dead character takes no hits
    EXPECT_EQ(Health()->GetCurrentHealth(), -20);
}

// The blink: invisible, then visible, every flashInterval while invulnerable; always ends opaque.
TEST_F(PlayerHealthTest, TheBlinkAlternatesAndAlwaysEndsOpaque) {
    Start();
    // A hit of 0 starts the blink without changing health. Alpha is 0 at once and still at 0.06
    // seconds, 1 at 0.16 and 0 again at 0.26; by 2.46 the invulnerability is over.
    Health()->TakeDamage(0);
    EXPECT_EQ(Health()->GetCurrentHealth(), 100);
    EXPECT_EQ(AlphaOf("Player/Head0"), 0.0f);
    EXPECT_EQ(AlphaOf("Player/Body0"), 0.0f);
    EXPECT_EQ(AlphaOf("Crate"), 1.0f);  // same material asset, own copy
    Seconds(0.06f);
    EXPECT_EQ(AlphaOf("Player/Head0"), 0.0f);
    Seconds(0.1f);
    EXPECT_EQ(AlphaOf("Player/Head0"), 1.0f);
    Seconds(0.1f);
    EXPECT_EQ(AlphaOf("Player/Head0"), 0.0f);
    Seconds(2.2f);
    EXPECT_EQ(AlphaOf("Player/Head0"), 1.0f);
    EXPECT_FALSE(Health()->IsRoutineRunning("Flash"));
}

TEST_F(PlayerHealthTest, TheDeathAnimationEndCompletesTheDeathOnlyForTheLiveCharacter) {
    Load({matchtest::kArena, matchtest::Character(), matchtest::Character("Other")});
    StartRunning();
    Choose();
    Find<PlayerHealth>("Other")->DeathComplete();
    EXPECT_FALSE(Obj("GameOverCanvas")->activeSelf());
    Find<PlayerHealth>("Player")->DeathComplete();
    EXPECT_TRUE(Obj("GameOverCanvas")->activeSelf());
}

class FlashFadeTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        Load({R"({ "name": "Flash", "components": [ { "type": "Image", "color": [0, 0, 0, 0] }, { "type": "FlashFade" } ] })"});
        StartRunning();
        image = Find<dw::Image>("Flash");
    }
    // The fade's first step runs inside Flash, with the last frame's delta.
    static dw::Color JustFlashed(float dt) { return dw::Lerp(kFlash, dw::Color{0, 0, 0, 0}, 5 * dt); }
    static constexpr dw::Color kFlash{1, 0, 0, 0.1f};
    dw::Image* image = nullptr;
};

TEST_F(FlashFadeTest, FlashesThenFadesToClear) {
    dw::Log::Clear();
    Find<FlashFade>("Flash")->Invoke("Flash");
    EXPECT_EQ(image->color, JustFlashed(kStep));
    ASSERT_EQ(dw::Log::Lines().size(), 2u);
    EXPECT_EQ(dw::Log::Lines()[0], "0.1");
    EXPECT_EQ(dw::Log::Lines()[1], "Inside While loop");
    Frames();
    EXPECT_LT(image->color.a, JustFlashed(kStep).a);
    EXPECT_GT(image->color.a, 0.0f);
    // Taking a share of the remainder in each frame merely approaches clear; the equality below
    // expects the fade to end on the clear colour itself.
    Seconds(2);
    EXPECT_EQ(image->color, (dw::Color{0, 0, 0, 0}));
    EXPECT_GE(dw::Log::Count("Inside While loop"), 2);
}

TEST_F(FlashFadeTest, AFlashDuringAFadeRestartsFromTheFlashColour) {
    auto* flash = Find<FlashFade>("Flash");
    flash->Flash();
    // Moves the colour away from the flash, so a restart from the current colour would give a
    // different result.
    Frames(3);
    flash->Flash();
    EXPECT_EQ(image->color, JustFlashed(kStep));
    Seconds(2);
    EXPECT_EQ(image->color, (dw::Color{0, 0, 0, 0}));
}

TEST_F(FlashFadeTest, AFadeStandsStillWhileTimeDoes) {
    engine.SetTimeScale(0);
    Frames();  // the deltas are 0 from here on
    Find<FlashFade>("Flash")->Flash();
    // Drops the line logged by the step inside Flash, leaving one for each of the five frames.
    // With a delta of 0 the lerp moves nothing, but the fade goes on running.
    dw::Log::Clear();
    Frames(5);
    EXPECT_EQ(image->color, kFlash);
    EXPECT_EQ(dw::Log::Count("Inside While loop"), 5);
}

}  // namespace
