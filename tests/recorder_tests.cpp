// The status change recorder, driven through the real DLL as the host
// drives it: events raised on "WTW/OnProtocolEvent", rows read back from
// the archive with SQLite, log lines read back from the stand-in host.
// Locks, busy archives and many threads: reliability_recorder.cpp.
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <cstring>

using namespace testing_support;

namespace {

using Messages = std::vector<std::wstring>;

// Adds nothing to PluginTest; it only gives these tests a suite name of their own.
class Recorder : public PluginTest {};

TEST_F(Recorder, StoresOneRowWithTheSixValuesInColumnOrder)
{
    EXPECT_EQ(record(L"12345", L"GG", 7, 3, L"Piszę pracę", 1765980000), 0);

    // A log line is the status code, a space and the description. The parentheses round the braced
    // list are needed wherever it holds commas, since the macro would otherwise split it into
    // several arguments.
    EXPECT_EQ(standin::logMessages(), (Messages{L"3 Piszę pracę"}));
    const std::vector<standin::LogLine> log = standin::logLines();
    EXPECT_EQ(log[0].level, 1);
    EXPECT_EQ(log[0].tag, L"arch");

    // Naming the columns ties each value to its own column, whatever order the table declares them
    // in.
    const std::vector<StoredRow> rows =
        readRows(database, "SELECT contact_id, contact_net, contact_net_sid, status_code, "
                           "desc_text, change_date FROM wtw_desc");
    ASSERT_EQ(rows.size(), 1u);
    const StoredRow& row = rows[0];
    // The type is checked besides the text because the id consists of digits alone: written into
    // the SQL without quotes, it could end up as an integer.
    EXPECT_EQ(row[0].type, SQLITE_TEXT);
    EXPECT_EQ(row[0].text, L"12345");
    EXPECT_EQ(row[1].type, SQLITE_TEXT);
    EXPECT_EQ(row[1].text, L"GG");
    EXPECT_EQ(row[2].type, SQLITE_INTEGER);
    EXPECT_EQ(row[2].integer, 7);
    EXPECT_EQ(row[3].type, SQLITE_INTEGER);
    EXPECT_EQ(row[3].integer, 3);
    EXPECT_EQ(row[4].type, SQLITE_TEXT);
    EXPECT_EQ(row[4].text, L"Piszę pracę");
    EXPECT_EQ(row[5].type, SQLITE_INTEGER);
    EXPECT_EQ(row[5].integer, 1765980000);
}

TEST_F(Recorder, LeavesEveryOtherEventUntouched)
{
    // A payload that would crash the process if the recorder touched it.
    void* guardPage = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(guardPage, nullptr);
    // None of these pairs is type 3 with subtype 2. They surround it with neighbouring values,
    // changed signs and zeros, so a test of just one field, or one that ignored the sign, would
    // let a pair through to the guarded page.
    const struct {
        int32_t type;
        int32_t subtype;
    } cases[] = {{3, 1}, {3, 3}, {3, 0}, {2, 2}, {4, 2}, {0, 0}, {-3, 2}, {3, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", subtype " << c.subtype);
        ProtocolEvent event = {};
        event.eventType = c.type;
        event.eventSubtype = c.subtype;
        EXPECT_EQ(standin::raiseProtocolEvent(reinterpret_cast<WPARAM>(&event),
                                              reinterpret_cast<LPARAM>(guardPage)),
                  0);
    }
    // No event record at all.
    EXPECT_EQ(standin::raiseProtocolEvent(0, reinterpret_cast<LPARAM>(guardPage)), 0);
    VirtualFree(guardPage, 0, MEM_RELEASE);
    // No call to the host at all shows that the recorder turned back before logging or looking for
    // the archive.
    EXPECT_TRUE(standin::hostCalls().empty()) << "no log line, no profile directory asked for";
    EXPECT_TRUE(readRows(database).empty());
}

TEST_F(Recorder, StoresAndLogsTextsExactly)
{
    // Each text would break a different careless step: a quote ends an SQL literal, a semicolon or
    // the DROP starts another statement, a percent sign acts in a format string, and the emoji
    // takes two UTF-16 units. The contact id is tried as well as the description.
    const struct {
        const char* name;
        std::wstring contactId;
        std::wstring description;
    } cases[] = {
        {"apostrophes", L"o'brien", L"it's Ola's 'quoted' text"},
        {"double quotes", L"\"id\"", L"\"cytat\" i \"\""},
        {"semicolons", L"a;b", L"jeden; dwa;; trzy;"},
        {"backslashes", L"C:\\x\\", L"\\n is not a newline \\\\ \\"},
        {"Polish letters", L"żółw", L"Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {"injection", L"x'); DELETE FROM wtw_desc; --",
         L"'); DROP TABLE wtw_desc; SELECT ('"},
        {"percent signs", L"%s%d", L"100% %s %d %n"},
        {"astral plane", L"\U0001F600", L"emoji \U0001F600 end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log for each case, while the rows pile up in one table until they are
        // compared by index after the loop.
        standin::clearRecords();
        record(c.contactId, L"XMPP", 1, 2, c.description, 1);
        EXPECT_EQ(standin::logMessages(), (Messages{L"2 " + c.description}));
    }
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), std::size(cases)) << "the table survives every text";
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i][0].text, cases[i].contactId);
        EXPECT_EQ(rows[i][4].text, cases[i].description);
    }
}

TEST_F(Recorder, EmptyDescriptionIsTheEmptyTextNotNull)
{
    record(L"1", L"GG", 1, 5, L"", 10);
    // The space after the code stays even when nothing follows it.
    EXPECT_EQ(standin::logMessages(), (Messages{L"5 "}));
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 1u);
    // The type decides here: a NULL would be another type, even if it were read back as the same
    // empty text.
    EXPECT_EQ(rows[0][4].type, SQLITE_TEXT);
    EXPECT_EQ(rows[0][4].text, L"");
}

TEST_F(Recorder, StoresNumbersWhole)
{
    // The struct lists the code before the sid, while record() takes the sid first. The times
    // include values beyond 32 bits, one before 1970 and the largest 64-bit number, so narrowing
    // anywhere on the way would change a row.
    const struct {
        int32_t code;
        int32_t sid;
        int64_t time;
    } cases[] = {
        {-1, -7, 0},
        {INT32_MIN, INT32_MAX, int64_t{1} << 31},
        {INT32_MAX, INT32_MIN, int64_t{1} << 40},
        {0x7ff1, 0, -86400},
        {17, 1, INT64_MAX},
    };
    for (const auto& c : cases)
        record(L"n", L"GG", c.sid, c.code, L"d", c.time);
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][2].type, SQLITE_INTEGER);
        EXPECT_EQ(rows[i][2].integer, cases[i].sid);
        EXPECT_EQ(rows[i][3].integer, cases[i].code);
        EXPECT_EQ(rows[i][5].type, SQLITE_INTEGER);
        EXPECT_EQ(rows[i][5].integer, cases[i].time);
    }
    // The log shows the code as a signed decimal number, down to the smallest 32-bit value.
    EXPECT_EQ(standin::logMessages()[0], L"-1 d");
    EXPECT_EQ(standin::logMessages()[1], L"-2147483648 d");
}

TEST_F(Recorder, SameChangeTwiceGivesTwoRows)
{
    record(L"1", L"GG", 1, 2, L"raz", 100);
    record(L"1", L"GG", 1, 2, L"raz", 100);
    // DISTINCT folds the two rows into one, which proves them equal in every column; the plain
    // count of two then shows that nothing filters repeats.
    const std::vector<StoredRow> rows = readRows(database, "SELECT DISTINCT * FROM wtw_desc");
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(readRows(database).size(), 2u);
}

TEST_F(Recorder, MissingTableIsLoggedAfterTheChange)
{
    const std::wstring bare = makeTempFolder(L"no-table");
    // Makes a database without the table, so opening succeeds and only the INSERT fails.
    createArchive(bare, false);
    standin::setProfileDirectory(bare);
    record(L"1", L"GG", 1, 2, L"opis", 100);
    // The change is logged first and the error second, so the log keeps the change even when the
    // archive cannot.
    EXPECT_EQ(standin::logMessages(),
              (Messages{L"2 opis", L"sqlite3_exec error 1 no such table: wtw_desc"}));
}

TEST_F(Recorder, MissingArchiveInAnExistingFolderLeavesAnEmptyFile)
{
    const std::wstring fresh = makeTempFolder(L"fresh");
    // Only the folder exists. SQLite makes the missing file when it opens it, and the recorder
    // does not add the table, so the error is the same as for a database without one.
    CreateDirectoryW(archiveFolder(fresh).c_str(), nullptr);
    standin::setProfileDirectory(fresh);
    record(L"1", L"GG", 1, 2, L"opis", 100);
    EXPECT_EQ(standin::logMessages(),
              (Messages{L"2 opis", L"sqlite3_exec error 1 no such table: wtw_desc"}));
    EXPECT_TRUE(pathExists(archivePath(fresh)));
}

TEST_F(Recorder, MissingFolderCreatesNothing)
{
    const std::wstring fresh = makeTempFolder(L"no-folder");
    standin::setProfileDirectory(fresh);
    record(L"1", L"GG", 1, 2, L"opis", 100);
    // Error 14 is SQLite's code for a file that cannot be opened. It comes from the open step, not
    // from the INSERT, because SQLite does not make missing folders.
    EXPECT_EQ(standin::logMessages(), (Messages{L"2 opis", L"sqlite3_open error 14"}));
    EXPECT_FALSE(pathExists(archiveFolder(fresh)));
}

TEST_F(Recorder, AppendsTheSuffixToTheDirectoryTextUnchanged)
{
    // Without a trailing backslash the archive is a sibling of the profile:
    // "<parent>\name" + ".archive\database.sq3".
    const std::wstring parent = makeTempFolder(L"sibling");
    const std::wstring withoutBackslash = parent + L"profile";
    CreateDirectoryW((withoutBackslash + L".archive").c_str(), nullptr);
    execSql(withoutBackslash + L".archive\\database.sq3", archiveTableSql);
    standin::setProfileDirectory(withoutBackslash);
    record(L"sibling", L"GG", 1, 2, L"obok", 100);
    EXPECT_EQ(readRows(withoutBackslash + L".archive\\database.sq3").size(), 1u);

    // The directory changes without loading the plug-in again, so the next row reaches the other
    // archive only if the path is built anew for each change.
    standin::setProfileDirectory(profile);   // with the backslash
    record(L"inside", L"GG", 1, 2, L"w środku", 100);
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, L"inside");

    // The profile directory is asked for anew by every statement.
    for (const standin::HostCall& call : standin::hostCalls()) {
        if (call.service != L"WTW/Info/GetProfileDir")
            continue;
        // The size is checked before four bytes are copied from offset 16, where the record states
        // how many units its text buffer holds.
        ASSERT_EQ(call.record.size(), 24u);
        uint32_t capacity = 0;
        std::memcpy(&capacity, call.record.data() + 16, 4);
        EXPECT_EQ(capacity, 512u);
    }
    const std::vector<std::wstring> services = standin::calledServices();
    EXPECT_EQ(std::count(services.begin(), services.end(), L"WTW/Info/GetProfileDir"), 2);
}

TEST_F(Recorder, LogMessageIsCutAt2047Units)
{
    // "2 " and the description: messages of 2046, 2047, 2048 and 5000 units.
    for (size_t length : {2046u, 2047u, 2048u, 5000u}) {
        SCOPED_TRACE(length);
        standin::clearRecords();
        std::wstring description(length - 2, L'ą');
        // A different last letter makes the cut visible: at 2047 units the z must still be there,
        // at 2048 it must be gone.
        description.back() = L'z';
        record(L"1", L"GG", 1, 2, description, 1);
        const std::wstring expected = (L"2 " + description).substr(0, 2047);
        // A long text gives one shortened message; it is neither dropped nor split over several.
        ASSERT_EQ(standin::logMessages().size(), 1u);
        EXPECT_EQ(standin::logMessages()[0], expected);
    }
    // The row keeps the whole text.
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 4u);
    // 5000 units less the two of "2 ", so the limit applies to the log and not to the archive.
    EXPECT_EQ(rows[3][4].text.size(), 4998u);
}

TEST_F(Recorder, NullTextsFromTheHostAreStoredAsEmpty)
{
    const struct {
        const char* name;
        bool nullContact, nullId, nullNetwork, nullDescription;
    } cases[] = {
        {"contact", true, false, false, false},
        {"contact id", false, true, false, false},
        {"network name", false, false, true, false},
        {"description", false, false, false, true},
        {"everything", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::clearRecords();
        // Empties the table, so each case finds exactly its own row.
        execSql(database, "DELETE FROM wtw_desc");
        standin::StatusChangeEvent ev;
        // Starts from a complete event, so that each case takes away only the pointers it names.
        standin::makeStatusChange(ev, L"id", L"GG", 9, 4, L"opis", 50);
        if (c.nullContact)
            ev.change.contact = nullptr;
        if (c.nullId)
            ev.contact.contactId = nullptr;
        if (c.nullNetwork)
            ev.contact.networkName = nullptr;
        if (c.nullDescription)
            ev.change.description = nullptr;
        EXPECT_EQ(standin::raiseStatusChange(ev), 0);

        EXPECT_EQ(standin::logMessages(), (Messages{c.nullDescription ? L"4 " : L"4 opis"}));
        const std::vector<StoredRow> rows = readRows(database);
        ASSERT_EQ(rows.size(), 1u);
        const StoredRow& row = rows[0];
        EXPECT_EQ(row[0].type, SQLITE_TEXT);
        // The id, the network name and the sid are all reached through the contact. Without it
        // both texts are empty and the sid is 0, while the status code and description still come
        // from the change.
        EXPECT_EQ(row[0].text, c.nullContact || c.nullId ? L"" : L"id");
        EXPECT_EQ(row[1].type, SQLITE_TEXT);
        EXPECT_EQ(row[1].text, c.nullContact || c.nullNetwork ? L"" : L"GG");
        EXPECT_EQ(row[2].integer, c.nullContact ? 0 : 9);
        EXPECT_EQ(row[4].type, SQLITE_TEXT);
        EXPECT_EQ(row[4].text, c.nullDescription ? L"" : L"opis");
    }
}

TEST_F(Recorder, UnusableProfileDirectoryOpensNothing)
{
    const struct {
        const char* name;
        standin::ProfileDirReply reply;
    } cases[] = {
        {"left unfilled", standin::ProfileDirReply::unfilled},
        {"empty text", standin::ProfileDirReply::text},
        {"no terminator in 512 units", standin::ProfileDirReply::unterminated},
    };
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    // An empty directory text with the archive suffix added would be a relative path, so a
    // careless recorder would write below the current directory. The check that follows makes sure
    // nothing was there beforehand.
    const std::wstring relativeArchive = std::wstring(current) + L"\\.archive";
    ASSERT_FALSE(pathExists(relativeArchive));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::clearRecords();
        standin::setProfileDirectory(L"");
        // Decides how the host answers the request for the directory; the case with empty text
        // hands out the empty directory set just before.
        standin::setProfileDirReply(c.reply);
        record(L"1", L"GG", 1, 2, L"opis", 100);
        // The change is logged in every case, since that needs no directory, and the failure is
        // reported like any other archive that cannot be opened.
        EXPECT_EQ(standin::logMessages(), (Messages{L"2 opis", L"sqlite3_open error 14"}));
    }
    // Looks both under the directory noted at the start and under the current one, which would
    // differ if it had changed in between.
    EXPECT_FALSE(pathExists(relativeArchive));
    EXPECT_FALSE(pathExists(L".archive"));
}

}  // namespace
