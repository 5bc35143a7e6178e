// The zombie templates the game ships, in an arena in play: the kinds that attack from afar keep
// the point they attack from.
#include <gtest/gtest.h>

#include "ArenaInPlay.h"
#include "platform/core/SceneObject.h"
#include "zombies/EnemyAttack.h"

namespace {

class ShippedZombies : public ArenaInPlay {};

TEST_F(ShippedZombies, TheInfectedRisesAndSpitsItsPoisonFromItsFirePoint) {
    const dw::Vec3 at = player_->object().position() + dw::Vec3(0, 0, 5);
    dw::SceneObject* zombie = AddZombie("zombies/Infected", ZombieType::Infected, at);
    ASSERT_TRUE(zombie);
    const dw::SceneObject* fire = zombie->Get<EnemyAttack>()->GetFireLocation().get();
    ASSERT_TRUE(fire) << "the Infected template's fire point is wired";
    EXPECT_EQ(fire->parent(), zombie);

    // Out of the ground, then a spit within a few of its attack intervals.
    const dw::SceneObject* poison = nullptr;
    dw::Vec3 fireAt{0};
    for (int frame = 0; frame < 60 * 12 && !poison; ++frame) {
        fireAt = fire->position();
        runner_->Step();
        poison = runner_->engine().Find("Poison");
    }
    ASSERT_TRUE(poison) << "no poison spat in twelve seconds";
    EXPECT_NEAR(poison->position().y, fireAt.y, 1e-3f) << "released at the fire point's height";
}

}  // namespace
