// presence-host's command line.
#pragma once

#include <optional>
#include <string>

namespace presence_host {

struct Options {
    std::wstring dll;                 // empty: presenceTrail.dll beside the program
    std::wstring profile;             // empty: the demo profile of the build tree
    std::wstring replay;              // empty: no replay
    std::wstring log;                 // empty: presence-host.log in the profile folder
    bool dump = false;
    std::wstring screenshot;          // empty: no picture
    std::optional<std::wstring> contact;   // the contact shown in the picture
    bool window = false;
    bool help = false;
};

// Throws HostFailure (exitUsage) for an unknown option or a missing value.
// With none of --replay, --dump, --screenshot, the window opens.
Options parseOptions(int argc, wchar_t** argv);

extern const char usageText[];

}  // namespace presence_host
