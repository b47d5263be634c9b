// trail search TEXT: the changes of every contact whose description
// contains TEXT, case and diacritics ignored, newest first.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"

#include <string>

namespace CLI {
class App;
}

namespace trail {

struct SearchOptions {
    std::string text;
    PeriodOptions period;
    FilterOptions filters;
};

void setupSearchCommand(CLI::App& app, Context& context);
void runSearchCommand(const SearchOptions& options, Context& context);

}  // namespace trail
