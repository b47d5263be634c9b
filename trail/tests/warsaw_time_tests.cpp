// Local time in the real Europe/Warsaw zone across the clock changes of
// 2025 and 2026: the page's dates, trail's dates and date options, the
// report's local days, hours of the week and timeline.
//
// The C runtime reads a TZ of its own as a rule with US summer-time dates,
// whatever the rule or zone name says; without one it takes Windows's
// zone, which Wine takes from the Unix side of each process (its TZ, which
// ctest sets to Europe/Warsaw for this program, or else the machine's
// zone). main() removes TZ from the program's environment before the
// runtime reads it.
#include "trail/core/dates.h"
#include "trail/report/calendar.h"
#include "trail/report/durations.h"
#include "trail/report/report_data.h"
#include "trail/tests/trail_fixture.h"

#include "page/column_values.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace trail;

constexpr double hour = 3600;

// Everything below needs the zone; this says plainly when it is another.
TEST(TheZone, IsEuropeWarsaw)
{
    double winter = 0, summer = 0;
    ASSERT_TRUE(utcOffset(1736942400, winter));   // 15.01.2025 12:00 UTC
    ASSERT_TRUE(utcOffset(1752580800, summer));   // 15.07.2025 12:00 UTC
    EXPECT_TRUE(winter == hour && summer == 2 * hour)
        << "local time is " << winter / hour << " h from UTC in January and " << summer / hour
        << " h in July: run this program with TZ=Europe/Warsaw for Wine's side, or on a machine "
           "in that zone, and without TZ in the Windows environment";
}

TEST(LocalDates, ShowWarsawTimeOnThePageAndInTrail)
{
    const struct {
        const char* name;
        int64_t seconds;
        const wchar_t* page;
        const char* local;
    } cases[] = {
        {"winter", 1765980000, L"15:00:00 17.12.2025", "2025-12-17T15:00:00+01:00"},
        {"summer", 1752580800, L"14:00:00 15.07.2025", "2025-07-15T14:00:00+02:00"},
        {"the US clock change of March is no change here", 1741521600, L"13:00:00 09.03.2025",
         "2025-03-09T13:00:00+01:00"},
        {"nor the one of November", 1761998400, L"13:00:00 01.11.2025", "2025-11-01T13:00:00+01:00"},
        {"before the clock goes forward, 2025", 1743296340, L"01:59:00 30.03.2025",
         "2025-03-30T01:59:00+01:00"},
        {"after it", 1743296400, L"03:00:00 30.03.2025", "2025-03-30T03:00:00+02:00"},
        {"before the clock goes back, 2025", 1761440340, L"02:59:00 26.10.2025",
         "2025-10-26T02:59:00+02:00"},
        {"after it", 1761440400, L"02:00:00 26.10.2025", "2025-10-26T02:00:00+01:00"},
        {"before the clock goes forward, 2026", 1774745999, L"01:59:59 29.03.2026",
         "2026-03-29T01:59:59+01:00"},
        {"after it", 1774746000, L"03:00:00 29.03.2026", "2026-03-29T03:00:00+02:00"},
        {"before the clock goes back, 2026", 1792889999, L"02:59:59 25.10.2026",
         "2026-10-25T02:59:59+02:00"},
        {"after it", 1792890000, L"02:00:00 25.10.2026", "2026-10-25T02:00:00+01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.seconds));
        wchar_t page[dateTextLength + 1];
        formatChangeDate(std::to_string(c.seconds).c_str(), page);
        EXPECT_STREQ(page, c.page);
        EXPECT_EQ(pageDateText(static_cast<double>(c.seconds)), host_support::utf8(c.page));
        EXPECT_EQ(localText(c.seconds), c.local);
    }
}

// 29.03.2026 02:00 local does not exist (the clock jumps to 03:00, at 01:00
// UTC); 25.10.2026 02:00 to 03:00 local comes twice (from 00:00 and from
// 01:00 UTC).
// The offsets of times read in order, or back and forth, are the C
// runtime's own at every second around both clock changes, and at the
// edges of what local time represents.
TEST(LocalDates, OffsetsOfTimesInAnyOrderAreTheRuntimesOwn)
{
    const int64_t spring = 1743296400;   // 30.03.2025 01:00 UTC: 02:00 CET becomes 03:00 CEST
    const int64_t autumn = 1761440400;   // 26.10.2025 01:00 UTC: 03:00 CEST becomes 02:00 CET
    const auto check = [](LocalOffsets& offsets, int64_t time) {
        ASSERT_EQ(offsets.of(time), localOffset(time)) << time;
    };
    for (const int64_t change : {spring, autumn}) {
        LocalOffsets ascending;
        for (int64_t time = change - 2 * 3600; time <= change + 2 * 3600; ++time)
            check(ascending, time);
        LocalOffsets descending;
        for (int64_t time = change + 2 * 3600; time >= change - 2 * 3600; --time)
            check(descending, time);
        // An hour on each side, by turns.
        LocalOffsets byTurns;
        for (int64_t step = 0; step <= 3600; step += 7) {
            check(byTurns, change - step);
            check(byTurns, change + step);
        }
    }
    LocalOffsets edges;
    for (const int64_t time : {int64_t{-1}, int64_t{0}, int64_t{3599}, int64_t{32535215999},
                               int64_t{32535215999} - 3599, int64_t{32535216000},
                               std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
        check(edges, time);
}

TEST(DateOption, NamesTheMomentsOfTimesTheClockSkipsOrShowsTwice)
{
    const struct {
        const char* text;
        int64_t start, end;
    } cases[] = {
        {"2025-12-15 08:30", 1765783800, 1765783860},
        {"2025-07-15 08:30", 1752561000, 1752561060},
        {"2026-03-29", 1774738800, 1774821600},           // 23 hours
        {"2026-03-29 01:59", 1774745940, 1774746000},
        {"2026-03-29 02:00", 1774746000, 1774746000},     // skipped: the jump, lasting nothing
        {"2026-03-29 02:30", 1774746000, 1774746000},
        {"2026-03-29 02:59:59", 1774746000, 1774746000},
        {"2026-03-29 03:00", 1774746000, 1774746060},
        {"2026-03-29T02:30+01:00", 1774747800, 1774747860},   // an offset of its own
        {"2026-10-25", 1792879200, 1792969200},           // 25 hours
        {"2026-10-25 01:59", 1792886340, 1792886400},
        {"2026-10-25 02:00", 1792886400, 1792890060},     // shown twice: first to the end of the last
        {"2026-10-25 02:59:59", 1792889999, 1792893600},
        {"2026-10-25 03:00", 1792893600, 1792893660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto span = parseDateOption(c.text);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->start, c.start);
        EXPECT_EQ(span->end, c.end);
    }

    // --until one time and --since the next leave nothing out; in the hour
    // shown twice they overlap by that hour.
    const struct {
        const char* until;
        const char* since;
        int64_t overlap;
    } adjacent[] = {
        {"2026-03-28", "2026-03-29", 0},
        {"2026-03-29", "2026-03-30", 0},
        {"2026-03-29 01:59", "2026-03-29 02:00", 0},
        {"2026-03-29 02:59", "2026-03-29 03:00", 0},
        {"2026-10-24", "2026-10-25", 0},
        {"2026-10-25", "2026-10-26", 0},
        {"2026-10-25 01:59", "2026-10-25 02:00", 0},
        {"2026-10-25 02:59:59", "2026-10-25 03:00:00", 0},
        {"2026-10-25 02:30", "2026-10-25 02:31", 3600},
    };
    for (const auto& pair : adjacent) {
        SCOPED_TRACE(std::string("--until ") + pair.until + " --since " + pair.since);
        const auto until = parseDateOption(pair.until);
        const auto since = parseDateOption(pair.since);
        ASSERT_TRUE(until && since);
        EXPECT_EQ(until->end - since->start, pair.overlap);
    }
}

TEST(LocalDays, LastTwentyThreeAndTwentyFiveHoursOnTheDaysTheClockChanges)
{
    const struct {
        const char* name;
        double moment;
        double start, next;
    } cases[] = {
        {"a winter day", 1765980000, 1765926000, 1766012400},
        {"the day the clock goes forward", 1774746000, 1774738800, 1774821600},
        {"the day the clock goes back, in the hour shown first", 1792889999, 1792879200, 1792969200},
        {"and in the hour shown again", 1792890000, 1792879200, 1792969200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(localDayStart(c.moment), c.start);
        EXPECT_DOUBLE_EQ(nextLocalDay(c.start), c.next);
    }

    // The report's weeks, Monday to Monday, 167 and 169 hours around the
    // changes; its days as the calendar has them.
    const struct {
        const char* name;
        double moment;
        double start, hours;
    } weeks[] = {
        {"the week the clock goes forward, on its Sunday", 1774778400, 1774220400, 167},
        {"the week the clock goes back, on its Monday", 1792360800, 1792360800, 169},
        {"a winter week", 1765980000, 1765753200, 168},
    };
    LocalCalendar calendar;
    for (const auto& c : weeks) {
        SCOPED_TRACE(c.name);
        const LocalWeek week = calendar.weekOf(c.moment);
        EXPECT_DOUBLE_EQ(week.start, c.start);
        EXPECT_DOUBLE_EQ(week.end - week.start, c.hours * hour);
        EXPECT_EQ(calendar.dayOf(week.start).date.weekday, 0);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalDay& day = calendar.dayOf(c.moment);
        EXPECT_DOUBLE_EQ(day.start, c.start);
        EXPECT_DOUBLE_EQ(day.end, c.next);
    }
}

// Six hours from Saturday 23:00 local: the night the clock goes forward
// they fill six local hours and the hour it skips gets nothing; the night
// it goes back the hour it shows twice gets two hours.
TEST(WeekHours, FollowTheClockOverTheNightsItChanges)
{
    constexpr int saturday = 5, sunday = 6;
    const struct {
        const char* name;
        double saturday2300;
        std::vector<std::pair<int, double>> sundayHours;   // Sunday's local hours 0 to 6
    } cases[] = {
        {"forward, 30.03.2025", 1743285600,
         {{0, hour}, {1, hour}, {2, 0}, {3, hour}, {4, hour}, {5, hour}, {6, 0}}},
        {"back, 26.10.2025", 1761426000,
         {{0, hour}, {1, hour}, {2, 2 * hour}, {3, hour}, {4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionScan scan;
        for (const double at : {c.saturday2300, c.saturday2300 + 3 * hour, c.saturday2300 + 6 * hour})
            scanChange(scan, at, "b");
        WeekHours week;
        LocalCalendar calendar;
        const Period period{c.saturday2300, c.saturday2300 + 6 * hour};
        ContactWalk walk;
        const auto count = [&](const StatusSpan& span) { countWeekHours(week, calendar, span); };
        walkChange(walk, scan.sessions, period, c.saturday2300, 1, "", count);
        walkChange(walk, scan.sessions, period, c.saturday2300 + 6 * hour, 7, "", count);
        finishWalk(walk, scan.sessions, period, count);
        EXPECT_DOUBLE_EQ(week.available[saturday][23], hour);
        for (const auto& [local, seconds] : c.sundayHours) {
            SCOPED_TRACE(local);
            EXPECT_DOUBLE_EQ(week.available[sunday][local], seconds);
            EXPECT_DOUBLE_EQ(week.known[sunday][local], seconds);
        }
    }
}

// A band per local day, as long as the day, its quarter hours by the clock
// (the other contact's change keeps the messenger known to run).
TEST(Timeline, DrawsTheDaysTheClockChangesByTheClock)
{
    const struct {
        const char* name;
        std::vector<trail_testing::PlainChange> changes;
        std::vector<std::string> rows;
        double hours;   // the band's
    } cases[] = {
        {"forward, 29.03.2026",
         {{1774738800, "a", 1}, {1774778400, "a", 3}, {1774782000, "a", 7}},
         {"2026-03-29 Sun: 00:00-12:00 1, 12:00-13:00 3, 13:00-24:00 -"}, 23},
        {"back, 25.10.2026",
         {{1792879200, "a", 1}, {1792900800, "b", 1}, {1792926000, "a", 3}, {1792929600, "a", 7}},
         {"2026-10-25 Sun: 00:00-12:00 1, 12:00-13:00 3, 13:00-24:00 -"}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trail_testing::timelineOf(c.changes, "a"), c.rows);
        LocalCalendar calendar;
        const LocalDay& day = calendar.dayOf(c.changes.front().seconds);
        EXPECT_DOUBLE_EQ(day.end - day.start, c.hours * hour);
        EXPECT_FALSE(day.steady);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything reads the time zone: the runtime's own reading of TZ
    // takes US summer-time dates, Windows's zone the real ones.
    _putenv_s("TZ", "");
    SetEnvironmentVariableW(L"TZ", nullptr);
    _tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
