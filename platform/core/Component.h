#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SmallPool.h"
#include "platform/core/TypeOf.h"

namespace dw {

class Collider;
class Engine;
template <class T> class TypeBuilder;
class SceneObject;
struct TypeInfo;

// Inside a component class: lets its registration (DW_REGISTER_COMPONENT) read private fields.
#define DW_FIELDS_ACCESS(T) friend void DwDescribe_##T(::dw::TypeBuilder<T>&)

// The argument of an operation called by name (a button, a slider, an animation event).
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

// Base of everything that sits on a scene object. The engine calls the steps below in this order
// over a component's life: creation (once, when its object is first active), enable (every
// activation, and inside the clone call for an active clone), first frame (before its first
// physics or frame step), physics steps, frame steps, after-frame steps, contact reports, disable,
// destruction.
class Component : public Identity {
public:
    Component() = default;
    // A copy carries the field values only; it is not yet on any object.
    Component(const Component& o) : Identity(o), enabled_(o.enabled_), typeIndex_(o.typeIndex_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;
    DW_POOLED_ALLOCATION

    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    const TypeInfo* type() const { return detail::TypeTable()[typeIndex_]; }
    uint16_t typeIndex() const { return typeIndex_; }  // 0 for none

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Components on this component's object (see SceneObject for the search rules).
    template <class T> T* Get() const;
    template <class T> T* GetInChildren(bool includeInactive = false) const;

    // Routines run by this component. They end when its object is destroyed or deactivated, and
    // go on while only this component is disabled.
    bool StartRoutine(Routine routine);
    bool StartRoutine(std::string name, Routine routine);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();
    bool IsRoutineRunning(const std::string& name) const;

    // Calls the operation of that name declared by this component's type, or one of the two every
    // component has: "SetEnabled" (bool) and "SetObjectActive" (bool, on its object). False if none.
    bool Invoke(std::string_view op, const OpArg& arg = {});
    bool HasOperation(std::string_view op) const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnCollisionEnter(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class RoutineRunner;

    SceneObject* object_ = nullptr;
    // One byte for the flags: a horde carries several components per zombie.
    bool enabled_ : 1 = true;
    bool created_ : 1 = false;
    bool started_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool destroyQueued_ : 1 = false;
    bool enableCalled_ : 1 = false;  // OnEnable ran and OnDisable has not yet
    bool live_ : 1 = false;          // created and not yet forgotten by the engine
    uint16_t typeIndex_ = 0;         // in detail::TypeTable()
    int32_t stepIndex_[3] = {-1, -1, -1};  // in the engine's physics, frame, after-frame lists
};

}  // namespace dw

#include "platform/core/SceneObject.h"

namespace dw {
template <class T> T* Component::Get() const { return object_->Get<T>(); }
template <class T> T* Component::GetInChildren(bool includeInactive) const {
    return object_->GetInChildren<T>(includeInactive);
}
}  // namespace dw
