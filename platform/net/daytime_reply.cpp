/*
 * Checks a fixed slice of the reply against a character pattern, reads its two-digit numbers by
 * offset and turns them into seconds with integer arithmetic alone, so no time zone setting
 * affects the result.
 */
#include "platform/net/daytime_reply.h"

namespace Korvane::Platform {

namespace {

constexpr std::size_t kFieldStart = 7;
// In the pattern 'd' stands for a digit; any other character must match itself.
constexpr std::string_view kPattern = "dd-dd-dd dd:dd:dd";

bool IsLeap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; the parser tests that earlier in the same
// condition.
int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian), valid for any year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day last. For 2024-03-01 the era is 5, the
    // year of era 24 and the day of year 0, so the day of era is 8766 and the result 730485 + 8766
    // - 719468 = 19783.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, keeping yearOfEra within 0
    // to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<std::int64_t> ParseDaytimeReply(std::string_view reply) {
    if (reply.size() < kFieldStart + kPattern.size()) return std::nullopt;
    const std::string_view field = reply.substr(kFieldStart, kPattern.size());
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const char c = field[i];
        if (kPattern[i] == 'd' ? (c < '0' || c > '9') : c != kPattern[i]) return std::nullopt;
    }
    const auto number = [&](std::size_t at) { return (field[at] - '0') * 10 + (field[at + 1] - '0'); };
    const std::int64_t year = 2000 + number(0);
    const int month = number(3);
    const int day = number(6);
    const int hour = number(9);
    const int minute = number(12);
    const int second = number(15);
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The day count is 64-bit, so the sum is too; dates late in the accepted range exceed 32
    // signed bits.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace Korvane::Platform
