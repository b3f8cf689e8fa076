// The fixture every engine test starts from: a fresh engine with a temporary save folder and a log sink.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Config tweaks before the engine is made; override in a derived fixture.
    virtual void Configure(Platform::EngineConfig& /*config*/) {}

    Platform::Engine& engine() { return *_engine; }
    void Step(int frames = 1, float dt = 1.f / 64) { _engine->RunFrames(frames, dt); }

    std::unique_ptr<Platform::TestLogSink> log;

private:
    Platform::Engine* _engine = nullptr;
};

}  // namespace Korvane::Testing
