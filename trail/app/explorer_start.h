// trail.exe started from Explorer, and a path dropped on it.
//
// - Double-clicked (no arguments, a console of its own): in a profile
//   folder, or a folder holding database.sq3, trail writes the report of
//   that archive into the user's Documents folder and opens it; anywhere
//   else it says how to use it and waits for Enter before the window
//   closes.
// - One path that is a folder or a file (a profile folder or an archive
//   dropped on trail.exe, or typed alone): the report of that archive goes
//   into Documents as "presenceTrail - <name> - <yyyy-mm-dd>.html", never
//   into the messenger's profile, and trail says where. In a console of
//   its own it opens the report, and waits for Enter when anything failed;
//   from a command prompt it opens nothing and never waits.
// Every other command line is trail's ordinary one.
#pragma once

#include "trail/app/command_line.h"
#include "trail/app/desktop.h"
#include "trail/words/words.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trail {

// The exit code of a start from Explorer, or nothing when the command line
// is an ordinary one. isSubcommand tells a subcommand's name from a path.
std::optional<int> startFromExplorer(const std::vector<std::string>& arguments,
                                     const std::function<bool(const std::string&)>& isSubcommand,
                                     const Words& words, const Streams& streams,
                                     const Desktop& desktop);

// Opens a report that was written; false, with one line on the error
// stream, when Windows opened nothing.
bool openReport(const std::wstring& file, const Words& words, const Streams& streams,
                const Desktop& desktop);

// The name a report is known by: the folder's (a profile's, or the folder
// of an archive file), a drive's letter for a drive; characters that
// Windows refuses in a file name become '_'.
std::wstring archiveName(const std::wstring& folder);
// "presenceTrail - <name> - 2025-12-15.html"
std::wstring reportFileName(const std::wstring& name, const CalendarDay& day);

}  // namespace trail
