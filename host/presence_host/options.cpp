/*
 * Turns the command line into an Options record in one pass from left to right and holds the help
 * text. A bad argument ends parsing with a HostFailure carrying exitUsage. After the pass, the
 * window is switched on if no other step was asked for.
 */
#include "host/presence_host/options.h"

#include "host/presence_host/exit_codes.h"
#include "common/text.h"

using host_support::utf8;

namespace presence_host {

// Written by hand: the defaults, step order and exit codes named here have to be kept in line with
// parseOptions, run and exit_codes.h.
const char usageText[] =
    "usage: presence-host [options]\n"
    "\n"
    "A stand-in messenger: loads presenceTrail.dll, replays status changes into\n"
    "it and shows its archive page.\n"
    "\n"
    "  --dll FILE         the plug-in (default: presenceTrail.dll beside presence-host.exe)\n"
    "  --profile FOLDER   the profile (default: demo-profile in the build tree); its\n"
    "                     archive is FOLDER\\.archive\\database.sq3, its contacts\n"
    "                     FOLDER\\contacts.txt\n"
    "  --replay FILE      raise the status changes listed in FILE\n"
    "  --dump             print the archive page's contacts and each one's changes\n"
    "  --screenshot FILE  save a PNG picture of the archive window\n"
    "  --contact TEXT     the contact selected in the picture (default: the first)\n"
    "  --window           open the archive window until it is closed (the default\n"
    "                     without --replay, --dump and --screenshot)\n"
    "  --log FILE         the host log (default: presence-host.log in the profile)\n"
    "  --help             this text\n"
    "\n"
    "The steps run in this order: replay, dump, screenshot, window.\n"
    "Exit codes: 0 done, 1 bad command line, 2 DLL missing or not loadable,\n"
    "3 DLL without the plug-in's exports, 4 no profile folder, 5 contacts or\n"
    "replay file missing or malformed, 6 archive database unusable, 7 no archive\n"
    "page, 8 picture failed, 9 the replay was not recorded one row per change,\n"
    "10 an unexpected failure.\n";

Options parseOptions(int argc, wchar_t** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Captures i by reference and moves it on, so the loop skips the value: for "--dll a.dll
        // --dump", i is 1 at --dll, value() returns argv[2], and the loop goes on at 3. An empty
        // value counts as missing, because an empty string in Options stands for an option not
        // given.
        auto value = [&]() -> std::wstring {
            if (i + 1 >= argc || argv[i + 1][0] == L'\0')
                throw HostFailure(exitUsage, utf8(arg) + " needs a value");
            return argv[++i];
        };
        // A repeated option overwrites the earlier value, so the last one counts.
        if (arg == L"--dll")
            options.dll = value();
        else if (arg == L"--profile")
            options.profile = value();
        else if (arg == L"--replay")
            options.replay = value();
        else if (arg == L"--log")
            options.log = value();
        else if (arg == L"--dump")
            options.dump = true;
        else if (arg == L"--screenshot")
            options.screenshot = value();
        else if (arg == L"--contact")
            options.contact = value();
        else if (arg == L"--window")
            options.window = true;
        else if (arg == L"--help" || arg == L"-h" || arg == L"/?")
            options.help = true;
        else
            throw HostFailure(exitUsage, "unknown option " + utf8(arg));
    }
    // --contact, --log, --dll and --profile ask for no step, so given alone they still open the
    // window; --replay alone does not.
    if (options.replay.empty() && !options.dump && options.screenshot.empty())
        options.window = true;
    return options;
}

}  // namespace presence_host
