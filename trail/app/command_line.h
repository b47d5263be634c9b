// trail's command line: the program's options, each subcommand's unit set
// up on it (CLI11's subcommands in files of their own), the parse, the
// run, and every failure turned into one line on the error stream and an
// exit code (failure.h).
#pragma once

#include "trail/app/context.h"
#include "trail/app/desktop.h"

#include <string>
#include <vector>

namespace trail {

// Runs trail with its arguments (UTF-8, without the program's name) on the
// user's desktop (by default none: English, nothing opened, no start from
// Explorer); returns the exit code.
int runTrail(const std::vector<std::string>& arguments, const Streams& streams,
             const Desktop& desktop = Desktop());

}  // namespace trail
