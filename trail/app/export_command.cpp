#include "trail/app/export_command.h"

#include "trail/app/messages.h"
#include "trail/report/collapse.h"
#include "trail/report/statistics.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace trail {

namespace {

// The --format values, in the table's order.
std::vector<std::string> formatValues()
{
    std::vector<std::string> values;
    for (const ExportFormat& format : exportFormats)
        if (std::find(values.begin(), values.end(), format.formatValue) == values.end())
            values.emplace_back(format.formatValue);
    return values;
}

// The format the options choose; Failure for --excel with a format that
// has no Excel variant.
const ExportFormat& chosenFormat(const ExportOptions& options)
{
    for (const ExportFormat& format : exportFormats)
        if (format.formatValue == options.format && format.excel == options.excel)
            return format;
    throw Failure{exitBadCommandLine, messages::fill(messages::excelWithoutCsv, {options.format})};
}

}  // namespace

void setupExportCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = app.add_subcommand(
        "export", "every change (or the filtered ones) as CSV, JSON or NDJSON, in date "
                  "order: contact id, network, sid, status code and name, description, time "
                  "in UTC and local time");
    command->add_option("--format", options->format, "csv (default), json or ndjson")
        ->check(CLI::IsMember(formatValues()));
    command->add_flag("--excel", options->excel,
                      "CSV for Excel: a byte order mark, ';' between fields, and no cell that "
                      "Excel would run as a formula");
    addOutputOption(*command, options->output, "write to FILE, not to standard output", false);
    command->add_option("--contact", options->contact, "only this contact (id or name)")
        ->type_name("CONTACT");
    addPeriodOptions(*command, options->period);
    addFilterOptions(*command, options->filters);
    addTextFilterOption(*command, options->text);
    addCollapseOption(*command, options->collapse,
                      "; adds the columns reports, last_time_utc, last_time_local and "
                      "at_login, and writes each run when it ends");
    addDurationOptions(*command, options->durations);
    command->callback([options, &context] { runExportCommand(*options, context); });
}

void runExportCommand(const ExportOptions& options, Context& context)
{
    const ExportFormat& format = chosenFormat(options);
    const DurationRules rules = readDurations(options.durations);
    const Filter filter = makeFilter(options.period, &options.filters, &options.text);
    const bool collapse = options.collapse;
    std::optional<std::string> contactId;
    if (!options.contact.empty())
        contactId = context.contactId(options.contact);
    const auto database = context.openArchive();
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.contactId = contactId;
    const Snapshot& snapshot = request.snapshot;

    Output output = context.openOutput(options.output);
    const std::unique_ptr<ChangeWriter> writer = format.makeWriter(*output.stream, collapse);
    ProgressBar progress(context.streams.err, context.wantsProgress(snapshot));
    context.writeOutput(output, progress, [&] {
        // Collapsed, a run is written when it ends: when its contact's next
        // change comes, or at the end, the runs still open in the order of
        // their first reports. Each contact has one run open at a time.
        MessengerSessions sessions;
        if (collapse)
            sessions = readSessions(*database, snapshot, rules, false, {}).sessions;
        using Key = std::tuple<std::string, std::string, int32_t>;
        std::map<Key, Collapser> open;
        const auto writeRun = [&](const RepeatGroup& run) {
            const RunColumns columns{run.reports, &run.last, run.atLogin};
            writer->write(run.first, &columns);
        };
        // The header waits for the first row of a named contact: an unknown
        // one writes nothing.
        bool begun = false;
        readChanges(
            *database, request,
            [&](const Change& change) {
                if (!begun) {
                    writer->begin();
                    begun = true;
                }
                if (!filter.accepts(change))
                    return;
                if (!collapse) {
                    writer->write(change);
                    return;
                }
                collapseChange(open[Key(change.contactId, change.network, change.sid)], change,
                               inLoginBurst(sessions, change.seconds), writeRun);
            },
            [&](double share) { progress.show(share); });
        if (contactId && !begun)
            throw context.unknownContact(options.contact, *database);
        if (!begun)
            writer->begin();
        std::vector<Collapser*> unfinished;
        for (auto& entry : open)
            unfinished.push_back(&entry.second);
        std::sort(unfinished.begin(), unfinished.end(), [](const Collapser* a, const Collapser* b) {
            const Change& x = a->group.first;
            const Change& y = b->group.first;
            return RowKey{x.seconds, x.rowid} < RowKey{y.seconds, y.rowid};
        });
        for (Collapser* collapser : unfinished)
            finishCollapse(*collapser, writeRun);
        writer->end();
    });
}

}  // namespace trail
