#include "platform/physics/PhysicsBroadphase.h"

#include <algorithm>
#include <cmath>

namespace dw::detail {

namespace {

bool Overlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax);
}

// Removes the pairs whose exact boxes no longer overlap, and those the cache's filter no longer
// wants (its answer may change between steps: a trigger's pairs depend on what its object hears).
struct StalePairs final : btOverlapCallback {
    const btHashedOverlappingPairCache* cache;
    bool processOverlap(btBroadphasePair& pair) override {
        return !Overlap(pair.m_pProxy0, pair.m_pProxy1) ||
               !cache->needsBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
    }
};

}  // namespace

// ---------------------------------------------------------------- the broad phase

TwoTreeBroadphase::TwoTreeBroadphase(int passiveGroup)
    : passiveGroup_(passiveGroup), buckets_(kBuckets) {}

int TwoTreeBroadphase::CellOf(btScalar v) {
    // A huge coordinate is held inside int's range, and a NaN goes to the low end.
    btScalar x = v / kCellSize;
    if (!(x >= btScalar(-1e6))) x = btScalar(-1e6);
    if (!(x <= btScalar(1e6))) x = btScalar(1e6);
    // floor by truncation and a correction: the library's is slow where SSE4.1 can't be assumed,
    // and a branch on the sign is a coin toss across a crowd around the origin.
    const int i = static_cast<int>(x);
    return i - static_cast<int>(x < static_cast<btScalar>(i));
}

size_t TwoTreeBroadphase::BucketOf(int x, int z) {
    const auto h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
    return h & (kBuckets - 1);
}

void TwoTreeBroadphase::GridInsert(Proxy* p) {
    const btVector3 c = (p->m_aabbMin + p->m_aabbMax) * btScalar(0.5);
    p->cell = {CellOf(c.x()), CellOf(c.z())};
    auto& bucket = buckets_[BucketOf(p->cell.x, p->cell.z)];
    p->slot = static_cast<int>(bucket.size());
    bucket.push_back(p);
    ++gridCount_;
}

void TwoTreeBroadphase::GridRemove(Proxy* p) {
    auto& bucket = buckets_[BucketOf(p->cell.x, p->cell.z)];
    Proxy* last = bucket.back();
    bucket[static_cast<size_t>(p->slot)] = last;
    last->slot = p->slot;
    bucket.pop_back();
    p->slot = -1;
    --gridCount_;
    // A crowd sweeping over the ground leaves every cell it crossed as big as the crowd was.
    if (bucket.capacity() > 32 && bucket.size() * 4 < bucket.capacity()) bucket.shrink_to_fit();
}

TwoTreeBroadphase::CellRange TwoTreeBroadphase::CellsUnder(const btVector3& mn,
                                                           const btVector3& mx) const {
    CellRange r;
    r.x0 = CellOf(mn.x() - gridHalf_);
    r.x1 = CellOf(mx.x() + gridHalf_);
    r.z0 = CellOf(mn.z() - gridHalf_);
    r.z1 = CellOf(mx.z() + gridHalf_);
    r.wide = (double(r.x1) - r.x0 + 1) * (double(r.z1) - r.z0 + 1) > double(kBuckets);
    return r;
}

template <class F>
void TwoTreeBroadphase::VisitGrid(const btVector3& mn, const btVector3& mx, F&& f) const {
    if (gridCount_ == 0) return;
    const CellRange r = CellsUnder(mn, mx);
    if (r.wide) {
        // A search wider than the table: every grid proxy once.
        for (const auto& bucket : buckets_)
            for (Proxy* p : bucket) f(p);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z)
            for (Proxy* p : buckets_[BucketOf(x, z)])
                if (p->cell.x == x && p->cell.z == z) f(p);  // other cells share the bucket
}

void TwoTreeBroadphase::FindGridHits() {
    gridHits_.clear();
    cellSearches_.clear();
    wideSearchers_.clear();
    if (gridCount_ == 0) return;
    for (size_t i = 0; i < active_.size(); ++i) {
        const Proxy* p = active_[i];
        if (!p->searches || !p->searchesPassive) continue;
        const CellRange r = CellsUnder(p->m_aabbMin, p->m_aabbMax);
        if (r.wide) {
            wideSearchers_.push_back(static_cast<int>(i));
            continue;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) cellSearches_.push_back({x, z, static_cast<int>(i)});
    }
    // Cell by cell, every search over a cell against its proxies: shots flying through a crowd
    // search the same cells, and this brings each proxy there (and, through the filter, its
    // object) in once rather than once per search.
    std::sort(cellSearches_.begin(), cellSearches_.end(), [](const CellSearch& a, const CellSearch& b) {
        return a.x != b.x ? a.x < b.x : a.z != b.z ? a.z < b.z : a.searcher < b.searcher;
    });
    for (size_t first = 0; first < cellSearches_.size();) {
        const int x = cellSearches_[first].x, z = cellSearches_[first].z;
        size_t end = first + 1;
        while (end < cellSearches_.size() && cellSearches_[end].x == x && cellSearches_[end].z == z) ++end;
        // The cell's boxes side by side, then one search after another against them: the filter
        // asks about one shot and many of one kind in a row.
        const auto& bucket = buckets_[BucketOf(x, z)];
        cellBoxes_.clear();
        for (size_t slot = 0; slot < bucket.size(); ++slot) {
            const Proxy* other = bucket[slot];
            if (other->cell.x != x || other->cell.z != z) continue;  // other cells share the bucket
            cellBoxes_.push_back({other->m_aabbMin, other->m_aabbMax, static_cast<int>(slot)});
        }
        for (size_t k = first; k < end; ++k) {
            Proxy* p = active_[static_cast<size_t>(cellSearches_[k].searcher)];
            const btVector3 mn = p->m_aabbMin, mx = p->m_aabbMax;
            for (const CellBox& box : cellBoxes_) {
                if (!TestAabbAgainstAabb2(mn, mx, box.mn, box.mx)) continue;
                Proxy* other = bucket[static_cast<size_t>(box.slot)];
                if (pairs_.needsBroadphaseCollision(p, other))
                    gridHits_.push_back({cellSearches_[k].searcher, x, z, box.slot, other});
            }
        }
        first = end;
    }
    // As wide as the table: every grid proxy once, in the table's order (cell 0, 0 for all).
    for (int searcher : wideSearchers_) {
        Proxy* p = active_[static_cast<size_t>(searcher)];
        int order = 0;
        for (const auto& bucket : buckets_)
            for (Proxy* other : bucket) {
                if (Overlap(p, other) && pairs_.needsBroadphaseCollision(p, other))
                    gridHits_.push_back({searcher, 0, 0, order, other});
                ++order;
            }
    }
    std::sort(gridHits_.begin(), gridHits_.end(), [](const GridHit& a, const GridHit& b) {
        if (a.searcher != b.searcher) return a.searcher < b.searcher;
        if (a.x != b.x) return a.x < b.x;
        return a.z != b.z ? a.z < b.z : a.slot < b.slot;
    });
}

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
    p->tree = group == passiveGroup_ ? kPassiveTree : kActiveTree;
    const btVector3 half = (aabbMax - aabbMin) * btScalar(0.5);
    if (p->tree == kPassiveTree && half.x() <= kBornInGrid && half.z() <= kBornInGrid) {
        // Zombie-sized: straight to the grid. Spawned by the thousand at a few points, their
        // identical boxes would make a chain of the tree, with every insertion walking it.
        p->tree = kGrid;
        gridHalf_ = std::max({gridHalf_, half.x(), half.z()});
        GridInsert(p);
        return p;
    }
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    p->leaf = trees_[p->tree].insert(v, p);
    if (p->tree == kActiveTree) {
        p->activeIndex = static_cast<int>(active_.size());
        active_.push_back(p);
        partners_.emplace_back();
    }
    return p;
}

void TwoTreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    if (p->tree == kGrid) GridRemove(p);
    else trees_[p->tree].remove(p->leaf);
    if (p->activeIndex >= 0) {
        Proxy* last = active_.back();
        active_[static_cast<size_t>(p->activeIndex)] = last;
        partners_[static_cast<size_t>(p->activeIndex)] = std::move(partners_.back());
        last->activeIndex = p->activeIndex;
        active_.pop_back();
        partners_.pop_back();
    }
    delete p;
}

void TwoTreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    const btVector3 half = (aabbMax - aabbMin) * btScalar(0.5);
    const bool small = half.x() <= kCellSize && half.z() <= kCellSize;
    if (p->tree == kGrid) {
        const btVector3 c = (aabbMin + aabbMax) * btScalar(0.5);
        p->m_aabbMin = aabbMin;
        p->m_aabbMax = aabbMax;
        if (small) {
            gridHalf_ = std::max(gridHalf_, std::max(half.x(), half.z()));
            if (CellOf(c.x()) != p->cell.x || CellOf(c.z()) != p->cell.z) {
                GridRemove(p);
                GridInsert(p);
            }
            return;
        }
        // Grown past a cell: back to the tree.
        GridRemove(p);
        p->tree = kPassiveTree;
        btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
        v.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
        p->leaf = trees_[kPassiveTree].insert(v, p);
        return;
    }
    if (p->tree == kPassiveTree && small) {
        trees_[kPassiveTree].remove(p->leaf);
        p->tree = kGrid;
        p->m_aabbMin = aabbMin;
        p->m_aabbMax = aabbMax;
        gridHalf_ = std::max({gridHalf_, half.x(), half.z()});
        GridInsert(p);
        return;
    }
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

void TwoTreeBroadphase::MarkActiveWalks() {
    const size_t n = active_.size();
    walks_.assign(n, 0);
    scan_.clear();
    sweep_.clear();
    for (size_t i = 0; i < n; ++i) {
        const Proxy* p = active_[i];
        scan_.push_back({p->m_aabbMin, p->m_aabbMax, active_[i], p->searches});
        bool ordinary = true;  // finite and not inside out, so that the sweep finds its overlaps
        for (int axis = 0; axis < 3; ++axis)
            ordinary = ordinary && std::isfinite(p->m_aabbMin[axis]) && std::isfinite(p->m_aabbMax[axis]) &&
                       p->m_aabbMin[axis] <= p->m_aabbMax[axis];
        if (ordinary)
            sweep_.push_back(static_cast<int>(i));
        else
            walks_[i] = p->searches;
    }
    // Along x: each box against those that begin before it ends.
    std::sort(sweep_.begin(), sweep_.end(), [this](int a, int b) {
        return scan_[static_cast<size_t>(a)].mn.x() < scan_[static_cast<size_t>(b)].mn.x();
    });
    // Whether the walk of `self` would make the pair with `other`, as the collector decides.
    auto walkMakes = [this](const ScanBox& self, const ScanBox& other) {
        return self.searches && !(other.searches && other.proxy->m_uniqueId <= self.proxy->m_uniqueId) &&
               pairs_.needsBroadphaseCollision(self.proxy, other.proxy);
    };
    for (size_t i = 0; i < sweep_.size(); ++i) {
        const auto ai = static_cast<size_t>(sweep_[i]);
        const ScanBox& a = scan_[ai];
        for (size_t j = i + 1; j < sweep_.size(); ++j) {
            const auto bj = static_cast<size_t>(sweep_[j]);
            const ScanBox& b = scan_[bj];
            if (b.mn.x() > a.mx.x()) break;
            if (!TestAabbAgainstAabb2(a.mn, a.mx, b.mn, b.mx)) continue;
            if (!walks_[ai] && walkMakes(a, b)) walks_[ai] = 1;
            if (!walks_[bj] && walkMakes(b, a)) walks_[bj] = 1;
        }
    }
}

void TwoTreeBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    StalePairs stale;
    stale.cache = &pairs_;
    pairs_.processAllOverlappingPairs(&stale, dispatcher);

    struct Collector : btDbvt::ICollide {
        Proxy* self;
        btHashedOverlappingPairCache* pairs;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<Proxy*>(leaf->data);
            // Active pairs are found from both ends: keep the one from the lower id.
            if (other->tree == kActiveTree && other->searches && other->m_uniqueId <= self->m_uniqueId)
                return;
            if (Overlap(self, other)) pairs->addOverlappingPair(self, other);  // no-op if present
        }
    } collect;
    collect.pairs = &pairs_;
    for (Proxy* p : active_) {
        const Search search = searchTest_ ? searchTest_(searchContext_, p) : Search::kAll;
        p->searches = search != Search::kNothing;
        p->searchesPassive = search == Search::kAll;
    }
    FindGridHits();
    // A handful of active proxies (shots and pickups in flight) are paired among themselves by
    // testing each pair: walking their tree costs more, in branches that go either way, than that.
    const bool scanActive = active_.size() <= kScannedActive;
    if (!scanActive) MarkActiveWalks();
    size_t hit = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        Proxy* p = active_[i];
        if (!p->searches) continue;
        collect.self = p;
        btDbvtVolume v = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
        for (int k = 0; k < kTrees; ++k) {
            const btDbvt& t = trees_[k];
            if (k == kActiveTree && (scanActive || !walks_[i])) continue;
            if (k == kPassiveTree && !p->searchesPassive) continue;
            if (t.m_root && Intersect(t.m_root->volume, v))  // skips the walk's set-up
                t.collideTVNoStackAlloc(t.m_root, v, stack_, collect);
        }
        for (; hit < gridHits_.size() && gridHits_[hit].searcher == static_cast<int>(i); ++hit)
            pairs_.addOverlappingPair(p, gridHits_[hit].other);
    }
    if (scanActive) {
        // From a compact copy: the proxies themselves lie apart in memory. A pair counts when
        // either end searches, as it would have been found from that end.
        scan_.clear();
        for (Proxy* p : active_) scan_.push_back({p->m_aabbMin, p->m_aabbMax, p, p->searches});
        for (size_t i = 0; i < scan_.size(); ++i)
            for (size_t j = i + 1; j < scan_.size(); ++j) {
                const ScanBox& a = scan_[i];
                const ScanBox& b = scan_[j];
                if ((a.searches || b.searches) && TestAabbAgainstAabb2(a.mn, a.mx, b.mn, b.mx))
                    pairs_.addOverlappingPair(a.proxy, b.proxy);
            }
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
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    lo += aabbMin;
    hi += aabbMax;
    VisitGrid(lo, hi, [&](Proxy* p) {
        const btVector3 bounds[2] = {p->m_aabbMin - aabbMax, p->m_aabbMax - aabbMin};
        btScalar tmin = 0;
        if (btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                       callback.m_lambda_max))
            callback.process(p);
    });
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
        if (t.m_root && Intersect(t.m_root->volume, v))
            t.collideTVNoStackAlloc(t.m_root, v, stack_, tester);
    VisitGrid(aabbMin, aabbMax, [&](Proxy* p) {
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, p->m_aabbMin, p->m_aabbMax)) callback.process(p);
    });
}

void TwoTreeBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    aabbMax = -aabbMin;
    for (const btDbvt& t : trees_)
        if (t.m_root) {
            aabbMin.setMin(t.m_root->volume.Mins());
            aabbMax.setMax(t.m_root->volume.Maxs());
        }
    for (const auto& bucket : buckets_)
        for (const Proxy* p : bucket) {
            aabbMin.setMin(p->m_aabbMin);
            aabbMax.setMax(p->m_aabbMax);
        }
    if (aabbMin.x() > aabbMax.x()) aabbMin = aabbMax = btVector3(0, 0, 0);
}

}  // namespace dw::detail
