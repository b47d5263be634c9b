// The passes over the archive behind `trail stats` and `trail report`: the
// messenger's sessions from every change, then each contact's time over
// the period. Only per-contact totals stay in memory.
#pragma once

#include "trail/core/archive_reader.h"
#include "trail/core/contacts.h"
#include "trail/report/durations.h"
#include "trail/report/report_html.h"

#include "host/support/contacts_file.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trail {

// What `trail stats` and `trail report` are asked for.
struct TimeQuestion {
    std::optional<int64_t> since;   // the period: from since up to until,
    std::optional<int64_t> until;   // by default where the messenger is known to run (knownSpan)
    std::optional<std::string> contactId;   // only this contact
    DurationRules rules;
};

// Reports a pass's share of the work: pass (from 0) of passes, and the
// share of it done.
using PassProgress = std::function<void(int pass, int passes, double share)>;

MessengerSessions scanSessions(const Database& database, const Snapshot& snapshot,
                               const DurationRules& rules, const std::function<void(double)>& progress);

Period periodOf(const TimeQuestion& question, const MessengerSessions& sessions);

// Every contact (or the asked one) with its time over the period: those
// with a display name first, each group by the name shown as the page
// sorts it (case and diacritics ignored). Two passes: the summaries, then
// the time.
std::vector<ContactReport> reportContacts(const Database& database, const Snapshot& snapshot,
                                          const std::vector<host_support::Contact>& known,
                                          const TimeQuestion& question,
                                          const MessengerSessions& sessions, const Period& period,
                                          const std::function<void(double)>& summaryProgress,
                                          const std::function<void(double)>& timeProgress);

// The name a contact goes by: its display name, else its id.
std::string shownName(const ContactSummary& summary);

// `trail stats`: per contact the time in each status, unknown time apart,
// changes a day, and the share of the known time available.
void writeStats(std::ostream& out, const std::vector<ContactReport>& contacts, const Period& period);

}  // namespace trail
