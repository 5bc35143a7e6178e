#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/content/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace {

std::vector<std::string> calls;  // "<component>:<op>" in call order

struct AnimTestFootsteps : dw::Component {
    void Step() { calls.push_back("Footsteps:Step"); }
    void DeathComplete() { calls.push_back("Footsteps:DeathComplete"); }
};
struct AnimTestQuiet : dw::Component {};
struct AnimTestEcho : dw::Component {
    void Step() { calls.push_back("Echo:Step"); }
};

// Removes its object from inside the event.
struct AnimTestKiller : dw::Component {
    void Step() { engine().DestroyNow(&object()); }
};

DW_REGISTER_COMPONENT(AnimTestKiller) { t.Op("Step", &AnimTestKiller::Step); }
DW_REGISTER_COMPONENT(AnimTestFootsteps) {
    t.Op("Step", &AnimTestFootsteps::Step);
    t.Op("DeathComplete", &AnimTestFootsteps::DeathComplete);
}
DW_REGISTER_COMPONENT(AnimTestQuiet) {}
DW_REGISTER_COMPONENT(AnimTestEcho) { t.Op("Step", &AnimTestEcho::Step); }

std::shared_ptr<const dw::AnimatorController> Parse(const std::string& text) {
    std::string error;
    auto c = dw::AnimatorController::Parse(text, "controllers/inline.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

std::shared_ptr<const dw::AnimatorController> Basic() {
    std::string error;
    auto c = dw::Assets::Load<dw::AnimatorController>("controllers/test_basic.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// An object with footsteps, a component without operations and an echo, then the animator.
struct Rig {
    dw::Engine e;
    dw::SceneObject* o = e.CreateObject("Zombie");
    dw::Animator* anim = nullptr;
    explicit Rig(std::shared_ptr<const dw::AnimatorController> c = Basic()) {
        calls.clear();
        o->Add<AnimTestFootsteps>();
        o->Add<AnimTestQuiet>();
        o->Add<AnimTestEcho>();
        anim = o->Add<dw::Animator>();
        anim->controller = std::move(c);
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) e.StepFrame(dt);
    }
};

TEST(AnimationEvents, FireOnceAtTheirTimeOnEveryComponentWithTheOperation) {
    Rig r;  // Idle: 1 s loop, "Step" at 0.25 s
    r.Frames(2);
    EXPECT_TRUE(calls.empty());
    r.Frames(1);  // playback passes 0.25
    EXPECT_EQ(calls, (std::vector<std::string>{"Footsteps:Step", "Echo:Step"}));
    r.Frames(9);  // to 1.2 s: not again within the loop
    EXPECT_EQ(calls.size(), 2u);
    r.Frames(1);  // 1.3 s: the second loop passes 0.25 again
    EXPECT_EQ(calls.size(), 4u);
}

TEST(AnimationEvents, EventAtTheEndOfAClipThatStopsFiresOnce) {
    Rig r;
    r.anim->SetTrigger("Die");
    r.Frames(19);  // Death: 2 s, "DeathComplete" at 2 s
    EXPECT_TRUE(calls.empty());
    r.Frames(40);
    EXPECT_EQ(calls, std::vector<std::string>{"Footsteps:DeathComplete"});
    EXPECT_GT(r.anim->NormalizedTime(), 2.5f);  // keeps counting past the end
}

TEST(AnimationEvents, HandlerThatDestroysTheObjectEndsTheEvents) {
    Rig r;
    r.o->Add<AnimTestKiller>();
    dw::Handle<dw::SceneObject> h(r.o);
    r.Frames(3);
    EXPECT_FALSE(h);
    EXPECT_EQ(calls, (std::vector<std::string>{"Footsteps:Step", "Echo:Step"}));
}

TEST(AnimationTriggers, TransitionConsumesItsTriggerOthersStaySet) {
    Rig r(Parse(R"({
        "parameters": [ { "name": "Die", "type": "trigger" }, { "name": "Unused", "type": "trigger" } ],
        "states": [ { "name": "Idle", "length": 1 }, { "name": "Death", "length": 2, "loop": false } ],
        "transitions": [ { "from": "*", "to": "Death", "conditions": [ { "param": "Die", "op": "set" } ] } ]
    })"));
    r.anim->SetTrigger("Die");
    r.anim->SetTrigger("Unused");
    EXPECT_TRUE(r.anim->GetTrigger("Die"));
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("Death"));
    EXPECT_FALSE(r.anim->GetTrigger("Die"));
    r.Frames(30);
    EXPECT_TRUE(r.anim->GetTrigger("Unused"));

    // Already in Death: the from-any transition does not restart it, and the trigger waits.
    const float before = r.anim->NormalizedTime();
    r.anim->SetTrigger("Die");
    r.Frames(1);
    EXPECT_GT(r.anim->NormalizedTime(), before);
    EXPECT_TRUE(r.anim->GetTrigger("Die"));
    r.anim->ResetTrigger("Die");
    EXPECT_FALSE(r.anim->GetTrigger("Die"));
}

TEST(AnimationTransitions, ConditionsAndExitTime) {
    Rig r(Parse(R"({
        "parameters": [ { "name": "Go", "type": "bool" }, { "name": "Level", "type": "int" },
                        { "name": "Speed", "type": "float" } ],
        "states": [ { "name": "A", "length": 1 }, { "name": "B", "length": 1 }, { "name": "C", "length": 1 } ],
        "transitions": [
            { "from": "A", "to": "B", "exitTime": 0.45, "conditions": [ { "param": "Go", "op": "true" } ] },
            { "from": "B", "to": "C", "conditions": [ { "param": "Level", "op": "equals", "value": 3 },
                                                      { "param": "Speed", "op": "less", "value": -0.5 } ] }
        ]
    })"));
    r.anim->SetBool("Go", true);
    r.Frames(5);  // normalized 0.5, tested before this frame's play at 0.4
    EXPECT_TRUE(r.anim->IsInState("A"));
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("B"));
    EXPECT_NEAR(r.anim->NormalizedTime(), 0.1f, 1e-5f);

    r.anim->SetInteger("Level", 3);
    r.Frames(3);
    EXPECT_TRUE(r.anim->IsInState("B"));  // Speed is still 0
    r.anim->SetFloat("Speed", -1);
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("C"));
}

// A settled animator skips its transition tests until a parameter that a transition out of its
// state reads changes. A parameter read only from other states changes freely meanwhile, and a
// state entered later sees its current value.
TEST(AnimationTransitions, ParametersReadOnlyFromOtherStatesLeaveItSettledYetCount) {
    Rig r(Parse(R"({
        "parameters": [ { "name": "Run", "type": "bool" }, { "name": "Speed", "type": "int" } ],
        "states": [ { "name": "Idle", "length": 1 }, { "name": "Walk", "length": 1 }, { "name": "Run", "length": 1 } ],
        "defaultState": "Run",
        "transitions": [
            { "from": "Idle", "to": "Walk", "conditions": [ { "param": "Run", "op": "true" },
                                                           { "param": "Speed", "op": "equals", "value": 1 } ] },
            { "from": "Run", "to": "Idle", "conditions": [ { "param": "Run", "op": "false" } ] }
        ]
    })"));
    r.anim->SetBool("Run", true);
    for (int i = 0; i < 6; ++i) {
        r.anim->SetInteger("Speed", 1 + i % 2);  // read from Idle only
        r.Frames(1);
        ASSERT_TRUE(r.anim->IsInState("Run")) << i;
    }
    // Speed is 2 now: when Run goes false, Idle is entered and must not go on to Walk at once.
    r.anim->SetBool("Run", false);
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("Idle"));
    r.anim->SetBool("Run", true);
    r.Frames(2);
    EXPECT_TRUE(r.anim->IsInState("Idle"));  // Speed 2
    r.anim->SetInteger("Speed", 1);
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("Walk"));
}

TEST(AnimationParameters, DampedFloatClosesOnItsTarget) {
    for (float target : {1.0f, -1.0f}) {
        SCOPED_TRACE(target);
        Rig r;
        r.anim->SetFloat("Speed", 0);
        float last = 0;
        std::vector<float> seen;
        for (int i = 0; i < 50; ++i) {  // 1 s of physics steps, damping time 0.1 s
            r.anim->SetFloat("Speed", target, 0.1f, 0.02f);
            float v = r.anim->GetFloat("Speed");
            ASSERT_GE(v * target, last * target) << "step " << i;  // heads for the target only
            ASSERT_LE(v * target, 1.0f) << "overshoot at step " << i;
            last = v;
            seen.push_back(v);
        }
        EXPECT_LT(seen[0] * target, 0.2f);  // not a jump
        EXPECT_GT(seen[4] * target, 0.3f);  // after 0.1 s well on its way
        EXPECT_NEAR(seen[49], target, 1e-3f);
        r.anim->SetFloat("Speed", 0.25f, 0, 0.02f);  // no damping: set at once
        EXPECT_EQ(r.anim->GetFloat("Speed"), 0.25f);
    }
}

TEST(AnimationParameters, UnknownNamesAndWrongKindsAreIgnoredWithOneLogLine) {
    std::string error;
    Rig r(dw::AnimatorController::LoadFile("controllers/test_basic.json", error));  // a fresh copy
    dw::Log::Clear();
    for (int i = 0; i < 3; ++i) {
        r.anim->SetFloat("Forwardd", 1);
        r.anim->SetFloat("Die", 1);  // a trigger
    }
    EXPECT_EQ(r.anim->GetFloat("Forwardd"), 0);
    EXPECT_FALSE(r.anim->GetTrigger("Die"));
    EXPECT_EQ(dw::Log::Count("Animator: controllers/test_basic.json has no parameter 'Forwardd'"),
              1);
    EXPECT_EQ(
        dw::Log::Count(
            "Animator: parameter 'Die' of controllers/test_basic.json is a trigger, not a float"),
        1);
    EXPECT_EQ(dw::Log::Lines().size(), 2u);

    Rig bare(nullptr);
    bare.anim->SetTrigger("Fire");
    EXPECT_FALSE(bare.anim->GetTrigger("Fire"));
    EXPECT_EQ(bare.anim->CurrentStateName(), "");
    EXPECT_TRUE(bare.anim->CurrentClipLengths().empty());
    bare.Frames(3);
}

// A name kept across calls remembers where it was found; in another controller, where the
// parameter sits elsewhere or is missing, it must find that controller's own.
TEST(AnimationParameters, AKeptNameFindsEachControllersOwnParameter) {
    static dw::AnimParamName speed{"Speed"};
    Rig a(Parse(R"({ "parameters": [ { "name": "Speed", "type": "int" }, { "name": "Run", "type": "bool" } ],
                     "states": [ { "name": "Idle", "length": 1 } ] })"));
    Rig b(Parse(R"({ "parameters": [ { "name": "Run", "type": "bool" }, { "name": "Other", "type": "int" },
                                     { "name": "Speed", "type": "int" } ],
                     "states": [ { "name": "Idle", "length": 1 } ] })"));
    Rig c(Parse(R"({ "parameters": [ { "name": "Other", "type": "int" } ],
                     "states": [ { "name": "Idle", "length": 1 } ] })"));
    for (int i = 1; i <= 3; ++i) {
        a.anim->SetInteger(speed, i);
        b.anim->SetInteger(speed, 10 * i);
        c.anim->SetInteger(speed, 100 * i);
        EXPECT_EQ(a.anim->GetInteger("Speed"), i);
        EXPECT_EQ(b.anim->GetInteger("Speed"), 10 * i);
        EXPECT_EQ(b.anim->GetInteger("Other"), 0);
        EXPECT_EQ(c.anim->GetInteger("Other"), 0);
    }
}

TEST(AnimationController, ReplacingKeepsMatchingParametersAndRestarts) {
    Rig r(Parse(R"({
        "parameters": [ { "name": "Forward", "type": "float" }, { "name": "Fire", "type": "trigger" },
                        { "name": "DieID", "type": "int" }, { "name": "Crouch", "type": "bool" } ],
        "states": [ { "name": "Idle", "length": 1 }, { "name": "Walk", "length": 1 } ],
        "transitions": [ { "from": "Idle", "to": "Walk", "conditions": [ { "param": "Crouch", "op": "true" } ] } ]
    })"));
    r.anim->SetFloat("Forward", 0.7f);
    r.anim->SetTrigger("Fire");
    r.anim->SetInteger("DieID", 3);
    r.anim->SetBool("Crouch", true);
    r.Frames(3);
    ASSERT_TRUE(r.anim->IsInState("Walk"));

    r.anim->SetController(Parse(R"({
        "parameters": [ { "name": "Forward", "type": "float" }, { "name": "Fire", "type": "trigger" },
                        { "name": "DieID", "type": "float", "default": 9 }, { "name": "Extra", "type": "int", "default": 7 } ],
        "states": [ { "name": "Draw", "length": 0.5, "loop": false }, { "name": "Idle", "length": 1 } ],
        "defaultState": "Idle"
    })"));
    EXPECT_EQ(r.anim->GetFloat("Forward"), 0.7f);
    EXPECT_TRUE(r.anim->GetTrigger("Fire"));
    EXPECT_EQ(r.anim->GetFloat("DieID"), 9);  // same name, other kind: the new default
    EXPECT_EQ(r.anim->GetInteger("Extra"), 7);
    EXPECT_EQ(r.anim->CurrentStateName(), "Idle");
    EXPECT_EQ(r.anim->NormalizedTime(), 0);

    // Installing the same asset again restarts it too.
    r.Frames(4);
    r.anim->SetController(r.anim->controller);
    EXPECT_EQ(r.anim->NormalizedTime(), 0);
}

// Clones of one template each keep their own values, whether a controller's values fit inside
// the animator or need a block of their own; reassigning the field to another size carries them
// over even when that drops the old controller's last outside reference.
TEST(AnimationParameters, ClonesKeepTheirOwnValuesAcrossControllersOfAnySize) {
    // `n` ints P0.. defaulting to 100 + their index, a float F and a trigger T.
    auto controller = [](int n) {
        std::string params;
        for (int i = 0; i < n; ++i)
            params += R"({ "name": "P)" + std::to_string(i) + R"(", "type": "int", "default": )" +
                      std::to_string(100 + i) + " },";
        return Parse(R"({ "parameters": [ )" + params +
                     R"( { "name": "F", "type": "float" }, { "name": "T", "type": "trigger" } ],
                     "states": [ { "name": "Idle", "length": 1 } ] })");
    };
    const struct { int from, to; } cases[] = {{2, 30}, {30, 2}, {30, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        dw::Engine e;
        auto root = std::make_unique<dw::SceneObject>("Zombie");
        dw::Animator* source = root->Add<dw::Animator>();
        source->controller = controller(c.from);
        EXPECT_EQ(source->GetInteger("P0"), 100);  // the template's own values are laid out
        dw::ObjectTemplate t("zombies/animated", std::move(root));
        dw::Animator* a = e.Clone(t)->Get<dw::Animator>();
        dw::Animator* b = e.Clone(t)->Get<dw::Animator>();
        for (int i = 0; i < c.from; ++i) {
            a->SetInteger("P" + std::to_string(i), i);
            b->SetInteger("P" + std::to_string(i), -i);
        }
        a->SetFloat("F", 0.5f);
        a->SetTrigger("T");
        for (int i = 0; i < c.from; ++i) {
            ASSERT_EQ(a->GetInteger("P" + std::to_string(i)), i) << i;
            ASSERT_EQ(b->GetInteger("P" + std::to_string(i)), -i) << i;
        }
        EXPECT_EQ(b->GetFloat("F"), 0);
        EXPECT_FALSE(b->GetTrigger("T"));
        EXPECT_EQ(source->GetInteger("P1"), 101);

        a->controller = controller(c.from);  // a copy that only `a` plays
        EXPECT_EQ(a->GetInteger("P1"), 1);
        a->controller = controller(c.to);
        for (int i = 0; i < c.to; ++i)
            ASSERT_EQ(a->GetInteger("P" + std::to_string(i)), i < c.from ? i : 100 + i) << i;
        EXPECT_EQ(a->GetFloat("F"), 0.5f);
        EXPECT_TRUE(a->GetTrigger("T"));
        EXPECT_EQ(b->GetInteger("P1"), -1);
    }
}

TEST(AnimationClips, LengthsOfTheClipsPlayingOnLayerZero) {
    Rig r;
    EXPECT_EQ(r.anim->CurrentClipLengths(), std::vector<float>{1.0f});  // before any frame
    r.anim->SetBool("Run", true);
    r.Frames(1);  // Idle -> Run blends for 0.25 s
    EXPECT_TRUE(r.anim->InTransition());
    EXPECT_EQ(r.anim->CurrentStateName(), "Idle");
    EXPECT_EQ(r.anim->NextStateName(), "Run");
    EXPECT_EQ(r.anim->CurrentClipLengths(), (std::vector<float>{1.0f, 0.5f}));
    r.Frames(2);
    EXPECT_FALSE(r.anim->InTransition());
    EXPECT_EQ(r.anim->CurrentClipLengths(), std::vector<float>{0.5f});
    // Run plays at speed 1.5 from the start of the blend: 0.3 s of game time.
    EXPECT_NEAR(r.anim->NormalizedTime(), 0.3f * 1.5f / 0.5f, 1e-4f);
}

TEST(AnimationTime, NothingAdvancesAtTimeScaleZero) {
    Rig r;
    r.e.SetTimeScale(0);
    r.anim->SetTrigger("Die");
    r.Frames(20);
    EXPECT_TRUE(r.anim->IsInState("Idle"));
    EXPECT_EQ(r.anim->NormalizedTime(), 0);
    EXPECT_TRUE(r.anim->GetTrigger("Die"));
    EXPECT_TRUE(calls.empty());
    r.e.SetTimeScale(1);
    r.Frames(1);
    EXPECT_TRUE(r.anim->IsInState("Death"));
}

TEST(AnimationTime, DisabledAnimatorOrInactiveObjectStandsStill) {
    Rig r;
    r.anim->SetEnabled(false);
    r.Frames(5);
    EXPECT_EQ(r.anim->NormalizedTime(), 0);
    r.anim->SetEnabled(true);
    r.o->SetActive(false);
    r.Frames(5);
    EXPECT_EQ(r.anim->NormalizedTime(), 0);
    r.o->SetActive(true);
    r.Frames(5);
    EXPECT_NEAR(r.anim->NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(AnimationControllerLoad, ReadsTheFileThroughTheAssetLoader) {
    auto c = Basic();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->source(), "controllers/test_basic.json");
    ASSERT_EQ(c->states().size(), 3u);
    EXPECT_EQ(c->states()[static_cast<size_t>(c->defaultState())].name, "Idle");
    EXPECT_FALSE(c->states()[2].loop);
    EXPECT_EQ(c->parameters()[0].floatDefault, 0.5f);
    EXPECT_EQ(c->transitions()[0].from, dw::AnimTransition::kAnyState);

    std::string error;
    EXPECT_FALSE(dw::Assets::Load<dw::AnimatorController>("controllers/missing.json", error));
    EXPECT_NE(error.find("controllers/missing.json"), std::string::npos) << error;
}

TEST(AnimationControllerLoad, StrictErrorsNameTheFileAndThePlace) {
    const std::string params =
        R"("parameters": [ { "name": "Speed", "type": "float" }, { "name": "Die", "type": "trigger" },
                                                   { "name": "Kind", "type": "int" } ],)";
    const std::string states =
        R"("states": [ { "name": "Idle", "length": 1 }, { "name": "Run", "length": 1 } ])";
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {params + states + R"(, "layers": 2)", "top level: unknown key 'layers'"},
        {params + R"("states": [ { "name": "Idle", "length": 1, "looping": true } ])",
         "states[0] ('Idle'): unknown key 'looping'"},
        {params + R"("states": [ { "name": "Idle" } ])", "states[0] ('Idle'): missing 'length'"},
        {params +
             R"("states": [ { "name": "Idle", "length": 1, "events": [ { "op": "X", "time": 2 } ] } ])",
         "states[0] ('Idle').events[0].time: past the end of the clip"},
        {params + states + R"(, "transitions": [ { "from": "Idle", "to": "Rnu" } ])",
         "transitions[0].to: unknown state 'Rnu'"},
        {params + states + R"(, "transitions": [ { "from": "Walk", "to": "Run" } ])",
         "transitions[0].from: unknown state 'Walk'"},
        {params + states + R"(, "defaultState": "Walk")", "defaultState: unknown state 'Walk'"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Dead", "op": "set" } ] } ])",
         "transitions[0].conditions[0].param: unknown parameter 'Dead'"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Speed", "op": "equals", "value": 1 } ] } ])",
         "transitions[0].conditions[0].op: 'equals' does not apply to float parameter 'Speed'"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Die", "op": "true" } ] } ])",
         "transitions[0].conditions[0].op: 'true' does not apply to trigger parameter 'Die'"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Kind", "op": "equals", "value": 1.5 } ] } ])",
         "transitions[0].conditions[0].value: expected a whole number"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Die", "op": "set", "value": 1 } ] } ])",
         "transitions[0].conditions[0].value: 'set' takes no value"},
        {R"("parameters": [ { "name": "Die", "type": "trigger", "default": true } ],)" + states,
         "parameters[0].default: a trigger has no default"},
        {R"("parameters": [ { "name": "A", "type": "vector" } ],)" + states,
         "parameters[0].type: unknown type 'vector'"},
        {states + R"(, "transitions": [ { "from": "Idle", "to": "Run" ] })", "not valid JSON"},
        {params + R"("states": [ { "name": "Idle", "length": 1e999 } ])", "not valid JSON"},
        {params + R"("states": [ { "name": "Idle", "length": 1e300 } ])",
         "states[0] ('Idle').length: number out of the range of a float"},
        {params + states +
             R"(, "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "param": "Kind", "op": "equals", "value": 4294967296 } ] } ])",
         "transitions[0].conditions[0].value: number out of the range of an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string error;
        EXPECT_FALSE(
            dw::AnimatorController::Parse("{" + c.body + "}", "controllers/bad.json", error));
        EXPECT_EQ(error.rfind("controllers/bad.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
