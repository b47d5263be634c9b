/*
 * Prints one contact's changes as a table, reading them newest first from a single snapshot and
 * writing the text out in blocks. With collapse, a first pass over the snapshot finds the login
 * bursts, and changes then go through one Collapser, whose finished runs become the rows. The
 * heading stays in the buffer until a row is written or the reading ends, which lets an unknown
 * contact fail without printing a table.
 */
#include "trail/app/history_command.h"

#include "trail/app/help_format.h"
#include "trail/app/tables.h"
#include "trail/core/formats.h"
#include "trail/report/collapse.h"
#include "trail/report/statistics.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace trail {

namespace {

// A run's reports for a table: "3", "3, 1 at login".
std::string reportsText(const Words& words, const RepeatGroup& run)
{
    // The login count is named only when there is one: 3 reports with 1 at login use the longer
    // text, 3 with none give just the number.
    if (run.atLogin > 0)
        return words(Text::reportsAtLogin, {run.reports, run.atLogin});
    return words.integer(static_cast<int64_t>(run.reports));
}

}  // namespace

void setupHistoryCommand(CLI::App& app, Context& context)
{
    const Words& words = context.words;
    auto options = std::make_shared<HistoryOptions>();
    CLI::App* command = addCommand(app, "history", words(Text::historyHelp));
    // The empty type name keeps CLI11 from printing a type after the contact's name in the help.
    command->add_option(words(Text::contactValue), options->contact, words(Text::historyContactHelp))
        ->type_name("")
        ->required();
    addPeriodOptions(*command, options->period, words);
    addFilterOptions(*command, options->filters, words);
    addTextFilterOption(*command, options->text, words);
    addCollapseOption(*command, options->collapse, words);
    addDurationOptions(*command, options->durations, words);
    command->callback([options, &context] { runHistoryCommand(*options, context); });
}

void runHistoryCommand(const HistoryOptions& options, Context& context)
{
    const Words& words = context.words;
    // The options are read and checked before the archive is opened, so a malformed value ends the
    // run first.
    const DurationRules rules = readDurations(options.durations, words);
    const Filter filter = makeFilter(words, options.period, &options.filters, &options.text);
    const bool collapse = options.collapse;
    const std::string contactId = context.contactId(options.contact);
    const auto database = context.openArchive();
    ReadRequest request;
    request.snapshot = beginSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    request.contactId = contactId;
    // Login bursts are the whole archive's: a first pass finds them.
    MessengerSessions sessions;
    if (collapse)
        sessions = readSessions(*database, request.snapshot, rules);

    const std::string date = words(Text::columnDate);
    const std::string lastReport = words(Text::columnLastReport);
    const std::string status = words(Text::columnStatus);
    const std::string reports = words(Text::columnReports);
    // Rows are written as they are read, so widths cannot come from the rows themselves. They are
    // set beforehand from a sample date, the widest status, a sample report count and the
    // headings.
    const size_t dateWidth = columnWidth({words.dateTime({}), date, lastReport});
    const size_t statusWidth = columnWidth({widestStatus(), status});
    const size_t reportsWidth = columnWidth({words(Text::reportsAtLogin, {99, 9}), reports});
    // The table waits for the first row: an unknown contact shows nothing.
    std::ostream& out = context.streams.out;
    std::string lines = padded(date, dateWidth) +
                        (collapse ? padded(lastReport, dateWidth) : std::string()) +
                        padded(status, statusWidth) +
                        (collapse ? padded(reports, reportsWidth) : std::string()) +
                        words(Text::columnDescription) + "\n";
    const auto flush = [&] {
        // The buffer goes out once it holds 65536 bytes. This is called only after a complete row,
        // so the heading never leaves alone.
        if (lines.size() >= (1u << 16)) {
            out << lines;
            lines.clear();
        }
    };
    const auto writeRun = [&](const RepeatGroup& run) {
        lines += padded(dateText(words, run.first), dateWidth);
        // A run of one report leaves this cell blank, as its last report is also its first; the
        // padding keeps the later columns in place.
        lines += padded(run.reports > 1 ? dateText(words, run.last) : std::string(), dateWidth);
        lines += padded(statusText(run.first.statusCode), statusWidth);
        lines += padded(reportsText(words, run), reportsWidth);
        lines += oneLine(run.first.description);
        lines += '\n';
        flush();
    };
    Collapser collapser;
    // This has to agree with request.order, because the collapser receives the changes in the
    // order they are read.
    collapser.newestFirst = true;
    int64_t rows = 0;
    readChanges(*database, request, [&](const Change& change) {
        // Rows are counted before the filter, so a contact whose changes are all filtered out
        // counts as known and gets a heading with no rows.
        ++rows;
        if (!filter.accepts(change))
            return;
        if (collapse) {
            collapseChange(collapser, change, inLoginBurst(sessions, change.seconds), writeRun);
            return;
        }
        lines += padded(dateText(words, change), dateWidth);
        lines += padded(statusText(change.statusCode), statusWidth);
        lines += oneLine(change.description);
        lines += '\n';
        flush();
    });
    // The run still open after the last change has no later change to end it. Without collapse the
    // collapser has received nothing.
    finishCollapse(collapser, writeRun);
    // With no rows nothing has been flushed, so the throw leaves standard output empty.
    if (rows == 0)
        throw context.unknownContact(options.contact, *database);
    out << lines;
}

}  // namespace trail
