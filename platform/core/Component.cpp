#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace dw {

Component::~Component() = default;

Engine& Component::engine() const { return *object_->engine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_ && object_->engine()) object_->engine()->ComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyQueued_ && object_ && object_->activeInHierarchy();
}

bool Component::StartRoutine(Routine routine) { return StartRoutine(std::string(), std::move(routine)); }

bool Component::StartRoutine(std::string name, Routine routine) {
    if (!object_ || !object_->engine()) return false;
    return engine().routines().Start(*this, std::move(name), std::move(routine));
}

void Component::StopRoutine(const std::string& name) {
    if (object_ && object_->engine()) engine().routines().Stop(*this, name);
}

void Component::StopAllRoutines() {
    if (object_ && object_->engine()) engine().routines().StopAll(*this);
}

bool Component::IsRoutineRunning(const std::string& name) const {
    return object_ && object_->engine() && object_->engine()->routines().IsRunning(*this, name);
}

namespace {
bool BoolArg(const OpArg& arg) {
    if (auto* b = std::get_if<bool>(&arg)) return *b;
    if (auto* i = std::get_if<int>(&arg)) return *i != 0;
    return true;
}
}  // namespace

bool Component::HasOperation(std::string_view op) const {
    return op == "SetEnabled" || op == "SetObjectActive" || (type() && type()->FindOp(op));
}

bool Component::Invoke(std::string_view op, const OpArg& arg) {
    if (const OpInfo* info = type() ? type()->FindOp(op) : nullptr) {
        info->call(*this, arg);
        return true;
    }
    // Two operations every component offers to buttons and events: switching itself on or off,
    // and showing or hiding its object.
    if (op == "SetEnabled") {
        SetEnabled(BoolArg(arg));
        return true;
    }
    if (op == "SetObjectActive") {
        object().SetActive(BoolArg(arg));
        return true;
    }
    return false;
}

}  // namespace dw
