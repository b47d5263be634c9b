// The one line for a command line that CLI11 refused.
#pragma once

#include <string>

namespace CLI {
class App;
class ParseError;
}

namespace trail {

// A word where the subcommand belongs is named, with the subcommand it is
// closest to when it is a slip of the fingers.
std::string parseFailure(CLI::App& app, const CLI::ParseError& error);

}  // namespace trail
