/*
 * Writes the archive page as UTF-8 text, using the shared control helpers to read it.
 * requirePageControls turns a missing control into a HostFailure, and dumpPage then lists page
 * texts, columns and contacts before it walks through the contacts for their histories.
 */
#include "host/presence_host/page_dump.h"

#include "host/presence_host/exit_codes.h"
#include "common/text.h"

using namespace host_support;

namespace presence_host {

namespace {

// Equal images are printed once: 2 and 2 give "(icon 2)", 2 and 5 give "(icon 2, selected 5)".
std::string itemLine(const TreeItem& item)
{
    std::string line = utf8(item.text) + " (icon " + std::to_string(item.image);
    if (item.selectedImage != item.image)
        line += ", selected " + std::to_string(item.selectedImage);
    return line + ")";
}

}  // namespace

// Callers can use both handles without a null check; run's picture step relies on this as well.
PageControlHandles requirePageControls(HWND pageParent)
{
    const PageControlHandles controls = findPageControls(pageParent);
    if (!controls.tree)
        throw HostFailure(exitNoPage, "the page has no tree view named \"" +
                                          utf8(contactTreeWindowName) + "\"");
    if (!controls.list)
        throw HostFailure(exitNoPage, "the page has no list view named \"" +
                                          utf8(historyListWindowName) + "\"");
    return controls;
}

std::string dumpPage(HWND pageParent, const std::wstring& pageName, const std::wstring& pageTitle)
{
    const PageControlHandles controls = requirePageControls(pageParent);
    std::string out = "page: " + utf8(pageName) + " \xE2\x80\x94 " + utf8(pageTitle) + "\n";

    const std::vector<ListColumn> columns = listColumns(controls.list);
    out += "columns:";
    for (size_t i = 0; i < columns.size(); ++i)
        out += (i ? " | " : " ") + utf8(columns[i].text) + " " + std::to_string(columns[i].width);
    out += "\n";

    const std::vector<TreeItem> contacts = treeItems(controls.tree);
    out += "contacts: " + std::to_string(contacts.size()) + "\n";
    for (const TreeItem& contact : contacts)
        out += "  " + itemLine(contact) + "\n";

    for (const TreeItem& contact : contacts) {
        selectTreeItem(controls.tree, contact.handle);
        // Read after the selection, because the list holds the history of the selected contact
        // only. The column count fixes the cells per row.
        const auto rows = listRows(controls.list, static_cast<int>(columns.size()));
        out += "\n" + itemLine(contact) + ": " + std::to_string(rows.size()) +
               (rows.size() == 1 ? " change\n" : " changes\n");
        for (const auto& row : rows) {
            // This space and the one before the first cell indent each row by two.
            out += " ";
            for (size_t i = 0; i < row.size(); ++i)
                out += (i ? " | " : " ") + utf8(row[i]);
            out += "\n";
        }
    }
    return out;
}

}  // namespace presence_host
