// Mount and scene load of a generated content folder of 2,000 objects (each with a component whose fields
// reference another object and fire a scene event), against parsing the same JSON alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/content/content.h"
#include "platform/content/start_event_relay.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace {

using namespace Korvane::Platform;

// Also the length of the reference ring and the root count the loaded scene must have.
constexpr int kObjects = 2000;

// Writes the scene once, on the first call; later calls return the same path. The process id in
// the name keeps benches running at the same time apart, and remove_all clears what an earlier
// process with that id left.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("korvane_content_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        nlohmann::json objects = nlohmann::json::array();
        // Ids are appended, not concatenated: GCC 12 warns falsely on `"o" + std::to_string(i)` at -O3.
        auto id = [](const char* prefix, int n) {
            std::string text(prefix);
            text.append(std::to_string(n));
            return text;
        };
        for (int i = 0; i < kObjects; ++i) {
            // The references form a ring: o0 points to o1, and o1999 wraps round to o0 because
            // 2000 % 2000 is 0. Nearly all of them name an object that comes later in the file.
            const std::string next = id("o", (i + 1) % kObjects);
            // In these nested lists, pairs that start with a string become objects and other lists
            // become arrays. The extra braces after components and _onStart therefore make arrays
            // of one element. Object 725 stands at x 725, turned by 725 % 360 = 5.
            objects.push_back({{"id", id("o", i)},
                               {"name", id("Object", i)},
                               {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, i % 360, 0}}}},
                               {"components",
                                {{{"type", "StartEventRelay"},
                                  {"fields",
                                   {{"_onStart",
                                     {{{"target", {{"$obj", next}}},
                                       {"component", "SceneObject"},
                                       {"method", "SetActive"},
                                       {"arg", {{"bool", true}}}}}}}}}}}});
        }
        nlohmann::json scene = {{"$id", "scenes/Big"}, {"$type", "Scene"}, {"name", "Big"}, {"objects", objects}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a bench opens it.
        std::ofstream(dir / "scenes" / "Big.scene.json") << scene.dump();
        return dir;
    }();
    return folder;
}

void BM_ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        // Opened anew in each pass, so the time covers reading the file as well as parsing it.
        std::ifstream in(Folder() / "scenes" / "Big.scene.json");
        benchmark::DoNotOptimize(nlohmann::json::parse(in));
    }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The measured time includes creating the engine, not just mounting and loading.
void BM_MountAndLoadScene(benchmark::State& state) {
    for (auto _ : state) {
        EngineConfig config;
        config.consoleLog = false;
        Engine::Create(std::move(config));
        Content::Mount(Folder());
        Scene* scene = SceneManager::LoadSceneNow("Big");
        benchmark::DoNotOptimize(scene);
        // The generated objects have no parent, so each must turn up as a root; a partial load
        // would otherwise pass for a fast one.
        if (Content::ErrorCount() != 0 || scene == nullptr || scene->rootCount() != kObjects)
            state.SkipWithError("the generated content did not load");
        // Shutdown is left out of the time, but it has to run in each pass because the next one
        // creates its own engine.
        state.PauseTiming();
        Engine::Shutdown();
        state.ResumeTiming();
    }
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_MountAndLoadScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
