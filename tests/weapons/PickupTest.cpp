#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "match/GameManager.h"
#include "platform/core/Registry.h"
#include "player/PlayerHealth.h"
#include "weapons/Grenade.h"
#include "weapons/Pickup.h"
#include "weapons/PickupManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponFactory.h"
#include "weapons/WeaponsFixture.h"
#include "zombies/EnemySpawner.h"

namespace weapons_test {
namespace {

// Shared by the tests of this file, so the fixture's constructor sets it back to 0 before each of
// them.
int gPlaced = 0;

// Rides on item templates and counts the copies made of them.
class PlacedCounter : public dw::Component {
public:
    // Runs for a clone in the engine, not when the component is added to a free-standing template:
    // after Table() alone the count is still 0.
    void OnCreate() override { ++gPlaced; }
};

class PickupTest : public WeaponsFixture {
protected:
    PickupTest() { gPlaced = 0; }

    // The weapon table: weapon slots 0 to 8 (slot 1 to 7 only when `weapons`) and grenade slot 0.
    WeaponFactory& Table(bool weapons = true) {
        // Skipped slots stay null and are authored as empty, so the table keeps nine entries and
        // slot 8 keeps its index.
        std::vector<dw::TemplateRef> slots(9);
        for (int i = 0; i < 9; ++i) {
            if (!weapons && i >= 1 && i <= 7) continue;
            WeaponValues v = Gun(i);
            v.projectile = ProjectileTemplate();
            slots[static_cast<size_t>(i)] = WeaponTemplate(v);
            slots[static_cast<size_t>(i)]->root().Add<PlacedCounter>();
        }
        dw::TemplateRef grenade = GrenadeTemplate();
        grenade->root().Add<PlacedCounter>();
        auto* factory = e.CreateObject("WeaponFactory")->Add<WeaponFactory>();
        Author(*factory, "Weapons", slots);
        Author(*factory, "Throwables", std::vector<dw::TemplateRef>{grenade});
        weaponSlots = slots;
        return *factory;
    }

    // A living character and the wave spawner, as the choice of character starts them. With no
    // spawn area no zombie appears, but every spawn still waits `spawnRate`: at 0.001 s the waves
    // go by at about one spawn per frame; at 1000 s the match stays in wave 1.
    void StartWaves(float spawnRate) {
        AmmoText();
        // AmmoText() has to come first, because it creates the game manager that Instance refers
        // to here.
        GameManager::Instance->Player = e.CreateObject("Player")->Add<PlayerHealth>();
        dw::SceneObject* holder = e.CreateObject("Spawner");
        // Inactive while its fields are authored, so the spawner does not start with its default
        // rates.
        holder->SetActive(false);
        auto* spawner = holder->Add<EnemySpawner>();
        Author(*spawner, "spawnRate", spawnRate);
        Author(*spawner, "waveRate", 0.001f);
        holder->SetActive(true);
        Step();
    }
    int Wave() const { return EnemySpawner::Instance->GetWave(); }
    void StepToWave(int wave) {
        // The limit of 5000 frames ends the loop if the waves stall; the assertion then reports
        // the wave that was reached.
        for (int i = 0; i < 5000 && Wave() < wave; ++i) Step();
        ASSERT_EQ(Wave(), wave);
    }

    // The pickup manager's holder with `count` points (authored inactive) 4 apart along x.
    PickupManager& Pickups(WeaponFactory& factory, int count, float delayTime, float lifeTime = -1) {
        dw::SceneObject* holder = e.CreateObject("Pickups");
        // The holder stays inactive until all is authored, so the manager wakes with its complete
        // set of points and its final timings.
        holder->SetActive(false);
        for (int i = 0; i < count; ++i) {
            dw::SceneObject* p = e.CreateObject("Point" + std::to_string(i), holder);
            p->SetActive(false);
            p->SetLocalPosition({4.0f * i, 0, 10});
            p->Add<dw::SphereCollider>()->isTrigger = true;
            p->Add<Pickup>();
            points.push_back(p);
        }
        auto* manager = holder->Add<PickupManager>();
        Author(*manager, "weaponFactory", static_cast<dw::Component*>(&factory));
        Author(*manager, "delayTime", delayTime);
        // A negative value leaves the component's own default lifetime in place.
        if (lifeTime >= 0) Author(*manager, "pickupLifeTime", lifeTime);
        Author(*manager, "spawnEffect", EffectTemplate("Marker"));
        holder->SetActive(true);
        return *manager;
    }

    static bool Holds(dw::SceneObject* point) { return point->Get<Pickup>()->HasItemSpawned(); }
    static std::vector<dw::SceneObject*> ChildrenTagged(dw::SceneObject* o, const std::string& tag) {
        std::vector<dw::SceneObject*> out;
        for (const auto& c : o->children())
            if (c->CompareTag(tag)) out.push_back(c.get());
        return out;
    }
    int Holding() const {
        int n = 0;
        for (dw::SceneObject* p : points) n += Holds(p);
        return n;
    }
    // What the player's contact does to a point (weapon switching).
    static void Take(dw::SceneObject* point) {
        point->Get<Pickup>()->DestroyItem();
        point->SetActive(false);
    }

    std::vector<dw::SceneObject*> points;
    std::vector<dw::TemplateRef> weaponSlots;
};

TEST_F(PickupTest, TwoRollsGiveTheGrenadeFiveInAHundredAndTheWeaponsTheirShares) {
    WeaponFactory& factory = Table();
    PickupManager& manager = Pickups(factory, 1, 0);
    // A fixed seed makes the 200000 draws repeat from run to run.
    e.random().Seed(20240607);
    std::map<dw::TemplateRef, int> counts;
    constexpr int kAttempts = 200000;
    for (int i = 0; i < kAttempts; ++i) ++counts[manager.ItemToBeSpawned()];

    // The grenade takes 0.05 and the weapons share the other 0.95: slot 1 gets 0.95 * 0.25 =
    // 0.2375, slot 3 0.95 * 0.2 = 0.19, slot 6 0.95 * 0.15 = 0.1425 and the other four 0.95 * 0.1
    // = 0.095 each.
    const std::map<dw::TemplateRef, double> expected = {
        {factory.GetThrowable(0), 0.05},  {weaponSlots[1], 0.2375}, {weaponSlots[3], 0.19},
        {weaponSlots[6], 0.1425},         {weaponSlots[2], 0.095},  {weaponSlots[4], 0.095},
        {weaponSlots[5], 0.095},          {weaponSlots[7], 0.095},
    };
    // The tolerance is about four standard deviations of the largest share: sqrt(0.2375 * 0.7625 /
    // 200000) is near 0.001.
    for (const auto& [item, share] : expected)
        EXPECT_NEAR(counts[item] / double(kAttempts), share, 0.004) << item->root().name() << " " << share;
    EXPECT_EQ(counts.count(weaponSlots[0]), 0u) << "the pistol is never offered";
    EXPECT_EQ(counts.count(weaponSlots[8]), 0u) << "the frenzy weapon is never offered";
}

TEST_F(PickupTest, NothingIsPlacedBeforeTheFirstWaveNorDuringFrenzyWaves) {
    WeaponFactory& factory = Table();
    // Without a delay the wave alone holds placement back; a lifetime of 0.1 s, five frames, lets
    // earlier items run out within wave 5.
    Pickups(factory, 3, 0, 0.1f);
    Step(3);
    EXPECT_EQ(gPlaced, 0) << "no spawner yet";
    StartWaves(0.001f);
    ASSERT_EQ(Wave(), 0);
    Step();
    EXPECT_EQ(gPlaced, 0) << "wave 0, before the first wave";
    ASSERT_EQ(Wave(), 1);
    // The step before turned the wave to 1 without placing anything; the item comes one frame
    // later.
    Step();
    EXPECT_EQ(gPlaced, 1) << "the first frame of wave 1";

    StepToWave(4);
    EXPECT_GT(gPlaced, 0);
    StepToWave(5);
    // Read on the frame that reached wave 5, so items placed up to then are included and a later
    // one would show as a difference.
    const int beforeFrenzy = gPlaced;
    while (Wave() == 5) Step();
    EXPECT_EQ(gPlaced, beforeFrenzy) << "nothing during wave 5";
    EXPECT_EQ(Holding(), 0) << "earlier items expired meanwhile";

    // The loop ended on the frame that turned the wave to 6, again one frame ahead of the
    // placement.
    Step();
    EXPECT_EQ(gPlaced, beforeFrenzy + 1) << "wave 6 places on its first frame";
}

TEST_F(PickupTest, ItemLiesUnderItsPointTurnedOverAndEnlarged) {
    WeaponFactory& factory = Table();
    // The delay of 100 s does not hold back the first item, which is there two frames after
    // StartWaves().
    Pickups(factory, 1, 100);
    StartWaves(1000);
    Step(2);
    dw::SceneObject* point = points[0];
    ASSERT_TRUE(Holds(point));
    EXPECT_TRUE(point->activeSelf());
    EXPECT_TRUE(point->tag() == "Weapon" || point->tag() == "Throwable") << point->tag();

    // The point carries the tag of the item it holds, so its own tag finds the item whichever kind
    // was drawn.
    auto items = ChildrenTagged(point, point->tag());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(glm::distance(items[0]->position(), point->position()), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(items[0]->rotation(), dw::Euler({0, 0, 180}))), 1, 1e-5f);
    EXPECT_EQ(items[0]->localScale(), dw::Vec3(1.5f));

    auto markers = ChildrenTagged(point, "SpawnEffect");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(glm::distance(markers[0]->position(), point->position()), 0, 1e-5f);
    EXPECT_EQ(gPlaced, 1);
}

TEST_F(PickupTest, AnUntouchedItemGoesAfterItsLifetimeAndThePointHides) {
    WeaponFactory& factory = Table();
    Pickups(factory, 1, 100);  // pickupLifeTime left at its default
    StartWaves(1000);
    Step(2);
    dw::SceneObject* point = points[0];
    ASSERT_TRUE(Holds(point));
    // Copied now, because the point goes back to "Untagged" when its item goes.
    const std::string tag = point->tag();

    // These 490 frames stay within the default lifetime; the 20 below, up to about 10.2 s, go past
    // it.
    StepSeconds(9.8f);
    EXPECT_EQ(ChildrenTagged(point, tag).size(), 1u);
    StepSeconds(0.4f);
    EXPECT_FALSE(Holds(point));
    EXPECT_FALSE(point->activeSelf());
    EXPECT_EQ(point->tag(), "Untagged");
    EXPECT_TRUE(ChildrenTagged(point, tag).empty());
    EXPECT_EQ(ChildrenTagged(point, "SpawnEffect").size(), 1u) << "the marker stays, hidden with its point";
}

TEST_F(PickupTest, PointsFillOneAtATimeAndATakenOneRefillsWithoutANewWait) {
    WeaponFactory& factory = Table();
    // A lifetime of 1000 s keeps items from expiring, so a point is emptied here by Take() alone.
    Pickups(factory, 3, 1, 1000);
    StartWaves(1000);
    std::vector<float> placedAt;
    for (int i = 0; i < 400 && Holding() < 3; ++i) {
        const int before = Holding();
        Step();
        ASSERT_LE(Holding() - before, 1);
        if (Holding() > before) placedAt.push_back(e.time());
    }
    ASSERT_EQ(placedAt.size(), 3u);
    // 0.99 instead of 1 leaves room for rounding in the summed frame times.
    for (size_t i = 1; i < placedAt.size(); ++i) EXPECT_GE(placedAt[i] - placedAt[i - 1], 0.99f);

    StepSeconds(3);
    EXPECT_EQ(gPlaced, 3) << "no more than the points hold";

    Take(points[1]);
    EXPECT_EQ(points[1]->tag(), "Untagged");
    int frames = 0;
    while (!Holds(points[1]) && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(Holds(points[1]));
    // 25 frames are 0.5 s, while a new wait of 1 s would take 50.
    EXPECT_LT(frames, 25) << "the run-out timer tries every frame";
    EXPECT_EQ(ChildrenTagged(points[1], "SpawnEffect").size(), 1u) << "one marker per point, made once";
}

TEST_F(PickupTest, EmptySlotsAreRetriedAndALyingGrenadeNeverGoesOff) {
    WeaponFactory& factory = Table(false);
    Pickups(factory, 1, 1000);
    StartWaves(1000);
    // 2000 frames are 40 s, far less than the delay of 1000 s, so the grenade can turn up in time
    // only if drawing an empty slot does not start a new wait.
    for (int i = 0; i < 2000 && !Holds(points[0]); ++i) Step();
    ASSERT_TRUE(Holds(points[0]));
    EXPECT_EQ(points[0]->tag(), "Throwable");
    auto grenades = ChildrenTagged(points[0], "Throwable");
    ASSERT_EQ(grenades.size(), 1u);

    StepSeconds(3);  // far past the grenade's fuse
    // The fuse is 0.2 s, and 3 s is also well under the default pickup lifetime, so neither may
    // have removed the grenade.
    EXPECT_EQ(ChildrenTagged(points[0], "Throwable").size(), 1u);
    EXPECT_EQ(grenades[0]->Get<Grenade>()->GetThrowableIndex(), 0);
}

TEST_F(PickupTest, ASecondManagerRemovesItself) {
    WeaponFactory& factory = Table();
    PickupManager& first = Pickups(factory, 1, 0);
    // Not to be read after the step, by which time the component has removed itself.
    auto* second = e.CreateObject("MorePickups")->Add<PickupManager>();
    Step();
    EXPECT_EQ(PickupManager::Instance.get(), &first);
    // The object is still found by name; its manager component is what is gone.
    EXPECT_EQ(e.Find("MorePickups")->Get<PickupManager>(), nullptr);
    (void)second;
}

}  // namespace
}  // namespace weapons_test
