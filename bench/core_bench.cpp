// Update dispatch through the frame loop against a plain loop of virtual calls over the same behaviours, and
// Ref<T> access against a raw pointer. Run both in one process so the ratios compare like with like.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

using namespace Korvane::Platform;

namespace {

constexpr int kBehaviours = 10000;

// Not final, so neither loop can see through the virtual call.
class Ticker : public Behaviour {
public:
    std::uint64_t ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

struct World {
    std::vector<Ticker*> tickers;
    World() {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        for (int i = 0; i < kBehaviours; ++i)
            tickers.push_back(SceneObject::Create("T")->AddComponent<Ticker>());
        Engine::Current().RunFrame(1.f / 60);  // everyone has started
        Time_SetFixedStepOff();
    }
    ~World() { Engine::Shutdown(); }
    static void Time_SetFixedStepOff() { Engine::Current().TimeData().fixedDeltaTime = 0; }
};

// The per-frame Update phase as the engine runs it: ordered buckets, holes skipped, exceptions caught.
void BM_EngineUpdateDispatch(benchmark::State& state) {
    World world;
    Engine& engine = Engine::Current();
    for (auto _ : state) engine.RunUpdates();
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_EngineUpdateDispatch);

void BM_PlainVirtualLoop(benchmark::State& state) {
    World world;
    std::vector<Ticker*> plain = world.tickers;
    benchmark::DoNotOptimize(plain.data());
    for (auto _ : state) {
        for (Ticker* t : plain) t->Update();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_RefAccess(benchmark::State& state) {
    World world;
    std::vector<Ref<Ticker>> refs(world.tickers.begin(), world.tickers.end());
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const Ref<Ticker>& r : refs)
            if (Ticker* t = r.Get()) sum += t->ticks;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_RefAccess);

void BM_RawPointerAccess(benchmark::State& state) {
    World world;
    std::vector<Ticker*> raw = world.tickers;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (Ticker* t : raw)
            if (t != nullptr) sum += t->ticks;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_RawPointerAccess);

}  // namespace

BENCHMARK_MAIN();
