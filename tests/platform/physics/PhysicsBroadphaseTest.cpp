// The broad phase's own pair cache: a proxy's pairs leave with it, found without a scan of every
// pair where that is cheaper, and the pairs left behind stay in the very order Bullet's cache
// leaves them in (the narrow phase, and so a match, follows that order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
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

// Rejects the pairs with a proxy whose id is a multiple of 5, as a filter that hears only some
// colliders would.
struct EveryFifthUnheard final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return a->m_uniqueId % 5 != 0 && b->m_uniqueId % 5 != 0;
    }
};

// Shots in a crowd: the pairs with the grid's proxies are made as one search after another would
// meet them (searcher by searcher; under each, cell by cell along x then z, and within a cell
// in the order its proxies came), whatever the order the searches are carried out in, and none
// that the filter does not want. A search wider than the table pairs with what it overlaps.
TEST_F(PhysicsBroadphaseTest, GridPairsComeInTheOrderOfOneSearchAfterAnother) {
    EveryFifthUnheard filter;
    bp.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    std::vector<btBroadphaseProxy*> crowd;
    for (int i = 0; i < 120; ++i) {
        // Spread over a few cells and on both sides of 0, out of cell order.
        const float x = -3.7f + 0.61f * static_cast<float>((i * 7) % 13);
        const float z = -2.9f + 0.53f * static_cast<float>((i * 5) % 11);
        crowd.push_back(Make(x, z, 0.4f, kPassive));
    }
    std::vector<btBroadphaseProxy*> shots;
    for (int i = 0; i < 6; ++i)  // apart from each other, over shared cells
        shots.push_back(Make(-3.0f + 1.3f * static_cast<float>(i), 0.8f * static_cast<float>(i % 3) - 1, 0.5f, kActive));
    bp.calculateOverlappingPairs(nullptr);

    auto overlaps = [](const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
        return TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax);
    };
    auto cell = [](const btBroadphaseProxy* p, int axis) {
        return static_cast<int>(std::floor((p->m_aabbMin[axis] + p->m_aabbMax[axis]) / 2 / 2));
    };
    Pairs expected;
    for (const btBroadphaseProxy* shot : shots) {
        std::vector<const btBroadphaseProxy*> met;
        for (const btBroadphaseProxy* p : crowd)
            if (overlaps(shot, p) && p->m_uniqueId % 5 != 0 && shot->m_uniqueId % 5 != 0) met.push_back(p);
        std::stable_sort(met.begin(), met.end(), [&](const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
            return std::pair(cell(a, 0), cell(a, 2)) < std::pair(cell(b, 0), cell(b, 2));
        });
        for (const btBroadphaseProxy* p : met) expected.emplace_back(p->m_uniqueId, shot->m_uniqueId);
    }
    ASSERT_GT(expected.size(), 30u);
    // Bullet's cache keeps each pair with the lower id first.
    for (auto& [a, b] : expected)
        if (a > b) std::swap(a, b);
    EXPECT_EQ(Snapshot(*bp.getOverlappingPairCache()), expected);

    // A search wider than the table of cells meets the whole crowd but the unheard.
    Make(0, 0, 150, kActive);
    bp.calculateOverlappingPairs(nullptr);
    const Pairs after = Snapshot(*bp.getOverlappingPairCache());
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(Pairs(after.begin(), after.begin() + static_cast<long>(expected.size())), expected);
    size_t heard = 0;
    for (const btBroadphaseProxy* p : crowd) heard += p->m_uniqueId % 5 != 0;
    size_t heardShots = 0;
    for (const btBroadphaseProxy* p : shots) heardShots += p->m_uniqueId % 5 != 0;
    EXPECT_EQ(after.size() - expected.size(), heard + heardShots);
    bp.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

// A volley: more active proxies than are scanned pair by pair, heaped on each other, some that do
// not search for pairs themselves (ids that are multiples of 3) and some that nobody hears: every
// pair of overlapping ones that is heard and has a searching end is made, and no other.
TEST_F(PhysicsBroadphaseTest, AVolleyPairsWhereverItIsHeard) {
    EveryFifthUnheard filter;
    bp.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    bp.SetSearchTest(
        [](const void*, const btBroadphaseProxy* p) {
            return p->m_uniqueId % 3 != 0 ? TwoTreeBroadphase::Search::kAll : TwoTreeBroadphase::Search::kNothing;
        },
        nullptr);
    std::vector<btBroadphaseProxy*> volley;
    for (int i = 0; i < 60; ++i)
        volley.push_back(Make(0.37f * static_cast<float>((i * 7) % 17), 0.41f * static_cast<float>((i * 3) % 7),
                              0.3f, kActive));
    for (int step = 0; step < 2; ++step) {
        bp.calculateOverlappingPairs(nullptr);
        std::set<std::pair<int, int>> expected;  // by id, lower first, as Bullet keeps them
        for (size_t i = 0; i < volley.size(); ++i)
            for (size_t j = i + 1; j < volley.size(); ++j) {
                const btBroadphaseProxy* a = volley[i];
                const btBroadphaseProxy* b = volley[j];
                const bool searched = a->m_uniqueId % 3 != 0 || b->m_uniqueId % 3 != 0;
                const bool heard = a->m_uniqueId % 5 != 0 && b->m_uniqueId % 5 != 0;
                if (searched && heard &&
                    TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax))
                    expected.emplace(a->m_uniqueId, b->m_uniqueId);
            }
        const Pairs made = Snapshot(*bp.getOverlappingPairCache());
        ASSERT_GT(expected.size(), 40u);
        const std::set<std::pair<int, int>> madeSet(made.begin(), made.end());
        EXPECT_EQ(madeSet, expected) << step;
        EXPECT_EQ(made.size(), expected.size()) << step;
        // The volley moves on a little, over each other.
        for (size_t i = 0; i < volley.size(); ++i) {
            btVector3 mn, mx;
            bp.getAabb(volley[i], mn, mx);
            const btVector3 d(0.05f * static_cast<float>(i % 4), 0, -0.04f * static_cast<float>(i % 3));
            bp.setAabb(volley[i], mn + d, mx + d, nullptr);
        }
    }
    bp.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

}  // namespace
