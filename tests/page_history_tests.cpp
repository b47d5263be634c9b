// The history list on its own: a real list control in a window of the
// test's, filled from an archive written by the test.
#include "page/history_list.h"

#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "tests/support/page_controls_fixture.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

#include <cwchar>

using namespace testing_support;
using namespace page_support;

namespace {

// Gives each test below the real list control and a fresh profile whose archive it can fill. The
// tests write rows into the wtw_desc table, call showContactHistory for one contact id, and read
// the texts back out of the control, so query, conversion and display are checked together.
// DescriptionTip and CopyDescription build on the same setup.
class HistoryList : public PageControls {
protected:
    void SetUp() override
    {
        // The base comes first: it sets up the controls, and the profile made next belongs to this
        // test alone.
        PageControls::SetUp();
        useFreshProfile(L"history");
    }
};

// Bits above the low four are dropped before the name is chosen: 17 is 16 + 1 and reads as 1, 23
// is 16 + 7 and reads as 7. What is left must be 1 to 7; 0, 8 and -1 (whose low bits give 15) have
// no name of their own.
TEST_F(HistoryList, NamesEachStatusByTheLowFourBitsOfItsCode)
{
    struct Case {
        // An SQL literal rather than a number, so that a case can also store quoted text or NULL.
        // Text counts by its leading number: ' 3rd' gives 3, 'away' gives 0.
        const char* code;
        const wchar_t* name;
    };
    const Case cases[] = {
        {"1", L"Dostępny"},      {"2", L"Porozmawiajmy"}, {"3", L"Jestem zajęty"},
        {"4", L"Zaraz wracam"},  {"5", L"Wrócę później"}, {"6", L"Niewidoczny"},
        {"7", L"Niedostępny"},   {"17", L"Dostępny"},     {"23", L"Niedostępny"},
        {"0", L"Nieznany"},      {"8", L"Nieznany"},      {"-1", L"Nieznany"},
        {"'away'", L"Nieznany"}, {"' 3rd'", L"Jestem zajęty"}, {"NULL", L"Nieznany"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Neighbouring cases such as 0, 8 and -1 expect the same name, so a row left from the case
        // before would pass even if nothing new were shown.
        SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
        execSql(database, "DELETE FROM wtw_desc");
        insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", c.code, L"opis", "1765980000")});
        showContactHistory(L"1001");
        EXPECT_EQ(listColumn(historyList, history_column::status), std::vector<std::wstring>{c.name});
    }
}

TEST_F(HistoryList, ListsTheNewestChangeFirstWithLocalDates)
{
    // Set before anything is shown, because both the page and localDateText below turn seconds
    // into local time by this zone.
    ScopedTimeZone zone("CET-1CEST");
    // Inserted oldest first, so the expected order cannot come from insertion order. The .75
    // checks that a fraction of a second is dropped, and the quotes, semicolon and backslash that
    // a description comes back unchanged.
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"pierwszy", "1765980000"),
                    tableRow(L"1001", L"GG", "1", "3", L"drugi; \"cytat\" i 'apostrof' \\ źdźbło", "1765983600.75"),
                    tableRow(L"1001", L"GG", "1", "4", L"trzeci", "1782900000")});
    // Another contact's change, timed between the second and third above: if the query did not
    // filter by contact id, it would turn up as the second row.
    insertArchiveRows(database, {tableRow(L"2002", L"GG", "1", "7", L"cudzy", "1765990000")});

    showContactHistory(L"1001");
    const std::vector<std::vector<std::wstring>> expected = {
        {L"Zaraz wracam", L"trzeci", localDateText(1782900000)},
        {L"Jestem zajęty", L"drugi; \"cytat\" i 'apostrof' \\ źdźbło", localDateText(1765983600)},
        {L"Dostępny", L"pierwszy", localDateText(1765980000)},
    };
    EXPECT_EQ(listRows(historyList), expected);
    // The runtime reads TZ's rule with US summer-time dates, so only the
    // winter date is spelled out here; warsaw_time_tests has the page's
    // dates of the real zone, summer time and clock changes included.
    EXPECT_EQ(expected[2][2], L"15:00:00 17.12.2025");
}

// Change times are seconds since 1970 in UTC. CET-1 means one hour ahead of UTC, so 0 shows as
// 01:00:00, and 0.999 is cut to 0, not rounded up. 2147483648 is one more than a signed 32-bit
// number holds, which catches a narrowed time. Text gives its leading number, 12.5 and then 12,
// and NULL counts as 0.
TEST_F(HistoryList, DatesFollowTheRuntimesTimeZone)
{
    struct Case {
        const char* zone;
        const char* changeDate;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"CET-1", "0", L"01:00:00 01.01.1970"},
        {"CET-1", "0.999", L"01:00:00 01.01.1970"},
        {"UTC0", "2147483648", L"03:14:08 19.01.2038"},
        {"UTC0", "'12.5 s'", L"00:00:12 01.01.1970"},
        {"UTC0", "NULL", L"00:00:00 01.01.1970"},
        // Beyond what the local-time conversion takes: no date at all.
        {"UTC0", "-1", L""},
        {"UTC0", "1e300", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.changeDate);
        // The zone must be in force before the list is filled below, since the page's date depends
        // on it.
        ScopedTimeZone zone(c.zone);
        execSql(database, "DELETE FROM wtw_desc");
        insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"", c.changeDate)});
        showContactHistory(L"1001");
        EXPECT_EQ(listColumn(historyList, history_column::date), std::vector<std::wstring>{c.text});
    }
}

// Goes from two rows to one to none, so rows left over from the previous contact would show at
// either step.
TEST_F(HistoryList, ShowingAContactReplacesEveryRow)
{
    // The apostrophe in the id would end an SQL string early if it reached the query unescaped.
    insertArchiveRows(database, {tableRow(L"O'Brien", L"GG", "1", "1", L"a", "1"), tableRow(L"O'Brien", L"GG", "1", "2", L"b", "2")});
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "3", L"c", "3")});
    showContactHistory(L"O'Brien");
    EXPECT_EQ(listColumn(historyList, history_column::description), (std::vector<std::wstring>{L"b", L"a"}));
    showContactHistory(L"1001");
    EXPECT_EQ(listColumn(historyList, history_column::description), std::vector<std::wstring>{L"c"});
    showContactHistory(L"nobody");
    EXPECT_TRUE(listRows(historyList).empty());
    // An id without changes is an ordinary empty result, and the id with the apostrophe caused no
    // SQL error, so nothing is logged.
    EXPECT_TRUE(standin::logMessages().empty());
}

// The limit is 1023 UTF-16 units, or 1024 with the terminator. A longer text is cut there, one
// unit earlier if the cut would split a surrogate pair.
TEST_F(HistoryList, DescriptionsAreShownWholeUpTo1023Units)
{
    const std::wstring exact(1023, L'ą');
    // Units 0 to 1021 are x and the pair starts at 1022. Keeping 1023 units would leave its first
    // half alone at the end, so 1022 are expected.
    std::wstring pairAtTheCut(1022, L'x');
    pairAtTheCut += L"\U0001F600tail";   // the pair would take units 1022 and 1023
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"", "1"), tableRow(L"1001", L"GG", "1", "1", std::nullopt, "1"), tableRow(L"1001", L"GG", "1", "1", exact, "1"),
                    tableRow(L"1001", L"GG", "1", "1", exact + L"ęęę", "1"), tableRow(L"1001", L"GG", "1", "1", pairAtTheCut, "1")});

    showContactHistory(L"1001");
    // All five changes have the time 1, and the expected order is then the reverse of insertion. A
    // NULL description shows as empty text, just like an empty one.
    const std::vector<std::wstring> expected = {pairAtTheCut.substr(0, 1022), exact, exact, L"",
                                                L""};
    EXPECT_EQ(listColumn(historyList, history_column::description), expected);
}

// The messenger's archive is UTF-16: a lone surrogate in a description
// shows as U+FFFD, and the character after it stays.
TEST_F(HistoryList, ShowsALoneSurrogateAsAReplacementCharacter)
{
    // The literals are split before B because B is a hex digit and would otherwise be read as part
    // of the escape.
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"A\xD800" L"B", "1"), tableRow(L"1001", L"GG", "1", "1", L"A\xDC00" L"B", "2"),
                    tableRow(L"1001", L"GG", "1", "1", L"koniec\xD800", "3"), tableRow(L"1001", L"GG", "1", "1", L"\xD83D\xDE00 para", "4")});
    showContactHistory(L"1001");
    // Newest first, so the reverse of the times 1 to 4. The proper pair in the newest row stays as
    // it is, while a lone high or low half is replaced, also at the very end of a text.
    EXPECT_EQ(listColumn(historyList, history_column::description),
              (std::vector<std::wstring>{L"\xD83D\xDE00 para", L"koniec\xFFFD", L"A\xFFFD" L"B",
                                         L"A\xFFFD" L"B"}));
}

TEST_F(HistoryList, MissingArchiveIsLoggedAndLeavesTheListEmpty)
{
    // One good showing first, so that the empty list after the failure proves the old row was
    // removed.
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"a", "1")});
    showContactHistory(L"1001");
    ASSERT_EQ(listRows(historyList).size(), 1u);

    // The database still opens but the statement fails, which gives SQLite's general error 1 and a
    // single log line.
    execSql(database, "DROP TABLE wtw_desc");
    showContactHistory(L"1001");
    EXPECT_TRUE(listRows(historyList).empty());
    ASSERT_EQ(standin::logMessages().size(), 1u);
    EXPECT_EQ(standin::logMessages()[0], L"sqlite3_exec error 1 no such table: wtw_desc");

    // Drops the first failure's log line, so the comparison below sees the second one alone.
    standin::clearRecords();
    // SQLite does not create directories, so opening a file in a missing one fails with code 14,
    // before any statement can run.
    standin::setProfileDirectory(profile + L"missing\\");
    showContactHistory(L"1001");
    EXPECT_TRUE(listRows(historyList).empty());
    EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{L"sqlite3_open error 14"});
}

// Calls the row callback directly, with column counts the query would not give. The result must be
// 0 even for a skipped row, because sqlite3_exec stops the whole query at any other value.
TEST_F(HistoryList, RowsOfAnotherShapeAreSkipped)
{
    char status[] = "1";
    char description[] = "opis";
    // Three elements, although one call below claims four: the count has to be checked before a
    // column is read.
    char* values[] = {status, description, nullptr};
    EXPECT_EQ(addHistoryRow(nullptr, 2, values, nullptr), 0);
    EXPECT_EQ(addHistoryRow(nullptr, 4, values, nullptr), 0);
    EXPECT_TRUE(listRows(historyList).empty());
    // All three NULL: an unknown status, no description, the epoch.
    char* nulls[] = {nullptr, nullptr, nullptr};
    // The zone matters for the all-NULL row alone, whose time of 0 is shown as a local date.
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(addHistoryRow(nullptr, 3, nulls, nullptr), 0);
    EXPECT_EQ(listRows(historyList),
              (std::vector<std::vector<std::wstring>>{{L"Nieznany", L"", L"00:00:00 01.01.1970"}}));
}

// ---------------------------------------------------------------------------
// Info tip

class DescriptionTip : public HistoryList {
protected:
    void SetUp() override
    {
        HistoryList::SetUp();
        // The newer change becomes row 0 and the oldest row 1; the tip tests address them by these
        // numbers.
        insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"najstarszy", "1"), tableRow(L"1001", L"GG", "1", "1", L"Idę na kawę, wrócę", "2")});
        showContactHistory(L"1001");
    }

    // Asks for row's tip with a buffer of capacity units inside a larger,
    // poisoned one; returns the whole larger buffer.
    std::vector<wchar_t> tipFor(int row, int capacity, const wchar_t* prepared = L"")
    {
        // The eight units past the capacity keep the canary value unless something writes beyond
        // the size the tip record states.
        std::vector<wchar_t> buffer(static_cast<size_t>(capacity) + 8, canary);
        // Pads with zeros up to the capacity when the prepared text is shorter, but writes no
        // terminator when it is not. A capacity of 0 copies nothing.
        wcsncpy(buffer.data(), prepared, static_cast<size_t>(capacity));
        NMLVGETINFOTIPW tip = {};
        tip.hdr.hwndFrom = historyList;
        tip.hdr.code = LVN_GETINFOTIPW;
        tip.pszText = buffer.data();
        tip.cchTextMax = capacity;
        tip.iItem = row;
        fillDescriptionTip(&tip);
        return buffer;
    }

    // Not zero and not a character of the test texts, so a stray terminator or a stray letter both
    // show.
    static constexpr wchar_t canary = 0xfeed;
};

TEST_F(DescriptionTip, HoldsTheWholeDescription)
{
    // The prepared text is longer than the 18-unit description, so its tail would show if the new
    // text were not terminated.
    const std::vector<wchar_t> buffer = tipFor(0, 1024, L"prepared by the list, longer text");
    EXPECT_EQ(std::wstring(buffer.data()), L"Idę na kawę, wrócę");
    EXPECT_EQ(std::wstring(tipFor(1, 1024).data()), L"najstarszy");
}

TEST_F(DescriptionTip, StaysWithinASmallCapacity)
{
    struct Case {
        int capacity;
        const wchar_t* text;
    };
    // The capacity counts the terminator: 5 leaves room for four units, 1 for none, and 19 is just
    // enough for the 18-unit description.
    for (const Case& c : {Case{5, L"Idę "}, Case{1, L""}, Case{19, L"Idę na kawę, wrócę"}}) {
        SCOPED_TRACE(c.capacity);
        const std::vector<wchar_t> buffer = tipFor(0, c.capacity);
        EXPECT_EQ(std::wstring(buffer.data()), c.text);
        for (size_t i = static_cast<size_t>(c.capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], canary) << "unit " << i << " after the tip's buffer";
    }
}

TEST_F(DescriptionTip, RowThatCannotBeReadLeavesTheTipAlone)
{
    // The list has rows 0 and 1, so 2 is the first one past the end.
    for (int row : {-1, 2, 1000}) {
        SCOPED_TRACE(row);
        const std::vector<wchar_t> buffer = tipFor(row, 16, L"from the list");
        EXPECT_EQ(std::wstring(buffer.data()), L"from the list");
        EXPECT_EQ(buffer[16], canary);
    }
    // A zero capacity gets nothing written at all.
    const std::vector<wchar_t> none = tipFor(0, 0);
    // With capacity 0 the guard units start at index 0, so even a lone terminator would be seen.
    EXPECT_EQ(none[0], canary);
}

// ---------------------------------------------------------------------------
// Copy

class CopyDescription : public HistoryList {
protected:
    void SetUp() override
    {
        HistoryList::SetUp();
        // A known text to begin with, so the tests where nothing may be copied can tell that it
        // survived. If this fails, the test body does not run.
        ASSERT_TRUE(setClipboardText(L"left by someone else"));
    }
    void select(int row)
    {
        // Moves the selection mark without selecting a row; the copy goes by the mark, and -1
        // means there is none.
        SendMessageW(historyList, LVM_SETSELECTIONMARK, 0, row);
    }
    // Being a member, it exists before SetUp writes to the clipboard and lasts until after the
    // test body's final read.
    ClipboardLock clipboard;
};

TEST_F(CopyDescription, PutsTheMarkedRowsDescriptionOnTheClipboard)
{
    const std::wstring long1023(1023, L'ż');
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", long1023, "1"), tableRow(L"1001", L"GG", "1", "1", L"", "2"),
                    tableRow(L"1001", L"GG", "1", "1", L"Zażółć gęślą jaźń 😀", "3")});
    showContactHistory(L"1001");
    // The probe below sees a clipboard that this thread left open.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Shows that the probe can report an open clipboard; without this, its later answers would
    // prove little.
    EXPECT_FALSE(clipboardClosed(window.hwnd()));
    CloseClipboard();

    struct Case {
        int row;
        std::wstring text;
    };
    // Rows run from newest to oldest, the reverse of insertion. An empty description is copied too
    // and replaces the earlier text with a lone terminator.
    for (const Case& c : {Case{0, L"Zażółć gęślą jaźń 😀"}, Case{1, L""}, Case{2, long1023}}) {
        SCOPED_TRACE(c.row);
        select(c.row);
        copySelectedDescription(window.hwnd());
        EXPECT_TRUE(clipboardClosed(window.hwnd()));
        // The block holds the text and its terminator, nothing more.
        EXPECT_EQ(clipboardUnicodeBlock(), c.text + L'\0');
    }
}

// Windows: after OpenClipboard with no window, EmptyClipboard leaves the
// clipboard without an owner and SetClipboardData then fails, so a copy
// would empty the user's clipboard and put nothing there. Wine takes the
// data all the same, so the text alone cannot show that fault; the owner
// can.
TEST_F(CopyDescription, PageWindowOwnsTheClipboardAsWindowsRequiresButWineDoesNotCheck)
{
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"opis", "1")});
    showContactHistory(L"1001");
    select(0);
    copySelectedDescription(window.hwnd());
    EXPECT_EQ(GetClipboardOwner(), window.hwnd());
    EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"opis") + L'\0');
}

TEST_F(CopyDescription, NoSelectionMarkLeavesTheClipboardAlone)
{
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"opis", "1")});
    showContactHistory(L"1001");
    select(-1);
    copySelectedDescription(window.hwnd());
    EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"left by someone else") + L'\0');

    // A mark beyond the rows, or no list at all, does nothing either.
    select(5);
    copySelectedDescription(window.hwnd());
    DestroyWindow(historyList);
    // Clears the handle as well, so the next copy meets no list rather than the handle of a
    // destroyed window.
    historyList = nullptr;
    copySelectedDescription(window.hwnd());
    EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"left by someone else") + L'\0');
}

TEST_F(CopyDescription, ClipboardHeldElsewhereIsLeftAlone)
{
    insertArchiveRows(database, {tableRow(L"1001", L"GG", "1", "1", L"opis", "1")});
    showContactHistory(L"1001");
    select(0);

    // Another thread holds the clipboard open while the copy runs, for a
    // window other than the page's: Wine lets a second opener in when both
    // name the same window, or none.
    struct Holder {
        // Manual-reset and initially unset: once signalled it stays so, and it does not matter
        // which thread arrives first.
        HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND owner = nullptr;
        bool held = false;
    } holder;
    RecordingWindow otherWindow;
    holder.owner = otherWindow.hwnd();
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            auto* h = static_cast<Holder*>(context);
            h->held = OpenClipboard(h->owner) != FALSE;
            // Signalled even if opening failed, or the test would wait forever; held, written
            // before it, carries the outcome.
            SetEvent(h->opened);
            WaitForSingleObject(h->release, INFINITE);
            if (h->held)
                CloseClipboard();
            return 0;
        },
        &holder, 0, nullptr);
    // The copy must not start before the other thread has tried to open the clipboard.
    WaitForSingleObject(holder.opened, INFINITE);
    copySelectedDescription(window.hwnd());
    SetEvent(holder.release);
    // The thread uses holder, which lives on this stack, and must close the clipboard before the
    // text can be read below.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(holder.opened);
    CloseHandle(holder.release);

    // Checked after the thread has ended and the handles are closed, because a failed assertion
    // leaves the function at once.
    ASSERT_TRUE(holder.held);
    EXPECT_EQ(clipboardUnicodeBlock(), std::wstring(L"left by someone else") + L'\0');
}

}  // namespace
