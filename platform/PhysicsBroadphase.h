#pragma once
// Internal to the physics facility: includes Bullet. Game code includes platform/Physics.h.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletCollisionCommon.h>

#include <vector>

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
class TwoTreeBroadphase final : public btBroadphaseInterface {
public:
    static constexpr btScalar kLeafMargin = 0.2f;
    static constexpr btScalar kPredictedMoves = 8;

    explicit TwoTreeBroadphase(int passiveGroup);
    ~TwoTreeBroadphase() override;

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
    struct Proxy : btBroadphaseProxy {
        Proxy(const btVector3& mn, const btVector3& mx, void* user, int group, int mask)
            : btBroadphaseProxy(mn, mx, user, group, mask) {}
        btDbvtNode* leaf = nullptr;
        int tree = 0;          // 0 active, 1 passive
        int activeIndex = -1;  // in active_
    };

    int passiveGroup_;
    int nextId_ = 1;
    btDbvt trees_[2];
    std::vector<Proxy*> active_;
    btHashedOverlappingPairCache pairs_;
    btNodeStack stack_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

}  // namespace dw::detail
