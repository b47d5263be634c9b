// The HTML report: one self-contained file (its styles inside, no script,
// no font or image from elsewhere), rendered from the report's data
// (report_data.h) as a stream, in the language of the words given:
//
//   writeReportStart, writeOverview,
//   for each contact with a section: writeContactStart (its heading and
//     statistics), writeTimeline, writeWeekChart, the history
//     (beginHistory, writeHistoryRow newest first, endHistory),
//     writeContactEnd; the sections in groups (beginSectionGroup,
//     endSectionGroup) of sectionsPerGroup;
//   writeReportEnd (with the legend, which stays at the window's foot).
//
// Markup is compact: short class names, the styling in one style sheet,
// end tags left out where HTML allows it, since a report holds hundreds of
// thousands of pieces and cells. Every text from the archive, the contacts
// file or the command line goes through writeHtmlText.
#pragma once

#include "trail/report/durations.h"
#include "trail/report/report_data.h"
#include "trail/report/statistics.h"
#include "trail/words/words.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace trail {

void writeReportStart(std::ostream& out, const ReportHead& head, const Words& words);
// Every contact; `sectioned` says which have a section to link to.
void writeOverview(std::ostream& out, const std::vector<ContactReport>& contacts,
                   const std::vector<bool>& sectioned, const Period& period, const Words& words);
// The section's heading and statistics; index is the contact's place in
// the overview (its anchor).
void writeContactStart(std::ostream& out, size_t index, const ContactReport& contact,
                       const Period& period, const Words& words);
void writeTimeline(std::ostream& out, const TimelineTrack& track, const Words& words);
// The chart where weekChartShown; a line where the known time has statuses
// of one kind only (never online, or always); nothing for one status.
void writeWeekChart(std::ostream& out, const WeekHours* week, const ContactTime& time,
                    const Words& words);

void beginHistory(std::ostream& out, bool collapsed, const Words& words);
void writeHistoryRow(std::ostream& out, const HistoryRow& row, bool collapsed, const Words& words);
// leftOut rows of the period not shown, which `command` lists.
void endHistory(std::ostream& out, uint64_t leftOut, const std::string& command,
                const Words& words);

void writeContactEnd(std::ostream& out);

// The browser lays out only the sections in sight, and skips a group of
// them whole while it is out of sight: parsed, 100,000 sections alone take
// it a minute.
inline constexpr size_t sectionsPerGroup = 500;
void beginSectionGroup(std::ostream& out);
void endSectionGroup(std::ostream& out);
// The legend of every colour and shade of the charts, and the end.
void writeReportEnd(std::ostream& out, const Words& words);

}  // namespace trail
