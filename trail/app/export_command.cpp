/*
 * Streams the archive's changes, oldest work first settled, into a ChangeWriter picked from the
 * exportFormats table. The setup function binds CLI11's options to a shared ExportOptions, and the
 * callback hands them to the run function. There the options are checked first, then the archive
 * is opened, then the output. All reading uses one snapshot. With collapse, each change passes
 * through the Collapser of its contact, network and sid, and the writer gets finished runs in
 * place of single changes.
 */
#include "trail/app/export_command.h"

#include "trail/app/help_format.h"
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
    // Two rows of the table share "csv", so a value is added only once: the list is csv, json,
    // ndjson.
    std::vector<std::string> values;
    for (const ExportFormat& format : exportFormats)
        if (std::find(values.begin(), values.end(), format.formatValue) == values.end())
            values.emplace_back(format.formatValue);
    return values;
}

// The format the options choose; Failure for --excel with a format that
// has no Excel variant.
const ExportFormat& chosenFormat(const ExportOptions& options, const Words& words)
{
    // Both columns must match: "csv" with excel gives the excel-csv row, while "json" with excel
    // matches none and falls through to the throw. The reference points into the constexpr table,
    // so it stays valid after the return.
    for (const ExportFormat& format : exportFormats)
        if (format.formatValue == options.format && format.excel == options.excel)
            return format;
    throw Failure{exitBadCommandLine, words(Text::excelWithoutCsv, {options.format})};
}

}  // namespace

void setupExportCommand(CLI::App& app, Context& context)
{
    const Words& words = context.words;
    // CLI11 writes into these fields while parsing, after this function has returned; the
    // callback's copy of the pointer keeps them alive until then. The context is held by reference
    // and must outlive the app.
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = addCommand(app, "export", words(Text::exportHelp));
    const std::vector<std::string> formats = formatValues();
    std::string choices;
    for (const std::string& format : formats)
        choices += (choices.empty() ? "" : "|") + format;
    command->add_option("--format", options->format, words(Text::formatOptionHelp))
        ->type_name(choices)
        ->check(oneOf(formats, words));
    command->add_flag("--excel", options->excel, words(Text::excelOptionHelp));
    addOutputOption(*command, options->output, words, Text::exportOutputHelp, false);
    command->add_option("--contact", options->contact, words(Text::exportContactHelp))
        ->type_name(words(Text::contactValue));
    addPeriodOptions(*command, options->period, words);
    addFilterOptions(*command, options->filters, words);
    addTextFilterOption(*command, options->text, words);
    addCollapseOption(*command, options->collapse, words, words(Text::exportCollapseMore));
    addDurationOptions(*command, options->durations, words);
    command->callback([options, &context] { runExportCommand(*options, context); });
}

void runExportCommand(const ExportOptions& options, Context& context)
{
    const Words& words = context.words;
    // Options are checked before the archive is opened, so a bad value is reported even if the
    // archive would fail too.
    const ExportFormat& format = chosenFormat(options, words);
    const DurationRules rules = readDurations(options.durations, words);
    const Filter filter = makeFilter(words, options.period, &options.filters, &options.text);
    const bool collapse = options.collapse;
    std::optional<std::string> contactId;
    if (!options.contact.empty())
        contactId = context.contactId(options.contact);
    const auto database = context.openArchive();
    ReadRequest request;
    // The session pass, the progress count and the main pass all take this snapshot, so they agree
    // on which rows exist.
    request.snapshot = beginSnapshot(*database);
    request.contactId = contactId;
    const Snapshot& snapshot = request.snapshot;

    Output output = context.openOutput(options.output);
    const std::unique_ptr<ChangeWriter> writer = format.makeWriter(*output.stream, collapse);
    ProgressBar progress(context.streams.err,
                         [&] { return context.wantsProgress(*database, snapshot); });
    context.writeOutput(output, progress, [&] {
        // Collapsed, a run is written when it ends: when its contact's next
        // change comes, or at the end, the runs still open in the order of
        // their first reports. Each contact has one run open at a time.
        MessengerSessions sessions;
        // This is a pass of its own, since a change can only be placed in a login burst once the
        // bursts are known.
        if (collapse)
            sessions = readSessions(*database, snapshot, rules);
        using Key = std::tuple<std::string, std::string, int32_t>;
        std::map<Key, Collapser> open;
        const auto writeRun = [&](const RepeatGroup& run) {
            // The columns hold a pointer into the run, valid only during this call.
            const RunColumns columns{run.reports, &run.last, run.atLogin};
            writer->write(run.first, &columns);
        };
        // The header waits for the first row of a named contact: an unknown
        // one writes nothing.
        bool begun = false;
        readChanges(
            *database, request,
            [&](const Change& change) {
                // This comes before the filter: a known contact whose changes are all filtered out
                // still gets a beginning and an end, and is not taken for unknown.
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
        // An archive without changes arrives here when no contact was named; end() below still
        // needs its begin().
        if (!begun)
            writer->begin();
        std::vector<Collapser*> unfinished;
        for (auto& entry : open)
            unfinished.push_back(&entry.second);
        // The map is ordered by key, not by time. If contact A's open run began at second 200 and
        // B's at 100, B's must be written first; rowid settles equal seconds.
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
