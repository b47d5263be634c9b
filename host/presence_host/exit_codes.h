// presence-host's exit codes, as the README documents them.
#pragma once

#include <stdexcept>
#include <string>

namespace presence_host {

enum ExitCode : int {
    exitOk = 0,
    exitUsage = 1,            // the command line is wrong
    exitDllMissing = 2,       // the DLL is not there, or Windows cannot load it
    exitNotAPlugin = 3,       // the DLL lacks queryPlugInfo, pluginLoad or pluginUnload
    exitProfileMissing = 4,   // the profile folder does not exist
    exitBadInput = 5,         // the contacts or replay file is missing or malformed
    exitArchiveFailed = 6,    // the archive database cannot be opened or made
    exitNoPage = 7,           // --dump or --screenshot, and the plug-in registered no page
    exitScreenshotFailed = 8, // the picture could not be taken or written
    exitReplayNotRecorded = 9, // the archive did not grow by one row per replayed change
    exitUnexpected = 10        // anything else that went wrong (out of memory, a fault of ours)
};

// Ends the run: wmain prints the message and exits with the code.
struct HostFailure : std::runtime_error {
    HostFailure(ExitCode exitCode, const std::string& message)
        : std::runtime_error(message), code(exitCode)
    {
    }
    ExitCode code;
};

}  // namespace presence_host
