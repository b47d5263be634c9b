#include "trail/report/report.h"

#include "trail/core/filter.h"
#include "trail/report/collapse.h"
#include "trail/report/report_data.h"
#include "trail/report/report_html.h"
#include "trail/report/texts_ahead.h"
#include "trail/words/words.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <streambuf>
#include <thread>

namespace trail {

namespace {

// An output stream that appends to a string.
class StringOut {
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::string& text) : text_(text) {}

    protected:
        int_type overflow(int_type c) override
        {
            if (!traits_type::eq_int_type(c, traits_type::eof()))
                text_.push_back(traits_type::to_char_type(c));
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* data, std::streamsize size) override
        {
            text_.append(data, static_cast<size_t>(size));
            return size;
        }

    private:
        std::string& text_;
    };
    Buffer buffer_;   // before the stream that writes into it

public:
    explicit StringOut(std::string& text) : buffer_(text) {}
    std::ostream stream{&buffer_};
};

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

// The most whole changes the first pass keeps waiting while it draws: an
// eighth of the most it keeps waiting at all (ReportRequest::mostWaiting).
size_t mostWaitingDrawn(const ReportRequest& request)
{
    return std::max<size_t>(request.mostWaiting / 8, 1);
}

// Whether what the first pass drew in the frame of the archive's latest
// change is what the frame the pass settled on draws: the same start and
// the same days. Every span drawn ended before the settled end (a change is
// walked only before the moment the sessions are settled until, which is
// never after it), and that end is never after the latest change, so an
// end that came out earlier (a login burst at the end, the messenger's
// last stretch too short to know) only cuts what is still to be drawn.
bool drawnAlike(const TimelineFrame& drawn, const TimelineFrame& settled)
{
    return drawn.period.start == settled.period.start &&
           drawn.period.changesFrom == settled.period.changesFrom &&
           drawn.period.changesUntil == settled.period.changesUntil &&
           settled.period.end <= drawn.period.end && drawn.start == settled.start &&
           settled.end <= drawn.end && drawn.daysStart == settled.daysStart;
}

// The first pass: the messenger's sessions, the contacts' summaries and
// each contact's time (as countInOnePass counts them for stats), and from
// the same walk every contact's section. A change waits until the sessions
// are settled around it (a burst window's length, mostly; a burst that
// could still begin at its moment too, for its history row's login mark),
// then is walked and kept for its history, so the changes waiting stay
// few. The timeline's frame hangs on the end of the span where the
// messenger is known to run, which only the pass's end tells: the
// sections are drawn in the frame of the archive's latest change, and
// given up where the end turns out otherwise, their data outgrows the
// budget or too many changes wait; further passes make them then
// (walkPass), and where even what the time of the changes waiting takes
// is too much, their walk too.
struct FirstReportPass {
    MessengerSessions sessions;
    std::vector<ContactReport> contacts;   // in the report's order
    bool timesCounted = true;              // their time counted (else by a further pass)
    Batch batch;                           // every contact's section, or none
};

FirstReportPass countAndDraw(const Database& database, const Snapshot& snapshot,
                       const std::vector<host_support::Contact>& known, const ReportRequest& request,
                       LocalCalendar& calendar, const std::function<void(double)>& progress)
{
    const TimeQuestion& question = request.question;
    SessionScan scan;
    scan.rules = question.rules;
    const MessengerSessions& sessions = scan.sessions;
    SummaryCount count;
    ContactNumbers numbers;
    std::vector<ContactWalk> walks;
    std::vector<ContactTime> times;
    Filter inPeriod;
    inPeriod.since = question.since;
    inPeriod.until = question.until;

    ReadingPeriod reading = readingPeriod(question, sessions);
    Period& period = reading.period;

    // The sections by the contacts' numbers: none for a contact the report
    // leaves out, none at all once drawing has been given up.
    bool drawing = true;
    TimelineFrame frame;   // the one drawn in, from the start on
    bool framed = false;
    std::vector<std::unique_ptr<ContactSection>> sections;
    size_t bytes = 0;
    const auto giveUpDrawing = [&] {
        drawing = false;
        std::vector<std::unique_ptr<ContactSection>>().swap(sections);
        bytes = 0;
    };

    // The changes waiting for the sessions around them, in date order:
    // while drawing, each whole (its history row shows it); else, or once
    // they are too many (an archive whose changes come so close together
    // that its sessions are long in settling), what their time takes.
    struct Drawn {
        size_t contact;
        Change change;
    };
    struct Counted {
        size_t contact;
        double seconds;
        int32_t statusCode;
        bool atOnce;   // takes no part: walked as soon as its turn comes
    };
    WaitingQueue<Drawn> drawn;
    WaitingQueue<Counted> counted;
    const auto walk = [&](Drawn& waited) {
        const size_t i = waited.contact;
        Change& change = waited.change;
        ContactTime& time = times[i];
        ContactSection* section = drawing ? sections[i].get() : nullptr;
        const size_t before = section ? sectionBytes(*section) : 0;
        const bool walked = walkChange(
            walks[i], sessions, period, change.seconds, change.statusCode, change.description,
            [&](const StatusSpan& span) {
                countSpan(time, span);
                if (section)
                    sectionSpan(*section, frame, calendar, span);
            });
        if (walked)
            noteChange(time, period, change.seconds, change.statusCode);
        if (!section)
            return;
        if (inPeriod.accepts(change))
            takeChange(section->history, change,
                       request.collapse && inLoginBurst(sessions, change.seconds));
        bytes += sectionBytes(*section) - before;
        if (bytes > request.sectionBudget)
            giveUpDrawing();
    };
    // A walk of a change's time alone: its description names no status.
    const auto walkTime = [&](const Counted& waited) {
        const size_t i = waited.contact;
        if (walkChange(walks[i], sessions, period, waited.seconds, waited.statusCode, {},
                       [&](const StatusSpan& span) { countSpan(times[i], span); }))
            noteChange(times[i], period, waited.seconds, waited.statusCode);
    };
    // Where the sessions take too long to settle, nothing is walked: a
    // further pass walks every contact in the sessions the pass found.
    bool walking = true;
    const auto giveUpWalking = [&] {
        giveUpDrawing();
        walking = false;
        drawn = WaitingQueue<Drawn>{};
        counted = WaitingQueue<Counted>{};
        std::vector<ContactWalk>().swap(walks);
    };
    // Once drawing is given up, the whole changes still waiting keep only
    // what their time takes.
    const auto countOnly = [&] {
        if (drawn.entries.empty())
            return;
        for (; !drawn.empty(); drawn.pop()) {
            const Drawn& waited = drawn.front();
            counted.push() = {waited.contact, waited.change.seconds, waited.change.statusCode,
                              !takesPart(sessions, waited.change)};
        }
        drawn = WaitingQueue<Drawn>{};
    };
    const auto walkSettled = [&] {
        const double settled = settledUntil(scan);
        if (!settleStart(reading, question, sessions, settled))
            return;
        if (!framed) {
            TimeRange latest = knownSpan(sessions);
            // Known once the light pass has ended, as it has when rows come.
            latest.end = std::max(latest.start, settle(database, snapshot).latestSeconds);
            frame = timelineFrame(periodOf(question, latest), latest, calendar);
            framed = true;
        }
        // A change that takes no part is walked at once: no session holds it.
        while (drawing && !drawn.empty() &&
               (drawn.front().change.seconds < settled || !takesPart(sessions, drawn.front().change))) {
            walk(drawn.front());
            drawn.pop();
        }
        if (!drawing)
            countOnly();
        while (!counted.empty() && (counted.front().seconds < settled || counted.front().atOnce)) {
            walkTime(counted.front());
            counted.pop();
        }
        drawn.compact();
        counted.compact();
    };
    ReadRequest read;
    read.snapshot = snapshot;
    readChanges(
        database, read,
        [&](const Change& change) {
            const size_t number = numbers.numberOf(change);
            countChange(count, number, change);
            scanChange(scan, change, number);
            if (walking && number >= walks.size()) {
                walks.resize(number + 1);
                times.resize(number + 1);
                if (drawing) {
                    sections.resize(number + 1);
                    if (!question.contactId || change.contactId == *question.contactId) {
                        auto section = std::make_unique<ContactSection>();
                        section->history.limit = request.historyRows;
                        section->history.collapse = request.collapse;
                        // Given up at the end where the contact's changes are fewer than two.
                        section->week = std::make_unique<WeekHours>();
                        bytes += sectionBytes(*section);
                        sections[number] = std::move(section);
                        if (bytes > request.sectionBudget)
                            giveUpDrawing();
                    }
                }
            }
            if (!walking)
                return;
            if (drawing && drawn.size() >= mostWaitingDrawn(request))
                giveUpDrawing();
            if (counted.size() >= request.mostWaiting) {
                giveUpWalking();
                return;
            }
            if (!drawing)
                countOnly();   // those waiting whole go first
            if (drawing) {
                // What the walk and the history take: not the contact's id
                // and network (nor does the period's filter look at them).
                // Copied, not taken: texts swapped between the reader's
                // batches and the queue would each grow to the longest.
                Drawn& waiting = drawn.push();
                waiting.contact = number;
                copyShown(waiting.change, change);
                if (const ContactSection* section = sections[number].get())
                    prefetchHistoryRow(*section);
            } else {
                counted.push() = {number, change.seconds, change.statusCode, !takesPart(sessions, change)};
            }
            walkSettled();
        },
        [&](double share) {
            if (progress)
                progress(share);
        });

    // The end: the changes still waiting walked in the period as it is,
    // the sections kept only where they were drawn in its frame.
    const Period settledPeriod = periodOf(question, sessions);
    const TimelineFrame settledFrame = timelineFrame(settledPeriod, sessions, calendar);
    if (framed && drawing && !drawnAlike(frame, settledFrame))
        giveUpDrawing();
    frame = settledFrame;
    period = settledPeriod;
    for (; drawing && !drawn.empty(); drawn.pop())
        walk(drawn.front());
    countOnly();
    for (; !counted.empty(); counted.pop())
        walkTime(counted.front());
    for (size_t i = 0; i < walks.size(); ++i) {
        ContactSection* section = drawing ? sections[i].get() : nullptr;
        finishWalk(walks[i], sessions, period, [&](const StatusSpan& span) {
            countSpan(times[i], span);
            if (section)
                sectionSpan(*section, frame, calendar, span);
        });
        if (section)
            finishTrack(section->timeline, frame, calendar);
    }

    FirstReportPass first;
    first.contacts = reportContacts(takeSummaries(count), known, question);
    first.timesCounted = walking;
    Batch& batch = first.batch;
    for (size_t i = 0; walking && i < first.contacts.size(); ++i) {
        ContactReport& contact = first.contacts[i];
        const ContactSummary& summary = contact.summary;
        const size_t number = numbers.numberOf(summary.contactId, summary.network, summary.sid);
        contact.time = times[number];
        if (!drawing)
            continue;
        ContactSection& section = batch.sections.emplace_back(std::move(*sections[number]));
        // One change is one status: no chart.
        if (summary.changes < 2)
            section.week.reset();
        batch.bytes += sectionBytes(section);
    }
    batch.end = batch.sections.size();
    first.sessions = std::move(scan.sessions);
    return first;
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

// A further pass over the archive in date order: the walk of each contact
// of the batch into its section, and with countTime of every contact into
// its time as well (where the first pass could not walk them).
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

// The sections of a batch handed on in order, each given up once it is:
// written ahead on threads where the parts can (and the history has its
// limit, so that a section's text stays small), else one by one.
void handOnSections(const Database& database, const Snapshot& snapshot,
                    const std::vector<ContactReport>& contacts, const std::vector<bool>& sectioned,
                    const SectionPass& pass, const ReportRequest& request, const ReportParts& parts,
                    Batch& batch, const std::function<void(size_t)>& handing)
{
    const auto kept = [&](size_t i) {
        const ContactSection& section = batch.sections[i - batch.first];
        return [&section](const std::function<void(const HistoryRow&)>& visit) -> uint64_t {
            forEachNewestFirst(section.history, visit);
            return section.history.leftOut;
        };
    };
    const auto streamed = [&](size_t i) {
        return [&, i](const std::function<void(const HistoryRow&)>& visit) -> uint64_t {
            return streamHistory(database, snapshot, contacts[i].summary, pass, request.historyRows,
                                 visit);
        };
    };
    // The first contact of a batch may be streamed; the rest never are.
    size_t i = batch.first;
    if (batch.streamed && i < batch.end) {
        handing(i);
        if (sectioned[i])
            parts.section(i, contacts[i], batch.sections[0], streamed(i));
        batch.sections[0] = ContactSection{};
        ++i;
    }
    const size_t from = i;
    if (!parts.sectionText || request.historyRows == 0) {
        for (; i < batch.end; ++i) {
            handing(i);
            if (sectioned[i])
                parts.section(i, contacts[i], batch.sections[i - batch.first], kept(i));
            batch.sections[i - batch.first] = ContactSection{};
        }
        return;
    }
    // A few sections ahead of the one placed, on as many threads as the
    // machine has to spare, up to four.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = std::min(4u, cores > 1 ? cores - 1 : 0u);
    TextsAhead texts(batch.end - from, 4 * std::max(threads, 1u), threads,
                     [&](size_t index, std::string& text) {
                         const size_t contact = from + index;
                         if (sectioned[contact])
                             parts.sectionText(contact, contacts[contact],
                                               batch.sections[contact - batch.first],
                                               kept(contact), text);
                     });
    for (; i < batch.end; ++i) {
        handing(i);
        const std::string& text = texts.take(i - from);
        if (sectioned[i])
            parts.placeText(i, text);
        // Its text made, no thread reads the section any more.
        batch.sections[i - batch.first] = ContactSection{};
    }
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
    // The progress: half for the first pass, the rest for the sections, by
    // contacts (with the passes beyond the first).
    double shown = 0;
    const auto report = [&](double share) {
        shown = std::max(shown, share);
        if (progress)
            progress(shown);
    };

    LocalCalendar calendar;
    FirstReportPass first = countAndDraw(database, snapshot, known, request, calendar,
                                   [&](double share) { report(share / 2); });
    const MessengerSessions& sessions = first.sessions;
    std::vector<ContactReport>& contacts = first.contacts;
    const Period period = periodOf(question, sessions);
    const TimelineFrame frame = timelineFrame(period, sessions, calendar);
    Filter inPeriod;
    inPeriod.since = question.since;
    inPeriod.until = question.until;
    const SectionPass sectionPass{sessions, frame, calendar, inPeriod, request.collapse,
                                  request.sectionBudget};
    const auto handed = [&](size_t contact, double share) {
        if (!contacts.empty())
            report(0.5 + 0.5 * (static_cast<double>(contact) + share) /
                             static_cast<double>(contacts.size()));
    };

    // Where the first pass could not walk the contacts' time, a pass in the
    // sessions it found walks every contact, the first sections with it.
    Batch batch = std::move(first.batch);
    std::optional<ContactNumbers> numbers;
    if (!first.timesCounted) {
        numbers = numbersOf(contacts);
        batch = batchFrom(0, contacts, nullptr, request);
        walkPass(database, snapshot, sectionPass, *numbers, contacts, true, batch, {});
    }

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

    // The first pass's sections, then those it could not make, a batch a pass.
    for (size_t next = 0; next < contacts.size(); next = batch.end) {
        if (next == batch.end) {
            while (next < contacts.size() && !sectioned[next])
                ++next;
            if (next == contacts.size())
                break;
            if (!numbers)
                numbers = numbersOf(contacts);
            batch = batchFrom(next, contacts, &sectioned, request);
            walkPass(database, snapshot, sectionPass, *numbers, contacts, false, batch,
                     [&](double share) { handed(next, share * static_cast<double>(batch.end - next)); });
        }
        handOnSections(database, snapshot, contacts, sectioned, sectionPass, request, parts, batch,
                       [&](size_t i) { handed(i, 0); });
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
    const auto writeSection = [&](std::ostream& to, size_t index, const ContactReport& contact,
                                  const ContactSection& section, const HistoryRows& history) {
        writeContactStart(to, index, contact, period, words);
        writeTimeline(to, section.timeline, words);
        writeWeekChart(to, section.week.get(), contact.time, words);
        beginHistory(to, request.collapse, words);
        const uint64_t leftOut = history(
            [&](const HistoryRow& row) { writeHistoryRow(to, row, request.collapse, words); });
        endHistory(to, leftOut, historyCommand(contact.summary, request), words);
        writeContactEnd(to);
    };
    // Sections in groups the browser lays out as they come in sight.
    const auto nextSection = [&] {
        if (sections % sectionsPerGroup == 0) {
            if (sections > 0)
                endSectionGroup(out);
            beginSectionGroup(out);
        }
        ++sections;
    };
    parts.section = [&](size_t index, const ContactReport& contact, const ContactSection& section,
                        const HistoryRows& history) {
        nextSection();
        writeSection(out, index, contact, section, history);
    };
    parts.sectionText = [&](size_t index, const ContactReport& contact,
                            const ContactSection& section, const HistoryRows& history,
                            std::string& text) {
        StringOut to(text);
        writeSection(to.stream, index, contact, section, history);
    };
    parts.placeText = [&](size_t, const std::string& text) {
        nextSection();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    };
    parts.end = [&] {
        if (sections > 0)
            endSectionGroup(out);
        writeReportEnd(out, words);
    };
    makeReport(database, snapshot, known, request, parts, progress);
}

}  // namespace trail
