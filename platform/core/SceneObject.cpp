#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace dw {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    if (Engine* e = tagSlot_ >= 0 ? engine() : nullptr) e->UnindexTag(*this);
    // Children and components go before this object's slot is released, deepest first.
    children_.reset();
    components_.clear();
}

void SceneObject::SetTag(std::string tag) {
    if (tag == *tag_) return;
    Engine* e = tagSlot_ >= 0 ? engine() : nullptr;
    if (e) e->UnindexTag(*this);
    tag_ = Interned(tag);
    if (e) e->IndexTag(*this);
}

void SceneObject::CountListener(const Component& c, int delta) {
    // A component of a type the registry does not know is taken to hear everything.
    const TypeInfo* type = c.type();
    if (type && !(type->steps & kStepContacts)) return;
    contactListeners_ = static_cast<uint16_t>(contactListeners_ + delta);
    if (type && !type->heardTags.empty())
        tagLimitedListeners_ = static_cast<uint16_t>(tagLimitedListeners_ + delta);
}

bool SceneObject::LimitedListenerHears(const std::string* tag) const {
    for (const auto& c : components_) {
        const TypeInfo* type = c->type();
        if (!type) return true;
        if ((type->steps & kStepContacts) && type->Hears(tag)) return true;
    }
    return false;
}

Engine* SceneObject::engine() const {
    Scene* s = scene();
    return s ? &s->engine() : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    SceneObject* up = parent();
    bool parentActive = up ? up->activeInHierarchy_ : scene() != nullptr;
    bool now = active && parentActive;
    if (now == activeInHierarchy_) return;
    Engine* e = engine();
    if (!e) return;
    if (now) e->ObjectBecameActive(*this);
    else e->ObjectBecameInactive(*this);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    SceneObject* const was = this->parent();
    if (parent == was || parent == this) return;
    for (SceneObject* p = parent; p; p = p->parent())
        if (p == this) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy_;

    std::unique_ptr<SceneObject> self;
    Scene* const scene = this->scene();
    if (was) {
        auto& sib = was->OwnChildren();
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (scene) {
        self = scene->Detach(this);
    } else {
        return;  // a free-standing root cannot be re-parented: nothing owns it
    }
    Scene* target = parent ? parent->scene() : scene;
    if (parent) LinkToParent(parent);
    else MakeRootOf(target);
    Placed();
    if (parent) parent->OwnChildren().push_back(std::move(self));
    else if (target) target->roots_.push_back(std::move(self));

    if (keepWorldPlacement) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    bool parentActive = parent ? parent->activeInHierarchy_ : target != nullptr;
    bool now = activeSelf_ && parentActive;
    if (Engine* e = engine(); e && now != wasActive) {
        if (now) e->ObjectBecameActive(*this);
        else e->ObjectBecameInactive(*this);
    }
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->children())
            if (*c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const { return parent() ? parent()->Path() + "/" + *name_ : *name_; }

Vec3 SceneObject::ParentedPosition() const { return parent()->TransformPoint(localPosition_); }
Quat SceneObject::ParentedRotation() const { return parent()->rotation() * localRotation_; }
void SceneObject::SetParentedPosition(Vec3 p) {
    localPosition_ = parent()->InverseTransformPoint(p);
    Placed();
}
void SceneObject::SetParentedRotation(Quat q) {
    localRotation_ = glm::normalize(glm::inverse(parent()->rotation()) * q);
    Placed();
}
void SceneObject::SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
}
Vec3 SceneObject::forward() const { return rotation() * kForward; }
Vec3 SceneObject::right() const { return rotation() * kRight; }
Vec3 SceneObject::up() const { return rotation() * kUp; }

namespace {
// `a` if `first`, else `b`, chosen by bits: the compiler makes a branch of a plain choice.
float Pick(bool first, float a, float b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(first);
    uint32_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    const uint32_t bits = (ua & mask) | (ub & ~mask);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// (cos a/2, sin a/2) of the angle a whose cosine and sine are c and s (c^2 + s^2 = 1), taking the
// square root on whichever side keeps its precision. Both roots are taken and one kept: across a
// crowd turning every way the side is a coin toss, and a mispredicted branch costs more than the
// second root.
void HalfAngle(float c, float s, float& halfCos, float& halfSin) {
    const bool front = c >= 0;
    const float fromCos = std::sqrt(0.5f * (1 + c));
    const float fromSin = std::copysign(std::sqrt(0.5f * (1 - c)), s);
    const float root = Pick(front, fromCos, fromSin);
    const float other = s / (2 * root);
    halfCos = Pick(front, root, other);
    halfSin = Pick(front, other, root);
}
}  // namespace

void SceneObject::LookAt(Vec3 target, Vec3 up) {
    const Vec3 d = target - position();
    const float len = glm::length(d);
    if (len <= 1e-6f) return;
    const float ground = std::sqrt(d.x * d.x + d.z * d.z);  // the offset's length along the ground
    const float level = ground / len;                        // the cosine of the pitch
    if (up != kUp || level <= 1e-4f) {
        SetRotation(LookRotation(d, up));
        return;
    }
    // About world up the turn is a yaw and then a pitch, built from their half angles directly:
    // the same rotation as LookRotation's, without a matrix and its conversion (a crowd turns
    // every zombie every step). Each comes from the offset itself, so that the chain of roots
    // and divisions a zombie waits on is short; a target at the same height has no pitch.
    float yawCos, yawSin, pitchCos = 1, pitchSin = std::copysign(0.0f, -d.y);
    HalfAngle(d.z / ground, d.x / ground, yawCos, yawSin);
    if (d.y != 0) HalfAngle(level, -d.y / len, pitchCos, pitchSin);
    SetRotation(Quat(yawCos * pitchCos, yawCos * pitchSin, yawSin * pitchCos, -yawSin * pitchSin));
}

void SceneObject::Rotate(Vec3 localAxis, float degrees) {
    localRotation_ = glm::normalize(localRotation_ * AngleAxis(degrees, localAxis));
    Placed();
}

void SceneObject::Translate(Vec3 localDelta) { SetPosition(position() + rotation() * localDelta); }

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return position() + rotation() * (lossyScale() * local);
}
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = glm::inverse(rotation()) * (world - position());
    return {s.x != 0 ? v.x / s.x : v.x, s.y != 0 ? v.y / s.y : v.y, s.z != 0 ? v.z / s.z : v.z};
}
Vec3 SceneObject::TransformDirection(Vec3 local) const { return rotation() * local; }
Vec3 SceneObject::InverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    SceneObject* raw = child.get();
    raw->LinkToParent(this);
    raw->Placed();
    OwnChildren().push_back(std::move(child));
    if (Engine* e = engine(); e && raw->activeSelf_ && activeInHierarchy_) e->ObjectBecameActive(*raw);
    return raw;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    if (!raw->typeIndex_) raw->typeIndex_ = detail::IndexOf(Registry::FindByType(std::type_index(typeid(*raw))));
    CountListener(*raw, 1);
    components_.push_back(std::move(c));
    if (Engine* e = engine()) e->ComponentAdded(*raw);
    return raw;
}

}  // namespace dw
