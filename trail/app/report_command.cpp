#include "trail/app/report_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/report/report.h"

#include "host/support/file_system.h"
#include "host/support/text.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

void setupReportCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<ReportOptions>();
    CLI::App* command = app.add_subcommand(
        "report", "one self-contained HTML file (opens in any browser, offline): a table of the "
                  "contacts and, for each, its statistics, a timeline with a band per day, the "
                  "hours of the week when it is usually online, and its history");
    command->footer(rulesHelp);
    addOutputOption(*command, options->output, "the HTML file to write", true);
    addCollapseOption(*command, options->collapse);
    command->add_flag("--open", options->open, context.words(Text::openOptionHelp));
    addPeriodOptions(*command, options->period);
    addDurationOptions(*command, options->durations);
    command->callback([options, &context] { runReportCommand(*options, context); });
}

void runReportCommand(const ReportOptions& options, Context& context)
{
    const DurationRules rules = readDurations(options.durations);
    const Filter period = makeFilter(options.period);
    const Sources& sources = context.sources();
    const auto database = context.openArchive();
    ReportRequest request;
    request.archiveName = database->name();
    request.question = timeQuestion(period, rules);
    request.collapse = options.collapse;
    const Snapshot snapshot = takeSnapshot(*database);

    Output output = context.openOutput(options.output);
    ProgressBar progress(context.streams.err, context.wantsProgress(snapshot));
    context.writeOutput(output, progress, [&] {
        writeReport(*output.stream, *database, snapshot, sources.contacts, request,
                    [&](int pass, int passes, double share) { progress.show((pass + share) / passes); });
        output.stream->flush();
    });
    if (options.open) {
        const std::wstring file = host_support::fullPath(host_support::wide(options.output));
        if (!context.desktop.open(file))
            throw Failure{exitUnexpected,
                          context.words(Text::cannotOpen, {host_support::utf8(file)})};
    }
}

}  // namespace trail
