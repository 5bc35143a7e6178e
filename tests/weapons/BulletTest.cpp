/*
 * Flies projectiles along +z into zombies and checks who is hurt, how often, and when the
 * projectile disappears. Each test clones a projectile from a template built out of plain values,
 * steps the engine, then reads health and counts tagged objects: "Shot" for projectiles in flight,
 * "Impact" for the effects they leave. Three behaviors are told apart: a plain bullet stops at its
 * first living zombie, a pass-through one flies on, and a rocket damages an area.
 */
#include <gtest/gtest.h>

#include "weapons/WeaponsFixture.h"
#include "zombies/EnemyHealth.h"

namespace weapons_test {
namespace {

class BulletTest : public WeaponsFixture {
protected:
    // A projectile as a weapon leaves it: at `at`, flying along +z.
    dw::SceneObject* Shoot(const ProjectileValues& v, dw::Vec3 at = {0, 1, 0}) {
        return e.Clone(*ProjectileTemplate(v), at, dw::kIdentity);
    }
    // Leaves the pass-through and rocket settings at their defaults; tests that need them change
    // the returned copy.
    static ProjectileValues Plain(int damage, float speed, float range) {
        ProjectileValues s;
        s.damage = damage;
        s.travelSpeed = speed;
        s.maxDistance = range;
        s.impactEffect = EffectTemplate("Impact");
        return s;
    }
};

TEST_F(BulletTest, RemovedOnTheFirstFramePastItsRangeNotAtIt) {
    // 8 units per second at frames of 1/8 s: exactly 1 unit per frame.
    Shoot(Plain(10, 8, 3));
    for (int frame = 1; frame <= 3; ++frame) {
        Step(1, 0.125f);
        EXPECT_EQ(CountTagged("Shot"), 1u) << "frame " << frame;
    }
    // Three frames cover exactly 3 units, which is not yet past the range; the fourth reaches 4
    // and removes the bullet. A step of 1/8 s is exact in binary, so no rounding blurs the limit.
    Step(1, 0.125f);
    EXPECT_EQ(CountTagged("Shot"), 0u);
}

TEST_F(BulletTest, PlainBulletFliesThroughEverythingButALivingZombie) {
    dw::SceneObject* wall = e.CreateObject("Wall");
    wall->SetPosition({0, 1, 3});
    wall->Add<dw::BoxCollider>()->size = {4, 4, 0.5f};
    dw::SceneObject* body = Zombie({0, 0, 5});
    body->SetTag("DeadZombie");
    dw::SceneObject* zombie = Zombie({0, 0, 8});

    Shoot(Plain(25, 10, 20));
    // In 1.2 s the bullet could cover 12 of its 20 units, so its disappearance below comes from
    // the hit and not from its range.
    StepSeconds(1.2f);

    EXPECT_EQ(HealthOf(body), 100);
    EXPECT_EQ(HealthOf(zombie), 75);
    EXPECT_TRUE(Blood(zombie).IsPlaying()) << "a plain bullet shows flesh effects";
    EXPECT_EQ(CountTagged("Shot"), 0u);
    auto impacts = e.FindAllWithTag("Impact");
    ASSERT_EQ(impacts.size(), 1u);
    // The effect appears where the bullet met the zombie, about half a unit before its center at z
    // = 8.
    EXPECT_NEAR(impacts[0]->position().z, 7.5f, 0.35f);
}

TEST_F(BulletTest, PlainBulletHitsOnlyOneOfTwoZombiesReachedTogether) {
    dw::SceneObject* left = Zombie({-0.3f, 0, 4});
    dw::SceneObject* right = Zombie({0.3f, 0, 4});
    Shoot(Plain(25, 10, 20));
    StepSeconds(1);
    // Which of the two is hit is left open, so the sum is checked: 200 - 25 = 175.
    EXPECT_EQ(HealthOf(left) + HealthOf(right), 175);
    EXPECT_EQ(e.FindAllWithTag("Impact").size(), 1u);
}

TEST_F(BulletTest, PassThroughBulletHitsEachZombieOnItsLineOnce) {
    dw::SceneObject* zombies[] = {Zombie({0, 0, 2}), Zombie({0, 0, 4}), Zombie({0, 0, 6})};
    ProjectileValues v = Plain(10, 10, 8);
    v.dontDestroy = true;
    Shoot(v);
    // After 0.7 s the bullet is about 7 units out, beyond the last zombie at 6 but within its
    // range of 8. Another 0.5 s takes it past the range.
    StepSeconds(0.7f);
    EXPECT_EQ(CountTagged("Shot"), 1u) << "flies on after its hits";
    StepSeconds(0.5f);
    // A loss of exactly 10 shows that overlapping a zombie for several frames still counts as one
    // hit.
    for (dw::SceneObject* z : zombies) EXPECT_EQ(HealthOf(z), 90);
    EXPECT_EQ(CountTagged("Shot"), 0u) << "removed once past its range";
    EXPECT_EQ(e.FindAllWithTag("Impact").size(), 3u);
}

TEST_F(BulletTest, RocketHitsEveryZombieColliderInItsRadiusWithoutFleshEffects) {
    dw::SceneObject* touched = Zombie({0, 0, 4});
    dw::SceneObject* beside = Zombie({2, 0, 4});
    dw::SceneObject* behind = Zombie({-2, 0, 5});
    dw::SceneObject* twoColliders = Zombie({2, 0, 2});
    twoColliders->Add<dw::SphereCollider>()->radius = 0.4f;
    dw::SceneObject* far = Zombie({8, 0, 4});
    // About 1.8 units from the touched zombie and so well inside the blast; its tag is what spares
    // it.
    dw::SceneObject* dead = Zombie({-1.5f, 0, 3});
    dead->SetTag("DeadZombie");

    ProjectileValues v = Plain(30, 10, 20);
    v.isRocket = true;
    v.damageRadius = 3;
    Shoot(v);
    StepSeconds(1);

    EXPECT_EQ(HealthOf(touched), 70);
    EXPECT_EQ(HealthOf(beside), 70);
    EXPECT_EQ(HealthOf(behind), 70);
    // Two colliders in the radius mean two hits: 100 - 30 - 30 = 40.
    EXPECT_EQ(HealthOf(twoColliders), 40) << "hit once per collider";
    EXPECT_EQ(HealthOf(far), 100);
    EXPECT_EQ(HealthOf(dead), 100);
    for (dw::SceneObject* z : {touched, beside, behind, twoColliders}) EXPECT_FALSE(Blood(z).IsPlaying());
    EXPECT_EQ(CountTagged("Shot"), 0u);
    EXPECT_EQ(e.FindAllWithTag("Impact").size(), 1u);
}

TEST_F(BulletTest, LoneRocketIsRemovedOnImpact) {
    dw::SceneObject* zombie = Zombie({0, 0, 3});
    ProjectileValues v = Plain(30, 10, 20);
    v.isRocket = true;
    // Without an effect template the rocket must still deal its damage and be removed.
    v.impactEffect = nullptr;
    Shoot(v);
    StepSeconds(0.5f);
    EXPECT_EQ(HealthOf(zombie), 70);
    EXPECT_EQ(CountTagged("Shot"), 0u);
}

}  // namespace
}  // namespace weapons_test
