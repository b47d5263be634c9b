// trail.exe: reads the archive of presenceTrail's status changes.
#include "trail/app/commands.h"
#include "trail/app/exit_codes.h"
#include "trail/app/output.h"

#include "host/support/text.h"

#include <exception>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(host_support::utf8(argv[i]));
        const trail::Streams streams{trail::standardOutput(), trail::standardError(),
                                     trail::standardErrorIsConsole()};
        return trail::runTrail(arguments, streams);
    } catch (const std::exception& e) {
        trail::standardError() << "trail: " << e.what() << '\n' << std::flush;
    } catch (...) {
        trail::standardError() << "trail: failed\n" << std::flush;
    }
    return trail::exitUnexpected;
}
