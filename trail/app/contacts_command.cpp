/*
 * Adds the contacts subcommand to the command line and prints a table with one row per archived
 * contact. Choosing the subcommand runs a callback that reads the duration rules, opens the
 * archive and has countContacts make one pass over it. The function handed to countContacts gives
 * the summaries their display names and wraps each in a ContactReport; the reports come back with
 * their times filled in, and the rows are built from them.
 */
#include "trail/app/contacts_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/app/help_format.h"
#include "trail/app/tables.h"
#include "trail/core/formats.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

void setupContactsCommand(CLI::App& app, Context& context)
{
    // Parsing happens after this function has returned, so the callback holds a share of the
    // options that the parser writes to. The context is held by reference and must outlive app.
    auto options = std::make_shared<ContactsOptions>();
    CLI::App* command = addCommand(app, "contacts", context.words(Text::contactsHelp));
    command->footer(rulesHelp(context.words));
    addDurationOptions(*command, options->durations, context.words);
    command->callback([options, &context] { runContactsCommand(*options, context); });
}

// Each contact's summary, in the order of contact ids, and when it was
// last seen online as stats has it.
void runContactsCommand(const ContactsOptions& options, Context& context)
{
    const Words& words = context.words;
    const DurationRules rules = readDurations(options.durations, words);
    const auto database = context.openArchive();
    const Sources& sources = context.sources();
    const CountedContacts counted =
        countContacts(context, *database, timeQuestion(Filter{}, rules),
                      [&](std::vector<ContactSummary> summaries) {
                          // Names go in first, since the loop below moves the summaries away.
                          addDisplayNames(summaries, sources.contacts);
                          std::vector<ContactReport> arranged(summaries.size());
                          for (size_t i = 0; i < arranged.size(); ++i)
                              arranged[i].summary = std::move(summaries[i]);
                          return arranged;
                      });

    std::vector<std::vector<std::string>> rows;
    for (const ContactReport& each : counted.contacts) {
        const ContactSummary& contact = each.summary;
        // The ten values stand in the order of the ten headings below, so a column is added or
        // moved in both places.
        rows.push_back({contact.contactId, contact.network, words.integer(contact.sid),
                        contact.displayName, words.integer(contact.changes),
                        dateText(words, contact.first), dateText(words, contact.last),
                        statusText(contact.last.statusCode),
                        lastSeenText(words, each.time, counted.period),
                        oneLine(contact.last.description)});
    }
    writeTable(context.streams.out,
               {words(Text::columnContact), words(Text::columnNetwork), words(Text::columnSid),
                words(Text::columnName), words(Text::columnChanges), words(Text::columnFirstChange),
                words(Text::columnLastChange), words(Text::columnLastStatus),
                words(Text::columnLastSeen), words(Text::columnLastDescription)},
               rows);
}

}  // namespace trail
