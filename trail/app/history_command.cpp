#include "trail/app/history_command.h"

#include "trail/app/tables.h"
#include "trail/core/formats.h"
#include "trail/report/collapse.h"
#include "trail/report/statistics.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

namespace {

constexpr size_t dateWidth = 21;
constexpr size_t statusWidth = 15;
constexpr size_t reportsWidth = 16;

// A run's reports for a table: "3", "3, 1 at login".
std::string reportsText(const RepeatGroup& run)
{
    std::string text = std::to_string(run.reports);
    if (run.atLogin > 0)
        text += ", " + std::to_string(run.atLogin) + " at login";
    return text;
}

}  // namespace

void setupHistoryCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<HistoryOptions>();
    CLI::App* command =
        app.add_subcommand("history", "one contact's changes, newest first, as the page shows them");
    command->add_option("CONTACT", options->contact, "a contact id, or a name from the contacts file")
        ->required();
    addPeriodOptions(*command, options->period);
    addFilterOptions(*command, options->filters);
    addTextFilterOption(*command, options->text);
    addCollapseOption(*command, options->collapse);
    addDurationOptions(*command, options->durations);
    command->callback([options, &context] { runHistoryCommand(*options, context); });
}

void runHistoryCommand(const HistoryOptions& options, Context& context)
{
    const DurationRules rules = readDurations(options.durations);
    const Filter filter = makeFilter(options.period, &options.filters, &options.text);
    const bool collapse = options.collapse;
    const std::string contactId = context.contactId(options.contact);
    const auto database = context.openArchive();
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    request.contactId = contactId;
    // Login bursts are the whole archive's: a first pass finds them.
    MessengerSessions sessions;
    if (collapse)
        sessions = readSessions(*database, request.snapshot, rules, false, {}).sessions;
    // The table waits for the first row: an unknown contact shows nothing.
    std::ostream& out = context.streams.out;
    std::string lines = padded("date", dateWidth) +
                        (collapse ? padded("last report", dateWidth) : std::string()) +
                        padded("status", statusWidth) +
                        (collapse ? padded("reports", reportsWidth) : std::string()) + "description\n";
    const auto flush = [&] {
        if (lines.size() >= (1u << 16)) {
            out << lines;
            lines.clear();
        }
    };
    const auto writeRun = [&](const RepeatGroup& run) {
        lines += padded(run.first.pageDate, dateWidth);
        lines += padded(run.reports > 1 ? run.last.pageDate : std::string(), dateWidth);
        lines += padded(statusText(run.first.statusCode), statusWidth);
        lines += padded(reportsText(run), reportsWidth);
        lines += oneLine(run.first.description);
        lines += '\n';
        flush();
    };
    Collapser collapser;
    collapser.newestFirst = true;
    int64_t rows = 0;
    readChanges(*database, request, [&](const Change& change) {
        ++rows;
        if (!filter.accepts(change))
            return;
        if (collapse) {
            collapseChange(collapser, change, inLoginBurst(sessions, change.seconds), writeRun);
            return;
        }
        lines += padded(change.pageDate, dateWidth);
        lines += padded(statusText(change.statusCode), statusWidth);
        lines += oneLine(change.description);
        lines += '\n';
        flush();
    });
    finishCollapse(collapser, writeRun);
    if (rows == 0)
        throw context.unknownContact(options.contact, *database);
    out << lines;
}

}  // namespace trail
