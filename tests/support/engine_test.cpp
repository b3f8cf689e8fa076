/*
 * Creates the engine before each test and shuts it down afterwards; the log sink is made after the
 * engine and released before the shutdown.
 */
#include "tests/support/engine_test.h"

#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Testing {

void EngineTest::SetUp() {
    Platform::EngineConfig config;
    config.consoleLog = false;
    Configure(config);
    _engine = &Platform::Engine::Create(std::move(config));
    log = std::make_unique<Platform::TestLogSink>();
}

void EngineTest::TearDown() {
    log.reset();
    Platform::Engine::Shutdown();
    Platform::MainThreadDispatcher::Clear();
    _engine = nullptr;
}

}  // namespace Korvane::Testing
