#include "app/run.h"

#include "app/run_report.h"

#include <cstdlib>
#include <fmt/format.h>
#include <iostream>
#include <memory>

#include "platform/content/content.h"
#include "platform/input/input_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"

namespace Korvane::App {

using namespace Korvane::Platform;

std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::filesystem::path(xdg) / "korvane";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "korvane";
    return std::filesystem::current_path() / "korvane-save";
}

std::filesystem::path DefaultContentDir() { return std::filesystem::current_path() / "content"; }

int Run(const RunOptions& options) {
    if (!options.traceFile.empty() && !Trace::Open(options.traceFile)) return 2;

    EngineConfig config;
    config.saveDir = options.saveDir.empty() ? DefaultSaveDir() : options.saveDir;
    config.contentDir = options.contentDir;
    config.consoleLog = !options.quiet;
    // Content: settings before the engine exists (it takes them in its config), the index right after.
    std::error_code ec;
    const bool haveContent = !options.contentDir.empty() && std::filesystem::is_directory(options.contentDir, ec);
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
            std::cerr << error << std::endl;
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

    for (int frame = 0; frame < frames; ++frame) {
        engine.RunFrames(1, options.frameSeconds);
        report->AfterFrame();
    }
    std::cout << fmt::format("[run] finished after {} frames", engine.TimeData().frameCount) << std::endl;
    report.reset();
    Engine::Shutdown();
    Trace::Close();
    return 0;
}

}  // namespace Korvane::App
