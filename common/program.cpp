/*
 * Asks Windows about the running process: the path of its executable, the folder cut from that
 * path after its last separator, and whether the loaded ntdll has Wine's own export.
 */
#include "common/program.h"

#include <windows.h>

#include <iterator>

namespace host_support {

std::wstring programPath()
{
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::wstring(path, length);
}

std::wstring programDirectory()
{
    const std::wstring path = programPath();
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool runningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace host_support
