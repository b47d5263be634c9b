// Local calendar arithmetic over seconds since 1970-01-01 00:00 UTC, for
// the statistics and the report: where a local day and a local hour begin,
// and which hour of the week a moment falls in. Local time is the C
// runtime's, as on the page: Windows's zone, or a TZ the runtime reads
// itself (as a rule with US summer-time dates).
#pragma once

#include "trail/core/change.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace trail {

// A moment the 64-bit local-time conversion can represent: finite, not
// negative, not beyond the runtime's last year. Others take no part in
// durations or charts (the page shows them with an empty date).
bool isRepresentableTime(double seconds);
// The same of a change's seconds, by the local offset the reader found for
// them where that answers it (all but a negative fraction of a second,
// whose time is cut toward zero but counted from the second before).
bool isRepresentableTime(const Change& change);

struct LocalMoment {
    int year = 0, month = 0, day = 0;   // month 1-12, day 1-31
    int hour = 0, minute = 0;
    double second = 0;                  // with the fraction of the moment
    int weekday = 0;                    // 0 Monday ... 6 Sunday
};

// The date of a moment, as a timeline's rows keep it (a few bytes each).
struct LocalDate {
    int year = 0;
    signed char month = 0, day = 0;   // month 1-12, day 1-31
    signed char weekday = 0;          // 0 Monday ... 6 Sunday
};
inline LocalDate dateOf(const LocalMoment& moment)
{
    return {moment.year, static_cast<signed char>(moment.month), static_cast<signed char>(moment.day),
            static_cast<signed char>(moment.weekday)};
}

// False when the moment is not representable.
bool localMoment(double seconds, LocalMoment& moment);

// The start of the local day holding the moment (midnight, or the first
// moment of the day where a clock change skips midnight), and of the day
// after the one starting at dayStart. The moment must be representable.
double localDayStart(double seconds);
double nextLocalDay(double dayStart);

// The local clock's distance from UTC at the moment, in seconds (3600 in
// CET); false when the moment is not representable.
bool utcOffset(double seconds, double& offset);

// std::floor without a call into the C runtime, for the hours and days of
// every span: within 2^52 a whole number's cast and a step down below zero
// are exact (zero comes out without its sign).
inline double wholeBelow(double value)
{
    if (!(std::fabs(value) < 4503599627370496.0))
        return std::floor(value);
    const double cut = static_cast<double>(static_cast<int64_t>(value));
    return cut > value ? cut - 1 : cut;
}

// The local calendar day and hour of a moment given the clock's offset
// from UTC: arithmetic, no time zone rules.
inline void dayAndHour(double seconds, double offset, int& weekday, int& hour)
{
    const double wall = seconds + offset;
    const double days = wholeBelow(wall / 86400);
    // 1970-01-01 was a Thursday: day 3 of a week that starts on Monday.
    if (std::fabs(days) < 1e15) {
        // Whole days: the remainder of integers, no fmod.
        weekday = static_cast<int>((static_cast<int64_t>(days) + 3) % 7);
    } else {
        weekday = static_cast<int>(std::fmod(days + 3, 7.0));
    }
    if (weekday < 0)
        weekday += 7;
    hour = static_cast<int>((wall - days * 86400) / 3600);
}

// A local day, [start, end), with its date and the clock's offset from UTC
// at its start; steady where the offset holds to its end (no clock change
// within it), so that its hours follow from the offset.
struct LocalDay {
    double start = 0;
    double end = 0;
    LocalMoment date;
    double offset = 0;
    bool steady = true;
};

// A local week, from Monday's start to the next Monday's.
struct LocalWeek {
    double start = 0;
    double end = 0;
};

// The local days met so far. Local time is slow to compute, and every
// contact's time walks the same days, mostly the same one again or the
// next.
class LocalCalendar {
public:
    // The day that holds the moment, which must be representable.
    const LocalDay& dayOf(double at);
    const LocalDay& nextDay(const LocalDay& day) { return dayOf(day.end); }
    LocalWeek weekOf(double at);

private:
    std::map<double, LocalDay> days_;
    const LocalDay* recent_ = nullptr;
    LocalWeek week_;
};

// "hh:mm:ss dd.mm.yyyy" in local time, as the page writes a date; empty
// when the moment is not representable.
std::string pageDateText(double seconds);

}  // namespace trail
