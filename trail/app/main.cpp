// trail.exe: reads the archive of presenceTrail's status changes.
#include "trail/app/command_line.h"
#include "trail/app/failure.h"
#include "trail/app/output.h"

#include "host/support/file_system.h"
#include "host/support/text.h"

#include <cstdlib>
#include <exception>
#include <optional>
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
        trail::Desktop desktop = trail::windowsDesktop();
#ifdef TRAIL_TEST_DOCUMENTS_VARIABLE
        // The tests' build only: a Documents folder of the test's choosing.
        if (const wchar_t* documents = _wgetenv(TRAIL_TEST_DOCUMENTS_VARIABLE))
            desktop.documentsFolder = [folder = host_support::fullPath(documents)] {
                return std::optional<std::wstring>(folder);
            };
#endif
        return trail::runTrail(arguments, streams, desktop);
    } catch (const std::exception& e) {
        trail::standardError() << "trail: " << e.what() << '\n' << std::flush;
    } catch (...) {
        trail::standardError() << "trail: failed\n" << std::flush;
    }
    return trail::exitUnexpected;
}
