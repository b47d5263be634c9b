/*
 * Detects Wine by wine_get_version, a function its ntdll.dll exports and Windows' does not.
 */
#include "tests/support/platform.h"

#include <windows.h>

namespace page_support {

bool runningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace page_support
