#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "weapons/Weapon.h"
#include "weapons/WeaponsFixture.h"
#include "zombies/EnemyHealth.h"

namespace weapons_test {
namespace {

class FlameTest : public WeaponsFixture {
protected:
    // A flame weapon at (0, 1, 0) facing +z: its volume is a cone 4 long, 1.5 wide at its end.
    Weapon& Flamer(const FlameValues& flame) {
        WeaponValues v = Gun(5, 100);
        v.flame = flame;
        // The engine owns the clone, so the returned reference is valid only until the weapon
        // object is destroyed.
        return *e.Clone(*WeaponTemplate(v), {0, 1, 0}, dw::kIdentity)->Get<Weapon>();
    }
    static FlameValues Flame(int damage, int burnDamage, int burnDuration, float damageDelay) {
        FlameValues f;
        f.damage = damage;
        f.burnDamage = burnDamage;
        f.burnDuration = burnDuration;
        f.damageDelay = damageDelay;
        return f;
    }
};

TEST_F(FlameTest, LightsEveryZombieInsideButDamagesOnePerInterval) {
    dw::SceneObject* a = Zombie({-0.7f, 0, 2.5f});
    dw::SceneObject* b = Zombie({0.7f, 0, 2.5f});
    dw::SceneObject* outside = Zombie({4, 0, 2.5f});
    Weapon& w = Flamer(Flame(20, 1, 3, 0.5f));
    // This wait is longer than the 0.5 s damage interval, and the first direct hit then lands on
    // the first step of firing.
    StepSeconds(0.6f);

    w.Fire({0, 1, 10});
    Step();  // one physics step
    EXPECT_TRUE(Health(a).IsBurning());
    EXPECT_TRUE(Health(b).IsBurning());
    EXPECT_FALSE(Health(outside).IsBurning());
    std::vector<int> health = {HealthOf(a), HealthOf(b)};
    // Either zombie may take the direct hit, so the values are sorted: 100 - 1 - 20 = 79 and 100 -
    // 1 = 99.
    std::sort(health.begin(), health.end());
    EXPECT_EQ(health, (std::vector<int>{79, 99})) << "both burn (1 each), one takes the 20";
}

TEST_F(FlameTest, BurningZombieIsNotRelitButTakesDirectDamageEachInterval) {
    dw::SceneObject* z = Zombie({0, 0, 2.5f});
    // The burn deals 0, so the whole loss of 30 is direct damage. Its duration of 10 outlasts the
    // test, which is why the zombie still burns at the end.
    Weapon& w = Flamer(Flame(10, 0, 10, 0.5f));
    StepSeconds(0.6f);

    w.Fire({0, 1, 10});
    StepSeconds(1.2f);
    EXPECT_EQ(HealthOf(z), 70) << "direct hits at once, after 0.5 s and after 1 s";
    EXPECT_EQ(Flames(z).playCount(), 1u) << "lit once, never restarted";

    w.StopFire();
    StepSeconds(1);
    EXPECT_EQ(HealthOf(z), 70) << "the volume is off";
    EXPECT_TRUE(Health(z).IsBurning());
}

// The jet is played at every shot (ten a second while the trigger is held) and keeps running
// through them, so that it reaches along its cone; letting go ends it, and the next shot starts it
// anew.
TEST_F(FlameTest, HeldTriggerKeepsOneJetRunning) {
    Weapon& w = Flamer(Flame(1, 0, 1, 0.1f));
    dw::ParticleEffect& jet = *w.object().FindChild("Flame")->Get<dw::ParticleEffect>();
    for (int shot = 0; shot < 6; ++shot) {
        w.Fire({0, 1, 10});
        StepSeconds(0.1f);
    }
    EXPECT_TRUE(jet.IsPlaying());
    EXPECT_NEAR(jet.elapsed(), 0.6f, 0.02f) << "one play since the first shot";
    EXPECT_EQ(jet.playCount(), 1u);
    w.StopFire();
    EXPECT_FALSE(jet.IsPlaying());
    w.Fire({0, 1, 10});
    EXPECT_EQ(jet.playCount(), 2u);
    EXPECT_NEAR(jet.elapsed(), 0, 1e-6f);
}

TEST_F(FlameTest, BurnsLitByTheFlameEndWithTheWeapon) {
    dw::SceneObject* z = Zombie({0, 0, 2.5f});
    Weapon& w = Flamer(Flame(0, 5, 5, 100));
    Step();
    w.Fire({0, 1, 10});
    Step();
    w.StopFire();
    // Lighting costs 5 at once and the next tick follows about a second later, even though firing
    // has stopped.
    EXPECT_EQ(HealthOf(z), 95);
    StepSeconds(1.5f);
    EXPECT_EQ(HealthOf(z), 90);

    // The burn would have ticks left, but it depends on the weapon that lit it: destroying the
    // weapon stops the damage and clears the burning state.
    e.Destroy(&w.object());
    StepSeconds(5);
    EXPECT_EQ(HealthOf(z), 90);
    EXPECT_FALSE(Health(z).IsBurning());
}

TEST_F(FlameTest, UnfiredFlameDoesNoHarm) {
    dw::SceneObject* z = Zombie({0, 0, 2.5f});
    // With an interval of 0 no delay could hold back the damage; the weapon is harmless purely
    // because it was never fired.
    Flamer(Flame(20, 5, 3, 0));
    StepSeconds(1);
    EXPECT_EQ(HealthOf(z), 100);
    EXPECT_FALSE(Health(z).IsBurning());
}

}  // namespace
}  // namespace weapons_test
