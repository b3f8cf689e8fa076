// One frame of the world map as the game runs it headless, on the bundled content: "MapScene" with its
// markers, boat, follow camera, minimap, popup canvas and streamed sea tiles, booted from a save with missions
// 0 to 2 won. Two cases in one run: the boat lying still at its spawn point, and the boat sailing under the
// stick, north for 10 s and back for 10 s, so tiles load ahead of it and unload behind it while the frames are
// timed. Needs the bundled content (KORVANE_SOURCE_DIR, else the working folder). The frame is the engine's
// fixed 1/60 s frame; the timed frames are always the same 20 s, so every repetition times the same sail.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/run_report.h"
#include "game_data/game_values.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/find.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/save/save_store.h"

namespace {

using namespace Korvane::Platform;
using Korvane::Scripts::Utils::GameValues;
using Korvane::Scripts::Utils::GameValuesKeys;

constexpr int kLegFrames = 600;  // 10 s each way
constexpr int kTimedFrames = 2 * kLegFrames;
constexpr float kFrame = 1.f / 60;

std::filesystem::path ContentDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

// The map booted and reported loaded; the engine lives as long as this.
class Map {
public:
    explicit Map(bool sailing) : sailing_(sailing) {
        save_ = std::filesystem::temp_directory_path() /
                ("korvane_map_bench_" + std::to_string(::getpid()) + (sailing ? "_sail" : "_still"));
        std::filesystem::remove_all(save_);
        EngineConfig config;
        config.consoleLog = false;
        config.saveDir = save_;
        config.contentDir = ContentDir();
        config.randomSeed = 20;
        if (!Content::LoadProjectSettings(config.contentDir, config.settings)) {
            error_ = "the bundled content's settings failed to load";
            return;
        }
        Engine& engine = Engine::Create(std::move(config));
        engineMade_ = true;
        Korvane::App::InstallGameServices();
        SceneManager::sceneLoaded().Add([this](Scene& scene, LoadSceneMode mode) {
            if (mode == LoadSceneMode::Single) scene_ = scene.name();
            else ++tileLoads_;
        });
        if (!Content::Mount(ContentDir())) {
            error_ = "the bundled content failed to mount";
            return;
        }
        for (int id = 0; id <= 2; ++id)
            (void)SaveStore::SaveBool(GameValuesKeys::Key(GameValues::IsLevelCompleted, id), true);
        (void)SaveStore::SaveInt(GameValuesKeys::Key(GameValues::LastOpenedLevelID), 2);
        if (SceneManager::LoadSceneNow("StartScene") == nullptr ||
            !engine.RunUntil([this] { return scene_ == "MapScene" && MapLoaded(); }, 600)) {
            error_ = "the boot did not reach a loaded map";
            return;
        }
        boat_ = Ref<SceneObject>(SceneObject::Find("Boat"));
        if (!boat_) {
            error_ = "the map has no Boat";
            return;
        }
        for (int frame = 0; frame < 60; ++frame) Engine::Current().RunFrame(kFrame);
        tileLoads_ = 0;
        start_ = boat_->transform().position();
    }
    ~Map() {
        if (engineMade_) Engine::Shutdown();
        std::filesystem::remove_all(save_);
    }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    const std::string& Error() const { return error_; }
    int TileLoads() const { return tileLoads_; }
    float FurthestNorth() const { return furthest_ - start_.z; }

    void Step() {
        if (sailing_) InputFeed::SetAxis("Vertical", (frame_ / kLegFrames) % 2 == 0 ? 1.f : -1.f);
        ++frame_;
        Engine::Current().RunFrame(kFrame);
        if (SceneObject* boat = boat_.Get()) furthest_ = std::max(furthest_, boat->transform().position().z);
    }

private:
    // The watcher raises MapLoaded once the tiles round the boat are in, then removes its own object.
    static bool MapLoaded() {
        return SceneObject::Find("Boat") != nullptr && SceneObject::Find("MapLoadedListener") == nullptr;
    }

    bool sailing_;
    std::filesystem::path save_;
    std::string scene_;
    std::string error_;
    bool engineMade_ = false;
    int tileLoads_ = 0;
    int frame_ = 0;
    Ref<SceneObject> boat_;
    Vector3 start_{0.f};
    float furthest_ = -1e9f;
};

void BM_MapFrame(benchmark::State& state) {
    Map map(state.range(0) != 0);
    if (!map.Error().empty()) {
        state.SkipWithError(map.Error().c_str());
        return;
    }
    for (auto _ : state) map.Step();
    state.counters["tiles_loaded"] = map.TileLoads();
    state.counters["furthest_north"] = map.FurthestNorth();
}
BENCHMARK(BM_MapFrame)->ArgName("sailing")->Arg(0)->Arg(1)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

class MapReporter final : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.run_name.args].push_back(run.GetAdjustedCPUTime() /
                                                      benchmark::GetTimeUnitMultiplier(run.time_unit));
        ConsoleReporter::ReportRuns(runs);
    }

    void Summarise() const {
        std::printf("\nmap frame (CPU time, median of the repetitions; fastest in brackets):\n");
        for (const char* args : {"sailing:0", "sailing:1"}) {
            const double median = Pick(args, false);
            if (median < 0) {
                std::printf("  %s: did not run, see above\n", args);
                continue;
            }
            std::printf("  %s: %.2f us (%.2f)\n", args, median * 1e6, Pick(args, true) * 1e6);
        }
    }

private:
    double Pick(const std::string& args, bool fastest) const {
        auto it = seconds_.find(args);
        if (it == seconds_.end() || it->second.empty()) return -1;
        std::vector<double> sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        if (fastest) return sorted.front();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const auto options = isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular;
    MapReporter reporter(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.Summarise();
    return 0;
}
