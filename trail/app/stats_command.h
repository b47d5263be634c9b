// trail stats [CONTACT]: per contact the time in each status over the
// period, unknown time apart, changes a day, the share of the known time
// online and when it was last seen online.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"

#include <string>

namespace CLI {
class App;
}

namespace trail {

struct StatsOptions {
    std::string contact;
    PeriodOptions period;
    DurationOptions durations;
};

void setupStatsCommand(CLI::App& app, Context& context);
void runStatsCommand(const StatsOptions& options, Context& context);

}  // namespace trail
