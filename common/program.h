// The running program: its file, its folder, and the platform under it.
#pragma once

#include <string>

namespace host_support {

// The running program's file, a full path.
std::wstring programPath();
// The folder of the running program, with a trailing backslash.
std::wstring programDirectory();

// Whether the program runs under Wine (its ntdll exports wine_get_version).
// Only for naming a platform difference that a program cannot show there.
bool runningUnderWine();

}  // namespace host_support
