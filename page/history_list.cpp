#include "page/history_list.h"

#include "archive/archive.h"
#include "archive/statements.h"
#include "page/column_values.h"
#include "page/control_redraw.h"
#include "page/field_text.h"
#include "page/page_state.h"

#include <cwchar>

namespace {

// Which selection's rows arrive now (runningSelection, with the page
// generation it began on) and which selection last emptied the list. A
// selection run from inside a host call of another one puts the outer
// one's values back when it ends; the outer one's rows are then no longer
// the list's, nor are they once its page is gone.
uint32_t selectionCount = 0;
uint32_t runningSelection = 0;
uint32_t listSelection = 0;
uint32_t shownPage = 0;

// Rows handed over outside any selection (the handler used on its own) go
// to the list as they come.
bool rowsAreTheLists()
{
    return runningSelection == 0 ||
           (runningSelection == listSelection && shownPage == pageGeneration);
}

// Reads the description column of row into buffer; true when the list gave the text,
// which is then at item.pszText.
bool readDescription(int row, LVITEMW& item, wchar_t (&buffer)[descriptionCapacity])
{
    item = LVITEMW{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = history_column::description;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(descriptionCapacity);
    return SendMessageW(historyList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) == TRUE &&
           item.pszText != nullptr;
}

void setColumnText(int row, int column, wchar_t* text)
{
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    SendMessageW(historyList, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void showContactHistory(const wchar_t* contactId)
{
    const uint32_t outerSelection = runningSelection;
    const uint32_t outerPage = shownPage;
    runningSelection = listSelection = ++selectionCount;
    shownPage = pageGeneration;
    {
        const SuspendedRedraw redraw(historyList);
        SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
        runArchiveStatement(statements::selectContactHistory, {textValue(contactId)},
                            addHistoryRow);
    }
    runningSelection = outerSelection;
    shownPage = outerPage;
}

int addHistoryRow(void* /*context*/, int columnCount, char** columnValues, char** /*columnNames*/)
{
    // The rows arrive after the host was asked for the profile directory;
    // if it closed the page, opened it anew or had another contact shown
    // meanwhile, they are not this list's any more.
    if (columnCount != history_column::count || !columnValues || !rowsAreTheLists())
        return 0;
    const int32_t code = readStatusCode(columnValues[history_column::status]);

    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.pszText = const_cast<wchar_t*>(statusName(code));
    const auto row = static_cast<int>(
        SendMessageW(historyList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A refused insert must not overwrite the texts of the row below.
    if (row < 0)
        return 0;

    wchar_t description[descriptionCapacity];
    utf8ToField(description, descriptionCapacity, columnValues[history_column::description]);
    setColumnText(row, history_column::description, description);

    wchar_t date[dateTextLength + 1];
    formatChangeDate(columnValues[history_column::date], date);
    setColumnText(row, history_column::date, date);
    return 0;
}

void fillDescriptionTip(NMLVGETINFOTIPW* tip)
{
    if (!tip || !tip->pszText || tip->cchTextMax <= 0)
        return;
    wchar_t buffer[descriptionCapacity] = {};
    LVITEMW item;
    if (readDescription(tip->iItem, item, buffer))
        copyToField(tip->pszText, static_cast<size_t>(tip->cchTextMax), item.pszText);
}

void showHistoryMenu(HWND owner)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    HMENU popup = GetSubMenu(historyMenu, 0);
    TrackPopupMenu(popup, 0, cursor.x, cursor.y, 0, owner, nullptr);
}

void copySelectedDescription(HWND owner)
{
    const auto row = static_cast<int>(SendMessageW(historyList, LVM_GETSELECTIONMARK, 0, 0));
    wchar_t buffer[descriptionCapacity] = {};
    LVITEMW item;
    if (!readDescription(row, item, buffer))
        return;
    const size_t length = wcsnlen(item.pszText, descriptionCapacity - 1);

    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t))) {
        bool placed = false;
        if (auto* text = static_cast<wchar_t*>(GlobalLock(block))) {
            wmemcpy(text, item.pszText, length);
            text[length] = L'\0';
            GlobalUnlock(block);
            placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        // The clipboard owns the block only once it has taken it.
        if (!placed)
            GlobalFree(block);
    }
    CloseClipboard();
}
