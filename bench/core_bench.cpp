// Update dispatch through the frame loop against a plain loop of virtual calls over the same behaviours, and
// Ref<T> access against a raw pointer, each pair timed in alternation so the ratios compare like with like.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/time/frame_loop.h"

using namespace Korvane::Platform;

namespace {

constexpr int kBehaviours = 10000;

// Not final, so neither loop can see through the virtual call.
class Ticker : public Behaviour {
public:
    std::uint64_t ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

// Work of its own at Start only: per-frame calls pass it by.
class Idle : public Behaviour {
public:
    void Start() override { benchmark::DoNotOptimize(this); }
};

struct World {
    std::vector<Ticker*> tickers;
    explicit World(int idle = 0) {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        for (int i = 0; i < kBehaviours; ++i) {
            tickers.push_back(SceneObject::Create("T")->AddComponent<Ticker>());
            // Interleaved, so the idle ones sit among the tickers in memory as they would in a scene.
            if (i < idle) SceneObject::Create("I")->AddComponent<Idle>();
        }
        Engine::Current().RunFrame(1.f / 60);  // everyone has started
        Time_SetFixedStepOff();
    }
    ~World() { Engine::Shutdown(); }
    static void Time_SetFixedStepOff() { Engine::Current().TimeData().fixedDeltaTime = 0; }
};

// The per-frame Update phase as the engine runs it (ordered buckets, holes skipped, exceptions caught) against
// a plain loop of virtual calls over the same behaviours; `idle` more behaviours without a per-frame call sit
// among them.
void CompareDispatch(Korvane::Bench::Ratio& ratio, int idle) {
    World world(idle);
    Engine& engine = Engine::Current();
    if (FrameLoop::UpdateCount(engine) != static_cast<std::size_t>(kBehaviours))
        std::fprintf(stderr, "core: %zu behaviours listed for Update, expected %d\n", FrameLoop::UpdateCount(engine),
                     kBehaviours);
    std::vector<Ticker*> plain = world.tickers;
    benchmark::DoNotOptimize(plain.data());
    ratio.Compare([&] { FrameLoop::RunUpdates(engine); },
                  [&] {
                      for (Ticker* t : plain) t->Update();
                  });
}

KORVANE_RATIO(UpdateDispatch, "core: Update dispatch / virtual-call loop", 1.3) { CompareDispatch(ratio, 0); }

// Behaviours without per-frame work must cost nothing per frame.
KORVANE_RATIO(UpdateDispatchAmongIdle, "core: Update dispatch, +10k idle / virtual-call loop", 1.3) {
    CompareDispatch(ratio, kBehaviours);
}

// A checked handle (slot and generation) against the raw pointer it stands for: one more load per access, from
// the registry's slot table. The goal guards against a slower lookup creeping in.
KORVANE_RATIO(RefAccess, "core: Ref<T> access / raw pointer", 3.0) {
    World world;
    std::vector<Ref<Ticker>> refs(world.tickers.begin(), world.tickers.end());
    std::vector<Ticker*> raw = world.tickers;
    ratio.Compare(
        [&] {
            std::uint64_t sum = 0;
            for (const Ref<Ticker>& r : refs)
                if (Ticker* t = r.Get()) sum += t->ticks;
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            std::uint64_t sum = 0;
            for (Ticker* t : raw)
                if (t != nullptr) sum += t->ticks;
            benchmark::DoNotOptimize(sum);
        });
}

}  // namespace

KORVANE_BENCH_MAIN()
