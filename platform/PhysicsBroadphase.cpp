#include "platform/PhysicsBroadphase.h"

#include <algorithm>

namespace dw::detail {

namespace {

// Uses the exact boxes, not the fattened leaves; boxes that just touch count as overlapping.
bool Overlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax);
}

// Removes the pairs whose exact boxes no longer overlap.
struct StalePairs final : btOverlapCallback {
    // Returning true tells the pair cache to delete the pair.
    bool processOverlap(btBroadphasePair& pair) override {
        return !Overlap(pair.m_pProxy0, pair.m_pProxy1);
    }
};

}  // namespace

TwoTreeBroadphase::TwoTreeBroadphase(int passiveGroup) : passiveGroup_(passiveGroup) {}

TwoTreeBroadphase::~TwoTreeBroadphase() {
    // Bullet's world removes its objects (and so our proxies) before the broad phase goes.
    for (Proxy* p : active_) delete p;
}

btBroadphaseProxy* TwoTreeBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int /*shapeType*/,
                                                  void* userPtr, int group, int mask,
                                                  btDispatcher* /*dispatcher*/) {
    auto* p = new Proxy(aabbMin, aabbMax, userPtr, group, mask);
    p->m_uniqueId = nextId_++;
    // Small passive proxies also start in the tree; the first setAabb call moves them to the grid.
    p->tree = group == passiveGroup_ ? 1 : 0;
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // Only the leaf is fattened; the proxy keeps its exact box.
    v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    p->leaf = trees_[p->tree].insert(v, p);
    if (p->tree == 0) {
        p->activeIndex = static_cast<int>(active_.size());
        active_.push_back(p);
    }
    return p;
}

void TwoTreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    trees_[p->tree].remove(p->leaf);
    if (p->activeIndex >= 0) {
        Proxy* last = active_.back();
        active_[static_cast<size_t>(p->activeIndex)] = last;
        last->activeIndex = p->activeIndex;
        active_.pop_back();
    }
    delete p;
}

void TwoTreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    // A leaf that has to be reinserted is stretched along the last move, so that an object going
    // steadily one way stays inside its leaf for about kPredictedMoves more moves.
    btVector3 stretch = (aabbMin - p->m_aabbMin) * kPredictedMoves;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    trees_[p->tree].update(p->leaf, v, stretch, kLeafMargin);  // only when it left its leaf
}

void TwoTreeBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                                btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void TwoTreeBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    StalePairs stale;
    pairs_.processAllOverlappingPairs(&stale, dispatcher);

    struct Collector : btDbvt::ICollide {
        Proxy* self;
        btHashedOverlappingPairCache* pairs;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<Proxy*>(leaf->data);
            // Active pairs are found from both ends: keep the one from the lower id.
            if (other->tree == 0 && other->m_uniqueId <= self->m_uniqueId) return;
            if (Overlap(self, other)) pairs->addOverlappingPair(self, other);  // no-op if present
        }
    } collect;
    collect.pairs = &pairs_;
    for (Proxy* p : active_) {
        collect.self = p;
        btDbvtVolume v = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
        for (btDbvt& t : trees_)
            if (t.m_root) t.collideTVNoStackAlloc(t.m_root, v, stack_, collect);
    }
    for (btDbvt& t : trees_) t.optimizeIncremental(1 + t.m_leaves / 128);
}

void TwoTreeBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    struct Tester : btDbvt::ICollide {
        btBroadphaseRayCallback* cb;
        void Process(const btDbvtNode* leaf) override {
            cb->process(static_cast<btBroadphaseProxy*>(leaf->data));
        }
    } tester;
    tester.cb = &callback;
    for (btDbvt& t : trees_)
        if (t.m_root)
            t.rayTestInternal(t.m_root, rayFrom, rayTo, callback.m_rayDirectionInverse,
                              callback.m_signs, callback.m_lambda_max, aabbMin, aabbMax, rayStack_,
                              tester);
}

void TwoTreeBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    struct Tester : btDbvt::ICollide {
        btBroadphaseAabbCallback* cb;
        btVector3 mn, mx;
        void Process(const btDbvtNode* leaf) override {
            auto* p = static_cast<btBroadphaseProxy*>(leaf->data);
            if (TestAabbAgainstAabb2(mn, mx, p->m_aabbMin, p->m_aabbMax)) cb->process(p);
        }
    } tester;
    tester.cb = &callback;
    tester.mn = aabbMin;
    tester.mx = aabbMax;
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& t : trees_)
        if (t.m_root) t.collideTVNoStackAlloc(t.m_root, v, stack_, tester);
}

void TwoTreeBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    aabbMax = -aabbMin;
    for (const btDbvt& t : trees_)
        if (t.m_root) {
            aabbMin.setMin(t.m_root->volume.Mins());
            aabbMax.setMax(t.m_root->volume.Maxs());
        }
    if (aabbMin.x() > aabbMax.x()) aabbMin = aabbMax = btVector3(0, 0, 0);
}

}  // namespace dw::detail
