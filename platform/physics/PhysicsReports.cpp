// Contact reports: which colliders touch after a step, and the enter and stay calls to the
// components of their objects.
#include <algorithm>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/SceneObject.h"

namespace dw {

using detail::PhysicsProxy;
using detail::TouchPair;

namespace {
enum Kind { kTriggerEnter, kTriggerStay, kCollisionEnter };
}  // namespace

bool PhysicsWorld::Impl::Forgotten(const TouchPair& t) const {
    auto in = [this](uint64_t order) {
        return std::find(forgotten.begin(), forgotten.end(), order) != forgotten.end();
    };
    return in(t.lo) || in(t.hi);
}

void PhysicsWorld::Impl::DropForgottenPairs() {
    if (forgotten.empty()) return;
    std::sort(forgotten.begin(), forgotten.end());
    auto gone = [this](const TouchPair& t) {
        return std::binary_search(forgotten.begin(), forgotten.end(), t.lo) ||
               std::binary_search(forgotten.begin(), forgotten.end(), t.hi);
    };
    std::erase_if(previous, gone);
    std::erase_if(touching, gone);
    forgotten.clear();
}

void PhysicsWorld::Impl::CollectTouching() {
    touching.clear();
    auto add = [this](const PhysicsProxy* a, const PhysicsProxy* b, bool trigger) {
        TouchPair t;
        t.trigger = trigger;
        t.lo = a->collider->creationOrder();
        t.hi = b->collider->creationOrder();
        t.a = a->collider;
        t.b = b->collider;
        if (t.lo > t.hi) {
            std::swap(t.lo, t.hi);
            std::swap(t.a, t.b);
        }
        touching.push_back(t);
    };
    // Solid pairs: a contact point Bullet keeps.
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        auto* a = static_cast<PhysicsProxy*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<PhysicsProxy*>(m->getBody1()->getUserPointer());
        if (!a || !b || a->trigger || b->trigger || (!a->dynamic() && !b->dynamic())) continue;
        add(a, b, false);
    }
    // Pairs with a trigger: the shapes touch or interpenetrate now.
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        const auto* oa = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* a = static_cast<const PhysicsProxy*>(oa->getUserPointer());
        auto* b = static_cast<const PhysicsProxy*>(ob->getUserPointer());
        // The cache holds no trigger pair that nobody on either side hears (PairFilter).
        if (!a || !b || !(a->trigger || b->trigger)) continue;
        if (detail::ShapesOverlap(*oa, *ob)) add(a, b, true);
    }
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const TouchPair& x, const TouchPair& y) { return x.SameAs(y); }),
                   touching.end());
}

void PhysicsWorld::Impl::Report() {
    enters.clear();
    std::set_difference(touching.begin(), touching.end(), previous.begin(), previous.end(),
                        std::back_inserter(enters));
    previous = touching;
    // Callbacks may add or remove colliders (which edits `previous` and `touching`): walk copies.
    current = touching;
    for (const TouchPair& t : enters)
        if (t.trigger) Deliver(t, kTriggerEnter);
    for (const TouchPair& t : current)
        if (t.trigger) Deliver(t, kTriggerStay);
    for (const TouchPair& t : enters)
        if (!t.trigger) Deliver(t, kCollisionEnter);
}

// Both sides, while both colliders are still in the world.
void PhysicsWorld::Impl::Deliver(const TouchPair& pair, int kind) {
    Collider* a = pair.a.get();
    Collider* b = pair.b.get();
    if (!a || !b || !a->inWorld() || !b->inWorld()) return;
    Send(a->object(), *b, kind);
    a = pair.a.get();
    b = pair.b.get();
    if (!a || !b || !a->inWorld() || !b->inWorld()) return;
    Send(b->object(), *a, kind);
}

void PhysicsWorld::Impl::Send(SceneObject& to, Collider& other, int kind) {
    // No component there hears reports (a zombie a poison ball passes through): nothing to call.
    if (!to.HasContactListeners()) return;
    receivers.clear();
    for (const auto& c : to.components()) receivers.push_back(c.get());
    Handle<Collider> otherHandle(&other);
    for (size_t i = 0; i < receivers.size(); ++i) {
        Component* c = receivers[i].get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!otherHandle || !other.inWorld()) return;
        switch (kind) {
            case kTriggerEnter:
                c->OnTriggerEnter(other);
                break;
            case kTriggerStay:
                c->OnTriggerStay(other);
                break;
            default:
                c->OnCollisionEnter(other);
                break;
        }
    }
}

}  // namespace dw
