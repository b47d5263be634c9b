// trail's command line and its subcommands, over the core: parsing with
// CLI11, finding the archive, running a subcommand, turning failures into
// one line on the error stream and an exit code.
#pragma once

#include "trail/app/desktop.h"

#include <ostream>
#include <string>
#include <vector>

namespace trail {

struct Streams {
    std::ostream& out;   // what a command shows or exports (UTF-8)
    std::ostream& err;   // messages, and the progress bar
    bool progress;       // err is a console: a progress bar for long reads
};

// Runs trail with its arguments (UTF-8, without the program's name) on the
// user's desktop (by default none: English, nothing opened, no start from
// Explorer); returns the exit code (exit_codes.h).
int runTrail(const std::vector<std::string>& arguments, const Streams& streams,
             const Desktop& desktop = Desktop());

}  // namespace trail
