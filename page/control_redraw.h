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

// Redraw of control suspended for a scope and resumed on every way out of
// it. A control destroyed meanwhile (the host may close the page from
// inside a call) is no longer a window, and resuming it does nothing.
struct SuspendedRedraw {
    explicit SuspendedRedraw(HWND suspended) : control(suspended) { suspendRedraw(control); }
    ~SuspendedRedraw() { resumeRedraw(control); }
    SuspendedRedraw(const SuspendedRedraw&) = delete;
    SuspendedRedraw& operator=(const SuspendedRedraw&) = delete;

    HWND control;
};
