#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace {

using dw::Engine;
using dw::Routine;

constexpr float kFrame = 1.0f / 60.0f;

class Runner : public dw::Component {
public:
    std::vector<std::string> log;
    dw::WaitSeconds half{0.5f};

    Routine Seconds() {
        log.push_back("start");
        for (int i = 0; i < 3; ++i) {
            co_await half;  // one wait, made once and reused
            log.push_back("tick");
        }
        log.push_back("end");
    }
    Routine Frames() {
        for (;;) {
            log.push_back("frame");
            co_await dw::NextFrame{};
        }
    }
    // Runs on another component but is bound to this one.
    Routine Bound(std::vector<std::string>* out) {
        for (;;) {
            out->push_back("bound");
            co_await dw::NextFrame{};
        }
    }
};

// Logs its name every frame; at its first turn it may stop another routine and start one more.
class Turn : public dw::Component {
public:
    std::vector<std::string>* out = nullptr;
    std::string name;
    Turn* stops = nullptr;
    Turn* starts = nullptr;

    Routine Beat() {
        for (;;) {
            co_await dw::NextFrame{};
            out->push_back(name);
            if (stops) std::exchange(stops, nullptr)->StopAllRoutines();
            if (starts) {
                Turn* t = std::exchange(starts, nullptr);
                t->StartRoutine(t->Beat());
            }
        }
    }
    Routine Once() { co_await dw::NextFrame{}; }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine e;
    dw::SceneObject* o = e.CreateObject("O");
    Runner* r = o->Add<Runner>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.StepFrame(kFrame);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    r->StartRoutine(r->Seconds());
    EXPECT_EQ(r->log, (std::vector<std::string>{"start"}));
}

TEST_F(RoutineTest, SecondsWaitsStandStillAtTimeScaleZeroWhileFrameWaitsGoOn) {
    r->StartRoutine("seconds", r->Seconds());
    auto* f = o->Add<Runner>();
    f->StartRoutine("frames", f->Frames());
    e.SetTimeScale(0);
    Frames(100);
    EXPECT_EQ(r->log.size(), 1u);
    EXPECT_EQ(f->log.size(), 101u);  // the first step plus one per frame
    e.SetTimeScale(1);
    Frames(29);
    EXPECT_EQ(r->log.size(), 1u);
    Frames(1);  // 0.5 s of game time
    EXPECT_EQ(r->log.size(), 2u);
    Frames(60);
    EXPECT_EQ(r->log.back(), "end");
    EXPECT_FALSE(r->IsRoutineRunning("seconds"));
}

TEST_F(RoutineTest, DeactivationAndDestructionEndRoutinesButDisablingDoesNot) {
    r->StartRoutine("frames", r->Frames());
    r->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(r->log.size(), 3u);
    o->SetActive(false);
    Frames(2);
    EXPECT_EQ(r->log.size(), 3u);
    EXPECT_FALSE(r->IsRoutineRunning("frames"));
    o->SetActive(true);
    Frames(2);
    EXPECT_EQ(r->log.size(), 3u);  // not restarted by itself

    r->StartRoutine("frames", r->Frames());
    e.Destroy(o);
    Frames(3);
    EXPECT_EQ(e.routines().Count(), 0u);
}

TEST_F(RoutineTest, StopByNameAndRoutinesOnInactiveObjectsNeverStart) {
    r->StartRoutine("a", r->Frames());
    r->StartRoutine("b", r->Frames());
    r->StopRoutine("a");
    EXPECT_FALSE(r->IsRoutineRunning("a"));
    EXPECT_TRUE(r->IsRoutineRunning("b"));
    auto* off = e.CreateObject("Off");
    off->SetActive(false);
    auto* q = off->Add<Runner>();
    EXPECT_FALSE(q->StartRoutine(q->Frames()));
    EXPECT_TRUE(q->log.empty());
}

TEST_F(RoutineTest, MemberRoutineRunByAnotherComponentEndsWithItsOwnObject) {
    auto* zombieObj = e.CreateObject("Zombie");
    auto* zombie = zombieObj->Add<Runner>();
    std::vector<std::string> out;
    r->StartRoutine(zombie->Bound(&out));
    Frames(2);
    EXPECT_EQ(out.size(), 3u);
    e.Destroy(zombieObj);  // removed at the end of the next frame, after its routine step
    Frames(3);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(e.routines().Count(), 0u);
}

// Routines take their turns in start order. One stopped by an earlier routine's step misses its
// turn in that frame, one started by a step has its first turn in the next frame, and the turns
// stay right after the runner has dropped a crowd of ended routines.
TEST_F(RoutineTest, StepsStartAndStopRoutinesInTurnAndTheOrderOutlivesACrowdThatEnds) {
    std::vector<std::string> out;
    auto make = [&](const std::string& name) {
        auto* t = e.CreateObject(name)->Add<Turn>();
        t->out = &out;
        t->name = name;
        return t;
    };
    Turn* a = make("a");
    Turn* b = make("b");
    Turn* c = make("c");
    Turn* d = make("d");
    a->stops = c;
    a->starts = d;
    a->StartRoutine(a->Beat());
    for (int i = 0; i < 200; ++i) r->StartRoutine(make("once")->Once());
    b->StartRoutine(b->Beat());
    c->StartRoutine(c->Beat());
    r->StartRoutine("seconds", r->Seconds());
    ASSERT_EQ(e.routines().Count(), 204u);

    Frames(1);  // the 200 end, and the runner drops them
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(e.routines().Count(), 4u);
    out.clear();
    Frames(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "d", "a", "b", "d"}));
    Frames(26);
    EXPECT_EQ(r->log.size(), 1u);
    Frames(1);  // 0.5 s of game time since the start
    EXPECT_EQ(r->log.size(), 2u);
}

}  // namespace
