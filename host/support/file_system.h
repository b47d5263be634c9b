// Paths as a user types them, and what is at a path.
#pragma once

#include <string>

namespace host_support {

// A full Windows path for what the user typed (Unix-style under Wine too);
// the text itself when Windows cannot make one.
std::wstring fullPath(const std::wstring& path);
bool isFolder(const std::wstring& path);
bool isFile(const std::wstring& path);

}  // namespace host_support
