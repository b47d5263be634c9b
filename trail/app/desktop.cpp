#include "trail/app/desktop.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <type_traits>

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

// Shell32 and Ole32, which only a start from Explorer and --open need,
// are loaded when they are: linked, they would be loaded at every start,
// which costs tens of milliseconds under Wine. From the system's folder
// only, never from beside trail or the working folder.
struct FreeModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule>;

Module systemModule(const wchar_t* name)
{
    return Module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

// The function name of module, of the type Function; null when either is
// missing.
template <typename Function>
Function* moduleFunction(const Module& module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module.get(), name)));
}

std::optional<std::wstring> documentsFolder()
{
    const Module shell = systemModule(L"shell32.dll");
    const Module com = systemModule(L"ole32.dll");
    const auto knownFolderPath =
        moduleFunction<decltype(SHGetKnownFolderPath)>(shell, "SHGetKnownFolderPath");
    const auto freeMemory = moduleFunction<decltype(CoTaskMemFree)>(com, "CoTaskMemFree");
    if (!knownFolderPath || !freeMemory)
        return std::nullopt;
    PWSTR path = nullptr;
    std::optional<std::wstring> folder;
    if (SUCCEEDED(knownFolderPath(FOLDERID_Documents, 0, nullptr, &path)) && path && *path)
        folder = path;
    freeMemory(path);
    return folder;
}

bool openFile(const std::wstring& file)
{
    const Module shell = systemModule(L"shell32.dll");
    const Module com = systemModule(L"ole32.dll");
    const auto shellExecute = moduleFunction<decltype(ShellExecuteW)>(shell, "ShellExecuteW");
    const auto initialize = moduleFunction<decltype(CoInitializeEx)>(com, "CoInitializeEx");
    const auto uninitialize = moduleFunction<decltype(CoUninitialize)>(com, "CoUninitialize");
    if (!shellExecute || !initialize || !uninitialize)
        return false;
    // Some handlers of "open" are COM objects that want a single-threaded
    // apartment on the calling thread.
    const HRESULT apartment = initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto result = reinterpret_cast<INT_PTR>(
        shellExecute(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(apartment))
        uninitialize();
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
