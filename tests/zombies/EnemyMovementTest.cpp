/*
 * Checks how a zombie walks: which way it faces, how far one physics step takes it, and what makes
 * it stand still. Most tests place the player with StartMatch, spawn a chaser, step the engine and
 * compare positions with speed times 0.02 s. The Run flag of the animator is watched alongside,
 * because halting, being of kind None and losing the player each treat it in their own way.
 * Further tests cover the spawn mark that is shown while rising and the route around an obstacle
 * on a baked mesh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZombieFixture.h"

namespace {

using dw::Vec3;

class ZombieMovementTest : public ZombieFixture {
protected:
    EnemyHealth* Chaser(Vec3 at, ZombieType type = ZombieType::Normal) {
        // Built on the first call and then shared by the chasers of one test; each test has its
        // own fixture and so its own template.
        if (!zombie) zombie = ZombieTemplate(100);
        return Spawn(zombie, at, type);
    }
    static EnemyMovement& Movement(EnemyHealth* z) { return *z->object().Get<EnemyMovement>(); }
    dw::TemplateRef zombie;
};

TEST_F(ZombieMovementTest, EachPhysicsStepWalksTheKindsSpeedTowardsThePlayer) {
    struct Case {
        ZombieType type;
        float speed;
    };
    const Case cases[] = {{ZombieType::Normal, 4},
                          {ZombieType::Hulk, 5},
                          {ZombieType::Tank, 1},
                          {ZombieType::Infected, 4},
                          {ZombieType::Crawling, 5}};
    // At 40 units no chaser gets near its stopping distance, so each one takes a full step.
    StartMatch({0, 0, 40});
    std::vector<std::pair<EnemyHealth*, Vec3>> zombies;
    float x = -10;
    for (const Case& c : cases) {
        const Vec3 at(x += 4, 0, 0);
        zombies.push_back({Chaser(at, c.type), at});
    }
    Frame();
    for (size_t i = 0; i < zombies.size(); ++i) {
        auto [z, start] = zombies[i];
        const Vec3 moved = z->object().position() - start;
        // One frame holds one physics step of 0.02 s: a Normal zombie covers 4 * 0.02 = 0.08
        // units, a Tank 0.02.
        EXPECT_NEAR(dw::Length(moved), cases[i].speed * 0.02f, 1e-5f) << i;
        // The step must go exactly where the zombie is facing, so the turn has to be made before
        // the move.
        EXPECT_NEAR(dw::Length(dw::Normalized(moved) - z->object().forward()), 0, 1e-5f);
        EXPECT_TRUE(AnimatorOf(*z).GetBool("Run"));
        // Either value passes, as the choice between them is not fixed.
        const int speed = AnimatorOf(*z).GetInteger("Speed");
        EXPECT_TRUE(speed == 1 || speed == 2) << speed;
    }
}

// A frame of 0.05 s holds two physics steps of 0.02 s; one of 0.005 s then holds none.
TEST_F(ZombieMovementTest, ItMovesInPhysicsStepsNotInFrames) {
    StartMatch({0, 0, 40});
    EnemyHealth* z = Chaser({0, 0, 0});
    e.StepFrame(0.05f);
    EXPECT_NEAR(z->object().position().z, 2 * 4 * 0.02f, 1e-5f);
    // The first frame leaves 0.01 s over; with 0.005 s more that is 0.015 s, still short of a
    // step, so the position stays at 0.16.
    e.StepFrame(0.005f);
    EXPECT_NEAR(z->object().position().z, 2 * 4 * 0.02f, 1e-5f);
}

TEST_F(ZombieMovementTest, TheTurnIsAFullTurnAboutWorldUpSoATargetAboveTiltsTheZombie) {
    StartMatch({0, 5, 10});
    EnemyHealth* z = Chaser({0, 0, 0});
    Frame();
    const Vec3 toTarget = dw::Normalized(Vec3(0, 5, 10));
    EXPECT_NEAR(dw::Length(z->object().forward() - toTarget), 0, 1e-5f);
    // The step of 0.08 is taken along the tilted direction, so the zombie also gains height, about
    // 0.036 units.
    EXPECT_NEAR(dw::Length(z->object().position() - toTarget * 0.08f), 0, 1e-5f);
    EXPECT_NEAR(z->object().right().y, 0, 1e-5f) << "no roll";
}

TEST_F(ZombieMovementTest, AZombieExactlyAtItsStoppingDistanceHolds) {
    StartMatch({0, 0, 0});
    EnemyHealth* at = Chaser({0, 0, 3});
    EnemyHealth* beyond = Chaser({3.01f, 0, 0});
    StoppingDistance(Movement(at)) = 3;
    StoppingDistance(Movement(beyond)) = 3;
    // Set by hand so that the false below shows the halt clearing the flag, rather than a flag
    // that was never raised.
    AnimatorOf(*at).SetBool("Run", true);
    Frame();
    EXPECT_EQ(at->object().position(), Vec3(0, 0, 3));
    EXPECT_FALSE(AnimatorOf(*at).GetBool("Run"));
    // One step of 0.08 takes it from 3.01 to 2.93: the distance is tested before the step, and the
    // step is not shortened to end at 3.
    EXPECT_LT(beyond->object().position().x, 3.0f);
    EXPECT_TRUE(AnimatorOf(*beyond).GetBool("Run"));
}

TEST_F(ZombieMovementTest, AnInfectedHaltsFiveUnitsOutWhileAMeleeZombieWalksIntoThePlayer) {
    StartMatch({0, 0, 0});
    EnemyHealth* infected = Chaser({0, 0, 12}, ZombieType::Infected);
    EnemyHealth* melee = Chaser({-8, 0, 0});
    // The Infected has 7 units to walk, 1.75 s at 4 units/s, and the melee zombie 8 units, 2 s, so
    // both have arrived well before the end.
    Run(4.0f);
    const float d = dw::Distance(infected->object().position(), PlayerObject().position());
    EXPECT_LE(d, 5.0f);
    // It can pass the 5 unit line by no more than the one step that crossed it.
    EXPECT_GT(d, 5.0f - 0.08f);
    EXPECT_FALSE(AnimatorOf(*infected).GetBool("Run"));
    EXPECT_LT(dw::Distance(melee->object().position(), PlayerObject().position()), 0.1f);
}

TEST_F(ZombieMovementTest, ANoneZombieNeverMovesNorTouchesRun) {
    StartMatch({0, 0, 20});
    EnemyHealth* z = Chaser({0, 0, 0}, ZombieType::None);
    AnimatorOf(*z).SetBool("Run", true);
    Run(1.0f);
    EXPECT_TRUE(Movement(z).IsChasing());
    EXPECT_EQ(z->object().position(), Vec3(0, 0, 0));
    // A zombie that halts at its distance clears Run; one of kind None leaves the flag as it found
    // it.
    EXPECT_TRUE(AnimatorOf(*z).GetBool("Run"));
}

TEST_F(ZombieMovementTest, OnceThePlayerIsDeadEveryChaserStandsStill) {
    StartMatch({0, 0, 20});
    EnemyHealth* z = Chaser({0, 0, 0});
    Run(0.5f);
    player->TakeDamage(1000);
    // One frame is allowed for noticing the death. The position is taken after it, so any later
    // movement counts as a failure.
    Frame();
    const Vec3 where = z->object().position();
    EXPECT_FALSE(AnimatorOf(*z).GetBool("Run"));
    Run(1.0f);
    EXPECT_EQ(z->object().position(), where);
    // The chase stays armed, which means it is the dead player that holds the zombie and not a
    // cleared flag.
    EXPECT_TRUE(Movement(z).IsChasing());
}

TEST_F(ZombieMovementTest, NothingMovesWhileTheArenaIsFrozen) {
    StartMatch({0, 0, 20});
    EnemyHealth* z = Chaser({0, 0, 0});
    e.SetTimeScale(0);
    Run(1.0f);
    EXPECT_EQ(z->object().position(), Vec3(0, 0, 0));
}

TEST_F(ZombieMovementTest, TheSpawnEffectMarksTheRisingAndChasePlayerRemovesIt) {
    auto effect = std::make_unique<dw::SceneObject>("Rise");
    effect->Add<dw::ParticleEffect>()->kind = "spawn";
    auto* spawner = e.CreateObject("Spawner")->Add<EnemySpawner>();
    // Switched off before the first frame, so that its wave routine does not get to run.
    spawner->SetEnabled(false);  // no waves here; only its template is read
    SpawnerSetup setup;
    setup.spawnEffect = std::make_shared<dw::ObjectTemplate>("Rise", std::move(effect));
    Configure(*spawner, setup);
    StartMatch({0, 0, 20});

    dw::TemplateRef t = ZombieTemplate(100);
    EnemyHealth* rising = Spawn(t, {3, 0, 0}, ZombieType::Normal, false);
    // The mark is there right after Spawn, without a frame in between, so the spawner and its
    // template have to be set up before the zombie.
    dw::Handle<dw::SceneObject> mark(SpawnEffectOf(Movement(rising)));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->position(), Vec3(3, 0, 0));
    rising->StartChasePlayer();
    Frame();
    EXPECT_FALSE(mark);
    EXPECT_TRUE(Movement(rising).IsChasing());

    EnemyHealth* dead = Spawn(t, {-3, 0, 0}, ZombieType::Normal, false);
    dw::Handle<dw::SceneObject> deadMark(SpawnEffectOf(Movement(dead)));
    dead->TakeDamage(100, false);
    // On a corpse the call still has to clear the mark away, but it must not start the chase.
    dead->StartChasePlayer();
    Frame();
    EXPECT_FALSE(deadMark);
    EXPECT_FALSE(Movement(dead).IsChasing()) << "a dead zombie's chase can no longer be armed";
    EXPECT_EQ(dead->object().position(), Vec3(-3, 0, 0));
}

TEST_F(ZombieMovementTest, StopMoveAndStartMoveAreOperationsForAnimationEvents) {
    StartMatch({0, 0, 20});
    EnemyHealth* z = Chaser({0, 0, 0});
    EXPECT_TRUE(Movement(z).Invoke("StopMove"));
    // A walking zombie would cover 2 units in this time.
    Run(0.5f);
    EXPECT_EQ(z->object().position(), Vec3(0, 0, 0));
    EXPECT_TRUE(Movement(z).Invoke("StartMove"));
    Frame();
    EXPECT_GT(z->object().position().z, 0.0f);
}

// The crate stands in the way at (0, 1, 5); the player waits beyond it, a little to the side, so
// the straight line runs through the crate.
TEST_F(ZombieMovementTest, TheAgentKeepsAChaserOnTheWalkableMeshAroundAnObstacle) {
    e.CreateObject("Floor")->Add<dw::NavSurface>()->size = Vec3(40, 0, 40);
    auto* crate = e.CreateObject("Crate");
    crate->SetPosition({0, 1, 5});
    crate->Add<dw::NavObstacle>()->size = Vec3(2, 2, 2);
    std::string error;
    // Baked once floor and crate are both in place, and before the chaser is spawned, so that the
    // mesh already has the hole when the agent starts.
    ASSERT_TRUE(e.system<dw::NavWorld>()->Bake(arena, &error)) << error;
    StartMatch({1.5f, 0, 10});
    EnemyHealth* z = Chaser({0, 0, 0});
    bool enteredCrate = false;
    // 400 frames of 0.02 s are 8 s, enough for 32 units at 4 units/s, while the way around the
    // crate is little more than 10.
    for (int i = 0; i < 400; ++i) {
        Frame();
        const Vec3 p = z->object().position();
        // The footprint of the crate, 1 unit to each side of its centre. The straight line would
        // cross z = 5 at x = 0.75, inside it.
        enteredCrate |= std::abs(p.x) < 1 && std::abs(p.z - 5) < 1;
    }
    EXPECT_FALSE(enteredCrate);
    EXPECT_LT(dw::Distance(z->object().position(), PlayerObject().position()), 0.5f);
}

}  // namespace
