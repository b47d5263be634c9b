// Which common controls a program runs with. The messenger's manifest
// selects version 6 from the side-by-side store; a program without one
// gets version 5 from the system folder. The page's test programs are built
// both ways (tests/CMakeLists.txt); PT_COMMON_CONTROLS_MAJOR says which.
#pragma once

#include <windows.h>

#include <string>

namespace page_support {

struct CommonControlsModule {
    std::wstring path;          // the module's file; empty when there is none
    DWORD majorVersion = 0;     // from its DllGetVersion; 0 when it cannot tell
    DWORD minorVersion = 0;
};

// comctl32.dll as this program resolves the name, through its manifest.
CommonControlsModule loadedCommonControls();
// The module whose window procedure control runs.
CommonControlsModule commonControlsOf(HWND control);

// The side-by-side assembly that the program's activation context loads
// comctl32.dll from: its version's major part (0 when none does, and the
// system folder's module is used) and its folder.
struct CommonControlsAssembly {
    DWORD majorVersion = 0;
    std::wstring identity;      // name, architecture, key, type and version
    std::wstring directory;
};
CommonControlsAssembly commonControlsAssembly();

}  // namespace page_support
