// What trail takes from the user's Windows beyond its standard streams:
// the language of the user interface, whether the console is trail's own,
// the Documents folder, the opening of a file and a wait for Enter. Each
// is a function that the tests replace, so that the decisions of a start
// from Explorer run in the test's process, where nothing waits and nothing
// opens a browser.
#pragma once

#include "trail/words/language.h"

#include <functional>
#include <optional>
#include <string>

namespace trail {

struct CalendarDay {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// Today by the machine's clock and zone.
CalendarDay localToday();

// A default Desktop is none: English, a console that is not trail's,
// no Documents folder, nothing opens, nothing waits.
struct Desktop {
    Language language = Language::english;
    // The console is trail's alone, in a window: Explorer started trail and
    // gave it a console, which no other process shares (a command prompt
    // shares its own with every program it runs).
    std::function<bool()> ownsConsole = [] { return false; };
    std::function<std::optional<std::wstring>()> documentsFolder = [] {
        return std::optional<std::wstring>();
    };
    // Opens a file in the program Windows opens it with; false when none did.
    std::function<bool(const std::wstring& file)> open = [](const std::wstring&) { return false; };
    // Returns when the user pressed Enter (or there is nobody to press it).
    std::function<void()> waitForEnter = [] {};
    std::function<CalendarDay()> today = localToday;
};

// The user's Windows: GetUserDefaultUILanguage, GetConsoleProcessList,
// SHGetKnownFolderPath(FOLDERID_Documents), ShellExecuteW "open", the
// console's input.
Desktop windowsDesktop();

}  // namespace trail
