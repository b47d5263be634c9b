// The HTML report: one self-contained file (styles inline, charts as inline
// SVG, no script, no font or image from elsewhere) written as a stream, so
// that only per-contact totals and one contact's changes at a time are
// needed:
//
//   writeReportStart, writeOverview,
//   for each contact: writeContactStart, the timeline (beginTimeline,
//     timelineChange for each change in date order, endTimeline),
//     writeWeekChart, the history (beginHistory, writeHistoryRow for each
//     change or run newest first, endHistory), writeContactEnd;
//   writeReportEnd.
//
// Every text from the archive, the contacts file or the command line goes
// through writeHtmlText.
#pragma once

#include "trail/core/change.h"
#include "trail/core/contacts.h"
#include "trail/report/calendar.h"
#include "trail/report/collapse.h"
#include "trail/report/durations.h"
#include "trail/report/report_data.h"
#include "trail/report/statistics.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace trail {

struct ReportHead {
    std::string archive;   // the archive's path, as the user knows it
    Period period;
    uint64_t changes = 0;  // rows read
    bool collapsed = false;
    DurationRules rules;
};

void writeReportStart(std::ostream& out, const ReportHead& head, size_t contacts);
void writeOverview(std::ostream& out, const std::vector<ContactReport>& contacts,
                   const Period& period);
// The section's heading and statistics; index is the contact's place in
// the overview (its anchor).
void writeContactStart(std::ostream& out, size_t index, const ContactReport& contact,
                       const Period& period);

// One contact's timeline: a band per local day from its first day with
// known time to its last, each coloured by status with unknown time
// hatched; days without any known time in between are one line of text.
struct TimelineState {
    const MessengerSessions* sessions = nullptr;
    LocalCalendar* days = nullptr;
    Period period;
    ContactWalk walk;
    // The hours of the week, counted from the same spans when given.
    WeekHours* week = nullptr;

    struct Piece {
        double start, end;
        int slot;   // -1: unknown
        std::string description;
    };
    bool inDay = false;
    double dayStart = 0, dayEnd = 0;
    const LocalMoment* date = nullptr;   // the day's
    std::vector<Piece> day;
    bool anyBand = false;
    uint64_t gapDays = 0;   // days without known time since the last band
    uint64_t bands = 0;
};
void beginTimeline(std::ostream& out, TimelineState& timeline, const MessengerSessions& sessions,
                   const Period& period, LocalCalendar& days);
void timelineChange(std::ostream& out, TimelineState& timeline, const Change& change);
void endTimeline(std::ostream& out, TimelineState& timeline);

// When the contact is available: the share of the known time of each hour
// of the week (Monday first, local time).
void writeWeekChart(std::ostream& out, const WeekHours& week);

void beginHistory(std::ostream& out, bool collapsed);
void writeHistoryRow(std::ostream& out, const Change& change);
void writeHistoryRow(std::ostream& out, const RepeatGroup& run);
void endHistory(std::ostream& out);

void writeContactEnd(std::ostream& out);
void writeReportEnd(std::ostream& out);

}  // namespace trail
