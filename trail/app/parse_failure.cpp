#include "trail/app/parse_failure.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <vector>

namespace trail {

namespace {

// The edit distance of two words, case ignored (ASCII), a swap of two
// neighbours counting as one edit: "contatcs" is one from "contacts".
size_t editDistance(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
                lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

bool isOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// Without a subcommand: an option CLI11 does not know, a word where the
// subcommand belongs (with the one it is closest to when it is a slip of
// the fingers: two edits, or a third of its letters), or no subcommand.
// Empty when the failure is another.
std::string withoutSubcommand(CLI::App& app, const CLI::ParseError& error, const Words& words)
{
    // What CLI11 could not place, in the order typed.
    const std::vector<std::string> leftOver = app.remaining();
    if (!leftOver.empty() && isOptionWord(leftOver.front()))
        return words(Text::unknownOption, {leftOver.front()});
    std::string names;
    std::string nearest;
    size_t nearestDistance = std::string::npos;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        const std::string& name = command->get_name();
        names += (names.empty() ? "" : ", ") + name;
        if (!leftOver.empty()) {
            const size_t distance = editDistance(leftOver.front(), name);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = name;
            }
        }
    }
    if (!leftOver.empty()) {
        const std::string& typed = leftOver.front();
        if (nearestDistance <= std::max<size_t>(2, typed.size() / 3))
            return words(Text::unknownSubcommandNear, {typed, nearest, names});
        return words(Text::unknownSubcommand, {typed, names});
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error))
        return words(Text::noSubcommand, {names});
    return {};
}

// The options of the program and of the subcommand chosen.
std::vector<const CLI::Option*> optionsOf(const CLI::App& app, const CLI::App* command)
{
    std::vector<const CLI::Option*> options = app.get_options();
    if (command)
        for (const CLI::Option* option : command->get_options())
            options.push_back(option);
    return options;
}

// The option CLI11's message names first: it begins with the option's
// name, or names it between blanks.
const CLI::Option* optionNamed(const std::string& message,
                               const std::vector<const CLI::Option*>& options)
{
    const CLI::Option* found = nullptr;
    size_t foundAt = std::string::npos;
    for (const CLI::Option* option : options) {
        const std::string name = option->get_name();
        if (name.empty())
            continue;
        for (size_t at = message.find(name); at != std::string::npos; at = message.find(name, at + 1)) {
            const size_t end = at + name.size();
            const bool starts = at == 0 || message[at - 1] == ' ';
            const bool ends = end == message.size() || message[end] == ' ' || message[end] == ':';
            if (starts && ends && at < foundAt) {
                found = option;
                foundAt = at;
            }
        }
    }
    return found;
}

// An option as typed with its value: "-o FILE".
std::string optionWithValue(const CLI::Option& option)
{
    const std::string name = !option.get_snames().empty() ? "-" + option.get_snames().front()
                             : !option.get_lnames().empty() ? "--" + option.get_lnames().front()
                                                            : option.get_name();
    return option.get_type_name().empty() ? name : name + " " + option.get_type_name();
}

}  // namespace

std::string parseFailure(CLI::App& app, const CLI::ParseError& error, const Words& words)
{
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        const std::string line = withoutSubcommand(app, error, words);
        if (!line.empty())
            return line;
    }
    const CLI::App* command = chosen.empty() ? nullptr : chosen.front();
    const std::string commandName = command ? command->get_name() : std::string();
    const std::vector<const CLI::Option*> options = optionsOf(app, command);

    if (dynamic_cast<const CLI::ExtrasError*>(&error) && command) {
        // What CLI11 could not place: an option it does not know, or an
        // argument the subcommand does not take.
        const std::vector<std::string> leftOver = app.remaining(true);
        const auto option = std::find_if(leftOver.begin(), leftOver.end(), isOptionWord);
        if (option != leftOver.end())
            return words(Text::unknownOptionOf, {*option, commandName});
        if (!leftOver.empty())
            return words(Text::extraArgument, {leftOver.front(), commandName});
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) && command) {
        for (const CLI::Option* option : command->get_options())
            if (option->get_required() && option->count() == 0)
                return option->get_positional()
                           ? words(Text::missingArgument, {commandName, option->get_name(),
                                                           option->get_description()})
                           : words(Text::missingOption, {commandName, optionWithValue(*option),
                                                         option->get_description()});
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
        for (const CLI::Option* option : options)
            if (option->count() > 0)
                for (const CLI::Option* other : option->get_excludes())
                    if (other->count() > 0)
                        return words(Text::optionsExclude, {option->get_name(), other->get_name()});
    }
    // Checks of values give trail's own words after the option's name.
    if (dynamic_cast<const CLI::ValidationError*>(&error))
        return error.what();
    if (const CLI::Option* option = optionNamed(error.what(), options)) {
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
            return option->results().size() > 1
                       ? words(Text::givenTwice, {option->get_name()})
                       : words(Text::missingValue, {option->get_name(), option->get_type_name()});
        if (dynamic_cast<const CLI::ConversionError*>(&error) && !option->results().empty())
            return words(Text::flagValue, {option->get_name(), option->results().back()});
    }
    return words(Text::otherParseFailure, {error.what()});
}

}  // namespace trail
