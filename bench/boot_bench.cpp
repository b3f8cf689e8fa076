// The whole boot in one process, headless: engine, bundled content, StartScene, start-up on a fresh save
// folder, until the routed scene (mission 0's "Game") is loaded. Reports the peak resident memory too.
// The save store syncs every write to disk, so on a disk-backed temporary folder the wall time is mostly
// fsync; TMPDIR=/dev/shm measures the boot itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "app/run_report.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"

namespace {

using namespace Korvane::Platform;

std::filesystem::path Content() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

void BM_BootToRoutedScene(benchmark::State& state) {
    const auto save = std::filesystem::temp_directory_path() / ("korvane_boot_bench_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(save);  // every boot is a fresh install
        EngineConfig config;
        config.consoleLog = false;
        config.saveDir = save;
        config.contentDir = Content();
        if (!Content::LoadProjectSettings(Content(), config.settings)) {
            state.SkipWithError("content settings failed to load");
            break;
        }
        Engine& engine = Engine::Create(std::move(config));
        Korvane::App::InstallGameServices();
        bool routed = false;
        SceneManager::sceneLoaded().Add([&routed](Scene& scene, LoadSceneMode) { routed = scene.name() == "Game"; });
        if (!Content::Mount(Content()) || SceneManager::LoadSceneNow("StartScene") == nullptr) {
            Engine::Shutdown();
            state.SkipWithError("content failed to load");
            break;
        }
        const bool reached = engine.RunUntil([&routed] { return routed; }, 600);
        Engine::Shutdown();
        if (!reached) {
            state.SkipWithError("the routed scene was not reached");
            break;
        }
    }
    std::filesystem::remove_all(save);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BootToRoutedScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
