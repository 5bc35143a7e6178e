#include <gtest/gtest.h>

#include <string>

#include "match/MatchFixture.h"
#include "platform/anim/Animator.h"
#include "platform/media/Camera.h"
#include "platform/media/Input.h"
#include "player/PlayerAttack.h"
#include "player/PlayerInputPC.h"
#include "player/PlayerMovement.h"
#include "weapons/WeaponFactory.h"

namespace {

using matchtest::MatchFixture;

// A chosen character in a running arena. The spawner is left out so that nothing swaps weapons.
class PlayerInputTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        std::string arena(matchtest::kArena);
        arena.replace(arena.find(R"("enemySpawners": "Holders/Spawner", )"), 36, "");
        Load({arena, matchtest::Character(), matchtest::Character("Other")});
        StartRunning();
        Choose();
        input = engine.system<dw::InputWorld>();
    }
    dw::TouchStick* MoveStick() { return Find<dw::TouchStick>("ControlsCanvas/Move"); }
    dw::TouchStick* AimStick() { return Find<dw::TouchStick>("ControlsCanvas/Aim"); }
    PlayerMovement* Movement(const char* who = "Player") { return Find<PlayerMovement>(who); }
    PlayerAttack* Attack(const char* who = "Player") { return Find<PlayerAttack>(who); }
    dw::Animator* Anim() { return Find<dw::Animator>("Player"); }
    void UseKeyboardAndMouse() { Find<PlayerInputPC>("Player")->isPC = true; }
    // Triggers are consumed by nothing in the test controller: read and clear.
    bool Took(const char* trigger) {
        const bool set = Anim()->GetTrigger(trigger);
        Anim()->ResetTrigger(trigger);
        return set;
    }
    void ArmGrenades() { Attack()->SetGrenade(Find<WeaponFactory>("Weapons")->GetThrowable(0)); }

    dw::InputWorld* input = nullptr;
};

TEST_F(PlayerInputTest, AnyWalkingDeflectionWalksAtFullSpeed) {
    struct Case {
        float h, v;
        dw::Vec3 direction;
    };
    for (const Case& c : {Case{0.05f, 0, {1, 0, 0}}, Case{0.6f, 0.8f, {0.6f, 0, 0.8f}}, Case{0, 0, {0, 0, 0}},
                          Case{-0.001f, 0, {-1, 0, 0}}, Case{0, -1, {0, 0, -1}}}) {
        MoveStick()->SetValue(c.h, c.v);
        Frames();
        const dw::Vec3 d = Movement()->GetMoveDirection();
        EXPECT_NEAR(d.x, c.direction.x, 1e-6f) << c.h << "," << c.v;
        EXPECT_NEAR(d.z, c.direction.z, 1e-6f) << c.h << "," << c.v;
        EXPECT_EQ(d.y, 0.0f);
    }
}

// The deflection's length, widened to double, is compared with the double 0.1: a float 0.1 is
// just above it. Below the threshold the character turns but requests StopFire.
TEST_F(PlayerInputTest, TheAimStickFiresOnlyBeyondADeflectionOfOneTenth) {
    struct Case {
        float h;
        bool fires;
    };
    for (const Case& c : {Case{0.09f, false}, Case{0.1f, true}, Case{0.11f, true}, Case{0.0999999f, false}}) {
        AimStick()->SetValue(0, 0);
        Seconds(1.1f);  // past the weapon's own delay after the last case's shot
        Took("Fire");
        AimStick()->SetValue(c.h, 0);
        Seconds(0.3f);  // past the first-shot delay
        EXPECT_EQ(Took("Fire"), c.fires) << c.h;
        EXPECT_EQ(Attack()->GetLookDirection(), dw::Vec3(c.h, 0, 0)) << c.h;  // not normalised
    }
}

// A slight aim requests StopFire in every frame, so the first shot of a full push still waits
// the first-shot delay counted from the last slight frame, not from the last frame at rest.
TEST_F(PlayerInputTest, ASlightAimKeepsRestartingTheFirstShotDelay) {
    AimStick()->SetValue(0.09f, 0);
    Seconds(1);
    ASSERT_FALSE(Took("Fire"));
    const float lastSlight = engine.time();
    AimStick()->SetValue(0.5f, 0);
    float shot = -1;
    for (int i = 0; i < 30 && shot < 0; ++i) {
        Frames();
        if (Took("Fire")) shot = engine.time();
    }
    ASSERT_GE(shot, 0.0f);
    EXPECT_GE(shot, lastSlight + 0.2f);
    EXPECT_LT(shot, lastSlight + 0.2f + 1.5f * kStep);
}

TEST_F(PlayerInputTest, ReleasingTheAimStickKeepsTheLastFacing) {
    AimStick()->SetValue(-0.5f, 0);
    Frames();
    AimStick()->SetValue(0, 0);
    Frames(3);
    EXPECT_EQ(Attack()->GetLookDirection(), dw::Vec3(-0.5f, 0, 0));
    EXPECT_NEAR(Obj("Player")->forward().x, -1.0f, 1e-5f);
}

TEST_F(PlayerInputTest, KeyboardFireWinsOverThrowAndItsReleaseStopsWithoutAThrow) {
    UseKeyboardAndMouse();
    ArmGrenades();
    Seconds(1.0f);  // past the launcher's throw delay
    input->SetButtonOverride("Fire1", true);
    input->SetButtonOverride("Fire3", true);
    Frames();
    EXPECT_TRUE(Took("Fire"));
    EXPECT_FALSE(Took("Throw"));

    input->SetButtonOverride("Fire1", false);
    Frames();
    EXPECT_FALSE(Took("Throw"));
    Frames();
    EXPECT_TRUE(Took("Throw"));  // Fire3 alone throws
}

TEST_F(PlayerInputTest, ThePointerAimsAtWhatItPointsAtFlattened) {
    UseKeyboardAndMouse();
    Load({R"({ "name": "Crate", "position": [6, 1.5, 10], "components": [ { "type": "BoxCollider", "size": [2, 3, 2] } ] })"});
    const dw::Camera* camera = dw::Camera::Main(engine);
    const dw::Vec3 screen = camera->WorldToScreenPoint({6, 1.5f, 10});
    input->SetPointer({screen.x, screen.y});
    Frames();
    const dw::Vec3 look = Attack()->GetLookDirection();
    EXPECT_EQ(look.y, 0.0f);
    // Not normalised: it reaches the hit point on the crate's surface.
    const dw::Vec3 aimed = Obj("Player")->position() + look;
    EXPECT_NEAR(aimed.x, 6.0f, 1.001f);
    EXPECT_NEAR(aimed.z, 10.0f, 1.001f);

    input->SetPointer({640, 719});  // the sky
    Frames();
    EXPECT_EQ(Attack()->GetLookDirection(), look);
}

TEST_F(PlayerInputTest, TheCharacterNotChosenNeverReacts) {
    MoveStick()->SetValue(1, 0);
    AimStick()->SetValue(0, 1);
    Frames(3);
    EXPECT_EQ(Movement("Other")->GetMoveDirection(), dw::Vec3(0));
    EXPECT_EQ(Attack("Other")->GetLookDirection(), dw::Vec3(0));
    EXPECT_EQ(Movement()->GetMoveDirection(), dw::Vec3(1, 0, 0));
}

}  // namespace
