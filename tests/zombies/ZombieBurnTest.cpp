/*
 * Checks how a zombie's burn ticks, spreads, outlives its victim and stops, against the real
 * engine rather than mocks. A test places zombies near the origin, starts a burn through Torch,
 * then advances time in fixed 0.02 s frames and compares health, the burning mark and the flame
 * effect. The burn routine belongs to the Torch that started it, while the damage and the mark
 * show on the zombie. Expected health follows from one tick per second, the first at ignition.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ZombieFixture.h"

namespace {

using dw::Vec3;

// Lights zombies the way the flame volume does: the burns it starts run on it.
class Torch : public dw::Component {
public:
    void Light(EnemyHealth& z, int damage, float radius, int seconds) {
        // The routine's first step runs inside StartRoutine, so the mark, the first damage and the
        // first spread are in place when Light returns, before any frame.
        if (!z.IsBurning()) StartRoutine(z.Burn(damage, radius, seconds));
    }
};

class ZombieBurnTest : public ZombieFixture {
protected:
    ZombieBurnTest() {
        // The player stands 50 units from the origin, well away from the zombies. StartMatch also
        // leaves time running at scale 1, which the second counts below rely on.
        StartMatch({0, 0, -50});
        torch = e.CreateObject("Torch")->Add<Torch>();
    }
    // Zombies that stay where they are put (still rising).
    EnemyHealth* Zombie(Vec3 at, int health = 100) {
        // A new key gives an empty reference, filled here once; zombies of equal health then share
        // one template.
        dw::TemplateRef& t = templates[health];
        if (!t) t = ZombieTemplate(health);
        return Spawn(t, at, ZombieType::Normal, false);
    }
    std::map<int, dw::TemplateRef> templates;
    Torch* torch = nullptr;
};

TEST_F(ZombieBurnTest, ABurnOfNSecondsTicksNTimesFromIgnitionAndEndsAfterNSeconds) {
    EnemyHealth* z = Zombie({0, 0, 0});
    torch->Light(*z, 5, 0.5f, 3);
    EXPECT_EQ(z->GetCurrentHealth(), 95) << "the first tick comes at ignition";
    EXPECT_TRUE(z->IsBurning());
    EXPECT_TRUE(BurnEffect(*z)->IsPlaying());
    // 0.98 s is 49 frames of 0.02 s, one short of the second tick; the single Frame below
    // completes the second.
    Run(0.98f);
    EXPECT_EQ(z->GetCurrentHealth(), 95);
    Frame();
    EXPECT_EQ(z->GetCurrentHealth(), 90);
    Run(1.0f);
    EXPECT_EQ(z->GetCurrentHealth(), 85);
    EXPECT_TRUE(z->IsBurning());
    Run(1.0f);
    EXPECT_FALSE(z->IsBurning());
    EXPECT_FALSE(BurnEffect(*z)->IsPlaying());
    Run(2.0f);
    EXPECT_EQ(z->GetCurrentHealth(), 85);
}

TEST_F(ZombieBurnTest, ABurnOfZeroSecondsFlaresAndGoesOutWithNoDamageAndNoSpread) {
    EnemyHealth* z = Zombie({0, 0, 0});
    EnemyHealth* near = Zombie({1, 0, 0});
    torch->Light(*z, 5, 3, 0);
    EXPECT_EQ(BurnEffect(*z)->playCount(), 1u);
    EXPECT_FALSE(BurnEffect(*z)->IsPlaying());
    EXPECT_FALSE(z->IsBurning());
    EXPECT_EQ(z->GetCurrentHealth(), 100);
    // The neighbour is 1 away, well inside the radius of 3, so only the seconds count keeps it
    // unlit.
    for (int seconds : {0, -1}) z->BurnNearEnemy(5, 3, seconds);
    EXPECT_FALSE(near->IsBurning());
    EXPECT_EQ(near->GetCurrentHealth(), 100);
}

// Neighbours 1.2 apart, spread radius 1.5: each zombie reaches only the next one.
TEST_F(ZombieBurnTest, FireRunsDownALineWithinOneCallLosingOneSecondPerHop) {
    std::vector<EnemyHealth*> line;
    for (int i = 0; i < 4; ++i) line.push_back(Zombie({1.2f * i, 0, 0}));
    torch->Light(*line[0], 5, 1.5f, 3);
    // Hop 1 got 2 seconds, hop 2 got 1 and spread with 0, so hop 3 was never lit.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(line[i]->IsBurning()) << i;
        EXPECT_EQ(line[i]->GetCurrentHealth(), 95) << i;
    }
    EXPECT_FALSE(line[3]->IsBurning());
    Run(4.0f);
    // Ticks at 0, 1 and 2 seconds: 100 - 3 * 5 = 85.
    EXPECT_EQ(line[0]->GetCurrentHealth(), 85);
    EXPECT_EQ(line[3]->GetCurrentHealth(), 100);
    for (EnemyHealth* z : line) EXPECT_FALSE(z->IsBurning());
}

TEST_F(ZombieBurnTest, ABurningZombieIsNotLitAgainAndKeepsItsFirstBurn) {
    EnemyHealth* first = Zombie({0, 0, 0});
    EnemyHealth* next = Zombie({1, 0, 0});
    // The tiny radius keeps this fire from reaching the other zombie, which must still be unlit
    // for the next call.
    torch->Light(*next, 1, 0.1f, 10);
    torch->Light(*first, 5, 1.5f, 3);
    EXPECT_EQ(next->GetCurrentHealth(), 99);
    Run(2.5f);
    EXPECT_EQ(next->GetCurrentHealth(), 97) << "only its own ticks, at 0, 1 and 2 seconds";
    Run(7.0f);
    EXPECT_TRUE(next->IsBurning()) << "its ten-second burn still runs";
    Run(1.0f);
    EXPECT_FALSE(next->IsBurning());
    // Ten ticks of 1 damage. A second burn caught from the neighbour would have cost 5 per tick.
    EXPECT_EQ(next->GetCurrentHealth(), 90);
}

TEST_F(ZombieBurnTest, AZombieKilledByFireGoesDarkButSpreadsUntilItsLastTick) {
    EnemyHealth* burning = Zombie({0, 0, 0}, 30);
    EnemyHealth* later = Zombie({10, 0, 0});
    torch->Light(*burning, 10, 1.5f, 5);
    Run(2.0f);  // ticks at 0, 1 and 2 seconds: 20, 10, 0
    EXPECT_EQ(burning->object().tag(), "DeadZombie");
    EXPECT_FALSE(BurnEffect(*burning)->IsPlaying());
    EXPECT_TRUE(burning->IsBurning());
    Run(0.5f);
    // Moved into reach only after the third tick, so nothing but the dead body's fire can light
    // it.
    later->object().SetPosition({1, 0, 0});
    Run(0.5f);  // the body's fourth tick
    EXPECT_TRUE(later->IsBurning());
    EXPECT_EQ(later->GetCurrentHealth(), 90);
    Run(2.0f);
    EXPECT_FALSE(burning->IsBurning());
    EXPECT_EQ(burning->GetCurrentHealth(), 0);
    // It caught four seconds (the burn's five less one), not the one second that was left.
    Run(1.5f);
    EXPECT_TRUE(later->IsBurning());
    Run(0.5f);
    EXPECT_FALSE(later->IsBurning());
    // Lit at 3 seconds, it ticked at 3, 4, 5 and 6: 100 - 4 * 10 = 60, and went out at 7.
    EXPECT_EQ(later->GetCurrentHealth(), 60);
}

// A cut-short burn puts its flames out and clears the mark, so the zombie can be lit again.
TEST_F(ZombieBurnTest, ABurnEndsWhenTheComponentRunningItGoes) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "runner destroyed" : "runner deactivated");
        auto* runner = e.CreateObject("Flame")->Add<Torch>();
        // The second pass uses a spot 10 units away, clear of the zombie left from the first.
        EnemyHealth* z = Zombie({destroy ? 0.0f : 10.0f, 0, 0});
        runner->Light(*z, 5, 0.5f, 3);
        Run(0.5f);
        if (destroy)
            e.Destroy(&runner->object());
        else
            runner->object().SetActive(false);
        Run(2.0f);
        // Only the ignition tick landed; those due at 1 and 2 seconds went with the runner.
        EXPECT_EQ(z->GetCurrentHealth(), 95);
        EXPECT_FALSE(z->IsBurning());
        EXPECT_FALSE(BurnEffect(*z)->IsPlaying());
        torch->Light(*z, 5, 0.5f, 1);
        EXPECT_EQ(z->GetCurrentHealth(), 90);
    }
}

}  // namespace
