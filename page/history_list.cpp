#include "page/history_list.h"

#include "archive/archive.h"
#include "archive/statements.h"
#include "page/control_redraw.h"
#include "page/field_text.h"
#include "page/page_state.h"
#include "plugin/texts.h"

#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace {

// Reads a column value, null for NULL, as the empty text.
const char* valueText(const char* value) { return value ? value : ""; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The status_code column: a decimal integer (white space, an optional
// sign, the leading digits), of which only the low four bits count. Those
// depend on the last four digits alone (10^4 is a multiple of 16), so a
// number of any length gives its own bits instead of a clamped value's.
int32_t readStatusCode(const char* value)
{
    const char* text = valueText(value);
    while (isSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int32_t lowDigits = 0;
    for (; isDigit(*text); ++text)
        lowDigits = (lowDigits * 10 + (*text - '0')) % 10000;
    return negative ? -lowDigits : lowDigits;
}

// The change_date column as a decimal number: white space, then the
// longest prefix that forms one; 0 where the text holds none. strtod alone
// would also read "inf", "nan" and hexadecimal numbers.
double readSeconds(const char* value)
{
    const char* text = valueText(value);
    const char* number = text;
    while (isSpace(*number))
        ++number;
    if (*number == '+' || *number == '-')
        ++number;
    if (!isDigit(*number) && *number != '.')
        return 0;
    if (number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return 0;   // the decimal number is the "0" before the x
    return std::strtod(text, nullptr);
}

// The change_date column: seconds since 1970 UTC, possibly with a fraction,
// as local "hh:mm:ss dd.mm.yyyy". A time the local-time conversion cannot
// represent gives the empty text.
void formatChangeDate(const char* value, wchar_t (&text)[dateTextLength + 1])
{
    wmemset(text, L'\0', dateTextLength + 1);
    const double seconds = readSeconds(value);
    // Also refuses NaN; beyond these bounds the conversion to 64 bits fails.
    if (!(seconds > -9.2e18 && seconds < 9.2e18))
        return;
    const __time64_t time = static_cast<__time64_t>(seconds);   // toward zero
    tm local = {};
    if (_localtime64_s(&local, &time) != 0)
        return;
    _snwprintf(text, dateTextLength, texts::datePattern, local.tm_hour, local.tm_min,
               local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

// Reads column 1 of row into buffer; true when the list gave the text,
// which is then at item.pszText.
bool readDescription(int row, LVITEMW& item, wchar_t (&buffer)[descriptionCapacity])
{
    item = LVITEMW{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = 1;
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

const wchar_t* statusName(int32_t statusCode)
{
    return texts::statusNames[static_cast<uint32_t>(statusCode) & 15u];
}

void showContactHistory(const wchar_t* contactId)
{
    suspendRedraw(historyList);
    SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
    runArchiveStatement(statements::selectContactHistory, {textValue(contactId)}, addHistoryRow);
    resumeRedraw(historyList);
}

int addHistoryRow(void* /*context*/, int columnCount, char** columnValues, char** /*columnNames*/)
{
    if (columnCount != 3 || !columnValues)
        return 0;
    const int32_t code = readStatusCode(columnValues[0]);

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
    utf8ToField(description, descriptionCapacity, columnValues[1]);
    setColumnText(row, 1, description);

    wchar_t date[dateTextLength + 1];
    formatChangeDate(columnValues[2], date);
    setColumnText(row, 2, date);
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

void copySelectedDescription()
{
    const auto row = static_cast<int>(SendMessageW(historyList, LVM_GETSELECTIONMARK, 0, 0));
    wchar_t buffer[descriptionCapacity] = {};
    LVITEMW item;
    if (!readDescription(row, item, buffer))
        return;
    const size_t length = wcsnlen(item.pszText, descriptionCapacity - 1);

    if (!OpenClipboard(nullptr))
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
