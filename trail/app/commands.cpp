/*
 * Implements trail's subcommands together with its command line. CLI11 fills plain option structs,
 * makeFilter and readDurations turn those into checked values, and one run function per subcommand
 * reads the archive and writes the result. Values are checked before locateSources looks for
 * files, so a malformed date or number is refused before the archive is opened. Commands that need
 * sessions or login bursts make a first pass over the archive, then a second over the same
 * snapshot for their output. Failures travel as exceptions to runTrail, which turns them into one
 * line and an exit code.
 */
#include "trail/app/commands.h"

#include "trail/app/exit_codes.h"
#include "trail/app/explorer_start.h"
#include "trail/app/messages.h"
#include "trail/app/output.h"
#include "trail/core/archive_reader.h"
#include "trail/core/contacts.h"
#include "trail/core/dates.h"
#include "trail/core/filter.h"
#include "trail/core/formats.h"
#include "trail/core/text_match.h"
#include "trail/report/calendar.h"
#include "trail/report/collapse.h"
#include "trail/report/report.h"
#include "trail/report/statistics.h"
#include "trail/words/words.h"

#include "host/support/archive_file.h"
#include "host/support/contacts_file.h"
#include "host/support/file_system.h"
#include "host/support/text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ctime>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

namespace trail {

namespace {

// A failure that ends the run: its exit code and its one line.
struct Failure {
    int code;
    std::string message;
};

// An archive of this many rows or more gets a progress bar on a console.
constexpr int64_t progressRows = 100000;

constexpr char programDescription[] =
    "trail reads the status history that presenceTrail keeps in the messenger's archive "
    "(table wtw_desc), without changing anything: it opens the database read-only and reads "
    "it in short statements, so the messenger goes on recording while trail runs.";

constexpr char exitCodesFooter[] =
    "The archive: --profile FOLDER (FOLDER\\.archive\\database.sq3), --archive FILE, or, with "
    "neither, the current folder as a profile, then database.sq3 in it.\n"
    "Dates: 2025-12-15 (a local day), 2025-12-15 08:30 (local), or with an offset from UTC, "
    "2025-12-15T08:30:00+01:00 or ...Z. --since takes changes from the start of that day, "
    "minute or second, --until up to its end.\n"
    "Exit codes: 0 done, 1 bad command line, 2 no such file, 3 not an SQLite database, "
    "4 no table wtw_desc (or a view or a table WITHOUT ROWID), 5 wtw_desc lacks a column, "
    "6 archive locked past the time-out, "
    "7 unknown contact, 8 malformed date, 9 bad contacts file, 10 the output cannot be written, 11 any other failure.\n";

// Paths in UTF-8 as typed, empty when not given. The parser refuses --archive together with
// --profile, so at most one of them is set when locateSources reads them.
struct CommonOptions {
    std::string profile;
    std::string archive;
    std::string contacts;
};

// Holds the raw texts that CLI11 stores; makeFilter checks them after the parse. An empty since or
// until leaves that end of the period open.
struct FilterOptions {
    std::string since;
    std::string until;
    std::vector<std::string> statuses;
    std::vector<std::string> networks;
    std::string grep;
    CLI::Option* grepOption = nullptr;   // given, even as an empty text
};

// How unknown time and login bursts are decided (stats, report, --collapse).
struct DurationOptions {
    // The help texts spell out these defaults (12, 5 and 30) on their own, so a change here needs
    // the same change there.
    double gapHours = 12;
    int burstContacts = 5;
    double burstSeconds = 30;
};

// What each duration option takes.
constexpr double gapHoursLeast = 0.1;
// 8760 hours are 365 days.
constexpr double gapHoursMost = 8760;
constexpr int burstContactsLeast = 2;
constexpr int burstContactsMost = 1000000;
constexpr double burstSecondsLeast = 1;
// 86400 seconds are one day.
constexpr double burstSecondsMost = 86400;

// A number option as typed, read after the command line is parsed, so that
// a bad value gets a message that says what the option takes.
struct NumberText {
    std::string text;
    CLI::Option* option = nullptr;
    // Counts occurrences and does not look at the text, so --gap-hours "" is refused as a bad
    // number and does not silently become the default.
    bool given() const { return option && option->count() > 0; }
};
// CLI11 keeps references to these texts, so the object must stay where it is from
// addDurationOptions until the parse is over.
struct DurationTexts {
    NumberText gapHours;
    NumberText burstContacts;
    NumberText burstSeconds;
};

constexpr char unknownTimeHelp[] =
    "Unknown time: the archive holds changes only while the messenger ran, and nothing in it "
    "says when the messenger stopped. Time counts in a contact's status only where the archive "
    "shows the messenger running: from one recorded change (of any contact) to the next, when "
    "they are at most --gap-hours apart (default 12: a running messenger sees someone change "
    "within hours, so a longer silence of the whole archive is the messenger closed, most often "
    "overnight), and not from the last change before a login burst to the burst's end. A login "
    "burst is --burst-contacts or more different contacts (default 5) changing within "
    "--burst-seconds (default 30): the messenger connecting and reporting everyone's status at "
    "once. Before a contact's first change nothing is known of it, nor after the archive's last "
    "change; a change dated more than a day after now takes no part. Unknown time is shown apart "
    "and left out of every share. Without --since and --until the period is the whole archive: "
    "every change counts, and time where the archive shows the messenger running. Online: "
    "statuses 1 to 5 (6 Niewidoczny and 7 Niedostępny are not). Last seen online: the end of the "
    "last known time in an online status, or the contact's last change to one if that is later "
    "(contacts, stats and the report alike).";

constexpr char collapseHelp[] =
    "show a run of reports of an unchanged status and description by one contact (id, network, "
    "sid) as one row: its first report, how many, the last; reports made in a login burst (see "
    "stats --help) are counted as such. The archive is not changed";

// An empty output means standard output and an empty contact means no restriction. excel goes with
// csv alone; runTrail refuses it with another format.
struct ExportOptions {
    std::string format = "csv";
    bool excel = false;
    std::string output;
    std::string contact;
    bool collapse = false;
};

struct StatsOptions {
    std::string contact;
};

struct ReportOptions {
    std::string output;
    bool collapse = false;
    bool open = false;
    bool fullHistory = false;
};

// The archive to read and the contacts known by name.
struct Sources {
    std::wstring database;
    std::vector<host_support::Contact> contacts;
};

int exitCodeOf(ArchiveProblem problem)
{
    // Without a default label, a compiler can warn when a new ArchiveProblem is not handled here.
    // A file that cannot be opened and one that is no database share the code returned at the end.
    switch (problem) {
    case ArchiveProblem::noTable:
        return exitNoTable;
    case ArchiveProblem::otherColumns:
        return exitOtherColumns;
    case ArchiveProblem::locked:
        return exitLocked;
    case ArchiveProblem::cannotOpen:
    case ArchiveProblem::notADatabase:
        break;
    }
    return exitNotADatabase;
}

// A missing file is a Failure when the user named it with --contacts. The profile's own file may
// be absent, which gives an empty list, and the commands then do without names. A file that is
// there but has a problem is refused in both cases.
std::vector<host_support::Contact> readContacts(const std::wstring& path, bool required)
{
    const std::string shown = host_support::utf8(path);
    const host_support::ContactsFile file = host_support::readContactsFile(path, shown);
    if (!file.found) {
        if (required)
            throw Failure{exitNoSuchFile, "no contacts file " + shown};
        return {};
    }
    if (file.problem)
        throw Failure{exitBadContactsFile, file.problem->message()};
    return file.contacts;
}

// Looks for the archive in a fixed order: --archive, then --profile, then the current folder as a
// profile, then a database file directly in it. profile is set when a folder was taken as a
// profile, and that decides whether its contacts file is looked for. With --archive there is no
// profile, so names come from --contacts or not at all.
Sources locateSources(const CommonOptions& options)
{
    Sources sources;
    std::optional<std::wstring> profile;
    if (!options.archive.empty()) {
        sources.database = host_support::fullPath(host_support::wide(options.archive));
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive " + host_support::utf8(sources.database)};
    } else if (!options.profile.empty()) {
        // The archive's path is made by appending to the profile's text, which needs the trailing
        // backslash: "C:\p\" gives "C:\p\.archive\database.sq3".
        profile = host_support::withTrailingBackslash(
            host_support::fullPath(host_support::wide(options.profile)));
        if (!host_support::isFolder(*profile))
            throw Failure{exitNoSuchFile, "no profile folder " + host_support::utf8(*profile)};
        sources.database = host_support::archivePath(*profile);
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive in the profile: " +
                                              host_support::utf8(sources.database)};
    } else {
        const std::wstring here = host_support::withTrailingBackslash(host_support::fullPath(L"."));
        const std::wstring asProfile = host_support::archivePath(here);
        const std::wstring inFolder = here + host_support::archiveFileName;
        // When both files exist the profile wins, and with it the profile's contacts file.
        if (host_support::isFile(asProfile)) {
            profile = here;
            sources.database = asProfile;
        } else if (host_support::isFile(inFolder)) {
            sources.database = inFolder;
        } else {
            throw Failure{exitNoSuchFile, "no archive here: tried " + host_support::utf8(asProfile) +
                                              " and " + host_support::utf8(inFolder) +
                                              "; give --profile FOLDER or --archive FILE"};
        }
    }
    // A file given with --contacts replaces the profile's own; the two are not merged.
    if (!options.contacts.empty())
        sources.contacts =
            readContacts(host_support::fullPath(host_support::wide(options.contacts)), true);
    else if (profile)
        sources.contacts = readContacts(host_support::contactsPath(*profile), false);
    return sources;
}

// The archive, checked; a note on the error stream when changes of its
// -wal could not be read.
std::unique_ptr<Database> openArchive(const Sources& sources, const Streams& streams)
{
    auto database = std::make_unique<Database>(sources.database);
    // The table is checked before the database is handed out, so the run functions can start
    // reading at once.
    checkArchiveTable(*database);
    const char* note = database->unreadLog() == UnreadLog::noSharedMemory ? messages::logWithoutSharedMemory
                       : database->unreadLog() == UnreadLog::sharedMemoryUnusable
                           ? messages::logSharedMemoryUnusable
                           : nullptr;
    // The note does not end the run. It goes to the error stream, so a table or an export on
    // standard output stays free of it.
    if (note)
        streams.err << "trail: " << messages::fill(note, {database->name()}) << '\n' << std::flush;
    return database;
}

// A text to find that would find every change (empty, or nothing once
// folded) is a mistake: Failure.
void refuseEmptySearch(const char* option, const std::string& text)
{
    // The two cases have messages of their own, because a text that folds to nothing does not look
    // empty to the person who typed it.
    if (text.empty())
        throw Failure{exitBadCommandLine, messages::fill(messages::emptyText, {option})};
    if (foldForSearch(text).empty())
        throw Failure{exitBadCommandLine, messages::fill(messages::foldsToNothing, {option, text})};
}

Filter makeFilter(const FilterOptions& options)
{
    Filter filter;
    // A date option stands for a span of time, such as a whole local day, and the caller picks one
    // end. --since takes the start and --until the end, so giving 2025-12-15 for both covers that
    // entire day.
    auto date = [](const std::string& text, const char* option) {
        const std::optional<TimeSpan> span = parseDateOption(text);
        if (!span)
            throw Failure{exitMalformedDate,
                          std::string(option) + ": \"" + text +
                              "\" is not a date (2025-12-15, 2025-12-15 08:30 or "
                              "2025-12-15T08:30:00+01:00)"};
        return *span;
    };
    if (!options.since.empty())
        filter.since = date(options.since, "--since").start;
    if (!options.until.empty())
        filter.until = date(options.until, "--until").end;
    // Repeated options add to one set, so "--status 1 --status 2" means the same as "--status
    // 1,2". The first value that is no status ends the run and is quoted in the message.
    for (const std::string& value : options.statuses) {
        std::string bad;
        if (!addStatuses(value, filter.statuses, bad))
            throw Failure{exitBadCommandLine,
                          "--status: \"" + bad + "\" is no status (a code 1 to 7 or a name)"};
    }
    for (const std::string& value : options.networks)
        addNetworks(value, filter.networks);
    // Whether the option was given decides, not whether its text is empty: --grep "" has to reach
    // refuseEmptySearch and must not pass as no filter. The pointer is null for commands set up
    // without --grep.
    if (options.grepOption && options.grepOption->count() > 0) {
        refuseEmptySearch("--grep", options.grep);
        filter.text.emplace(options.grep);
    }
    return filter;
}

void addPeriodOptions(CLI::App& command, FilterOptions& options)
{
    command.add_option("--since", options.since, "changes from this date or time on")
        ->type_name("DATE");
    command.add_option("--until", options.until, "changes up to the end of this date or time")
        ->type_name("DATE");
}

// The options store straight into the struct, which therefore has to outlive the parse. search
// passes withGrep as false, because its text is an argument of its own; grepOption then stays null
// and makeFilter adds no text condition.
void addFilterOptions(CLI::App& command, FilterOptions& options, bool withGrep)
{
    addPeriodOptions(command, options);
    command
        .add_option("--status", options.statuses,
                    "only these statuses: codes 1-7 or names (Dostępny, Niedostępny, ...), "
                    "comma-separated or repeated")
        ->type_name("STATUS");
    command.add_option("--net", options.networks, "only these networks (GG, XMPP, ...)")
        ->type_name("NETWORK");
    if (withGrep)
        options.grepOption =
            command
                .add_option("--grep", options.grep,
                            "descriptions containing TEXT, case and diacritics ignored")
                ->type_name("TEXT");
}

void addDurationOptions(CLI::App& command, DurationTexts& options)
{
    options.gapHours.option =
        command
            .add_option("--gap-hours", options.gapHours.text,
                        "a silence of the whole archive longer than this is unknown time "
                        "(default 12)")
            ->type_name("HOURS");
    options.burstContacts.option =
        command
            .add_option("--burst-contacts", options.burstContacts.text,
                        "contacts changing together that make a login burst (default 5)")
            ->type_name("N");
    options.burstSeconds.option =
        command
            .add_option("--burst-seconds", options.burstSeconds.text,
                        "within how many seconds they change (default 30)")
            ->type_name("SECONDS");
}

// A number as people type it: digits, with a point or a comma (the decimal
// sign of a Polish keyboard) where fractions are allowed; no sign, no
// exponent, no "nan" or "inf".
std::optional<double> typedNumber(const std::string& text, bool fractions)
{
    std::string plain;
    bool digits = false;
    bool separator = false;
    // With fractions allowed, "2,5" and "2.5" both become "2.5" and ".5" is taken too. "1.2.3",
    // "-1" and "1e3" are refused at the first character that does not fit; without fractions "2.5"
    // is refused as well.
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
        } else if ((c == '.' || c == ',') && fractions && !separator) {
            plain += '.';
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches the empty text and a separator on its own, which pass the loop.
    if (!digits)
        return std::nullopt;
    std::istringstream in(plain);
    // The classic locale reads the point as the decimal sign, whatever locale the program has set.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Too many digits for a double leave a huge value here, which the upper bound in readNumber
    // then refuses.
    return value;
}

std::string numberText(double value)
{
    // Whole numbers are printed as integers, because a stream with its default precision of 6
    // would show 1000000 as "1e+06". A bound such as 0.1 fails this test and is written by the
    // stream.
    if (value == static_cast<double>(static_cast<int64_t>(value)))
        return std::to_string(static_cast<int64_t>(value));
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Both bounds are allowed values: with 0.1 and 8760, "0.1" passes and "0.05" does not. The
// fallback is returned as it is, without a check against the bounds. The message receives the
// option's name, the text as typed and the two bounds, in that order.
double readNumber(const NumberText& typed, double fallback, bool fractions, double least,
                  double most, const char* message)
{
    if (!typed.given())
        return fallback;
    const std::optional<double> value = typedNumber(typed.text, fractions);
    if (!value || *value < least || *value > most)
        throw Failure{exitBadCommandLine,
                      messages::fill(message, {typed.option->get_name(), typed.text,
                                               numberText(least), numberText(most)})};
    return *value;
}

DurationOptions readDurations(const DurationTexts& texts)
{
    // A fresh DurationOptions carries the defaults, and each field serves as the fallback for its
    // own option.
    DurationOptions options;
    options.gapHours = readNumber(texts.gapHours, options.gapHours, true, gapHoursLeast,
                                  gapHoursMost, messages::notHours);
    // The number is read without fractions and lies between 2 and 1000000, so the cast to int
    // loses nothing.
    options.burstContacts = static_cast<int>(
        readNumber(texts.burstContacts, options.burstContacts, false, burstContactsLeast,
                   burstContactsMost, messages::notContacts));
    options.burstSeconds = readNumber(texts.burstSeconds, options.burstSeconds, true,
                                      burstSecondsLeast, burstSecondsMost, messages::notSeconds);
    return options;
}

DurationRules durationRules(const DurationOptions& options)
{
    DurationRules rules;
    // The option counts hours and the rules count seconds: the default of 12 becomes 43200.
    rules.gapSeconds = options.gapHours * 3600;
    rules.burstContacts = options.burstContacts;
    rules.burstSeconds = options.burstSeconds;
    // The plug-in records the moment of a change: one dated later than a
    // day from now is no real change (a clock a little ahead is forgiven).
    rules.notAfter = static_cast<double>(std::time(nullptr)) + 86400;
    return rules;
}

// An output file of the user's, or standard output without -o. Whatever
// can be told of the file before the work is told here: that it is the
// archive or its journal (which would be read while it is replaced), a
// folder, read-only or held open by another program. An export or report
// that fails on the way leaves the file that was there as it was.
std::unique_ptr<OutputFile> openOutput(const std::string& output, const std::wstring& archive)
{
    // Null tells the callers to write to standard output; they choose their stream by this
    // pointer, and writeOutput skips the commit.
    if (output.empty())
        return nullptr;
    const std::wstring path = host_support::fullPath(host_support::wide(output));
    const std::string shown = host_support::utf8(path);
    // refuse throws each time it is called, so the breaks after it in the switch are not reached
    // and merely close their cases.
    const auto refuse = [&](const char* message) {
        throw Failure{exitCannotWrite, messages::fill(message, {shown})};
    };
    // Asked before the target is checked or opened, so the archive is turned down before an
    // OutputFile exists for its path.
    if (isArchiveFile(path, archive))
        refuse(messages::outputIsArchive);
    switch (checkOutputTarget(path)) {
    case OutputTarget::free:
        break;
    case OutputTarget::folder:
        refuse(messages::outputIsFolder);
        break;
    case OutputTarget::readOnly:
        refuse(messages::outputReadOnly);
        break;
    case OutputTarget::inUse:
        refuse(messages::outputInUse);
        break;
    case OutputTarget::denied:
        refuse(messages::outputCannotBeMade);
        break;
    }
    auto file = std::make_unique<OutputFile>(path);
    // The target was checked in a separate step and may have changed since, so the result of
    // opening it is looked at too.
    if (!file->isOpen())
        refuse(messages::outputCannotBeMade);
    return file;
}

// Runs write and then settles what becomes of the file. An exception, including a Failure for an
// unknown contact, discards the new file and goes on to the caller; otherwise the file is
// committed. The progress bar is finished first on both ways, so that it is done before a message
// is written. What has gone to standard output cannot be taken back, so with a null file there is
// nothing to discard or commit.
template <class Write>
void writeOutput(std::unique_ptr<OutputFile>& file, const std::string& output, ProgressBar& progress,
                 Write write)
{
    try {
        write();
    } catch (...) {
        progress.finish();
        if (file)
            file->discard();
        throw;
    }
    progress.finish();
    if (!file)
        return;
    // The two failures have messages of their own: the output could not be written, or it was
    // written but could not take the place of the file that was there.
    switch (file->commit()) {
    case OutputFile::Commit::done:
        break;
    case OutputFile::Commit::notWritten:
        throw Failure{exitCannotWrite, messages::fill(messages::outputNotWritten, {output})};
    case OutputFile::Commit::notReplaced:
        throw Failure{exitCannotWrite, messages::fill(messages::outputNotReplaced, {output})};
    }
}

// The empty result is also the "do not collapse" flag: runHistory and runExport test it before
// they look for bursts or build runs.
std::optional<DurationRules> collapseRules(bool collapse, const DurationOptions& options)
{
    if (!collapse)
        return std::nullopt;
    return durationRules(options);
}

bool wantsProgress(const Streams& streams, const Snapshot& snapshot)
{
    // Both conditions have to hold: an archive of 99999 rows shows no bar even when progress is
    // wanted.
    return streams.progress && snapshot.rows >= progressRows;
}

// A description on one line of a table.
std::string oneLine(std::string text)
{
    // Each control character becomes one space, so line breaks and tabs cannot break the table.
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there
    // and count as less than 0x20.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// The contact id an argument names; Failure when a name is ambiguous.
std::string resolveContact(const std::string& argument, const Sources& sources)
{
    std::vector<std::string> ambiguous;
    const std::optional<std::string> id = contactIdNamed(argument, sources.contacts, ambiguous);
    // No id is taken to mean that several contacts share the name, and their ids are listed for
    // the user to choose from. Whether the archive holds changes of the returned id is found out
    // later, by the calling run function.
    if (!id) {
        std::string ids;
        for (const std::string& each : ambiguous)
            ids += (ids.empty() ? "" : ", ") + each;
        throw Failure{exitUnknownContact,
                      "\"" + argument + "\" is the name of several contacts (" + ids +
                          "): give the id"};
    }
    return *id;
}

// ---------------------------------------------------------------------------

TimeQuestion timeQuestion(const Filter& period, const DurationOptions& durations)
{
    // Takes just the two ends of the period from the filter; conditions on status, network or text
    // have no part in counting time. contactId is left unset here, and runStats fills it in when
    // one contact is asked for.
    TimeQuestion question;
    question.since = period.since;
    question.until = period.until;
    question.rules = durationRules(durations);
    return question;
}

// The two passes that contacts and stats make over the archive: the
// messenger's sessions with every contact's summary, then each contact's
// time over the period asked for. arrange makes the contacts to count of
// the summaries (names, order, the one contact asked for).
struct CountedContacts {
    std::vector<ContactReport> contacts;
    Period period;
};
CountedContacts countContacts(
    const Database& database, const TimeQuestion& question, const Streams& streams,
    const std::function<std::vector<ContactReport>(std::vector<ContactSummary>)>& arrange)
{
    // Both passes are given this one snapshot, so the second counts over the same state of the
    // archive that the first took its sessions from.
    const Snapshot snapshot = takeSnapshot(database);
    ProgressBar progress(streams.err, wantsProgress(streams, snapshot));
    // Each pass fills half of the bar: halfway through the second pass, done is 1 and share 0.5,
    // which shows 0.75. done is captured by value because the returned function is used after this
    // call has ended.
    const auto pass = [&](int done) {
        return [&, done](double share) { progress.show((done + share) / 2); };
    };
    FirstPass first = readSessions(database, snapshot, question.rules, true, pass(0));
    // arrange runs before any time is counted, since it decides which contacts are in the list and
    // in what order. It takes the summaries by move, so first.summaries is not to be used
    // afterwards; first.sessions still is.
    CountedContacts counted{arrange(std::move(first.summaries)),
                            periodOf(question, first.sessions)};
    // Fills in the time of the contacts that arrange has put in the list.
    countContactTime(database, snapshot, question, first.sessions, counted.period,
                     counted.contacts, {}, pass(1));
    progress.finish();
    return counted;
}

// Each contact's summary, in the order of contact ids, and when it was
// last seen online as stats has it.
void runContacts(const Sources& sources, const DurationOptions& durations, const Streams& streams)
{
    const auto database = openArchive(sources, streams);
    const CountedContacts counted =
        countContacts(*database, timeQuestion(Filter{}, durations), streams,
                      [&](std::vector<ContactSummary> summaries) {
                          // The names are added while the summaries are still together, before
                          // each is moved into its report.
                          addDisplayNames(summaries, sources.contacts);
                          std::vector<ContactReport> arranged(summaries.size());
                          for (size_t i = 0; i < arranged.size(); ++i)
                              arranged[i].summary = std::move(summaries[i]);
                          return arranged;
                      });

    std::vector<std::vector<std::string>> rows;
    for (const ContactReport& each : counted.contacts) {
        const ContactSummary& contact = each.summary;
        // The cells follow the order of the headings given to writeTable below; a new column needs
        // its place in both lists.
        rows.push_back({contact.contactId, contact.network, std::to_string(contact.sid),
                        contact.displayName, std::to_string(contact.changes),
                        contact.first.pageDate, contact.last.pageDate,
                        statusText(contact.last.statusCode),
                        lastSeenText(each.time, counted.period),
                        oneLine(contact.last.description)});
    }
    writeTable(streams.out,
               {"contact", "network", "sid", "name", "changes", "first change", "last change",
                "last status", "last seen online", "last description"},
               rows);
}

// history and search print while they read, so their column widths are fixed beforehand and not
// measured from the rows.
constexpr size_t dateWidth = 21;
constexpr size_t statusWidth = 15;
constexpr size_t contactWidth = 24;
constexpr size_t reportsWidth = 16;

// A run's reports for a table: "3", "3, 1 at login".
std::string reportsText(const RepeatGroup& run)
{
    std::string text = std::to_string(run.reports);
    if (run.atLogin > 0)
        text += ", " + std::to_string(run.atLogin) + " at login";
    return text;
}

void runHistory(const Sources& sources, const std::string& argument, const Filter& filter,
                const std::optional<DurationRules>& collapse, const Streams& streams)
{
    // Resolved before the archive is opened, so an ambiguous name is reported without touching the
    // database.
    const std::string contactId = resolveContact(argument, sources);
    const auto database = openArchive(sources, streams);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    request.contactId = contactId;
    // Login bursts are the whole archive's: a first pass finds them.
    MessengerSessions sessions;
    if (collapse)
        sessions = readSessions(*database, request.snapshot, *collapse, false, {}).sessions;
    // The table waits for the first row: an unknown contact shows nothing.
    std::string lines = padded("date", dateWidth) +
                        (collapse ? padded("last report", dateWidth) : std::string()) +
                        padded("status", statusWidth) +
                        (collapse ? padded("reports", reportsWidth) : std::string()) + "description\n";
    // Text is gathered and written in pieces of 65536 bytes or more. An unknown contact adds no
    // rows, so nothing has been written when the Failure below is thrown, not even the heading.
    const auto flush = [&] {
        if (lines.size() >= (1u << 16)) {
            streams.out << lines;
            lines.clear();
        }
    };
    const auto writeRun = [&](const RepeatGroup& run) {
        lines += padded(run.first.pageDate, dateWidth);
        // A run of a single report leaves the "last report" cell blank, as it would repeat the
        // first date.
        lines += padded(run.reports > 1 ? run.last.pageDate : std::string(), dateWidth);
        lines += padded(statusText(run.first.statusCode), statusWidth);
        lines += padded(reportsText(run), reportsWidth);
        lines += oneLine(run.first.description);
        lines += '\n';
        flush();
    };
    Collapser collapser;
    // Changes arrive newest first, so a run is met from its last report back to its first, and the
    // collapser has to know that.
    collapser.newestFirst = true;
    int64_t rows = 0;
    readChanges(*database, request, [&](const Change& change) {
        // Counted before the filter: a contact whose changes are all filtered out gets a table
        // with just the heading, while one without changes is reported as unknown.
        ++rows;
        if (!filter.accepts(change))
            return;
        if (collapse) {
            // The collapser receives the changes that passed the filter, so a change that was
            // filtered out does not interrupt a run.
            collapseChange(collapser, change, inLoginBurst(sessions, change.seconds), writeRun);
            return;
        }
        lines += padded(change.pageDate, dateWidth);
        lines += padded(statusText(change.statusCode), statusWidth);
        lines += oneLine(change.description);
        lines += '\n';
        flush();
    });
    // A run ends when a different change follows it, and nothing follows the last one, so it is
    // written here.
    finishCollapse(collapser, writeRun);
    if (rows == 0)
        throw Failure{exitUnknownContact,
                      "no changes of the contact \"" + argument + "\" in " + database->name()};
    streams.out << lines;
}

void runSearch(const Sources& sources, const std::string& text, const Filter& filter,
               const Streams& streams)
{
    using Key = std::tuple<std::string, std::string, int32_t>;
    // Names are looked up by id, network and sid together, because the same id may stand for
    // different contacts on two networks. When the contacts file lists one key twice, the later
    // line wins.
    std::map<Key, std::string> names;
    for (const host_support::Contact& contact : sources.contacts)
        names[Key(host_support::utf8(contact.id), host_support::utf8(contact.network), contact.sid)] =
            host_support::utf8(contact.displayName);
    // Made once, outside the reading, and used for each description.
    const TextMatcher matcher(text);

    const auto database = openArchive(sources, streams);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    // Written before the reading starts, so a search that finds nothing still shows the heading.
    streams.out << padded("date", dateWidth) << padded("contact", contactWidth)
                << padded("network", 8) << padded("status", statusWidth) << "description\n";
    readChanges(*database, request, [&](const Change& change) {
        if (!filter.accepts(change) || !matcher.matches(change.description))
            return;
        // A contact without a name in the contacts file is shown by its id.
        const auto name = names.find(Key(change.contactId, change.network, change.sid));
        streams.out << padded(change.pageDate, dateWidth)
                    << padded(name != names.end() ? name->second : change.contactId, contactWidth)
                    << padded(change.network, 8) << padded(statusText(change.statusCode), statusWidth)
                    << oneLine(change.description) << '\n';
    });
}

void runExport(const Sources& sources, const ExportOptions& options, const Filter& filter,
               const std::optional<DurationRules>& collapse, const Streams& streams)
{
    std::optional<std::string> contactId;
    // A contact is resolved before the archive is opened. With none named, contactId stays empty
    // and the request covers every contact.
    if (!options.contact.empty())
        contactId = resolveContact(options.contact, sources);
    const auto database = openArchive(sources, streams);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.contactId = contactId;
    const Snapshot& snapshot = request.snapshot;

    // Opened after the archive has been opened and checked, so a bad archive ends the run before
    // an output file is begun.
    std::unique_ptr<OutputFile> file = openOutput(options.output, sources.database);
    std::ostream& out = file ? file->stream() : streams.out;
    // Any text but the two named here means csv; the parser has already refused formats outside
    // its list of three.
    const ExportFormat format = options.format == "json"     ? ExportFormat::json
                                : options.format == "ndjson" ? ExportFormat::ndjson
                                                             : ExportFormat::csv;
    ExportWriter writer(out, format, options.excel, collapse.has_value());
    ProgressBar progress(streams.err, wantsProgress(streams, snapshot));
    writeOutput(file, options.output, progress, [&] {
        // Collapsed, a run is written when it ends: when its contact's next
        // change comes, or at the end, the runs still open in the order of
        // their first reports. Each contact has one run open at a time.
        MessengerSessions sessions;
        if (collapse)
            sessions = readSessions(*database, snapshot, *collapse, false, {}).sessions;
        using Key = std::tuple<std::string, std::string, int32_t>;
        // A contact's collapser is made by operator[] when its first accepted change arrives.
        // Changes of different contacts are interleaved in date order, so a single collapser would
        // end runs that still go on.
        std::map<Key, Collapser> open;
        const auto writeRun = [&](const RepeatGroup& run) {
            // columns points at run.last and does not copy it, so it is good for this one write.
            const RunColumns columns{run.reports, &run.last, run.atLogin};
            writer.write(run.first, &columns);
        };
        // The header waits for the first row of a named contact: an unknown
        // one writes nothing.
        bool begun = false;
        readChanges(
            *database, request,
            [&](const Change& change) {
                // Stands before the filter, so a known contact whose changes are all filtered out
                // still gets a header. For a contact without changes begun stays false, which the
                // test after the reading uses to report it as unknown.
                if (!begun) {
                    writer.begin();
                    begun = true;
                }
                if (!filter.accepts(change))
                    return;
                if (!collapse) {
                    writer.write(change);
                    return;
                }
                collapseChange(open[Key(change.contactId, change.network, change.sid)], change,
                               inLoginBurst(sessions, change.seconds), writeRun);
            },
            [&](double share) { progress.show(share); });
        if (contactId && !begun)
            throw Failure{exitUnknownContact, "no changes of the contact \"" + options.contact +
                                                  "\" in " + database->name()};
        // Reached with no changes and no contact named: an empty archive still gives a complete
        // file with its header.
        if (!begun)
            writer.begin();
        // The pointers stay valid because nothing is added to the map from here on.
        std::vector<Collapser*> unfinished;
        for (auto& entry : open)
            unfinished.push_back(&entry.second);
        std::sort(unfinished.begin(), unfinished.end(), [](const Collapser* a, const Collapser* b) {
            const Change& x = a->group.first;
            const Change& y = b->group.first;
            // The rowid decides between runs that began in the same second, so their order is the
            // same on each export.
            return RowKey{x.seconds, x.rowid} < RowKey{y.seconds, y.rowid};
        });
        for (Collapser* collapser : unfinished)
            finishCollapse(*collapser, writeRun);
        // The ending is written inside the callback, so it is in the file before writeOutput
        // commits it.
        writer.end();
    });
}

void runStats(const Sources& sources, const StatsOptions& options, const Filter& period,
              const DurationOptions& durations, const Streams& streams)
{
    TimeQuestion question = timeQuestion(period, durations);
    // The contact narrows the list and the counting, not the sessions: countContacts gives
    // readSessions the rules alone, so changes of other contacts still show when the messenger was
    // running.
    if (!options.contact.empty())
        question.contactId = resolveContact(options.contact, sources);
    const auto database = openArchive(sources, streams);
    const auto [contacts, range] =
        countContacts(*database, question, streams, [&](std::vector<ContactSummary> summaries) {
            return reportContacts(std::move(summaries), sources.contacts, question);
        });
    // An empty list is a failure when one contact was asked for. Without a contact it is simply an
    // archive with nothing to show, and the statistics are written all the same.
    if (question.contactId && contacts.empty())
        throw Failure{exitUnknownContact,
                      "no changes of the contact \"" + options.contact + "\" in " + database->name()};
    writeStats(streams.out, contacts, range);
}

void runReport(const Sources& sources, const ReportOptions& options, const Filter& period,
               const DurationOptions& durations, Language language, const Streams& streams)
{
    const auto database = openArchive(sources, streams);
    ReportRequest request;
    request.archiveName = database->name();
    request.question = timeQuestion(period, durations);
    request.collapse = options.collapse;
    request.language = language;
    // 0 asks for the history without a limit; otherwise the request keeps its own default number
    // of rows.
    if (options.fullHistory)
        request.historyRows = 0;
    // Taken once and given both to the progress test and to the report, so the two speak of the
    // same rows.
    const Snapshot snapshot = takeSnapshot(*database);

    std::unique_ptr<OutputFile> file = openOutput(options.output, sources.database);
    std::ostream& out = file ? file->stream() : streams.out;
    ProgressBar progress(streams.err, wantsProgress(streams, snapshot));
    writeOutput(file, options.output, progress, [&] {
        writeReport(out, *database, snapshot, sources.contacts, request,
                    [&](double share) { progress.show(share); });
        // Flushed while still inside the callback, so the whole report has left the stream's
        // buffer before the file is committed.
        out.flush();
    });
}

// The edit distance of two words, case ignored (ASCII), a swap of two
// neighbours counting as one edit: "contatcs" is one from "contacts".
size_t editDistance(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // d[i][j] is the distance between the first i characters of a and the first j of b. Row 0 and
    // column 0 are the distances to an empty word, which are as many edits as there are
    // characters.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            // The cheapest of dropping a character, adding one, or replacing one, which costs
            // nothing when the two are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // For "contatcs" and "contacts", i = j = 7 finds "tc" against "ct" and takes d[5][5] +
            // 1 = 1, where two replacements would cost 2. The tests for i > 1 and j > 1 keep the
            // indexes from going below zero.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The one line for a command line that CLI11 refused. A word where the
// subcommand belongs is named, with the subcommand it is closest to when
// it is a slip of the fingers (two edits, or a third of its letters).
std::string parseFailure(CLI::App& app, const CLI::ParseError& error)
{
    // Called without a filter, get_subcommands lists those found on the command line. When one was
    // found the error lies in its options, and CLI11's own text at the end is used.
    if (app.get_subcommands().empty()) {
        std::string names;
        std::string nearest;
        // The largest possible value, so the first name compared becomes the nearest.
        size_t nearestDistance = std::string::npos;
        // What CLI11 could not place, in the order typed: an option it does
        // not know, or the word in the subcommand's place.
        const std::vector<std::string> leftOver = app.remaining();
        // The first leftover decides. A lone "-" is too short to be an option and is treated as a
        // mistyped subcommand.
        if (!leftOver.empty() && leftOver.front().size() > 1 && leftOver.front()[0] == '-')
            return messages::fill(messages::unknownOption, {leftOver.front()});
        const auto typed = leftOver.begin();
        // A filter that accepts everything makes CLI11 list the registered subcommands, which are
        // needed here because none was parsed.
        for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
            const std::string& name = command->get_name();
            names += (names.empty() ? "" : ", ") + name;
            if (typed != leftOver.end()) {
                const size_t distance = editDistance(*typed, name);
                // Strictly less, so of two names equally near the one registered first is
                // suggested.
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = name;
                }
            }
        }
        if (typed != leftOver.end()) {
            // The limit is 2 for words shorter than 9 bytes and grows after that. "contatcs" is 1
            // edit from "contacts" and gets the suggestion; "hist" is 3 from "history" and gets
            // the plain list of names.
            if (nearestDistance <= std::max<size_t>(2, typed->size() / 3))
                return messages::fill(messages::unknownSubcommandNear, {*typed, nearest, names});
            return messages::fill(messages::unknownSubcommand, {*typed, names});
        }
        // No word was left over, so a RequiredError here means that no subcommand was typed.
        if (dynamic_cast<const CLI::RequiredError*>(&error))
            return messages::fill(messages::noSubcommand, {names});
    }
    return std::string(error.what()) + " (trail --help lists the options)";
}

}  // namespace

int runTrail(const std::vector<std::string>& arguments, const Streams& streams,
             const Desktop& desktop)
{
    // Looked for before the parser exists, because help texts in the chosen language are handed to
    // it as the options are added.
    const LanguageOption language = findLanguageOption(arguments);
    if (language.given && !language.language) {
        const Words refusal(desktop.language);
        streams.err << "trail: "
                    << refusal(language.hasValue ? Text::languageRefused : Text::languageMissing,
                               {language.value})
                    << '\n';
        streams.err.flush();
        return exitBadCommandLine;
    }
    const Words words(language.language.value_or(desktop.language));

    CLI::App app(programDescription, "trail");
    app.footer(exitCodesFooter);
    // Exactly one subcommand is needed; the chain of ifs after the parse counts on that.
    app.require_subcommand(1);
    // Lets options such as --profile be typed after the subcommand as well as before it.
    app.fallthrough();

    // This struct and the option variables below are bound to the parser by reference, so they
    // live in this function until the parse is over and the subcommand has run.
    CommonOptions common;
    auto* profile = app.add_option("--profile", common.profile,
                                   "the messenger's profile folder (the archive is "
                                   "FOLDER\\.archive\\database.sq3, the names in FOLDER\\contacts.txt)")
                        ->type_name("FOLDER");
    app.add_option("--archive", common.archive, "the archive database file itself")
        ->type_name("FILE")
        ->excludes(profile);
    app.add_option("--contacts", common.contacts,
                   "display names: lines of contact id, network, sid and name "
                   "(default: the profile's contacts.txt)")
        ->type_name("FILE");
    std::string languageValue;   // read before the parse, by findLanguageOption
    // The parser has to know the option to accept it, though its value was read earlier. With
    // TakeLast a repeated --lang is no error.
    app.add_option("--lang", languageValue, words(Text::languageOptionHelp))
        ->type_name("pl|en")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    CLI::App* contacts = app.add_subcommand(
        "contacts", "every archived contact: its changes, first and last change, last status "
                    "and description, and when it was last seen online (statuses 1-5), as "
                    "stats has it");
    contacts->footer(unknownTimeHelp);
    DurationTexts contactsDurations;
    addDurationOptions(*contacts, contactsDurations);

    CLI::App* history =
        app.add_subcommand("history", "one contact's changes, newest first, as the page shows them");
    std::string contactArgument;
    history->add_option("CONTACT", contactArgument, "a contact id, or a name from the contacts file")
        ->required();
    FilterOptions historyFilter;
    addFilterOptions(*history, historyFilter, true);
    bool historyCollapse = false;
    history->add_flag("--collapse", historyCollapse, collapseHelp);
    DurationTexts historyDurations;
    // The duration options matter to history just with --collapse, where they decide what counts
    // as a login burst; their values are checked either way.
    addDurationOptions(*history, historyDurations);

    CLI::App* search = app.add_subcommand(
        "search", "descriptions of every contact that contain TEXT, case and diacritics ignored "
                  "(\"zolw\" finds \"Żółw\"), newest first");
    std::string searchText;
    search->add_option("TEXT", searchText, "the text to find")->required();
    FilterOptions searchFilter;
    addFilterOptions(*search, searchFilter, false);

    CLI::App* exporter = app.add_subcommand(
        "export", "every change (or the filtered ones) as CSV, JSON or NDJSON, in date "
                  "order: contact id, network, sid, status code and name, description, time "
                  "in UTC and local time");
    ExportOptions exportOptions;
    // Another format is refused during the parse, so runExport has three cases to tell apart.
    exporter->add_option("--format", exportOptions.format, "csv (default), json or ndjson")
        ->check(CLI::IsMember({"csv", "json", "ndjson"}));
    exporter->add_flag("--excel", exportOptions.excel,
                       "CSV for Excel: a byte order mark, ';' between fields, and no cell that "
                       "Excel would run as a formula");
    exporter->add_option("-o,--output", exportOptions.output, "write to FILE, not to standard output")
        ->type_name("FILE");
    exporter->add_option("--contact", exportOptions.contact, "only this contact (id or name)")
        ->type_name("CONTACT");
    FilterOptions exportFilter;
    addFilterOptions(*exporter, exportFilter, true);
    exporter->add_flag("--collapse", exportOptions.collapse,
                       std::string(collapseHelp) +
                           "; adds the columns reports, last_time_utc, last_time_local and "
                           "at_login, and writes each run when it ends");
    DurationTexts exportDurations;
    addDurationOptions(*exporter, exportDurations);

    CLI::App* stats = app.add_subcommand(
        "stats", "per contact: the time in each status over the period (default: the whole "
                 "archive), unknown time apart, changes a day, the share of the known time "
                 "online and when it was last seen online");
    stats->footer(unknownTimeHelp);
    StatsOptions statsOptions;
    stats->add_option("CONTACT", statsOptions.contact,
                      "only this contact (id or name from the contacts file)");
    FilterOptions statsPeriod;
    addPeriodOptions(*stats, statsPeriod);
    DurationTexts statsDurations;
    addDurationOptions(*stats, statsDurations);

    CLI::App* report = app.add_subcommand(
        "report", "one self-contained HTML file (opens in any browser, offline): a table of the "
                  "contacts and, for each, its statistics, a timeline with a band per day, the "
                  "hours of the week when it is usually online, and its history");
    report->footer(unknownTimeHelp);
    ReportOptions reportOptions;
    report->add_option("-o,--output", reportOptions.output, "the HTML file to write")
        ->type_name("FILE")
        ->required();
    report->add_flag("--collapse", reportOptions.collapse, collapseHelp);
    report->add_flag("--open", reportOptions.open, words(Text::openOptionHelp));
    report->add_flag("--full-history", reportOptions.fullHistory, words(Text::reportFullHistoryHelp));
    FilterOptions reportPeriod;
    addPeriodOptions(*report, reportPeriod);
    DurationTexts reportDurations;
    addDurationOptions(*report, reportDurations);

    const auto isSubcommand = [&](const std::string& name) {
        // The explicit std::function type selects the const overload of get_subcommands, which
        // then searches the registered subcommands, as none has been parsed at this point.
        const std::function<bool(const CLI::App*)> named = [&](const CLI::App* each) {
            return each->check_name(name);
        };
        return !static_cast<const CLI::App&>(app).get_subcommands(named).empty();
    };
    // A value ends the run with that exit code; an empty result leads on to the normal parse.
    if (const std::optional<int> started =
            startFromExplorer(arguments, isSubcommand, words, streams, desktop))
        return *started;

    try {
        // CLI11 consumes a vector of arguments from the back, hence the reversed copy.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Help is delivered as an exception with the success code: app.exit prints it, and the run
        // counts as done.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, streams.out, streams.err);
            return exitDone;
        }
        streams.err << "trail: " << parseFailure(app, e) << '\n';
        return exitBadCommandLine;
    }

    try {
        // The command line is judged whole before anything is opened.
        if (*contacts) {
            const DurationOptions durations = readDurations(contactsDurations);
            runContacts(locateSources(common), durations, streams);
        } else if (*history) {
            const DurationOptions durations = readDurations(historyDurations);
            const Filter filter = makeFilter(historyFilter);
            runHistory(locateSources(common), contactArgument, filter,
                       collapseRules(historyCollapse, durations), streams);
        } else if (*search) {
            // The text argument is required, but an empty one still counts as given, so it is
            // checked here.
            refuseEmptySearch("search", searchText);
            const Filter filter = makeFilter(searchFilter);
            runSearch(locateSources(common), searchText, filter, streams);
        } else if (*exporter) {
            // Two options that do not go together, which the parser was not told of; refused
            // before anything is located or opened.
            if (exportOptions.excel && exportOptions.format != "csv")
                throw Failure{exitBadCommandLine,
                              messages::fill(messages::excelWithoutCsv, {exportOptions.format})};
            const DurationOptions durations = readDurations(exportDurations);
            const Filter filter = makeFilter(exportFilter);
            runExport(locateSources(common), exportOptions, filter,
                      collapseRules(exportOptions.collapse, durations), streams);
        } else if (*stats) {
            const DurationOptions durations = readDurations(statsDurations);
            const Filter period = makeFilter(statsPeriod);
            runStats(locateSources(common), statsOptions, period, durations, streams);
        } else if (*report) {
            const DurationOptions durations = readDurations(reportDurations);
            const Filter period = makeFilter(reportPeriod);
            runReport(locateSources(common), reportOptions, period, durations, words.language(),
                      streams);
            // runReport has returned, so the file is complete and in its place when it is opened;
            // a failed report throws and skips this. When the opening fails, the report stays and
            // the exit code tells of the failure.
            if (reportOptions.open &&
                !openReport(host_support::fullPath(host_support::wide(reportOptions.output)), words,
                            streams, desktop)) {
                streams.err.flush();
                return exitUnexpected;
            }
        }
    } catch (const Failure& failure) {
        // Output goes out before the error line, which keeps the two in order on a shared console.
        streams.out.flush();
        streams.err << "trail: " << failure.message << '\n';
        streams.err.flush();
        return failure.code;
    } catch (const ArchiveError& error) {
        streams.out.flush();
        streams.err << "trail: " << error.what() << '\n';
        streams.err.flush();
        return exitCodeOf(error.problem);
    }
    streams.out.flush();
    return exitDone;
}

}  // namespace trail
