#include <gtest/gtest.h>

#include <vector>

#include "ZombieFixture.h"

namespace {

using dw::Vec3;

class EnemyHealthTest : public ZombieFixture {};

TEST_F(EnemyHealthTest, EnableGivesFullHealthASolidBodyAndFindsTheTaggedEffects) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(80), {5, 0, 5}, ZombieType::Normal, false);
    EXPECT_EQ(z->GetCurrentHealth(), 80);
    EXPECT_EQ(AnimatorOf(*z).GetInteger("Health"), 80);
    EXPECT_FALSE(BodyOf(*z).isTrigger);
    EXPECT_FALSE(z->IsBurning());
    // Comparing pointers shows that the fields hold this clone's own children and not the effects
    // of the template.
    EXPECT_EQ(HitParticles(*z), z->object().FindChild("Blood")->Get<dw::ParticleEffect>());
    EXPECT_EQ(BurnEffect(*z), z->object().FindChild("Flames")->Get<dw::ParticleEffect>());
}

TEST_F(EnemyHealthTest, DamageLowersHealthUnclampedAndKillsAtZeroOrBelow) {
    struct Case {
        std::vector<int> hits;
        int health;
        bool dead;
    };
    const Case cases[] = {
        {{30}, 70, false},      {{0}, 100, false}, {{100}, 0, true},  // exactly 0 kills
        {{60, 60}, -20, true},                                        // not clamped
        {{150, 10}, -50, true},  // hits after death are ignored
    };
    StartMatch();
    auto zombie = ZombieTemplate(100);
    float x = 5;
    for (const Case& c : cases) {
        // Each case gets a fresh clone, 3 units further along, so no damage carries over from the
        // case before.
        EnemyHealth* z = Spawn(zombie, {x += 3, 0, 10});
        for (int hit : c.hits) z->TakeDamage(hit, false);
        // For the hits 150 and 10 the health goes from 100 to -50 and stays there; had the second
        // hit counted, it would read -60.
        EXPECT_EQ(z->GetCurrentHealth(), c.health)
            << "hits " << c.hits.size() << " first " << c.hits[0];
        EXPECT_EQ(AnimatorOf(*z).GetInteger("Health"), c.health);
        EXPECT_EQ(z->object().tag(), c.dead ? "DeadZombie" : "Zombie");
    }
}

TEST_F(EnemyHealthTest, DeathStopsTheZombieScoresShowsThePointsAndRemovesTheBody) {
    StartMatch();
    // A multiplier of 3: two kills with weapon 3, banked when the pistol comes back.
    score->ChangeScoreMultiplier(3);
    // A kill worth 0 points moves the multiplier on but leaves the score at 0, so the 30 checked
    // below comes from this one zombie: 10 * 3.
    score->AddScore(0, nullptr);
    score->AddScore(0, nullptr);
    score->ChangeScoreMultiplier(0);
    ASSERT_EQ(score->GetMultpilier(), 3);

    EnemyHealth* z = Spawn(ZombieTemplate(100), {0, 0, 20});
    auto* points = e.CreateObject("Points", &z->object())->Add<dw::Text>();
    ScoreEarned(*z) = points;
    Run(1.0f);
    EXPECT_FALSE(points->object().activeSelf()) << "held hidden from scoreTimeDelay on";
    dw::Animator& anim = AnimatorOf(*z);
    // Left pending on purpose, so that the check below proves the death clears an attack that was
    // already asked for.
    anim.SetTrigger("DoAttack");
    // The handle turns false once the object is destroyed, which allows the body to be tested
    // after z has stopped being usable.
    dw::Handle<dw::SceneObject> body(&z->object());

    z->TakeDamage(100, false);
    EXPECT_EQ(body->tag(), "DeadZombie");
    EXPECT_TRUE(BodyOf(*z).isTrigger);
    EXPECT_FALSE(z->object().Get<EnemyMovement>()->IsChasing());
    EXPECT_FALSE(AgentOf(*z->object().Get<EnemyMovement>())->enabled());
    EXPECT_FALSE(z->object().Get<EnemyAttack>()->CanAttack());
    EXPECT_FALSE(anim.GetTrigger("DoAttack"));
    EXPECT_TRUE(anim.GetTrigger("Death"));
    // The death animation is one of three, and the test accepts whichever number was picked.
    EXPECT_GE(anim.GetInteger("Die"), 1);
    EXPECT_LE(anim.GetInteger("Die"), 3);
    EXPECT_EQ(score->GetCurrentScore(), 30);
    EXPECT_EQ(points->text, "30");
    EXPECT_TRUE(points->object().activeSelf());

    // The points are still showing 0.4 s after the death and hidden at 0.6 s.
    Run(0.4f);
    EXPECT_TRUE(points->object().activeSelf());
    Run(0.2f);
    EXPECT_FALSE(points->object().activeSelf());
    // Adds up to 9.9 s since the death with the body still there; the 0.2 s that follow pass the
    // 10 s mark and it is gone.
    Run(9.3f);
    EXPECT_TRUE(body) << "the body lies until timeBeforeDestroy has passed";
    Run(0.2f);
    EXPECT_FALSE(body);
}

// The points hide once scoreTimeDelay (0.5 s) has passed, at exactly that time: the clock is set to
// a whole second and stepped in eighths, so every sum is exact.
TEST_F(EnemyHealthTest, ThePointsHideExactlyAtTheirDelay) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(100), {0, 0, 20});
    auto* points = e.CreateObject("Points", &z->object())->Add<dw::Text>();
    ScoreEarned(*z) = points;
    dw::Engine::Clock clock = e.clock();
    clock.time = 8;
    e.SetClock(clock);
    z->TakeDamage(100, false);
    ASSERT_TRUE(points->object().activeSelf());
    for (int i = 0; i < 3; ++i) e.StepFrame(0.125f);
    EXPECT_TRUE(points->object().activeSelf()) << "at " << e.timePrecise();
    e.StepFrame(0.125f);
    ASSERT_EQ(e.timePrecise(), 8.5);
    EXPECT_FALSE(points->object().activeSelf());
}

TEST_F(EnemyHealthTest, HitsOnADeadZombieShowNothingAndScoreNothing) {
    StartMatch();
    auto* impact = e.CreateObject("Impacts")->Add<ZombieImpact>();
    auto* source = impact->object().Add<dw::AudioSource>();
    // With a single clip in the list, a bullet hit has just one sound it can play, and the play
    // count tells whether it did.
    BulletImpact(*impact) = {zombietest::Clip("thud")};
    EnemyHealth* z = Spawn(ZombieTemplate(10), {0, 0, 20});

    z->TakeDamage(10, true);  // the killing bullet still bleeds and sounds
    EXPECT_EQ(HitParticles(*z)->playCount(), 1u);
    EXPECT_EQ(source->playCount(), 1u);
    ASSERT_EQ(score->GetCurrentScore(), 10);

    // The killing hit may have left this trigger set. Clearing it means that a set trigger further
    // down could only come from the hits on the corpse.
    AnimatorOf(*z).ResetTrigger("DoDamage");
    z->TakeDamage(10, true);
    z->TakeDamage(1000, false);
    EXPECT_EQ(z->GetCurrentHealth(), 0);
    EXPECT_FALSE(AnimatorOf(*z).GetTrigger("DoDamage"));
    EXPECT_EQ(HitParticles(*z)->playCount(), 1u);
    EXPECT_EQ(source->playCount(), 1u);
    EXPECT_EQ(score->GetCurrentScore(), 10);
}

TEST_F(EnemyHealthTest, AnInvulnerableZombieIgnoresAllDamage) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(100), {0, 0, 20});
    Invulnerable(*z) = true;
    z->TakeDamage(1000, true);
    // The tests from here on show that the hit is dropped before it reaches health, animator,
    // particles or tag, even though 1000 would kill ten times over.
    EXPECT_EQ(z->GetCurrentHealth(), 100);
    EXPECT_FALSE(AnimatorOf(*z).GetTrigger("DoDamage"));
    EXPECT_EQ(HitParticles(*z)->playCount(), 0u);
    EXPECT_EQ(z->object().tag(), "Zombie");
}

TEST_F(EnemyHealthTest, WithoutAScoreKeeperADeathScoresNothingAndShowsNoPoints) {
    EnemyHealth* z = Spawn(ZombieTemplate(10), {0, 0, 20});
    auto* points = e.CreateObject("Points", &z->object())->Add<dw::Text>();
    // Hidden by hand, so only the death could make it visible again.
    points->object().SetActive(false);
    ScoreEarned(*z) = points;
    z->TakeDamage(10, false);
    EXPECT_EQ(z->object().tag(), "DeadZombie");
    EXPECT_FALSE(points->object().activeSelf());
}

TEST_F(EnemyHealthTest, HealthMultiplierAndSetTypeReachTheOtherComponents) {
    StartMatch();
    EnemyHealth* z = Spawn(ZombieTemplate(60), {0, 0, 20}, ZombieType::Tank, false);
    z->HealthMultiplier(5);
    // 60 * 5 = 300. The speed of 1 and the range of 3 below are the Tank's values, handed on to
    // movement and attack when the type was set.
    EXPECT_EQ(z->GetCurrentHealth(), 300);
    EXPECT_EQ(z->GetType(), ZombieType::Tank);
    EXPECT_FLOAT_EQ(MovementSpeed(*z->object().Get<EnemyMovement>()), 1.0f);
    EXPECT_FLOAT_EQ(AttackRange(*z->object().Get<EnemyAttack>()), 3.0f);

    EXPECT_TRUE(z->object().Get<EnemyAttack>()->IsRising());
    // One call has to do two things: end the rising in the attack component and start the chase in
    // the movement component.
    EXPECT_TRUE(z->Invoke("StartChasePlayer"));  // as the rising animation's event calls it
    EXPECT_FALSE(z->object().Get<EnemyAttack>()->IsRising());
    EXPECT_TRUE(z->object().Get<EnemyMovement>()->IsChasing());
}

class ZombieImpactTest : public ZombieFixture {};

TEST_F(ZombieImpactTest, TheFirstIsTheSingletonAndASecondRemovesItsOwnComponent) {
    auto* first = e.CreateObject("Impacts")->Add<ZombieImpact>();
    dw::SceneObject* other = e.CreateObject("MoreImpacts");
    dw::Handle<ZombieImpact> second(other->Add<ZombieImpact>());
    // The surplus component is gone after this frame, while the object that carried it stays.
    Frame();
    EXPECT_EQ(ZombieImpact::Instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(dw::Handle<dw::SceneObject>(other));
}

TEST_F(ZombieImpactTest, PlaysOneOfItsClipsAndCutsOffTheLastOne) {
    auto* impact = e.CreateObject("Impacts")->Add<ZombieImpact>();
    auto* source = impact->object().Add<dw::AudioSource>();
    auto a = zombietest::Clip("a"), b = zombietest::Clip("b");
    BulletImpact(*impact) = {a, b};
    bool heardA = false, heardB = false;
    // The pick is random, so it is repeated: with two equally likely clips, the chance that one of
    // them is missing from 40 plays is 2 in 2^40. A count of 40 also shows that each call starts a
    // sound although the previous one is still playing.
    for (int i = 0; i < 40; ++i) {
        impact->PlayBulletImpact();
        heardA |= source->clip == a;
        heardB |= source->clip == b;
        EXPECT_TRUE(source->IsPlaying());
    }
    EXPECT_EQ(source->playCount(), 40u);
    EXPECT_TRUE(heardA && heardB);
}

TEST_F(ZombieImpactTest, WithNoClipsNothingPlays) {
    auto* impact = e.CreateObject("Impacts")->Add<ZombieImpact>();
    auto* source = impact->object().Add<dw::AudioSource>();
    // An empty clip list leaves nothing to pick from, so the call must return without starting the
    // source.
    impact->PlayBulletImpact();
    EXPECT_EQ(source->playCount(), 0u);
}

TEST(ZombieType, ContentNamesTheKinds) {
    const dw::EnumNames& names = dw::EnumNamesOf<ZombieType>();
    // The spawner tests use these numbers minus 1 as column indices, so renumbering a kind breaks
    // them as well.
    const dw::EnumNames expected = {{"None", 0}, {"Normal", 1},   {"Hulk", 2},
                                    {"Tank", 3}, {"Infected", 4}, {"Crawling", 5}};
    EXPECT_EQ(names, expected);
    static_assert(sizeof(ZombieType) == 4);
    EnemyHealth h;
    h.SetType(ZombieType::None);
    // Writes the field by its content name. The type was set to None just before, so Crawling can
    // only have come from the text.
    zombietest::Author(h, "type", "Crawling");
    EXPECT_EQ(h.GetType(), ZombieType::Crawling);
}

}  // namespace
