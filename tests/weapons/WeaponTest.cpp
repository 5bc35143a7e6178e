#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/core/Registry.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFactory.h"
#include "weapons/WeaponsFixture.h"

namespace weapons_test {
namespace {

const std::string kInfinity = "\u221E";

// Degrees of a level forward direction, clockwise from +z seen from above (right is positive).
float Yaw(const dw::SceneObject* o) {
    // With x before z, atan2 gives 0 for +z and 90 for +x, which makes right positive.
    dw::Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

// Weapons and shots live in the fixture's engine, so a test that loops over kinds destroys the
// earlier shots before it counts again.
class WeaponTest : public WeaponsFixture {
protected:
    // A weapon in hand at (0, 1, 0) facing +z; its muzzle is at (0, 1, 0.5).
    Weapon& Hold(WeaponValues v) {
        // Kind 5 burns with its own flame child instead, so its missing projectile is left as it
        // is.
        if (!v.projectile && v.kind != 5) v.projectile = ProjectileTemplate();
        // The ammunition text and its manager must exist before the weapon fires, because Fire()
        // reports the count there.
        AmmoText();
        dw::SceneObject* o = e.Clone(*WeaponTemplate(v), {0, 1, 0}, dw::kIdentity);
        return *o->Get<Weapon>();
    }
    // Tests that compare directions rely on the order of this list: for a fan it runs from the
    // leftmost shot to the rightmost.
    std::vector<dw::SceneObject*> Shots() const { return e.FindAllWithTag("Shot"); }
    static dw::AudioSource& Audio(Weapon& w) { return *w.object().Get<dw::AudioSource>(); }
    static dw::ParticleEffect& Muzzle(Weapon& w) {
        return *w.object().FindChild("MuzzleFlash")->Get<dw::ParticleEffect>();
    }
};

TEST_F(WeaponTest, EachKindMakesItsShotCountsOnceAndReports) {
    struct Case {
        // -1 in the remaining column stands for unlimited. Kind 3 takes one from the count for its
        // five projectiles, so 10 becomes 9 and not 5.
        int kind;
        size_t projectiles;
        int remaining;  // GetBulletsRemaining after one shot of a full 10
        std::string shown;
    };
    const Case cases[] = {
        {0, 1, -1, kInfinity}, {1, 1, 9, "x9"}, {2, 1, 9, "x9"}, {3, 5, 9, "x9"},  {4, 1, 9, "x9"},
        {5, 0, 9, "x9"},       {6, 1, 9, "x9"}, {7, 1, 9, "x9"}, {8, 1, -1, kInfinity},
        // Outside the table: no projectile, but sound, muzzle effect, count and report all the same.
        {9, 0, 9, "x9"},       {-1, 0, 9, "x9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("weaponIndex " + std::to_string(c.kind));
        Weapon& w = Hold(Gun(c.kind));
        // DestroyNow() removes the last round's shots without a frame having to pass, so the count
        // below covers this weapon alone.
        for (dw::SceneObject* s : Shots()) e.DestroyNow(s);
        w.Fire({0, 1, 10});
        EXPECT_EQ(Shots().size(), c.projectiles);
        EXPECT_EQ(w.GetBulletsRemaining(), c.remaining);
        EXPECT_EQ(AmmoText().text, c.shown);
        EXPECT_EQ(Audio(w).playCount(), 1u);
        EXPECT_TRUE(Muzzle(w).IsPlaying());
        w.StopFire();
        e.DestroyNow(&w.object());
    }
}

TEST_F(WeaponTest, PistolAndFrenzyWeaponStayUnlimited) {
    for (int kind : {0, 8}) {
        SCOPED_TRACE(kind);
        // Twelve shots from a magazine of 3, so a weapon that did count down would run out on the
        // way.
        Weapon& w = Hold(Gun(kind, 3));
        for (int i = 0; i < 12; ++i) {
            w.Fire({0, 1, 10});
            // A count of 0 would also read "∞"; only a passed-through count would show "x...".
            EXPECT_EQ(AmmoText().text, kInfinity);
            EXPECT_EQ(w.GetBulletsRemaining(), -1);
        }
        // The delay is 0 for a full weapon, so a value other than 0 shows that the hidden count
        // did fall.
        EXPECT_NE(w.GetDelayTime(), 0.0f) << "counts keep falling below the full count";
    }
}

TEST_F(WeaponTest, FullWeaponIsNeverHeldBack) {
    Weapon& w = Hold(Gun(1));
    EXPECT_EQ(w.GetDelayTime(), 0.0f);
    w.Fire({0, 1, 10});
    // One shot leaves 9 of 10, and the authored delay of 0.5 s applies from then on.
    EXPECT_EQ(w.GetDelayTime(), 0.5f);
}

TEST_F(WeaponTest, LastShotLeavesZero) {
    for (int kind : {1, 3, 7}) {
        SCOPED_TRACE(kind);
        for (dw::SceneObject* s : Shots()) e.DestroyNow(s);
        // One shot left of ten, so the shot below brings the count exactly to 0.
        Weapon& w = Hold(Gun(kind, 10, 1));
        w.Fire({0, 1, 10});
        EXPECT_EQ(Shots().size(), kind == 3 ? 5u : 1u) << "a fan with one shot left still fires five";
        EXPECT_EQ(w.GetBulletsRemaining(), 0);
        // An empty weapon shows the infinity sign and not "x0"; the font size tells that the text
        // was set for it.
        EXPECT_EQ(AmmoText().text, kInfinity);
        EXPECT_EQ(AmmoText().fontSize, 140);
    }
}

TEST_F(WeaponTest, ShotsFlyLevelAtMuzzleHeightTowardsTheAimPoint) {
    // Aim points above, below and level with the muzzle (0, 1, 0.5).
    for (dw::Vec3 aim : {dw::Vec3(0, 6, 10.5f), dw::Vec3(0, -3, 10.5f), dw::Vec3(10, 1, 10.5f)}) {
        // The weapon of the previous round stays in the arena, but its shot has to go for the
        // count of 1 to hold.
        for (dw::SceneObject* s : Shots()) e.DestroyNow(s);
        Weapon& w = Hold(Gun(0));
        w.Fire(aim);
        ASSERT_EQ(Shots().size(), 1u);
        dw::SceneObject* shot = Shots()[0];
        EXPECT_NEAR(glm::distance(shot->position(), dw::Vec3(0, 1, 0.5f)), 0, 1e-5f);
        EXPECT_NEAR(shot->forward().y, 0, 1e-5f);
        // The aim's height is replaced by the muzzle's, 1. For the aim (10, 1, 10.5) the
        // difference is (10, 0, 10), a shot 45 degrees to the right.
        const dw::Vec3 toAim = glm::normalize(dw::Vec3(aim.x, 1, aim.z) - dw::Vec3(0, 1, 0.5f));
        EXPECT_NEAR(glm::dot(shot->forward(), toAim), 1, 1e-5f);
    }
}

TEST_F(WeaponTest, FanTurnsFromLeftToRightAndRecoilTurnsRight) {
    Weapon& fan = Hold(Gun(3));
    // Straight ahead of the muzzle, so the aim line has yaw 0 and the measured yaws are the turns
    // of the fan itself.
    fan.Fire({0, 1, 10});
    std::vector<float> yaws;
    for (dw::SceneObject* s : Shots()) yaws.push_back(Yaw(s));
    ASSERT_EQ(yaws.size(), 5u);
    const float expected[] = {-10, -5, 0, 5, 10};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(yaws[i], expected[i], 1e-3f) << i;
    for (dw::SceneObject* s : Shots()) {
        EXPECT_NEAR(s->forward().y, 0, 1e-5f);
        EXPECT_NEAR(glm::distance(s->position(), dw::Vec3(0, 1, 0.5f)), 0, 1e-5f);
    }

    // A positive recoil turns to the right of the aim line (towards +x when aiming along +z); an
    // empty recoil table fires straight.
    struct Case {
        int kind;
        std::vector<int> recoil;
        float yaw;
    };
    // A table with a single entry leaves nothing to chance: {7} has to turn the shot by exactly 7
    // degrees.
    for (const Case& c : {Case{1, {7}, 7}, Case{2, {-4}, -4}, Case{6, {}, 0}, Case{8, {12}, 12}}) {
        SCOPED_TRACE(c.kind);
        for (dw::SceneObject* s : Shots()) e.DestroyNow(s);
        WeaponValues v = Gun(c.kind);
        v.recoil = c.recoil;
        Hold(v).Fire({0, 1, 10});
        ASSERT_EQ(Shots().size(), 1u);
        EXPECT_NEAR(Yaw(Shots()[0]), c.yaw, 1e-3f);
    }
}

TEST_F(WeaponTest, EveryShotRestartsItsSoundButStopFireLeavesItAlone) {
    Weapon& w = Hold(Gun(1));
    w.Fire({0, 1, 10});
    w.Fire({0, 1, 10});
    EXPECT_EQ(Audio(w).playCount(), 2u);
    const int before = w.GetBulletsRemaining();
    w.StopFire();
    // The sound plays on to its end after the trigger is released, unlike the flame's, which
    // StopFire() ends.
    EXPECT_TRUE(Audio(w).IsPlaying());
    EXPECT_EQ(w.GetBulletsRemaining(), before);
}

TEST_F(WeaponTest, WeaponWithoutAudioFiresSilently) {
    WeaponValues v = Gun(4);
    // The template then has no audio source at all, so Fire() must cope with its absence and still
    // shoot and count.
    v.withAudio = false;
    Weapon& w = Hold(v);
    w.Fire({0, 1, 10});
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(w.GetBulletsRemaining(), 9);
}

TEST_F(WeaponTest, FlameBurnsOnUntilStoppedWithOneContinuousSound) {
    Weapon& w = Hold(Gun(5));
    dw::SceneObject* flame = w.object().FindChild("Flame");
    auto* volume = flame->Get<dw::MeshCollider>();
    auto* fx = flame->Get<dw::ParticleEffect>();
    // The first frame has to pass before the check, so that the components have had their start.
    Step();
    EXPECT_FALSE(volume->enabled()) << "the flame's volume starts switched off";

    w.Fire({0, 1, 10});
    EXPECT_TRUE(volume->enabled());
    EXPECT_TRUE(fx->IsPlaying());
    Step();
    w.Fire({0, 1, 10});
    w.Fire({0, 1, 10});
    EXPECT_EQ(Audio(w).playCount(), 1u) << "a held flame keeps one sound";
    // Three calls to Fire() take three from 10, although they started the sound once.
    EXPECT_EQ(w.GetBulletsRemaining(), 7);
    EXPECT_EQ(AmmoText().text, "x7");
    EXPECT_TRUE(Shots().empty());

    w.StopFire();
    EXPECT_FALSE(volume->enabled());
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_FALSE(Audio(w).IsPlaying());
    // Stopping costs nothing: the count stays at the 7 left by the last Fire().
    EXPECT_EQ(w.GetBulletsRemaining(), 7);
}

TEST_F(WeaponTest, FlameFiredInTheFrameItIsPutInHandStaysOn) {
    Weapon& w = Hold(Gun(5));
    w.Fire({0, 1, 10});
    // No frame ran before Fire(), so the flame's start comes after it; switching the volume off at
    // that point would put out a flame already lit.
    Step(2);
    EXPECT_TRUE(w.object().FindChild("Flame")->Get<dw::MeshCollider>()->enabled());
}

TEST_F(WeaponTest, ReadersSeeTheAuthoredWeapon) {
    Weapon& w = Hold(Gun(6));
    EXPECT_EQ(w.GetWeaponIndex(), 6);
    EXPECT_EQ(w.weaponIndex, 6);
    EXPECT_EQ(w.GetFireLocation(), w.object().FindChild("Muzzle")) << "wired to the first child";
    // WeaponTemplate() authors no name, so this is what a weapon reports without one, whatever its
    // index.
    EXPECT_EQ(w.GetName(), "Pistol");
}

// A weapon file that leaves out `bulletRemaining` starts full, with `maxBullets` shots and no wait
// before the first; one that writes it keeps what it wrote.
TEST(WeaponContentTest, ShotsLeftAreACopyOfTheMagazineUnlessWritten) {
    // The delay shows whether the weapon counts as full: 3 of 3 gives 0, while 1 of 3 and 4 of 10
    // give the authored 0.5.
    struct Case {
        const char* fields;
        int remaining;
        float delay;
    } cases[] = {
        {R"("maxBullets": 3)", 3, 0.0f},
        {R"("maxBullets": 3, "bulletRemaining": 1)", 1, 0.5f},
        {R"("bulletRemaining": 4)", 4, 0.5f},  // the default magazine of 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The case's fields are spliced in behind "delayTime", inside the component's braces, so
        // they need no comma of their own.
        const std::string text = std::string(R"({"objects": [{"name": "Gun", "children": [{"name": "Muzzle"}],
            "components": [{"type": "Weapon", "weaponIndex": 1, "delayTime": 0.5, )") +
                                 c.fields + "}]}]}";
        dw::LoadedContent got = dw::ContentLoader::LoadSceneText("weapons/T.json", text);
        // Stops before roots is read, since a failed load may have left no root to look at.
        ASSERT_TRUE(got.errors.empty()) << got.errors[0];
        const Weapon* w = got.roots.at(0)->Get<Weapon>();
        EXPECT_EQ(w->GetBulletsRemaining(), c.remaining);
        EXPECT_EQ(w->GetDelayTime(), c.delay);
    }
}

TEST(WeaponFactoryTest, SlotsOutsideTheTableOrAuthoredEmptyGiveNothing) {
    auto factoryObject = NewObject("Factory");
    auto* factory = factoryObject->Add<WeaponFactory>();
    dw::TemplateRef pistol = WeaponTemplate(Gun(0));
    dw::TemplateRef rifle = WeaponTemplate(Gun(1));
    dw::TemplateRef grenade = GrenadeTemplate();
    // The last slot is authored empty, so index 2 lies inside the table and still gives null,
    // while 3 and 100 lie past its end and -1 before it.
    Author(*factory, "Weapons", std::vector<dw::TemplateRef>{pistol, rifle, nullptr});
    Author(*factory, "Throwables", std::vector<dw::TemplateRef>{grenade});

    EXPECT_EQ(factory->GetWeapon(0), pistol);
    EXPECT_EQ(factory->GetWeapon(1), rifle);
    for (int i : {-1, 2, 3, 100}) EXPECT_EQ(factory->GetWeapon(i), nullptr) << i;
    EXPECT_EQ(factory->GetThrowable(0), grenade);
    for (int i : {-1, 1}) EXPECT_EQ(factory->GetThrowable(i), nullptr) << i;
}

}  // namespace
}  // namespace weapons_test
