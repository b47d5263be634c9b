/*
 * Reads the archive page back out of its tree view and list view by sending them window messages,
 * and formats the result as UTF-8 text. findPageControls supplies the two handles, and the read
 * functions copy texts and numbers into plain vectors. dumpPage joins them: it reads the columns
 * first, since their number decides how many cells are read per row, then selects each contact and
 * reads the list again.
 */
#include "host/presence_host/page_controls.h"

#include "host/presence_host/exit_codes.h"
#include "host/support/text.h"

#include <commctrl.h>

using host_support::utf8;

namespace {

constexpr wchar_t treeWindowName[] = L"ArchDescCntsTree";
constexpr wchar_t listWindowName[] = L"ArchDescList";

// Room for the longest text the page holds (a description of 1023 units).
constexpr int textCapacity = 1100;

// The selected icon is mentioned only when it differs: images 3 and 3 give "Anna (icon 3)", images
// 3 and 4 give "Anna (icon 3, selected 4)".
std::string itemLine(const TreeEntry& entry)
{
    std::string line = utf8(entry.text) + " (icon " + std::to_string(entry.image);
    if (entry.selectedImage != entry.image)
        line += ", selected " + std::to_string(entry.selectedImage);
    return line + ")";
}

}  // namespace

PageControls findPageControls(HWND pageParent)
{
    PageControls controls;
    // FindWindowExW looks at direct children only and needs both the class and the window name to
    // match.
    controls.tree = FindWindowExW(pageParent, nullptr, WC_TREEVIEWW, treeWindowName);
    controls.list = FindWindowExW(pageParent, nullptr, WC_LISTVIEWW, listWindowName);
    if (!controls.tree)
        throw HostFailure(exitNoPage, "the page has no tree view named \"ArchDescCntsTree\"");
    if (!controls.list)
        throw HostFailure(exitNoPage, "the page has no list view named \"ArchDescList\"");
    return controls;
}

std::vector<TreeEntry> readTreeRoots(HWND tree)
{
    std::vector<TreeEntry> entries;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Follows the siblings of the first root, so child items are not listed. An empty tree returns
    // a null root and the loop does not run.
    while (item) {
        wchar_t text[textCapacity] = {};
        TVITEMW query = {};
        query.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        query.hItem = item;
        // The tree copies the text into this local buffer, cut to cchTextMax units. The messages
        // pass plain pointers, so the control has to belong to this process.
        query.pszText = text;
        query.cchTextMax = textCapacity;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
        entries.push_back({item, text, query.iImage, query.iSelectedImage});
        item = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    return entries;
}

std::vector<ListColumn> readListColumns(HWND list)
{
    std::vector<ListColumn> columns;
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A list without a header control counts as having no columns, and its rows are then read
    // without cells.
    const LRESULT count = header ? SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    for (int index = 0; index < count; ++index) {
        wchar_t text[textCapacity] = {};
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = textCapacity;
        SendMessageW(list, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
        columns.push_back({text, column.cx});
    }
    return columns;
}

std::vector<std::vector<std::wstring>> readListRows(HWND list, size_t columns)
{
    std::vector<std::vector<std::wstring>> rows;
    const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> texts;
        for (size_t column = 0; column < columns; ++column) {
            wchar_t text[textCapacity] = {};
            LVITEMW item = {};
            // Subitem 0 is the row's own text, and the further columns follow from 1; the row
            // number itself travels in wParam.
            item.iSubItem = static_cast<int>(column);
            item.pszText = text;
            item.cchTextMax = textCapacity;
            SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
            texts.emplace_back(text);
        }
        rows.push_back(texts);
    }
    return rows;
}

void selectTreeItem(HWND tree, HTREEITEM item)
{
    // SendMessageW returns only after the tree has handled the change, including the notifications
    // it sends to its parent, so a caller can read the list straight afterwards.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

std::string dumpPage(HWND pageParent, const std::wstring& pageName, const std::wstring& pageTitle)
{
    const PageControls controls = findPageControls(pageParent);
    std::string out = "page: " + utf8(pageName) + " \xE2\x80\x94 " + utf8(pageTitle) + "\n";

    const std::vector<ListColumn> columns = readListColumns(controls.list);
    out += "columns:";
    // The first column follows a space and later ones a bar, as in "columns: Date 120 | Text 300".
    for (size_t i = 0; i < columns.size(); ++i)
        out += (i ? " | " : " ") + utf8(columns[i].text) + " " + std::to_string(columns[i].width);
    out += "\n";

    const std::vector<TreeEntry> contacts = readTreeRoots(controls.tree);
    out += "contacts: " + std::to_string(contacts.size()) + "\n";
    for (const TreeEntry& contact : contacts)
        out += "  " + itemLine(contact) + "\n";

    for (const TreeEntry& contact : contacts) {
        // Changes the live page: after the dump the last contact remains selected.
        selectTreeItem(controls.tree, contact.item);
        const auto rows = readListRows(controls.list, columns.size());
        out += "\n" + itemLine(contact) + ": " + std::to_string(rows.size()) +
               (rows.size() == 1 ? " change\n" : " changes\n");
        for (const auto& row : rows) {
            out += " ";
            for (size_t i = 0; i < row.size(); ++i)
                out += (i ? " | " : " ") + utf8(row[i]);
            out += "\n";
        }
    }
    return out;
}
