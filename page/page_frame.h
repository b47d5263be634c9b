// The archive page "Statusy" in the host's archive window: its resources,
// its registration with the host, the page callback through which the host
// creates, resizes and destroys it, and the procedure that subclasses the
// host's page window to route the controls' notifications.
#pragma once

#include "plugin/host_api.h"

#include <commctrl.h>

// Layout, in pixels: the tree on the left, a gap, the list to the right.
inline constexpr int contactTreeWidth = 198;
inline constexpr int historyListLeft = 200;     // from the page's left edge
inline constexpr int statusColumnWidth = 100;
inline constexpr int descriptionColumnWidth = 200;
inline constexpr int dateColumnWidth = 150;
// Whole rows selected, a row's description as its info tip, and cut texts
// shown whole in a tip over the label.
inline constexpr DWORD historyListExtendedStyles =
    LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP;
static_assert(historyListExtendedStyles == 0x4420);

// Load sequence, before the page is registered: the image list of the four
// network icons, and the context menu. Unload: both released again.
void loadPageResources();
void releasePageResources();

// Unload sequence, before the resources are released: a page the host
// left open is closed as its destroy action closes it, so that no tree
// keeps the image list and no window keeps a procedure of the module that
// is about to leave the process, or, when another procedure was put over
// the page's, so that the page's only passes messages on while a
// reference of its own keeps the module loaded (pageWindowProc). Does
// nothing when no page is open.
void closeOpenPage();

// "WTW/AddArchPage" and "WTW/RemoveArchPages" for this page.
void registerArchPage();
void unregisterArchPage();

// The page callback. Every call writes the page's name and title into the
// event; action 1 creates the page, 2 and 5 destroy it, 6 resizes it.
// Returns 0.
intptr_t onArchPage(ArchPageEvent* event);

// The host page window's procedure while the page is open: tree
// selections, the list's info tips, its right click and the copy command
// are handled here and answered with 0; every other message goes to the
// previous procedure unchanged. Closing the page writes that procedure
// back only while this one is still on top; under a procedure put over it
// later, this one stays as a pass-through that hands every message on
// unchanged, keeping the module loaded, until it is on top again or the
// window is destroyed.
LRESULT CALLBACK pageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
