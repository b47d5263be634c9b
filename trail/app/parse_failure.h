// The one line, in the user's language, for a command line that CLI11
// refused: what was typed and what was wrong with it (an unknown option or
// subcommand, a missing value or argument, an argument too many, a value
// refused, options that do not go together).
#pragma once

#include "trail/words/words.h"

#include <string>

namespace CLI {
class App;
class ParseError;
}

namespace trail {

std::string parseFailure(CLI::App& app, const CLI::ParseError& error, const Words& words);

}  // namespace trail
