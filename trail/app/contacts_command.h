// trail contacts: every archived contact with its changes, first and last
// change, last status and description, and when it was last seen online.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"

namespace CLI {
class App;
}

namespace trail {

struct ContactsOptions {
    DurationOptions durations;
};

// Adds the subcommand to app, its options bound, run when it is chosen.
void setupContactsCommand(CLI::App& app, Context& context);
void runContactsCommand(const ContactsOptions& options, Context& context);

}  // namespace trail
