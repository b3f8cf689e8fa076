// The trusted clock: UTC taken once from a Daytime server and carried forward by real time since start-up.
// Until an answer arrives, and for good after a failed query, it follows the device clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "toolkit/utils/wall_clock.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class InternetTime final {
public:
    static UtcTime UtcNow();
    // Whole seconds since 1970-01-01 00:00:00 UTC, truncated toward zero: the base of every saved stamp.
    static std::int64_t UnixSecondsNow();
    // Starts one query to services.timeServer and returns at once; nothing happens while it is disabled.
    static void InitializeTime();
    // The same with a deadline of its own for resolve, connect and read (zero or less: the client's default).
    static void InitializeTime(std::chrono::milliseconds timeout);

    static constexpr UtcTime UnixEpoch{};

    static void ResetForEngine();

private:
    static void EnsureStart();
    static inline bool _initialized = false;
    static inline UtcTime _utcStartTime{};
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
