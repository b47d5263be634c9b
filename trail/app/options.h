// The options that several subcommands share, each structure bound by one
// function to every subcommand that takes it, and read once the command
// line is parsed, so that a bad value gets a message that says what the
// option takes.
#pragma once

#include "trail/core/filter.h"
#include "trail/report/durations.h"
#include "trail/words/words.h"

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
}

namespace trail {

// --since and --until.
struct PeriodOptions {
    std::string since;
    std::string until;
};
void addPeriodOptions(CLI::App& command, PeriodOptions& options, const Words& words);

// --status and --net.
struct FilterOptions {
    std::vector<std::string> statuses;
    std::vector<std::string> networks;
};
void addFilterOptions(CLI::App& command, FilterOptions& options, const Words& words);

// --grep: given, even as an empty text, when option counts it.
struct TextFilterOption {
    std::string text;
    CLI::Option* option = nullptr;
};
void addTextFilterOption(CLI::App& command, TextFilterOption& options, const Words& words);

// The changes the options let through; Failure for a bad date, status or
// text. filters and text are optional.
Filter makeFilter(const Words& words, const PeriodOptions& period,
                  const FilterOptions* filters = nullptr, const TextFilterOption* text = nullptr);

// A text to find that would find every change (empty, or nothing once
// folded) is a mistake: Failure. what names it: the option or subcommand.
void refuseEmptySearch(const Words& words, const char* what, const std::string& text);

// A number option as typed.
struct NumberText {
    std::string text;
    CLI::Option* option = nullptr;
    bool given() const;
};

// --gap-hours, --burst-contacts and --burst-seconds: how unknown time and
// login bursts are decided (contacts, stats, report, --collapse).
struct DurationOptions {
    NumberText gapHours;
    NumberText burstContacts;
    NumberText burstSeconds;
};
void addDurationOptions(CLI::App& command, DurationOptions& options, const Words& words);
// The rules the options give (the defaults where not given); Failure for
// a value out of range or no number.
DurationRules readDurations(const DurationOptions& options, const Words& words);

// --collapse, with its help and what more says after it.
void addCollapseOption(CLI::App& command, bool& collapse, const Words& words,
                       const std::string& more = {});

// The rules of unknown time, login bursts and last seen online: the
// footer of the help of the commands they concern.
std::string rulesHelp(const Words& words);

// -o FILE; required where a command writes only to a file.
void addOutputOption(CLI::App& command, std::string& file, const Words& words, Text help,
                     bool required);

// A CLI11 check that refuses a value other than these, saying which they are.
CLI::Validator oneOf(std::vector<std::string> values, const Words& words);

// The values as a list: "csv, json, ndjson".
std::string listed(const std::vector<std::string>& values);

}  // namespace trail
