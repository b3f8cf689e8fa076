// The bus against the plain thing it replaces, and the tag lookup at scale, in one run.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/tags/tag_extensions.h"

namespace {

using namespace Korvane;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;

// A handler is a real call in both runs (as a game handler is): the plain loop's lambda would otherwise fold
// the addition into the std::function's own invoker, which no bus can do with a method bound at run time.
struct Counter final : Platform::Object {
    [[gnu::noinline]] void OnValue(int value) { sum += value; }
    long long sum = 0;
};

struct EngineScope {
    EngineScope() {
        Platform::EngineConfig config;
        config.consoleLog = false;
        Platform::Engine::Create(std::move(config));
    }
    ~EngineScope() { Platform::Engine::Shutdown(); }
};

// Both bus ratios: one raise of AddSoftCurrency against calling the same handlers through std::function.
void CompareRaiseWithLoop(Bench::Ratio& ratio, const std::vector<std::function<void(int)>>& functions) {
    int value = 1;
    ratio.Compare(
        [&] {
            EventController::Invoke(EventMessage::AddSoftCurrency, value);
            benchmark::ClobberMemory();
        },
        [&] {
            for (const auto& f : functions) f(value);
            benchmark::ClobberMemory();
        });
}

// Goal: a raise of 10 handlers costs at most 1.5x a loop over 10 std::function.
KORVANE_RATIO(BusRaiseTenHandlers, "toolkit: bus raise to 10 handlers / 10 std::function", 1.5) {
    EngineScope engine;
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(int)>> functions;
    for (int i = 0; i < 10; ++i) {
        counters.push_back(std::make_unique<Counter>());
        EventController::AddListener(EventMessage::AddSoftCurrency, counters.back().get(), &Counter::OnValue);
        Counter* c = counters.back().get();
        functions.emplace_back([c](int v) { c->OnValue(v); });
    }
    CompareRaiseWithLoop(ratio, functions);
    benchmark::DoNotOptimize(counters.front()->sum);
}

// Ten classes, so no two neighbouring handlers share a loop: the bus's least favourable chain of ten.
template <int K>
struct Kind final : Platform::Object {
    [[gnu::noinline]] void OnValue(int value) { sum += value + K; }
    long long sum = 0;
};

struct TenKinds {
    std::tuple<Kind<0>, Kind<1>, Kind<2>, Kind<3>, Kind<4>, Kind<5>, Kind<6>, Kind<7>, Kind<8>, Kind<9>> kinds;
    std::vector<std::function<void(int)>> functions;

    TenKinds() {
        std::apply([&](auto&... kind) { (Subscribe(kind), ...); }, kinds);
    }
    template <class K>
    void Subscribe(K& kind) {
        EventController::AddListener(EventMessage::AddSoftCurrency, &kind, &K::OnValue);
        functions.emplace_back([&kind](int v) { kind.OnValue(v); });
    }
};

KORVANE_RATIO(BusRaiseTenKinds, "toolkit: bus raise to 10 classes / 10 std::function", 1.5) {
    EngineScope engine;
    TenKinds ten;
    CompareRaiseWithLoop(ratio, ten.functions);
    benchmark::DoNotOptimize(std::get<0>(ten.kinds).sum);
}

void BM_FindWithTagAmongTenThousand(benchmark::State& state) {
    EngineScope engine;
    using Scripts::HelpfulScripts::Tags::Tag;
    using Scripts::HelpfulScripts::Tags::TagExtensions;
    std::vector<Tag*> tags;
    for (int t = 0; t < 10; ++t) {
        auto owned = std::make_unique<Tag>();
        static const char* const kNames[] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"};
        owned->SetName(kNames[t]);
        tags.push_back(&Platform::Engine::Current().Own(std::move(owned)));
    }
    for (int i = 0; i < 10000; ++i) {
        Platform::SceneObject* object = Platform::SceneObject::Create("o");
        TagExtensions::RegisterSceneObjectWithTag(*object, *tags[static_cast<std::size_t>(i % 10)]);
    }
    int i = 0;
    for (auto _ : state) {
        Platform::SceneObject& found = TagExtensions::FindWithTag(tags[static_cast<std::size_t>(i++ % 10)]);
        benchmark::DoNotOptimize(&found);
    }
}
BENCHMARK(BM_FindWithTagAmongTenThousand);

void BM_FindWithTagByNameAmongTenThousand(benchmark::State& state) {
    EngineScope engine;
    using Scripts::HelpfulScripts::Tags::Tag;
    using Scripts::HelpfulScripts::Tags::TagExtensions;
    auto owned = std::make_unique<Tag>();
    owned->SetName("EnemiesTag");
    Tag& tag = Platform::Engine::Current().Own(std::move(owned));
    for (int i = 0; i < 10000; ++i)
        TagExtensions::RegisterSceneObjectWithTag(*Platform::SceneObject::Create("o"), tag);
    for (auto _ : state) benchmark::DoNotOptimize(&TagExtensions::FindWithTag("EnemiesTag"));
}
BENCHMARK(BM_FindWithTagByNameAmongTenThousand);

}  // namespace

KORVANE_BENCH_MAIN()
