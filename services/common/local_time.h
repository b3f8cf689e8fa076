// Local date and time for the services' schedules and texts. GCC 12 has no time-zone database, so these go
// through the C library's local time (the TZ of the process).
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace Korvane::Scripts::Utils {

using SystemTime = std::chrono::system_clock::time_point;

class LocalTime final {
public:
    // The system clock unless a test set another; each engine reset goes back to the system clock.
    static SystemTime Now();
    static void SetClockForTests(std::function<SystemTime()> clock);

    // "yyyy-MM-dd HH:mm:ss" in local time: the one text form of a date and time in logs and file names.
    static std::string Format(SystemTime time);

    // hh:mm:ss local time on the calendar day after `now`'s (month and year ends roll over).
    static SystemTime NextDayAt(SystemTime now, int hour, int minute, int second);

private:
    static inline std::function<SystemTime()> _clock;
};

}  // namespace Korvane::Scripts::Utils
