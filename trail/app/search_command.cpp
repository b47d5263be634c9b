#include "trail/app/search_command.h"

#include "trail/app/tables.h"
#include "trail/core/formats.h"
#include "trail/core/text_match.h"

#include "host/support/text.h"

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <tuple>

namespace trail {

namespace {

constexpr size_t dateWidth = 21;
constexpr size_t contactWidth = 24;
constexpr size_t networkWidth = 8;
constexpr size_t statusWidth = 15;

}  // namespace

void setupSearchCommand(CLI::App& app, Context& context)
{
    auto options = std::make_shared<SearchOptions>();
    CLI::App* command = app.add_subcommand(
        "search", "descriptions of every contact that contain TEXT, case and diacritics ignored "
                  "(\"zolw\" finds \"Żółw\"), newest first");
    command->add_option("TEXT", options->text, "the text to find")->required();
    addPeriodOptions(*command, options->period);
    addFilterOptions(*command, options->filters);
    command->callback([options, &context] { runSearchCommand(*options, context); });
}

void runSearchCommand(const SearchOptions& options, Context& context)
{
    refuseEmptySearch("search", options.text);
    const Filter filter = makeFilter(options.period, &options.filters);
    using Key = std::tuple<std::string, std::string, int32_t>;
    std::map<Key, std::string> names;
    for (const host_support::Contact& contact : context.sources().contacts)
        names[Key(host_support::utf8(contact.id), host_support::utf8(contact.network), contact.sid)] =
            host_support::utf8(contact.displayName);
    const TextMatcher matcher(options.text);

    const auto database = context.openArchive();
    ReadRequest request;
    request.snapshot = takeSnapshot(*database);
    request.order = ReadOrder::newestFirst;
    std::ostream& out = context.streams.out;
    out << padded("date", dateWidth) << padded("contact", contactWidth)
        << padded("network", networkWidth) << padded("status", statusWidth) << "description\n";
    readChanges(*database, request, [&](const Change& change) {
        if (!filter.accepts(change) || !matcher.matches(change.description))
            return;
        const auto name = names.find(Key(change.contactId, change.network, change.sid));
        out << padded(change.pageDate, dateWidth)
            << padded(name != names.end() ? name->second : change.contactId, contactWidth)
            << padded(change.network, networkWidth) << padded(statusText(change.statusCode), statusWidth)
            << oneLine(change.description) << '\n';
    });
}

}  // namespace trail
