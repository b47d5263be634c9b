// Text conversions and the console: presence-host speaks UTF-8 to pipes
// and files and UTF-16 to a real console.
#pragma once

#include <string>
#include <string_view>

std::string utf8(std::wstring_view text);
// Converts UTF-8 to UTF-16; false (and out untouched) for invalid UTF-8.
bool wideFromUtf8(std::string_view text, std::wstring& out);
std::wstring wide(std::string_view text);     // invalid sequences become U+FFFD

// Standard output and standard error, in UTF-8 when redirected.
void writeOut(std::string_view text);
void writeError(std::string_view text);

// A full Windows path for what the user typed (Unix-style under Wine too).
std::wstring fullPath(const std::wstring& path);
bool isFolder(const std::wstring& path);
bool isFile(const std::wstring& path);
