// The device's wall clock, injectable so tests decide what "UTC now" reads.
#pragma once

#include <chrono>
#include <memory>

namespace Korvane::Scripts::HelpfulScripts::Utils {

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual UtcTime UtcNow() const = 0;
};

class WallClock final {
public:
    // The system clock unless a test set another; every engine reset goes back to the system clock.
    static const IWallClock& Current();
    static void SetForTests(std::shared_ptr<const IWallClock> clock);
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
