// Module-level values of the archive page, used only on the host's
// user-interface thread.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>

// From the plug-in's load to its unload; serve every page opened between.
extern HIMAGELIST networkImages;    // the network icons, images 0 to 3
extern HMENU historyMenu;           // menu resource 109

// From a create action to the next destroy action; 0 while no page is open.
extern HWND contactTree;
extern HWND historyList;
extern WNDPROC previousPageProc;    // the page window's procedure before ours

// Advanced by every create and destroy action. The host may run either from
// inside any call the page makes to it (a modal loop, a message sent from
// another thread): work that calls the host notes the generation it works
// for and stops once it has moved on, since its page is then gone.
extern uint32_t pageGeneration;
