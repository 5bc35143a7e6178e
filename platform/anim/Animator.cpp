#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SmallPool.h"

namespace dw {

DW_REGISTER_COMPONENT(Animator) { t.Field("controller", &Animator::controller); }

namespace {

// The worlds that exist, by id; slot 0 stays empty. Never freed: an animator held by a static may
// be destroyed after every other static is gone.
std::vector<AnimationWorld*>& Worlds() {
    static auto* worlds = new std::vector<AnimationWorld*>(1, nullptr);
    return *worlds;
}

}  // namespace

// ---------------------------------------------------------------- controller and parameters

Animator::~Animator() {
    if (world_) Worlds()[world_]->Untrack(*this);
    Unsync();
}

void Animator::OnEnable() {
    if (AnimationWorld* w = engine().system<AnimationWorld>()) w->Track(*this);
}

void Animator::OnDisable() {
    if (world_) Worlds()[world_]->Untrack(*this);
}

void Animator::Sync() const {
    if (synced_ == controller) return;
    Restart(synced_);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    Sync();
    controller = std::move(c);
    Restart(synced_);
}

size_t Animator::WordsFor(const AnimatorController* c) {
    if (!c) return 0;
    const std::vector<AnimParam>& params = c->parameters();
    const bool floats = std::any_of(params.begin(), params.end(),
                                    [](const AnimParam& p) { return p.kind == AnimParamKind::Float; });
    return floats ? 2 * params.size() : params.size();
}

void Animator::FreeValues() const {
    if (values_ == inline_) return;
    pool::Free(values_, WordsFor(synced_.get()) * sizeof(Value));
    values_ = inline_;
}

void Animator::Unsync() const {
    FreeValues();
    synced_.reset();
}

// `previous` is `synced_` (held here, as the field may be its last holder), whose values are
// still in place.
void Animator::Restart(std::shared_ptr<const AnimatorController> previous) const {
    const AnimatorController* c = controller.get();
    const size_t n = c ? c->parameters().size() : 0;
    const size_t words = WordsFor(c);
    std::vector<Value> old;
    if (previous && c) old.assign(values_, values_ + previous->parameters().size());
    Value* values =
        words > kInlineValues ? static_cast<Value*>(pool::Allocate(words * sizeof(Value))) : inline_;
    FreeValues();
    values_ = values;
    synced_ = controller;
    if (c) {
        const std::vector<AnimParam>& params = c->parameters();
        // Velocities start at rest, carried values too.
        for (size_t k = n; k < words; ++k) values_[k].f = 0;
        for (size_t k = 0; k < n; ++k) {
            const AnimParam& p = params[k];
            Value v{};
            int at = previous ? previous->FindParameter(p.name) : -1;
            if (at >= 0 && previous->parameters()[static_cast<size_t>(at)].kind == p.kind) {
                v = old[static_cast<size_t>(at)];
            } else if (p.kind == AnimParamKind::Float) {
                v.f = p.floatDefault;
            } else if (p.kind == AnimParamKind::Int) {
                v.i = p.intDefault;
            } else {
                v.b = p.boolDefault;
            }
            values_[k] = v;
        }
    }
    current_ = Clip{c ? c->defaultState() : -1, 0};
    next_ = Clip{};
    previousTime_ = 0;
    transitionElapsed_ = transitionDuration_ = 0;
    settled_ = false;
}

void Animator::Warn(const std::string& message) const {
    static std::set<std::string> withoutController;
    bool first =
        controller ? controller->FirstWarning(message) : withoutController.insert(message).second;
    if (first) Log::Write(message);
}

int Animator::LookUp(const AnimParamName& name, AnimParamKind kind) const {
    Sync();
    if (!controller) {
        Warn("Animator: no controller; parameter '" + std::string(name.name()) + "' ignored");
        return -1;
    }
    int i = controller->FindParameter(name);
    if (i < 0) {
        Warn("Animator: " + controller->source() + " has no parameter '" +
             std::string(name.name()) + "'");
        return -1;
    }
    AnimParamKind actual = controller->parameters()[static_cast<size_t>(i)].kind;
    if (actual != kind) {
        Warn("Animator: parameter '" + std::string(name.name()) + "' of " + controller->source() +
             " is a " + KindName(actual) + ", not a " + KindName(kind));
        return -1;
    }
    return i;
}

void Animator::SetFloat(const AnimParamName& name, float value) {
    int i = Param(name, AnimParamKind::Float);
    if (i < 0) return;
    Changed(i, !(values_[static_cast<size_t>(i)].f == value));
    values_[static_cast<size_t>(i)].f = value;
    Velocity(i) = 0;
}

void Animator::SetFloat(const AnimParamName& name, float target, float dampTime, float deltaTime) {
    int i = Param(name, AnimParamKind::Float);
    if (i < 0) return;
    Value& v = values_[static_cast<size_t>(i)];
    float& velocity = Velocity(i);
    const float before = v.f;
    if (dampTime <= 0) {
        Changed(i, !(before == target));
        v.f = target;
        velocity = 0;
        return;
    }
    if (deltaTime <= 0) return;
    // Critically damped spring, integrated exactly up to a cubic fit of exp(-omega * dt).
    const float omega = 2.0f / dampTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = v.f - target;
    const float temp = (velocity + omega * change) * deltaTime;
    float out = target + (change + temp) * decay;
    velocity = (velocity - omega * temp) * decay;
    // The fit can overshoot on long steps: stop at the target instead.
    if ((target - v.f > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    v.f = out;
    Changed(i, !(before == out));
}

float Animator::GetFloat(const AnimParamName& name) const {
    int i = Param(name, AnimParamKind::Float);
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].f;
}

int Animator::GetInteger(const AnimParamName& name) const {
    int i = Param(name, AnimParamKind::Int);
    return i < 0 ? 0 : values_[static_cast<size_t>(i)].i;
}

bool Animator::GetBool(const AnimParamName& name) const {
    int i = Param(name, AnimParamKind::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void Animator::SetTrigger(const AnimParamName& name) {
    int i = Param(name, AnimParamKind::Trigger);
    if (i < 0) return;
    Changed(i, !values_[static_cast<size_t>(i)].b);
    values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(const AnimParamName& name) {
    int i = Param(name, AnimParamKind::Trigger);
    if (i < 0) return;
    Changed(i, values_[static_cast<size_t>(i)].b);
    values_[static_cast<size_t>(i)].b = false;
}

bool Animator::GetTrigger(const AnimParamName& name) const {
    int i = Param(name, AnimParamKind::Trigger);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

// ---------------------------------------------------------------- playback state

std::string Animator::CurrentStateName() const {
    Sync();
    return controller ? controller->states()[static_cast<size_t>(current_.state)].name
                      : std::string();
}

bool Animator::IsInState(std::string_view name) const {
    Sync();
    return controller && controller->states()[static_cast<size_t>(current_.state)].name == name;
}

float Animator::Normalized(const Clip& clip) const {
    return clip.time / controller->states()[static_cast<size_t>(clip.state)].length;
}

float Animator::NormalizedTime() const {
    Sync();
    return controller ? Normalized(current_) : 0.0f;
}

bool Animator::InTransition() const {
    Sync();
    return next_.state >= 0;
}

std::string Animator::NextStateName() const {
    Sync();
    return next_.state >= 0 ? controller->states()[static_cast<size_t>(next_.state)].name
                            : std::string();
}

std::vector<float> Animator::CurrentClipLengths() const {
    Sync();
    std::vector<float> out;
    if (!controller) return out;
    out.push_back(controller->states()[static_cast<size_t>(current_.state)].length);
    if (next_.state >= 0)
        out.push_back(controller->states()[static_cast<size_t>(next_.state)].length);
    return out;
}

// ---------------------------------------------------------------- stepping

bool Animator::ConditionsHold(const AnimTransition& t) const {
    if (t.hasExitTime) {
        const AnimState& s = controller->states()[static_cast<size_t>(current_.state)];
        const float now = Normalized(current_);
        if (s.loop && t.exitTime < 1) {
            // Once per loop: from the exit point to the end of the loop, or passed over in one
            // step.
            const float prev = previousTime_ / s.length;
            const bool inWindow = now - std::floor(now) >= t.exitTime;
            const bool passed = std::floor(now - t.exitTime) > std::floor(prev - t.exitTime);
            if (!inWindow && !passed) return false;
        } else if (now < t.exitTime) {
            return false;
        }
    }
    for (const AnimCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.param)];
        const bool isFloat =
            controller->parameters()[static_cast<size_t>(c.param)].kind == AnimParamKind::Float;
        bool ok = false;
        switch (c.op) {
            case AnimConditionOp::Greater:
                ok = isFloat ? v.f > c.value : v.i > c.intValue;
                break;
            case AnimConditionOp::Less:
                ok = isFloat ? v.f < c.value : v.i < c.intValue;
                break;
            case AnimConditionOp::Equals:
                ok = v.i == c.intValue;
                break;
            case AnimConditionOp::NotEquals:
                ok = v.i != c.intValue;
                break;
            case AnimConditionOp::True:
                ok = v.b;
                break;
            case AnimConditionOp::False:
                ok = !v.b;
                break;
            case AnimConditionOp::Set:
                ok = v.b;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// From-any transitions first, then those from the current state, each in file order.
int Animator::PickTransition() const {
    const auto& ts = controller->transitions();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < ts.size(); ++i) {
            const AnimTransition& t = ts[i];
            if (pass == 0) {
                if (t.from != AnimTransition::kAnyState) continue;
                if (t.to == current_.state && !t.toSelf) continue;
            } else if (t.from != current_.state) {
                continue;
            }
            if (ConditionsHold(t)) return static_cast<int>(i);
        }
    return -1;
}

void Animator::Enter(int state, float duration) {
    settled_ = false;
    if (duration <= 0) {
        current_ = Clip{state, 0};
        next_ = Clip{};
        previousTime_ = 0;
        return;
    }
    next_ = Clip{state, 0};
    transitionElapsed_ = 0;
    transitionDuration_ = duration;
}

// Plays `clip` on by `dt` seconds and lists the events its playback passed, in time order.
void Animator::Advance(Clip& clip, float dt, std::vector<const std::string*>& events) const {
    const AnimState& s = controller->states()[static_cast<size_t>(clip.state)];
    const float t0 = clip.time;
    const float t1 = t0 + dt * s.speed;
    if (t1 <= t0) return;
    const bool fresh = t0 == 0;  // an event at the very start is due on the first advance
    clip.time = t1;
    if (s.events.empty()) return;
    auto due = [&](float at) { return (at > t0 || (fresh && at >= t0)) && at <= t1; };
    if (!s.loop) {
        for (const AnimEvent& e : s.events)
            if (due(e.time)) events.push_back(&e.op);
        return;
    }
    const double first = std::floor(static_cast<double>(t0) / s.length);
    const double last = std::min(std::floor(static_cast<double>(t1) / s.length), first + 1000);
    for (double k = first; k <= last; ++k)
        for (const AnimEvent& e : s.events)
            if (due(static_cast<float>(k * s.length + e.time))) events.push_back(&e.op);
}

void Animator::Step(float dt) {
    Sync();
    if (!controller || dt <= 0) return;

    if (next_.state < 0 && !settled_) {
        int t = PickTransition();
        if (t >= 0) {
            const AnimTransition& tr = controller->transitions()[static_cast<size_t>(t)];
            for (const AnimCondition& c : tr.conditions)
                if (c.op == AnimConditionOp::Set) values_[static_cast<size_t>(c.param)].b = false;
            Enter(tr.to, tr.duration);
        } else {
            // Until a parameter that a condition reads changes, the answer stays the same.
            settled_ = !controller->HasTimedExit(static_cast<size_t>(current_.state));
        }
    }

    std::vector<const std::string*> events;
    previousTime_ = current_.time;
    Advance(current_, dt, events);
    if (next_.state >= 0) {
        const float nextBefore = next_.time;
        Advance(next_, dt, events);
        transitionElapsed_ += dt;
        if (transitionElapsed_ >= transitionDuration_) {
            current_ = next_;
            next_ = Clip{};
            settled_ = false;
            previousTime_ = nextBefore;
        }
    }
    if (!events.empty()) Fire(events);
}

// Each event calls its operation on every component of the object that has it, in the object's
// component order. Handlers may disable, replace or destroy things, this one too. Apart from the
// step, which runs for every animator every frame and fires nothing most of the time.
void Animator::Fire(const std::vector<const std::string*>& events) {
    auto keep = controller;  // the event names stay valid if an event replaces the controller
    Handle<Animator> self(this);
    for (const std::string* op : events) {
        if (!self || !IsActiveAndEnabled()) return;
        std::vector<Handle<Component>> targets;
        for (Component* c : object().GetAll<Component>())
            if (c->HasOperation(*op)) targets.emplace_back(c);
        for (auto& h : targets)
            if (Component* c = h.get()) c->Invoke(*op);
    }
}

// ---------------------------------------------------------------- world

AnimationWorld::AnimationWorld(Engine& engine) : engine_(engine) {
    std::vector<AnimationWorld*>& worlds = Worlds();
    auto free = std::find(worlds.begin() + 1, worlds.end(), nullptr);
    id_ = static_cast<uint32_t>(free - worlds.begin());
    if (free == worlds.end())
        worlds.push_back(this);
    else
        *free = this;
}

AnimationWorld::~AnimationWorld() {
    for (Animator* a : animators_)
        if (a) {
            a->world_ = 0;
            a->slot_ = -1;
        }
    Worlds()[id_] = nullptr;
}

void AnimationWorld::Track(Animator& a) {
    if (a.world_) return;
    a.world_ = id_;
    a.slot_ = static_cast<int32_t>(animators_.size());
    animators_.push_back(&a);
}

void AnimationWorld::Untrack(Animator& a) {
    if (a.world_ != id_) return;
    animators_[static_cast<size_t>(a.slot_)] = nullptr;
    a.world_ = 0;
    a.slot_ = -1;
    holes_ = true;
}

void AnimationWorld::AfterFrameSteps(float dt) {
    if (dt > 0) {
        // Animators added by events in this walk start with the next frame.
        const size_t n = animators_.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 4 < n) __builtin_prefetch(animators_[i + 4]);  // they lie apart in memory
            if (Animator* a = animators_[i]) a->Step(dt);
        }
    }
    if (!holes_) return;
    holes_ = false;
    size_t j = 0;
    for (Animator* a : animators_)
        if (a) {
            a->slot_ = static_cast<int32_t>(j);
            animators_[j++] = a;
        }
    animators_.resize(j);
}

}  // namespace dw
