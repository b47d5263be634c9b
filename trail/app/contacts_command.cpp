#include "trail/app/contacts_command.h"

#include "trail/app/counted_contacts.h"
#include "trail/app/tables.h"
#include "trail/core/formats.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trail {

void setupContactsCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<ContactsOptions>();
    CLI::App* command = app.add_subcommand(
        "contacts", "every archived contact: its changes, first and last change, last status "
                    "and description, and when it was last seen online (statuses 1-5), as "
                    "stats has it");
    command->footer(rulesHelp);
    addDurationOptions(*command, options->durations);
    command->callback([options, &context] { runContactsCommand(*options, context); });
}

// Each contact's summary, in the order of contact ids, and when it was
// last seen online as stats has it.
void runContactsCommand(const ContactsOptions& options, Context& context)
{
    const DurationRules rules = readDurations(options.durations);
    const auto database = context.openArchive();
    const Sources& sources = context.sources();
    const CountedContacts counted =
        countContacts(context, *database, timeQuestion(Filter{}, rules),
                      [&](std::vector<ContactSummary> summaries) {
                          addDisplayNames(summaries, sources.contacts);
                          std::vector<ContactReport> arranged(summaries.size());
                          for (size_t i = 0; i < arranged.size(); ++i)
                              arranged[i].summary = std::move(summaries[i]);
                          return arranged;
                      });

    std::vector<std::vector<std::string>> rows;
    for (const ContactReport& each : counted.contacts) {
        const ContactSummary& contact = each.summary;
        rows.push_back({contact.contactId, contact.network, std::to_string(contact.sid),
                        contact.displayName, std::to_string(contact.changes),
                        contact.first.pageDate, contact.last.pageDate,
                        statusText(contact.last.statusCode),
                        lastSeenText(each.time, counted.period),
                        oneLine(contact.last.description)});
    }
    writeTable(context.streams.out,
               {"contact", "network", "sid", "name", "changes", "first change", "last change",
                "last status", "last seen online", "last description"},
               rows);
}

}  // namespace trail
