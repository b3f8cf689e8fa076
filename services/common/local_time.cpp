/*
 * Converts system-clock times to local calendar fields and back through the C library, reading the
 * present from a replaceable clock that an engine reset removes.
 */
#include "services/common/local_time.h"

#include <ctime>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace Korvane::Scripts::Utils {

namespace {

const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { LocalTime::SetClockForTests({}); });
    return true;
}();

std::tm ToLocal(SystemTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // localtime_r fills this local struct, so concurrent calls do not share the static buffer that
    // localtime uses.
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

SystemTime LocalTime::Now() {
    return _clock ? _clock() : std::chrono::system_clock::now();
}

void LocalTime::SetClockForTests(std::function<SystemTime()> clock) {
    _clock = std::move(clock);
}

std::string LocalTime::Format(SystemTime time) {
    const std::tm t = ToLocal(time);
    // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints as 2024-01.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec);
}

// For 31 January 22:00 and 9, 0, 0 the day becomes 32, which mktime reads as 1 February 09:00.
SystemTime LocalTime::NextDayAt(SystemTime now, int hour, int minute, int second) {
    std::tm t = ToLocal(now);
    t.tm_mday += 1;  // mktime carries the overflow into the month and the year
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;  // the wall-clock time of that day, whatever its daylight-saving state
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

}  // namespace Korvane::Scripts::Utils
