// A fresh engine per test whose save folder the test owns, so a test can restart the engine on the same one.
#pragma once

#include <filesystem>

#include "platform/services/service_files.h"
#include "platform/services/services.h"
#include "platform/time/main_thread_dispatcher.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {

class ServicesTest : public EngineTest {
protected:
    void Configure(Platform::EngineConfig& config) override {
        saveDir = std::filesystem::temp_directory_path() /
                  ("korvane-services-" + Platform::ServiceFiles::GenerateId());
        std::filesystem::create_directories(saveDir);
        config.saveDir = saveDir;
        config.settings.raw["services"] = services;
        _config = config;
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(saveDir, ignored);
    }

    // Shuts the engine down and starts a new one on the same save folder and settings.
    void Restart() {
        Platform::Engine::Shutdown();
        Platform::MainThreadDispatcher::Clear();
        Platform::Engine::Create(_config);
    }

    static Platform::Services& Svc() { return Platform::Services::Current(); }
    static void Frames(int n = 1) { Platform::Engine::Current().RunFrames(n, 1.f / 60); }

    nlohmann::json services = nlohmann::json::object();  // "services" settings; set before SetUp runs
    std::filesystem::path saveDir;

private:
    Platform::EngineConfig _config;
};

}  // namespace Korvane::Testing
