// Command lines for the programs a host-side program starts (presence-host,
// trail.exe, SQLite's shell), split again by the C runtime of the child.
#pragma once

#include <string>
#include <vector>

namespace host_support {

// One argument as the C runtime splits a command line: as it is when it
// has no blank and no quote; otherwise in quotes, a quote inside escaped
// and the backslashes before a quote doubled.
std::wstring quotedArgument(const std::wstring& argument);
// The program and the arguments, each quoted as it needs, between blanks.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace host_support
