// The report as data: for each contact what its section shows, made from
// its walk (durations.h) and its changes, at a resolution that grows with
// the period and never with the number of changes. The writer
// (report_html.h) only renders it.
//
// - The timeline runs from the contact's first band with known time to its
//   last. The last two calendar weeks of the period (from the Monday of the
//   week before the one that holds its end) have a band per local day in
//   quarter hours: each quarter hour shows what held longest in it (a
//   status with its description, unknown time, or outside the period), and
//   quarters alike in a row are one piece. The weeks before have a band per
//   local week, Monday to Sunday: each status's share of the week's known
//   time, the unknown time apart. Two or more bands in a row whose known
//   time is all in one status (with the same description) are one line, and
//   so are bands in a row without known time.
// - The hours of the week: the known seconds of each of the 7 x 24 local
//   hours and how many of them online; a chart where the contact's known
//   time holds both online statuses and others.
// - The history: the contact's newest changes of the period (with
//   --collapse, runs of repeated reports), up to a limit, and how many
//   are left out.
//
// Where the messenger is not known to run nothing is known of any contact,
// so the timeline's days and weeks are those of the period within the
// span where it is (knownSpan).
#pragma once

#include "trail/core/change.h"
#include "trail/report/calendar.h"
#include "trail/report/durations.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

// Statuses by the page's names: 1 to 7, and 0 for every code it calls
// "Nieznany".
inline constexpr int statusGroups = 8;
inline int statusGroup(int slot) { return slot >= 1 && slot <= 7 ? slot : 0; }

// A colour of the timeline: a status group, unknown time, outside the period.
inline constexpr int unknownShade = statusGroups;
inline constexpr int outsideShade = statusGroups + 1;
inline int shadeOf(const StatusSpan& span)
{
    return span.slot == unknownSlot ? unknownShade : statusGroup(span.slot);
}

inline constexpr double quarterHour = 900;
// A description in a piece's title is cut to this many characters.
inline constexpr size_t titleDescriptionLength = 40;

// The days and weeks every contact's timeline is drawn in.
struct TimelineFrame {
    Period period;
    double start = 0;       // the period within the span where the messenger
    double end = 0;         // is known to run; empty: no timeline at all
    double daysStart = 0;   // the first day band's start; weeks before it
};
TimelineFrame timelineFrame(const Period& period, const MessengerSessions& sessions,
                            LocalCalendar& calendar);

// A piece of a day band: whole quarter hours (but at the day's edges) in
// one colour and status.
struct TimelinePiece {
    double start = 0;
    double end = 0;
    int shade = unknownShade;
    uint32_t serial = 0;          // the status's (StatusSpan), 0 but for statuses
    std::string description;      // cut to titleDescriptionLength
    int fromMinute = 0;           // the local clock at its start and end,
    int toMinute = 0;             // minutes since midnight (1440 at midnight after)
};

struct TimelineRow {
    enum class Kind {
        week,      // a week band: each status group's known time in it
        day,       // a day band: its pieces
        same,      // days or weeks with all their known time in one status
        unknown,   // days or weeks without known time
    };
    Kind kind = Kind::unknown;
    double start = 0;   // its days, [start, end)
    double end = 0;
    LocalMoment firstDay;   // the dates of its first and last day
    LocalMoment lastDay;
    double groupSeconds[statusGroups] = {};   // week
    double knownSeconds = 0;                  // week, day, same
    double unknownSeconds = 0;                // week, day, same: within the period
    std::vector<TimelinePiece> pieces;        // day
    uint32_t sameSerial = 0;   // week, day, same: all its known time in this status; 0 when not
    int group = 0;             // same: the status and its description
    std::string description;
    int bands = 1;             // same, unknown: the days and weeks it stands for
};

// One contact's timeline in the making: its walk's spans in order.
struct TimelineTrack {
    bool open = false;   // a band in the making
    TimelineRow band;
    double fedUntil = 0;
    // The quarter hour in the making (day bands): what held in it and how
    // long, in contenders[0, contending) (the rest kept for their memory).
    struct Contender {
        int shade = unknownShade;
        uint32_t serial = 0;
        double seconds = 0;
        std::string description;
    };
    bool inQuarter = false;
    double quarterStart = 0;
    double quarterEnd = 0;
    std::vector<Contender> contenders;
    size_t contending = 0;
    std::vector<TimelineRow> rows;   // done
};
void trackSpan(TimelineTrack& track, const TimelineFrame& frame, LocalCalendar& calendar,
               const StatusSpan& span);
// After the contact's last span: the last band done, the bands without
// known time at the end left out.
void finishTrack(TimelineTrack& track, const TimelineFrame& frame, LocalCalendar& calendar);

// The known seconds of each hour of the week (Monday first, local time)
// and how many of them the contact was online.
struct WeekHours {
    float known[7][24] = {};
    float available[7][24] = {};
};
// A known span of the contact's walk spread over the hours of the week.
void countWeekHours(WeekHours& week, LocalCalendar& calendar, const StatusSpan& span);
// Whether the chart tells anything: known time online and known time not.
bool weekChartShown(const ContactTime& time);

// A row of the history: a change, or with --collapse a run of repeated
// reports from `first` to its last report.
struct HistoryRow {
    Change first;
    double lastSeconds = 0;
    uint64_t reports = 1;
    uint64_t atLogin = 0;   // reports made in a login burst
};
struct History {
    size_t limit = 0;              // the most rows kept; 0: every one
    bool collapse = false;
    std::deque<HistoryRow> rows;   // oldest first
    uint64_t leftOut = 0;          // rows of the period not kept
};
// A change of the period, in date order: the newest rows stay.
void keepChange(History& history, const Change& change, bool atLogin);

// What a contact's section is made of.
struct ContactSection {
    TimelineTrack timeline;
    std::unique_ptr<WeekHours> week;   // when it can have a chart
    History history;
};
// A span of the contact's walk, into its timeline and its hours of the week.
void sectionSpan(ContactSection& section, const TimelineFrame& frame, LocalCalendar& calendar,
                 const StatusSpan& span);

}  // namespace trail
