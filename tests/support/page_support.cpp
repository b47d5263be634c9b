/*
 * Gives the page tests a window that logs the messages reaching it, a list and a tree to work on,
 * and helpers for the clipboard, the time zone and archive rows. The window's procedure is static
 * and finds its RecordingWindow through GWLP_USERDATA, which is filled at WM_NCCREATE and cleared
 * before the window is destroyed. The clipboard helpers open and close the clipboard themselves
 * but do not take the ClipboardLock; the test holds it around them. A window that cannot be
 * created or rows that cannot be written are reported as non-fatal failures, so the test runs on.
 */
#include "tests/support/page_support.h"

#include "host/child_process.h"
#include "common/sqlite_handles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace page_support {

// ---------------------------------------------------------------------------
// RecordingWindow

namespace {

constexpr wchar_t recordingClassName[] = L"presenceTrailTestPageWindow";

void registerRecordingClass(WNDPROC procedure)
{
    // The static's initializer runs once per process, so the class is registered on the first call
    // and the procedure passed by later calls is ignored. A failed registration shows up when the
    // window cannot be created.
    static const bool registered = [procedure] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = recordingClassName;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

RecordingWindow::RecordingWindow()
{
    registerRecordingClass(&windowProc);
    // The object goes along as the creation parameter. The procedure already runs for it during
    // this call, before the window member is set, so it uses its own window argument.
    window = CreateWindowExW(0, recordingClassName, L"archive window", WS_OVERLAPPEDWINDOW, 0, 0,
                             900, 700, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        ADD_FAILURE() << "cannot create the page window: " << GetLastError();
}

RecordingWindow::~RecordingWindow()
{
    if (window) {
        // Cleared first, so that the messages DestroyWindow sends go to DefWindowProcW and not
        // into an object that is being destroyed.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

WNDPROC RecordingWindow::procedure() const
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

WNDPROC RecordingWindow::ownProcedure() { return &windowProc; }

LRESULT CALLBACK RecordingWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and those sent after
    // the destructor has cleared the pointer.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NOTIFY: {
        RecordedMessage recorded{message, wParam, lParam, 0, nullptr};
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header) {
            recorded.notifyCode = header->code;
            recorded.notifyFrom = header->hwndFrom;
        }
        self->messages.push_back(recorded);
        // The list and tree created below have control id 0, so their notifications are answered
        // with 0.
        return header && header->idFrom == testNotifyId ? passedOnResult : 0;
    }
    case WM_COMMAND:
        self->messages.push_back({message, wParam, lParam, 0, nullptr});
        return passedOnResult;
    case WM_INITMENUPOPUP:
        self->initMenuPopups.push_back(reinterpret_cast<HMENU>(wParam));
        // Noted, then left to DefWindowProcW below.
        break;
    case WM_ENTERIDLE:
        ++self->enterIdleCount;
        if (self->onEnterIdle)
            self->onEnterIdle(window, wParam, lParam);
        return 0;
    default:
        // MessageSpy relies on these being logged: it takes a message missing from the log as
        // handled by the page.
        if (message >= WM_APP && message <= 0xbfff) {
            self->messages.push_back({message, wParam, lParam, 0, nullptr});
            return passedOnResult;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool allZero(const std::vector<uint8_t>& record, size_t from, size_t to)
{
    // The end is exclusive: from 4 to 8 checks bytes 4 to 7 and needs a record of at least 8
    // bytes.
    if (record.size() < to)
        return false;
    for (size_t i = from; i < to; ++i) {
        if (record[i] != 0)
            return false;
    }
    return true;
}

LRESULT sendNotify(HWND window, NMHDR& header)
{
    header.idFrom = testNotifyId;
    // SendMessageW returns after the message is processed, so header may live on the caller's
    // stack. The lParam that the window logs is its address and must not be followed once header
    // is gone.
    return SendMessageW(window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// ---------------------------------------------------------------------------
// Controls like the page's

HWND createHistoryListControl(HWND parent)
{
    // Null if the list view class is not registered; the column messages below then have no
    // effect, and the caller has to check the result.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, host_support::historyListWindowName,
                                WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 200, 0, 600, 400,
                                parent, nullptr, nullptr, nullptr);
    const wchar_t* headers[history_column::count] = {L"Status", L"Opis", L"Data"};
    for (int column = 0; column < history_column::count; ++column) {
        LVCOLUMNW header = {};
        header.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        header.cx = 100;
        // The structure also serves for reading text back, hence the non-const pointer; inserting
        // a column does not write through it.
        header.pszText = const_cast<wchar_t*>(headers[column]);
        header.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&header));
    }
    return list;
}

HWND createContactTreeControl(HWND parent)
{
    // Spans x 0 to 198, leaving two pixels before the list, which starts at 200.
    return CreateWindowExW(0, WC_TREEVIEWW, host_support::contactTreeWindowName,
                           WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS, 0, 0, 198, 400,
                           parent, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Clipboard

ClipboardLock::ClipboardLock()
    : mutex(CreateMutexW(nullptr, FALSE, L"presenceTrail-tests-clipboard"))
{
    // The mutex is named, so it holds between processes. If a program ends while owning it, the
    // wait still succeeds, as abandoned, and the other tests go on.
    WaitForSingleObject(mutex, INFINITE);
}

ClipboardLock::~ClipboardLock()
{
    // A mutex belongs to the thread that waited for it, so the lock must be destroyed on the
    // thread that created it.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

bool setClipboardText(const std::wstring& text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // SetClipboardData requires movable memory. One more unit holds the terminator: "ab" takes 3
    // units, 6 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    bool placed = false;
    if (block) {
        auto* units = static_cast<wchar_t*>(GlobalLock(block));
        wmemcpy(units, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here; on failure it is
        // still ours.
        placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!placed)
            GlobalFree(block);
    }
    CloseClipboard();
    return placed;
}

bool clipboardClosed(HWND owner)
{
    struct Attempt {
        HWND owner;
        bool opened;
    } attempt{owner, false};
    const host_support::UniqueHandle thread(CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            auto* a = static_cast<Attempt*>(context);
            a->opened = OpenClipboard(a->owner) != FALSE;
            if (a->opened)
                CloseClipboard();
            return 0;
        },
        &attempt, 0, nullptr));
    // The thread writes into attempt on this stack, so the function must not return before it has
    // ended.
    WaitForSingleObject(thread.get(), INFINITE);
    return attempt.opened;
}

std::optional<std::wstring> clipboardUnicodeBlock()
{
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        // The size is the allocation's, not the text's, and may be rounded up, so units after the
        // terminator can be included.
        const size_t units = GlobalSize(block) / sizeof(wchar_t);
        if (const auto* data = static_cast<const wchar_t*>(GlobalLock(block))) {
            // Copied while the clipboard is open; the block belongs to the clipboard and is not
            // freed here.
            text = std::wstring(data, units);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

// ---------------------------------------------------------------------------
// Time

ScopedTimeZone::ScopedTimeZone(const char* rule)
{
    // Copied at once, because changing the variable can invalidate the pointer getenv returned.
    if (const char* current = std::getenv("TZ"))
        saved = current;
    // An empty value removes the variable from the C runtime's environment. The change holds for
    // the whole process, and _tzset makes the runtime read it again.
    _putenv_s("TZ", rule ? rule : "");
    _tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // Puts back the value found at construction, or removes TZ if there was none; nested scopes
    // must therefore end in reverse order.
    _putenv_s("TZ", saved ? saved->c_str() : "");
    _tzset();
}

std::wstring localDateText(int64_t seconds)
{
    const __time64_t time = seconds;
    tm local = {};
    if (_localtime64_s(&local, &time) != 0)
        return {};
    wchar_t text[64] = {};
    // tm_mon counts from 0 and tm_year from 1900. In UTC, 0 seconds has month 0 and year 70,
    // giving "00:00:00 01.01.1970".
    std::swprintf(text, 64, L"%02d:%02d:%02d %02d.%02d.%04d", local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

// ---------------------------------------------------------------------------
// Archive rows

void insertArchiveRows(const std::wstring& database, const std::vector<TableRow>& rows)
{
    std::string problem;
    if (!host_support::appendArchiveRows(database, rows, problem))
        ADD_FAILURE() << problem;
}

}  // namespace page_support
