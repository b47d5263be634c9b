#include "trail/report/report.h"

#include "trail/core/filter.h"
#include "trail/report/collapse.h"
#include "trail/report/report_data.h"
#include "trail/report/report_html.h"
#include "trail/words/words.h"

#include <algorithm>
#include <cstdio>
#include <optional>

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

// The sections made in one pass: those of the contacts [first, end). The
// end comes nearer, the last contacts' sections given up for a later pass,
// while their data outgrows the budget; the first contact's stays, and a
// history that outgrows it alone (only without the history's limit) is
// read as it is written instead (streamed).
struct Batch {
    size_t first = 0;
    size_t end = 0;
    std::vector<ContactSection> sections;   // for [first, end)
    size_t bytes = 0;
    bool streamed = false;
};

// The contacts from `first` on, as many as their empty sections fit in the
// budget (one at least).
Batch batchFrom(size_t first, const std::vector<ContactReport>& contacts,
                const std::vector<bool>* sectioned, const ReportRequest& request)
{
    Batch batch;
    batch.first = batch.end = first;
    while (batch.end < contacts.size()) {
        ContactSection section;
        section.history.limit = request.historyRows;
        section.history.collapse = request.collapse;
        // One change is one status: no chart. Nor for a contact without a section.
        const size_t i = batch.end;
        if (contacts[i].summary.changes >= 2 && (!sectioned || (*sectioned)[i]))
            section.week = std::make_unique<WeekHours>();
        const size_t bytes = sectionBytes(section);
        if (batch.end > first && batch.bytes + bytes > request.sectionBudget)
            break;
        batch.bytes += bytes;
        batch.sections.push_back(std::move(section));
        ++batch.end;
    }
    return batch;
}

void giveUpSections(Batch& batch, size_t budget)
{
    while (batch.bytes > budget && batch.end > batch.first + 1) {
        --batch.end;
        batch.bytes -= sectionBytes(batch.sections.back());
        batch.sections.pop_back();
    }
    if (batch.bytes > budget && !batch.streamed) {
        History& history = batch.sections.front().history;
        batch.bytes -= history.bytes;
        history = History{};
        batch.streamed = true;
    }
}

// The state every pass that makes sections shares.
struct SectionPass {
    const MessengerSessions& sessions;
    const TimelineFrame& frame;
    LocalCalendar& calendar;
    const Filter& shown;
    bool collapse;
    size_t budget;
};

// A pass over the archive in date order: the walk of each contact of the
// batch into its section, and with countTime of every contact into its
// time as well.
void walkPass(const Database& database, const Snapshot& snapshot, const SectionPass& pass,
              ContactNumbers& numbers, std::vector<ContactReport>& contacts, bool countTime,
              Batch& batch, const std::function<void(double)>& progress)
{
    const Period& period = pass.frame.period;
    std::vector<ContactWalk> walks(countTime ? contacts.size() : batch.end - batch.first);
    const size_t walkBase = countTime ? 0 : batch.first;
    const auto spans = [&](size_t i) {
        ContactTime* time = countTime ? &contacts[i].time : nullptr;
        ContactSection* section =
            i >= batch.first && i < batch.end ? &batch.sections[i - batch.first] : nullptr;
        return [=, &pass](const StatusSpan& span) {
            if (time)
                countSpan(*time, span);
            if (section)
                sectionSpan(*section, pass.frame, pass.calendar, span);
        };
    };
    ReadRequest read;
    read.snapshot = snapshot;
    if (!countTime && batch.end - batch.first == 1)
        read.contactId = readingId(contacts[batch.first].summary);
    readChanges(
        database, read,
        [&](const Change& change) {
            // A contact's number is its place; one not in the report is numbered after them.
            const size_t i = numbers.numberOf(change);
            if (i >= contacts.size())
                return;
            const bool inBatch = i >= batch.first && i < batch.end;
            if (!countTime && !inBatch)
                return;
            ContactSection* section = inBatch ? &batch.sections[i - batch.first] : nullptr;
            const size_t before = section ? sectionBytes(*section) : 0;
            const bool walked = walkChange(walks[i - walkBase], pass.sessions, period, change.seconds,
                                           change.statusCode, change.description, spans(i));
            if (walked && countTime)
                noteChange(contacts[i].time, period, change.seconds, change.statusCode);
            if (!section)
                return;
            if (!(batch.streamed && i == batch.first) && pass.shown.accepts(change))
                keepChange(section->history, change,
                           pass.collapse && inLoginBurst(pass.sessions, change.seconds));
            batch.bytes += sectionBytes(*section) - before;
            if (batch.bytes > pass.budget)
                giveUpSections(batch, pass.budget);
        },
        progress);
    for (size_t w = 0; w < walks.size(); ++w)
        finishWalk(walks[w], pass.sessions, period, spans(w + walkBase));
    for (ContactSection& section : batch.sections)
        finishTrack(section.timeline, pass.frame, pass.calendar);
}

// The history of a streamed contact, newest first, read as it is handed
// on: up to `limit` rows (0: every one); returns how many are left out.
uint64_t streamHistory(const Database& database, const Snapshot& snapshot,
                       const ContactSummary& contact, const SectionPass& pass, size_t limit,
                       const std::function<void(const HistoryRow&)>& visit)
{
    uint64_t handed = 0, leftOut = 0;
    const auto hand = [&](const HistoryRow& row) {
        if (limit > 0 && handed == limit) {
            ++leftOut;
            return;
        }
        ++handed;
        visit(row);
    };
    const auto handRun = [&](const RepeatGroup& run) {
        HistoryRow row;
        row.first = run.first;
        row.lastSeconds = run.last.seconds;
        row.reports = run.reports;
        row.atLogin = run.atLogin;
        hand(row);
    };
    Collapser collapser;
    collapser.newestFirst = true;
    ReadRequest read;
    read.snapshot = snapshot;
    read.order = ReadOrder::newestFirst;
    read.contactId = readingId(contact);
    readChanges(database, read, [&](const Change& change) {
        if (!sameContact(contact, change) || !pass.shown.accepts(change))
            return;
        if (!pass.collapse) {
            HistoryRow row;
            row.first = change;
            row.lastSeconds = change.seconds;
            hand(row);
            return;
        }
        collapseChange(collapser, change, inLoginBurst(pass.sessions, change.seconds), handRun);
    });
    finishCollapse(collapser, handRun);
    return leftOut;
}

// A command-line word, quoted where a console would split or change it.
std::string shellWord(const std::string& word)
{
    const bool plain = !word.empty() && word.find_first_of(" \t\"&|<>^%()!;,'") == std::string::npos;
    if (plain)
        return word;
    std::string quoted = "\"";
    for (const char c : word)
        quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

// A moment as --since and --until read it: a local day where it is a
// day's start, else a local second, "2025-12-15T08:30:15".
std::string dateOption(int64_t seconds, bool endOfDay)
{
    const double at = static_cast<double>(seconds);
    LocalMoment moment;
    char text[40];
    if (localDayStart(at) == at && localMoment(endOfDay ? at - 1 : at, moment)) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", moment.year, moment.month, moment.day);
        return text;
    }
    if (!localMoment(endOfDay ? at - 1 : at, moment))
        return std::to_string(seconds);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", moment.year, moment.month,
                  moment.day, moment.hour, moment.minute, static_cast<int>(moment.second));
    return text;
}

}  // namespace

std::string historyCommand(const ContactSummary& contact, const ReportRequest& request)
{
    std::string command = "trail history " + shellWord(contact.contactId);
    if (request.collapse)
        command += " --collapse";
    if (request.question.since)
        command += " --since " + dateOption(*request.question.since, false);
    // --until takes changes up to the end of its day or second.
    if (request.question.until)
        command += " --until " + dateOption(*request.question.until, true);
    return command;
}

void makeReport(const Database& database, const Snapshot& snapshot,
                const std::vector<host_support::Contact>& known, const ReportRequest& request,
                const ReportParts& parts, const std::function<void(double)>& progress)
{
    const TimeQuestion& question = request.question;
    // The progress: a quarter for each of the first two passes, the rest for
    // the sections, by contacts (with the passes beyond those two).
    double shown = 0;
    const auto report = [&](double share) {
        shown = std::max(shown, share);
        if (progress)
            progress(shown);
    };

    FirstPass first = readSessions(database, snapshot, question.rules, true,
                                   [&](double share) { report(share / 4); });
    const MessengerSessions& sessions = first.sessions;
    const Period period = periodOf(question, sessions);
    std::vector<ContactReport> contacts = reportContacts(std::move(first.summaries), known, question);
    LocalCalendar calendar;
    const TimelineFrame frame = timelineFrame(period, sessions, calendar);
    Filter inPeriod;
    inPeriod.since = question.since;
    inPeriod.until = question.until;
    const SectionPass sectionPass{sessions, frame, calendar, inPeriod, request.collapse,
                                  request.sectionBudget};
    ContactNumbers numbers = numbersOf(contacts);
    const auto handed = [&](size_t contact, double share) {
        if (!contacts.empty())
            report(0.5 + 0.5 * (static_cast<double>(contact) + share) /
                             static_cast<double>(contacts.size()));
    };

    // The pass that counts every contact's time makes the sections too, as
    // many as the budget holds.
    Batch batch = batchFrom(0, contacts, nullptr, request);
    walkPass(database, snapshot, sectionPass, numbers, contacts, true, batch,
             [&](double share) { report(0.25 + share / 4); });

    ReportHead head;
    head.archive = request.archiveName;
    head.period = period;
    head.timeline = frame.end > frame.start;
    head.contacts = contacts.size();
    head.collapsed = request.collapse;
    head.historyLimit = request.historyRows;
    head.rules = question.rules;
    std::vector<bool> sectioned(contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
        head.changes += static_cast<uint64_t>(contacts[i].summary.changes);
        // A section only for a contact with a change in the period.
        sectioned[i] = contacts[i].time.changes > 0;
    }
    parts.start(head, contacts, sectioned);

    for (size_t next = 0; next < contacts.size();) {
        if (next > 0) {
            // The contacts whose sections the last pass gave up, read again.
            while (next < contacts.size() && !sectioned[next])
                ++next;
            if (next == contacts.size())
                break;
            batch = batchFrom(next, contacts, &sectioned, request);
            walkPass(database, snapshot, sectionPass, numbers, contacts, false, batch,
                     [&](double share) { handed(next, share * static_cast<double>(batch.end - next)); });
        }
        for (size_t i = batch.first; i < batch.end; ++i) {
            handed(i, 0);
            if (!sectioned[i])
                continue;
            ContactSection& section = batch.sections[i - batch.first];
            const bool streamed = batch.streamed && i == batch.first;
            parts.section(i, contacts[i], section,
                          [&](const std::function<void(const HistoryRow&)>& visit) -> uint64_t {
                              if (streamed)
                                  return streamHistory(database, snapshot, contacts[i].summary,
                                                       sectionPass, request.historyRows, visit);
                              forEachNewestFirst(section.history, visit);
                              return section.history.leftOut;
                          });
            section = ContactSection{};
        }
        next = batch.end;
    }
    report(1);
    parts.end();
}

void writeReport(std::ostream& out, const Database& database, const Snapshot& snapshot,
                 const std::vector<host_support::Contact>& known, const ReportRequest& request,
                 const std::function<void(double)>& progress)
{
    const Words words(request.language);
    Period period;
    size_t sections = 0;
    ReportParts parts;
    parts.start = [&](const ReportHead& head, const std::vector<ContactReport>& contacts,
                      const std::vector<bool>& sectioned) {
        period = head.period;
        writeReportStart(out, head, words);
        writeOverview(out, contacts, sectioned, period, words);
    };
    parts.section = [&](size_t index, const ContactReport& contact, const ContactSection& section,
                        const HistoryRows& history) {
        if (sections % sectionsPerGroup == 0) {
            if (sections > 0)
                endSectionGroup(out);
            beginSectionGroup(out);
        }
        ++sections;
        writeContactStart(out, index, contact, period, words);
        writeTimeline(out, section.timeline.rows, words);
        writeWeekChart(out, section.week.get(), contact.time, words);
        beginHistory(out, request.collapse, words);
        const uint64_t leftOut = history(
            [&](const HistoryRow& row) { writeHistoryRow(out, row, request.collapse, words); });
        endHistory(out, leftOut, historyCommand(contact.summary, request), words);
        writeContactEnd(out);
    };
    parts.end = [&] {
        if (sections > 0)
            endSectionGroup(out);
        writeReportEnd(out, words);
    };
    makeReport(database, snapshot, known, request, parts, progress);
}

}  // namespace trail
