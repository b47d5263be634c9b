/*
 * Converts between UTF-8 and UTF-16, writes text to the standard handles and answers simple path
 * questions, all through Win32 calls. The conversions and fullPath call Windows twice: once to
 * learn the size, once to fill a buffer of that size. wideFromUtf8 rejects malformed input, while
 * wide accepts it and also serves console output. The functions keep no state between calls.
 */
#include "host/presence_host/text.h"

#include <windows.h>

#include <vector>

std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The explicit length means no terminator is counted: the single unit U+0142 gives bytes = 2.
    // Empty text has returned earlier because the API treats a length of 0 as an error.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

bool wideFromUtf8(std::string_view text, std::wstring& out)
{
    if (text.empty()) {
        out.clear();
        return true;
    }
    const int size = static_cast<int>(text.size());
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 yield 0 here, before out has been changed.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    out.assign(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), units);
    return true;
}

std::wstring wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
    return out;
}

namespace {

// A console gets UTF-16 (it shows Polish letters whatever its code page);
// a pipe or a file gets the UTF-8 bytes, with "\n" line ends untouched.
void writeTo(DWORD which, std::string_view text)
{
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only for a console handle, which is how a redirected stream is told
    // apart.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring units = wide(text);
        WriteConsoleW(handle, units.data(), static_cast<DWORD>(units.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

void writeOut(std::string_view text) { writeTo(STD_OUTPUT_HANDLE, text); }
void writeError(std::string_view text) { writeTo(STD_ERROR_HANDLE, text); }

std::wstring fullPath(const std::wstring& path)
{
    // The sizing call counts the terminator and the filling call does not: for "C:\a" needed is 5
    // and length is 4. If either call fails, or the result no longer fits, the path comes back as
    // given.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
    return length && length < needed ? std::wstring(buffer.data(), length) : path;
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
