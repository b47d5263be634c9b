// The archive page as the messenger drives it: the DLL loaded with
// LoadLibraryW into the stand-in host, the page callback called with
// ArchPageEvent records on a window of the test's own, whose recording
// procedure shows what the page handled and what it passed on.
#include "tests/support/common_controls.h"
#include "tests/support/import_hook.h"
#include "tests/support/message_sequence.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

using namespace testing_support;
using namespace page_support;

namespace {

constexpr uint8_t poison = 0xab;

// The host's event record with room after it, poisoned, so that a test
// sees every byte the page writes.
struct PoisonedEvent {
    ArchPageEvent event;
    uint8_t after[64];
};

std::vector<HWND> childWindows(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Sends action to the page callback for a page in parent, 600 x 400 at
// its corner, as the host does.
intptr_t sendPageAction(ArchPageCallback callback, HWND parent, int32_t action)
{
    return standin::sendPageAction(callback, parent, action, 600, 400);
}

// The page's controls in parent, as the host finds them.
HWND pageTree(HWND parent)
{
    return FindWindowExW(parent, nullptr, WC_TREEVIEWW, L"ArchDescCntsTree");
}
HWND pageList(HWND parent)
{
    return FindWindowExW(parent, nullptr, WC_LISTVIEWW, L"ArchDescList");
}

// Asks window for row's info tip as list would, into text of capacity units.
LRESULT notifyInfoTip(HWND window, HWND list, int row, wchar_t* text, int capacity)
{
    NMLVGETINFOTIPW tip = {};
    tip.hdr.hwndFrom = list;
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = capacity;
    tip.iItem = row;
    return sendNotify(window, tip.hdr);
}

class ArchPage : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        callback = standin::archPageCallback();
        ASSERT_NE(callback, nullptr);
        insertArchiveRows(database, {
            tableRow(L"1001", L"GG", "1", "1", L"pierwszy", "1765980000"),
            tableRow(L"ola@xmpp.example", L"XMPP", "1", "3", L"Piszę pracę", "1765983600"),
            tableRow(L"1001", L"GG", "1", "4", L"Zaraz wracam, idę po kawę", "1765987200"),
        });
        standin::setContacts({{L"1001", L"GG", 1, std::wstring(L"Bartek")},
                              {L"ola@xmpp.example", L"XMPP", 1, std::wstring(L"Aleksandra")}});
    }
    void TearDown() override
    {
        standin::setServiceObserver(nullptr);
        // The page window must have its own procedure back before the DLL goes.
        send(2);
        PluginTest::TearDown();
    }

    intptr_t send(int32_t action, int x = 10, int y = 20, int width = 600, int height = 400)
    {
        PoisonedEvent poisoned;
        std::memset(&poisoned, poison, sizeof poisoned);
        return send(poisoned, action, x, y, width, height);
    }
    intptr_t send(PoisonedEvent& poisoned, int32_t action, int x = 10, int y = 20, int width = 600,
                  int height = 400)
    {
        poisoned.event.action = action;
        poisoned.event.parent = window.hwnd();
        poisoned.event.x = x;
        poisoned.event.y = y;
        poisoned.event.width = width;
        poisoned.event.height = height;
        return callback(&poisoned.event);
    }

    HWND tree() const { return pageTree(window.hwnd()); }
    HWND list() const { return pageList(window.hwnd()); }

    HTREEITEM itemWithText(const std::wstring& text) const { return findTreeItem(tree(), text); }

    // The host-side notification a tree would send, with a chosen parameter.
    LRESULT notifySelection(HWND from, LPARAM param)
    {
        NMTREEVIEWW change = {};
        change.hdr.hwndFrom = from;
        change.hdr.code = TVN_SELCHANGEDW;
        change.itemNew.mask = TVIF_PARAM;
        change.itemNew.lParam = param;
        return sendNotify(window.hwnd(), change.hdr);
    }

    RecordingWindow window;
    ArchPageCallback callback = nullptr;
};

// ---------------------------------------------------------------------------
// The callback and its texts

TEST_F(ArchPage, EveryActionWritesTheTwoTextsAndNothingElse)
{
    for (int32_t action : {0, 1, 2, 3, 4, 5, 6, 7, -1, 1000}) {
        SCOPED_TRACE(action);
        PoisonedEvent poisoned;
        std::memset(&poisoned, poison, sizeof poisoned);
        PoisonedEvent before = poisoned;
        EXPECT_EQ(send(poisoned, action), 0);
        before.event.action = poisoned.event.action;
        before.event.parent = poisoned.event.parent;
        before.event.x = poisoned.event.x;
        before.event.y = poisoned.event.y;
        before.event.width = poisoned.event.width;
        before.event.height = poisoned.event.height;

        const std::wstring name = L"Statusy";
        const std::wstring title = L"Zmiany statusów i opisów";
        ASSERT_EQ(title.size() + 1, 25u);
        std::memcpy(before.event.pageName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        std::memcpy(before.event.pageTitle, title.c_str(), (title.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(std::memcmp(&before, &poisoned, sizeof poisoned), 0)
            << "only the two texts, each with its terminator, are written";
    }
}

TEST_F(ArchPage, OtherActionsLeaveThePageAlone)
{
    for (int32_t action : {0, 3, 4, 7, -1}) {
        SCOPED_TRACE(action);
        standin::clearRecords();
        EXPECT_EQ(send(action), 0);
        EXPECT_TRUE(childWindows(window.hwnd()).empty());
        EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
        EXPECT_TRUE(standin::hostCalls().empty());
    }
    standin::clearRecords();
    EXPECT_EQ(callback(nullptr), 0);
    EXPECT_TRUE(childWindows(window.hwnd()).empty());
    EXPECT_TRUE(standin::hostCalls().empty());
}

// ---------------------------------------------------------------------------
// Create, resize, destroy

TEST_F(ArchPage, CreateMakesBothControlsWithTheirLayoutAndStyles)
{
    ASSERT_EQ(send(1, 10, 20, 600, 400), 0);
    HWND contacts = tree();
    HWND history = list();
    ASSERT_NE(contacts, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(childWindows(window.hwnd()).size(), 2u);

    struct Expected {
        HWND control;
        const wchar_t* name;
        DWORD style;
        RECT rect;
    };
    const Expected controls[] = {
        {contacts, L"ArchDescCntsTree", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS,
         {10, 20, 208, 420}},
        {history, L"ArchDescList", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
         {210, 20, 610, 420}},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(utf8(c.name));
        EXPECT_EQ(windowText(c.control), c.name);
        // The controls add scroll bars of their own as their content needs.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(c.control, GWL_STYLE));
        EXPECT_EQ(style & ~DWORD{WS_HSCROLL | WS_VSCROLL}, c.style);
        const RECT rect = childRect(c.control);
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
        EXPECT_EQ(GetParent(c.control), window.hwnd());
        // The common controls of the program the plug-in runs in.
        EXPECT_EQ(commonControlsOf(c.control).path, loadedCommonControls().path);
    }
    EXPECT_EQ(SendMessageW(history, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x4420);

    struct Column {
        const wchar_t* text;
        int width;
    };
    const Column columns[history_column::count] = {{L"Status", 100}, {L"Opis", 200}, {L"Data", 150}};
    for (int i = 0; i < history_column::count; ++i) {
        SCOPED_TRACE(i);
        wchar_t text[64] = {};
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.pszText = text;
        column.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(history, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(std::wstring(text), columns[i].text);
        EXPECT_EQ(column.cx, columns[i].width);
        EXPECT_EQ(column.iSubItem, i);
    }
    LVCOLUMNW fourth = {};
    fourth.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageW(history, LVM_GETCOLUMNW, history_column::count, reinterpret_cast<LPARAM>(&fourth)));

    auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(contacts, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    // Subclassed, the tree filled, the list empty until a selection.
    EXPECT_NE(window.procedure(), RecordingWindow::ownProcedure());
    EXPECT_EQ(treeTexts(contacts), (std::vector<std::wstring>{L"Aleksandra", L"Bartek"}));
    EXPECT_TRUE(listRows(history).empty());
}

TEST_F(ArchPage, ResizeMovesBothControls)
{
    send(1, 10, 20, 600, 400);
    EXPECT_EQ(send(6, 5, 7, 500, 300), 0);
    RECT rect = childRect(tree());
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.right - rect.left, 198);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    rect = childRect(list());
    EXPECT_EQ(rect.left, 205);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    EXPECT_EQ(treeTexts(tree()).size(), 2u) << "a resize does not refill";
}

TEST_F(ArchPage, DestroyTearsThePageDownAndCreateBuildsItAnew)
{
    // Without a page, a destroy or resize changes nothing.
    for (int32_t action : {2, 5, 6}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(send(action), 0);
        EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
        EXPECT_TRUE(childWindows(window.hwnd()).empty());
    }

    for (int32_t destroyAction : {2, 5}) {
        SCOPED_TRACE(destroyAction);
        send(1);
        HWND contacts = tree();
        HWND history = list();
        ASSERT_TRUE(IsWindow(contacts));
        std::vector<LPARAM> params;
        for (const TreeItem& item : treeItems(contacts))
            params.push_back(item.param);
        std::sort(params.begin(), params.end());
        // Each create starts from an empty list of entries.
        EXPECT_EQ(params, (std::vector<LPARAM>{0, 1}));

        EXPECT_EQ(send(destroyAction), 0);
        EXPECT_FALSE(IsWindow(contacts));
        EXPECT_FALSE(IsWindow(history));
        EXPECT_TRUE(childWindows(window.hwnd()).empty());
        EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());

        EXPECT_EQ(send(destroyAction), 0);
        EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
    }
}

TEST_F(ArchPage, CreateOverAnOpenPageReplacesIt)
{
    send(1);
    HWND firstTree = tree();
    HWND firstList = list();
    send(1, 0, 0, 700, 500);
    EXPECT_FALSE(IsWindow(firstTree));
    EXPECT_FALSE(IsWindow(firstList));
    ASSERT_EQ(childWindows(window.hwnd()).size(), 2u);
    EXPECT_EQ(childRect(list()).right, 700);

    // The second fill appends: its items lead to the new entries.
    std::vector<LPARAM> params;
    for (const TreeItem& item : treeItems(tree()))
        params.push_back(item.param);
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<LPARAM>{2, 3}));

    // One pass through the page procedure, then the window's own.
    window.messages.clear();
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 1, 2, 3), passedOnResult);
    EXPECT_EQ(window.messages.size(), 1u);
    send(2);
    EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
    EXPECT_TRUE(childWindows(window.hwnd()).empty());
}

// ---------------------------------------------------------------------------
// Routing

TEST_F(ArchPage, HandledNotificationsStopAtThePageAndTheRestPassOnUnchanged)
{
    send(1);
    HWND contacts = tree();
    HWND history = list();
    HWND stranger = window.hwnd();   // any other sender
    MessageSpy spy(window);
    window.messages.clear();
    std::vector<ExpectedMessage> expected;

    struct Notification {
        const char* name;
        HWND from;
        UINT code;
        bool handled;
    };
    const Notification notifications[] = {
        {"right click on the tree", contacts, NM_RCLICK, true},
        {"right click from elsewhere", stranger, NM_RCLICK, true},
        {"click on the list", history, NM_CLICK, false},
        {"double click on the list", history, NM_DBLCLK, false},
        {"selection changing", contacts, TVN_SELCHANGINGW, false},
        {"ANSI selection changed", contacts, TVN_SELCHANGEDA, false},
        {"ANSI info tip", history, LVN_GETINFOTIPA, false},
        {"item changed", history, LVN_ITEMCHANGED, false},
        {"key down on the tree", contacts, TVN_KEYDOWN, false},
        {"custom draw", history, NM_CUSTOMDRAW, false},
        {"selection changed from another tree", stranger, TVN_SELCHANGEDW, true},
        {"info tip from another list", stranger, LVN_GETINFOTIPW, true},
    };
    for (const Notification& n : notifications) {
        SCOPED_TRACE(n.name);
        // A record large enough for any of the codes, its parameter naming
        // no entry and its tip buffer empty.
        union {
            NMHDR header;
            NMTREEVIEWW tree;
            NMLVGETINFOTIPW tip;
            uint8_t bytes[512];
        } record = {};
        wchar_t tipText[32] = {};
        record.header.hwndFrom = n.from;
        record.header.code = n.code;
        if (n.code == TVN_SELCHANGEDW)
            record.tree.itemNew.lParam = -1;
        if (n.code == LVN_GETINFOTIPW) {
            record.tip.pszText = tipText;
            record.tip.cchTextMax = 32;
        }
        const LRESULT result = sendNotify(window.hwnd(), record.header);
        expected.push_back({WM_NOTIFY, n.code, n.handled ? Routing::handled : Routing::passedOn});

        // Handled: answered 0 and never passed on. Otherwise the window's
        // own answer, and the message reached it unchanged.
        EXPECT_EQ(result, n.handled ? 0 : passedOnResult);
        if (!n.handled) {
            ASSERT_FALSE(window.messages.empty());
            const RecordedMessage& passed = window.messages.back();
            EXPECT_EQ(passed.message, UINT(WM_NOTIFY));
            EXPECT_EQ(passed.wParam, testNotifyId);
            EXPECT_EQ(passed.lParam, reinterpret_cast<LPARAM>(&record));
            EXPECT_EQ(passed.notifyCode, n.code);
            EXPECT_EQ(passed.notifyFrom, n.from);
        }
        // Only the list's own right click shows the menu.
        EXPECT_EQ(window.enterIdleCount, 0);
    }
    EXPECT_TRUE(sequenceMatches(spy.sequence(), expected));
}

TEST_F(ArchPage, CommandsOtherThanCopyAndOtherMessagesPassOnUnchanged)
{
    send(1);
    MessageSpy spy(window);
    window.messages.clear();
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Message passed[] = {
        {WM_COMMAND, 40001, 0},
        {WM_COMMAND, 40003, 0x1234},
        {WM_COMMAND, MAKEWPARAM(1, 40002), 0},   // 40002 in the high word only
        {WM_APP, 0, 0},
        {WM_APP + 7, 0x1122334455667788u, -5},
    };
    for (const Message& m : passed) {
        SCOPED_TRACE(m.wParam);
        EXPECT_EQ(SendMessageW(window.hwnd(), m.message, m.wParam, m.lParam), passedOnResult);
        ASSERT_FALSE(window.messages.empty());
        EXPECT_EQ(window.messages.back().message, m.message);
        EXPECT_EQ(window.messages.back().wParam, m.wParam);
        EXPECT_EQ(window.messages.back().lParam, m.lParam);
    }
    std::vector<ExpectedMessage> expected;
    for (const Message& m : passed)
        expected.push_back({m.message, 0, Routing::passedOn});
    EXPECT_TRUE(sequenceMatches(spy.sequence(), expected));
}

TEST_F(ArchPage, TreeSelectionShowsTheContactsHistory)
{
    ScopedTimeZone zone("CET-1");
    send(1);
    MessageSpy spy(window);
    ASSERT_TRUE(SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET,
                             reinterpret_cast<LPARAM>(itemWithText(L"Bartek"))));
    EXPECT_EQ(listRows(list()),
              (std::vector<std::vector<std::wstring>>{
                  {L"Zaraz wracam", L"Zaraz wracam, idę po kawę", L"17:00:00 17.12.2025"},
                  {L"Dostępny", L"pierwszy", L"15:00:00 17.12.2025"}}));
    // The tree's "changing" reaches the host's procedure; "changed" is the
    // page's, and while it is handled the list tells of its new rows.
    // (Windows' version 6 tree adds notifications of its items' states.)
    const std::vector<ExpectedMessage> selection = {
        {WM_NOTIFY, TVN_SELCHANGINGW, Routing::passedOn},
        {WM_NOTIFY, TVN_SELCHANGEDW, Routing::handled},
        {WM_NOTIFY, LVN_DELETEALLITEMS, Routing::passedOn},
        {WM_NOTIFY, LVN_INSERTITEM, Routing::passedOn},
        {WM_NOTIFY, LVN_INSERTITEM, Routing::passedOn},
    };
    EXPECT_TRUE(sequenceMatches(onlyCodes(spy.sequence(), {TVN_SELCHANGINGW, TVN_SELCHANGEDW,
                                                           LVN_DELETEALLITEMS, LVN_INSERTITEM}),
                                selection));

    // Parameters that name no entry leave the list as it is.
    for (LPARAM param : {LPARAM{-1}, LPARAM{2}, LPARAM{99}}) {
        SCOPED_TRACE(param);
        EXPECT_EQ(notifySelection(tree(), param), 0);
        EXPECT_EQ(listRows(list()).size(), 2u);
    }
    ASSERT_TRUE(SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET,
                             reinterpret_cast<LPARAM>(itemWithText(L"Aleksandra"))));
    EXPECT_EQ(listColumn(list(), history_column::description), std::vector<std::wstring>{L"Piszę pracę"});
}

TEST_F(ArchPage, InfoTipAndCopyGoThroughThePageWindow)
{
    ClipboardLock clipboard;
    ASSERT_TRUE(setClipboardText(L"before"));
    send(1);
    SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(itemWithText(L"Bartek")));

    MessageSpy spy(window);
    wchar_t tipText[64];
    std::fill(std::begin(tipText), std::end(tipText), L'#');
    EXPECT_EQ(notifyInfoTip(window.hwnd(), list(), 0, tipText, 10), 0);
    EXPECT_EQ(std::wstring(tipText), L"Zaraz wra");
    EXPECT_EQ(tipText[10], L'#');

    SendMessageW(list(), LVM_SETSELECTIONMARK, 0, 1);
    for (WPARAM wParam :
         {WPARAM{40002}, WPARAM(MAKEWPARAM(40002, 1)), WPARAM(MAKEWPARAM(40002, 0xffff))}) {
        SCOPED_TRACE(wParam);
        ASSERT_TRUE(setClipboardText(L"before"));
        EXPECT_EQ(SendMessageW(window.hwnd(), WM_COMMAND, wParam, 0x4321), 0);
        EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"pierwszy") + L'\0');
        EXPECT_EQ(GetClipboardOwner(), window.hwnd()) << "the page's parent window";
    }
    EXPECT_TRUE(sequenceMatches(onlyCodes(spy.sequence(), {LVN_GETINFOTIPW}),
                                {{WM_NOTIFY, LVN_GETINFOTIPW, Routing::handled},
                                 {WM_COMMAND, 0, Routing::handled},
                                 {WM_COMMAND, 0, Routing::handled},
                                 {WM_COMMAND, 0, Routing::handled}}));
}

// A host page window of an ANSI class (RegisterClassA), as some hosts
// have. Controls ask their parent for the notification format when they
// are created; DefWindowProcA answers ANSI. Its procedure keeps the code of
// every WM_NOTIFY that reaches it.
class AnsiPageWindow {
public:
    AnsiPageWindow()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);   // fails harmlessly when already registered
        window = CreateWindowExA(0, className, "ANSI", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&notifyCodes));
    }
    ~AnsiPageWindow() { DestroyWindow(window); }
    AnsiPageWindow(const AnsiPageWindow&) = delete;
    AnsiPageWindow& operator=(const AnsiPageWindow&) = delete;

    HWND hwnd() const { return window; }
    bool received(UINT code) const
    {
        return std::find(notifyCodes.begin(), notifyCodes.end(), code) != notifyCodes.end();
    }

private:
    static constexpr const char* className = "presenceTrailTestAnsiPage";
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* codes =
            reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_NOTIFY && lParam && codes)
            codes->push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND window = nullptr;
    std::vector<UINT> notifyCodes;
};

TEST_F(ArchPage, ControlsOfAnAnsiHostWindowNotifyInUnicode)
{
    AnsiPageWindow host;
    ASSERT_FALSE(IsWindowUnicode(host.hwnd()));
    ASSERT_EQ(SendMessageA(host.hwnd(), WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_ANSI);
    sendPageAction(callback, host.hwnd(), archPageActions::create);
    HWND contacts = pageTree(host.hwnd());
    HWND history = pageList(host.hwnd());
    ASSERT_NE(contacts, nullptr);
    ASSERT_NE(history, nullptr);

    // The tree's own selection reaches the page as TVN_SELCHANGEDW.
    HTREEITEM bartek = nullptr;
    for (const TreeItem& item : treeItems(contacts)) {
        if (item.text == L"Bartek")
            bartek = item.handle;
    }
    ASSERT_TRUE(
        SendMessageW(contacts, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bartek)));
    EXPECT_EQ(listColumn(history, history_column::description),
              (std::vector<std::wstring>{L"Zaraz wracam, idę po kawę", L"pierwszy"}));
    EXPECT_TRUE(host.received(TVN_SELCHANGINGW)) << "passed on, in Unicode";
    EXPECT_FALSE(host.received(TVN_SELCHANGINGA));
    EXPECT_FALSE(host.received(TVN_SELCHANGEDA));
    EXPECT_FALSE(host.received(TVN_SELCHANGEDW)) << "handled by the page";

    // The list asks for an item's text in Unicode too (LVN_GETDISPINFOW),
    // which is how its info tip would come. Wine's list view never asks for
    // an info tip on its own, so the tip itself is sent as the list would.
    LVITEMW callbackItem = {};
    callbackItem.mask = LVIF_TEXT;
    callbackItem.iItem = 2;
    callbackItem.pszText = LPSTR_TEXTCALLBACKW;
    ASSERT_EQ(SendMessageW(history, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&callbackItem)),
              2);
    listText(history, 2, history_column::status);
    EXPECT_TRUE(host.received(LVN_GETDISPINFOW));
    EXPECT_FALSE(host.received(LVN_GETDISPINFOA));

    wchar_t tipText[64] = {};
    EXPECT_EQ(notifyInfoTip(host.hwnd(), history, 1, tipText, 64), 0);
    EXPECT_EQ(std::wstring(tipText), L"pierwszy");
    EXPECT_FALSE(host.received(LVN_GETINFOTIPW)) << "handled by the page";

    sendPageAction(callback, host.hwnd(), archPageActions::destroy);
    EXPECT_TRUE(childWindows(host.hwnd()).empty());
}

// Closes the menu as soon as it waits for input, and remembers its window.
void closeMenuWhenIdle(HWND, WPARAM wParam, LPARAM)
{
    if (wParam == MSGF_MENU)
        EndMenu();
}

TEST_F(ArchPage, RightClickOnTheListShowsTheCopyMenu)
{
    send(1);
    window.onEnterIdle = closeMenuWhenIdle;
    MessageSpy spy(window);
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = list();
    click.hdr.code = NM_RCLICK;
    {
        Watchdog watchdog(std::chrono::seconds(20), "the history list's popup menu");
        EXPECT_EQ(sendNotify(window.hwnd(), click.hdr), 0);
    }
    EXPECT_GE(window.enterIdleCount, 1);
    ASSERT_EQ(window.initMenuPopups.size(), 1u);
    HMENU popup = window.initMenuPopups[0];
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), 40002u);
    wchar_t text[32] = {};
    GetMenuStringW(popup, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&Kopiuj");
    EXPECT_TRUE(sequenceMatches(spy.sequence(), {{WM_NOTIFY, NM_RCLICK, Routing::handled}}));
}

// Chooses the menu's first item with the keyboard, once.
void chooseFirstItemWhenIdle(HWND, WPARAM wParam, LPARAM menuWindow)
{
    static HWND chosenIn = nullptr;
    if (wParam != MSGF_MENU || chosenIn == reinterpret_cast<HWND>(menuWindow))
        return;
    chosenIn = reinterpret_cast<HWND>(menuWindow);
    PostMessageW(chosenIn, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(chosenIn, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(ArchPage, ChoosingKopiujCopiesTheMarkedDescription)
{
    ClipboardLock clipboard;
    ASSERT_TRUE(setClipboardText(L"before"));
    send(1);
    SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(itemWithText(L"Bartek")));
    SendMessageW(list(), LVM_SETSELECTIONMARK, 0, 0);
    window.onEnterIdle = chooseFirstItemWhenIdle;
    MessageSpy spy(window);
    NMHDR click = {};
    click.hwndFrom = list();
    click.code = NM_RCLICK;
    {
        Watchdog watchdog(std::chrono::seconds(20), "the history list's popup menu");
        EXPECT_EQ(sendNotify(window.hwnd(), click), 0);
        // The chosen command arrives as a posted WM_COMMAND.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"Zaraz wracam, idę po kawę") + L'\0');
    // The command arrives once the menu is closed, after the click.
    EXPECT_TRUE(sequenceMatches(
        spy.sequence(),
        {{WM_NOTIFY, NM_RCLICK, Routing::handled}, {WM_COMMAND, 0, Routing::handled}}));
}

// ---------------------------------------------------------------------------
// A host that runs the page's actions from inside its own services (a modal
// loop, a message sent from another thread): the fill and the selection
// stop with the page they were working for, and a page opened meanwhile
// keeps only what its own fill gave it.

// Acts as the host once, inside the first call to service.
void actInsideFirstCall(const std::wstring& service, std::function<void()> act)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(act));
    standin::setServiceObserver([service, pending](const standin::HostCall& call) {
        if (call.service != service || !*pending)
            return;
        const std::function<void()> once = std::move(*pending);
        *pending = nullptr;
        once();
    });
}

size_t callCount(const std::wstring& service)
{
    const std::vector<std::wstring> services = standin::calledServices();
    return static_cast<size_t>(std::count(services.begin(), services.end(), service));
}

std::vector<LPARAM> sortedParams(HWND tree)
{
    std::vector<LPARAM> params;
    for (const TreeItem& item : treeItems(tree))
        params.push_back(item.param);
    std::sort(params.begin(), params.end());
    return params;
}

TEST_F(ArchPage, SelectionOfAPageClosedFromInsideTheHostStopsThere)
{
    // Enough contacts that the entries' storage goes back to the system
    // when the destroy action frees it.
    std::vector<TableRow> many;
    for (int i = 0; i < 2100; ++i)
        many.push_back(tableRow(L"k" + std::to_wstring(100000 + i), L"GG", "1", "1", L"opis", "1765980000"));
    insertArchiveRows(database, many);
    send(1);
    HWND contacts = tree();
    ASSERT_EQ(treeItems(contacts).size(), 2102u);

    standin::clearRecords();
    actInsideFirstCall(L"WTW/Info/GetProfileDir", [this] { send(2); });
    EXPECT_EQ(notifySelection(contacts, 2101), 0);
    EXPECT_TRUE(childWindows(window.hwnd()).empty());
    EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
    EXPECT_EQ(standin::calledServices(), std::vector<std::wstring>{L"WTW/Info/GetProfileDir"});
}

TEST_F(ArchPage, FillOfAPageOpenedAnewFromInsideFndContactStopsThere)
{
    // The host opens the page again while the first fill asks about its
    // first contact.
    actInsideFirstCall(L"WTW/CTL/FndContact", [this] { send(1, 0, 0, 700, 500); });
    send(1);
    ASSERT_EQ(childWindows(window.hwnd()).size(), 2u);
    EXPECT_EQ(childRect(list()).right, 700) << "the page opened from inside the host's call";
    EXPECT_EQ(treeTexts(tree()), (std::vector<std::wstring>{L"Aleksandra", L"Bartek"}))
        << "each contact once";
    EXPECT_EQ(sortedParams(tree()), (std::vector<LPARAM>{0, 1}));
    // The first fill asked about its first contact and no more.
    EXPECT_EQ(callCount(L"WTW/CTL/FndContact"), 3u);
    EXPECT_EQ(callCount(L"WTW/CTL/GetContact"), 2u);
}

TEST_F(ArchPage, ContactChosenFromInsideASelectionKeepsTheListToItself)
{
    send(1);
    HWND contacts = tree();
    // While the first selection asks for the profile directory, the user
    // chooses another contact in the host's message loop.
    actInsideFirstCall(L"WTW/Info/GetProfileDir",
                       [this, contacts] { notifySelection(contacts, 1); });
    EXPECT_EQ(notifySelection(contacts, 0), 0);
    EXPECT_EQ(listColumn(list(), history_column::description), std::vector<std::wstring>{L"Piszę pracę"})
        << "the rows of the contact chosen last, and only those";
}

TEST_F(ArchPage, PageClosedOrOpenedAnewFromInsideTheProfileDirectoryCall)
{
    struct Case {
        const char* name;
        bool duringSelection;   // else while the page is created and filled
        bool reopen;            // the host opens the page again at once
    };
    const Case cases[] = {
        {"fill, page closed", false, false},
        {"fill, page closed and opened again", false, true},
        {"selection, page closed", true, false},
        {"selection, page closed and opened again", true, true},
    };
    // The recorder keeps a change of a contact without an id under the
    // empty id: a selection that lost its contact must not show these.
    insertArchiveRows(database, {tableRow(L"", L"GG", "1", "2", L"bez numeru", "1765990000")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(2);
        if (c.duringSelection)
            send(1);
        HWND contacts = tree();
        const bool reopen = c.reopen;
        standin::clearRecords();
        actInsideFirstCall(L"WTW/Info/GetProfileDir", [this, reopen] {
            send(2);
            if (reopen)
                send(1);
        });
        if (c.duringSelection)
            EXPECT_EQ(notifySelection(contacts, 1), 0);
        else
            send(1);
        standin::setServiceObserver(nullptr);

        if (!reopen) {
            EXPECT_TRUE(childWindows(window.hwnd()).empty());
            EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
            // Nothing of the stopped work is left for the next page.
            send(1);
        }
        ASSERT_EQ(childWindows(window.hwnd()).size(), 2u);
        EXPECT_EQ(treeTexts(tree()),
                  (std::vector<std::wstring>{L"", L"Aleksandra", L"Bartek"}));
        EXPECT_EQ(sortedParams(tree()), (std::vector<LPARAM>{0, 1, 2}));
        EXPECT_TRUE(listRows(list()).empty()) << "no contact was chosen on this page";
    }
}

// ---------------------------------------------------------------------------
// A page over a broken archive

TEST_F(ArchPage, MissingTableOrDatabaseLeavesAnEmptyTree)
{
    execSql(database, "DROP TABLE wtw_desc");
    standin::clearRecords();
    send(1);
    EXPECT_TRUE(treeItems(tree()).empty());
    EXPECT_EQ(standin::logMessages(),
              std::vector<std::wstring>{L"sqlite3_exec error 1 no such table: wtw_desc"});
    send(2);

    standin::clearRecords();
    standin::setProfileDirectory(profile + L"gone\\");
    send(1);
    ASSERT_NE(tree(), nullptr);
    EXPECT_TRUE(treeItems(tree()).empty());
    EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{L"sqlite3_open error 14"});
    const std::vector<standin::LogLine> lines = standin::logLines();
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].tag, L"arch");
}

// The archive locked by another connection for longer than the page's
// query waits: the failure is logged with SQLite's text, and the tree,
// rather than staying empty, says why in its only item, which leads to no
// contact. Opened again once the lock is gone, the page lists the contacts.
TEST_F(ArchPage, ArchiveBusyPastTheTimeOutIsSaidInTheTree)
{
    sqlite3* holder = openDatabase(database);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    standin::clearRecords();
    send(1);
    const std::vector<TreeItem> items = treeItems(tree());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, L"Archiwum jest zajęte – otwórz stronę ponownie");
    EXPECT_EQ(items[0].param, LPARAM{-1});
    EXPECT_EQ(items[0].image, I_IMAGENONE);
    EXPECT_EQ(items[0].selectedImage, I_IMAGENONE);
    EXPECT_EQ(standin::logMessages(),
              std::vector<std::wstring>{L"sqlite3_exec error 5 database is locked"});

    // Choosing it shows nothing and asks nothing of the host.
    standin::clearRecords();
    SendMessageW(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0].handle));
    EXPECT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_TRUE(standin::hostCalls().empty());

    EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    closeDatabase(holder);
    send(2);
    standin::clearRecords();
    send(1);
    EXPECT_EQ(treeTexts(tree()), (std::vector<std::wstring>{L"Aleksandra", L"Bartek"}));
    EXPECT_TRUE(standin::logMessages().empty());
}

// ---------------------------------------------------------------------------
// Resources and the load and unload sequences

// The pixels of bitmap resource id, top row first, as 0xRRGGBB.
std::vector<uint32_t> resourcePixels(HMODULE module, int id, BITMAPINFOHEADER& header)
{
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(2) /* RT_BITMAP */, MAKEINTRESOURCEW(id),
                                  MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT));
    if (!found)
        return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    std::memcpy(&header, data, sizeof header);
    std::vector<uint32_t> pixels;
    const uint8_t* bits = data + header.biSize;
    for (int row = 15; row >= 0; --row) {
        for (int column = 0; column < 16; ++column) {
            const uint8_t* p = bits + (row * 16 + column) * 4;
            pixels.push_back(uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 |
                             p[0]);
        }
    }
    return pixels;
}

// Image index of the list, as 0xRRGGBB, top row first.
std::vector<uint32_t> imagePixels(HIMAGELIST images, int index)
{
    IMAGEINFO info = {};
    if (!ImageList_GetImageInfo(images, index, &info))
        return {};
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmImage, 0, 0, nullptr, &format, DIB_RGB_COLORS);
    const int width = format.bmiHeader.biWidth;
    const int height = std::abs(format.bmiHeader.biHeight);
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    format.bmiHeader.biHeight = -height;   // top row first
    std::vector<uint32_t> all(static_cast<size_t>(width) * height);
    GetDIBits(dc, info.hbmImage, 0, height, all.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    std::vector<uint32_t> pixels;
    for (int y = info.rcImage.top; y < info.rcImage.bottom; ++y) {
        for (int x = info.rcImage.left; x < info.rcImage.right; ++x)
            pixels.push_back(all[static_cast<size_t>(y) * width + x] & 0xffffff);
    }
    return pixels;
}

TEST_F(ArchPage, NetworkImagesAreTheFourBitmapsInOrder)
{
    send(1);
    auto images =
        reinterpret_cast<HIMAGELIST>(SendMessageW(tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    ASSERT_NE(images, nullptr);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        BITMAPINFOHEADER header = {};
        std::vector<uint32_t> bitmap = resourcePixels(plugin.module(), 105 + index, header);
        ASSERT_EQ(bitmap.size(), 256u);
        EXPECT_EQ(header.biWidth, 16);
        EXPECT_EQ(header.biHeight, 16);
        EXPECT_EQ(header.biBitCount, 32);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        for (uint32_t& pixel : bitmap) {
            ASSERT_EQ(pixel >> 24, 0u) << "alpha byte";
            pixel &= 0xffffff;
        }
        EXPECT_EQ(bitmap[0], 0xffffffu) << "white background";
        const uint32_t centre = bitmap[8 * 16 + 8];
        const uint32_t red = centre >> 16, green = (centre >> 8) & 0xff, blue = centre & 0xff;
        EXPECT_TRUE(green > red + 60 && green > blue + 60) << std::hex << centre << " is green";
        EXPECT_EQ(imagePixels(images, index), bitmap);
    }
}

TEST_F(ArchPage, MenuResourceHoldsOnlyTheCopyItem)
{
    HMENU menu = LoadMenuW(plugin.module(), MAKEINTRESOURCEW(109));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    wchar_t text[32] = {};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Edit");
    HMENU popup = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), 40002u);
    DestroyMenu(menu);
    EXPECT_NE(FindResourceExW(plugin.module(), MAKEINTRESOURCEW(4) /* RT_MENU */,
                              MAKEINTRESOURCEW(109), MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT)),
              nullptr);
}

TEST(ArchPageVersion, FilePropertiesNameTheProduct)
{
    const std::wstring path = pluginPath();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 1200u);
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT units = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041504b0\\") + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &units))
            return std::wstring(L"<missing>");
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"presenceTrail");
    EXPECT_EQ(text(L"FileDescription"), L"Zapisywanie zmian statusu i opisu do archiwum");
    EXPECT_EQ(text(L"FileVersion"), L"2.0.0.1200");
}

// The page as a host sees it across load and unload, with the host opening
// the page the moment it is registered and checking, when asked to remove
// it, that the resources are gone.
class PageLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::resetHost();
        profile = makeTempFolder(L"lifecycle");
        createArchive(profile);
        standin::setProfileDirectory(profile);
        ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
    }
    void TearDown() override
    {
        standin::setServiceObserver(nullptr);
        plugin.free();
        standin::resetHost();
    }

    standin::LoadedPlugin plugin;
    std::wstring profile;
    RecordingWindow window;
};

// The image lists the plug-in destroys, seen through its import of
// ImageList_Destroy, so that a released list's handle is never used again;
// and whether the tree a test watches was still there to draw from it.
std::vector<HIMAGELIST> destroyedImageLists;
HWND watchedTree = nullptr;
bool watchedTreeOutlivedAList = false;
BOOL(WINAPI* realImageListDestroy)(HIMAGELIST) = nullptr;
BOOL WINAPI recordImageListDestroy(HIMAGELIST images)
{
    destroyedImageLists.push_back(images);
    if (watchedTree && IsWindow(watchedTree))
        watchedTreeOutlivedAList = true;
    return realImageListDestroy(images);
}

// Records the plug-in's ImageList_Destroy calls for the scope.
class ImageListDestroyRecorder {
public:
    explicit ImageListDestroyRecorder(HMODULE plugin)
        : hook(plugin, "COMCTL32.dll", "ImageList_Destroy",
               reinterpret_cast<void*>(&recordImageListDestroy))
    {
        realImageListDestroy = reinterpret_cast<BOOL(WINAPI*)(HIMAGELIST)>(hook.original());
        destroyedImageLists.clear();
        watchedTree = nullptr;
        watchedTreeOutlivedAList = false;
    }
    bool installed() const { return hook.installed(); }

private:
    ImportHook hook;
};

TEST_F(PageLifecycle, LoadAndUnloadRunInFullOrder)
{
    ImageListDestroyRecorder destroys(plugin.module());
    ASSERT_TRUE(destroys.installed());

    struct Seen {
        int imagesAtRegistration = -1;
        HIMAGELIST images = nullptr;
        std::vector<HIMAGELIST> destroyedAtRemoval;
        size_t hooksAtRemoval = 99;
    } seen;
    HWND page = window.hwnd();
    standin::setServiceObserver([&seen, page](const standin::HostCall& call) {
        if (call.service == L"WTW/AddArchPage") {
            sendPageAction(standin::archPageCallback(), page, archPageActions::create);
            HWND tree = pageTree(page);
            seen.images =
                reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
            seen.imagesAtRegistration = ImageList_GetImageCount(seen.images);
            sendPageAction(standin::archPageCallback(), page, archPageActions::destroy);
        } else if (call.service == L"WTW/RemoveArchPages") {
            seen.destroyedAtRemoval = destroyedImageLists;
            seen.hooksAtRemoval = standin::hookedHandlerCount();
        }
    });

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        standin::clearRecords();
        ASSERT_EQ(plugin->pluginLoad(0, standin::hostTable()), 0);
        std::vector<standin::HostCall> calls = standin::hostCalls();
        ASSERT_EQ(standin::calledServices(),
                  (std::vector<std::wstring>{L"WTW/AddArchPage", L"WTW/Info/GetProfileDir",
                                             L"hookEvent"}))
            << "the page is registered, opened by the host (its tree asks for the archive), "
               "and only then is the event hooked";
        const standin::HostCall& add = calls[0];
        EXPECT_EQ(add.wParam, reinterpret_cast<WPARAM>(plugin.module()));
        ASSERT_EQ(add.record.size(), 80u);
        EXPECT_EQ(readAt<uint32_t>(add.record, 0), 80u);
        EXPECT_TRUE(allZero(add.record, 4, 8));
        EXPECT_TRUE(allZero(add.record, 16, 24));
        EXPECT_TRUE(allZero(add.record, 32, 56));
        EXPECT_NE(readAt<uint64_t>(add.record, 56), 0u) << "the page callback";
        EXPECT_TRUE(allZero(add.record, 64, 80));
        EXPECT_EQ(add.texts,
                  (std::vector<std::wstring>{L"WTW/ArchPage/presenceTrail", L"Statusy"}));
        EXPECT_EQ(seen.imagesAtRegistration, 4) << "the image list is complete before registration";
        EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());

        standin::clearRecords();
        destroyedImageLists.clear();
        ASSERT_EQ(plugin->pluginUnload(0), 0);
        calls = standin::hostCalls();
        ASSERT_EQ(standin::calledServices(),
                  (std::vector<std::wstring>{L"unhookEvent", L"WTW/RemoveArchPages"}));
        const standin::HostCall& remove = calls[1];
        EXPECT_EQ(remove.wParam, reinterpret_cast<WPARAM>(plugin.module()));
        ASSERT_EQ(remove.record.size(), 80u);
        EXPECT_EQ(readAt<uint32_t>(remove.record, 0), 80u);
        EXPECT_TRUE(allZero(remove.record, 4, 8));
        EXPECT_NE(readAt<uint64_t>(remove.record, 8), 0u);
        EXPECT_TRUE(allZero(remove.record, 16, 80)) << "no name and no callback in the removal";
        EXPECT_EQ(remove.texts[0], L"WTW/ArchPage/presenceTrail");
        EXPECT_EQ(seen.hooksAtRemoval, 0u);
        EXPECT_EQ(seen.destroyedAtRemoval, std::vector<HIMAGELIST>{seen.images})
            << "the tree's image list, released once and before the removal";
        EXPECT_EQ(destroyedImageLists, std::vector<HIMAGELIST>{seen.images});
        EXPECT_EQ(standin::archPageCallback(), nullptr);
    }
}

// A host may unload the plug-in without closing its page first. The page
// window must not keep a procedure in a module that is about to go.
TEST_F(PageLifecycle, UnloadWithThePageOpenClosesItFirst)
{
    plugin->pluginLoad(0, standin::hostTable());
    ArchPageCallback callback = standin::archPageCallback();
    sendPageAction(callback, window.hwnd(), archPageActions::create);
    HWND tree = pageTree(window.hwnd());
    HWND list = pageList(window.hwnd());
    ASSERT_TRUE(IsWindow(tree));
    ASSERT_TRUE(IsWindow(list));
    ASSERT_NE(window.procedure(), RecordingWindow::ownProcedure());
    // Gone before the module is freed: it restores the module's table.
    std::optional<ImageListDestroyRecorder> destroys;
    destroys.emplace(plugin.module());
    ASSERT_TRUE(destroys->installed());
    watchedTree = tree;

    // By the time the host is asked to remove the page, the page is closed.
    struct AtRemoval {
        bool seen = false;
        bool ownProcedure = false;
        bool controlsGone = false;
    } atRemoval;
    standin::setServiceObserver([&](const standin::HostCall& call) {
        if (call.service != L"WTW/RemoveArchPages")
            return;
        atRemoval.seen = true;
        atRemoval.ownProcedure = window.procedure() == RecordingWindow::ownProcedure();
        atRemoval.controlsGone = !IsWindow(tree) && !IsWindow(list) &&
                                 GetWindow(window.hwnd(), GW_CHILD) == nullptr;
    });
    standin::clearRecords();
    ASSERT_EQ(plugin->pluginUnload(0), 0);
    EXPECT_EQ(standin::calledServices(),
              (std::vector<std::wstring>{L"unhookEvent", L"WTW/RemoveArchPages"}));
    EXPECT_TRUE(atRemoval.seen);
    EXPECT_TRUE(atRemoval.ownProcedure);
    EXPECT_TRUE(atRemoval.controlsGone);
    EXPECT_EQ(destroyedImageLists.size(), 1u);
    EXPECT_FALSE(watchedTreeOutlivedAList) << "the tree goes before its image list";
    destroys.reset();

    // A destroy the host sends afterwards finds nothing to do.
    standin::setServiceObserver(nullptr);
    standin::clearRecords();
    EXPECT_EQ(sendPageAction(callback, window.hwnd(), archPageActions::destroy), 0);
    EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
    EXPECT_TRUE(standin::hostCalls().empty());

    // With the module gone, the window's own procedure answers everything.
    plugin.free();
    window.messages.clear();
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 3, 1, 2), passedOnResult);
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_COMMAND, 40002, 0), passedOnResult);
    NMHDR selection = {};
    selection.code = TVN_SELCHANGEDW;
    EXPECT_EQ(sendNotify(window.hwnd(), selection), passedOnResult);
    ASSERT_EQ(window.messages.size(), 3u);
    EXPECT_EQ(window.messages[2].notifyCode, UINT(TVN_SELCHANGEDW));
}

// A procedure of someone else's put over the page's, as a host or another
// plug-in may do to the shared archive window: it records each message it
// gets, with how many had reached the window's own procedure before and
// after it passed the message on, and goes as such a subclasser goes, by
// writing back the procedure it replaced.
struct LaterSubclass {
    struct Call {
        UINT message;
        size_t ownBefore;
        size_t ownAfter;
    };
    RecordingWindow* window = nullptr;
    WNDPROC replaced = nullptr;
    std::vector<Call> calls;

    static LaterSubclass* active;
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        LaterSubclass* self = active;
        if (!self || !self->replaced)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        const WNDPROC next = self->replaced;
        const bool recorded = message >= WM_APP || message == WM_NOTIFY;
        if (recorded)
            self->calls.push_back({message, self->window->messages.size(), 0});
        const size_t index = self->calls.size() - 1;
        const LRESULT result = CallWindowProcW(next, hwnd, message, wParam, lParam);
        if (recorded)
            self->calls[index].ownAfter = self->window->messages.size();
        return result;
    }
    void install(RecordingWindow& on)
    {
        window = &on;
        active = this;
        replaced = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            on.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
    }
    void leave() { SetWindowLongPtrW(window->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced)); }
    ~LaterSubclass() { active = nullptr; }
};
LaterSubclass* LaterSubclass::active = nullptr;

// Whether the module that holds address is still module, without taking
// a reference.
bool stillLoaded(HMODULE module, const void* address)
{
    HMODULE found = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &found) &&
           found == module;
}

// Pumps this thread's messages until the module holding address has left
// the process; false when it is still there after five seconds.
bool pumpUntilUnloaded(HMODULE module, const void* address)
{
    const ULONGLONG end = GetTickCount64() + 5000;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (!stillLoaded(module, address))
            return true;
        Sleep(1);
    }
    return false;
}

// Sends a WM_APP message and a selection that the page would handle and
// expects both to go through the later procedure to the window's own, in
// that order, unchanged and answered by the window's own procedure.
void expectPassedThrough(RecordingWindow& window, LaterSubclass& later)
{
    later.calls.clear();
    window.messages.clear();
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 4, 5, 6), passedOnResult);
    NMHDR selection = {};
    selection.code = TVN_SELCHANGEDW;
    EXPECT_EQ(sendNotify(window.hwnd(), selection), passedOnResult);
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.messages[0].wParam, WPARAM{5});
    EXPECT_EQ(window.messages[0].lParam, LPARAM{6});
    EXPECT_EQ(window.messages[1].notifyCode, UINT(TVN_SELCHANGEDW));
    ASSERT_EQ(later.calls.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(later.calls[i].ownBefore, i) << "the later procedure comes first";
        EXPECT_EQ(later.calls[i].ownAfter, i + 1) << "and the window's own after it, once";
    }
}

// The page closed, by its destroy action or by the unload, under a
// procedure put over it later: that procedure stays in the chain and the
// page's passes everything on, its module kept in the process past the
// host's FreeLibrary; when the later one goes, or the window, the page's
// procedure goes too, and the module with it.
TEST_F(PageLifecycle, ProcedurePutOverThePageKeepsItsPlacePastUnload)
{
    struct Case {
        const char* name;
        bool destroyBeforeUnload;
        bool windowDestroyed;   // the pass-through ends with the window, not on top
    };
    const Case cases[] = {
        {"destroyed, then unloaded; the later procedure goes", true, false},
        {"unloaded with the page open; the later procedure goes", false, false},
        {"destroyed, then unloaded; the window goes", true, true},
        {"unloaded with the page open; the window goes", false, true},
    };
    plugin.free();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
        const HMODULE module = plugin.module();
        plugin->pluginLoad(0, standin::hostTable());
        std::optional<RecordingWindow> host;
        host.emplace();
        ArchPageCallback callback = standin::archPageCallback();
        sendPageAction(callback, host->hwnd(), archPageActions::create);
        const WNDPROC pageProcedure = host->procedure();
        ASSERT_NE(pageProcedure, RecordingWindow::ownProcedure());

        LaterSubclass later;
        later.install(*host);
        ASSERT_EQ(later.replaced, pageProcedure);
        // While the page is open it still handles what it handles.
        NMHDR selection = {};
        selection.code = TVN_SELCHANGEDW;
        host->messages.clear();
        EXPECT_EQ(sendNotify(host->hwnd(), selection), 0);
        EXPECT_TRUE(host->messages.empty());

        if (c.destroyBeforeUnload) {
            sendPageAction(callback, host->hwnd(), archPageActions::destroy);
            EXPECT_EQ(host->procedure(), &LaterSubclass::procedure) << "not cut out by the page";
            expectPassedThrough(*host, later);
        }
        plugin->pluginUnload(0);
        EXPECT_TRUE(GetWindow(host->hwnd(), GW_CHILD) == nullptr) << "the controls are gone";
        EXPECT_EQ(host->procedure(), &LaterSubclass::procedure) << "not cut out at unload";
        plugin.free();
        EXPECT_TRUE(stillLoaded(module, reinterpret_cast<const void*>(pageProcedure)))
            << "the window still calls into the module";
        expectPassedThrough(*host, later);

        if (c.windowDestroyed) {
            host.reset();
        } else {
            // Back on top, the page's procedure gives the window its own
            // back with the next message.
            later.leave();
            EXPECT_EQ(host->procedure(), pageProcedure);
            host->messages.clear();
            EXPECT_EQ(SendMessageW(host->hwnd(), WM_APP + 5, 0, 0), passedOnResult);
            EXPECT_EQ(host->messages.size(), 1u);
            EXPECT_EQ(host->procedure(), RecordingWindow::ownProcedure());
        }
        EXPECT_TRUE(pumpUntilUnloaded(module, reinterpret_cast<const void*>(pageProcedure)))
            << "the module's last reference was never given back";
        if (host) {
            host->messages.clear();
            EXPECT_EQ(SendMessageW(host->hwnd(), WM_APP + 6, 0, 0), passedOnResult);
            EXPECT_EQ(sendNotify(host->hwnd(), selection), passedOnResult);
            EXPECT_EQ(host->messages.size(), 2u) << "the window's own procedure answers";
        }
    }
}

// Opened again on a window where the page's procedure still passes
// messages on under a later one, the page serves from that place: once in
// the chain, not put on top a second time.
TEST_F(PageLifecycle, PageOpenedAgainUnderALaterProcedureServesFromItsPlace)
{
    plugin->pluginLoad(0, standin::hostTable());
    ArchPageCallback callback = standin::archPageCallback();
    sendPageAction(callback, window.hwnd(), archPageActions::create);
    const WNDPROC pageProcedure = window.procedure();
    LaterSubclass later;
    later.install(window);
    sendPageAction(callback, window.hwnd(), archPageActions::destroy);
    sendPageAction(callback, window.hwnd(), archPageActions::create);
    EXPECT_EQ(window.procedure(), &LaterSubclass::procedure);
    ASSERT_NE(pageTree(window.hwnd()), nullptr);

    NMHDR selection = {};
    selection.code = TVN_SELCHANGEDW;
    window.messages.clear();
    later.calls.clear();
    EXPECT_EQ(sendNotify(window.hwnd(), selection), 0) << "handled by the page again";
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 2, 0, 0), passedOnResult);
    EXPECT_EQ(window.messages.size(), 1u) << "one pass through the page's procedure";
    EXPECT_EQ(later.calls.size(), 2u);

    sendPageAction(callback, window.hwnd(), archPageActions::destroy);
    expectPassedThrough(window, later);
    later.leave();
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 3, 0, 0), passedOnResult);
    EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());

    plugin->pluginUnload(0);
    const HMODULE module = plugin.module();
    plugin.free();
    EXPECT_TRUE(pumpUntilUnloaded(module, reinterpret_cast<const void*>(pageProcedure)))
        << "a reference of the page's was never given back";
}

TEST_F(PageLifecycle, MenuIsReleasedAtUnload)
{
    plugin->pluginLoad(0, standin::hostTable());
    ArchPageCallback callback = standin::archPageCallback();
    sendPageAction(callback, window.hwnd(), archPageActions::create);
    window.onEnterIdle = closeMenuWhenIdle;
    NMHDR click = {};
    click.hwndFrom = pageList(window.hwnd());
    click.code = NM_RCLICK;
    {
        Watchdog watchdog(std::chrono::seconds(20), "the history list's popup menu");
        sendNotify(window.hwnd(), click);
    }
    ASSERT_EQ(window.initMenuPopups.size(), 1u);
    EXPECT_TRUE(IsMenu(window.initMenuPopups[0]));
    sendPageAction(callback, window.hwnd(), archPageActions::destroy);
    EXPECT_TRUE(IsMenu(window.initMenuPopups[0])) << "the menu lives from load to unload";
    plugin->pluginUnload(0);
    EXPECT_FALSE(IsMenu(window.initMenuPopups[0]));
    // A second unload finds nothing left to release or unhook; it only
    // asks the host once more to remove the page.
    standin::clearRecords();
    EXPECT_EQ(plugin->pluginUnload(0), 0);
    EXPECT_EQ(standin::calledServices(), std::vector<std::wstring>{L"WTW/RemoveArchPages"});
    EXPECT_EQ(window.procedure(), RecordingWindow::ownProcedure());
}

}  // namespace
