// How trail counts a contact's time: where the archive shows the messenger
// running, in the contact's last status; elsewhere unknown. The changes are
// plain (seconds, contact, status) triples: no database.
#include "trail/report/calendar.h"
#include "trail/report/durations.h"
#include "trail/report/report_data.h"
#include "trail/report/statistics.h"
#include "tests/support/page_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace trail;

constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 24 * hour;
// Monday, 15 December 2025, 00:00 UTC.
constexpr double monday = 1765756800;

struct Event {
    double at;   // seconds after Monday 00:00 UTC
    const char* contact;
    int32_t status;
};

MessengerSessions sessionsOf(const std::vector<Event>& events, DurationRules rules = {})
{
    SessionScan scan;
    scan.rules = rules;
    for (const Event& event : events)
        scanChange(scan, monday + event.at, event.contact);
    return scan.sessions;
}

// The contact's time over the period, walked from its changes in the order
// of the events; visit, when given, sees every span of the walk too.
ContactTime timeOf(const std::vector<Event>& events, const char* contact,
                   const MessengerSessions& sessions, Period period,
                   const std::function<void(const StatusSpan&)>& visit = {})
{
    ContactTime time;
    ContactWalk walk;
    const auto count = [&](const StatusSpan& span) {
        countSpan(time, span);
        if (visit)
            visit(span);
    };
    for (const Event& event : events)
        if (std::string(event.contact) == contact &&
            walkChange(walk, sessions, period, monday + event.at, event.status, "", count))
            noteChange(time, period, monday + event.at, event.status);
    finishWalk(walk, sessions, period, count);
    return time;
}

// Five contacts reporting within 20 seconds from `at` on: the messenger
// connecting.
std::vector<Event> loginAt(double at)
{
    return {{at, "a", 1}, {at + 5, "b", 7}, {at + 10, "c", 3}, {at + 15, "d", 1}, {at + 20, "e", 6}};
}

std::vector<Event> joined(std::vector<Event> first, const std::vector<Event>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A span as "8:00-9:30 1#2 opis" (hours after Monday 00:00 UTC, seconds
// where there are any, the slot, the serial, the description), "8:00-9:30 ?"
// where unknown.
std::string spanText(const StatusSpan& span)
{
    const auto clock = [](double at) {
        const long long seconds = std::llround(at - monday);
        char text[32];
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 3600, seconds / 60 % 60);
        if (seconds % 60 != 0)
            std::snprintf(text + std::strlen(text), 8, ":%02lld", seconds % 60);
        return std::string(text);
    };
    std::string text = clock(span.start) + "-" + clock(span.end);
    if (span.slot == unknownSlot)
        return text + " ?";
    text += " " + std::to_string(span.slot) + "#" + std::to_string(span.serial);
    if (!span.description.empty())
        text += " " + std::string(span.description);
    return text;
}

// The walker's spans of contact "a": consecutive, covering the period, in
// its latest status where the messenger is known to run, unknown elsewhere.
TEST(ContactWalk, SpansFollowTheRulesOfUnknownTime)
{
    struct Described {
        double at;
        const char* contact;
        int32_t status;
        const char* description;
    };
    const struct {
        const char* name;
        std::vector<Described> changes;
        double periodStart, periodEnd;   // after Monday 00:00; both 0: the archive's span
        std::vector<std::string> spans;
    } cases[] = {
        {"before the first change nothing is known",
         {{8 * hour, "b", 1, ""}, {9 * hour, "a", 3, "x"}, {10 * hour, "b", 7, ""}},
         0, 0, {"8:00-9:00 ?", "9:00-10:00 3#1 x"}},
        {"a silence of the archive longer than 12 h is unknown",
         {{8 * hour, "a", 1, "rano"}, {9 * hour, "b", 1, ""}, {day + 8 * hour, "b", 7, ""},
          {day + 10 * hour, "a", 7, ""}},
         0, 0, {"8:00-9:00 1#1 rano", "9:00-32:00 ?", "32:00-34:00 1#1 rano"}},
        {"from the last change before a login burst to its end",
         {{8 * hour, "a", 3, ""}, {9 * hour, "x", 1, ""}, {10 * hour, "a", 1, ""},
          {10 * hour + 5, "b", 7, ""}, {10 * hour + 10, "c", 3, ""}, {10 * hour + 15, "d", 1, ""},
          {10 * hour + 20, "e", 6, ""}, {11 * hour, "a", 7, ""}},
         0, 0, {"8:00-9:00 3#1", "9:00-10:00 ?", "10:00-10:00:20 ?", "10:00:20-11:00 1#2"}},
        {"a status reported again goes on, a new description is a new status",
         {{8 * hour, "a", 1, "x"}, {9 * hour, "a", 1, "x"}, {10 * hour, "a", 1, "y"},
          {11 * hour, "a", 65537, "y"}, {12 * hour, "a", 7, "y"}},
         0, 0, {"8:00-9:00 1#1 x", "9:00-10:00 1#1 x", "10:00-11:00 1#2 y", "11:00-12:00 1#2 y"}},
        {"a change recorded out of order counts from the one before it",
         {{8 * hour, "a", 1, ""}, {10 * hour, "a", 3, ""}, {9 * hour, "a", 7, ""},
          {11 * hour, "b", 1, ""}},
         0, 0, {"8:00-10:00 1#1", "10:00-11:00 7#3"}},
        {"a period cuts the spans and is unknown beyond the changes",
         {{8 * hour, "a", 1, ""}, {9 * hour, "b", 7, ""}, {12 * hour, "a", 7, ""}},
         7 * hour, 14 * hour, {"7:00-8:00 ?", "8:00-12:00 1#1", "12:00-14:00 ?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionScan scan;
        for (const Described& change : c.changes)
            scanChange(scan, monday + change.at, change.contact);
        const MessengerSessions& sessions = scan.sessions;
        const Period period = c.periodStart == 0 && c.periodEnd == 0
                                  ? Period{sessions.first, sessions.last}
                                  : Period{monday + c.periodStart, monday + c.periodEnd};
        std::vector<std::string> spans;
        double reached = period.start;
        const auto visit = [&](const StatusSpan& span) {
            EXPECT_EQ(span.start, reached) << spanText(span);
            reached = span.end;
            spans.push_back(spanText(span));
        };
        ContactWalk walk;
        for (const Described& change : c.changes)
            if (std::string(change.contact) == "a")
                walkChange(walk, sessions, period, monday + change.at, change.status,
                           change.description, visit);
        finishWalk(walk, sessions, period, visit);
        EXPECT_EQ(reached, period.end);
        EXPECT_EQ(spans, c.spans);
    }
}

TEST(Durations, CountUnknownTimeWhereTheMessengerIsNotKnownToRun)
{
    page_support::ScopedTimeZone utc("UTC");
    const struct {
        const char* name;
        std::vector<Event> events;
        double periodStart, periodEnd;   // after Monday 00:00; both 0: the archive's span
        double available, busy, offline, unknown;   // contact "a"
    } cases[] = {
        {"others' changes show the messenger running between a's changes",
         {{8 * hour, "a", 1}, {10 * hour, "b", 7}, {12 * hour, "b", 1}, {14 * hour, "a", 3},
          {16 * hour, "b", 7}},
         0, 0, 6 * hour, 2 * hour, 0, 0},
        {"a's next change days later, the messenger running all along",
         {{8 * hour, "a", 1}, {16 * hour, "b", 1}, {day, "b", 7}, {day + 8 * hour, "b", 1},
          {day + 16 * hour, "a", 7}},
         0, 0, day + 8 * hour, 0, 0, 0},
        {"a silence of the archive longer than 12 h is unknown",
         {{8 * hour, "a", 1}, {10 * hour, "a", 7}, {day + 8 * hour, "a", 1}, {day + 9 * hour, "b", 1}},
         0, 0, 3 * hour, 0, 0, 22 * hour},
        {"a silence of exactly 12 h is not",
         {{8 * hour, "a", 7}, {20 * hour, "a", 1}, {21 * hour, "a", 3}},
         0, 0, hour, 0, 12 * hour, 0},
        {"the time before a login burst and in it is unknown, however short",
         joined(joined({{8 * hour, "a", 3}, {9 * hour, "b", 1}}, loginAt(10 * hour)),
                {{11 * hour, "b", 7}}),
         0, 0, hour - 20, hour, 0, hour + 20},
        {"a status reported again at login holds again from the burst's end on",
         joined(joined({{8 * hour, "a", 1}}, loginAt(9 * hour)), {{11 * hour, "a", 7}}),
         0, 0, 2 * hour - 20, 0, 0, hour + 20},
        {"four contacts within 30 s are no burst",
         {{8 * hour, "a", 1}, {9 * hour, "b", 1}, {9 * hour + 10, "c", 1}, {9 * hour + 20, "d", 1},
          {9 * hour + 30, "a", 7}},
         0, 0, hour + 30, 0, 0, 0},
        {"five contacts over more than 30 s are no burst",
         {{8 * hour, "a", 3}, {9 * hour, "a", 1}, {9 * hour + 8, "b", 1}, {9 * hour + 16, "c", 1},
          {9 * hour + 24, "d", 1}, {9 * hour + 32, "e", 1}},
         0, 0, 32, hour, 0, 0},
        {"before the contact's first change nothing is known of it",
         {{8 * hour, "b", 1}, {9 * hour, "a", 1}, {10 * hour, "b", 7}},
         0, 0, hour, 0, 0, hour},
        {"a period beyond the archive's changes is unknown there",
         {{8 * hour, "a", 1}, {9 * hour, "a", 7}},
         7 * hour, 12 * hour, hour, 0, 0, 4 * hour},
        {"a period inside a status counts only its own part",
         {{8 * hour, "a", 1}, {9 * hour, "b", 7}, {12 * hour, "a", 7}},
         10 * hour, 11 * hour, hour, 0, 0, 0},
        {"a change recorded out of order counts from the previous one",
         {{8 * hour, "a", 1}, {10 * hour, "a", 3}, {9 * hour, "a", 7}, {11 * hour, "b", 1}},
         0, 0, 2 * hour, 0, hour, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MessengerSessions sessions = sessionsOf(c.events);
        const Period period = c.periodStart == 0 && c.periodEnd == 0
                                  ? Period{sessions.first, sessions.last}
                                  : Period{monday + c.periodStart, monday + c.periodEnd};
        const ContactTime time = timeOf(c.events, "a", sessions, period);
        EXPECT_DOUBLE_EQ(time.seconds[1], c.available);
        EXPECT_DOUBLE_EQ(time.seconds[3], c.busy);
        EXPECT_DOUBLE_EQ(time.seconds[7], c.offline);
        EXPECT_DOUBLE_EQ(time.unknownSeconds, c.unknown);
        EXPECT_DOUBLE_EQ(knownSeconds(time) + time.unknownSeconds, period.end - period.start);
    }
}

TEST(Durations, FindLoginBurstsFromTheirFirstToTheirLastChange)
{
    page_support::ScopedTimeZone utc("UTC");
    // Two logins, the second one longer than 30 s as contacts keep coming:
    // a burst is every 30 s window of five or more contacts, joined.
    std::vector<Event> events = joined({{7 * hour, "x", 1}}, loginAt(8 * hour));
    events = joined(events, {{12 * hour, "x", 7}});
    events = joined(events, loginAt(13 * hour));
    events = joined(events, {{13 * hour + 30, "f", 1}, {13 * hour + 35, "g", 1}, {13 * hour + 45, "h", 1}});
    const MessengerSessions sessions = sessionsOf(events);

    ASSERT_EQ(sessions.bursts.size(), 2u);
    EXPECT_DOUBLE_EQ(sessions.bursts[0].start, monday + 8 * hour);
    EXPECT_DOUBLE_EQ(sessions.bursts[0].end, monday + 8 * hour + 20);
    EXPECT_DOUBLE_EQ(sessions.bursts[1].start, monday + 13 * hour);
    EXPECT_DOUBLE_EQ(sessions.bursts[1].end, monday + 13 * hour + 45);
    EXPECT_TRUE(inLoginBurst(sessions, monday + 8 * hour + 20));
    EXPECT_FALSE(inLoginBurst(sessions, monday + 8 * hour + 21));
    EXPECT_FALSE(inLoginBurst(sessions, monday + 12 * hour));
    EXPECT_TRUE(inLoginBurst(sessions, monday + 13 * hour + 45));

    // The messenger ran from 7:00 up to the first login (no silence of
    // 12 h), and is unknown from the last change before each login to the
    // login's end.
    ASSERT_EQ(sessions.unknown.size(), 2u);
    EXPECT_DOUBLE_EQ(sessions.unknown[0].start, monday + 7 * hour);
    EXPECT_DOUBLE_EQ(sessions.unknown[0].end, monday + 8 * hour + 20);
    EXPECT_DOUBLE_EQ(sessions.unknown[1].start, monday + 12 * hour);
    EXPECT_DOUBLE_EQ(sessions.unknown[1].end, monday + 13 * hour + 45);
}

TEST(Durations, TakeNoPartForTimesTheCalendarCannotShowOrStillToCome)
{
    page_support::ScopedTimeZone utc("UTC");
    SessionScan scan;
    scan.rules.notAfter = monday + day;
    scanChange(scan, monday, "a");
    for (double bad : {-1.0, 1e300, std::numeric_limits<double>::quiet_NaN(), monday + 2 * day})
        scanChange(scan, bad, "a");
    scanChange(scan, monday + hour, "b");
    EXPECT_DOUBLE_EQ(scan.sessions.first, monday);
    EXPECT_DOUBLE_EQ(scan.sessions.last, monday + hour);
    EXPECT_TRUE(scan.sessions.unknown.empty());

    const Period period{monday, monday + hour};
    const ContactTime time = timeOf({{0, "a", 1}, {-1.0 - monday, "a", 7}, {2 * day, "a", 7}}, "a",
                                    scan.sessions, period);
    EXPECT_EQ(time.changes, 1u);
    EXPECT_DOUBLE_EQ(time.seconds[1], hour);
}

// The period's changes: without --since and --until every change, also
// one far from the others, outside the known time; --until names the first
// moment after the period.
TEST(Durations, CountTheChangesOfThePeriod)
{
    page_support::ScopedTimeZone utc("UTC");
    const std::vector<Event> events = {{8 * hour, "a", 1}, {9 * hour, "a", 7}, {3 * day, "a", 1}};
    const MessengerSessions sessions = sessionsOf(events);
    const auto at = [](double seconds) { return static_cast<int64_t>(monday + seconds); };
    const struct {
        const char* name;
        std::optional<int64_t> since, until;
        uint64_t changes;
    } cases[] = {
        {"the whole archive", {}, {}, 3},
        {"--until the second change's moment", {}, at(9 * hour), 1},
        {"--since the second change's moment", at(9 * hour), {}, 2},
        {"both", at(8 * hour), at(3 * day), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeQuestion question;
        question.since = c.since;
        question.until = c.until;
        const Period period = periodOf(question, sessions);
        EXPECT_EQ(timeOf(events, "a", sessions, period).changes, c.changes);
    }
}

// A lone change far from the rest (a row dated 1970, say) widens the
// archive, not the span where the messenger is known to run.
TEST(Durations, KnowTheMessengerRunningOnlyAmongChangesCloseTogether)
{
    page_support::ScopedTimeZone utc("UTC");
    const MessengerSessions sessions = sessionsOf(
        {{8 * hour, "a", 1}, {9 * hour, "b", 1}, {-monday, "c", 0}, {3 * day, "d", 7}});
    EXPECT_DOUBLE_EQ(sessions.first, 0);
    EXPECT_DOUBLE_EQ(sessions.last, monday + 3 * day);
    const TimeRange span = knownSpan(sessions);
    EXPECT_DOUBLE_EQ(span.start, monday + 8 * hour);
    EXPECT_DOUBLE_EQ(span.end, monday + 9 * hour);
}

// Hours of the week by the local clock: Monday first, and a zone's offset
// moves the cells (across a clock change: warsaw_time_tests).
TEST(Durations, SpreadAvailableTimeOverTheHoursOfTheWeek)
{
    const struct {
        const char* zone;
        int weekday, hour;   // where Monday 08:30 UTC falls
    } cases[] = {{"UTC", 0, 8}, {"CET-1", 0, 9}, {"XYZ+9", 6, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        page_support::ScopedTimeZone zone(c.zone);
        const std::vector<Event> events = {
            {8 * hour + 30 * minute, "a", 2}, {9 * hour + 30 * minute, "a", 6},
            {10 * hour + 30 * minute, "a", 1}};
        const MessengerSessions sessions = sessionsOf(events);
        WeekHours week;
        LocalCalendar calendar;
        const ContactTime time =
            timeOf(events, "a", sessions, {sessions.first, sessions.last},
                   [&](const StatusSpan& span) { countWeekHours(week, calendar, span); });

        const int next = (c.hour + 1) % 24;
        const int nextDay = c.hour == 23 ? (c.weekday + 1) % 7 : c.weekday;
        EXPECT_DOUBLE_EQ(week.available[c.weekday][c.hour], 30 * minute);
        EXPECT_DOUBLE_EQ(week.known[c.weekday][c.hour], 30 * minute);
        EXPECT_DOUBLE_EQ(week.available[nextDay][next], 30 * minute);
        EXPECT_DOUBLE_EQ(week.known[nextDay][next], hour);
        // Its last change, to an available status, is the last moment seen.
        EXPECT_DOUBLE_EQ(time.lastAvailable, monday + 10 * hour + 30 * minute);
    }
}

TEST(Calendar, FindsTheLocalDayAndHour)
{
    page_support::ScopedTimeZone zone("CET-1");
    const double moment = monday + 23 * hour + 30 * minute;   // Tuesday 00:30 local
    LocalMoment local;
    ASSERT_TRUE(localMoment(moment, local));
    EXPECT_EQ(local.weekday, 1);
    EXPECT_EQ(local.day, 16);
    EXPECT_EQ(local.hour, 0);
    EXPECT_DOUBLE_EQ(localDayStart(moment), monday + 23 * hour);
    EXPECT_DOUBLE_EQ(nextLocalDay(monday + 23 * hour), monday + 47 * hour);
}

// The hours of the week round down without the C runtime's floor: the same
// whole number for fractions on either side of zero, whole numbers, the
// edge of exact casts and beyond it.
TEST(Calendar, RoundsDownAsFloorDoes)
{
    for (const double value :
         {0.0, 0.25, -0.25, 1.0, -1.0, 2.5, -2.5, 480000.9999, -480000.0001, 4503599627370495.5,
          -4503599627370495.5, 4503599627370496.0, -4503599627370497.0, 1e300, -1e300}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(trail::wholeBelow(value), std::floor(value));
    }
    EXPECT_TRUE(std::isnan(trail::wholeBelow(std::nan(""))));
    int weekday = -1, hour = -1;
    trail::dayAndHour(-0.5, 0, weekday, hour);   // 1969-12-31 23:59:59.5, a Wednesday
    EXPECT_EQ(weekday, 2);
    EXPECT_EQ(hour, 23);
}

}  // namespace

