// The bundled content booted from StartScene on a temporary save folder and a fixed wall clock. Save keys a
// case needs are seeded through the save store before the start scene loads.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/run_report.h"
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/save/save_store.h"
#include "platform/services/analytics_services.h"
#include "platform/services/services.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_folder.h"
#include "toolkit/utils/wall_clock.h"

namespace Korvane::Testing {

// Gives the same instant on each call, so wall time stands still however many frames a case steps.
class FixedWallClock final : public Scripts::HelpfulScripts::Utils::IWallClock {
public:
    Scripts::HelpfulScripts::Utils::UtcTime UtcNow() const override {
        return Scripts::HelpfulScripts::Utils::UtcTime(std::chrono::seconds(1'750'000'000));
    }
};

class StartupTest : public EngineTest {
protected:
    static std::filesystem::path BundledContent() {
        // Without the variable the content folder is looked for under the current directory.
        const char* source = std::getenv("KORVANE_SOURCE_DIR");
        return std::filesystem::path(source != nullptr ? source : ".") / "content";
    }

    void Configure(Platform::EngineConfig& config) override {
        saveDir = ScratchPath("korvane_e2e_");
        std::filesystem::remove_all(saveDir);
        config.saveDir = saveDir;
        config.contentDir = BundledContent();
        ASSERT_TRUE(Platform::Content::LoadProjectSettings(BundledContent(), config.settings));
    }

    void SetUp() override {
        EngineTest::SetUp();
        Scripts::HelpfulScripts::Utils::WallClock::SetForTests(std::make_shared<FixedWallClock>());
        App::InstallGameServices();
        ASSERT_TRUE(Platform::Content::Mount(BundledContent()));
        Platform::SceneManager::sceneLoaded().Add(
            [this](Platform::Scene& scene, Platform::LoadSceneMode mode) {
                // The map's sea tiles load additively; only the scenes a load replaces route the game.
                if (mode == Platform::LoadSceneMode::Single) scenes.push_back(scene.name());
            });
    }

    void TearDown() override {
        // The engine goes down first, while its save folder still exists.
        EngineTest::TearDown();
        std::filesystem::remove_all(saveDir);
    }

    void Boot() { ASSERT_NE(Platform::SceneManager::LoadSceneNow("StartScene"), nullptr); }

    // Looks only at the last scene loaded, so it is true without a new load if that scene already
    // has the name. It gives false when maxFrames pass first.
    bool RunUntilScene(const std::string& name, int maxFrames = 600) {
        return engine().RunUntil([&] { return !scenes.empty() && scenes.back() == name; }, maxFrames);
    }

    std::string ActiveScene() const { return Platform::SceneManager::GetActiveScene().name(); }

    // The design events the analytics service received, by event id.
    std::vector<Platform::AnalyticsRecord> DesignEvents(const std::string& name) {
        std::vector<Platform::AnalyticsRecord> found;
        // Only the local analytics keeps records that can be read back. With another service the
        // cast gives null and the result is empty, so callers check for that before they read an
        // entry. The records are copies, taken at the time of the call.
        auto* local = dynamic_cast<Platform::LocalEventAnalytics*>(&Platform::Services::Current().EventAnalytics());
        if (local == nullptr) return found;
        for (const auto& record : local->Records())
            if (record.kind == "design" && record.name == name) found.push_back(record);
        return found;
    }

    std::filesystem::path saveDir;
    // Names in load order. The fixture only appends, so a scene loaded twice appears twice.
    std::vector<std::string> scenes;
};

}  // namespace Korvane::Testing
