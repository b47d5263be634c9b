// What the page tests share: windows of the test's own that stand in for
// the host's page window, readers of the page's controls (the host's
// support library's), the clipboard, the time zone and rows written
// straight into the archive.
#pragma once

#include "common/archive_file.h"

#include "host/page_controls.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace page_support {

// ---------------------------------------------------------------------------
// The host's page window: a top-level window whose procedure records the
// messages it receives: WM_NOTIFY, WM_COMMAND and those from WM_APP on.
// WM_COMMAND, WM_APP's range and the notifications a test sends itself
// (idFrom testNotifyId) are answered with passedOnResult, so a test sees
// which messages reached the window and what the subclassing procedure
// made of the answer. The real controls' notifications get 0, as from
// DefWindowProc: a tree takes any other answer to "selection changing" as
// a veto.

inline constexpr LRESULT passedOnResult = 0x5eed;
inline constexpr UINT_PTR testNotifyId = 0x77;

struct RecordedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT notifyCode = 0;        // WM_NOTIFY: the header's code and sender
    HWND notifyFrom = nullptr;
};

class RecordingWindow {
public:
    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND hwnd() const { return window; }
    WNDPROC procedure() const;   // the procedure the window has now
    static WNDPROC ownProcedure();

    std::vector<RecordedMessage> messages;   // WM_NOTIFY, WM_COMMAND and WM_APP's range
    // Called for WM_ENTERIDLE (a menu waiting for input); null: nothing.
    void (*onEnterIdle)(HWND window, WPARAM wParam, LPARAM lParam) = nullptr;
    int enterIdleCount = 0;
    std::vector<HMENU> initMenuPopups;       // WM_INITMENUPOPUP's menus

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    HWND window = nullptr;
};

// A value from a record's bytes as the stand-in host copied them; zero
// where the record is too short.
template <class T>
T readAt(const std::vector<uint8_t>& record, size_t offset)
{
    T value{};
    if (offset + sizeof value <= record.size())
        std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}
// Bytes from up to to are all zero (false when the record is shorter).
bool allZero(const std::vector<uint8_t>& record, size_t from, size_t to);

// Sends WM_NOTIFY with header to window, as a control would, with idFrom
// set to testNotifyId.
LRESULT sendNotify(HWND window, NMHDR& header);

// ---------------------------------------------------------------------------
// The page's controls

using host_support::childRect;
using host_support::findTreeItem;
using host_support::listColumn;
using host_support::listRows;
using host_support::listText;
using host_support::TreeItem;
using host_support::treeItems;
using host_support::treeTexts;
using host_support::windowClass;
using host_support::windowText;

// A report list like the page's, with its three columns, for the tests
// that drive the history list on its own.
HWND createHistoryListControl(HWND parent);
// A tree like the page's, for the tests that drive the contact tree alone.
HWND createContactTreeControl(HWND parent);

// ---------------------------------------------------------------------------
// The clipboard is one per Wine prefix, and the test programs run at the
// same time: every test that uses it holds this lock.
class ClipboardLock {
public:
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    HANDLE mutex;
};
bool setClipboardText(const std::wstring& text);
// Whether another thread can open the clipboard for owner (and closes it
// again): false while this thread still holds it open. A window is named
// because Wine lets a second opener in when both name none.
bool clipboardClosed(HWND owner);
// CF_UNICODETEXT's units up to the block's end, terminator included;
// nullopt when the clipboard has no such text.
std::optional<std::wstring> clipboardUnicodeBlock();

// ---------------------------------------------------------------------------
// Time

// Sets the C runtime's time zone (TZ, a POSIX-style rule) for the scope;
// null clears TZ, so that the runtime asks Windows for the zone.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved;
};
// "hh:mm:ss dd.mm.yyyy" of seconds since 1970 UTC in local time, by the
// same 64-bit conversion the page uses; empty when it cannot convert.
std::wstring localDateText(int64_t seconds);

// ---------------------------------------------------------------------------
// Rows written straight into wtw_desc (host_support::TableRow), in one
// transaction; a failure fails the test.

using host_support::TableRow;
using host_support::tableRow;
void insertArchiveRows(const std::wstring& database, const std::vector<TableRow>& rows);

}  // namespace page_support
