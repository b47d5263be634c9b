/*
 * Registers the "report" subcommand and runs it. Parsing fills one shared options structure, and
 * the callback turns it into rules, a period and a request. The report is then written from one
 * snapshot of the archive, with progress drawn on standard error, and opened on the desktop if
 * asked.
 */
#include "trail/app/report_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/app/help_format.h"
#include "trail/report/report.h"

#include "common/file_system.h"
#include "common/text.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

void setupReportCommand(CLI::App& app, Context& context)
{
    const Words& words = context.words;
    auto options = std::make_shared<ReportOptions>();
    CLI::App* command = addCommand(app, "report", words(Text::reportHelp));
    command->footer(rulesHelp(words));
    addOutputOption(*command, options->output, words, Text::reportOutputHelp, true);
    addCollapseOption(*command, options->collapse, words);
    command->add_flag("--open", options->open, words(Text::openOptionHelp));
    command->add_flag("--full-history", options->fullHistory, words(Text::reportFullHistoryHelp));
    addPeriodOptions(*command, options->period, words);
    addDurationOptions(*command, options->durations, words);
    // CLI11 writes into the options after this function has returned, so the callback's copy of
    // the pointer keeps them alive. context is held by reference and must outlive the parse.
    command->callback([options, &context] { runReportCommand(*options, context); });
}

void runReportCommand(const ReportOptions& options, Context& context)
{
    // Both calls throw Failure for a bad value, so a mistyped option ends the command before the
    // archive is opened or any output begun.
    const DurationRules rules = readDurations(options.durations, context.words);
    const Filter period = makeFilter(context.words, options.period);
    const Sources& sources = context.sources();
    const auto database = context.openArchive();
    ReportRequest request;
    request.archiveName = database->name();
    request.question = timeQuestion(period, rules);
    request.collapse = options.collapse;
    request.language = context.words.language();
    if (options.fullHistory)
        request.historyRows = 0;
    const Snapshot snapshot = beginSnapshot(*database);

    Output output = context.openOutput(options.output);
    // The bar calls this once, at the first share shown, so database and snapshot must outlive it.
    ProgressBar progress(context.streams.err,
                         [&] { return context.wantsProgress(*database, snapshot); });
    context.writeOutput(output, progress, [&] {
        writeReport(*output.stream, *database, snapshot, sources.contacts, request,
                    [&](double share) { progress.show(share); });
        // Hands on what the stream still holds before writeOutput gets control back.
        output.stream->flush();
    });
    // Reached only when writeOutput has not thrown.
    if (options.open) {
        const std::wstring file = host_support::fullPath(host_support::wide(options.output));
        if (!context.desktop.open(file))
            throw Failure{exitUnexpected,
                          context.words(Text::cannotOpen, {host_support::utf8(file)})};
    }
}

}  // namespace trail
