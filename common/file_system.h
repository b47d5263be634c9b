// Paths as a user types them, and what is at a path.
#pragma once

#include <string>

namespace host_support {

// A full Windows path for what the user typed (Unix-style under Wine too);
// the text itself when Windows cannot make one.
std::wstring fullPath(const std::wstring& path);
// A folder's path ending in one separator: a backslash added unless it
// ends in a backslash or slash already (an empty path gets one too).
std::wstring withTrailingBackslash(std::wstring folder);
bool isFolder(const std::wstring& path);
bool isFile(const std::wstring& path);
// The file's bytes, all of them. False when it cannot be opened or read
// to its end; others may read and write it meanwhile.
bool readFile(const std::wstring& path, std::string& bytes);

// A fresh, empty folder below the temporary folder,
// <temp>\<area>\<name>-<process id>-<count>\, with a trailing backslash:
// what a folder of that name held before is removed.
std::wstring makeTempFolder(const std::wstring& area, const std::wstring& name);
// Removes a folder (given with a trailing backslash) with all it holds;
// read-only files too.
void removeTree(const std::wstring& folder);

}  // namespace host_support
