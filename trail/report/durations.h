// Honest durations. The archive holds a contact's changes only while the
// messenger ran, and nothing in it says when the messenger stopped. Time is
// therefore counted in a status only where the archive shows that the
// messenger ran; everywhere else it is unknown:
//
// - The messenger is taken as running from one change in the archive (of
//   any contact) to the next, unless the two are more than `gapSeconds`
//   apart (default 12 hours): a running messenger with a contact list sees
//   someone change within hours, so a longer silence of the whole archive
//   means it was closed (overnight, most often), not that every contact
//   held still.
// - A login burst, `burstContacts` or more different contacts (default 5)
//   changing within `burstSeconds` (default 30 s), is the messenger
//   connecting and reporting everyone's status at once: the time from the
//   last change before the burst to the burst's last change is unknown,
//   however short (until its report in the burst, a contact's status is
//   the one from before the messenger connected).
// - Before a contact's first change and after the archive's last change
//   nothing is known of the contact either.
// - A change dated after `notAfter` (the commands: a day after now) cannot
//   be the plug-in's, which records the moment of the change, and takes no
//   part: one row from the far future would otherwise end every later
//   silence.
//
// Two passes over the archive's changes in date order:
// the first (scanChange) finds the bursts and the unknown spans of the
// whole archive, the second walks each contact's time (walkChange): the
// spans of its statuses and of unknown time, which every count of time is
// made of. Changes whose time the local calendar cannot represent take no
// part.
#pragma once

#include "trail/core/change.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

struct DurationRules {
    double gapSeconds = 12 * 3600.0;
    int burstContacts = 5;
    double burstSeconds = 30;
    double notAfter = std::numeric_limits<double>::infinity();
};

struct TimeRange {
    double start = 0;
    double end = 0;
};

// What the first pass learns. The messenger is known to run between
// `first` and `last`, the archive's earliest and latest changes, outside
// the `unknown` spans (sorted, disjoint, each [start, end)). Login bursts
// are sorted spans from their first to their last change, both included.
struct MessengerSessions {
    double notAfter = std::numeric_limits<double>::infinity();
    bool any = false;
    double first = 0;
    double last = 0;
    std::vector<TimeRange> unknown;
    std::vector<TimeRange> bursts;
};

// The sessions from every change of the archive in date order, each
// contact told apart by a number (ContactNumbers).
struct SessionScan {
    DurationRules rules;
    MessengerSessions sessions;
    // The last `burstSeconds` of changes, and how many each contact has in it.
    struct WindowEntry {
        double time;
        size_t contact;
    };
    std::deque<WindowEntry> window;
    std::vector<int> windowCounts;   // by contact
    int windowContacts = 0;          // the contacts with a change in the window
    bool anyBeforeWindow = false;
    double lastBeforeWindow = 0;     // the latest change that left the window
    std::map<std::string, size_t> named;   // the numbers of contacts given by name
};

void scanChange(SessionScan& scan, double time, size_t contact);
// The same of a change as the reader gives it (isRepresentableTime of a change).
void scanChange(SessionScan& scan, const Change& change, size_t contact);
// The same for a contact named by any text.
void scanChange(SessionScan& scan, double time, const std::string& contact);

// The earliest moment that the unknown spans of a scan can still change
// at: of the changes after it, none can make any time before it unknown,
// nor move the start or the end of knownSpan before it. A change up to it
// can be walked (walkChange) before the scan has ended.
double settledUntil(const SessionScan& scan);

// Whether a change at `time` takes part in durations: representable by the
// local calendar and not after the rules' latest moment.
bool takesPart(const MessengerSessions& sessions, double time);
bool takesPart(const MessengerSessions& sessions, const Change& change);

// The span where the messenger is known to run, from the start of its first
// known stretch to the end of its last: the archive's first to last change
// without a lone change far before or after the rest. Empty (start = end)
// when nothing is known.
TimeRange knownSpan(const MessengerSessions& sessions);

bool inLoginBurst(const MessengerSessions& sessions, double time);

// Calls visit(start, end, known) for the consecutive pieces of
// [start, end): known where the messenger ran, unknown elsewhere.
template <class Visit>
void forEachPiece(const MessengerSessions& sessions, double start, double end, Visit visit);

// ---------------------------------------------------------------------------
// The second pass: one contact's time over a period.

inline constexpr int statusSlots = 16;   // statuses by the code's low four bits
// Statuses 1 to 5 are available; 6 (invisible) and 7 (offline) are not.
inline bool isAvailableSlot(int slot) { return slot >= 1 && slot <= 5; }

// A period: the time counted, and the changes that are its own. Without
// --since and --until it is the whole archive: every change of it counts
// (a change is the messenger running, also one far from the rest), and its
// time runs where the messenger is known to run (knownSpan), since outside
// nothing is known. --since and --until bound both.
struct Period {
    double start = 0;   // time counts within [start, end)
    double end = 0;
    double changesFrom = -std::numeric_limits<double>::infinity();   // the changes
    double changesUntil = std::numeric_limits<double>::infinity();   // within [from, until)
};

inline bool holdsChange(const Period& period, double time)
{
    return time >= period.changesFrom && time < period.changesUntil;
}
// Without --since and --until.
inline bool isWholeArchive(const Period& period)
{
    return !(period.changesFrom > -std::numeric_limits<double>::infinity()) &&
           !(period.changesUntil < std::numeric_limits<double>::infinity());
}

// The walker of a contact's time: its changes in date order become
// consecutive spans that cover the period, each either in the status of
// the contact's latest change or unknown, as the rules above say. Every
// count of a contact's time (stats, last seen, the report's statistics,
// timeline and week chart) is made of these spans and nothing else.
inline constexpr int unknownSlot = -1;

struct StatusSpan {
    double start = 0;
    double end = 0;
    int slot = unknownSlot;         // the status by the code's low four bits, or unknownSlot
    // Which of the contact's statuses: one more at each change of the
    // status or the description (a status reported again is the same).
    uint32_t serial = 0;
    std::string_view description;   // the status's; empty where unknown
};

// The contact's status now, and since when.
struct ContactWalk {
    bool started = false;   // a change has been walked
    double since = 0;
    int slot = 0;
    uint32_t serial = 0;
    std::string description;
};

// A change of the contact, in date order (as every command reads them):
// visit(const StatusSpan&) gets the spans up to it. False, and nothing
// walked, for a change that takes no part (takesPart).
template <class Visit>
bool walkChange(ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                double time, int32_t statusCode, std::string_view description, Visit visit);
// The same for a change known to take part.
template <class Visit>
void walkTakingPart(ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                    double time, int32_t statusCode, std::string_view description, Visit visit);
// The spans from the contact's last change (or the period's start, when
// it had none) to the period's end; once, after its last change.
template <class Visit>
void finishWalk(const ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                Visit visit);

// A contact's time in each status over a period, counted from its walk.
struct ContactTime {
    double seconds[statusSlots] = {};   // known time in each status
    double unknownSeconds = 0;
    uint64_t changes = 0;               // the period's changes
    // "Last seen online": the end of the contact's last known time in
    // an available status within the period, or the moment of its last
    // change of the period to one, if later (a change is the messenger
    // running and seeing the contact, also at the archive's end, before a
    // silence or far from every other change).
    bool availableSeen = false;
    double lastAvailable = 0;
};

// A change that takes part, by itself: one of the period's changes, and,
// to an available status, a moment the contact was seen online.
void noteChange(ContactTime& contact, const Period& period, double time, int32_t statusCode);
// A span of the contact's walk.
void countSpan(ContactTime& contact, const StatusSpan& span);

double knownSeconds(const ContactTime& contact);
double availableSeconds(const ContactTime& contact);

// ---------------------------------------------------------------------------

template <class Visit>
void forEachPiece(const MessengerSessions& sessions, double start, double end, Visit visit)
{
    if (!(start < end))
        return;
    // Pieces of the same kind that meet are handed over as one.
    bool pending = false;
    double pendingStart = 0, pendingEnd = 0;
    bool pendingKnown = false;
    auto piece = [&](double from, double to, bool known) {
        if (!(from < to))
            return;
        if (pending && pendingKnown == known && pendingEnd == from) {
            pendingEnd = to;
            return;
        }
        if (pending)
            visit(pendingStart, pendingEnd, pendingKnown);
        pending = true;
        pendingStart = from;
        pendingEnd = to;
        pendingKnown = known;
    };

    if (!sessions.any) {
        visit(start, end, false);
        return;
    }
    piece(start, std::min(end, sessions.first), false);
    const double from = std::max(start, sessions.first);
    const double to = std::min(end, sessions.last);
    if (from < to) {
        // The first unknown span that ends after `from`.
        size_t lo = 0, hi = sessions.unknown.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (sessions.unknown[mid].end <= from)
                lo = mid + 1;
            else
                hi = mid;
        }
        double at = from;
        for (size_t i = lo; i < sessions.unknown.size() && sessions.unknown[i].start < to; ++i) {
            const TimeRange& span = sessions.unknown[i];
            piece(at, std::max(at, span.start), true);
            at = std::max(at, span.start);
            piece(at, std::min(to, span.end), false);
            at = std::min(to, span.end);
        }
        piece(at, to, true);
    }
    piece(std::max(start, sessions.last), end, false);
    if (pending)
        visit(pendingStart, pendingEnd, pendingKnown);
}

namespace walk_detail {

// [start, end) in one status of the contact (or unknown), within the
// period, known only where the messenger ran.
template <class Visit>
void walkSpan(const MessengerSessions& sessions, const Period& period, double start, double end,
              int slot, uint32_t serial, std::string_view description, Visit& visit)
{
    start = std::max(start, period.start);
    end = std::min(end, period.end);
    if (!(start < end))
        return;
    if (slot == unknownSlot) {
        visit(StatusSpan{start, end, unknownSlot, 0, {}});
        return;
    }
    forEachPiece(sessions, start, end, [&](double from, double to, bool known) {
        if (known)
            visit(StatusSpan{from, to, slot, serial, description});
        else
            visit(StatusSpan{from, to, unknownSlot, 0, {}});
    });
}

}  // namespace walk_detail

template <class Visit>
void walkTakingPart(ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                    double time, int32_t statusCode, std::string_view description, Visit visit)
{
    if (walk.started) {
        // A change recorded out of order counts from the one before it.
        time = std::max(time, walk.since);
        walk_detail::walkSpan(sessions, period, walk.since, time, walk.slot, walk.serial,
                              walk.description, visit);
    } else {
        // Before its first change nothing is known of the contact.
        walk_detail::walkSpan(sessions, period, period.start, time, unknownSlot, 0, {}, visit);
    }
    const int slot = statusSlot(statusCode);
    if (!walk.started || slot != walk.slot || description != walk.description) {
        ++walk.serial;
        walk.slot = slot;
        walk.description.assign(description.data(), description.size());
    }
    walk.started = true;
    walk.since = time;
}

template <class Visit>
bool walkChange(ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                double time, int32_t statusCode, std::string_view description, Visit visit)
{
    if (!takesPart(sessions, time))
        return false;
    walkTakingPart(walk, sessions, period, time, statusCode, description, visit);
    return true;
}

template <class Visit>
void finishWalk(const ContactWalk& walk, const MessengerSessions& sessions, const Period& period,
                Visit visit)
{
    if (walk.started)
        walk_detail::walkSpan(sessions, period, walk.since, period.end, walk.slot, walk.serial,
                              walk.description, visit);
    else
        walk_detail::walkSpan(sessions, period, period.start, period.end, unknownSlot, 0, {},
                              visit);
}

}  // namespace trail
