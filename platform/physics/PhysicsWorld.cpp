#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/PhysicsInternal.h"
#include "platform/core/SceneObject.h"

namespace dw {

using detail::PhysicsProxy;
using detail::TouchPair;

namespace {

// Bullet's own small blocks (a collider's collision object, its broad-phase proxy, tree nodes)
// come from the small-block pool, which adds nothing around them. Set before main, before any
// Bullet object exists, and never changed.
void* BulletAllocate(size_t size, int alignment) {
    return pool::AllocateUnsized(size, static_cast<size_t>(alignment));
}
void BulletFree(void* block) { pool::FreeUnsized(block); }
[[maybe_unused]] const bool kBulletUsesPool = [] {
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    return true;
}();

// Box2D's rules: friction is the geometric mean (so a zero friction on either side wins),
// bounciness the larger of the two.
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::sqrt(a->getFriction() * b->getFriction());
}
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// Trigger pairs get no narrow phase from Bullet (no collision algorithm, no contact manifold):
// CollectTouching tests their shapes itself.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

const PhysicsProxy* ProxyOf(const btBroadphaseProxy* p) {
    return static_cast<const PhysicsProxy*>(
        static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

// A trigger that nobody on its object hears only pairs with colliders whose objects do. While no
// passive collider's object hears reports, those are all active ones, whose searches find it; and
// a trigger that hears none of the passive colliders' tags then pairs with active ones alone.
// Asked during the step's search, right after the sync that gathered the passive colliders.
detail::TwoTreeBroadphase::Search SearchOf(const void* context, const btBroadphaseProxy* p) {
    using Search = detail::TwoTreeBroadphase::Search;
    const auto& world = *static_cast<const PhysicsWorld::Impl*>(context);
    const PhysicsProxy* proxy = ProxyOf(p);
    if (!proxy || !proxy->trigger || world.passiveListeners > 0) return Search::kAll;
    const SceneObject& o = proxy->collider->object();
    if (!o.HasContactListeners()) return Search::kNothing;
    for (const SceneObject* holder : world.passiveTagHolders)
        if (o.HearsContactsFrom(*holder)) return Search::kAll;
    return Search::kActive;
}

}  // namespace

// ---------------------------------------------------------------- the stepped world

detail::SteppedWorld::SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                   btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Made and freed as the base makes and frees its own.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(BodyIslands), 16)) BodyIslands(m_nonStaticRigidBodies);
}

void detail::BodyIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    moving_.clear();
    for (int i = 0; i < bodies_.size(); ++i) {
        btRigidBody* body = bodies_[i];
        body->setCompanionId(-1);
        body->setHitFraction(1);
        if (!body->isStaticOrKinematicObject()) moving_.push_back(body);
    }
    std::sort(moving_.begin(), moving_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    for (size_t i = 0; i < moving_.size(); ++i) moving_[i]->setIslandTag(static_cast<int>(i));
    initUnionFind(static_cast<int>(moving_.size()));
    findUnions(dispatcher, world);
}

void detail::BodyIslands::storeIslandActivationState(btCollisionWorld*) {
    for (int i = 0; i < bodies_.size(); ++i)
        if (btRigidBody* body = bodies_[i]; body->isStaticOrKinematicObject()) {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
    for (size_t i = 0; i < moving_.size(); ++i) {
        const int index = static_cast<int>(i);
        moving_[i]->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = moving_[i]->getWorldArrayIndex();
        moving_[i]->setCompanionId(-1);
    }
}

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    // A pair with a trigger only reports; when no component of either object hears reports about
    // the other (a body lying on the ground, a zombie a poison ball passes through), the pair
    // would change nothing. The broad phase asks again at every step, for the pairs it keeps as
    // for the overlaps it has no pair for, so a tag taken on or given up is seen at the next.
    // A passive collider is never a trigger; the active side of a pair is one of few, at hand.
    auto trigger = [](const btBroadphaseProxy* p) {
        return p->m_collisionFilterGroup != kGroupPassive &&
               !static_cast<const btCollisionObject*>(p->m_clientObject)->hasContactResponse();
    };
    if (!trigger(a) && !trigger(b)) return true;
    const auto* oa = static_cast<const SceneObject*>(TwoTreeBroadphase::OwnerOf(a));
    const auto* ob = static_cast<const SceneObject*>(TwoTreeBroadphase::OwnerOf(b));
    if (!oa || !ob) return true;
    return Hears(*oa, *ob, heard_[0]) || Hears(*ob, *oa, heard_[1]);
}

bool detail::PairFilter::Hears(const SceneObject& hearer, const SceneObject& other, Heard& memo) {
    if (!hearer.HasContactListeners()) return false;
    const std::string* tag = &other.tag();
    if (memo.hearer != &hearer || memo.tag != tag) memo = {&hearer, tag, hearer.HearsContactsFrom(other)};
    return memo.hears;
}

// ---------------------------------------------------------------- Impl: membership

PhysicsWorld::Impl::Impl() {
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
    world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
    // Only active objects (dynamic bodies, triggers, kinematic bodies) are refreshed by Bullet each
    // step; passive colliders are refreshed by Sync when they moved.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    dispatcher.setNearCallback(&NearCallback);
    broadphase.SetSearchTest(&SearchOf, this);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& p : proxies) {
        DestroyObject(*p);
        p->collider->proxy_ = nullptr;
        if (p->body) {
            p->body->driven_ = nullptr;
            p->body->world_ = nullptr;
        }
    }
}

void PhysicsWorld::Impl::Add(Collider& c) {
    if (c.proxy_) return;
    auto owned = std::make_unique<PhysicsProxy>();
    PhysicsProxy& p = *owned;
    p.collider = &c;
    p.index = static_cast<uint32_t>(proxies.size());
    proxies.push_back(std::move(owned));
    c.proxy_ = &p;
    if (auto* rb = c.object().Get<Rigidbody>(); rb && !rb->driven_ && rb->IsActiveAndEnabled())
        Link(p, *rb);
    Rebuild(p);
}

void PhysicsWorld::Impl::Remove(Collider& c, bool touchObject) {
    PhysicsProxy* p = c.proxy_;
    if (!p) return;
    Rigidbody* rb = p->body;
    if (rb) Unlink(*rb);
    DestroyObject(*p);
    ForgetPairsOf(c.creationOrder());
    c.proxy_ = nullptr;
    size_t i = p->index;
    if (i + 1 != proxies.size()) {
        proxies[i] = std::move(proxies.back());
        proxies[i]->index = static_cast<uint32_t>(i);
    }
    proxies.pop_back();  // frees p
    // The body moves on to the next collider of its object, if there is one.
    if (rb && touchObject) BodyChanged(*rb);
}

void PhysicsWorld::Impl::Link(PhysicsProxy& p, Rigidbody& rb) {
    p.body = &rb;
    rb.driven_ = p.collider;
    rb.world_ = owner;
}

void PhysicsWorld::Impl::Unlink(Rigidbody& rb) {
    if (rb.driven_ && rb.driven_->proxy_) rb.driven_->proxy_->body = nullptr;
    rb.driven_ = nullptr;
}

// The body's collider is rebuilt at the next Sync, which sees `body` differ from `hasBody`.
void PhysicsWorld::Impl::BodyChanged(Rigidbody& rb) {
    rb.world_ = owner;
    if (!rb.IsActiveAndEnabled()) {
        Unlink(rb);
        return;
    }
    if (rb.driven_) return;
    for (const auto& comp : rb.object().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (c && c->proxy_ && !c->proxy_->body) {
            Link(*c->proxy_, rb);
            return;
        }
    }
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float dt) {
    if (dt <= 0) return;
    Impl& m = *impl_;
    m.SyncAll(dt, true);
    m.pairFilter.Forget();
    if (m.bodies.empty()) {
        // Nothing moves by physics: the contact search alone, without the solver's passes over
        // every object.
        m.world.getDispatchInfo().m_timeStep = dt;
        m.world.getDispatchInfo().m_stepCount = 0;
        m.world.performDiscreteCollisionDetection();
    } else {
        m.world.stepSimulation(dt, 0);  // no substeps: exactly one step of dt
    }
    for (PhysicsProxy* p : m.bodies) m.WriteBack(*p);
    m.DropForgottenPairs();
    m.CollectTouching();
    m.Report();
}

void PhysicsWorld::SyncTransforms() {
    if (!impl_->syncDirty && impl_->syncedEpoch == SceneObject::PlacementEpoch()) return;
    impl_->SyncAll(0, false);
}

size_t PhysicsWorld::colliderCount() const { return impl_->proxies.size(); }
size_t PhysicsWorld::candidatePairCount() const {
    return static_cast<size_t>(
        impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}
size_t PhysicsWorld::touchingPairCount() const {
    const Impl& m = *impl_;
    return m.forgotten.empty() ? m.touching.size()
                               : static_cast<size_t>(std::count_if(m.touching.begin(), m.touching.end(),
                                                                   [&](const TouchPair& t) { return !m.Forgotten(t); }));
}

void PhysicsWorld::Add(Collider& c) {
    impl_->syncDirty = true;
    impl_->Add(c);
}
void PhysicsWorld::Remove(Collider& c) {
    impl_->syncDirty = true;
    impl_->Remove(c, true);
}
void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    impl_->syncDirty = true;
    impl_->BodyChanged(rb);
}
void PhysicsWorld::BodyGone(Rigidbody& rb) { impl_->Unlink(rb); }

}  // namespace dw
