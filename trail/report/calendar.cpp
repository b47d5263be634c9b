#include "trail/report/calendar.h"

#include "common/civil_date.h"
#include "trail/core/dates.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>

namespace trail {

namespace {

bool localParts(double seconds, tm& local)
{
    if (!host_support::fitsTime64(seconds))
        return false;
    const __time64_t whole = static_cast<__time64_t>(std::floor(seconds));
    local = {};
    return _localtime64_s(&local, &whole) == 0;
}

}  // namespace

bool isRepresentableTime(double seconds)
{
    // A change's time is asked about several times in a row.
    static double lastSeconds = std::numeric_limits<double>::quiet_NaN();
    static bool lastAnswer = false;
    if (seconds == lastSeconds)
        return lastAnswer;
    tm local;
    lastAnswer = localParts(seconds, local);
    lastSeconds = seconds;
    return lastAnswer;
}

bool isRepresentableTime(const Change& change)
{
    // The reader's offset is of the seconds cut toward zero when they fit
    // in 64 bits, and nothing where _localtime64_s refuses them; floored
    // seconds are the same but for a negative fraction.
    const double seconds = change.seconds;
    if (seconds >= 0 || seconds == std::floor(seconds))
        return change.localOffset.has_value();
    return isRepresentableTime(seconds);
}

bool localMoment(double seconds, LocalMoment& moment)
{
    tm local;
    if (!localParts(seconds, local))
        return false;
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    moment.second = local.tm_sec + (seconds - std::floor(seconds));
    moment.weekday = (local.tm_wday + 6) % 7;
    return true;
}

double localDayStart(double seconds)
{
    tm local;
    if (!localParts(seconds, local))
        return seconds;
    const double sinceMidnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const __time64_t start = _mktime64(&local);
    // Where a clock change skips midnight, mktime may name a moment after
    // this one; the clock's own reading of the day's start serves then.
    if (start == -1 || static_cast<double>(start) > seconds)
        return std::floor(seconds) - sinceMidnight;
    return static_cast<double>(start);
}

// A local day lasts 23 to 25 hours, so 30 hours on is always the next day.
double nextLocalDay(double dayStart) { return localDayStart(dayStart + 30 * 3600.0); }

bool utcOffset(double seconds, double& offset)
{
    if (!host_support::fitsTime64(seconds))
        return false;
    const std::optional<int64_t> found = localOffset(static_cast<int64_t>(std::floor(seconds)));
    if (!found)
        return false;
    offset = static_cast<double>(*found);
    return true;
}

const LocalDay& LocalCalendar::dayOf(double at)
{
    if (recent_ && recent_->start <= at && at < recent_->end)
        return *recent_;
    auto after = days_.upper_bound(at);
    if (after == days_.begin() || !(at < std::prev(after)->second.end)) {
        LocalDay day;
        day.start = localDayStart(at);
        day.end = nextLocalDay(day.start);
        if (!(day.end > at))   // not representable: a day of its own moment
            day.end = std::nextafter(at, std::numeric_limits<double>::infinity());
        localMoment(day.start, day.date);
        double endOffset = 0;
        day.steady = utcOffset(day.start, day.offset) &&
                     utcOffset(std::nextafter(day.end, 0.0), endOffset) && endOffset == day.offset;
        after = std::next(days_.emplace(day.start, day).first);
    }
    recent_ = &std::prev(after)->second;
    return *recent_;
}

LocalWeek LocalCalendar::weekOf(double at)
{
    if (week_.start <= at && at < week_.end)
        return week_;
    const LocalDay* monday = &dayOf(at);
    for (int days = monday->date.weekday; days > 0; --days)
        monday = &dayOf(monday->start - 1);
    const double start = monday->start;
    // Seven days on, give or take the hour of a clock change, is Monday.
    const double end = dayOf(start + 7 * 86400.0 + 3 * 3600.0).start;
    week_ = {start, end > at ? end : dayOf(at).end};
    return week_;
}

std::string pageDateText(double seconds)
{
    LocalMoment moment;
    if (!localMoment(seconds, moment))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %02d.%02d.%04d", moment.hour, moment.minute,
                  static_cast<int>(moment.second), moment.day, moment.month, moment.year);
    return text;
}

}  // namespace trail
