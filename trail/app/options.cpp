/*
 * Declares the options that several subcommands share and turns what was typed into a Filter and
 * DurationRules. The add functions bind CLI11 options to the caller's structs, which must stay in
 * place until parsing is done and the values are read. makeFilter and readDurations then check the
 * values and throw a Failure with an exit code and a message in the user's language. Some structs
 * also keep the CLI::Option pointer, which tells an option left out from one given an empty value.
 */
#include "trail/app/options.h"

#include "trail/app/failure.h"
#include "trail/core/dates.h"
#include "trail/core/text_match.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <locale>
#include <optional>
#include <sstream>

namespace trail {

namespace {

// What each duration option takes.
constexpr double gapHoursLeast = 0.1;
// Both ends of each range are accepted, and both are quoted in the message when a number is
// refused.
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
    // "1,5" and "1.5" both become 1.5. "1.000,5" is refused for its second separator, "-1" and "
    // 1" for a character that is no digit, and "." for having no digit at all.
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
    // The text now has a point as its decimal sign, so the number must be read by the classic
    // locale's rules, whatever the global locale is.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return value;
}

// A bound of an option as the language writes it, with the decimals it has.
Argument bound(double value)
{
    // Finds the fewest decimals, at most 3, that show the value: 0.1 is not whole, but 0.1 * 10
    // is, so it gets one; 8760 gets none. The tolerance absorbs floating-point error.
    int decimals = 0;
    while (decimals < 3 && std::fabs(value * std::pow(10.0, decimals) -
                                     std::round(value * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return Argument::decimal(value, decimals);
}

double readNumber(const NumberText& typed, double fallback, bool fractions, double least,
                  double most, Text message, const Words& words)
{
    // The fallback is returned as it is, without the range check.
    if (!typed.given())
        return fallback;
    const std::optional<double> value = typedNumber(typed.text, fractions);
    if (!value || *value < least || *value > most)
        throw Failure{exitBadCommandLine, words(message, {typed.option->get_name(), typed.text,
                                                          bound(least), bound(most)})};
    return *value;
}

}  // namespace

std::string rulesHelp(const Words& words)
{
    return words(Text::unknownTimeRule) + "\n\n" + words(Text::loginBurstRule) + "\n\n" +
           words(Text::lastSeenRule);
}

std::string listed(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ", ") + value;
    return text;
}

CLI::Validator oneOf(std::vector<std::string> values, const Words& words)
{
    // The validator owns a copy of the values but only refers to words, which must outlive it. To
    // CLI11 an empty result means the value is accepted, and other text is the error.
    return CLI::Validator(
        [values, &words](std::string& value) {
            if (std::find(values.begin(), values.end(), value) != values.end())
                return std::string();
            return words(Text::notOneOf, {value, listed(values)});
        },
        std::string());
}

void addPeriodOptions(CLI::App& command, PeriodOptions& options, const Words& words)
{
    command.add_option("--since", options.since, words(Text::sinceOptionHelp))
        ->type_name(words(Text::dateValue));
    command.add_option("--until", options.until, words(Text::untilOptionHelp))
        ->type_name(words(Text::dateValue));
}

void addFilterOptions(CLI::App& command, FilterOptions& options, const Words& words)
{
    command.add_option("--status", options.statuses, words(Text::statusOptionHelp))
        ->type_name(words(Text::statusValue));
    command.add_option("--net", options.networks, words(Text::netOptionHelp))
        ->type_name(words(Text::networkValue));
}

void addTextFilterOption(CLI::App& command, TextFilterOption& options, const Words& words)
{
    // The pointer is kept so that makeFilter can see --grep given with an empty text, which is
    // refused, rather than take it for no --grep.
    options.option = command.add_option("--grep", options.text, words(Text::grepOptionHelp))
                         ->type_name(words(Text::textValue));
}

void refuseEmptySearch(const Words& words, const char* what, const std::string& text)
{
    if (text.empty())
        throw Failure{exitBadCommandLine, words(Text::emptyText, {what})};
    // Text that is not empty can still fold to nothing, and it gets a message of its own that
    // quotes it.
    if (foldForSearch(text).empty())
        throw Failure{exitBadCommandLine, words(Text::foldsToNothing, {what, text})};
}

Filter makeFilter(const Words& words, const PeriodOptions& period, const FilterOptions* filters,
                  const TextFilterOption* text)
{
    Filter filter;
    // A typed date stands for a span of time: --since takes its start and --until its end, so the
    // same date given to both covers that span.
    auto date = [&](const std::string& typed, const char* option) {
        const std::optional<TimeSpan> span = parseDateOption(typed);
        if (!span)
            throw Failure{exitMalformedDate, words(Text::notADate, {option, typed})};
        return *span;
    };
    if (!period.since.empty())
        filter.since = date(period.since, "--since").start;
    if (!period.until.empty())
        filter.until = date(period.until, "--until").end;
    if (filters) {
        // Each value adds to the same set of statuses, so repeated options widen the choice. The
        // message names the part that was not understood, not the whole value.
        for (const std::string& value : filters->statuses) {
            std::string bad;
            if (!addStatuses(value, filter.statuses, bad))
                throw Failure{exitBadCommandLine, words(Text::notAStatus, {bad})};
        }
        for (const std::string& value : filters->networks)
            addNetworks(value, filter.networks);
    }
    if (text && text->option && text->option->count() > 0) {
        refuseEmptySearch(words, "--grep", text->text);
        filter.text.emplace(text->text);
    }
    return filter;
}

// A NumberText never bound to an option counts as not given.
bool NumberText::given() const { return option && option->count() > 0; }

void addDurationOptions(CLI::App& command, DurationOptions& options, const Words& words)
{
    // The numbers are taken as text, so that a decimal comma is accepted and a bad number gets
    // trail's own message with its range.
    options.gapHours.option =
        command.add_option("--gap-hours", options.gapHours.text, words(Text::gapHoursOptionHelp))
            ->type_name(words(Text::hoursValue));
    options.burstContacts.option =
        command
            .add_option("--burst-contacts", options.burstContacts.text,
                        words(Text::burstContactsOptionHelp))
            ->type_name(words(Text::countValue));
    options.burstSeconds.option =
        command
            .add_option("--burst-seconds", options.burstSeconds.text,
                        words(Text::burstSecondsOptionHelp))
            ->type_name(words(Text::secondsValue));
}

DurationRules readDurations(const DurationOptions& options, const Words& words)
{
    DurationRules rules;
    // The rule is kept in seconds but typed in hours: the default is divided by 3600 to serve as
    // the fallback, and the result multiplied back. "0,5" gives 1800 seconds.
    rules.gapSeconds = readNumber(options.gapHours, rules.gapSeconds / 3600, true, gapHoursLeast,
                                  gapHoursMost, Text::notHours, words) *
                       3600;
    // Fractions are refused here, so the cast drops nothing, and the upper limit of 1000000 fits
    // an int.
    rules.burstContacts = static_cast<int>(
        readNumber(options.burstContacts, rules.burstContacts, false, burstContactsLeast,
                   burstContactsMost, Text::notContacts, words));
    rules.burstSeconds = readNumber(options.burstSeconds, rules.burstSeconds, true,
                                    burstSecondsLeast, burstSecondsMost, Text::notSeconds, words);
    // The plug-in records the moment of a change: one dated later than a
    // day from now is no real change (a clock a little ahead is forgiven).
    rules.notAfter = static_cast<double>(std::time(nullptr)) + 86400;
    return rules;
}

void addCollapseOption(CLI::App& command, bool& collapse, const Words& words,
                       const std::string& more)
{
    // The extra text is joined directly, so it must bring its own leading blank.
    command.add_flag("--collapse", collapse, words(Text::collapseOptionHelp) + more);
}

void addOutputOption(CLI::App& command, std::string& file, const Words& words, Text help,
                     bool required)
{
    CLI::Option* option =
        command.add_option("-o,--output", file, words(help))->type_name(words(Text::fileValue));
    if (required)
        option->required();
}

}  // namespace trail
