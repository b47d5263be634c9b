#include "page/page_frame.h"

#include "page/contact_tree.h"
#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/guard.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"
#include "resources/resource_ids.h"

#include <cwchar>
#include <iterator>

HIMAGELIST networkImages = nullptr;
HMENU historyMenu = nullptr;
HWND contactTree = nullptr;
HWND historyList = nullptr;
WNDPROC previousPageProc = nullptr;
uint32_t pageGeneration = 0;

namespace {

// The window pageWindowProc subclasses: the procedure goes back to this
// window, whatever window a later event names.
HWND pageWindow = nullptr;

// The host's archive window is shared: the host or another plug-in may
// subclass it after the page did. Writing the page's predecessor back then
// would cut their procedure out of the chain, and their own restore would
// later put pageWindowProc back, perhaps after the module has left the
// process. So the page gives the window its procedure back only while
// pageWindowProc is still the one on top; otherwise it stays in the chain
// as a pass-through that hands every message unchanged to the procedure it
// replaced, and holds a reference on the module (GetModuleHandleExW) for as
// long as the window can still call it. The pass-through ends, and its
// reference is given back, when it finds itself on top again (it then
// writes its predecessor back) or when the window is destroyed
// (WM_NCDESTROY).
struct PassThrough {
    HWND window;
    WNDPROC previous;
};
constexpr size_t passThroughCapacity = 16;
PassThrough passThroughs[passThroughCapacity] = {};

// Calls of pageWindowProc in progress on the page's thread, and module
// references to give back once none is.
int procedureDepth = 0;
int referencesDue = 0;

PassThrough* findPassThrough(HWND window)
{
    for (PassThrough& through : passThroughs) {
        if (through.window && through.window == window)
            return &through;
    }
    return nullptr;
}

// Leaves pageWindowProc in window's chain, passing everything on to
// previous. False when the module cannot be kept loaded for it (no
// reference, or no free record).
bool keepPassThrough(HWND window, WNDPROC previous)
{
    PassThrough* slot = nullptr;
    for (PassThrough& through : passThroughs) {
        if (!through.window) {
            slot = &through;
            break;
        }
    }
    HMODULE self = nullptr;
    if (!slot || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                     reinterpret_cast<LPCWSTR>(&pageWindowProc), &self))
        return false;
    *slot = {window, previous};
    return true;
}

// Ends the pass-through: its reference is given back once no call of
// pageWindowProc is in progress.
void endPassThrough(PassThrough& through)
{
    through = {};
    ++referencesDue;
}

// Gives one module reference back on a thread of its own: a window
// procedure cannot free its own module and then return into it, and the
// host may have freed its reference already, so that this one is the
// last. The thread first sends the synchronising window, a control of
// user32 on the page's thread, WM_CLOSE: it is handled only when that
// thread next pumps messages, after the outermost pageWindowProc has
// returned (the thread is started as the last thing it does), so no frame
// of the module is left on that thread's stack. FreeLibraryAndExitThread
// then ends the thread without returning into the module.
DWORD WINAPI giveBackModuleReference(void* synchronisingWindow)
{
    SendMessageW(static_cast<HWND>(synchronisingWindow), WM_CLOSE, 0, 0);
    FreeLibraryAndExitThread(moduleHandle, 0);
}

void giveBackDueReferences()
{
    while (referencesDue > 0) {
        --referencesDue;
        HWND synchronising = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, nullptr, nullptr);
        HANDLE thread = synchronising ? CreateThread(nullptr, 0, &giveBackModuleReference,
                                                     synchronising, 0, nullptr)
                                      : nullptr;
        // Without its thread the reference stays: the module then stays in
        // the process, which is safe.
        if (thread)
            CloseHandle(thread);
        else if (synchronising)
            DestroyWindow(synchronising);
    }
}

// Forwards a message of a pass-through window, ending the pass-through
// when the window goes or when pageWindowProc is on top again.
LRESULT passOn(PassThrough& through, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC previous = through.previous;
    if (message == WM_NCDESTROY) {
        endPassThrough(through);
    } else if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) ==
               &pageWindowProc) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        endPassThrough(through);
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

void callHost(const wchar_t* service, ArchPageInfo& info)
{
    if (hostFunctions && hostFunctions->callService)
        hostFunctions->callService(service, reinterpret_cast<WPARAM>(moduleHandle),
                                   reinterpret_cast<LPARAM>(&info));
}

void insertColumn(int index, const wchar_t* text, int width)
{
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text);
    column.iSubItem = index;
    SendMessageW(historyList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

// Destroys the controls and gives the page window its procedure back.
void closePage()
{
    DestroyWindow(contactTree);
    DestroyWindow(historyList);
    contactTree = nullptr;
    historyList = nullptr;
    if (previousPageProc && IsWindow(pageWindow)) {
        // Given back only while ours is on top; under another procedure
        // the page stays as a pass-through (or, when the module cannot be
        // kept for it, gives it back all the same).
        const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(pageWindow, GWLP_WNDPROC));
        if (current == &pageWindowProc || !keepPassThrough(pageWindow, previousPageProc))
            SetWindowLongPtrW(pageWindow, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(previousPageProc));
    }
    previousPageProc = nullptr;
    pageWindow = nullptr;
}

void createPage(const ArchPageEvent& event)
{
    ++pageGeneration;
    // A page still open is closed first, so that our procedure is never
    // kept as its own predecessor. Its entries stay until the next destroy.
    if (contactTree || historyList || previousPageProc)
        closePage();

    contactTree = CreateWindowExW(0, WC_TREEVIEWW, texts::contactTreeName,
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS, event.x,
                                  event.y, contactTreeWidth, event.height, event.parent, nullptr,
                                  nullptr, nullptr);
    historyList = CreateWindowExW(0, WC_LISTVIEWW, texts::historyListName,
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
                                  event.x + historyListLeft, event.y,
                                  event.width - historyListLeft, event.height, event.parent,
                                  nullptr, nullptr, nullptr);
    // The controls took the notification format of the host's window when
    // they were made: an ANSI window would get TVN_SELCHANGEDA and
    // LVN_GETINFOTIPA, which the page does not handle.
    SendMessageW(contactTree, TVM_SETUNICODEFORMAT, TRUE, 0);
    SendMessageW(historyList, LVM_SETUNICODEFORMAT, TRUE, 0);
    SendMessageW(historyList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, historyListExtendedStyles);
    SendMessageW(contactTree, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(networkImages));

    if (PassThrough* through = findPassThrough(event.parent)) {
        // The page's procedure is still in this window's chain, under
        // another one: it serves the page there again.
        previousPageProc = through->previous;
        pageWindow = event.parent;
        endPassThrough(*through);
    } else {
        auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            event.parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&pageWindowProc)));
        previousPageProc = previous == &pageWindowProc ? nullptr : previous;
        pageWindow = previousPageProc ? event.parent : nullptr;
    }

    insertColumn(history_column::status, texts::columnStatus, statusColumnWidth);
    insertColumn(history_column::description, texts::columnDescription, descriptionColumnWidth);
    insertColumn(history_column::date, texts::columnDate, dateColumnWidth);
    fillContactTree();
}

void destroyPage()
{
    ++pageGeneration;
    closePage();
    clearContactEntries();
}

void resizePage(const ArchPageEvent& event)
{
    MoveWindow(contactTree, event.x, event.y, contactTreeWidth, event.height, TRUE);
    MoveWindow(historyList, event.x + historyListLeft, event.y, event.width - historyListLeft,
               event.height, TRUE);
}

}  // namespace

void loadPageResources()
{
    networkImages = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
    for (int bitmapId : {IDB_NETWORK_GG, IDB_NETWORK_TLEN, IDB_NETWORK_XMPP, IDB_NETWORK_OTHER}) {
        HBITMAP bitmap = LoadBitmapW(moduleHandle, MAKEINTRESOURCEW(bitmapId));
        ImageList_Add(networkImages, bitmap, nullptr);
        DeleteObject(bitmap);
    }
    historyMenu = LoadMenuW(moduleHandle, MAKEINTRESOURCEW(IDR_HISTORY_MENU));
}

void closeOpenPage()
{
    if (contactTree || historyList || previousPageProc)
        destroyPage();
}

void releasePageResources()
{
    // Cleared as well: a second unload must not release handles that may
    // by then belong to someone else.
    if (networkImages)
        ImageList_Destroy(networkImages);
    networkImages = nullptr;
    if (historyMenu)
        DestroyMenu(historyMenu);
    historyMenu = nullptr;
}

void registerArchPage()
{
    ArchPageInfo info = {};
    info.size = sizeof info;
    info.pageId = texts::pageId;
    info.pageName = texts::pageName;
    info.callback = &onArchPage;
    callHost(hostNames::addArchPage, info);
}

void unregisterArchPage()
{
    ArchPageInfo info = {};
    info.size = sizeof info;
    info.pageId = texts::pageId;
    callHost(hostNames::removeArchPages, info);
}

intptr_t onArchPage(ArchPageEvent* event)
{
    const intptr_t result = guarded([&]() -> intptr_t {
        if (!event)
            return 0;
        static_assert(std::size(texts::pageName) <= archPageNameCapacity);
        static_assert(std::size(texts::pageTitle) == archPageTitleLength);
        wmemcpy(event->pageName, texts::pageName, std::size(texts::pageName));
        wmemcpy(event->pageTitle, texts::pageTitle, std::size(texts::pageTitle));
        switch (event->action) {
        case archPageActions::create:
            createPage(*event);
            break;
        case archPageActions::destroy:
        case archPageActions::close:
            destroyPage();
            break;
        case archPageActions::resize:
            resizePage(*event);
            break;
        default:
            break;
        }
        return 0;
    });
    // A page opened again under a pass-through ended it. The host holds
    // its own reference while it calls the page, so this one is not the
    // last.
    if (procedureDepth == 0)
        giveBackDueReferences();
    return result;
}

LRESULT CALLBACK pageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++procedureDepth;
    const LRESULT result = guarded([&]() -> LRESULT {
        if (window != pageWindow) {
            if (PassThrough* through = findPassThrough(window))
                return passOn(*through, window, message, wParam, lParam);
        }
        if (message == WM_NOTIFY && lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            switch (header->code) {
            case TVN_SELCHANGEDW:
                onContactSelected(reinterpret_cast<const NMTREEVIEWW*>(lParam));
                return 0;
            case LVN_GETINFOTIPW:
                fillDescriptionTip(reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
                return 0;
            case NM_RCLICK:
                if (historyList && header->hwndFrom == historyList)
                    showHistoryMenu(window);
                return 0;
            default:
                break;
            }
        } else if (message == WM_COMMAND && LOWORD(wParam) == IDM_COPY) {
            copySelectedDescription(window);
            return 0;
        }
        return previousPageProc
                   ? CallWindowProcW(previousPageProc, window, message, wParam, lParam)
                   : 0;
    });
    // The last thing the outermost call does.
    if (--procedureDepth == 0 && referencesDue > 0)
        giveBackDueReferences();
    return result;
}
