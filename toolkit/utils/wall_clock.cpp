/*
 * Hands out the current time source: a replacement if one is installed, otherwise the system
 * clock. An engine reset hook drops the replacement.
 */
#include "toolkit/utils/wall_clock.h"

#include "platform/core/engine.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

class SystemWallClock final : public IWallClock {
public:
    UtcTime UtcNow() const override {
        return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    }
};

// A function-local static is built on first use, so no other static initialiser can reach it too
// early.
std::shared_ptr<const IWallClock>& Installed() {
    static std::shared_ptr<const IWallClock> clock;
    return clock;
}

const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { Installed().reset(); });
    return true;
}();

}  // namespace

const IWallClock& WallClock::Current() {
    static const SystemWallClock system;
    // Callers should not keep the returned reference: SetForTests or a reset may release that
    // clock.
    const auto& installed = Installed();
    return installed ? *installed : system;
}

void WallClock::SetForTests(std::shared_ptr<const IWallClock> clock) { Installed() = std::move(clock); }

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
