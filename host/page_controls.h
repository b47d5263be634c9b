// The archive page as the host sees it, read back from its real controls:
// the contact tree "ArchDescCntsTree" and the history list "ArchDescList",
// children of the window that holds the page. The names are spelled here,
// on the host's side, as another program finds the controls by them.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "page/history_columns.h"

#include <string>
#include <vector>

namespace host_support {

inline constexpr wchar_t contactTreeWindowName[] = L"ArchDescCntsTree";
inline constexpr wchar_t historyListWindowName[] = L"ArchDescList";

// The page's two controls in the window; null where the page made one
// under another name or not at all.
struct PageControlHandles {
    HWND tree = nullptr;
    HWND list = nullptr;
};
PageControlHandles findPageControls(HWND pageParent);

std::wstring windowClass(HWND window);
std::wstring windowText(HWND window);
RECT childRect(HWND child);   // in the parent's client coordinates

struct TreeItem {
    HTREEITEM handle = nullptr;
    std::wstring text;
    int image = -1;
    int selectedImage = -1;
    LPARAM param = 0;
};
// The root items, top to bottom.
std::vector<TreeItem> treeItems(HWND tree);
std::vector<std::wstring> treeTexts(HWND tree);
// The first root item whose text is text; null when there is none.
HTREEITEM findTreeItem(HWND tree, const std::wstring& text);
// Selects the item as a click would: the tree tells its parent window.
void selectTreeItem(HWND tree, HTREEITEM item);

struct ListColumn {
    std::wstring text;
    int width = 0;
};
// The columns of a report list, from the left.
std::vector<ListColumn> listColumns(HWND list);
// The text of one cell of a report list.
std::wstring listText(HWND list, int row, int column);
// Every row of a report list, from the top: the texts of columns 0 to
// columns - 1.
std::vector<std::vector<std::wstring>> listRows(HWND list, int columns = history_column::count);
std::vector<std::wstring> listColumn(HWND list, int column);

}  // namespace host_support
