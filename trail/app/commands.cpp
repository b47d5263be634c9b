#include "trail/app/commands.h"

#include "trail/app/exit_codes.h"
#include "trail/app/output.h"
#include "trail/core/archive_reader.h"
#include "trail/core/contacts.h"
#include "trail/core/dates.h"
#include "trail/core/filter.h"
#include "trail/core/formats.h"

#include "host/support/archive_file.h"
#include "host/support/contacts_file.h"
#include "host/support/file_system.h"
#include "host/support/text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace trail {

namespace {

// A failure that ends the run: its exit code and its one line.
struct Failure {
    int code;
    std::string message;
};

// An archive this big (in rowids) gets a progress bar on a console.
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
    "4 no table wtw_desc, 5 wtw_desc with other columns, 6 archive locked past the time-out, "
    "7 unknown contact, 8 malformed date, 9 bad contacts file, 10 the output cannot be written, 11 any other failure.\n";

struct CommonOptions {
    std::string profile;
    std::string archive;
    std::string contacts;
};

struct FilterOptions {
    std::string since;
    std::string until;
    std::vector<std::string> statuses;
    std::vector<std::string> networks;
    std::string grep;
};

struct ExportOptions {
    std::string format = "csv";
    bool excel = false;
    std::string output;
    std::string contact;
};

// The archive to read and the contacts known by name.
struct Sources {
    std::wstring database;
    std::vector<host_support::Contact> contacts;
};

int exitCodeOf(ArchiveProblem problem)
{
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

std::wstring withBackslash(std::wstring folder)
{
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/'))
        folder += L'\\';
    return folder;
}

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

Sources locateSources(const CommonOptions& options)
{
    Sources sources;
    std::optional<std::wstring> profile;
    if (!options.archive.empty()) {
        sources.database = host_support::fullPath(host_support::wide(options.archive));
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive " + host_support::utf8(sources.database)};
    } else if (!options.profile.empty()) {
        profile = withBackslash(host_support::fullPath(host_support::wide(options.profile)));
        if (!host_support::isFolder(*profile))
            throw Failure{exitNoSuchFile, "no profile folder " + host_support::utf8(*profile)};
        sources.database = host_support::archivePath(*profile);
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive in the profile: " +
                                              host_support::utf8(sources.database)};
    } else {
        const std::wstring here = withBackslash(host_support::fullPath(L"."));
        const std::wstring asProfile = host_support::archivePath(here);
        const std::wstring inFolder = here + host_support::archiveFileName;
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
    if (!options.contacts.empty())
        sources.contacts =
            readContacts(host_support::fullPath(host_support::wide(options.contacts)), true);
    else if (profile)
        sources.contacts = readContacts(host_support::contactsPath(*profile), false);
    return sources;
}

std::unique_ptr<Database> openArchive(const Sources& sources)
{
    auto database = std::make_unique<Database>(sources.database);
    checkArchiveTable(*database);
    return database;
}

Filter makeFilter(const FilterOptions& options)
{
    Filter filter;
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
    for (const std::string& value : options.statuses) {
        std::string bad;
        if (!addStatuses(value, filter.statuses, bad))
            throw Failure{exitBadCommandLine,
                          "--status: \"" + bad + "\" is no status (a code 1 to 7 or a name)"};
    }
    for (const std::string& value : options.networks)
        addNetworks(value, filter.networks);
    if (!options.grep.empty())
        filter.text.emplace(options.grep);
    return filter;
}

void addFilterOptions(CLI::App& command, FilterOptions& options, bool withGrep)
{
    command.add_option("--since", options.since, "changes from this date or time on")
        ->type_name("DATE");
    command.add_option("--until", options.until, "changes up to the end of this date or time")
        ->type_name("DATE");
    command
        .add_option("--status", options.statuses,
                    "only these statuses: codes 1-7 or names (Dostępny, Niedostępny, ...), "
                    "comma-separated or repeated")
        ->type_name("STATUS");
    command.add_option("--net", options.networks, "only these networks (GG, XMPP, ...)")
        ->type_name("NETWORK");
    if (withGrep)
        command
            .add_option("--grep", options.grep,
                        "descriptions containing TEXT, case and diacritics ignored")
            ->type_name("TEXT");
}

// A description on one line of a table.
std::string oneLine(std::string text)
{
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

void runContacts(const Sources& sources, const Streams& streams)
{
    const auto database = openArchive(sources);
    const Snapshot snapshot = takeSnapshot(*database);
    ProgressBar progress(streams.err, streams.progress && !snapshot.empty &&
                                          snapshot.lastRowid - snapshot.firstRowid >= progressRows);
    std::vector<ContactSummary> summaries =
        summarizeContacts(*database, snapshot, [&](double share) { progress.show(share); });
    progress.finish();
    addDisplayNames(summaries, sources.contacts);

    std::vector<std::vector<std::string>> rows;
    for (const ContactSummary& contact : summaries)
        rows.push_back({contact.contactId, contact.network, std::to_string(contact.sid),
                        contact.displayName, std::to_string(contact.changes),
                        contact.first.pageDate, contact.last.pageDate,
                        statusText(contact.last.statusCode), contact.lastSeenAvailable,
                        oneLine(contact.last.description)});
    writeTable(streams.out,
               {"contact", "network", "sid", "name", "changes", "first change", "last change",
                "last status", "last seen available", "last description"},
               rows);
}

constexpr size_t dateWidth = 21;
constexpr size_t statusWidth = 15;
constexpr size_t contactWidth = 24;

void runHistory(const Sources& sources, const std::string& argument, const Filter& filter,
                const Streams& streams)
{
    const std::string contactId = resolveContact(argument, sources);
    const auto database = openArchive(sources);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    request.contactId = contactId;
    // The table waits for the first row: an unknown contact shows nothing.
    std::string lines = padded("date", dateWidth) + padded("status", statusWidth) + "description\n";
    int64_t rows = 0;
    readChanges(*database, request, [&](const Change& change) {
        ++rows;
        if (!filter.accepts(change))
            return;
        lines += padded(change.pageDate, dateWidth);
        lines += padded(statusText(change.statusCode), statusWidth);
        lines += oneLine(change.description);
        lines += '\n';
        if (lines.size() >= (1u << 16)) {
            streams.out << lines;
            lines.clear();
        }
    });
    if (rows == 0)
        throw Failure{exitUnknownContact,
                      "no changes of the contact \"" + argument + "\" in " + database->name()};
    streams.out << lines;
}

void runSearch(const Sources& sources, const std::string& text, const Filter& filter,
               const Streams& streams)
{
    using Key = std::tuple<std::string, std::string, int32_t>;
    std::map<Key, std::string> names;
    for (const host_support::Contact& contact : sources.contacts)
        names[Key(host_support::utf8(contact.id), host_support::utf8(contact.network), contact.sid)] =
            host_support::utf8(contact.displayName);
    const TextMatcher matcher(text);

    const auto database = openArchive(sources);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    streams.out << padded("date", dateWidth) << padded("contact", contactWidth)
                << padded("network", 8) << padded("status", statusWidth) << "description\n";
    readChanges(*database, request, [&](const Change& change) {
        if (!filter.accepts(change) || !matcher.matches(change.description))
            return;
        const auto name = names.find(Key(change.contactId, change.network, change.sid));
        streams.out << padded(change.pageDate, dateWidth)
                    << padded(name != names.end() ? name->second : change.contactId, contactWidth)
                    << padded(change.network, 8) << padded(statusText(change.statusCode), statusWidth)
                    << oneLine(change.description) << '\n';
    });
}

void runExport(const Sources& sources, const ExportOptions& options, const Filter& filter,
               const Streams& streams)
{
    std::optional<std::string> contactId;
    if (!options.contact.empty())
        contactId = resolveContact(options.contact, sources);
    const auto database = openArchive(sources);
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.contactId = contactId;

    std::unique_ptr<OutputFile> file;
    if (!options.output.empty()) {
        const std::wstring path = host_support::fullPath(host_support::wide(options.output));
        file = std::make_unique<OutputFile>(path);
        if (!file->isOpen())
            throw Failure{exitCannotWrite, host_support::utf8(path) + ": cannot be written"};
    }
    std::ostream& out = file ? file->stream() : streams.out;
    const ExportFormat format = options.format == "json"     ? ExportFormat::json
                                : options.format == "ndjson" ? ExportFormat::ndjson
                                                             : ExportFormat::csv;
    ExportWriter writer(out, format, options.excel);
    const Snapshot& snapshot = request.snapshot;
    ProgressBar progress(streams.err, streams.progress && !snapshot.empty &&
                                          snapshot.lastRowid - snapshot.firstRowid >= progressRows);
    // The header waits for the first row of a named contact: an unknown
    // one writes nothing.
    bool begun = false;
    try {
        readChanges(
            *database, request,
            [&](const Change& change) {
                if (!begun) {
                    writer.begin();
                    begun = true;
                }
                if (filter.accepts(change))
                    writer.write(change);
            },
            [&](double share) { progress.show(share); });
        if (contactId && !begun)
            throw Failure{exitUnknownContact, "no changes of the contact \"" + options.contact +
                                                  "\" in " + database->name()};
        if (!begun)
            writer.begin();
        writer.end();
    } catch (...) {
        progress.finish();
        if (file)
            file->discard();
        throw;
    }
    progress.finish();
    if (file && !file->close()) {
        file->discard();
        throw Failure{exitCannotWrite, options.output + ": could not be written to the end"};
    }
}

}  // namespace

int runTrail(const std::vector<std::string>& arguments, const Streams& streams)
{
    CLI::App app(programDescription, "trail");
    app.footer(exitCodesFooter);
    app.require_subcommand(1);
    app.fallthrough();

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

    CLI::App* contacts = app.add_subcommand(
        "contacts", "every archived contact: its changes, first and last change, last status "
                    "and description, and when it was last seen available (statuses 1-5)");

    CLI::App* history =
        app.add_subcommand("history", "one contact's changes, newest first, as the page shows them");
    std::string contactArgument;
    history->add_option("CONTACT", contactArgument, "a contact id, or a name from the contacts file")
        ->required();
    FilterOptions historyFilter;
    addFilterOptions(*history, historyFilter, true);

    CLI::App* search = app.add_subcommand(
        "search", "descriptions of every contact that contain TEXT, case and diacritics ignored "
                  "(\"zolw\" finds \"Żółw\"), newest first");
    std::string searchText;
    search->add_option("TEXT", searchText, "the text to find")->required();
    FilterOptions searchFilter;
    addFilterOptions(*search, searchFilter, false);

    CLI::App* exporter = app.add_subcommand(
        "export", "every change (or the filtered ones) as CSV, JSON or NDJSON, in the order "
                  "recorded: contact id, network, sid, status code and name, description, time "
                  "in UTC and local time");
    ExportOptions exportOptions;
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

    try {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, streams.out, streams.err);
            return exitDone;
        }
        streams.err << "trail: " << e.what() << " (trail --help lists the options)\n";
        return exitBadCommandLine;
    }

    try {
        if (*contacts) {
            runContacts(locateSources(common), streams);
        } else if (*history) {
            const Filter filter = makeFilter(historyFilter);
            runHistory(locateSources(common), contactArgument, filter, streams);
        } else if (*search) {
            const Filter filter = makeFilter(searchFilter);
            runSearch(locateSources(common), searchText, filter, streams);
        } else if (*exporter) {
            const Filter filter = makeFilter(exportFilter);
            runExport(locateSources(common), exportOptions, filter, streams);
        }
    } catch (const Failure& failure) {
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
