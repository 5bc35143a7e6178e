#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Registry.h"

namespace {

// The least a behaviour can do each frame: touch its own state.
class Trivial : public dw::Component {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

class Ticker : public dw::Component {
public:
    int ticks = 0;
    dw::Routine Tick() {
        for (;;) {
            ++ticks;
            co_await dw::NextFrame{};
        }
    }
};

class Holder : public dw::Component {
public:
    dw::Handle<dw::SceneObject> child;
    float value = 1;
};

}  // namespace

DW_REGISTER_COMPONENT(Holder) {
    t.Field("child", &Holder::child);
    t.Field("value", &Holder::value);
}

namespace {

// Frame loop cost per behaviour frame step (the step itself plus the loop's share).
void BM_FrameStepTrivialBehaviours(benchmark::State& state) {
    dw::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.CreateObject("B")->Add<Trivial>();
    e.StepFrame(0.0f);
    for (auto _ : state) e.StepFrame(0.0f);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStepTrivialBehaviours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One clone of a 10-object template, placed and enabled, then destroyed at the end of a frame.
void BM_CloneAndDestroyTenObjectTemplate(benchmark::State& state) {
    dw::Engine e;
    auto root = std::make_unique<dw::SceneObject>("Zombie");
    dw::SceneObject* parent = root.get();
    for (int i = 0; i < 9; ++i) {
        auto* child = parent->AddChild(std::make_unique<dw::SceneObject>("Part"));
        auto* h = child->Add<Holder>();
        h->child = parent;
        parent = child;
    }
    root->Add<Holder>()->child = root->Child(0);
    dw::ObjectTemplate t("bench/ten", std::move(root));
    for (auto _ : state) {
        dw::SceneObject* c = e.Clone(t, dw::Vec3(1, 0, 1), dw::kIdentity);
        benchmark::DoNotOptimize(c);
        e.Destroy(c);
        e.StepFrame(0.0f);
    }
}
BENCHMARK(BM_CloneAndDestroyTenObjectTemplate)->Unit(benchmark::kMicrosecond);

// Resuming routines that wait one frame each.
void BM_ResumeRoutines(benchmark::State& state) {
    dw::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* t = e.CreateObject("R")->Add<Ticker>();
        t->StartRoutine(t->Tick());
    }
    e.StepFrame(0.0f);
    for (auto _ : state) e.StepFrame(0.0f);  // includes the empty frame steps of the owners
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
