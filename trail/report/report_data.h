// The report as data: for each contact what its section shows, made from
// its walk (durations.h) and its changes, at a resolution that grows with
// the period and never with the number of changes. The writer
// (report_html.h) only renders it.
//
// - The timeline runs from the contact's first band with known time to its
//   last. The last two calendar weeks of the period (from the Monday of the
//   week before the one that holds its end) have a band per local day in
//   quarter hours: each quarter hour shows the colour that held longest in
//   it (a status by the page's name, unknown time, or outside the period;
//   the first of those that held as long), and quarters of one colour in a
//   row are one piece: at most 100 pieces a day. The weeks before have a band per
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
// A description in a line of the timeline is cut to this many characters.
inline constexpr size_t lineDescriptionLength = 40;

// The days and weeks every contact's timeline is drawn in.
struct TimelineFrame {
    Period period;
    double start = 0;       // the period within the span where the messenger
    double end = 0;         // is known to run; empty: no timeline at all
    double daysStart = 0;   // the first day band's start; weeks before it
};
TimelineFrame timelineFrame(const Period& period, const MessengerSessions& sessions,
                            LocalCalendar& calendar);
// The same where the messenger is known to run over `known`.
TimelineFrame timelineFrame(const Period& period, const TimeRange& known, LocalCalendar& calendar);

inline constexpr int shades = statusGroups + 2;

// A piece of a day band: whole quarter hours (but at the day's edges) in
// one colour.
struct TimelinePiece {
    uint8_t shade = unknownShade;
    uint8_t quarters = 0;      // its length in quarter hours, to the nearest
    uint16_t fromMinute = 0;   // the local clock at its start and end, minutes
    uint16_t toMinute = 0;     // since midnight (1440 at the midnight after)
};

// A row of the timeline as it is shown. A report over a year keeps some
// fifty of them for each contact until its pass ends, so a row holds only
// what the page shows of it: a week band its statuses' shares as they are
// drawn, a day band its pieces in its track.
struct TimelineRow {
    enum class Kind : uint8_t {
        week,      // a week band: each status group's share of its known time
        day,       // a day band: its pieces
        same,      // days or weeks with all their known time in one status
        unknown,   // days or weeks without known time
    };
    Kind kind = Kind::unknown;
    uint8_t group = 0;   // same: the status
    // week: the status groups with known time in it (a bit each), and the
    // share of the known time each reaches with those before it in the
    // legend's order (1 to 7, then 0), in whole percents: rounded sums, so
    // that no error adds up.
    uint8_t groupsShown = 0;
    uint8_t reached[statusGroups] = {};
    LocalDate firstDay;   // the dates of its first and last day
    LocalDate lastDay;
    double knownSeconds = 0;    // week, day, same
    double onlineSeconds = 0;   // week: of the known time, online
    double daySeconds = 0;      // day: its length (23 or 25 hours when the clock changes)
    uint32_t sameSerial = 0;    // week, day, same: all its known time in this status; 0 when not
    int bands = 1;              // same, unknown: the days and weeks it stands for
    uint32_t firstPiece = 0;    // day: its pieces, track.pieces[firstPiece] on
    uint32_t pieceCount = 0;
    uint32_t description = 0;   // its status's description (cut to lineDescriptionLength):
                                // 1 + its index in the track's; 0: none
};

// A band in the making: the time of each colour in it, to the second.
struct TimelineBand {
    TimelineRow::Kind kind = TimelineRow::Kind::unknown;
    double start = 0;   // its days, [start, end)
    double end = 0;
    LocalDate firstDay;
    LocalDate lastDay;
    double groupSeconds[statusGroups] = {};
    double knownSeconds = 0;
    uint32_t sameSerial = 0;   // as a row's
    int group = 0;
    std::string description;
    int bands = 1;
    struct Piece {
        double start = 0;
        double end = 0;
        int shade = unknownShade;
    };
    std::vector<Piece> pieces;   // day
};

// One contact's timeline in the making: its walk's spans in order.
struct TimelineTrack {
    bool open = false;   // a band in the making
    TimelineBand band;
    double fedUntil = 0;
    // The quarter hour in the making (day bands): how long each colour
    // held in it.
    bool inQuarter = false;
    double quarterStart = 0;
    double quarterEnd = 0;
    double quarter[shades] = {};
    std::vector<TimelineRow> rows;   // done
    std::vector<TimelinePiece> pieces;       // of the rows' day bands, in order
    std::vector<std::string> descriptions;   // of the rows with one
    size_t bytes = 0;                        // what the rows take, about
};
// A row's description, kept in its track.
const std::string& descriptionOf(const TimelineTrack& track, const TimelineRow& row);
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
    size_t limit = 0;   // the most rows kept; 0: every one
    bool collapse = false;
    // Oldest first; once `limit` rows are kept, a ring whose oldest row is
    // rows[oldest], each new row written over it.
    std::vector<HistoryRow> rows;
    size_t oldest = 0;
    uint64_t leftOut = 0;   // rows of the period not kept
    size_t bytes = 0;       // what the rows take, about
};
// A change of the period, in date order: the newest rows stay.
void keepChange(History& history, const Change& change, bool atLogin);
// The same, taking the change's texts: it keeps those of the row it
// replaces (or none) in exchange.
void takeChange(History& history, Change& change, bool atLogin);

// What a history row shows and --collapse compares, copied into `kept`
// (whose texts' memory is used again): not the contact's id and network,
// which every row of its section shares. copyShownValues leaves out the
// texts as well.
void copyShown(Change& kept, const Change& change);
void copyShownValues(Change& kept, const Change& change);
// The rows kept, newest first.
template <class Visit>
void forEachNewestFirst(const History& history, Visit visit)
{
    const size_t count = history.rows.size();
    for (size_t back = 0; back < count; ++back)
        visit(history.rows[(history.oldest + count - 1 - back) % count]);
}

// What a contact's section is made of.
struct ContactSection {
    TimelineTrack timeline;
    std::unique_ptr<WeekHours> week;   // when it can have a chart
    History history;
};
// Asks for the history's row the change takes once it is walked (in a
// full ring, the oldest) to be read into the cache meanwhile: a change
// waits a little before it is walked, and a ring's rows lie far apart.
inline void prefetchHistoryRow(const ContactSection& section)
{
    const History& history = section.history;
    if (history.limit == 0 || history.rows.size() != history.limit)
        return;
    const char* row = reinterpret_cast<const char*>(&history.rows[history.oldest]);
    for (size_t at = 0; at < sizeof(HistoryRow); at += 64)
        __builtin_prefetch(row + at, 1);
}

// The memory a section takes, about.
inline size_t sectionBytes(const ContactSection& section)
{
    return sizeof(ContactSection) + section.timeline.bytes + section.history.bytes +
           (section.week ? sizeof(WeekHours) : 0);
}
// What the report says of itself.
struct ReportHead {
    std::string archive;   // the archive's path, as the user knows it
    Period period;
    bool timeline = false;   // any known time in the period
    size_t contacts = 0;
    uint64_t changes = 0;    // rows read
    bool collapsed = false;
    size_t historyLimit = 0;   // 0: every row
    DurationRules rules;
};

// A span of the contact's walk, into its timeline and its hours of the week.
void sectionSpan(ContactSection& section, const TimelineFrame& frame, LocalCalendar& calendar,
                 const StatusSpan& span);

}  // namespace trail
