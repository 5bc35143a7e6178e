// The broad phase's own pair cache: a proxy's pairs leave with it, found without a scan of every
// pair where that is cheaper, and the pairs left behind stay in the very order Bullet's cache
// leaves them in (the narrow phase, and so a match, follows that order).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsBroadphase.h"

namespace {

using dw::detail::TwoTreeBroadphase;
using Pairs = std::vector<std::pair<int, int>>;

enum : int { kActive = 4, kPassive = 2, kAll = 7 };

Pairs Snapshot(btOverlappingPairCache& cache) {
    Pairs out;
    const btBroadphasePairArray& a = cache.getOverlappingPairArray();
    for (int i = 0; i < a.size(); ++i)
        out.emplace_back(a[i].m_pProxy0->m_uniqueId, a[i].m_pProxy1->m_uniqueId);
    return out;
}

class PhysicsBroadphaseTest : public ::testing::Test {
protected:
    btBroadphaseProxy* Make(float x, float z, float half, int group) {
        const btVector3 c(x, 1, z), h(half, 1, half);
        btBroadphaseProxy* p = bp.createProxy(c - h, c + h, CAPSULE_SHAPE_PROXYTYPE, nullptr, group,
                                              group == kPassive ? (kAll & ~kPassive) : kAll, nullptr);
        living.push_back(p);
        return p;
    }
    // The broad phase leaves its proxies to their owner (the physics world), so the test does.
    void TearDown() override {
        for (btBroadphaseProxy* p : living) bp.destroyProxy(p, nullptr);
    }
    // Removes `p` from the broad phase, and the same pairs from Bullet's own cache filled in the
    // same order; both must leave the same pairs in the same order.
    void RemoveAndCompare(btBroadphaseProxy* p) {
        btHashedOverlappingPairCache reference;
        const btBroadphasePairArray& a = bp.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i) reference.addOverlappingPair(a[i].m_pProxy0, a[i].m_pProxy1);
        reference.removeOverlappingPairsContainingProxy(p, nullptr);
        const Pairs expected = Snapshot(reference);
        bp.destroyProxy(p, nullptr);
        living.erase(std::find(living.begin(), living.end(), p));
        EXPECT_EQ(Snapshot(*bp.getOverlappingPairCache()), expected);
    }
    TwoTreeBroadphase bp{kPassive};
    std::vector<btBroadphaseProxy*> living;
};

// A heap of small passive proxies (a crowd, in the grid) under three active ones (poison balls):
// passive ones go in an order that puts their pairs all over the array (first, last, middle), then
// an active one, whose pairs its list of partners finds, then one with no pairs at all.
TEST_F(PhysicsBroadphaseTest, RemovedProxiesTakeTheirPairsAndLeaveTheRestInBulletsOrder) {
    std::vector<btBroadphaseProxy*> crowd;
    for (int i = 0; i < 24; ++i)
        crowd.push_back(Make(0.3f * static_cast<float>(i % 6), 0.3f * static_cast<float>(i / 6), 0.4f, kPassive));
    btBroadphaseProxy* ball = Make(0.5f, 0.5f, 3, kActive);
    btBroadphaseProxy* second = Make(1.0f, 0.0f, 3, kActive);
    Make(0.0f, 1.0f, 3, kActive);
    btBroadphaseProxy* alone = Make(50, 50, 0.4f, kPassive);
    bp.calculateOverlappingPairs(nullptr);
    ASSERT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 3 * 24 + 3);

    for (int i : {0, 23, 11, 5, 17, 1, 22, 12})
        RemoveAndCompare(crowd[static_cast<size_t>(i)]);
    RemoveAndCompare(ball);
    RemoveAndCompare(alone);
    EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 2 * 16 + 1);

    // The counts still hold after the step's own removals and additions: one of the crowd walks
    // away and comes back, then leaves the world.
    btBroadphaseProxy* walker = crowd[2];
    const btVector3 h(0.4f, 1, 0.4f);
    bp.setAabb(walker, btVector3(40, 1, 40) - h, btVector3(40, 1, 40) + h, nullptr);
    bp.calculateOverlappingPairs(nullptr);
    bp.setAabb(walker, btVector3(0.6f, 1, 0) - h, btVector3(0.6f, 1, 0) + h, nullptr);
    bp.calculateOverlappingPairs(nullptr);
    RemoveAndCompare(walker);
    EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 2 * 15 + 1);

    // So do an active one's partners, after it flies off the crowd and back.
    const btVector3 big(3, 1, 3);
    bp.setAabb(second, btVector3(60, 1, 60) - big, btVector3(60, 1, 60) + big, nullptr);
    bp.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 15);
    bp.setAabb(second, btVector3(1, 1, 0) - big, btVector3(1, 1, 0) + big, nullptr);
    bp.calculateOverlappingPairs(nullptr);
    RemoveAndCompare(second);
    EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 15);
}

}  // namespace
