#include "trail/app/parse_failure.h"

#include "trail/app/messages.h"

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

}  // namespace

// A slip of the fingers is two edits, or a third of the word's letters.
std::string parseFailure(CLI::App& app, const CLI::ParseError& error)
{
    if (app.get_subcommands().empty()) {
        std::string names;
        std::string nearest;
        size_t nearestDistance = std::string::npos;
        // What CLI11 could not place, in the order typed: an option it does
        // not know, or the word in the subcommand's place.
        const std::vector<std::string> leftOver = app.remaining();
        if (!leftOver.empty() && leftOver.front().size() > 1 && leftOver.front()[0] == '-')
            return messages::fill(messages::unknownOption, {leftOver.front()});
        const auto typed = leftOver.begin();
        for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
            const std::string& name = command->get_name();
            names += (names.empty() ? "" : ", ") + name;
            if (typed != leftOver.end()) {
                const size_t distance = editDistance(*typed, name);
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = name;
                }
            }
        }
        if (typed != leftOver.end()) {
            if (nearestDistance <= std::max<size_t>(2, typed->size() / 3))
                return messages::fill(messages::unknownSubcommandNear, {*typed, nearest, names});
            return messages::fill(messages::unknownSubcommand, {*typed, names});
        }
        if (dynamic_cast<const CLI::RequiredError*>(&error))
            return messages::fill(messages::noSubcommand, {names});
    }
    return std::string(error.what()) + " (trail --help lists the options)";
}

}  // namespace trail
