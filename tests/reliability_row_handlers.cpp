// The page's two row handlers fed what a damaged or foreign archive could
// hand them: each documented reading of a value holds.
#include "page/contact_tree.h"
#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "tests/support/page_support.h"
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace testing_support;
using namespace page_support;
using namespace std::chrono_literals;

namespace {

std::wstring listText(int row, int column)
{
    std::vector<wchar_t> buffer(4096, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    SendMessageW(historyList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

class RowHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::resetHost();
        hostFunctions = standin::hostTable();
        contactTree = createContactTreeControl(window.hwnd());
        historyList = createHistoryListControl(window.hwnd());
        ASSERT_NE(contactTree, nullptr);
        ASSERT_NE(historyList, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(contactTree);
        DestroyWindow(historyList);
        contactTree = nullptr;
        historyList = nullptr;
        clearContactEntries();
        hostFunctions = nullptr;
        standin::resetHost();
    }

    RecordingWindow window;
};

// One history row of three texts; returns the texts the list shows for it.
std::vector<std::wstring> shownHistoryRow(const char* code, const char* description,
                                          const char* date)
{
    SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
    char* values[] = {const_cast<char*>(code), const_cast<char*>(description),
                      const_cast<char*>(date)};
    addHistoryRow(nullptr, 3, values, nullptr);
    return {listText(0, 0), listText(0, 1), listText(0, 2)};
}

// The low four bits of the number as written, however long it is: a
// number beyond 64 bits must not read as a clamped one.
TEST_F(RowHandlers, StatusNameComesFromTheLowBitsOfANumberOfAnyLength)
{
    const struct {
        const char* code;
        const wchar_t* name;
    } cases[] = {
        {"18446744073709551617", L"Dostępny"},            // 2^64 + 1
        {"18446744073709551616", L"Nieznany"},            // 2^64
        {"9223372036854775811", L"Jestem zajęty"},        // 2^63 + 3
        {"-18446744073709551615", L"Dostępny"},           // -(2^64 - 1)
        {" \t+100000000000000000000000000000000000007", L"Niedostępny"},
        {"-9", L"Niedostępny"},
        {"  3abc", L"Jestem zajęty"},
        {"-", L"Nieznany"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(shownHistoryRow(c.code, "opis", "0")[0], c.name);
    }
}

// The date is read as a decimal number; the C runtime's reader also takes
// "inf", "nan" and hexadecimal numbers, which hold no decimal number.
TEST_F(RowHandlers, DateIsReadAsADecimalNumberOnly)
{
    ScopedTimeZone zone("UTC0");
    const struct {
        const char* date;
        const wchar_t* shown;
    } cases[] = {
        {"inf", L"00:00:00 01.01.1970"},
        {"-infinity", L"00:00:00 01.01.1970"},
        {"nan", L"00:00:00 01.01.1970"},
        {"0x7f", L"00:00:00 01.01.1970"},
        {"0x1p4", L"00:00:00 01.01.1970"},
        {" 16.9", L"00:00:16 01.01.1970"},
        {"1e3", L"00:16:40 01.01.1970"},
        {"\n +86400abc", L"00:00:00 02.01.1970"},
        {".5e1", L"00:00:05 01.01.1970"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(shownHistoryRow("1", "opis", c.date)[2], c.shown);
    }
}

}  // namespace
