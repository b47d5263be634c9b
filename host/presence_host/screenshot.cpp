/*
 * Captures a window's client area and stores it as a PNG file. saveClientPicture first lets the
 * window settle and repaint, then copyClientArea blits it into a 24-bit bitmap and copies the
 * bytes out, and writePng encodes them through WIC. The repaint has to come before the copy,
 * because the pixels are read from the window's own device context. An empty byte vector reports a
 * failed copy and an HRESULT a failed write; both end as a HostFailure.
 */
#include "host/presence_host/screenshot.h"

#include "host/presence_host/archive_window.h"
#include "host/presence_host/exit_codes.h"
#include "common/text.h"

#include <wincodec.h>

#include <cstdint>
#include <cstdio>
#include <vector>

using host_support::utf8;

namespace presence_host {

namespace {

// A 24-bit top-down copy of what the window's DC shows.
struct Pixels {
    int width = 0;
    int height = 0;
    // Bytes per row including padding, which makes it larger than width * 3 for some widths.
    UINT stride = 0;
    std::vector<uint8_t> bytes;
};

// Returns the size with empty bytes when the client area is empty or a GDI step fails; the caller
// tests bytes, not the size.
Pixels copyClientArea(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    Pixels pixels;
    pixels.width = client.right;
    pixels.height = client.bottom;
    // DIB rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes: 15 + 3 = 18,
    // and clearing the low two bits gives 16.
    pixels.stride = static_cast<UINT>((pixels.width * 3 + 3) & ~3);
    if (pixels.width <= 0 || pixels.height <= 0)
        return pixels;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    // The negative height puts the top row first in memory, the order in which WritePixels takes
    // the rows; a positive one would turn the picture upside down.
    info.bmiHeader.biHeight = -pixels.height;    // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    // DCX_CACHE without a clip-children flag gives a DC that covers the child windows too, so
    // their contents are part of the copy.
    HDC windowDc = GetDCEx(window, nullptr, DCX_CACHE);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memoryDc && bitmap && bits) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        if (BitBlt(memoryDc, 0, 0, pixels.width, pixels.height, windowDc, 0, 0,
                   SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its drawing, so the blit has to be finished before the bitmap's memory
            // is read directly.
            GdiFlush();
            const auto* first = static_cast<const uint8_t*>(bits);
            pixels.bytes.assign(first, first + size_t{pixels.stride} * pixels.height);
        }
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject(memoryDc, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return pixels;
}

template <class Interface>
void release(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Each step runs only if hr still reports success, so the first failure skips the rest and is what
// the caller gets. COM must be usable on this thread before the call.
HRESULT writePng(const Pixels& pixels, const std::wstring& path)
{
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr))
        hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(pixels.width), static_cast<UINT>(pixels.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    // SetPixelFormat may replace the requested format with the nearest one the encoder supports.
    // The bytes are laid out as BGR, so a different format is treated as an error rather than
    // written with wrong colours.
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR)
        hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(static_cast<UINT>(pixels.height), pixels.stride,
                                static_cast<UINT>(pixels.bytes.size()),
                                const_cast<BYTE*>(pixels.bytes.data()));
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    // The frame has to be committed before the encoder, which then completes the file.
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    // Pointers that were never obtained are still null and release skips them, so this one path
    // serves success and failure alike.
    release(frame);
    release(encoder);
    release(stream);
    release(factory);
    return hr;
}

std::string hresultText(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

void saveClientPicture(HWND window, const std::wstring& path)
{
    // Let every pending paint and the window manager's mapping happen, then
    // draw the whole window afresh before reading it back.
    for (int round = 0; round < 5; ++round) {
        // Five rounds of 100 ms give about half a second, with messages handled between the waits
        // so that the window can respond.
        pumpMessages();
        Sleep(100);
    }
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();

    const Pixels pixels = copyClientArea(window);
    if (pixels.bytes.empty())
        throw HostFailure(exitScreenshotFailed, "cannot copy the archive window's picture");

    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT hr = writePng(pixels, path);
    // CoUninitialize must match a successful CoInitializeEx, and S_FALSE (already initialized)
    // counts as one. If the thread already uses another apartment model, init fails, COM still
    // works and there is nothing to undo.
    if (SUCCEEDED(init))
        CoUninitialize();
    if (FAILED(hr)) {
        // The stream may have created the file before a later step failed, so the incomplete
        // picture is removed.
        DeleteFileW(path.c_str());
        throw HostFailure(exitScreenshotFailed,
                          utf8(path) + ": cannot write the PNG picture (" + hresultText(hr) + ")");
    }
}

}  // namespace presence_host
