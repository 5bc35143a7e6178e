#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/MatchFixture.h"
#include "platform/anim/Animator.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "player/PlayerInputPC.h"
#include "player/PlayerSwitchWeapon.h"
#include "weapons/Throwable.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFactory.h"
#include "zombies/EnemySpawner.h"

namespace {

using matchtest::MatchFixture;

// A pickup point at the spawn point holding `item` (an object text).
std::string PickupPoint(std::string_view name, std::string_view tag, std::string_view item) {
    return R"({ "name": ")" + std::string(name) + R"(", "tag": ")" + std::string(tag) +
           R"(", "position": [3, 0, 4], "components": [
        { "type": "SphereCollider", "isTrigger": true, "radius": 1 }, { "type": "Pickup" } ],
        "children": [ )" + std::string(item) + " ] }";
}

constexpr std::string_view kRifleItem = R"({ "name": "Rifle", "tag": "Weapon", "components": [
    { "type": "Weapon", "weaponIndex": 3, "maxBullets": 2, "bulletRemaining": 2 } ],
    "children": [ { "name": "Muzzle" } ] })";
constexpr std::string_view kGrenadeItem = R"({ "name": "Grenade", "tag": "Throwable", "components": [
    { "type": "Rigidbody", "isKinematic": true }, { "type": "Grenade", "throwableIndex": 0 } ] })";

// A chosen character in a running arena whose spawner runs waves with no waits and no zombies.
class PlayerSwitchWeaponTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        LoadArenaWithPlayer();
        StartRunning();
        Choose();
        attack = Find<PlayerAttack>("Player");
        switcher = Find<PlayerSwitchWeapon>("Player");
    }
    int Wave() { return EnemySpawner::Instance->GetWave(); }
    int HeldSlot() { return attack->weaponInHand() ? attack->weaponInHand()->weaponIndex : -1; }
    std::vector<dw::SceneObject*> WeaponsInHand() {
        std::vector<dw::SceneObject*> out;
        for (const auto& c : Obj("Player/Hand")->children())
            if (!c->IsDestroyQueued()) out.push_back(c.get());
        return out;
    }
    // Steps frames until `done`, writing down the slot in hand at every "Draw".
    template <class F> void RunUntil(F done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frames();
            dw::Animator* anim = Find<dw::Animator>("Player");
            if (anim->GetTrigger("Draw")) {
                draws.push_back(HeldSlot());
                anim->ResetTrigger("Draw");
            }
        }
        ASSERT_TRUE(done()) << "gave up after " << maxFrames << " frames";
    }
    void RunToWave(int wave) {
        RunUntil([&] { return Wave() >= wave; });
        Frames();  // the switch sees the new number in the next frame
        RecordDraw();
    }
    void RecordDraw() {
        dw::Animator* anim = Find<dw::Animator>("Player");
        if (anim->GetTrigger("Draw")) draws.push_back(HeldSlot());
        anim->ResetTrigger("Draw");
    }
    void Kill() { ScoreManager::Instance->AddScore(10, nullptr); }

    PlayerAttack* attack = nullptr;
    PlayerSwitchWeapon* switcher = nullptr;
    std::vector<int> draws;
};

// The wave number is 0 from the spawner's start until wave 1: every match hands over the frenzy
// weapon and then the pistol, and reports both to the score keeper.
TEST_F(PlayerSwitchWeaponTest, EveryMatchStartsWithTheFrenzyWeaponThenThePistol) {
    EXPECT_EQ(Wave(), 0);
    RunUntil([&] { return !draws.empty(); });
    EXPECT_EQ(draws, std::vector<int>{8});
    Kill();  // with the frenzy weapon
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "x1");
    RunToWave(1);
    EXPECT_EQ(draws, (std::vector<int>{8, 0}));
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x2");  // the frenzy kill was banked
    EXPECT_EQ(WeaponsInHand().size(), 1u);
    EXPECT_EQ(TextOf("Canvas UI/Ammo"), "\u221E");
}

TEST_F(PlayerSwitchWeaponTest, AFrenzyWaveHandsTheWeaponOverOnceAndTheNextWaveTakesItBack) {
    RunToWave(4);
    draws.clear();
    RunToWave(5);
    EXPECT_EQ(draws, std::vector<int>{8});
    Load({PickupPoint("Point", "Weapon", kRifleItem)});
    Frames();
    RecordDraw();
    Frames(20);
    RecordDraw();
    EXPECT_EQ(draws, (std::vector<int>{8, 3}));  // not handed over again
    EXPECT_EQ(HeldSlot(), 3);
    ASSERT_EQ(Wave(), 5);
    RunToWave(6);
    EXPECT_EQ(draws, (std::vector<int>{8, 3, 0}));
    EXPECT_EQ(HeldSlot(), 0);
}

TEST_F(PlayerSwitchWeaponTest, AWeaponPickupPutsAFullWeaponInHandAndIsConsumed) {
    RunToWave(1);
    draws.clear();
    Load({PickupPoint("Point", "Weapon", kRifleItem)});
    Frames();
    RecordDraw();
    EXPECT_EQ(draws, std::vector<int>{3});
    EXPECT_EQ(attack->GetBulletsRemaining(), 2);
    EXPECT_EQ(TextOf("Canvas UI/Ammo"), "x2");
    EXPECT_FALSE(Obj("Point")->activeSelf());
    EXPECT_EQ(Obj("Point")->tag(), "Untagged");
    Frames();
    EXPECT_EQ(Obj("Point")->FindChild("Rifle"), nullptr);  // the item went with the pickup
    Kill();
    EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "x1");  // slot 3 was reported
    EXPECT_EQ(WeaponsInHand().size(), 1u);
}

TEST_F(PlayerSwitchWeaponTest, AGrenadePickupArmsThreeWhateverWasLeft) {
    RunToWave(1);
    auto* launcher = Find<Throwable>("Player/ThrowPoint");
    attack->SetGrenade(Find<WeaponFactory>("Weapons")->GetThrowable(0));
    attack->InitiateGrenade();
    attack->InitiateGrenade();
    ASSERT_EQ(launcher->GetRemainingThrowables(), 1);
    draws.clear();
    Load({PickupPoint("Point", "Throwable", kGrenadeItem)});
    Frames();
    EXPECT_EQ(launcher->GetRemainingThrowables(), 3);
    EXPECT_FALSE(Obj("Point")->activeSelf());
    RecordDraw();
    EXPECT_TRUE(draws.empty());  // the weapon in hand stays
}

// A dead character that walks (or slides) into a weapon during its death animation is not
// re-armed: re-arming would restart its animation in Idle, so the death would never complete.
TEST_F(PlayerSwitchWeaponTest, ADeadCharacterTakesNoWeapon) {
    RunToWave(1);
    auto* health = Find<PlayerHealth>("Player");
    health->TakeDamage(100000);
    ASSERT_FALSE(health->IsAlive());
    draws.clear();
    Load({PickupPoint("Point", "Weapon", kRifleItem)});
    Frames();
    RecordDraw();
    switcher->SwitchWeapon(3);
    RecordDraw();
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(HeldSlot(), 0);
    EXPECT_TRUE(Obj("Point")->activeSelf()) << "the pickup is left for nobody";
    Frames(300);
    EXPECT_FALSE(health->IsAlive());
}

TEST_F(PlayerSwitchWeaponTest, TouchingAnythingElseChangesNothing) {
    RunToWave(1);
    Load({PickupPoint("Point", "Untagged", kRifleItem)});
    Frames(2);
    EXPECT_EQ(HeldSlot(), 0);
    EXPECT_TRUE(Obj("Point")->activeSelf());
}

TEST_F(PlayerSwitchWeaponTest, APickedUpWeaponThatRunsDryGivesWayToThePistol) {
    RunToWave(1);
    Find<PlayerInputPC>("Player")->isPC = true;  // no buttons held: the test alone fires
    switcher->SwitchWeapon(3);
    attack->StopFire();
    Seconds(0.3f);
    attack->Fire();
    Seconds(0.6f);
    attack->Fire();  // the last shot
    EXPECT_EQ(attack->GetBulletsRemaining(), 0);
    EXPECT_EQ(TextOf("Canvas UI/Ammo"), "\u221E");
    EXPECT_EQ(HeldSlot(), 3);
    Frames();
    EXPECT_EQ(HeldSlot(), 0);
}

TEST_F(PlayerSwitchWeaponTest, ASlotWithoutATemplateGivesThePistolButReportsTheSlot) {
    RunToWave(1);
    for (int slot : {12, -1}) {
        switcher->SwitchWeapon(slot);
        EXPECT_EQ(HeldSlot(), 0) << slot;
        Kill();
        EXPECT_EQ(TextOf("Canvas UI/WeaponMultiplier"), "x1") << slot;  // not the pistol's slot
    }
    EXPECT_EQ(TextOf("Canvas UI/Multiplier"), "x2");
}

TEST_F(PlayerSwitchWeaponTest, TwoSwitchesInOneFrameLeaveOneWeaponInHand) {
    RunToWave(1);
    switcher->SwitchWeapon(3);
    switcher->SwitchWeapon(0);
    Frames();
    ASSERT_EQ(Obj("Player/Hand")->ChildCount(), 1u);
    EXPECT_EQ(Obj("Player/Hand")->Child(0)->Get<Weapon>()->weaponIndex, 0);
}

}  // namespace
