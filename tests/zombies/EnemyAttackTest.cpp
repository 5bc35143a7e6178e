#include <gtest/gtest.h>

#include <cmath>

#include "ZombieFixture.h"

namespace {

using dw::Vec3;

class ZombieAttackTest : public ZombieFixture {
protected:
    static EnemyAttack& Attack(EnemyHealth* z) { return *z->object().Get<EnemyAttack>(); }
    // Tells only that the check routine is still alive, not that the zombie may strike: a rising
    // zombie is checking too.
    static bool Checking(EnemyHealth* z) { return Attack(z).IsRoutineRunning("AttackPlayer"); }
    // An Infected whose poison projectile deals 15 at 10 units/s over `range` units.
    EnemyHealth* Infected(Vec3 at, bool risen, float range = 20) {
        // A new template is built on each call, so the projectile set here, range included, stays
        // with this one zombie. It has to be in place before Spawn, which clones the template.
        dw::TemplateRef t = ZombieTemplate(100, "Infected");
        FireBall(*t->Get<EnemyAttack>()) = ProjectileTemplate(15, 10, range);
        return Spawn(t, at, ZombieType::Infected, risen);
    }
};

TEST_F(ZombieAttackTest, SetTypeReplacesTheAuthoredRangeAndDamage) {
    struct Case {
        ZombieType type;
        float range;
        int damage;
    };
    const Case cases[] = {{ZombieType::Tank, 3, 20},    {ZombieType::Infected, 7, 10},
                          {ZombieType::None, 1.5f, 10}, {ZombieType::Normal, 1.5f, 10},
                          {ZombieType::Hulk, 1.5f, 10}, {ZombieType::Crawling, 1.5f, 10}};
    for (const Case& c : cases) {
        EnemyAttack a;
        // 9 and 33 match no row of the table, so a value that SetType left alone would show up as
        // a failure.
        AttackRange(a) = 9;
        AttackDamage(a) = 33;
        a.SetType(c.type);
        EXPECT_FLOAT_EQ(AttackRange(a), c.range) << static_cast<int>(c.type);
        EXPECT_EQ(AttackDamage(a), c.damage) << static_cast<int>(c.type);
    }
}

// The range is "at most": a player exactly at the range is within it, one float step beyond is not.
TEST_F(ZombieAttackTest, TheAttackRangeIncludesItsEdge) {
    StartMatch();
    const struct {
        ZombieType type;
        float range;
    } cases[] = {{ZombieType::Normal, 1.5f}, {ZombieType::Tank, 3}, {ZombieType::Infected, 7}};
    float x = 0;
    for (const auto& c : cases) {
        // Not risen, so nothing moves: the distances along z are exact.
        x += 20;
        PlayerObject().SetPosition({x, 0, 0});
        EnemyHealth* atEdge = Spawn(ZombieTemplate(), {x, 0, c.range}, c.type, false);
        EnemyHealth* beyond = Spawn(ZombieTemplate(), {x, 0, -std::nextafter(c.range, 100.0f)}, c.type, false);
        EXPECT_TRUE(Attack(atEdge).IsPlayerInRange()) << c.range;
        EXPECT_FALSE(Attack(beyond).IsPlayerInRange()) << c.range;
    }
}

TEST_F(ZombieAttackTest, ARisingZombieChecksButNeverAttacks) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(), {0.5f, 0, 0}, ZombieType::Normal, false);
    Run(2.0f);
    EXPECT_TRUE(Checking(z));
    EXPECT_TRUE(Attack(z).IsRising());
    EXPECT_EQ(PlayerHealthNow(), 100);
}

// Checks come one frame after the enable and then every 0.5 s: 4 of them in the first 2 s.
TEST_F(ZombieAttackTest, AMeleeZombieStrikesAtEveryCheck) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(), {1, 0, 0});
    Run(2.0f);
    // Four checks of 10 damage each take 100 down to 60; a fifth would come one frame after the 2
    // s are over.
    EXPECT_EQ(PlayerHealthNow(), 60);
    EXPECT_EQ(AnimatorOf(*z).GetInteger("Attack"), 1);
    EXPECT_TRUE(AnimatorOf(*z).GetTrigger("DoAttack"));
}

TEST_F(ZombieAttackTest, BlowsThatLandWhileThePlayerIsInvulnerableAreLost) {
    StartMatch({0, 0, 0}, 2.0f);
    Spawn(ZombieTemplate(), {1, 0, 0});
    Run(1.9f);
    // The first blow lands, 100 - 10 = 90. The three later checks inside 1.9 s cost nothing, and
    // their damage is not saved up for afterwards.
    EXPECT_EQ(PlayerHealthNow(), 90);
}

TEST_F(ZombieAttackTest, ATankWithinThreeUnitsExplodesAtItsNextCheckAndIsKilledAndScored) {
    StartMatch();
    EnemyHealth* tank = Spawn(ZombieTemplate(), {0, 0, 2.5f}, ZombieType::Tank);
    Frame();
    EXPECT_EQ(PlayerHealthNow(), 80);
    EXPECT_EQ(ExplosionOf(Attack(tank))->playCount(), 1u);
    EXPECT_EQ(tank->object().tag(), "DeadZombie");
    EXPECT_EQ(score->GetCurrentScore(), 10);
    // Half a second more takes in the time of the next check. The routine has ended by then, so
    // the health stays at 80 and no second blast is dealt.
    Run(0.5f);
    EXPECT_FALSE(Checking(tank));
    EXPECT_EQ(PlayerHealthNow(), 80);
}

TEST_F(ZombieAttackTest, ATankThatOutlastsItsOwnExplosionExplodesAgain) {
    StartMatch();
    EnemyHealth* strong = Spawn(ZombieTemplate(300), {0, 0, 2.5f}, ZombieType::Tank);
    strong->HealthMultiplier(5);
    EnemyHealth* invulnerable = Spawn(ZombieTemplate(), {2.5f, 0, 0}, ZombieType::Tank);
    Invulnerable(*invulnerable) = true;
    Frame();
    EXPECT_EQ(strong->GetCurrentHealth(), 500);
    Run(0.5f);
    EXPECT_EQ(strong->object().tag(), "DeadZombie");
    EXPECT_EQ(invulnerable->GetCurrentHealth(), 100);
    EXPECT_EQ(invulnerable->object().tag(), "Zombie");
    // The second explosion comes while the first one's effect (a second long) still plays: the
    // effect keeps running rather than starting over.
    EXPECT_EQ(ExplosionOf(Attack(strong))->playCount(), 1u);
    EXPECT_EQ(ExplosionOf(Attack(invulnerable))->playCount(), 1u);
}

TEST_F(ZombieAttackTest, AnInfectedSpitsOnlyWhenItsAnimationReleasesThePoison) {
    StartMatch();
    EnemyHealth* z = Infected({0, 0, 6}, false);
    Run(3.1f);  // the rising animation ends the rising
    ASSERT_FALSE(Attack(z).IsRising());
    bool sawProjectile = false;
    // The frame limit ends the loop even if no shot is ever released. The projectile has to be
    // looked up anew in each frame because it appears and disappears during the run.
    for (int i = 0; i < 100 && PlayerHealthNow() == 100; ++i) {
        Frame();
        if (dw::SceneObject* p = e.Find("Poison")) {
            sawProjectile = true;
            EXPECT_NEAR(p->position().y, 1.5f, 1e-4f) << "flies level at the release height";
        }
    }
    // Without this the height check above could pass simply by never having run.
    EXPECT_TRUE(sawProjectile);
    // 100 - 15 = 85; the attackDamage of an Infected is 10 and would have left 90.
    EXPECT_EQ(PlayerHealthNow(), 85) << "the projectile's own damage, not attackDamage";
    EXPECT_NEAR(dw::Distance(z->object().position(), PlayerObject().position()), 5, 0.1f);
}

TEST_F(ZombieAttackTest, AnInfectedWithoutItsAnimationNeverReleasesThePoison) {
    StartMatch();
    EnemyHealth* z = Infected({0, 0, 6}, true);
    // With no controller there are no animation events, and the checks alone do not create a
    // projectile. The zombie is spawned already risen so that rising cannot be the reason.
    z->object().Get<dw::Animator>()->controller = nullptr;
    Run(3.0f);
    EXPECT_EQ(e.Find("Poison"), nullptr);
    EXPECT_EQ(PlayerHealthNow(), 100);
}

TEST_F(ZombieAttackTest, APoisonShotOutlivesItsZombieAndPassesThroughAllButThePlayer) {
    StartMatch();
    EnemyHealth* z = Infected({0, 0, 6}, false);
    EnemyHealth* between = Spawn(ZombieTemplate(), {0, 0, 3}, ZombieType::Normal, false);
    // Invoked by name, the way an animation event reaches it, and the zombie is killed before a
    // single frame has moved the shot.
    EXPECT_TRUE(Attack(z).Invoke("PoisonAnimation"));
    z->TakeDamage(100, false);
    // At 10 units/s the 6 units take 0.6 s, so one second covers the whole flight, including the
    // pass through the zombie at 3.
    Run(1.0f);
    EXPECT_EQ(between->GetCurrentHealth(), 100);
    EXPECT_EQ(PlayerHealthNow(), 85);
    EXPECT_EQ(e.Find("Poison"), nullptr) << "gone at the player";
}

TEST_F(ZombieAttackTest, APoisonShotVanishesBeyondItsRange) {
    StartMatch();
    EnemyHealth* z = Infected({0, 0, 6}, false, 3);
    Attack(z).PoisonAnimation();
    // A range of 3 at 10 units/s is used up after 0.3 s: the shot is still there at 0.2 s and gone
    // at 0.4 s, halfway to the player.
    Run(0.2f);
    ASSERT_NE(e.Find("Poison"), nullptr);
    Run(0.2f);
    EXPECT_EQ(e.Find("Poison"), nullptr);
    Run(1.0f);
    EXPECT_EQ(PlayerHealthNow(), 100);
}

// The range is "greater than": a shot that has flown exactly its range is still there. Steps of
// 1/8 s at 8 units/s move it exactly one unit a frame.
TEST_F(ZombieAttackTest, APoisonShotLastsUntilItHasFlownPastItsRange) {
    StartMatch();
    EnemyHealth* z = Infected({0, 0, 6}, false, 3);
    FireBall(Attack(z)) = ProjectileTemplate(15, 8, 3);
    Attack(z).PoisonAnimation();
    for (int frame = 1; frame <= 3; ++frame) e.StepFrame(0.125f);
    dw::SceneObject* shot = e.Find("Poison");
    ASSERT_NE(shot, nullptr) << "exactly at its range";
    EXPECT_EQ(shot->position().z, 3.5f) << "three units from the release point at z 6.5";
    e.StepFrame(0.125f);
    EXPECT_EQ(e.Find("Poison"), nullptr);
}

TEST_F(ZombieAttackTest, AfterThePlayersDeathEveryRoutineEndsAtItsNextCheck) {
    StartMatch();
    EnemyHealth* near = Spawn(ZombieTemplate(), {1, 0, 0});
    // Far out of reach and still rising, so its routine has to notice the death without ever
    // having been able to strike.
    EnemyHealth* far = Spawn(ZombieTemplate(), {20, 0, 0}, ZombieType::Normal, false);
    Run(0.1f);
    player->TakeDamage(1000);
    ASSERT_FALSE(player->IsAlive());
    Run(0.5f);
    for (EnemyHealth* z : {near, far}) {
        EXPECT_FALSE(Checking(z));
        EXPECT_FALSE(Attack(z).CanAttack());
    }
}

// Cloned before any match manager exists: only the check one frame later looks for one.
TEST_F(ZombieAttackTest, TheFirstCheckComesOneFrameAfterTheEnable) {
    EnemyHealth* z = Spawn(ZombieTemplate(), {1, 0, 0});
    CreateMatch();
    manager->PlayerChosen(player);
    Frame();
    EXPECT_TRUE(Checking(z));
    EXPECT_EQ(PlayerHealthNow(), 90) << "the first check strikes";
}

TEST_F(ZombieAttackTest, WithoutAMatchManagerTheRoutineEndsAfterOneFrame) {
    EnemyHealth* z = Spawn(ZombieTemplate(), {1, 0, 0});
    // The enable starts the routine whether or not a manager exists; the lookup in its first check
    // is what ends it.
    EXPECT_TRUE(Checking(z));
    Frame();
    EXPECT_FALSE(Checking(z));
}

TEST_F(ZombieAttackTest, DefeatedWhileRisingEndsTheAttacksAndLeavesRising) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(), {0.5f, 0, 0}, ZombieType::Normal, false);
    Frame();
    Attack(z).Defeated();
    EXPECT_TRUE(Attack(z).IsRising());
    Run(0.5f);
    EXPECT_FALSE(Checking(z));
    // This would normally end the rising and free the zombie to attack. After Defeated it must not
    // bring the attacks back, although the zombie still has its health.
    z->StartChasePlayer();
    Run(1.0f);
    EXPECT_EQ(PlayerHealthNow(), 100);
}

}  // namespace
