#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSeparation.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace {

using dw::Vec3;

// An arena of `size` x `size` units with a grid of 2 x 2 crates every 8 units.
dw::Scene& BuildArena(dw::Engine& e, float size) {
    dw::Scene& scene = e.CreateScene("Arena");
    e.CreateObject("Ground")->Add<dw::NavSurface>()->size = Vec3(size, 0, size);
    for (float x = -size / 2 + 6; x < size / 2 - 4; x += 8)
        for (float z = -size / 2 + 6; z < size / 2 - 4; z += 8) {
            auto* crate = e.CreateObject("Crate");
            crate->SetPosition(Vec3(x, 1, z));
            crate->Add<dw::NavObstacle>()->size = Vec3(2, 2, 2);
        }
    return scene;
}

// One physics step of the navmesh constraint for 1,000 agents walking at zombie speed in fixed
// directions (bouncing off the arena's sides), many of them pressed against crates. The moves
// themselves are not timed.
void BM_NavConstraintPerAgent(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    dw::Engine e;
    dw::Scene& scene = BuildArena(e, 100);
    auto& nav = *e.system<dw::NavWorld>();
    nav.Bake(scene);
    std::vector<dw::SceneObject*> objects;
    std::vector<Vec3> dirs;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < agents; ++i) {
        auto* o = e.CreateObject("Zombie");
        o->SetPosition(Vec3(next() * 90 - 45, 0, next() * 90 - 45));
        o->Add<dw::NavAgent>();
        objects.push_back(o);
        float a = next() * 6.2831853f;
        dirs.push_back(Vec3(std::cos(a), 0, std::sin(a)) * (3.5f * 0.02f));
    }
    nav.BeforePhysicsStep(0.02f);  // places every agent on the mesh
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < objects.size(); ++i) {
            Vec3 p = objects[i]->position() + dirs[i];
            if (std::abs(p.x) > 48) dirs[i].x = -dirs[i].x;
            if (std::abs(p.z) > 48) dirs[i].z = -dirs[i].z;
            objects[i]->SetPosition(p);
        }
        state.ResumeTiming();
        nav.BeforePhysicsStep(0.02f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * agents);
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * agents,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavConstraintPerAgent)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Keeping apart alone: N agents of the late waves' radii packed in a disc about as densely as a
// horde pressing round the character (three agents a square unit), pushes found and summed.
void BM_SeparationPerAgent(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    const float radii[] = {0.4f, 0.675f, 0.855f, 0.44f, 0.4f};
    const float disc = std::sqrt(static_cast<float>(agents) / (3.0f * 3.14159265f));
    dw::AgentSeparation s;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<float> x, z;
    for (int i = 0; i < agents; ++i) {
        const float r = disc * std::sqrt(next()), a = next() * 6.2831853f;
        x.push_back(r * std::cos(a));
        z.push_back(r * std::sin(a));
    }
    for (auto _ : state) {
        s.Clear();
        for (int i = 0; i < agents; ++i) s.Add(x[static_cast<size_t>(i)], z[static_cast<size_t>(i)], radii[i % 5], 1);
        s.Solve();
        benchmark::DoNotOptimize(s.pushX(0));
    }
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * agents,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeparationPerAgent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A bake of the largest arena the game plans for: 200 x 200 units with about 600 crates.
void BM_NavBake200(benchmark::State& state) {
    dw::Engine e;
    dw::Scene& scene = BuildArena(e, 200);
    auto& nav = *e.system<dw::NavWorld>();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Bake(scene));
    state.counters["polygons"] = nav.PolygonCount(scene);
}
BENCHMARK(BM_NavBake200)->Unit(benchmark::kMillisecond);

}  // namespace
