// trail.exe: reads the archive of presenceTrail's status changes.
#include "trail/app/command_line.h"
#include "trail/app/failure.h"
#include "trail/app/output.h"

#include "common/file_system.h"
#include "common/text.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

// The words of a failure that ends trail on the way (out of memory, most
// likely): in the language of the command line or of Windows.
trail::Words wordsOf(const std::vector<std::string>& arguments)
{
    return trail::Words(
        trail::findLanguageOption(arguments).language.value_or(trail::userInterfaceLanguage()));
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    try {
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
        trail::standardError() << "trail: "
                               << wordsOf(arguments)(trail::Text::unexpectedFailure, {e.what()})
                               << '\n' << std::flush;
    } catch (...) {
        trail::standardError() << "trail: " << wordsOf(arguments)(trail::Text::unknownFailure)
                               << '\n' << std::flush;
    }
    return trail::exitUnexpected;
}
