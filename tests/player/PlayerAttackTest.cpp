#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/MatchFixture.h"
#include "platform/anim/Animator.h"
#include "player/PlayerAttack.h"
#include "weapons/Throwable.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFactory.h"

namespace {

using matchtest::MatchFixture;

// A character that is not chosen, so that the test alone makes the attack requests.
class PlayerAttackTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        LoadArenaWithPlayer();
        StartRunning();
        attack = Find<PlayerAttack>("Player");
    }
    dw::Animator* Anim() { return Find<dw::Animator>("Player"); }
    bool Took(const char* trigger) {
        const bool set = Anim()->GetTrigger(trigger);
        Anim()->ResetTrigger(trigger);
        return set;
    }
    // A fresh clone of weapon slot `slot` put in hand, as weapon switching does.
    Weapon* Hold(int slot) {
        dw::SceneObject* w = engine.Clone(*Find<WeaponFactory>("Weapons")->GetWeapon(slot), Obj("Player/Hand"));
        attack->SetWeapon(w->Get<Weapon>());
        return w->Get<Weapon>();
    }
    // Game times at which Fire, requested every frame for `seconds`, made a shot.
    std::vector<float> FireEveryFrame(float seconds) {
        std::vector<float> shots;
        Took("Fire");
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            attack->Fire();
            if (Took("Fire")) shots.push_back(engine.time());
            Frames();
        }
        return shots;
    }
    Throwable* Launcher() { return Find<Throwable>("Player/ThrowPoint"); }

    PlayerAttack* attack = nullptr;
};

// The first shot waits firstAttackDelay after the last StopFire; a full weapon reports no delay
// of its own, so only then does the weapon's delayTime space the shots.
TEST_F(PlayerAttackTest, ShotsWaitForTheFirstShotDelayThenTheWeaponsDelay) {
    Hold(3);  // delayTime 0.5, two shots
    Seconds(1);
    attack->StopFire();
    const float stopped = engine.time();
    const std::vector<float> shots = FireEveryFrame(1.0f);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_GE(shots[0], stopped + 0.2f);
    EXPECT_LT(shots[0], stopped + 0.2f + 1.5f * kStep);
    EXPECT_GE(shots[1], shots[0] + 0.5f);
    EXPECT_LT(shots[1], shots[0] + 0.5f + 1.5f * kStep);
}

TEST_F(PlayerAttackTest, AFullWeaponIsNotHeldBackByTheLastShotOfTheOneBefore) {
    Hold(3);
    Seconds(1);
    attack->Fire();
    ASSERT_TRUE(Took("Fire"));
    Seconds(0.1f);
    attack->Fire();  // the used rifle waits its 0.5 s
    EXPECT_FALSE(Took("Fire"));
    Hold(3);
    attack->Fire();  // a fresh one reports no delay
    EXPECT_TRUE(Took("Fire"));
}

TEST_F(PlayerAttackTest, StopFireRestartsTheFirstShotDelay) {
    Hold(3);
    Seconds(1);
    attack->StopFire();
    Seconds(0.15f);
    attack->StopFire();
    const float stopped = engine.time();
    const std::vector<float> shots = FireEveryFrame(0.3f);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GE(shots[0], stopped + 0.2f);
}

TEST_F(PlayerAttackTest, ADefeatedCharacterNeitherShootsNorTurns) {
    Seconds(1);
    attack->Defeated();
    attack->SetLookDirection({1, 0, 0});
    EXPECT_TRUE(FireEveryFrame(0.5f).empty());
    EXPECT_NEAR(Obj("Player")->forward().z, 1.0f, 1e-6f);
    Obj("Player/Cursor")->SetActive(true);
    attack->StopFire();  // still hides the aim marker
    EXPECT_FALSE(Obj("Player/Cursor")->activeSelf());
}

TEST_F(PlayerAttackTest, HoldingAWeaponShowsItsCount) {
    Hold(3);
    EXPECT_EQ(TextOf("Canvas UI/Ammo"), "x2");
    Hold(0);
    EXPECT_EQ(TextOf("Canvas UI/Ammo"), "\u221E");
}

TEST_F(PlayerAttackTest, ThrowsNeedGrenadesAndTheThrowDelay) {
    Seconds(1.1f);
    attack->Throw();  // nothing armed
    EXPECT_FALSE(Took("Throw"));
    attack->SetGrenade(Find<WeaponFactory>("Weapons")->GetThrowable(0));
    EXPECT_EQ(Launcher()->GetRemainingThrowables(), 3);
    attack->Throw();
    EXPECT_TRUE(Took("Throw"));
    EXPECT_EQ(Launcher()->GetRemainingThrowables(), 3);  // the animation releases the grenade
    Seconds(0.5f);
    attack->Throw();  // within the launcher's one second
    EXPECT_FALSE(Took("Throw"));
    Seconds(0.5f);
    attack->Throw();  // a second after the first accepted request, not the refused one
    EXPECT_TRUE(Took("Throw"));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(attack->Invoke("InitiateGrenade"));
    EXPECT_EQ(Launcher()->GetRemainingThrowables(), 1);
}

TEST_F(PlayerAttackTest, FacingFollowsTheLookDirectionEvenWhileFrozen) {
    Frames();
    EXPECT_NEAR(Obj("Player")->forward().z, 1.0f, 1e-6f);  // no aim yet: facing as authored
    EXPECT_FALSE(Obj("Player/Cursor")->activeSelf());
    engine.SetTimeScale(0);
    attack->SetLookDirection({-3, 0, 0});
    Frames();
    EXPECT_NEAR(Obj("Player")->forward().x, -1.0f, 1e-6f);
    EXPECT_TRUE(Obj("Player/Cursor")->activeSelf());
}

TEST_F(PlayerAttackTest, NoShotBecomesDueWhileFrozen) {
    Hold(3);
    Seconds(1);
    attack->StopFire();
    engine.SetTimeScale(0);
    EXPECT_TRUE(FireEveryFrame(1.0f).empty());
}

}  // namespace
