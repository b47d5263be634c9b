#include "trail/core/dates.h"

#include "common/civil_date.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace trail {

namespace {

// Local wall times are counted as if local time were UTC.
using host_support::secondsFromCivil;

constexpr int64_t secondsPerDay = 86400;

struct CivilTime {
    int64_t year;
    int month, day, hour, minute, second;
};

CivilTime civilFromSeconds(int64_t time)
{
    int64_t days = time / secondsPerDay;
    int64_t rest = time % secondsPerDay;
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime civil;
    civil.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    civil.year = yearOfEra + era * 400 + (civil.month <= 2);
    civil.hour = static_cast<int>(rest / 3600);
    civil.minute = static_cast<int>(rest / 60 % 60);
    civil.second = static_cast<int>(rest % 60);
    return civil;
}

// The moments a local wall time names. The C runtime's mktime is no help
// around a clock change: it takes a time the clock skips for one an hour
// earlier, and a time the clock shows twice for either. Only its
// conversion the other way, from a moment to local time, is exact; the
// moments are found with it. A time the clock skips names the moment it
// jumps to, as its first and its last.
struct WallMoments {
    int64_t first = 0, last = 0;
    bool skipped = false;
};

std::optional<WallMoments> momentsOfWallTime(int64_t wall)
{
    // The clock's offsets a day before and a day after: around a clock
    // change, those of its two sides (a local time is within 14 hours of
    // the moment it names).
    const std::optional<int64_t> before = localOffset(wall - secondsPerDay);
    const std::optional<int64_t> after = localOffset(wall + secondsPerDay);
    std::optional<WallMoments> found;
    for (const std::optional<int64_t>& offset : {before, after}) {
        if (!offset)
            continue;
        const int64_t moment = wall - *offset;
        if (localOffset(moment) != offset)
            continue;
        if (!found)
            found = WallMoments{moment, moment, false};
        found->first = std::min(found->first, moment);
        found->last = std::max(found->last, moment);
    }
    if (found || !before || !after || *before >= *after)
        return found;
    // Skipped: the clock went forward from `before` to `after` between
    // these two moments; the first one with the new offset is the jump.
    int64_t low = wall - *after, high = wall - *before;
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (localOffset(middle) == before)
            low = middle;
        else
            high = middle;
    }
    return WallMoments{high, high, true};
}

char* writeDigits(char* at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// "2025-12-15T07:58:00" of seconds of the years 1 to 9999 (UTC, or a
// local wall time counted as if it were UTC). Rows come in date order, so
// the date of the last day written is kept.
char* writeIso(char* at, int64_t seconds)
{
    static int64_t lastDay = std::numeric_limits<int64_t>::min();
    static char lastDate[10];
    const int64_t day = (seconds >= 0 ? seconds : seconds - (secondsPerDay - 1)) / secondsPerDay;
    if (day != lastDay) {
        const CivilTime civil = civilFromSeconds(day * secondsPerDay);
        char* date = writeDigits(lastDate, static_cast<int>(civil.year), 4);
        *date++ = '-';
        date = writeDigits(date, civil.month, 2);
        *date++ = '-';
        writeDigits(date, civil.day, 2);
        lastDay = day;
    }
    std::memcpy(at, lastDate, sizeof lastDate);
    at += sizeof lastDate;
    const int rest = static_cast<int>(seconds - day * secondsPerDay);
    *at++ = 'T';
    at = writeDigits(at, rest / 3600, 2);
    *at++ = ':';
    at = writeDigits(at, rest / 60 % 60, 2);
    *at++ = ':';
    return writeDigits(at, rest % 60, 2);
}

// 0001-01-01T00:00:00 and 9999-12-31T23:59:59 as seconds.
constexpr int64_t firstIsoSecond = -62135596800;
constexpr int64_t lastIsoSecond = 253402300799;

}  // namespace

std::optional<TimeSpan> parseDateOption(std::string_view text)
{
    // Offsets up to 23:59, as an offset's two digits of hours can say.
    host_support::IsoDateTime parsed;
    if (!host_support::parseIsoDateTime(text, 23, parsed) || parsed.year < 1970)
        return std::nullopt;
    if (!parsed.hasTime) {
        // The whole local day, from its first moment to the next day's.
        const int64_t midnight = secondsFromCivil(parsed.year, parsed.month, parsed.day, 0, 0, 0);
        const auto start = momentsOfWallTime(midnight);
        const auto end = momentsOfWallTime(midnight + secondsPerDay);
        if (!start || !end)
            return std::nullopt;
        return TimeSpan{start->first, end->first};
    }
    const int64_t length = parsed.hasSeconds ? 1 : 60;
    if (!parsed.hasOffset) {
        // From the time's first occurrence to the end of its last, so that
        // a range up to one time meets a range from the next; a time the
        // clock skips is the moment it jumps to, and lasts nothing.
        const auto moments = momentsOfWallTime(secondsFromCivil(parsed.year, parsed.month, parsed.day,
                                                           parsed.hour, parsed.minute, parsed.second));
        if (!moments)
            return std::nullopt;
        return TimeSpan{moments->first, moments->skipped ? moments->first : moments->last + length};
    }
    const int64_t start = parsed.utcSeconds();
    return TimeSpan{start, start + length};
}

size_t writeUtcText(int64_t time, char* out)
{
    if (time < firstIsoSecond || time > lastIsoSecond)
        return 0;
    char* end = writeIso(out, time);
    *end++ = 'Z';
    return static_cast<size_t>(end - out);
}

std::string utcText(int64_t time)
{
    char text[utcTextSize];
    return std::string(text, writeUtcText(time, text));
}

std::optional<int64_t> localOffset(int64_t time)
{
    const __time64_t value = time;
    tm local = {};
    if (_localtime64_s(&local, &value) != 0)
        return std::nullopt;
    return secondsFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec) -
           time;
}

std::optional<int64_t> LocalOffsets::of(int64_t time)
{
    if (time >= from && time <= to)
        return offset;
    const std::optional<int64_t> found = localOffset(time);
    if (!found)
        return found;   // beyond local time: nothing near it is known either
    // The hour on the side the times are going: later, or earlier for a
    // read newest first. A time local time represents is far from the
    // ends of 64 bits.
    constexpr int64_t hour = 3599;
    const bool earlier = time < from;
    const int64_t other = earlier ? time - hour : time + hour;
    if (localOffset(other) == found) {
        from = earlier ? other : time;
        to = earlier ? time : other;
        offset = *found;
    }
    return found;
}

size_t writeLocalText(int64_t time, int64_t offset, char* out)
{
    // Local time as the C runtime gives it is within the years 1970 to 3000.
    const int64_t wall = std::clamp(time + offset, firstIsoSecond, lastIsoSecond);
    char* end = writeIso(out, wall);
    const int64_t magnitude = offset < 0 ? -offset : offset;
    *end++ = offset < 0 ? '-' : '+';
    end = writeDigits(end, static_cast<int>(magnitude / 3600 % 100), 2);
    *end++ = ':';
    end = writeDigits(end, static_cast<int>(magnitude / 60 % 60), 2);
    return static_cast<size_t>(end - out);
}

std::string localText(int64_t time)
{
    const std::optional<int64_t> offset = localOffset(time);
    if (!offset)
        return {};
    char text[localTextSize];
    return std::string(text, writeLocalText(time, *offset, text));
}

}  // namespace trail
