// What the archive page shows, read back from its real controls: the
// contact tree "ArchDescCntsTree" and the history list "ArchDescList",
// children of the window that holds the page.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct PageControls {
    HWND tree = nullptr;
    HWND list = nullptr;
};

// The page's two controls in the window; throws HostFailure (exitNoPage)
// when the page made either of them under another name or not at all.
PageControls findPageControls(HWND pageParent);

struct TreeEntry {
    HTREEITEM item = nullptr;
    std::wstring text;
    int image = -1;
    int selectedImage = -1;
};
std::vector<TreeEntry> readTreeRoots(HWND tree);

struct ListColumn {
    std::wstring text;
    int width = 0;
};
std::vector<ListColumn> readListColumns(HWND list);
// Every row's texts, one per column, from the top.
std::vector<std::vector<std::wstring>> readListRows(HWND list, size_t columns);

// Selects the item as a click would: the tree tells the page's window.
void selectTreeItem(HWND tree, HTREEITEM item);

// The dump of the page, UTF-8: the page's texts, the columns, the tree and,
// selecting each contact in turn, its rows in the list.
std::string dumpPage(HWND pageParent, const std::wstring& pageName, const std::wstring& pageTitle);
