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
    if (previousPageProc)
        SetWindowLongPtrW(pageWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousPageProc));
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

    auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        event.parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&pageWindowProc)));
    previousPageProc = previous == &pageWindowProc ? nullptr : previous;
    pageWindow = previousPageProc ? event.parent : nullptr;

    insertColumn(0, texts::columnStatus, statusColumnWidth);
    insertColumn(1, texts::columnDescription, descriptionColumnWidth);
    insertColumn(2, texts::columnDate, dateColumnWidth);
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
    return guarded([&]() -> intptr_t {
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
}

LRESULT CALLBACK pageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded([&]() -> LRESULT {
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
}
