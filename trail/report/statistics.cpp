#include "trail/report/statistics.h"

#include "trail/core/text_match.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace trail {

FirstPass readSessions(const Database& database, const Snapshot& snapshot, const DurationRules& rules,
                       bool summaries, const std::function<void(double)>& progress)
{
    SessionScan scan;
    scan.rules = rules;
    SummaryCount count;
    ReadRequest request;
    request.snapshot = snapshot;
    readChanges(
        database, request,
        [&](const Change& change) {
            scanChange(scan, change.seconds, contactKey(change.contactId, change.network, change.sid));
            if (summaries)
                countChange(count, change);
        },
        progress);
    return {std::move(scan.sessions), takeSummaries(count)};
}

Period periodOf(const TimeQuestion& question, const MessengerSessions& sessions)
{
    const TimeRange known = knownSpan(sessions);
    Period period;
    period.start = question.since ? static_cast<double>(*question.since) : known.start;
    period.end = question.until ? static_cast<double>(*question.until) : known.end;
    if (question.since)
        period.changesFrom = static_cast<double>(*question.since);
    if (question.until)
        period.changesUntil = static_cast<double>(*question.until);   // the first moment after
    if (period.end < period.start)
        period.end = period.start;
    return period;
}

std::vector<ContactReport> reportContacts(std::vector<ContactSummary> summaries,
                                          const std::vector<host_support::Contact>& known,
                                          const TimeQuestion& question)
{
    addDisplayNames(summaries, known);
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
        std::wstring key = foldForSearch(shownName(summary));
        const bool unnamed = summary.displayName.empty();
        named.push_back({unnamed, std::move(key), std::move(summary)});
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return std::tie(a.unnamed, a.key) < std::tie(b.unnamed, b.key);
    });

    std::vector<ContactReport> contacts(named.size());
    for (size_t i = 0; i < named.size(); ++i)
        contacts[i].summary = std::move(named[i].summary);
    return contacts;
}

ContactIndex indexOf(const std::vector<ContactReport>& contacts)
{
    ContactIndex index;
    for (size_t i = 0; i < contacts.size(); ++i) {
        const ContactSummary& summary = contacts[i].summary;
        index[ContactIndex::key_type(summary.contactId, summary.network, summary.sid)] = i;
    }
    return index;
}

void countContactTime(const Database& database, const Snapshot& snapshot, const TimeQuestion& question,
                      const MessengerSessions& sessions, const Period& period,
                      std::vector<ContactReport>& contacts,
                      const std::function<void(const Change&)>& alsoVisit,
                      const std::function<void(double)>& progress)
{
    const ContactIndex index = indexOf(contacts);
    std::vector<ContactWalk> walks(contacts.size());
    ReadRequest request;
    request.snapshot = snapshot;
    if (!alsoVisit)
        request.contactId = question.contactId;
    readChanges(
        database, request,
        [&](const Change& change) {
            const auto found = index.find(contactOf(change));
            if (found != index.end()) {
                ContactTime& time = contacts[found->second].time;
                if (walkChange(walks[found->second], sessions, period, change.seconds,
                               change.statusCode, change.description,
                               [&](const StatusSpan& span) { countSpan(time, span); }))
                    noteChange(time, period, change.seconds, change.statusCode);
            }
            if (alsoVisit)
                alsoVisit(change);
        },
        progress);
    for (size_t i = 0; i < contacts.size(); ++i) {
        ContactTime& time = contacts[i].time;
        finishWalk(walks[i], sessions, period, [&](const StatusSpan& span) { countSpan(time, span); });
    }
}

std::string shownName(const ContactSummary& summary)
{
    if (!summary.displayName.empty())
        return summary.displayName;
    return summary.contactId.empty() ? "(no contact id)" : summary.contactId;
}

}  // namespace trail
