#pragma once
// Internal to the physics facility: includes Bullet. Game code includes platform/physics/Physics.h.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/SmallPool.h"

namespace dw::detail {

// A Bullet broad phase built on two btDbvt trees, as btDbvtBroadphase is, with one difference
// that matters for a crowd: proxies of the passive filter group (solid colliders with no dynamic
// body) live in a tree of their own that is never searched for pairs among itself. Pairs are only
// searched from the active proxies (dynamic bodies and triggers), each against both trees. A step
// then costs a tree update per moved passive proxy plus one search per active proxy, however
// densely the passive proxies overlap each other, where btDbvtBroadphase would enumerate every
// overlapping passive pair and drop it at the filter.
//
// Leaves are fattened by kLeafMargin, and stretched along the last move, so that moves do not
// reinsert them every step; pairs and queries test the exact boxes.
//
// A passive proxy that moves and is small (a zombie moved by position) leaves its tree for a grid
// of square cells on the ground plane, keyed by the cell of its box's centre. A packed moving
// crowd makes a tree of overlapping leaves that every move reinserts into at a depth that grows
// with the crowd; in the grid a move costs nothing until the centre crosses into another cell,
// and then a swap in two short lists. Searches visit the cells under the searched box widened by
// the largest half size of a grid proxy. A passive proxy of a zombie's size goes to the grid when it
// is made (kBornInGrid), so that a mass spawn never builds a tree of identical boxes.
class TwoTreeBroadphase final : public btBroadphaseInterface {
public:
    static constexpr btScalar kLeafMargin = 0.2f;
    static constexpr btScalar kPredictedMoves = 8;
    static constexpr btScalar kCellSize = 2;  // world units; grid proxies are at most this wide
    // A passive proxy no wider than twice this (on x and z) goes to the grid when it is made, not
    // at its first move: small enough that searches widened by it stay about as wide.
    static constexpr btScalar kBornInGrid = 0.5f;

    explicit TwoTreeBroadphase(int passiveGroup);
    ~TwoTreeBroadphase() override;

    // What an active proxy searches for its pairs itself at a step: nothing (a trigger whose pairs
    // all need the other side to want them: the searches of the others find those), the other
    // active proxies alone (a trigger that wants no passive collider: a shot in a crowd that it
    // does not hear), or every proxy.
    enum class Search : uint8_t { kNothing, kActive, kAll };
    using SearchTest = Search (*)(const void* context, const btBroadphaseProxy*);
    void SetSearchTest(SearchTest test, const void* context) {
        searchTest_ = test;
        searchContext_ = context;
    }

    // What the caller's filter wants to reach at once from a proxy (the collider's object): the
    // search of a shot in a crowd asks the filter about each overlap, and this saves the walk
    // through the collision object to the collider.
    static void SetOwner(btBroadphaseProxy* proxy, const void* owner) {
        static_cast<Proxy*>(proxy)->owner = owner;
    }
    static const void* OwnerOf(const btBroadphaseProxy* proxy) {
        return static_cast<const Proxy*>(proxy)->owner;
    }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int group, int mask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                 const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

private:
    enum Home : int { kActiveTree = 0, kPassiveTree = 1, kGrid = 2 };
    struct Cell {
        int x = 0, z = 0;
    };
    // One per collider, so a crowd has thousands. The first fields fill the base's tail padding,
    // a proxy is in a tree or in the grid, never both, and the pool gives it a block of exactly
    // its size (Bullet's own allocation would round it to 16 bytes). Not 64 bytes, though: that
    // is the size of the tree nodes a spawned crowd frees when it starts to move and leaves for
    // the grid, and freed nodes among live proxies would keep their pages.
    struct Proxy : btBroadphaseProxy {
        Proxy(const btVector3& mn, const btVector3& mx, void* user, int group, int mask)
            : btBroadphaseProxy(mn, mx, user, group, mask) {}
        DW_POOLED_ALLOCATION
        uint8_t tree = kActiveTree;  // a Home
        bool searches = true;        // this step
        bool searchesPassive = true;  // this step, the passive tree and the grid too
        // Pairs in the cache that hold it; past kUncounted no longer counted (then its pairs are
        // found by a scan of all pairs).
        uint16_t pairs = 0;
        union {
            btDbvtNode* leaf = nullptr;  // in trees_[tree]
            Cell cell;                   // in the grid: the cell of its box's centre
        };
        int activeIndex = -1;  // in active_
        int slot = -1;         // in its grid bucket
        const void* owner = nullptr;
    };
    static constexpr uint16_t kUncounted = 0xffff;

public:
    static constexpr size_t kProxyBytes = sizeof(Proxy);  // for asking for a proxy's lines early

private:

    // Bullet's hashed pair cache, which finds a removed proxy's pairs by a scan of every pair.
    // This one counts each proxy's pairs, so that a proxy with none costs nothing; an active
    // proxy (a shot, a poison ball flying through a crowd) keeps the list of its partners, and the
    // pairs of a passive one (all with active ones) are found by looking up each active proxy,
    // when they are fewer than the pairs. Pairs leave in the order the scan would remove them, so
    // the array of pairs (and with it the narrow phase's order) comes out the same.
    class PairCache final : public btHashedOverlappingPairCache {
    public:
        explicit PairCache(TwoTreeBroadphase& owner) : owner_(owner) {}
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                    btDispatcher* dispatcher) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                   btDispatcher* dispatcher) override;
        void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    private:
        // The places of the proxy's pairs in the pair array, ascending; false when they are
        // better found by the scan.
        bool PlacesOf(const Proxy* p, std::vector<int>& places);
        // Notes a pair made or gone in the partner lists of its active ends.
        void Paired(Proxy* a, Proxy* b);
        void Unpaired(Proxy* a, Proxy* b);
        TwoTreeBroadphase& owner_;
        std::vector<int> places_;
    };

    static constexpr size_t kBuckets = 4096;  // cells hash into these; a power of two
    static constexpr int kTrees = 2;
    static constexpr size_t kScannedActive = 32;  // up to this many, active pairs by a scan

    static int CellOf(btScalar v);
    static size_t BucketOf(int x, int z);
    void GridInsert(Proxy* p);
    void GridRemove(Proxy* p);
    // The cells under [mn, mx] widened by gridHalf_, and whether they are more than the table has
    // buckets (then every grid proxy is visited once instead).
    struct CellRange {
        int x0, x1, z0, z1;
        bool wide;
    };
    CellRange CellsUnder(const btVector3& mn, const btVector3& mx) const;
    // Calls f(proxy) once for each grid proxy whose cell lies under [mn, mx] widened by gridHalf_;
    // the caller tests the boxes.
    template <class F> void VisitGrid(const btVector3& mn, const btVector3& mx, F&& f) const;
    // The overlaps of the searching active proxies with grid proxies that the pair filter wants,
    // into gridHits_, in the order in which one search after another would meet them.
    void FindGridHits();
    // Which searching active proxies' walks of the active tree would make a pair (walks_, by
    // place in active_): most shots in a volley overlap each other and want none of it.
    void MarkActiveWalks();

    int passiveGroup_;
    SearchTest searchTest_ = nullptr;
    const void* searchContext_ = nullptr;
    int nextId_ = 1;
    btDbvt trees_[kTrees];
    std::vector<Proxy*> active_;
    std::vector<std::vector<Proxy*>> partners_;  // of each active proxy, by its activeIndex
    PairCache pairs_{*this};
    btNodeStack stack_;
    std::vector<std::vector<Proxy*>> buckets_;
    size_t gridCount_ = 0;
    btScalar gridHalf_ = 0;  // the largest half size along x or z of any grid proxy so far
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    struct ScanBox {
        btVector3 mn, mx;
        Proxy* proxy;
        bool searches;
    };
    std::vector<ScanBox> scan_;  // scratch for pairing the active proxies
    // Scratch for FindGridHits: a searching proxy under a cell, and an overlap found. `searcher`
    // is the searcher's place in active_; a hit's `slot` its grid proxy's place in the bucket.
    struct CellSearch {
        int x, z;
        int searcher;
    };
    struct GridHit {
        int searcher, x, z, slot;
        Proxy* other;
    };
    struct CellBox {
        btVector3 mn, mx;
        int slot;
    };
    std::vector<CellSearch> cellSearches_;
    std::vector<CellBox> cellBoxes_;  // of one cell's proxies
    std::vector<GridHit> gridHits_;
    std::vector<int> wideSearchers_;  // places in active_ of searches wider than the table
    std::vector<char> walks_;
    std::vector<int> sweep_;  // places in active_, by the low x of their boxes
};

}  // namespace dw::detail
