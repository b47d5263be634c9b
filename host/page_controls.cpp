/*
 * Finds the page's tree and list by class and window name and reads their contents back with
 * control messages. findPageControls gives the two handles that the tree and list functions take.
 * Those functions pass plain pointers to local buffers, which the system does not carry over to
 * another process for these messages, so the controls must belong to the calling process. Apart
 * from selectTreeItem, the functions change nothing in the controls.
 */
#include "host/page_controls.h"

namespace host_support {

namespace {

// Room for the longest text the page holds (a description of 1023 units),
// and more: a longer text would show as cut here.
constexpr int textCapacity = 4096;

}  // namespace

// Looks at direct children only; class and name must both match.
PageControlHandles findPageControls(HWND pageParent)
{
    PageControlHandles controls;
    controls.tree = FindWindowExW(pageParent, nullptr, WC_TREEVIEWW, contactTreeWindowName);
    controls.list = FindWindowExW(pageParent, nullptr, WC_LISTVIEWW, historyListWindowName);
    return controls;
}

std::wstring windowClass(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring windowText(HWND window)
{
    // Zeroed, so a failed call gives an empty string; longer text is cut to 255 units.
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

RECT childRect(HWND child)
{
    RECT rect = {};
    GetWindowRect(child, &rect);
    // A RECT is two points in a row, so both corners are converted at once from screen to parent
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::vector<TreeItem> treeItems(HWND tree)
{
    std::vector<TreeItem> items;
    std::vector<wchar_t> text(textCapacity);
    auto handle = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (handle) {
        // One buffer serves every item; emptied first, it cannot show the previous item's text if
        // the message fails.
        text[0] = L'\0';
        TVITEMW item = {};
        item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        item.hItem = handle;
        item.pszText = text.data();
        item.cchTextMax = textCapacity;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        items.push_back({handle, text.data(), item.iImage, item.iSelectedImage, item.lParam});
        // Steps to the next sibling, so children of the root items are not visited.
        handle = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(handle)));
    }
    return items;
}

std::vector<std::wstring> treeTexts(HWND tree)
{
    std::vector<std::wstring> texts;
    for (const TreeItem& item : treeItems(tree))
        texts.push_back(item.text);
    return texts;
}

HTREEITEM findTreeItem(HWND tree, const std::wstring& text)
{
    for (const TreeItem& item : treeItems(tree)) {
        if (item.text == text)
            return item.handle;
    }
    return nullptr;
}

void selectTreeItem(HWND tree, HTREEITEM item)
{
    // The tree notifies its parent by SendMessage, so the parent's selection handling has run when
    // this returns.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

std::vector<ListColumn> listColumns(HWND list)
{
    std::vector<ListColumn> columns;
    std::vector<wchar_t> text(textCapacity);
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Without a header control the count is 0 and the result empty.
    const LRESULT count = header ? SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    for (int index = 0; index < count; ++index) {
        text[0] = L'\0';
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text.data();
        column.cchTextMax = textCapacity;
        SendMessageW(list, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
        columns.push_back({text.data(), column.cx});
    }
    return columns;
}

std::wstring listText(HWND list, int row, int column)
{
    std::vector<wchar_t> text(textCapacity, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = textCapacity;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text.data();
}

std::vector<std::vector<std::wstring>> listRows(HWND list, int columns)
{
    std::vector<std::vector<std::wstring>> rows;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> texts;
        for (int column = 0; column < columns; ++column)
            texts.push_back(listText(list, row, column));
        rows.push_back(texts);
    }
    return rows;
}

std::vector<std::wstring> listColumn(HWND list, int column)
{
    std::vector<std::wstring> texts;
    // Reads columns 0 to column of each row and keeps the last: column 2 costs three text messages
    // per row.
    for (const std::vector<std::wstring>& row : listRows(list, column + 1))
        texts.push_back(row[static_cast<size_t>(column)]);
    return texts;
}

}  // namespace host_support
