/*
 * Reads an archive's changes to find the messenger's sessions, totals each contact's time over the
 * period asked for, and puts contacts in display order. The main pass numbers the contacts, feeds
 * each change to the summary count and the session scan, and queues those that take part until the
 * scan has settled their time. If the queue fills up, a second read of the same snapshot does the
 * walking instead. Period bounds come from the question where given, otherwise from the span the
 * sessions cover, so a default end is final only when the read is over.
 */
#include "trail/report/statistics.h"

#include "trail/core/text_match.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace trail {

MessengerSessions readSessions(const Database& database, const Snapshot& snapshot,
                               const DurationRules& rules)
{
    SessionScan scan;
    scan.rules = rules;
    ContactNumbers numbers;
    ReadRequest request;
    request.snapshot = snapshot;
    readChanges(database, request,
                [&](const Change& change) { scanChange(scan, change, numbers.numberOf(change)); });
    // Moved explicitly: a member of a local is not moved by a plain return, so the sessions would
    // be copied.
    return std::move(scan.sessions);
}

CountedTime countInOnePass(const Database& database, const Snapshot& snapshot,
                           const TimeQuestion& question, const std::function<void(double)>& progress,
                           size_t mostWaiting)
{
    SessionScan scan;
    scan.rules = question.rules;
    const MessengerSessions& sessions = scan.sessions;
    SummaryCount count;
    ContactNumbers numbers;
    std::vector<ContactWalk> walks;
    std::vector<ContactTime> times;
    ReadingPeriod reading = readingPeriod(question, sessions);
    // A reference, so that the walks see the start that settleStart writes during the read and the
    // bounds set after it.
    Period& period = reading.period;

    // The changes that take part wait here until the scan has settled
    // their time: a burst window's length, mostly. Their descriptions are
    // not kept: a count of time is made of the spans' lengths and statuses
    // alone.
    struct Waiting {
        size_t contact;
        double seconds;
        int32_t statusCode;
    };
    WaitingQueue<Waiting> waiting;
    const auto walk = [&](const Waiting& change) {
        ContactTime& time = times[change.contact];
        walkTakingPart(walks[change.contact], sessions, period, change.seconds, change.statusCode,
                       {}, [&](const StatusSpan& span) { countSpan(time, span); });
        noteChange(time, period, change.seconds, change.statusCode);
    };
    const auto walkSettled = [&] {
        const double settled = settledUntil(scan);
        if (!settleStart(reading, question, sessions, settled))
            return;
        // The queue is in date order, so the first change past the settled moment ends the run.
        // With settled at 100 and changes waiting at 90, 100 and 105, the first two are walked and
        // 105 stays.
        for (; !waiting.empty() && waiting.front().seconds <= settled; waiting.pop())
            walk(waiting.front());
        waiting.compact();
    };
    // Where the sessions take too long to settle (an archive of changes so
    // close together that it is one login burst from end to end), nothing
    // is walked: a second pass walks every change in the sessions found.
    bool walking = true;
    ReadRequest request;
    request.snapshot = snapshot;
    readChanges(
        database, request,
        [&](const Change& change) {
            const size_t number = numbers.numberOf(change);
            // Counting and scanning come before the filter and go on after walking is given up:
            // the summaries and the sessions need every change, whether or not its time is
            // counted.
            countChange(count, number, change);
            scanChange(scan, change, number);
            // Grown before the filter, so that a contact none of whose changes take part still has
            // an entry; the reordering at the end looks up a time for every number.
            if (number >= walks.size()) {
                walks.resize(number + 1);
                times.resize(number + 1);
            }
            if (!walking || !takesPart(sessions, change))
                return;
            // Checked before the push, so the queue never exceeds the limit: with mostWaiting 2, a
            // third change arriving while two wait drops the queue and leaves the walking to the
            // second pass.
            if (waiting.size() >= mostWaiting) {
                walking = false;
                waiting = WaitingQueue<Waiting>{};
                return;
            }
            waiting.push() = {number, change.seconds, change.statusCode};
            walkSettled();
        },
        progress);

    CountedTime counted;
    counted.period = periodOf(question, sessions);
    // Only the bounds are replaced. Without until, the end was infinite during the read, and
    // finishWalk needs the real one to close each contact's last span.
    period.start = counted.period.start;
    period.end = counted.period.end;
    if (walking) {
        for (; !waiting.empty(); waiting.pop())
            walk(waiting.front());
    } else {
        // Changes walked before the queue filled up would count twice, so the totals start again
        // from zero. The contact numbers are kept, as the summaries are counted under them.
        walks.assign(walks.size(), ContactWalk{});
        times.assign(times.size(), ContactTime{});
        readChanges(database, request, [&](const Change& change) {
            if (takesPart(sessions, change))
                walk({numbers.numberOf(change), change.seconds, change.statusCode});
        });
    }
    for (size_t i = 0; i < walks.size(); ++i)
        finishWalk(walks[i], sessions, period,
                   [&](const StatusSpan& span) { countSpan(times[i], span); });
    // The times in the summaries' order.
    std::vector<ContactKey> keys;
    for (size_t i = 0; i < numbers.size(); ++i)
        keys.push_back(numbers.key(i));
    // Numbers follow the reading, summaries follow ContactKey. If B was numbered 0 and A 1, order
    // becomes 1, 0 and times[1] goes out first, beside A's summary.
    std::vector<size_t> order(numbers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    counted.summaries = takeSummaries(count);
    for (const size_t number : order)
        counted.times.push_back(times[number]);
    counted.sessions = scan.sessions;
    return counted;
}

ReadingPeriod readingPeriod(const TimeQuestion& question, const MessengerSessions& sessions)
{
    ReadingPeriod reading;
    reading.period = periodOf(question, sessions);
    if (!question.until)
        reading.period.end = std::numeric_limits<double>::infinity();
    reading.started = static_cast<bool>(question.since);
    return reading;
}

bool settleStart(ReadingPeriod& reading, const TimeQuestion& question,
                 const MessengerSessions& sessions, double settled)
{
    // Acts at most once, since started then stays true; with since given, it was true from the
    // beginning and the start is left alone.
    if (!reading.started && sessions.any && settled > sessions.first) {
        // knownSpan's start can no longer move.
        reading.period.start = periodOf(question, sessions).start;
        reading.started = true;
    }
    return reading.started;
}

Period periodOf(const TimeQuestion& question, const MessengerSessions& sessions)
{
    return periodOf(question, knownSpan(sessions));
}

Period periodOf(const TimeQuestion& question, const TimeRange& known)
{
    Period period;
    period.start = question.since ? static_cast<double>(*question.since) : known.start;
    period.end = question.until ? static_cast<double>(*question.until) : known.end;
    if (question.since)
        period.changesFrom = static_cast<double>(*question.since);
    if (question.until)
        period.changesUntil = static_cast<double>(*question.until);   // the first moment after
    // A period asked for outside the known span becomes empty, not negative: since 200 with a
    // known end of 100 gives 200 to 200.
    if (period.end < period.start)
        period.end = period.start;
    return period;
}

std::vector<ContactReport> reportContacts(std::vector<ContactSummary> summaries,
                                          const std::vector<host_support::Contact>& known,
                                          const TimeQuestion& question)
{
    addDisplayNames(summaries, known);
    // One id may occur under several networks or sids; all of those summaries stay.
    if (question.contactId)
        summaries.erase(std::remove_if(summaries.begin(), summaries.end(),
                                       [&](const ContactSummary& summary) {
                                           return summary.contactId != *question.contactId;
                                       }),
                        summaries.end());

    // The contacts file's contacts first, then the others; each by the name
    // shown, case and diacritics ignored, as the page sorts its tree.
    struct Named {
        bool unnamed;
        std::wstring key;
        ContactSummary summary;
    };
    std::vector<Named> named;
    named.reserve(summaries.size());
    for (ContactSummary& summary : summaries) {
        // The key and the flag are taken before the summary is moved from on the push below.
        std::wstring key = foldForSearch(shownName(summary));
        const bool unnamed = summary.displayName.empty();
        named.push_back({unnamed, std::move(key), std::move(summary)});
    }
    // False sorts before true, which puts named contacts first. Being stable, the sort leaves
    // contacts with equal keys in the order of the summaries.
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return std::tie(a.unnamed, a.key) < std::tie(b.unnamed, b.key);
    });

    std::vector<ContactReport> contacts(named.size());
    for (size_t i = 0; i < named.size(); ++i)
        contacts[i].summary = std::move(named[i].summary);
    return contacts;
}

ContactNumbers numbersOf(const std::vector<ContactReport>& contacts)
{
    ContactNumbers numbers;
    for (const ContactReport& contact : contacts) {
        const ContactSummary& summary = contact.summary;
        // Called only to register the contact; list order decides the numbers, so the list must
        // not be reordered while they are in use.
        numbers.numberOf(summary.contactId, summary.network, summary.sid);
    }
    return numbers;
}

std::string shownName(const ContactSummary& summary)
{
    if (!summary.displayName.empty())
        return summary.displayName;
    return summary.contactId.empty() ? "(no contact id)" : summary.contactId;
}

}  // namespace trail
