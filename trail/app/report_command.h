// trail report -o FILE: the HTML report of the archive, opened in the
// default browser with --open.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"

#include <string>

namespace CLI {
class App;
}

namespace trail {

struct ReportOptions {
    std::string output;
    bool collapse = false;
    bool open = false;
    bool fullHistory = false;
    PeriodOptions period;
    DurationOptions durations;
};

void setupReportCommand(CLI::App& app, Context& context);
void runReportCommand(const ReportOptions& options, Context& context);

}  // namespace trail
