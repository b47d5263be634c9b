/*
 * Adds the search command to the command line and prints its table: a heading line, then a row for
 * each change that passes the period and filter options and also matches the text. One
 * ContactNumbers object ties the two halves together: the known contacts are numbered first to
 * fill a list of display names, and the changes read later are numbered by the same object, so a
 * name is found by index. Rows are written while the archive is being read; nothing is gathered or
 * sorted here, so their order is the one set in the read request.
 */
#include "trail/app/search_command.h"

#include "trail/app/help_format.h"
#include "trail/app/tables.h"
#include "trail/core/contacts.h"
#include "trail/core/formats.h"
#include "trail/core/text_match.h"

#include "common/text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace trail {

namespace {

// The contact's and the network's columns: as wide as most names are.
constexpr size_t contactWidth = 24;
constexpr size_t networkWidth = 8;

}  // namespace

void setupSearchCommand(CLI::App& app, Context& context)
{
    const Words& words = context.words;
    auto options = std::make_shared<SearchOptions>();
    CLI::App* command = addCommand(app, "search", words(Text::searchHelp));
    command->add_option(words(Text::textValue), options->text, words(Text::searchTextHelp))
        ->type_name("")
        ->required();
    addPeriodOptions(*command, options->period, words);
    addFilterOptions(*command, options->filters, words);
    // The callback runs after this function has returned, so it shares ownership of the options
    // that the parser fills in. The context is held by reference and must outlive the app.
    command->callback([options, &context] { runSearchCommand(*options, context); });
}

void runSearchCommand(const SearchOptions& options, Context& context)
{
    const Words& words = context.words;
    refuseEmptySearch(words, "search", options.text);
    const Filter filter = makeFilter(words, options.period, &options.filters);
    // The display names by contact number, looked up once per contact.
    ContactNumbers numbers;
    std::vector<std::optional<std::string>> names;
    for (const host_support::Contact& contact : context.sources().contacts) {
        const size_t number = numbers.numberOf(host_support::utf8(contact.id),
                                               host_support::utf8(contact.network), contact.sid);
        // Numbers need not arrive in step with the list's size: number 3 with two names held grows
        // the list to four and leaves entry 2 without a name.
        if (number >= names.size())
            names.resize(number + 1);
        names[number] = host_support::utf8(contact.displayName);
    }
    const TextMatcher matcher(options.text);

    const auto database = context.openArchive();
    ReadRequest request;
    request.snapshot = beginSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    const std::string date = words(Text::columnDate);
    const std::string contact = words(Text::columnContact);
    const std::string network = words(Text::columnNetwork);
    const std::string status = words(Text::columnStatus);
    const size_t dateWidth = columnWidth({words.dateTime({}), date});
    // The fixed width is a minimum: a heading 30 columns wide makes this column 31, so that a
    // blank still parts it from the next.
    const size_t nameWidth = std::max(contactWidth, textWidth(contact) + 1);
    const size_t netWidth = std::max(networkWidth, textWidth(network) + 1);
    const size_t statusWidth = columnWidth({widestStatus(), status});
    std::ostream& out = context.streams.out;
    out << padded(date, dateWidth) << padded(contact, nameWidth) << padded(network, netWidth)
        << padded(status, statusWidth) << words(Text::columnDescription) << '\n';
    std::string line;
    readChanges(*database, request, [&](const Change& change) {
        if (!filter.accepts(change) || !matcher.matches(change.description))
            return;
        const size_t number = numbers.numberOf(change);
        // A change may belong to a contact that the sources don't list. Its number then lies past
        // the end of names or on an entry never filled, and the row shows the contact id.
        const bool named = number < names.size() && names[number];
        line.clear();
        appendPadded(line, dateText(words, change), dateWidth);
        appendPadded(line, named ? *names[number] : change.contactId, nameWidth);
        appendPadded(line, change.network, netWidth);
        appendPadded(line, statusText(change.statusCode), statusWidth);
        // Descriptions may hold line breaks, which would split the row; this puts blanks in their
        // place.
        appendOneLine(line, change.description);
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    });
}

}  // namespace trail
