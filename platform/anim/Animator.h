#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace dw {

class AnimationWorld;

// Plays an animation controller on its object (one layer, layer 0): holds the parameter values,
// the current state and its clip time, a transition in progress, and fires the clip events. The
// AnimationWorld advances it by game time after the frame steps; the renderer poses the object's
// mesh from CurrentStateName() and NormalizedTime().
//
// Parameters are addressed by name. A name the controller does not have, or a parameter of
// another kind, is ignored with one log line per controller and name.
class Animator : public Component {
public:
    // Editor-set. Assigning it directly acts as SetController at the next use.
    std::shared_ptr<const AnimatorController> controller;

    // Replaces the controller at run time: parameter values whose name and kind exist in the new
    // one are kept (the others take the new defaults) and playback restarts in its default state.
    void SetController(std::shared_ptr<const AnimatorController> c);

    void SetFloat(const AnimParamName& name, float value);
    // Moves the stored value toward `target` as a critically damped spring that settles in about
    // `dampTime` seconds, over `deltaTime` seconds. A damp time of 0 sets the target.
    void SetFloat(const AnimParamName& name, float target, float dampTime, float deltaTime);
    float GetFloat(const AnimParamName& name) const;
    void SetInteger(const AnimParamName& name, int value) {
        const int i = Param(name, AnimParamKind::Int);
        if (i < 0) return;
        Changed(i, values_[static_cast<size_t>(i)].i != value);
        values_[static_cast<size_t>(i)].i = value;
    }
    int GetInteger(const AnimParamName& name) const;
    void SetBool(const AnimParamName& name, bool value) {
        const int i = Param(name, AnimParamKind::Bool);
        if (i < 0) return;
        Changed(i, values_[static_cast<size_t>(i)].b != value);
        values_[static_cast<size_t>(i)].b = value;
    }
    bool GetBool(const AnimParamName& name) const;
    // A trigger stays set until a transition that tests it fires (which consumes it) or it is
    // reset.
    void SetTrigger(const AnimParamName& name);
    void ResetTrigger(const AnimParamName& name);
    bool GetTrigger(const AnimParamName& name) const;

    // Empty with no controller.
    std::string CurrentStateName() const;
    bool IsInState(std::string_view name) const;
    // Time in the current state's clip over the clip's length; counts up past 1 (2.5 = halfway
    // through the third loop of a looping clip, or 1.5 lengths past the end of a clip that stops).
    float NormalizedTime() const;
    bool InTransition() const;
    // The state being blended in; empty outside a transition.
    std::string NextStateName() const;
    // The lengths in seconds of the clips playing on layer 0: the current state's, and during a
    // transition the next state's after it. Empty with no controller.
    std::vector<float> CurrentClipLengths() const;

    Animator() = default;
    Animator(const Animator& o) : Component(o), controller(o.controller) {}
    ~Animator() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationWorld;
    // One parameter's value; which member holds it follows from the parameter's kind. A
    // controller with a float parameter has a second row of words after the values: each
    // parameter's velocity, for a float's damped update.
    union Value {
        float f;    // float (and a velocity)
        int32_t i;  // int
        bool b;     // bool or trigger
    };
    // Controllers whose values (and velocities) take up to this many words keep them inside the
    // animator (a zombie's nine parameters, none of them a float); larger ones get a block of
    // their own.
    static constexpr size_t kInlineValues = 9;
    struct Clip {
        int state = -1;
        // Seconds of playback since the state was entered (speed applied). It only grows, so a
        // clip at 0 has not advanced yet and an event at time 0 is still due.
        float time = 0;
    };

    // Brings the playback state in line with `controller` (after it was assigned or replaced).
    void Sync() const;
    void Restart(std::shared_ptr<const AnimatorController> previous) const;
    // The words of values (and velocities) that controller `c` needs.
    static size_t WordsFor(const AnimatorController* c);
    float& Velocity(int i) const { return values_[synced_->parameters().size() + static_cast<size_t>(i)].f; }
    // Gives back a value block of its own: the values are then `inline_`, not yet set.
    void FreeValues() const;
    // That, and lets go of `synced_`.
    void Unsync() const;
    // Index of a parameter of `kind`, or -1 after a warning.
    int Param(const AnimParamName& name, AnimParamKind kind) const {
        if (const AnimatorController* c = controller.get(); c && c == synced_.get())
            if (int i = c->Remembered(name, kind); i >= 0) return i;
        return LookUp(name, kind);
    }
    int LookUp(const AnimParamName& name, AnimParamKind kind) const;
    // Called as parameter `i` is written. Only a parameter that a transition out of the current
    // state reads can unsettle it (settled, there is a current state). Without a branch on the
    // change: an int set to a random pick each step changes as often as not.
    void Changed(int i, bool changed) const {
        if (settled_)
            settled_ = !(changed & synced_->IsTestedFrom(static_cast<size_t>(current_.state),
                                                         static_cast<size_t>(i)));
    }
    void Warn(const std::string& message) const;
    void Step(float dt);
    int PickTransition() const;
    bool ConditionsHold(const AnimTransition& t) const;
    void Enter(int state, float duration);
    void Advance(Clip& clip, float dt, std::vector<const std::string*>& events) const;
    [[gnu::noinline]] void Fire(const std::vector<const std::string*>& events);
    float Normalized(const Clip& clip) const;

    // The controller the playback state belongs to; held so that its parameters can be carried
    // over when the field is reassigned. Null before the first use.
    mutable std::shared_ptr<const AnimatorController> synced_;
    // One per parameter of `synced_`, in its order: `inline_` or a block from the pool.
    mutable Value* values_ = inline_;
    mutable Clip current_;
    mutable Clip next_;               // state -1 outside a transition
    mutable float previousTime_ = 0;  // of the current clip before its last advance
    mutable float transitionElapsed_ = 0;
    mutable float transitionDuration_ = 0;
    // No transition could fire at the last look and nothing it reads has changed since.
    mutable bool settled_ = false;
    mutable Value inline_[kInlineValues];
    // Apart from what the steps and the parameter calls read.
    uint32_t world_ = 0;  // the id of the world it is listed in, while it is; 0 none
    int32_t slot_ = -1;
};

// Advances every enabled animator on an active object by the frame's game time after the frame
// steps, runs its transitions and fires its clip events. Nothing advances at time scale 0.
class AnimationWorld : public EngineSystem {
public:
    explicit AnimationWorld(Engine& engine);
    ~AnimationWorld() override;
    void AfterFrameSteps(float dt) override;

private:
    friend class Animator;
    void Track(Animator& a);
    void Untrack(Animator& a);

    [[maybe_unused]] Engine& engine_;
    // Removals leave a hole until the end of the next AfterFrameSteps (events may remove animators
    // while the list is walked).
    std::vector<Animator*> animators_;
    bool holes_ = false;
    uint32_t id_;  // among the worlds that exist, from 1: an animator names its world with it
};

}  // namespace dw
