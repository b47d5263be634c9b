#include "trail/app/desktop.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace trail {

namespace {

bool consoleOfOurOwn()
{
    // One process attached, this one; and a window to show it (a program
    // that started trail with a console but no window, CREATE_NO_WINDOW,
    // has nobody at it to read a message or press Enter).
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1 && GetConsoleWindow() != nullptr;
}

std::optional<std::wstring> documentsFolder()
{
    PWSTR path = nullptr;
    std::optional<std::wstring> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)) && path && *path)
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

bool openFile(const std::wstring& file)
{
    // Some handlers of "open" are COM objects that want a single-threaded
    // apartment on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com))
        CoUninitialize();
    return result > 32;
}

void waitForEnter()
{
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    // Keys pressed while trail worked do not count.
    FlushConsoleInputBuffer(input);
    wchar_t typed[64];
    DWORD read = 0;
    bool enter = false;
    while (!enter && ReadConsoleW(input, typed, 64, &read, nullptr) && read > 0)
        for (DWORD i = 0; i < read; ++i)
            enter = enter || typed[i] == L'\r' || typed[i] == L'\n';
    CloseHandle(input);
}

}  // namespace

CalendarDay localToday()
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return CalendarDay{now.wYear, now.wMonth, now.wDay};
}

Desktop windowsDesktop()
{
    Desktop desktop;
    desktop.language = userInterfaceLanguage();
    desktop.ownsConsole = consoleOfOurOwn;
    desktop.documentsFolder = documentsFolder;
    desktop.open = openFile;
    desktop.waitForEnter = waitForEnter;
    desktop.today = localToday;
    return desktop;
}

}  // namespace trail
