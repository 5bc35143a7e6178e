// The broad phase's pair cache: Bullet's hashed cache, with each proxy's pairs counted and an
// active proxy's partners listed, so that a proxy's pairs are found without a scan of every pair.
#include <algorithm>

#include "platform/physics/PhysicsBroadphase.h"

namespace dw::detail {

btBroadphasePair* TwoTreeBroadphase::PairCache::addOverlappingPair(btBroadphaseProxy* a,
                                                                   btBroadphaseProxy* b) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() != before) Paired(static_cast<Proxy*>(a), static_cast<Proxy*>(b));
    return pair;
}

void* TwoTreeBroadphase::PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                                          btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* data = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() != before) Unpaired(static_cast<Proxy*>(a), static_cast<Proxy*>(b));
    return data;
}

void TwoTreeBroadphase::PairCache::Paired(Proxy* a, Proxy* b) {
    for (auto [p, other] : {std::pair{a, b}, std::pair{b, a}}) {
        if (p->pairs != kUncounted) ++p->pairs;
        if (p->activeIndex >= 0) owner_.partners_[static_cast<size_t>(p->activeIndex)].push_back(other);
    }
}

void TwoTreeBroadphase::PairCache::Unpaired(Proxy* a, Proxy* b) {
    for (auto [p, other] : {std::pair{a, b}, std::pair{b, a}}) {
        if (p->pairs != kUncounted) --p->pairs;
        if (p->activeIndex < 0) continue;
        auto& list = owner_.partners_[static_cast<size_t>(p->activeIndex)];
        if (auto it = std::find(list.begin(), list.end(), other); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
}

bool TwoTreeBroadphase::PairCache::PlacesOf(const Proxy* p, std::vector<int>& places) {
    places.clear();
    const bool listed = p->activeIndex >= 0;
    if (!listed && (p->pairs == kUncounted ||
                    owner_.active_.size() >= static_cast<size_t>(getNumOverlappingPairs())))
        return false;
    const btBroadphasePair* first = getOverlappingPairArrayPtr();
    auto* self = const_cast<Proxy*>(p);
    for (Proxy* other : listed ? owner_.partners_[static_cast<size_t>(p->activeIndex)] : owner_.active_) {
        if (const btBroadphasePair* pair = findPair(self, other))
            places.push_back(static_cast<int>(pair - first));
        if (!listed && places.size() == p->pairs) break;
    }
    std::sort(places.begin(), places.end());
    return true;
}

void TwoTreeBroadphase::PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                                         btDispatcher* dispatcher) {
    const auto* p = static_cast<const Proxy*>(proxy);
    if (p->pairs == 0) return;
    if (!PlacesOf(p, places_)) {
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        return;
    }
    // As the scan goes: a pair removed at a place is replaced by the last one, which is looked
    // at again there; the places after it still hold what they held, or are past the end.
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int at : places_)
        while (at < pairs.size() && (pairs[at].m_pProxy0 == proxy || pairs[at].m_pProxy1 == proxy))
            removeOverlappingPair(pairs[at].m_pProxy0, pairs[at].m_pProxy1, dispatcher);
}

void TwoTreeBroadphase::PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const auto* p = static_cast<const Proxy*>(proxy);
    if (p->pairs == 0) return;
    if (!PlacesOf(p, places_)) {
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
        return;
    }
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int at : places_) cleanOverlappingPair(pairs[at], dispatcher);
}

}  // namespace dw::detail
