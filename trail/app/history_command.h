// trail history CONTACT: one contact's changes, newest first, as the page
// shows them; with --collapse, in runs of repeated reports.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"

#include <string>

namespace CLI {
class App;
}

namespace trail {

struct HistoryOptions {
    std::string contact;
    PeriodOptions period;
    FilterOptions filters;
    TextFilterOption text;
    bool collapse = false;
    DurationOptions durations;
};

void setupHistoryCommand(CLI::App& app, Context& context);
void runHistoryCommand(const HistoryOptions& options, Context& context);

}  // namespace trail
