#include "trail/report/report.h"

#include "trail/core/filter.h"
#include "trail/report/collapse.h"
#include "trail/report/report_html.h"

#include <map>
#include <optional>
#include <tuple>

namespace trail {

namespace {

bool sameContact(const ContactSummary& contact, const Change& change)
{
    return change.sid == contact.sid && change.contactId == contact.contactId &&
           change.network == contact.network;
}

// The contact id to read by: a NULL id reads as empty and matches no
// "contact_id = ''", so a contact without one is found among all rows.
std::optional<std::string> readingId(const ContactSummary& contact)
{
    if (contact.contactId.empty())
        return std::nullopt;
    return contact.contactId;
}

// Contacts whose sections are written together, [first, end); a streamed
// one is alone, and its changes are read for it, not kept.
struct Batch {
    size_t first, end;
    bool streamed;
};

// The changes of a batch's contacts, kept while a pass reads the archive.
struct KeptChanges {
    ContactIndex place;   // the contact's place in the batch
    std::vector<std::vector<Change>> changes;
};

KeptChanges keptChanges(const std::vector<ContactReport>& contacts, const Batch& batch)
{
    KeptChanges kept;
    for (size_t i = batch.first; i < batch.end; ++i) {
        const ContactSummary& summary = contacts[i].summary;
        kept.place[ContactIndex::key_type(summary.contactId, summary.network, summary.sid)] =
            i - batch.first;
    }
    kept.changes.resize(batch.end - batch.first);
    return kept;
}

void keep(KeptChanges& kept, const Change& change)
{
    const auto found = kept.place.find(contactOf(change));
    if (found != kept.place.end())
        kept.changes[found->second].push_back(change);
}

// Writes one contact's section. eachChange(visit, newestFirst) hands the
// contact's changes to visit in date order or newest first.
template <class EachChange>
void writeSection(std::ostream& out, size_t index, const ContactReport& contact,
                  const MessengerSessions& sessions, const Period& period,
                  LocalCalendar& calendar, const Filter& shown, bool collapse,
                  EachChange eachChange)
{
    writeContactStart(out, index, contact, period);
    TimelineState timeline;
    beginTimeline(out, timeline, sessions, period, calendar);
    WeekHours week;
    timeline.week = &week;
    eachChange([&](const Change& change) { timelineChange(out, timeline, change); }, false);
    endTimeline(out, timeline);
    writeWeekChart(out, week);

    beginHistory(out, collapse);
    Collapser collapser;
    collapser.newestFirst = true;
    const auto writeRun = [&](const RepeatGroup& run) { writeHistoryRow(out, run); };
    eachChange(
        [&](const Change& change) {
            if (!shown.accepts(change))
                return;
            if (collapse)
                collapseChange(collapser, change, inLoginBurst(sessions, change.seconds), writeRun);
            else
                writeHistoryRow(out, change);
        },
        true);
    finishCollapse(collapser, writeRun);
    endHistory(out);
    writeContactEnd(out);
}

}  // namespace

void writeReport(std::ostream& out, const Database& database, const Snapshot& snapshot,
                 const std::vector<host_support::Contact>& known, const ReportRequest& request,
                 const PassProgress& progress)
{
    const TimeQuestion& question = request.question;
    int passes = 2;   // the sessions and summaries, the time (and the first batch)
    int pass = 0;
    const auto step = [&] {
        const int current = pass++;
        return [&progress, &passes, current](double share) {
            if (progress)
                progress(current, passes, share);
        };
    };

    FirstPass first = readSessions(database, snapshot, question.rules, true, step());
    const MessengerSessions& sessions = first.sessions;
    const Period period = periodOf(question, sessions);
    std::vector<ContactReport> contacts =
        reportContacts(std::move(first.summaries), known, question);

    // The batches: consecutive contacts of at most rowBudget changes
    // together; a bigger contact alone, streamed in two passes.
    std::vector<Batch> batches;
    for (size_t i = 0; i < contacts.size();) {
        if (contacts[i].summary.changes > request.rowBudget) {
            batches.push_back({i, i + 1, true});
            ++i;
            continue;
        }
        size_t end = i;
        int64_t rows = 0;
        while (end < contacts.size() && contacts[end].summary.changes <= request.rowBudget &&
               rows + contacts[end].summary.changes <= request.rowBudget)
            rows += contacts[end++].summary.changes;
        batches.push_back({i, end, false});
        i = end;
    }
    for (size_t i = 0; i < batches.size(); ++i)
        passes += batches[i].streamed ? 2 : i == 0 ? 0 : 1;

    // The pass that counts the time keeps the first batch's changes.
    KeptChanges kept;
    if (!batches.empty() && !batches.front().streamed)
        kept = keptChanges(contacts, batches.front());
    countContactTime(database, snapshot, question, sessions, period, contacts,
                     kept.place.empty() ? std::function<void(const Change&)>()
                                        : [&](const Change& change) { keep(kept, change); },
                     step());

    ReportHead head;
    head.archive = request.archiveName;
    head.period = period;
    head.collapsed = request.collapse;
    head.rules = question.rules;
    for (const ContactReport& contact : contacts)
        head.changes += static_cast<uint64_t>(contact.summary.changes);
    writeReportStart(out, head, contacts.size());
    writeOverview(out, contacts, period);

    Filter shown;
    shown.since = question.since;
    shown.until = question.until;
    LocalCalendar calendar;
    for (size_t b = 0; b < batches.size(); ++b) {
        const Batch& batch = batches[b];
        if (batch.streamed) {
            const ContactReport& contact = contacts[batch.first];
            const auto recorded = step();
            const auto newestFirst = step();
            writeSection(out, batch.first, contact, sessions, period, calendar, shown,
                         request.collapse,
                         [&](const auto& visit, bool newest) {
                             ReadRequest read;
                             read.snapshot = snapshot;
                             read.order = newest ? ReadOrder::newestFirst : ReadOrder::byDate;
                             read.contactId = readingId(contact.summary);
                             readChanges(
                                 database, read,
                                 [&](const Change& change) {
                                     if (sameContact(contact.summary, change))
                                         visit(change);
                                 },
                                 newest ? newestFirst : recorded);
                         });
            continue;
        }
        if (b > 0) {
            kept = keptChanges(contacts, batch);
            ReadRequest read;
            read.snapshot = snapshot;
            if (batch.end - batch.first == 1)
                read.contactId = readingId(contacts[batch.first].summary);
            readChanges(database, read, [&](const Change& change) { keep(kept, change); }, step());
        }
        for (size_t i = batch.first; i < batch.end; ++i) {
            std::vector<Change>& changes = kept.changes[i - batch.first];
            writeSection(out, i, contacts[i], sessions, period, calendar, shown,
                         request.collapse,
                         [&](const auto& visit, bool newest) {
                             if (newest)
                                 for (auto change = changes.rbegin(); change != changes.rend(); ++change)
                                     visit(*change);
                             else
                                 for (const Change& change : changes)
                                     visit(change);
                         });
            changes = {};
        }
    }
    writeReportEnd(out);
}

}  // namespace trail
