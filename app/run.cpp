#include "app/run.h"

#include "app/random_input.h"
#include "app/run_report.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <fmt/format.h>
#include <iostream>
#include <memory>

#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "toolkit/utils/internet_time.h"
#include "toolkit/utils/wall_clock.h"

namespace Korvane::App {

using namespace Korvane::Platform;

// An empty variable counts as unset. With HOME=/home/sam and no XDG_DATA_HOME the result is
// /home/sam/.local/share/korvane. The folder is only named here, not created.
std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::filesystem::path(xdg) / "korvane";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "korvane";
    return std::filesystem::current_path() / "korvane-save";
}

// Run does not apply this default itself: an empty contentDir there means a run without content,
// so callers that want ./content must ask for it.
std::filesystem::path DefaultContentDir() { return std::filesystem::current_path() / "content"; }

namespace {
// The reason the options can't make a run, naming the option; empty when they can.
std::string OptionsProblem(const RunOptions& options) {
    namespace fs = std::filesystem;
    // The filesystem queries take this so that they return false instead of throwing on a path
    // that can't be read.
    std::error_code ec;
    if (options.frames && *options.frames < 0) return fmt::format("--frames: {} is below 0", *options.frames);
    if (options.liveEvery < 0) return fmt::format("--live-every: {} is below 0", options.liveEvery);
    if (options.seconds) {
        // Compared as a double, before Run casts the quotient to int, since that cast is undefined
        // for values out of range. At 1/60 s a frame the limit is about 35.8 million seconds.
        const double frames = *options.seconds / options.frameSeconds;
        if (!std::isfinite(*options.seconds) || *options.seconds < 0 ||
            frames > static_cast<double>(std::numeric_limits<int>::max()))
            return fmt::format("--seconds: {} is not a number of seconds from 0 to {:.0f}", *options.seconds,
                               std::numeric_limits<int>::max() * static_cast<double>(options.frameSeconds));
    }
    if (!options.contentDir.empty() && !fs::is_directory(options.contentDir, ec))
        return fmt::format("--content: {} is not a folder", options.contentDir.string());
    // A save folder that does not exist yet is accepted; only an existing non-folder is refused.
    if (!options.saveDir.empty() && fs::exists(options.saveDir, ec) && !fs::is_directory(options.saveDir, ec))
        return fmt::format("--save-dir: {} is not a folder", options.saveDir.string());
    if (!options.inputFile.empty() && !fs::is_regular_file(options.inputFile, ec))
        return fmt::format("--input: {} is not a file", options.inputFile.string());
    // The run command refuses this pair while parsing; the check here covers a RunOptions filled
    // in by other code.
    if (!options.inputFile.empty() && options.randomInputSeed)
        return "--random-input: can't be used with --input (both feed the scripted input)";
    if (options.seed && options.randomInputSeed)
        return "--seed: can't be used with --random-input (its seed seeds the game as well)";
    return {};
}
}  // namespace

namespace {

class ShiftedClock final : public Scripts::HelpfulScripts::Utils::IWallClock {
public:
    explicit ShiftedClock(Scripts::HelpfulScripts::Utils::UtcTime start) : _shift(start - System()) {}
    Scripts::HelpfulScripts::Utils::UtcTime UtcNow() const override { return System() + _shift; }

private:
    static Scripts::HelpfulScripts::Utils::UtcTime System() {
        return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    }
    std::chrono::microseconds _shift;
};

}  // namespace

void SetGameClock(std::chrono::sys_time<std::chrono::microseconds> at) {
    // The trusted clock takes the device clock once and carries it forward until a time server answers: it
    // starts over from the new device clock, so both read this time.
    Scripts::HelpfulScripts::Utils::WallClock::SetForTests(std::make_shared<ShiftedClock>(at));
    Scripts::HelpfulScripts::Utils::InternetTime::ResetForEngine();
}

int Run(const RunOptions& options) {
    if (const std::string problem = OptionsProblem(options); !problem.empty()) {
        std::cerr << "[run] " << problem << std::endl;
        return 2;
    }
    if (!options.traceFile.empty() && !Trace::Open(options.traceFile)) return 2;

    EngineConfig config;
    config.saveDir = options.saveDir.empty() ? DefaultSaveDir() : options.saveDir;
    config.contentDir = options.contentDir;
    config.consoleLog = !options.quiet;
    // The game's own random stream follows the seed, so a seed and an input script (or the random input's own
    // seed) replay the whole run.
    if (const std::optional<std::uint64_t> seed = options.seed ? options.seed : options.randomInputSeed) {
        config.randomSeed = static_cast<std::uint32_t>(*seed ^ (*seed >> 32));
        if (config.randomSeed == 0) config.randomSeed = 0x9e3779b9u;  // 0 means "seed from the device"
    }
    // Content: settings before the engine exists (it takes them in its config), the index right after.
    const bool haveContent = !options.contentDir.empty();
    if (haveContent) {
        std::vector<ContentIssue> issues;
        if (!Content::LoadProjectSettings(options.contentDir, config.settings, &issues)) {
            for (const ContentIssue& issue : issues)
                if (issue.error) std::cerr << issue.text << std::endl;
            std::cerr << "[run] content failed to load: " << (options.contentDir / "project.json").string() << std::endl;
            Trace::Close();
            return 1;
        }
    }
    if (!options.ads.empty()) {
        // A scripted network instead of the configured one: testers walk the rewarded paths by hand.
        auto& ads = config.settings.raw["services"]["ads"];
        ads["network"] = "fake";
        ads["fakeOutcome"] = options.ads;
    }
    Engine& engine = Engine::Create(std::move(config));
    // After the engine is made: its reset puts the system clock back.
    if (options.now) SetGameClock(*options.now);
    if (haveContent && !Content::Mount(options.contentDir)) {
        for (const ContentIssue& issue : Content::Issues())
            if (issue.error) std::cerr << issue.text << std::endl;
        std::cerr << "[run] content failed to load: " << options.contentDir.string() << std::endl;
        Engine::Shutdown();
        Trace::Close();
        return 1;
    }

    if (!options.inputFile.empty()) {
        std::string error;
        if (!InputScript::LoadFile(options.inputFile, error)) {
            std::cerr << "[run] --input: " << error << std::endl;
            Engine::Shutdown();
            Trace::Close();
            return 2;
        }
    }

    // One readable line per scene load, popup, analytics event and error; the trace adds save writes.
    InstallGameServices();
    auto report = std::make_unique<RunReport>(std::cout);

    int frames = options.frames.value_or(0);
    if (options.seconds) frames = static_cast<int>(*options.seconds / options.frameSeconds + 0.5);
    if (!options.frames && !options.seconds) frames = 60;

    const auto& settings = engine.Settings();
    if (SceneManager::SceneExists(settings.startScene)) SceneManager::LoadSceneNow(settings.startScene);

    std::optional<RandomInput> randomInput;
    if (options.randomInputSeed) randomInput.emplace(*options.randomInputSeed, Screen::width(), Screen::height());
    for (int frame = 0; frame < frames; ++frame) {
        if (randomInput) {
            std::string error;
            if (!randomInput->FeedBefore(engine.TimeData().frameCount + 1, error))
                Debug::LogError("[run] --random-input: " + error);
        }
        engine.RunFrames(1, options.frameSeconds);
        report->AfterFrame();
        if (options.liveEvery > 0 && (frame + 1) % options.liveEvery == 0)
            report->ReportLiveObjects(fmt::format("frame {}", engine.TimeData().frameCount));
    }
    report->ReportLiveObjects("end");
    std::cout << fmt::format("[run] finished after {} frames", engine.TimeData().frameCount) << std::endl;
    report.reset();
    Engine::Shutdown();
    // A trace that ends short would read as a run that stopped there: the run says so and fails.
    if (std::string problem; !Trace::Close(&problem)) {
        std::cerr << "[run] --trace: the trace could not be written whole: " << problem << std::endl;
        return 2;
    }
    return 0;
}

}  // namespace Korvane::App
