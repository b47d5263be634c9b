// A picture of a window's client area as it is drawn on the screen, saved
// as PNG through the Windows Imaging Component.
#pragma once

#include <windows.h>

#include <string>

namespace presence_host {

// Lets the window finish drawing, then copies its client area and writes
// it to path. Throws HostFailure (exitScreenshotFailed) when either fails.
void saveClientPicture(HWND window, const std::wstring& path);

}  // namespace presence_host
