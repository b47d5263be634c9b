// Filling a control item by item makes it update its scroll bars and
// invalidate itself on every insert, which for thousands of items costs
// far more than the inserts themselves. With redraw suspended it does
// that once, when redraw is resumed.
#pragma once

#include <windows.h>

inline void suspendRedraw(HWND control)
{
    if (control)
        SendMessageW(control, WM_SETREDRAW, FALSE, 0);
}

inline void resumeRedraw(HWND control)
{
    if (control) {
        SendMessageW(control, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control, nullptr, TRUE);
    }
}
