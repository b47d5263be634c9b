// The archive page frame.
#include "page/page_state.h"

HIMAGELIST networkImages = nullptr;
HMENU historyMenu = nullptr;
HWND contactTree = nullptr;
HWND historyList = nullptr;
WNDPROC previousPageProc = nullptr;
