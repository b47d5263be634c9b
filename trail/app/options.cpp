#include "trail/app/options.h"

#include "trail/app/failure.h"
#include "trail/app/messages.h"
#include "trail/core/dates.h"
#include "trail/core/text_match.h"

#include <CLI/CLI.hpp>

#include <ctime>
#include <locale>
#include <optional>
#include <sstream>

namespace trail {

extern const char rulesHelp[] =
    "Unknown time: the archive holds changes only while the messenger ran, and nothing in it "
    "says when the messenger stopped. Time counts in a contact's status only where the archive "
    "shows the messenger running: from one recorded change (of any contact) to the next, when "
    "they are at most --gap-hours apart (default 12: a running messenger sees someone change "
    "within hours, so a longer silence of the whole archive is the messenger closed, most often "
    "overnight), and not from the last change before a login burst to the burst's end. A login "
    "burst is --burst-contacts or more different contacts (default 5) changing within "
    "--burst-seconds (default 30): the messenger connecting and reporting everyone's status at "
    "once. Before a contact's first change nothing is known of it, nor after the archive's last "
    "change; a change dated more than a day after now takes no part. Unknown time is shown apart "
    "and left out of every share. Without --since and --until the period is the whole archive: "
    "every change counts, and time where the archive shows the messenger running. Online: "
    "statuses 1 to 5 (6 Niewidoczny and 7 Niedostępny are not). Last seen online: the end of the "
    "last known time in an online status, or the contact's last change to one if that is later "
    "(contacts, stats and the report alike).";


namespace {

constexpr char collapseHelp[] =
    "show a run of reports of an unchanged status and description by one contact (id, network, "
    "sid) as one row: its first report, how many, the last; reports made in a login burst (see "
    "stats --help) are counted as such. The archive is not changed";

// What each duration option takes.
constexpr double gapHoursLeast = 0.1;
constexpr double gapHoursMost = 8760;
constexpr int burstContactsLeast = 2;
constexpr int burstContactsMost = 1000000;
constexpr double burstSecondsLeast = 1;
constexpr double burstSecondsMost = 86400;

// A number as people type it: digits, with a point or a comma (the decimal
// sign of a Polish keyboard) where fractions are allowed; no sign, no
// exponent, no "nan" or "inf".
std::optional<double> typedNumber(const std::string& text, bool fractions)
{
    std::string plain;
    bool digits = false;
    bool separator = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
        } else if ((c == '.' || c == ',') && fractions && !separator) {
            plain += '.';
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    std::istringstream in(plain);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return value;
}

std::string numberText(double value)
{
    if (value == static_cast<double>(static_cast<int64_t>(value)))
        return std::to_string(static_cast<int64_t>(value));
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

double readNumber(const NumberText& typed, double fallback, bool fractions, double least,
                  double most, const char* message)
{
    if (!typed.given())
        return fallback;
    const std::optional<double> value = typedNumber(typed.text, fractions);
    if (!value || *value < least || *value > most)
        throw Failure{exitBadCommandLine,
                      messages::fill(message, {typed.option->get_name(), typed.text,
                                               numberText(least), numberText(most)})};
    return *value;
}

}  // namespace

void addPeriodOptions(CLI::App& command, PeriodOptions& options)
{
    command.add_option("--since", options.since, "changes from this date or time on")
        ->type_name("DATE");
    command.add_option("--until", options.until, "changes up to the end of this date or time")
        ->type_name("DATE");
}

void addFilterOptions(CLI::App& command, FilterOptions& options)
{
    command
        .add_option("--status", options.statuses,
                    "only these statuses: codes 1-7 or names (Dostępny, Niedostępny, ...), "
                    "comma-separated or repeated")
        ->type_name("STATUS");
    command.add_option("--net", options.networks, "only these networks (GG, XMPP, ...)")
        ->type_name("NETWORK");
}

void addTextFilterOption(CLI::App& command, TextFilterOption& options)
{
    options.option =
        command
            .add_option("--grep", options.text,
                        "descriptions containing TEXT, case and diacritics ignored")
            ->type_name("TEXT");
}

void refuseEmptySearch(const char* what, const std::string& text)
{
    if (text.empty())
        throw Failure{exitBadCommandLine, messages::fill(messages::emptyText, {what})};
    if (foldForSearch(text).empty())
        throw Failure{exitBadCommandLine, messages::fill(messages::foldsToNothing, {what, text})};
}

Filter makeFilter(const PeriodOptions& period, const FilterOptions* filters,
                  const TextFilterOption* text)
{
    Filter filter;
    auto date = [](const std::string& typed, const char* option) {
        const std::optional<TimeSpan> span = parseDateOption(typed);
        if (!span)
            throw Failure{exitMalformedDate,
                          std::string(option) + ": \"" + typed +
                              "\" is not a date (2025-12-15, 2025-12-15 08:30 or "
                              "2025-12-15T08:30:00+01:00)"};
        return *span;
    };
    if (!period.since.empty())
        filter.since = date(period.since, "--since").start;
    if (!period.until.empty())
        filter.until = date(period.until, "--until").end;
    if (filters) {
        for (const std::string& value : filters->statuses) {
            std::string bad;
            if (!addStatuses(value, filter.statuses, bad))
                throw Failure{exitBadCommandLine,
                              "--status: \"" + bad + "\" is no status (a code 1 to 7 or a name)"};
        }
        for (const std::string& value : filters->networks)
            addNetworks(value, filter.networks);
    }
    if (text && text->option && text->option->count() > 0) {
        refuseEmptySearch("--grep", text->text);
        filter.text.emplace(text->text);
    }
    return filter;
}

bool NumberText::given() const { return option && option->count() > 0; }

void addDurationOptions(CLI::App& command, DurationOptions& options)
{
    options.gapHours.option =
        command
            .add_option("--gap-hours", options.gapHours.text,
                        "a silence of the whole archive longer than this is unknown time "
                        "(default 12)")
            ->type_name("HOURS");
    options.burstContacts.option =
        command
            .add_option("--burst-contacts", options.burstContacts.text,
                        "contacts changing together that make a login burst (default 5)")
            ->type_name("N");
    options.burstSeconds.option =
        command
            .add_option("--burst-seconds", options.burstSeconds.text,
                        "within how many seconds they change (default 30)")
            ->type_name("SECONDS");
}

DurationRules readDurations(const DurationOptions& options)
{
    DurationRules rules;
    rules.gapSeconds = readNumber(options.gapHours, rules.gapSeconds / 3600, true, gapHoursLeast,
                                  gapHoursMost, messages::notHours) *
                       3600;
    rules.burstContacts = static_cast<int>(
        readNumber(options.burstContacts, rules.burstContacts, false, burstContactsLeast,
                   burstContactsMost, messages::notContacts));
    rules.burstSeconds = readNumber(options.burstSeconds, rules.burstSeconds, true,
                                    burstSecondsLeast, burstSecondsMost, messages::notSeconds);
    // The plug-in records the moment of a change: one dated later than a
    // day from now is no real change (a clock a little ahead is forgiven).
    rules.notAfter = static_cast<double>(std::time(nullptr)) + 86400;
    return rules;
}

void addCollapseOption(CLI::App& command, bool& collapse, const std::string& more)
{
    command.add_flag("--collapse", collapse, collapseHelp + more);
}

void addOutputOption(CLI::App& command, std::string& file, const std::string& help, bool required)
{
    CLI::Option* option = command.add_option("-o,--output", file, help)->type_name("FILE");
    if (required)
        option->required();
}

}  // namespace trail
