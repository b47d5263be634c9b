// trail's --help in the user's language: CLI11's own words ("Usage",
// "Options", "REQUIRED", ...) from the catalogue, and every description
// wrapped to a console window's 80 columns at blanks, by characters.
#pragma once

#include "trail/words/words.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace trail {

// The width help lines keep within: a line of a console window's full 80
// columns would wrap on its own and leave an empty line after it.
inline constexpr size_t helpWidth = 79;

// Sets app's help up in the language: the formatter, the help flag, the
// groups of options and subcommands. Before any option or subcommand is
// added, which take the groups and the help flag from it.
void setUpHelp(CLI::App& app, const Words& words);

// Adds a subcommand whose help flag is in the program's group of options
// (CLI11 makes a subcommand's before it takes the program's groups).
CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description);

// text wrapped at its blanks into lines of at most width characters, the
// first beginning after used characters, the others after indent blanks;
// a '\n' in text begins a new line (indented too).
std::string wrapped(std::string_view text, size_t used, size_t indent, size_t width = helpWidth);

}  // namespace trail
