#include "trail/app/stats_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/core/formats.h"
#include "trail/report/calendar.h"
#include "trail/report/figures.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

namespace {

constexpr size_t nameWidth = 22;
constexpr size_t timeWidth = 18;

void writeStats(std::ostream& out, const std::vector<ContactReport>& contacts, const Period& period)
{
    // The whole archive's changes count; its time where the messenger is
    // known to run, which the dates say.
    const bool whole = isWholeArchive(period);
    out << "period: ";
    if (period.end > period.start)
        out << (whole ? "the whole archive, " : "") << pageDateText(period.start) << " - "
            << pageDateText(period.end) << " (" << durationText(period.end - period.start) << ")\n";
    else if (whole)
        out << "the whole archive, in which the messenger is known to run at no time\n";
    else
        out << "none (the messenger is known to run at no time between --since and --until)\n";
    for (const ContactReport& contact : contacts) {
        const ContactSummary& summary = contact.summary;
        const ContactTime& time = contact.time;
        const double known = knownSeconds(time);
        out << '\n'
            << shownName(summary) << " ("
            << summary.contactId << ", " << summary.network << ", sid " << summary.sid << ")\n";
        // By the page's names: every code it calls "Nieznany" is one line.
        double seconds[8] = {};
        for (int slot = 0; slot < statusSlots; ++slot)
            seconds[slot >= 1 && slot <= 7 ? slot : 0] += time.seconds[slot];
        for (int line = 1; line <= 8; ++line) {
            const int slot = line % 8;
            if (seconds[slot] > 0)
                out << "  " << padded(statusText(slot), nameWidth)
                    << padded(durationText(seconds[slot]), timeWidth)
                    << shareText(seconds[slot], known) << '\n';
        }
        out << "  " << padded("unknown time", nameWidth) << padded(durationText(time.unknownSeconds), timeWidth)
            << "not counted\n"
            << "  " << padded("changes", nameWidth) << time.changes << ", "
            << perDayText(time.changes, period.end - period.start) << " a day\n"
            << "  " << padded("online", nameWidth) << shareText(availableSeconds(time), known)
            << " of the known time\n"
            << "  " << padded("last seen online", nameWidth)
            << lastSeenText(time, period) << '\n';
    }
}

}  // namespace

void setupStatsCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<StatsOptions>();
    CLI::App* command = app.add_subcommand(
        "stats", "per contact: the time in each status over the period (default: the whole "
                 "archive), unknown time apart, changes a day, the share of the known time "
                 "online and when it was last seen online");
    command->footer(rulesHelp);
    command->add_option("CONTACT", options->contact,
                        "only this contact (id or name from the contacts file)");
    addPeriodOptions(*command, options->period);
    addDurationOptions(*command, options->durations);
    command->callback([options, &context] { runStatsCommand(*options, context); });
}

void runStatsCommand(const StatsOptions& options, Context& context)
{
    const DurationRules rules = readDurations(options.durations);
    const Filter period = makeFilter(options.period);
    TimeQuestion question = timeQuestion(period, rules);
    if (!options.contact.empty())
        question.contactId = context.contactId(options.contact);
    const Sources& sources = context.sources();
    const auto database = context.openArchive();
    const auto [contacts, range] =
        countContacts(context, *database, question, [&](std::vector<ContactSummary> summaries) {
            return reportContacts(std::move(summaries), sources.contacts, question, false);
        });
    if (question.contactId && contacts.empty())
        throw context.unknownContact(options.contact, *database);
    writeStats(context.streams.out, contacts, range);
}

}  // namespace trail
