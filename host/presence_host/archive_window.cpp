/*
 * Shows a window with a list of archive pages on the left and gives the chosen page the area on
 * the right. A page is driven through its callback: openPage, WM_SIZE and closePage go through
 * sendPageEvent, which passes the window and the current page area and copies back the names the
 * page filled in. openPage_ is the index of the open page, negative when there is none, and pairs
 * each create event with one closing event. window_ is set in WM_NCCREATE and cleared in
 * WM_NCDESTROY, which also ends runUntilClosed.
 */
#include "host/presence_host/archive_window.h"

#include <commctrl.h>

#include <cwchar>
#include <utility>

namespace presence_host {

namespace {

constexpr wchar_t windowClass[] = L"PresenceHostArchive";
constexpr wchar_t windowTitle[] = L"Archiwum \u2014 presence-host";
constexpr wchar_t noPagesText[] = L"Brak stron archiwum";

// Control ids of the host's own controls. The page's window procedure sees
// every WM_COMMAND of the window first and takes 40002 as its copy command:
// keep clear of it.
constexpr int pageListId = 101;
constexpr int titleLabelId = 102;

constexpr int margin = 8;
constexpr int pageListWidth = 150;
constexpr int titleHeight = 24;
constexpr int minimumWidth = 480;
constexpr int minimumHeight = 240;

// Stops at capacity when there is no terminating zero, so a completely filled buffer is not read
// past its end.
std::wstring textWithin(const wchar_t* buffer, size_t capacity)
{
    return std::wstring(buffer, wcsnlen(buffer, capacity));
}

bool registerWindowClass(WNDPROC windowProc)
{
    // Runs on the first call only and the result is kept: later calls return it without looking at
    // their windowProc.
    static const bool registered = [windowProc] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = windowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

ArchiveWindow::ArchiveWindow(std::vector<ArchivePage> pages) : pages_(std::move(pages)) {}

ArchiveWindow::~ArchiveWindow()
{
    // The window must go first, as its controls still use the fonts deleted below.
    close();
    if (font_)
        DeleteObject(font_);
    if (titleFont_)
        DeleteObject(titleFont_);
}

bool ArchiveWindow::open(int clientWidth, int clientHeight, bool visible)
{
    // A second open while the window exists changes nothing and returns true.
    if (window_ || !registerWindowClass(windowProc))
        return window_ != nullptr;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // The caller gives the client size; the frame and caption are added around it.
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window_ = CreateWindowExW(0, windowClass, windowTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_)
        return false;
    if (!pages_.empty()) {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the first page has to be opened explicitly.
        SendMessageW(pageList_, LB_SETCURSEL, 0, 0);
        openPage(0);
    }
    if (visible) {
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
        UpdateWindow(window_);
    }
    return true;
}

void ArchiveWindow::close()
{
    if (!window_)
        return;
    // The page is told while the window is still whole. DestroyWindow then sends WM_DESTROY, where
    // closePage finds nothing open, so the page is closed only once.
    closePage(archPageActions::close);
    DestroyWindow(window_);
}

void ArchiveWindow::runUntilClosed()
{
    MSG message;
    // WM_NCDESTROY clears window_ during dispatch, so the loop can end with its WM_QUIT still in
    // the queue.
    while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

RECT ArchiveWindow::pageArea() const
{
    RECT client = {};
    GetClientRect(window_, &client);
    RECT area;
    // A client area of 800 by 600 gives left 166, top 36, right 792 and bottom 592. When it is too
    // small, as when minimized, width and height become 0 rather than negative.
    area.left = margin + pageListWidth + margin;
    area.top = margin + titleHeight + margin / 2;
    area.right = client.right > area.left + margin ? client.right - margin : area.left;
    area.bottom = client.bottom > area.top + margin ? client.bottom - margin : area.top;
    return area;
}

LRESULT CALLBACK ArchiveWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<ArchiveWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Needed before CreateWindowExW returns, as createControls uses window_ as the parent
        // during WM_CREATE.
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<ArchiveWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no object here and
    // take the default handling.
    return self ? self->handle(message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ArchiveWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept because WM_NCDESTROY clears window_ before DefWindowProcW needs the handle.
    HWND window = window_;
    switch (message) {
    case WM_CREATE:
        createControls();
        return 0;
    case WM_SIZE:
        layout();
        if (openPage_ >= 0)
            sendPageEvent(archPageActions::resize);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {minimumWidth, minimumHeight};
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == pageListId && HIWORD(wParam) == LBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(pageList_, LB_GETCURSEL, 0, 0);
            // A negative result means no selection. Choosing the open page again does not restart
            // it.
            if (chosen >= 0 && chosen != openPage_) {
                closePage(archPageActions::destroy);
                openPage(static_cast<int>(chosen));
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        close();
        return 0;
    case WM_DESTROY:
        // The page's controls go with the window: let the page let go first.
        closePage(archPageActions::close);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        pageList_ = nullptr;
        titleLabel_ = nullptr;
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ArchiveWindow::createControls()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
        LOGFONTW bold = metrics.lfMessageFont;
        bold.lfWeight = FW_BOLD;
        titleFont_ = CreateFontIndirectW(&bold);
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The list box is not sorted, so an index in it is also an index into pages_. Both controls
    // get their real size in layout.
    pageList_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY |
                                    LBS_NOINTEGRALHEIGHT,
                                0, 0, 0, 0, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(pageListId)),
                                instance, nullptr);
    titleLabel_ = CreateWindowExW(0, L"STATIC", pages_.empty() ? noPagesText : L"",
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                                  0, 0, 0, 0, window_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(titleLabelId)),
                                  instance, nullptr);
    if (font_)
        SendMessageW(pageList_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (titleFont_)
        SendMessageW(titleLabel_, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);
    for (const ArchivePage& page : pages_)
        SendMessageW(pageList_, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(page.name.empty() ? page.id.c_str()
                                                                : page.name.c_str()));
}

void ArchiveWindow::layout()
{
    RECT client = {};
    GetClientRect(window_, &client);
    const RECT area = pageArea();
    MoveWindow(pageList_, margin, margin, pageListWidth,
               client.bottom > 2 * margin ? client.bottom - 2 * margin : 0, TRUE);
    MoveWindow(titleLabel_, area.left, margin, area.right - area.left, titleHeight, TRUE);
}

void ArchiveWindow::openPage(int index)
{
    // A page without a callback is never marked open, so no event goes to it.
    if (index < 0 || index >= static_cast<int>(pages_.size()) || !pages_[index].callback)
        return;
    // Set first, as sendPageEvent picks the callback by it.
    openPage_ = index;
    sendPageEvent(archPageActions::create);
    SetWindowTextW(titleLabel_, pageTitle_.empty() ? pageName_.c_str() : pageTitle_.c_str());
}

void ArchiveWindow::closePage(int32_t action)
{
    if (openPage_ < 0)
        return;
    sendPageEvent(action);
    openPage_ = -1;
    SetWindowTextW(titleLabel_, L"");
}

void ArchiveWindow::sendPageEvent(int32_t action)
{
    // The host's record, zeroed but for what the page reads.
    ArchPageEvent event = {};
    event.action = action;
    event.parent = window_;
    const RECT area = pageArea();
    event.x = area.left;
    event.y = area.top;
    event.width = area.right - area.left;
    event.height = area.bottom - area.top;
    pages_[static_cast<size_t>(openPage_)].callback(&event);
    // Read anew after each event from a record that started zeroed, so the names are those the
    // last event left.
    pageName_ = textWithin(event.pageName, archPageNameCapacity);
    pageTitle_ = textWithin(event.pageTitle, archPageTitleLength);
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT left over from a window closed earlier is dropped and does not end the
        // pumping.
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace presence_host
