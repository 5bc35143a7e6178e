#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "weapons/Grenade.h"
#include "weapons/Throwable.h"
#include "weapons/WeaponsFixture.h"
#include "zombies/EnemyHealth.h"

namespace weapons_test {
namespace {

class GrenadeTest : public WeaponsFixture {
protected:
    // A launcher at `at` holding `count` grenades of `grenade`, with its interface object and text.
    Throwable& Launcher(dw::TemplateRef grenade, int count, float throwPower = 1, dw::Vec3 at = {0, 1, 0}) {
        ui = e.CreateObject("ThrowUI");
        // The interface object starts in the state that matches the count, as an authored scene
        // would have it.
        ui->SetActive(count > 0);
        text = e.CreateObject("GrenadesLeft")->Add<dw::Text>();
        dw::SceneObject* hand = e.CreateObject("ThrowPoint");
        hand->SetPosition(at);
        auto* t = hand->Add<Throwable>();
        Author(*t, "throwUI", ui);
        // A null template leaves the field unset, which gives the launcher without a grenade.
        if (grenade) Author(*t, "grenade", grenade);
        Author(*t, "throwPower", throwPower);
        Author(*t, "remainingThrowables", count);
        Author(*t, "grenadesLeftText", static_cast<dw::Component*>(text));
        return *t;
    }
    static GrenadeValues Fuse(float explodeDelay, float damageRadius, dw::TemplateRef effect = nullptr) {
        GrenadeValues g;
        g.explodeDelay = explodeDelay;
        g.damageRadius = damageRadius;
        g.explodeEffect = effect;
        return g;
    }
    dw::SceneObject* LastGrenade() const {
        // The last object found is taken as the newest throw, so grenades thrown earlier may still
        // be lying around. Null when there is none.
        auto all = e.FindAllWithTag("Throwable");
        return all.empty() ? nullptr : all.back();
    }
    static int ContactLines() {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test that adds 0 or 1.
        for (const std::string& line : dw::Log::Lines()) n += line.rfind("Grenade hit", 0) == 0;
        return n;
    }

    // Both are set by Launcher and stay null until it is called; a second call would replace them.
    dw::SceneObject* ui = nullptr;
    dw::Text* text = nullptr;
};

TEST_F(GrenadeTest, PickupArmsThreeAndTheLastThrowHidesTheCount) {
    dw::TemplateRef grenade = GrenadeTemplate(Fuse(10, 1));
    Throwable& t = Launcher(grenade, 1);
    t.SetGrenade(grenade);
    EXPECT_EQ(t.GetRemainingThrowables(), 3) << "set to 3, not added";
    EXPECT_EQ(text->text, "x3");
    EXPECT_TRUE(ui->activeSelf());

    // The throws follow one another without a step in between: the count, not a delay between
    // throws, limits them.
    for (int i = 0; i < 3; ++i) t.Throw({0, 1, 5});
    EXPECT_EQ(CountTagged("Throwable"), 3u);
    EXPECT_EQ(text->text, "x0");
    EXPECT_FALSE(ui->activeSelf());

    // Throwing with nothing left must neither make a grenade nor push the count below 0.
    t.Throw({0, 1, 5});
    EXPECT_EQ(CountTagged("Throwable"), 3u);
    EXPECT_EQ(t.GetRemainingThrowables(), 0);

    t.SetGrenade(grenade);
    EXPECT_TRUE(ui->activeSelf()) << "an empty launcher is armed again";
}

TEST_F(GrenadeTest, NoTemplateNoThrow) {
    Throwable& t = Launcher(nullptr, 2);
    t.Throw({0, 1, 5});
    EXPECT_EQ(CountTagged("Throwable"), 0u);
    EXPECT_EQ(t.GetRemainingThrowables(), 2);
}

TEST_F(GrenadeTest, ImpulseHasThrowPowerWhateverTheDistanceAndKeepsTheHeight) {
    struct Case {
        dw::Vec3 aim;
        dw::Vec3 velocity;  // throwPower 7, mass 1, from (0, 1, 0)
    };
    // Aiming from (0, 1, 0) at (0, 11, 10) is a 45 degree climb, so the 7 splits into two equal
    // parts of about 4.95. Likewise (3, 0, 4) has length 5 and becomes (4.2, 0, 5.6).
    const float d = 7 * 0.70710678f;
    const Case cases[] = {
        {{0, 1, 2}, {0, 0, 7}},  {{0, 1, 200}, {0, 0, 7}}, {{3, 1, 4}, {4.2f, 0, 5.6f}},
        {{0, 11, 10}, {0, d, d}}, {{0, 1, 0}, {0, 0, 0}},  // at the throw point: no impulse
    };
    // The long fuse and the large count keep the grenades from exploding or running out during the
    // loop.
    Throwable& t = Launcher(GrenadeTemplate(Fuse(10, 1)), 100, 7);
    for (const Case& c : cases) {
        t.Throw(c.aim);
        dw::SceneObject* g = LastGrenade();
        ASSERT_NE(g, nullptr);
        auto* body = g->Get<dw::Rigidbody>();
        EXPECT_FALSE(body->isKinematic);
        // Read before any step, so gravity has not yet changed the velocity. For the aim at the
        // throw point this also catches a division by zero length, since a NaN would fail the
        // comparison.
        EXPECT_NEAR(glm::distance(body->velocity, c.velocity), 0, 1e-4f)
            << c.aim.x << "," << c.aim.y << "," << c.aim.z;
        EXPECT_NEAR(glm::distance(g->position(), dw::Vec3(0, 1, 0)), 0, 1e-6f);
    }
}

TEST_F(GrenadeTest, FuseSetsItOffOnTheFrameItsDelayHasPassed) {
    Floor();
    dw::SceneObject* near = Zombie({1.5f, 0, 0});
    dw::SceneObject* far = Zombie({6, 0, 0});
    Throwable& t = Launcher(GrenadeTemplate(Fuse(0.25f, 2, EffectTemplate("Blast"))), 1, 1, {0, 0.5f, 0});
    t.Throw({0, 0.5f, 0});  // dropped where it is made

    Step(1, 0.125f);
    EXPECT_EQ(CountTagged("Throwable"), 1u);
    EXPECT_EQ(HealthOf(near), 100);

    // Two steps of 1/8 s reach the 0.25 s delay exactly, and reaching it is enough. The zombie at
    // 1.5 is within the radius of 2, the one at 6 is not.
    Step(1, 0.125f);
    EXPECT_EQ(CountTagged("Throwable"), 0u);
    EXPECT_EQ(HealthOf(near), 50);
    EXPECT_EQ(HealthOf(far), 100);
    EXPECT_FALSE(Blood(near).IsPlaying()) << "explosions show no flesh effects";
    ASSERT_EQ(e.FindAllWithTag("Blast").size(), 1u);
    EXPECT_LT(e.FindAllWithTag("Blast")[0]->position().y, 0.5f) << "where the grenade lay, not where it was made";

    bool bang = false;
    // The sound must play on a voice that does not belong to the grenade, which has already been
    // removed.
    for (const auto& voice : e.system<dw::AudioWorld>()->Playing()) bang |= voice.clip && voice.clip->name == "bang";
    EXPECT_TRUE(bang) << "the explosion goes on sounding after the grenade is gone";
}

TEST_F(GrenadeTest, ExplosionHitsEachZombieColliderInItsRadiusOnce) {
    Floor();
    // Starting at 150 keeps a double hit measurable: 150 - 50 - 50 = 50, whereas 100 would end at
    // 0.
    dw::SceneObject* single = Zombie({1.5f, 0, 0}, 150);
    dw::SceneObject* twoColliders = Zombie({-1.5f, 0, 0}, 150);
    twoColliders->Add<dw::SphereCollider>()->radius = 0.4f;
    dw::SceneObject* body = Zombie({0, 0, 1.5f});
    body->SetTag("DeadZombie");
    Throwable& t = Launcher(GrenadeTemplate(Fuse(0.1f, 2)), 1, 1, {0, 0.5f, 0});
    t.Throw({0, 0.5f, 0});
    StepSeconds(0.5f);
    EXPECT_EQ(CountTagged("Throwable"), 0u);
    EXPECT_EQ(HealthOf(single), 100);
    EXPECT_EQ(HealthOf(twoColliders), 50) << "hit once per collider";
    EXPECT_EQ(HealthOf(body), 100);
}

TEST_F(GrenadeTest, ExplosionWithNobodyAroundStillShowsAndRemoves) {
    Floor();
    Throwable& t = Launcher(GrenadeTemplate(Fuse(0.1f, 2, EffectTemplate("Blast"))), 1, 1, {0, 0.5f, 0});
    t.Throw({0, 0.5f, 0});
    StepSeconds(0.5f);
    EXPECT_EQ(CountTagged("Throwable"), 0u);
    EXPECT_EQ(e.FindAllWithTag("Blast").size(), 1u);
}

TEST_F(GrenadeTest, KinematicGrenadeNeverGoesOffByItsFuse) {
    dw::SceneObject* z = Zombie({1, 0, 0});
    // Cloned directly instead of thrown, so the body stays kinematic. The 3 s below are thirty
    // times the fuse, and the zombie stands inside the radius.
    e.Clone(*GrenadeTemplate(Fuse(0.1f, 3)), {0, 0.5f, 0}, dw::kIdentity);
    StepSeconds(3);
    EXPECT_EQ(CountTagged("Throwable"), 1u);
    EXPECT_EQ(HealthOf(z), 100);
}

TEST_F(GrenadeTest, HittingAZombieSetsItOffBeforeTheFuse) {
    dw::SceneObject* z = Zombie({0, 0, 3});
    // The fuse of 10 s cannot run out in this test, so the explosion must come from the contact.
    Throwable& t = Launcher(GrenadeTemplate(Fuse(10, 1)), 1, 10);
    t.Throw({0, 1, 3});
    StepSeconds(0.5f);
    EXPECT_EQ(HealthOf(z), 50);
    EXPECT_EQ(CountTagged("Throwable"), 0u);
    EXPECT_GE(ContactLines(), 1);
}

TEST_F(GrenadeTest, TwoZombiesTouchedTogetherGetOneExplosion) {
    dw::SceneObject* left = Zombie({-0.55f, 0, 0});
    dw::SceneObject* right = Zombie({0.55f, 0, 0});
    Throwable& t = Launcher(GrenadeTemplate(Fuse(10, 2)), 1);
    t.Throw({0, 1, 0});  // made touching both
    Step();
    // Both contacts are reported, yet each zombie loses just 50. An explosion per contact would
    // have hit both of them twice, because the radius of 2 covers the pair.
    EXPECT_EQ(ContactLines(), 2);
    EXPECT_EQ(HealthOf(left), 50);
    EXPECT_EQ(HealthOf(right), 50);
}

TEST_F(GrenadeTest, HittingTheFloorOnlyLogs) {
    Floor();
    Throwable& t = Launcher(GrenadeTemplate(Fuse(10, 1)), 1, 2);
    t.Throw({0, 0, 1});
    StepSeconds(1);
    EXPECT_GE(ContactLines(), 1);
    // The grenade is still there after touching the floor, waiting for its 10 s fuse.
    EXPECT_EQ(CountTagged("Throwable"), 1u);
    EXPECT_LT(LastGrenade()->position().y, 0.5f) << "it lies where physics took it";
}

}  // namespace
}  // namespace weapons_test
