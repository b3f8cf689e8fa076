// The bundled content, mounted with its own project settings. It names types of every layer, so only the
// whole-program tests can mount it.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/content/content.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {

inline std::filesystem::path BundledContent() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "content";
}

class BundledContentTest : public EngineTest {
protected:
    void Configure(Platform::EngineConfig& config) override {
        ASSERT_TRUE(Platform::Content::LoadProjectSettings(BundledContent(), config.settings));
    }
};

}  // namespace Korvane::Testing
