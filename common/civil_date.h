// Dates of the proleptic Gregorian calendar as days since 1970-01-01, as
// the archive's times count them (in seconds), and dates and times as
// ISO 8601 writes them. Shared by the host's text files and trail's
// readers and report.
#pragma once

#include <cstdint>
#include <string_view>

namespace host_support {

// Days from 1970-01-01 to year-month-day (month 1..12, day 1..31),
// negative before it.
constexpr int64_t daysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Seconds from 1970-01-01 00:00 to the date and time, a clock that keeps
// UTC (or a local wall time counted as if it were UTC).
constexpr int64_t secondsFromCivil(int64_t year, int month, int day, int hour, int minute,
                                   int second)
{
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

constexpr bool isLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month 1..12
constexpr int daysInMonth(int64_t year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Whether seconds held as a double (as SQLite may hold a time) become a
// 64-bit time when cut: false for NaN and beyond +-9.2e18, where the
// conversion fails.
constexpr bool fitsTime64(double seconds) { return seconds > -9.2e18 && seconds < 9.2e18; }

// A date, optionally with a time and its offset from UTC, as ISO 8601
// writes it: "2025-12-15", then 'T' or a blank and "08:30" or "08:30:15",
// then "Z" or "+01:00" / "-05:30".
struct IsoDateTime {
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    char separator = 0;   // 'T' or ' ', with a time
    int hour = 0, minute = 0, second = 0;
    bool hasSeconds = false;
    bool hasOffset = false;
    int offsetSeconds = 0;   // east of UTC positive

    // The moment it names, its offset taken away (none counts as UTC).
    int64_t utcSeconds() const
    {
        return secondsFromCivil(year, month, day, hour, minute, second) - offsetSeconds;
    }
};

// False for anything else, and for an impossible date or time
// (2025-02-30, 24:00, 08:60) or an offset beyond maxOffsetHours hours or
// 59 minutes.
bool parseIsoDateTime(std::string_view text, int maxOffsetHours, IsoDateTime& out);

}  // namespace host_support
