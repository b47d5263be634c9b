// Module-level values of the archive page, used only on the host's
// user-interface thread.
#pragma once

#include <windows.h>

#include <commctrl.h>

// From the plug-in's load to its unload; serve every page opened between.
extern HIMAGELIST networkImages;    // the network icons, images 0 to 3
extern HMENU historyMenu;           // menu resource 109

// From a create action to the next destroy action; 0 while no page is open.
extern HWND contactTree;
extern HWND historyList;
extern WNDPROC previousPageProc;    // the page window's procedure before ours
