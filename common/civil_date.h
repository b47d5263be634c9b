// Dates of the proleptic Gregorian calendar as days since 1970-01-01, as
// the archive's times count them (in seconds). Shared by the host's text
// files and trail's readers and report.
#pragma once

#include <cstdint>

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

}  // namespace host_support
