// The passes over the archive behind `trail stats` and `trail report`: the
// messenger's sessions from every change, and each contact's time over
// the period, in one pass or in two. Only per-contact totals stay in memory.
#pragma once

#include "trail/core/archive_reader.h"
#include "trail/core/contacts.h"
#include "trail/report/durations.h"

#include "common/contacts_file.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace trail {

// A contact of stats and of the report: its summary, and its time over
// the period.
struct ContactReport {
    ContactSummary summary;
    ContactTime time;
};

// What `trail stats` and `trail report` are asked for.
struct TimeQuestion {
    std::optional<int64_t> since;   // the period: from since up to until,
    std::optional<int64_t> until;   // by default where the messenger is known to run (knownSpan)
    std::optional<std::string> contactId;   // only this contact
    DurationRules rules;
};

// The messenger's sessions from every change: a pass of their own, for a
// command that needs them before it reads (history and export with
// --collapse, for the login bursts).
MessengerSessions readSessions(const Database& database, const Snapshot& snapshot,
                               const DurationRules& rules);

// The period of a pass that walks changes while it reads them: its start
// once knownSpan's can no longer move, its end beyond every change walked
// (periodOf's end is never before one); periodOf's at the pass's end.
struct ReadingPeriod {
    Period period;
    bool started = false;   // the start is settled: changes may be walked
};
ReadingPeriod readingPeriod(const TimeQuestion& question, const MessengerSessions& sessions);
// The start settled where the sessions are settled until `settled`
// (settledUntil); whether it is.
bool settleStart(ReadingPeriod& reading, const TimeQuestion& question,
                 const MessengerSessions& sessions, double settled);

// Changes waiting for the sessions around them to settle, in date order:
// [next, used) of entries used again.
template <class Entry>
struct WaitingQueue {
    std::vector<Entry> entries;
    size_t next = 0;
    size_t used = 0;

    Entry& push()
    {
        if (used == entries.size())
            entries.emplace_back();
        return entries[used++];
    }
    bool empty() const { return next == used; }
    size_t size() const { return used - next; }
    Entry& front() { return entries[next]; }
    void pop() { ++next; }
    // After a run of pops, the entries left move to the front, each
    // exchanged with one popped (whose memory they use again then): as
    // many exchanges as entries left.
    void compact()
    {
        if (next == used) {
            next = used = 0;
        } else if (next > 1024) {
            for (size_t from = next, to = 0; from < used; ++from, ++to)
                std::swap(entries[to], entries[from]);
            used -= next;
            next = 0;
        }
    }
};

// The summaries and each contact's time over the period, in one pass: a
// change is walked as soon as the sessions can no longer change around it
// (settledUntil), mostly a burst window after it, so that the changes
// waiting stay few.
struct CountedTime {
    MessengerSessions sessions;
    Period period;
    std::vector<ContactSummary> summaries;   // ordered by ContactKey
    std::vector<ContactTime> times;          // the summaries' own
};
//
// The changes waiting are at most mostWaiting (3 MB of them by default): a
// login burst keeps a change of each contact waiting, an ordinary stretch
// a burst window's. Beyond (an archive of changes so close that it is one
// burst from end to end), a second pass walks every change in the
// sessions the first one found.
inline constexpr size_t mostChangesWaiting = size_t{1} << 17;
CountedTime countInOnePass(const Database& database, const Snapshot& snapshot,
                           const TimeQuestion& question, const std::function<void(double)>& progress,
                           size_t mostWaiting = mostChangesWaiting);

// The period asked for; by default where the messenger is known to run
// (knownSpan).
Period periodOf(const TimeQuestion& question, const MessengerSessions& sessions);
// The same where the messenger is known to run over `known`.
Period periodOf(const TimeQuestion& question, const TimeRange& known);

// The contacts of the summaries (or the asked one), to be counted: those
// with a display name first, each group by the name shown as the page
// sorts it (case and diacritics ignored).
std::vector<ContactReport> reportContacts(std::vector<ContactSummary> summaries,
                                          const std::vector<host_support::Contact>& known,
                                          const TimeQuestion& question);

// The contacts numbered by their places: a change's contact's number is
// its place, or size() or more for a contact not among them.
ContactNumbers numbersOf(const std::vector<ContactReport>& contacts);

// The name a contact goes by: its display name, else its id.
std::string shownName(const ContactSummary& summary);

}  // namespace trail
