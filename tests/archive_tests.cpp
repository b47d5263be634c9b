// runArchiveStatement and its row handlers, linked in directly: the
// statements here are the tests' own, run against a profile of the
// stand-in host, as the page's queries run.
#include "archive/archive.h"
#include "archive/host_log.h"
#include "archive/recorder.h"
#include "plugin/plugin_state.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace testing_support;

namespace {

using Messages = std::vector<std::wstring>;

struct SeenRow {
    std::vector<std::string> values;    // "<NULL>" for a null pointer
    std::vector<std::string> names;
};
std::vector<SeenRow> seenRows;
int stopAfterRows = -1;

int collectRow(void* context, int columnCount, char** values, char** names)
{
    EXPECT_EQ(context, nullptr);
    SeenRow row;
    for (int i = 0; i < columnCount; ++i) {
        row.values.push_back(values[i] ? values[i] : "<NULL>");
        row.names.push_back(names[i]);
    }
    seenRows.push_back(row);
    return static_cast<int>(seenRows.size()) == stopAfterRows ? 1 : 0;
}

class ArchiveStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::resetHost();
        hostFunctions = standin::hostTable();
        profile = makeTempFolder(L"statement");
        createArchive(profile);
        database = archivePath(profile);
        standin::setProfileDirectory(profile);
        seenRows.clear();
        stopAfterRows = -1;
    }
    void TearDown() override
    {
        hostFunctions = nullptr;
        standin::resetHost();
    }

    std::wstring profile;
    std::wstring database;
};

TEST_F(ArchiveStatement, HandsEveryRowToTheHandlerInOrder)
{
    execSql(database, "INSERT INTO wtw_desc VALUES ('a','GG',1,2,'pierwszy',10),"
                      "('b',NULL,-3,4,'zażółć',20),('a','GG',1,5,NULL,30.5)");
    EXPECT_TRUE(runArchiveStatement(
        "SELECT contact_id, contact_net, contact_net_sid, desc_text, change_date FROM wtw_desc",
        {}, collectRow));
    ASSERT_EQ(seenRows.size(), 3u);
    EXPECT_EQ(seenRows[0].values, (std::vector<std::string>{"a", "GG", "1", "pierwszy", "10"}));
    EXPECT_EQ(seenRows[1].values,
              (std::vector<std::string>{"b", "<NULL>", "-3", "zażółć", "20"}));
    EXPECT_EQ(seenRows[2].values, (std::vector<std::string>{"a", "GG", "1", "<NULL>", "30.5"}));
    EXPECT_EQ(seenRows[0].names, (std::vector<std::string>{"contact_id", "contact_net",
                                                           "contact_net_sid", "desc_text",
                                                           "change_date"}));
    EXPECT_TRUE(standin::logMessages().empty());
}

TEST_F(ArchiveStatement, BindsValuesAsParameters)
{
    execSql(database, "INSERT INTO wtw_desc VALUES ('o''brien','GG',1,2,'x',10),"
                      "('other','GG',1,2,'y',10)");
    EXPECT_TRUE(runArchiveStatement("SELECT desc_text FROM wtw_desc WHERE contact_id=?",
                                    {textValue(L"o'brien")}, collectRow));
    ASSERT_EQ(seenRows.size(), 1u);
    EXPECT_EQ(seenRows[0].values[0], "x");

    seenRows.clear();
    EXPECT_TRUE(runArchiveStatement("SELECT desc_text FROM wtw_desc WHERE contact_id=?",
                                    {textValue(L"' OR '1'='1")}, collectRow));
    EXPECT_TRUE(seenRows.empty());

    seenRows.clear();
    EXPECT_TRUE(runArchiveStatement("SELECT ?, ?, ?, ?", {textValue(nullptr), int32Value(-5),
                                                          int64Value(int64_t{1} << 40),
                                                          textValue(L"ł")},
                                    collectRow));
    ASSERT_EQ(seenRows.size(), 1u);
    EXPECT_EQ(seenRows[0].values,
              (std::vector<std::string>{"", "-5", "1099511627776", "ł"}));
}

TEST_F(ArchiveStatement, NoRowsAndNoHandlerAreBothFine)
{
    EXPECT_TRUE(runArchiveStatement("SELECT * FROM wtw_desc", {}, collectRow));
    EXPECT_TRUE(seenRows.empty());
    execSql(database, "INSERT INTO wtw_desc VALUES ('a','GG',1,2,'x',10)");
    EXPECT_TRUE(runArchiveStatement("SELECT * FROM wtw_desc", {}, nullptr));
    EXPECT_TRUE(standin::logMessages().empty());
}

TEST_F(ArchiveStatement, HandlerThatStopsEndsTheRows)
{
    execSql(database, "INSERT INTO wtw_desc VALUES ('a','GG',1,2,'x',1),('b','GG',1,2,'x',2),"
                      "('c','GG',1,2,'x',3)");
    stopAfterRows = 2;
    EXPECT_TRUE(runArchiveStatement("SELECT contact_id FROM wtw_desc", {}, collectRow));
    EXPECT_EQ(seenRows.size(), 2u);
    EXPECT_EQ(standin::logMessages(), (Messages{L"sqlite3_exec error 4 query aborted"}));
}

TEST_F(ArchiveStatement, FailuresAreLoggedWithSQLitesText)
{
    const struct {
        const char* statement;
        std::wstring logged;
    } cases[] = {
        {"SELECT * FROM tabela_źródłowa", L"sqlite3_exec error 1 no such table: tabela_źródłowa"},
        {"SELEKT 1", L"sqlite3_exec error 1 near \"SELEKT\": syntax error"},
        {"INSERT INTO wtw_desc VALUES (?)",
         L"sqlite3_exec error 1 table wtw_desc has 6 columns but 1 values were supplied"},
        // The bind fails: its own code and text.
        {"SELECT 1", L"sqlite3_exec error 25 column index out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        standin::clearRecords();
        EXPECT_TRUE(runArchiveStatement(c.statement, {textValue(L"x")}, collectRow));
        EXPECT_EQ(standin::logMessages(), (Messages{c.logged}));
    }
    EXPECT_TRUE(seenRows.empty());
}

TEST_F(ArchiveStatement, OpenFailureReturnsFalse)
{
    standin::setProfileDirectory(profile + L"missing\\");
    EXPECT_FALSE(runArchiveStatement("SELECT 1", {}, collectRow));
    EXPECT_TRUE(seenRows.empty());
    EXPECT_EQ(standin::logMessages(), (Messages{L"sqlite3_open error 14"}));
    EXPECT_FALSE(pathExists(profile + L"missing"));
}

// The messenger's archive keeps its texts in UTF-16, where SQLite's own
// conversion to UTF-8 takes a lone surrogate for half of a pair with the
// unit after it. Here the handler gets U+FFFD in its place and the next
// character kept, in either byte order; a UTF-8 archive's bytes reach it
// as SQLite has them, for the page's own conversion.
TEST_F(ArchiveStatement, HandsOnALoneSurrogateOfAUtf16ArchiveAsAReplacementCharacter)
{
    const struct {
        const char* name;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"lone high", L"A\xD800" L"B", "A\xEF\xBF\xBD" "B"},
        {"lone low", L"A\xDC00" L"B", "A\xEF\xBF\xBD" "B"},
        {"high at the end", L"A\xD800", "A\xEF\xBF\xBD"},
        {"low before high", L"\xDC00\xD800" L"x", "\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"high before a pair", L"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"a pair", L"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},
        {"Polish", L"Zażółć", "Zażółć"},
    };
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        ASSERT_TRUE(DeleteFileW(database.c_str()));
        execSql(database, std::string("PRAGMA encoding='") + encoding + "';" + archiveTableSql);
        sqlite3* db = openDatabase(database);
        ASSERT_NE(db, nullptr);
        for (const auto& c : cases) {
            sqlite3_stmt* insert = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO wtw_desc VALUES (?1,'GG',1,7,?1,0)", -1,
                                         &insert, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text16(insert, 1, c.text.data(),
                                static_cast<int>(c.text.size() * sizeof(wchar_t)), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
        closeDatabase(db);

        seenRows.clear();
        EXPECT_TRUE(runArchiveStatement(
            "SELECT contact_id,desc_text,status_code FROM wtw_desc ORDER BY rowid", {}, collectRow));
        ASSERT_EQ(seenRows.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(encoding) + ", " + cases[i].name);
            EXPECT_EQ(seenRows[i].values,
                      (std::vector<std::string>{cases[i].utf8, cases[i].utf8, "7"}));
        }
    }

    ASSERT_TRUE(DeleteFileW(database.c_str()));
    execSql(database, "PRAGMA encoding='UTF-8';" + std::string(archiveTableSql) +
                          ";INSERT INTO wtw_desc VALUES ('a','GG',1,7,CAST(X'41EDA08042' AS TEXT),0)");
    seenRows.clear();
    EXPECT_TRUE(runArchiveStatement("SELECT desc_text FROM wtw_desc", {}, collectRow));
    ASSERT_EQ(seenRows.size(), 1u);
    EXPECT_EQ(seenRows[0].values[0], "A\xED\xA0\x80" "B");
    EXPECT_TRUE(standin::logMessages().empty());
}

// A page filling its controls calls the host and the controls for every
// row; a writer, the host's or the recorder's, must not wait for that.
std::atomic<bool> slowHandlerRunning{false};
int slowRow(void*, int, char**, char**)
{
    slowHandlerRunning = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return 0;
}

TEST_F(ArchiveStatement, SlowRowHandlerHoldsNoLock)
{
    for (int i = 0; i < 8; ++i)
        execSql(database, "INSERT INTO wtw_desc VALUES ('a','GG',1,2,'x'," + std::to_string(i) + ")");
    slowHandlerRunning = false;
    std::thread reader([] { runArchiveStatement("SELECT * FROM wtw_desc", {}, slowRow); });
    while (!slowHandlerRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Two seconds of rows lie ahead of the reader: twice the busy time-out.
    EXPECT_TRUE(runArchiveStatement("INSERT INTO wtw_desc VALUES (?,?,?,?,?,?)",
                                    {textValue(L"writer"), textValue(L"GG"), int32Value(1),
                                     int32Value(1), textValue(L"w trakcie"), int64Value(99)},
                                    nullptr));
    execSql(database, "INSERT INTO wtw_desc VALUES ('host','GG',1,2,'host row',100)");
    reader.join();
    EXPECT_TRUE(standin::logMessages().empty()) << utf8(standin::logMessages()[0]);
    EXPECT_EQ(readRows(database).size(), 10u);
}

// The plug-in's writers take turns; a writer waits for its turn only
// within its change's budget, a reader never waits for one. The limits
// leave room for a loaded machine: a reader that waited for the turn would
// wait a whole budget, and a writer is back within its budget and a
// margin of twice the budget (the store itself has taken 1.5 s
// under Wine on a machine busy with a whole test run); how soon a turn
// passes on is a figure, printed.
TEST_F(ArchiveStatement, WritersWaitForTheirTurnWithinTheirBudgetAndReadersNever)
{
    using std::chrono::milliseconds;
    const milliseconds budget(archiveBusyTimeoutMs);
    auto record = [](const wchar_t* contactId) {
        standin::StatusChangeEvent ev;
        standin::makeStatusChange(ev, contactId, L"GG", 1, 2, L"kolejka", 7);
        return onProtocolEvent(reinterpret_cast<WPARAM>(&ev.event),
                               reinterpret_cast<LPARAM>(&ev.change), 0);
    };
    execSql(database, "INSERT INTO wtw_desc VALUES ('a','GG',1,2,'x',1)");
    std::optional<WriterTurn> held;
    held.emplace(database.c_str(), archiveClockNow());
    ASSERT_TRUE(held->taken);

    // Another writer has the turn: a reader goes on at once.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(runArchiveStatement("SELECT contact_id FROM wtw_desc", {}, collectRow));
    EXPECT_LT(std::chrono::steady_clock::now() - start, budget * 9 / 10);
    EXPECT_EQ(seenRows.size(), 1u);

    // A writer gives up when its budget is spent, as on a busy database,
    // and keeps its change.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(record(L"late"), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, budget * 9 / 10);
    EXPECT_LT(waited, budget * 3);
    EXPECT_EQ(standin::logMessages(),
              (Messages{L"2 kolejka", L"sqlite3_exec error 5 database is locked"}));

    // A writer still within its budget gets the turn when it ends, and
    // stores the kept change before its own.
    standin::clearRecords();
    std::atomic<bool> written{false};
    std::chrono::steady_clock::duration call{};
    std::thread writer([&] {
        const auto arrived = std::chrono::steady_clock::now();
        record(L"waiting");
        call = std::chrono::steady_clock::now() - arrived;
        written = true;
    });
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_FALSE(written) << "wrote while another writer had the turn";
    start = std::chrono::steady_clock::now();
    held.reset();
    writer.join();
    std::printf("the waiting writer stored its change %.1f ms after the turn ended\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    EXPECT_LT(call, budget * 3);
    EXPECT_EQ(standin::logMessages(), (Messages{L"2 kolejka"}));
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0].text, L"late");
    EXPECT_EQ(rows[2][0].text, L"waiting");

    // And the turn is free again.
    EXPECT_TRUE(WriterTurn(database.c_str(), archiveClockNow()).taken);
}

// Turns are for one archive, and the writers of one archive take theirs in
// the order they arrived, whatever order the waits end in.
TEST(WriterTurns, AreForOneArchiveAndTakenInTheOrderOfArrival)
{
    const wchar_t first[] = L"C:\\profil-a.archive\\database.sq3";
    const wchar_t second[] = L"C:\\profil-b.archive\\database.sq3";
    std::optional<WriterTurn> held;
    held.emplace(first, archiveClockNow());
    ASSERT_TRUE(held->taken);
    EXPECT_TRUE(WriterTurn(second, archiveClockNow()).taken) << "another archive's writer waits";
    EXPECT_FALSE(WriterTurn(first, archiveClockNow()).taken);

    constexpr int writers = 12;
    std::mutex mutex;
    std::vector<uint64_t> turns;   // the writers' sequence numbers, in the order of their turns
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&] {
            const WriterTurn turn(first, archiveClockNow() + 30000);
            EXPECT_TRUE(turn.taken);
            const std::lock_guard<std::mutex> lock(mutex);
            turns.push_back(turn.sequence);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(turns.size(), size_t{writers});
    EXPECT_TRUE(std::is_sorted(turns.begin(), turns.end()))
        << ::testing::PrintToString(turns);
}

TEST(LogMessage, FormatsCodesAndTextsAndCutsAt2047)
{
    standin::resetHost();
    logMessage(standin::hostTable(), 1, L"arch", L"%d %s", -42, L"Zażółć");
    logMessage(standin::hostTable(), 1, L"arch", L"sqlite3_open error %d", 14);
    const std::wstring exact(2047, L'x');
    logMessage(standin::hostTable(), 1, L"arch", L"%s", exact.c_str());
    logMessage(standin::hostTable(), 1, L"arch", L"%s!", exact.c_str());
    const std::vector<standin::LogLine> lines = standin::logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].message, L"-42 Zażółć");
    EXPECT_EQ(lines[1].message, L"sqlite3_open error 14");
    EXPECT_EQ(lines[2].message, exact);
    EXPECT_EQ(lines[3].message, exact);

    // The record as the host receives it.
    const std::vector<standin::HostCall> calls = standin::hostCalls();
    ASSERT_EQ(calls[0].record.size(), 40u);
    const uint8_t* record = calls[0].record.data();
    uint32_t size, level;
    uint64_t reserved24, reserved32;
    std::memcpy(&size, record, 4);
    std::memcpy(&level, record + 4, 4);
    std::memcpy(&reserved24, record + 24, 8);
    std::memcpy(&reserved32, record + 32, 8);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(reserved24, 0u);
    EXPECT_EQ(reserved32, 0u);
    EXPECT_EQ(calls[0].texts[0], L"arch");
    standin::resetHost();
}

}  // namespace
