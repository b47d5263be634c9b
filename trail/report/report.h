// `trail report`: the whole HTML report of an archive, streamed.
//
// One pass over the archive in date order, in short statements: the
// messenger's sessions, the contacts' summaries, every contact's time (its
// statistics) and the contacts' sections' data (report_data.h: timeline,
// hours of the week, newest history rows), each change walked once the
// sessions around it are settled; then the head, the table of every
// contact and the sections. The data of a section is bounded by the period
// and the history's limit, whatever the changes, and a pass keeps it
// within `sectionBudget`. Further passes make the sections the first could
// not: where they outgrow the budget (a few hundred contacts fit in one
// many times over; 100,000 contacts of a change each about once), a pass
// for as many contacts as fit; where the timeline's days turn out other
// than those of the archive's latest change, in whose frame the first pass
// draws (the messenger's last stretch too short to know, a change dated
// ahead), the same. Only with the history's limit lifted can one contact's
// data outgrow the budget alone: then its history is read, newest first,
// as it is written.
//
// Memory stays within the budget and the per-contact totals however large
// the archive.
#pragma once

#include "trail/report/report_data.h"
#include "trail/report/statistics.h"
#include "trail/words/language.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace trail {

// The newest rows of each contact's history in the report, by default.
inline constexpr size_t defaultHistoryRows = 20;

struct ReportRequest {
    std::string archiveName;   // as the report's head shows it
    TimeQuestion question;
    bool collapse = false;
    size_t historyRows = defaultHistoryRows;   // 0: every row
    Language language = Language::english;
    size_t sectionBudget = size_t{64} << 20;   // bytes of sections' data a pass may keep
    // The most changes the first pass keeps waiting for the sessions around
    // them to settle (3 MB of them, 4 MB while an eighth as many wait whole
    // for the sections): a login burst keeps a change of each contact
    // waiting, an ordinary stretch a burst window's. Beyond (an archive of
    // changes so close that it is one burst from end to end), the sections
    // and then the contacts' time are left to further passes.
    size_t mostWaiting = mostChangesWaiting;
};

// A section's history rows, newest first, handed to visit; returns how
// many rows of the period are left out.
using HistoryRows = std::function<uint64_t(const std::function<void(const HistoryRow&)>& visit)>;

// The report's data as the passes make it, handed on in order: the head
// with every contact (and which have a section), then each section.
struct ReportParts {
    std::function<void(const ReportHead& head, const std::vector<ContactReport>& contacts,
                       const std::vector<bool>& sectioned)>
        start;
    std::function<void(size_t index, const ContactReport& contact, const ContactSection& section,
                       const HistoryRows& history)>
        section;
    std::function<void()> end;
    // Where given (and each history has its limit), the sections are
    // written ahead, a few at once, each on a thread of its own:
    // sectionText writes one into a string and may run on any thread,
    // beside others; placeText then takes the texts in order, on the
    // caller's thread. A section whose history is read as it is written
    // (streamed) goes through `section`.
    std::function<void(size_t index, const ContactReport& contact, const ContactSection& section,
                       const HistoryRows& history, std::string& text)>
        sectionText;
    std::function<void(size_t index, const std::string& text)> placeText;
};

// progress, when given, is called with the share of the work done (0 to 1,
// never less than before).
void makeReport(const Database& database, const Snapshot& snapshot,
                const std::vector<host_support::Contact>& known, const ReportRequest& request,
                const ReportParts& parts, const std::function<void(double)>& progress);

// The report in HTML (report_html.h).
void writeReport(std::ostream& out, const Database& database, const Snapshot& snapshot,
                 const std::vector<host_support::Contact>& known, const ReportRequest& request,
                 const std::function<void(double)>& progress);

// The command that lists every row of a contact's history of the report,
// "trail history 4213377 --collapse --since ..." (the archive's options
// left to the reader).
std::string historyCommand(const ContactSummary& contact, const ReportRequest& request);

}  // namespace trail
