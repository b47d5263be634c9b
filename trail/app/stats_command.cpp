/*
 * Adds the stats command to the command line and prints a block of figures for each contact
 * counted. The options become duration rules and a period, these become one question, and
 * countContacts answers it with the contact reports and the range they cover. writeStats then only
 * formats: it folds the status slots into eight lines, works out shares against the known time and
 * rates against the length of the range. Output starts only after the counting and the check for
 * an unknown contact, so a failure in either leaves no half-written report.
 */
#include "trail/app/stats_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/app/help_format.h"
#include "trail/app/tables.h"
#include "trail/core/formats.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

namespace {

constexpr size_t nameWidth = 22;
constexpr size_t timeWidth = 18;

// The name a contact goes by: its display name, else its id.
std::string nameOf(const Words& words, const ContactSummary& summary)
{
    if (!summary.displayName.empty())
        return summary.displayName;
    return summary.contactId.empty() ? words(Text::noContactId) : summary.contactId;
}

// Changes a day over a period of seconds, "3.25"; "-" for an empty period.
std::string perDay(const Words& words, uint64_t changes, double seconds)
{
    // Written as a negation so that NaN is refused along with zero and negative lengths, before
    // the division below.
    if (!(seconds > 0))
        return "-";
    // 13 changes over four days, 345600 seconds, give 13 * 86400 / 345600 = 3.25.
    return words.decimal(static_cast<double>(changes) * 86400 / seconds, 2);
}

void writeStats(std::ostream& out, const Words& words, const std::vector<ContactReport>& contacts,
                const Period& period)
{
    // The whole archive's changes count; its time where the messenger is
    // known to run, which the dates say.
    const bool whole = isWholeArchive(period);
    // A range without length has no dates or duration worth printing, so another sentence is used;
    // the contacts still follow.
    if (period.end > period.start)
        out << words(whole ? Text::statsWholeArchive : Text::statsPeriod,
                     {dateText(words, period.start), dateText(words, period.end),
                      words.duration(period.end - period.start)});
    else
        out << words(whole ? Text::statsWholeArchiveNothingKnown : Text::statsNoPeriod);
    out << '\n';
    const auto line = [&](const std::string& label) { return "  " + padded(label, nameWidth); };
    for (const ContactReport& contact : contacts) {
        const ContactSummary& summary = contact.summary;
        const ContactTime& time = contact.time;
        // The denominator of the percentages below; time.unknownSeconds is printed apart, without
        // a share.
        const double known = knownSeconds(time);
        out << '\n'
            << words(Text::statsContact,
                     {nameOf(words, summary), summary.contactId, summary.network, summary.sid})
            << '\n';
        // By the page's names: every code it calls "Nieznany" is one line.
        double seconds[8] = {};
        // Slots 1 to 7 keep their own sums, while slot 0 and those above 7 add up in seconds[0]:
        // time in slot 9 is shown with that of slot 0.
        for (int slot = 0; slot < statusSlots; ++slot)
            seconds[slot >= 1 && slot <= 7 ? slot : 0] += time.seconds[slot];
        // The remainder turns 1 to 8 into 1 to 7 and then 0, so the collected line comes after the
        // named statuses. A status without time gets no line.
        for (int each = 1; each <= 8; ++each) {
            const int slot = each % 8;
            if (seconds[slot] > 0)
                out << line(statusText(slot)) << padded(words.duration(seconds[slot]), timeWidth)
                    << words.percent(seconds[slot], known) << '\n';
        }
        out << line(words(Text::statsUnknownTime))
            << padded(words.duration(time.unknownSeconds), timeWidth)
            << words(Text::statsNotCounted) << '\n'
            << line(words(Text::columnChanges))
            << words(Text::statsPerDay,
                     {time.changes, perDay(words, time.changes, period.end - period.start)})
            << '\n'
            << line(words(Text::statsOnline))
            << words(Text::statsOfKnownTime, {words.percent(availableSeconds(time), known)}) << '\n'
            << line(words(Text::columnLastSeen)) << lastSeenText(words, time, period) << '\n';
    }
}

}  // namespace

void setupStatsCommand(CLI::App& app, Context& context)
{
    const Words& words = context.words;
    auto options = std::make_shared<StatsOptions>();
    CLI::App* command = addCommand(app, "stats", words(Text::statsHelp));
    command->footer(rulesHelp(words));
    command->add_option(words(Text::contactValue), options->contact, words(Text::statsContactHelp))
        ->type_name("");
    addPeriodOptions(*command, options->period, words);
    addDurationOptions(*command, options->durations, words);
    // The shared pointer keeps the parsed options alive until the callback runs, after this
    // function has returned.
    command->callback([options, &context] { runStatsCommand(*options, context); });
}

void runStatsCommand(const StatsOptions& options, Context& context)
{
    const Words& words = context.words;
    const DurationRules rules = readDurations(options.durations, words);
    const Filter period = makeFilter(words, options.period);
    TimeQuestion question = timeQuestion(period, rules);
    // Without a contact argument contactId stays unset, which also switches off the unknown
    // contact check further down.
    if (!options.contact.empty())
        question.contactId = context.contactId(options.contact);
    const Sources& sources = context.sources();
    const auto database = context.openArchive();
    // The callback turns the summaries into reports within the count. The range returned, not the
    // period as typed, is what the report's dates and daily rates are based on.
    const auto [contacts, range] =
        countContacts(context, *database, question, [&](std::vector<ContactSummary> summaries) {
            return reportContacts(std::move(summaries), sources.contacts, question);
        });
    // An empty result is an error only when a contact was named; otherwise just the opening
    // sentence is printed.
    if (question.contactId && contacts.empty())
        throw context.unknownContact(options.contact, *database);
    writeStats(context.streams.out, words, contacts, range);
}

}  // namespace trail
